/*
 * Exposes one site to scripts as an object with named members. A static table maps each member
 * name to a getter, used when a script reads or calls the member, and to a setter, used when it
 * assigns; a null entry means that use is refused. call and assign find the entry without regard
 * to case, check the access mode, and pass the argument list on; the first argument is usually a
 * channel counted from 1. Channel members reach the site's panel through ScriptInstruments, and
 * other members reach the Site, its script storage or the mailer.
 */
#include "SiteScriptObject.h"

#include "HostMemberErrors.h"
#include "SMTPMailer.h"
#include "Site.h"
#include "SiteMailSettings.h"
#include "SiteRecord.h"
#include "SiteScriptStorage.h"
#include "vbs/ScriptException.h"

#include <vector>

using korvo::vbs::ScriptException;
using korvo::vbs::Value;
using Args = QList<Value>;
using Field = ScriptInstruments::MeterField;
using Button = ScriptInstruments::Button;
using Kind = SiteScriptStorage::Kind;

// One script member. get serves reads and calls and set serves assignments; either is null where
// the member lacks that use.
struct SiteScriptObject::Member
{
    const char *name;
    Value (*get)(SiteScriptObject &, const Args &);
    void (*set)(SiteScriptObject &, const Args &, const Value &);
    bool acts; // changes the unit, the connection or the outside world when read
};

namespace {

using Self = SiteScriptObject;

// Arguments missing from the end raise error 450 instead of reading past the list; for example,
// argument(args, 1) with only one argument.
const Value &argument(const Args &args, int i)
{
    if (i >= args.size())
        throw ScriptException(450, QStringLiteral("Wrong number of arguments or invalid property assignment"));
    return args.at(i);
}

// Members that read one channel: the getter's value, or `outside` for a channel the site lacks.
template <typename Read>
Value onChannel(Self &s, const Args &args, Value outside, Read read)
{
    // For Meter_GetValue(0), or for a channel past the site's count, channel gives -1 and the
    // member returns outside without an error.
    const int c = s.channel(args);
    return c < 0 ? outside : read(c);
}

template <typename Write>
void toChannel(Self &s, const Args &args, Write write)
{
    // A write to a channel the site lacks is dropped without an error.
    const int c = s.channel(args);
    if (c >= 0)
        write(c);
}

template <Field F>
Value meterGet(Self &s, const Args &a)
{
    // Meter readings come back as single-precision values, and as 0 for a missing channel.
    return onChannel(s, a, Value::single(0), [&](int c) { return Value::single(s.instruments().meter(c, F)); });
}

template <Field F>
void meterSet(Self &s, const Args &a, const Value &v)
{
    // The value is stored as a float, so a double is rounded to single precision.
    const float value = float(v.toDouble());
    toChannel(s, a, [&](int c) { s.instruments().setMeter(c, F, value); });
}

template <bool (Site::*State)(int) const>
Value alarmState(Self &s, const Args &a)
{
    return onChannel(s, a, Value::boolean(false), [&](int c) { return Value::boolean((s.site().*State)(c)); });
}

template <Kind K>
Value storageGet(Self &s, const Args &a)
{
    // Storage members take a slot index, not a channel, as their first argument, and they are kept
    // per site by kind. For example, MyLong(3) = 7 stores 7 in slot 3 of the Long kind.
    return SiteScriptStorage::of(s.site()).get(K, argument(a, 0).toLong());
}

template <Kind K>
void storageSet(Self &s, const Args &a, const Value &v)
{
    SiteScriptStorage::of(s.site()).set(K, argument(a, 0).toLong(), v);
}

template <ScriptInstruments::RelayCaption R>
void relayCaption(Self &s, const Args &a, const Value &v)
{
    const QString caption = v.toString();
    toChannel(s, a, [&](int c) { s.instruments().setRelayCaption(c, R, caption); });
}

template <Button B>
void relayEnable(Self &s, const Args &a, const Value &v)
{
    const bool enabled = v.toBool();
    toChannel(s, a, [&](int c) { s.instruments().enableRelay(c, B, enabled); });
}

template <Button B>
Value relayState(Self &s, const Args &a)
{
    return onChannel(s, a, Value::integer(0),
                     [&](int c) { return Value::integer(s.instruments().relayClosed(c, B) ? 1 : 0); });
}

template <Button B>
Value relayOperate(Self &s, const Args &a)
{
    // The duration is the second argument and is read before the channel check, so a missing
    // duration raises 450 even for a channel the site lacks.
    const double ms = argument(a, 1).toDouble();
    toChannel(s, a, [&](int c) { s.instruments().operateRelay(c, B, ms); });
    return {};
}

template <bool On>
void ledColour(Self &s, const Args &a, const Value &v)
{
    // On selects the ON colour for LED_SetONColor and the OFF colour otherwise; the index is
    // passed on as given.
    const int index = v.toLong();
    toChannel(s, a, [&](int c) { s.instruments().setLedColour(c, On, index); });
}

const std::vector<Self::Member> &memberTable()
{
    // Built once, on first use. memberNames reports members in this order, and lookups walk the
    // table from the front. Members marked true for acts are refused under ReadOnly access even
    // when they are only read.
    static const std::vector<Self::Member> table = {
        {"Meter_SetLabel", nullptr,
         [](Self &s, const Args &a, const Value &v) {
             const QString caption = v.toString();
             toChannel(s, a, [&](int c) { s.instruments().setMeterCaption(c, caption); });
         },
         false},
        {"Meter_GetAlarmCriticalHighValue", meterGet<Field::CriticalHigh>, nullptr, false},
        {"Meter_SetAlarmCriticalHighValue", nullptr, meterSet<Field::CriticalHigh>, false},
        {"Meter_GetAlarmCriticalLowValue", meterGet<Field::CriticalLow>, nullptr, false},
        {"Meter_SetAlarmCriticalLowValue", nullptr, meterSet<Field::CriticalLow>, false},
        {"Meter_GetAlarmWarningHighValue", meterGet<Field::WarningHigh>, nullptr, false},
        {"Meter_SetAlarmWarningHighValue", nullptr, meterSet<Field::WarningHigh>, false},
        {"Meter_GetAlarmWarningLowValue", meterGet<Field::WarningLow>, nullptr, false},
        {"Meter_SetAlarmWarningLowValue", nullptr, meterSet<Field::WarningLow>, false},
        {"Meter_GetMaxScale", meterGet<Field::Max>, nullptr, false},
        {"Meter_SetMaxScale", nullptr, meterSet<Field::Max>, false},
        {"Meter_GetMinScale", meterGet<Field::Min>, nullptr, false},
        {"Meter_SetMinScale", nullptr, meterSet<Field::Min>, false},
        {"Meter_GetValue", meterGet<Field::Value>, nullptr, false},
        {"Meter_GetAlarmCriticalHighState", alarmState<&Site::Meter_GetAlarmCriticalHighState>, nullptr, false},
        {"Meter_GetAlarmCriticalLowState", alarmState<&Site::Meter_GetAlarmCriticalLowState>, nullptr, false},
        {"Meter_GetAlarmWarningHighState", alarmState<&Site::Meter_GetAlarmWarningHighState>, nullptr, false},
        {"Meter_GetAlarmWarningLowState", alarmState<&Site::Meter_GetAlarmWarningLowState>, nullptr, false},
        {"LED_GetStatus",
         [](Self &s, const Args &a) {
             return onChannel(s, a, Value::integer(0),
                              [&](int c) { return Value::integer(s.instruments().ledStatus(c) ? 1 : 0); });
         },
         nullptr, false},
        {"LED_GetAlarmValue",
         [](Self &s, const Args &a) {
             // The alarm value is cut to 16 signed bits, so 65535 reads as -1 and 40000 reads as
             // -25536.
             return onChannel(s, a, Value::integer(0),
                              [&](int c) { return Value::integer(qint16(s.instruments().ledAlarmValue(c))); });
         },
         nullptr, false},
        {"LED_SetAlarmValue", nullptr,
         [](Self &s, const Args &a, const Value &v) {
             const int value = v.toLong();
             toChannel(s, a, [&](int c) { s.instruments().setLedAlarmValue(c, value); });
         },
         false},
        {"LED_SetLabel", nullptr,
         [](Self &s, const Args &a, const Value &v) {
             const QString caption = v.toString();
             toChannel(s, a, [&](int c) { s.instruments().setLedCaption(c, caption); });
         },
         false},
        {"LED_SetONColor", nullptr, ledColour<true>, false},
        {"LED_SetOFFColor", nullptr, ledColour<false>, false},
        {"LED_GetAlarmCriticalState", alarmState<&Site::LED_GetAlarmCriticalState>, nullptr, false},
        {"LED_GetAlarmWarningState", alarmState<&Site::LED_GetAlarmWarningState>, nullptr, false},
        {"Relay_SetLabel", nullptr, relayCaption<ScriptInstruments::RelayCaption::Relay>, false},
        {"Relay_OperateRaise", relayOperate<Button::Raise>, nullptr, true},
        {"Relay_OperateLower", relayOperate<Button::Lower>, nullptr, true},
        {"Relay_EnableRaise", nullptr, relayEnable<Button::Raise>, false},
        {"Relay_EnableLower", nullptr, relayEnable<Button::Lower>, false},
        {"Relay_GetRaiseState", relayState<Button::Raise>, nullptr, false},
        {"Relay_GetLowerState", relayState<Button::Lower>, nullptr, false},
        {"Relay_SetRaiseLabel", nullptr, relayCaption<ScriptInstruments::RelayCaption::Raise>, false},
        {"Relay_SetLowerLabel", nullptr, relayCaption<ScriptInstruments::RelayCaption::Lower>, false},
        {"IsConnected", [](Self &s, const Args &) { return Value::boolean(s.site().IsConnected()); }, nullptr, false},
        {"Connect",
         [](Self &s, const Args &) {
             s.site().Connect();
             return Value();
         },
         nullptr, true},
        {"Disconnect",
         [](Self &s, const Args &) {
             s.site().Disconnect();
             return Value();
         },
         nullptr, true},
        {"IsBusy", [](Self &s, const Args &) { return Value::boolean(s.site().IsBusy()); }, nullptr, false},
        {"IsResponding", [](Self &s, const Args &) { return Value::integer(s.site().IsResponding()); }, nullptr, false},
        {"GetUnitDateTime", [](Self &s, const Args &) { return Value::string(s.site().UnitDateTime()); }, nullptr, false},
        {"LogReadings",
         [](Self &s, const Args &) {
             // Reading LogReadings only emits the site's request signal; whatever receives that
             // signal does the logging.
             emit s.site().logNowRequested();
             return Value();
         },
         nullptr, true},
        {"GetTemperatureValue", [](Self &s, const Args &) { return Value::real(s.site().GetTemperatureValue()); },
         nullptr, false},
        {"GetTemperatureUnit", [](Self &s, const Args &) { return Value::string(s.site().GetTemperatureUnit()); },
         nullptr, false},
        {"GetSilenceValue", [](Self &s, const Args &) { return Value::boolean(s.site().GetSilenceValue()); }, nullptr,
         false},
        {"Email",
         [](Self &s, const Args &a) {
             // Email is a call with five arguments: sender name, sender address, recipients,
             // subject and body.
             s.sendEmail(a);
             return Value();
         },
         nullptr, true},
        {"MyByte", storageGet<Kind::Byte>, storageSet<Kind::Byte>, false},
        {"MyBoolean", storageGet<Kind::Boolean>, storageSet<Kind::Boolean>, false},
        {"MyInteger", storageGet<Kind::Integer>, storageSet<Kind::Integer>, false},
        {"MyLong", storageGet<Kind::Long>, storageSet<Kind::Long>, false},
        {"MyFloat", storageGet<Kind::Float>, storageSet<Kind::Float>, false},
        {"MyDouble", storageGet<Kind::Double>, storageSet<Kind::Double>, false},
        {"MyString", storageGet<Kind::String>, storageSet<Kind::String>, false},
        {"MyDate", storageGet<Kind::Date>, storageSet<Kind::Date>, false},
    };
    return table;
}

} // namespace

SiteScriptObject::SiteScriptObject(Site &site, std::unique_ptr<ScriptInstruments> instruments, Access access,
                                   SMTPMailer *mailer)
    : m_site(&site), m_instruments(std::move(instruments)), m_access(access), m_mailer(mailer)
{
}

SiteScriptObject::~SiteScriptObject() = default;

QStringList SiteScriptObject::memberNames() const
{
    QStringList names;
    // Names keep the table's spelling and come in table order.
    for (const Member &m : memberTable())
        names << QString::fromLatin1(m.name);
    return names;
}

const SiteScriptObject::Member &SiteScriptObject::find(const QString &name) const
{
    // Matching ignores case, so MYBYTE and mybyte both reach MyByte; an unknown name raises the
    // unsupported-member error.
    for (const Member &m : memberTable())
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return m;
    throw HostMemberErrors::unsupported(name);
}

Site &SiteScriptObject::site() const
{
    // A script may outlive its site's tab (the site was removed during a pause).
    if (!m_site)
        throw ScriptException(424, QStringLiteral("Object required: the site was removed"));
    return *m_site;
}

int SiteScriptObject::channel(const Args &args) const
{
    // Scripts count channels from 1. Argument 1 is channel 0, and 2.7 becomes 1.7 and then channel
    // 1 by truncation.
    const double c = argument(args, 0).toDouble() - 1;
    // The range test is negated so that a NaN argument also gives -1.
    if (!(c >= 0 && c < m_instruments->channelCount()))
        return -1;
    return int(c);
}

void SiteScriptObject::checkAllowed(const Member &member) const
{
    // Full access allows everything; ReadOnly raises the not-in-formula error that names the
    // member.
    if (m_access == Access::ReadOnly)
        throw HostMemberErrors::notInFormula(QString::fromLatin1(member.name));
}

Value SiteScriptObject::call(const QString &name, const Args &args)
{
    const Member &member = find(name);
    // A setter-only member such as Meter_SetLabel cannot be read or called.
    if (!member.get)
        throw HostMemberErrors::unsupported(name);
    // Plain reads pass under ReadOnly; only members that act are checked.
    if (member.acts)
        checkAllowed(member);
    return member.get(*this, args);
}

void SiteScriptObject::assign(const QString &name, const Args &args, const Value &value)
{
    const Member &member = find(name);
    // A getter-only member such as Meter_GetValue cannot be assigned.
    if (!member.set)
        throw HostMemberErrors::invalidAssignment(name);
    // Every assignment is checked, so ReadOnly access refuses all writes, storage slots included.
    checkAllowed(member);
    member.set(*this, args, value);
}

void SiteScriptObject::sendEmail(const Args &args)
{
    // site() is taken first, so a removed site raises 424 before any argument is read.
    Site &s = site();
    const QString senderName = argument(args, 0).toString();
    const QString senderEmail = argument(args, 1).toString();
    const QString recipients = argument(args, 2).toString();
    const QString subject = argument(args, 3).toString();
    const QString body = argument(args, 4).toString();
    // All five arguments are read before this test, so a short call raises 450 even with no
    // mailer. Without a mailer, the site's log notes the unsent subject and the script carries on
    // without an error.
    if (!m_mailer) {
        s.log(QStringLiteral("The script's e-mail \"") + subject + QStringLiteral("\" was not sent: no mailer."));
        return;
    }
    // The script names the sender; the site's server, login and TLS mode carry the message.
    OutgoingMail mail = SiteMailSettings(s.record().SMTPInfo).mail(OutgoingMail::Purpose::Message);
    mail.senderName = senderName;
    mail.senderEmail = senderEmail;
    // The recipients text is split into a list by OutgoingMail's own rules.
    mail.recipients = OutgoingMail::recipientList(recipients);
    mail.subject = subject;
    mail.body = body;
    // The message is handed to the program's mailer, and nothing from the send comes back to the
    // script.
    m_mailer->DoSendMessage(mail);
}
