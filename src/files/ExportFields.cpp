/*
 * Builds the table of every export key. Each ExportField pairs a writer, which turns SiteData
 * fields into the record's bytes, with a reader, which puts bytes back and adds values it cannot
 * store to ImportState.problems. The template factories take a key, a part and an accessor made by
 * FIELD; one generic lambda then serves both the const writer and the writable reader. all() joins
 * the event, settings, configuration, label and legacy lists once, and find() indexes that joined
 * list by key. The relay and action readers use the version and action count that the
 * "[EXPVERSION]" and "[ACTIONS]" readers leave in ImportState, so those records must be read
 * first.
 */
#include "ExportFields.h"

#include "EventCountUnit.h"
#include "ExportValue.h"
#include "modBinaryUtils.h"

#include <QHash>
#include <cfloat>

namespace ExportFields {

namespace {

using Part = ExportField::Part;
using namespace ExportValue;

// Accessors work on both a const and a writable SiteData.
#define FIELD(member) [](auto &d) -> auto & { return d.member; }

ExportField make(const char *key, Part part, ExportField::Writer write, ExportField::Reader read, bool fullOnly = false)
{
    // The aggregate order is key, part, fullOnly, write, read, which is why fullOnly moves to the
    // third place here.
    return ExportField{QByteArray(key), part, fullOnly, std::move(write), std::move(read)};
}

void problem(ImportState &state, const char *what, const QByteArray &value)
{
    // Only the first 40 bytes of the value go into the message; for example, a 100-byte value is
    // cut to 40.
    state.problems << QString::fromLatin1(what) + QStringLiteral(": value out of range: ")
                          + QString::fromLatin1(value.left(40));
}

// A number read from text into a field of any numeric type; a value the field cannot hold
// leaves it unchanged.
template <typename T>
void setNumber(const QByteArray &text, T &out, ImportState &state, const char *key)
{
    const double number = leadingNumber(text);
    if constexpr (std::is_floating_point_v<T>) {
        // Both float and double fields are limited to FLT_MAX in magnitude here. For example, 1e39
        // is reported and leaves the field as it was.
        if (std::fabs(number) > double(FLT_MAX))
            problem(state, key, text);
        else
            out = T(number);
    } else if (!toInteger(number, out)) {
        problem(state, key, text);
    }
}

template <typename A>
ExportField flag(const char *key, Part part, A access)
{
    // The reader reports nothing: whatever readFlag makes of the value is stored.
    return make(
        key, part, [access](const SiteData &d) { return std::optional(ExportValue::flag(access(d))); },
        [access](SiteData &d, const QByteArray &v, ImportState &) { access(d) = readFlag(v); });
}

// One "1" or "0" per element.
template <typename A>
ExportField flagRow(const char *key, Part part, A access)
{
    return make(
        key, part,
        [access](const SiteData &d) {
            QByteArray out;
            for (const auto &element : access(d))
                out += element ? '1' : '0';
            return std::optional(out);
        },
        [access](SiteData &d, const QByteArray &v, ImportState &) {
            auto &row = access(d);
            // Reading stops at the shorter of the row and the text, so elements past the text keep
            // their values. Any character other than '1' reads as false.
            for (size_t i = 0; i < row.size() && qsizetype(i) < v.size(); ++i)
                row[i] = v[i] == '1';
        });
}

template <typename A>
ExportField digitRow(const char *key, Part part, A access)
{
    return make(
        key, part,
        [access](const SiteData &d) {
            QByteArray out;
            for (quint8 element : access(d))
                out += char('0' + qMin<quint8>(element, 9));
            return std::optional(out);
        },
        [access](SiteData &d, const QByteArray &v, ImportState &) {
            auto &row = access(d);
            for (size_t i = 0; i < row.size() && qsizetype(i) < v.size(); ++i)
                row[i] = std::isdigit(quint8(v[i])) ? quint8(v[i] - '0') : 0;
        });
}

template <typename A>
ExportField byte(const char *key, Part part, A access)
{
    return make(
        key, part, [access](const SiteData &d) { return std::optional(QByteArray(1, char(access(d)))); },
        [access](SiteData &d, const QByteArray &v, ImportState &) { access(d) = v.size() == 1 ? quint8(v[0]) : 0; });
}

template <typename A>
ExportField byteRow(const char *key, Part part, A access)
{
    return make(
        key, part,
        [access](const SiteData &d) {
            QByteArray out;
            for (quint8 element : access(d))
                out += char(element);
            return std::optional(out);
        },
        [access](SiteData &d, const QByteArray &v, ImportState &) {
            auto &row = access(d);
            for (size_t i = 0; i < row.size() && qsizetype(i) < v.size(); ++i)
                row[i] = quint8(v[i]);
        });
}

// Integers, and the unit's timers, which are the same decimal text of their value.
template <typename A>
ExportField integer(const char *key, Part part, A access)
{
    return make(
        key, part, [access](const SiteData &d) { return std::optional(QByteArray::number(access(d))); },
        [access, key](SiteData &d, const QByteArray &v, ImportState &state) { setNumber(v, access(d), state, key); });
}

// A timer keeps the two low bytes of whatever number the text holds.
template <typename A>
ExportField timer(const char *key, A access)
{
    return make(
        key, Part::Configuration, [access](const SiteData &d) { return std::optional(QByteArray::number(access(d))); },
        [access, key](SiteData &d, const QByteArray &v, ImportState &state) {
            qint64 number = 0;
            // Any whole number is taken and masked to 16 bits. For example, 70000 gives 70000 &
            // 0xFFFF = 4464, and -1 gives 65535.
            if (toInteger(leadingNumber(v), number))
                access(d) = quint16(number & 0xFFFF);
            else
                problem(state, key, v);
        });
}

template <typename A>
ExportField real(const char *key, Part part, A access)
{
    return make(
        key, part, [access](const SiteData &d) { return std::optional(ExportValue::real(access(d))); },
        [access, key](SiteData &d, const QByteArray &v, ImportState &state) { setNumber(v, access(d), state, key); });
}

// Real and integer lists: numbers joined by "|".
template <typename A>
ExportField numberList(const char *key, Part part, A access)
{
    return make(
        key, part,
        [access](const SiteData &d) {
            return std::optional(joined(access(d), Bar, [](auto n) {
                // Floating-point elements are written through ExportValue::real, and integer
                // elements as plain decimal.
                if constexpr (std::is_floating_point_v<decltype(n)>)
                    return ExportValue::real(n);
                else
                    return QByteArray::number(n);
            }));
        },
        [access, key](SiteData &d, const QByteArray &v, ImportState &state) {
            auto &list = access(d);
            const QList<QByteArray> parts = v.split(Bar);
            for (size_t i = 0; i < list.size() && qsizetype(i) < parts.size(); ++i)
                setNumber(parts[qsizetype(i)], list[i], state, key);
        });
}

template <typename A>
ExportField text(const char *key, Part part, A access, bool fullOnly = false)
{
    return make(
        key, part, [access](const SiteData &d) { return std::optional(ExportValue::text(access(d))); },
        [access](SiteData &d, const QByteArray &v, ImportState &) { access(d) = readText(v); }, fullOnly);
}

// Bar lists, ETX lists and ETX-ended lists of texts.
template <typename A>
ExportField textList(const char *key, Part part, A access, char separator, bool ended = false, bool fullOnly = false)
{
    return make(
        key, part,
        [access, separator, ended](const SiteData &d) {
            return std::optional(joined(access(d), separator, [](const QString &t) { return ExportValue::text(t); }, ended));
        },
        [access, separator](SiteData &d, const QByteArray &v, ImportState &) {
            auto &list = access(d);
            const QList<QByteArray> parts = v.split(separator);
            // Only as many elements as both the list and the parts have are set; extra parts are
            // ignored.
            for (size_t i = 0; i < list.size() && qsizetype(i) < parts.size(); ++i)
                list[i] = readText(parts[qsizetype(i)]);
        },
        fullOnly);
}

// Label rows (16 characters per element) and name rows (32).
template <typename A>
ExportField fixedRow(const char *key, Part part, A access, int width)
{
    return make(
        key, part,
        [access, width](const SiteData &d) {
            QByteArray out;
            for (const QString &element : access(d))
                out += fixedWidth(element, width);
            return std::optional(out);
        },
        [access, width](SiteData &d, const QByteArray &v, ImportState &) {
            auto &row = access(d);
            const QList<QString> groups = readFixedWidth(v, width);
            for (size_t i = 0; i < row.size() && qsizetype(i) < groups.size(); ++i)
                row[i] = groups[qsizetype(i)];
        });
}

// The relay bytes of texts older than version 1 hold bit 7 inverted.
template <typename A>
ExportField autoFixRelays(const char *key, A access)
{
    return make(
        key, Part::Labels,
        [access](const SiteData &d) {
            QByteArray out;
            for (quint8 element : access(d))
                out += char(element);
            return std::optional(out);
        },
        [access](SiteData &d, const QByteArray &v, ImportState &state) {
            auto &row = access(d);
            for (size_t i = 0; i < row.size() && qsizetype(i) < v.size(); ++i)
                row[i] = quint8(v[i]) ^ (state.version == 0 ? 0x80 : 0);
        });
}

// An event's duration or period as its count-and-unit byte.
template <typename A>
ExportField eventCountUnit(const char *key, A member)
{
    return make(
        key, Part::Events,
        [member](const SiteData &d) {
            QByteArray out;
            for (const UnitEvent &event : d.seeprom.Events)
                out += char(EventCountUnit::EventStr2KorvoFormat(member(event)));
            return std::optional(out);
        },
        [member](SiteData &d, const QByteArray &v, ImportState &) {
            for (qsizetype i = 0; i < SEEPromImage::EventCount && i < v.size(); ++i)
                member(d.seeprom.Events[size_t(i)]) = EventCountUnit::KorvoFormat2Str(quint8(v[i]));
        });
}

QByteArray eventActions(const SiteData &d)
{
    QByteArray out;
    for (const UnitEvent &event : d.seeprom.Events) {
        // Each event's action bytes are written one after another with no separator. This is the
        // version-2 form, split again by the "[ACTIONS]" count.
        for (quint8 b : event.Action)
            out += char(b);
    }
    return out;
}

// Version 2: fixed groups of "[ACTIONS]" bytes. Older texts: the events' groups joined by "|"
// (or, older still, by NUL), each taking at most the action count plus one characters.
void readEventActions(SiteData &d, const QByteArray &v, ImportState &state)
{
    QList<QByteArray> groups;
    int take = 0;
    if (state.version >= 2) {
        // Without a count from "[ACTIONS]" the groups cannot be cut, so no event's actions are
        // changed.
        if (state.actionCount <= 0) {
            state.problems << QStringLiteral("[Action]: no action count before the actions");
            return;
        }
        for (qsizetype start = 0; start < v.size(); start += state.actionCount)
            groups << v.mid(start, state.actionCount);
        take = state.actionCount;
    } else {
        groups = v.split(Bar);
        // A single part means no "|" was found, so the value is split on NUL instead.
        if (groups.size() == 1)
            groups = v.split('\0');
        take = state.actionCount + 1;
    }
    for (qsizetype e = 0; e < SEEPromImage::EventCount && e < groups.size(); ++e) {
        const QByteArray group = groups[e].left(take);
        auto &action = d.seeprom.Events[size_t(e)].Action;
        for (qsizetype i = 0; i < UnitEvent::ActionBytes; ++i)
            action[size_t(i)] = i < group.size() ? quint8(group[i]) : 0;
    }
}

// The delivery details of the log: hour index, then day index.
template <typename A>
ExportField deliveryDetails(const char *key, A access)
{
    return make(
        key, Part::Settings,
        [access](const SiteData &d) {
            const auto &details = access(d);
            // Exactly two bytes are written: hour index first, then day index.
            return std::optional(QByteArray().append(char(details[0])).append(char(details[1])));
        },
        [access](SiteData &d, const QByteArray &v, ImportState &) {
            auto &details = access(d);
            // With fewer than two bytes both become 0. Otherwise the first and last bytes are
            // used, whatever lies between them.
            details[0] = v.size() < 2 ? 0 : quint8(v.front());
            details[1] = v.size() < 2 ? 0 : quint8(v.back());
        });
}

// One side of the site's user restriction pairs; written only when the site has pairs. Reading
// creates the list and grows it to the number of parts.
ExportField userRestrictions(const char *key, QString SiteRecord::UserRestriction::*member)
{
    return make(
        key, Part::Settings,
        [member](const SiteData &d) -> std::optional<QByteArray> {
            const auto &list = d.record.UserRestrictions;
            // A site without pairs writes no record for either key.
            if (list.isEmpty())
                return std::nullopt;
            return joined(list, Etx, [member](const SiteRecord::UserRestriction &pair) {
                return ExportValue::text(pair.*member);
            });
        },
        [member](SiteData &d, const QByteArray &v, ImportState &) {
            const QList<QByteArray> parts = v.split(Etx);
            auto &list = d.record.UserRestrictions;
            if (list.isEmpty())
                list.append(SiteRecord::UserRestriction{});
            while (list.size() < parts.size())
                list.append(SiteRecord::UserRestriction{});
            for (qsizetype i = 0; i < parts.size(); ++i)
                list[i].*member = readText(parts[i]);
        });
}

std::vector<ExportField> eventFields()
{
    return {
        make(
            "[EXPVERSION]", Part::Events, [](const SiteData &) { return std::optional(QByteArray(1, char(FormatVersion))); },
            [](SiteData &, const QByteArray &v, ImportState &state) {
                // Only a one-byte value sets the version; any other value leaves ImportState's
                // version as it was.
                if (v.size() == 1)
                    state.version = quint8(v[0]);
            }),
        make(
            "[EVENTS]", Part::Events,
            [](const SiteData &) { return std::optional(QByteArray::number(SEEPromImage::EventCount)); },
            [](SiteData &, const QByteArray &v, ImportState &state) {
                // A value that is not a whole number gives an event count of 0.
                if (!toInteger(leadingNumber(v), state.eventCount))
                    state.eventCount = 0;
            }),
        make(
            "[ACTIONS]", Part::Events,
            [](const SiteData &) { return std::optional(QByteArray::number(UnitEvent::ActionBytes)); },
            [](SiteData &, const QByteArray &v, ImportState &state) {
                // Counts outside 0 to 65535 become 0, and a version-2 "[Action]" record is then
                // refused.
                if (!toInteger(leadingNumber(v), state.actionCount) || state.actionCount < 0 || state.actionCount > 0xFFFF)
                    state.actionCount = 0;
            }),
        make(
            "[Enabled]", Part::Events,
            [](const SiteData &d) {
                QByteArray out;
                for (const UnitEvent &event : d.seeprom.Events)
                    out += event.Enabled == UnitEvent::EnabledValue ? '1' : '0';
                return std::optional(out);
            },
            [](SiteData &d, const QByteArray &v, ImportState &) {
                for (qsizetype i = 0; i < SEEPromImage::EventCount && i < v.size(); ++i)
                    d.seeprom.Events[size_t(i)].Enabled = v[i] == '1' ? UnitEvent::EnabledValue : 0;
            }),
        eventCountUnit("[Duration]", [](auto &event) -> auto & { return event.Duration; }),
        eventCountUnit("[Period]", [](auto &event) -> auto & { return event.Period; }),
        make(
            "[TimeDate]", Part::Events,
            [](const SiteData &d) {
                QByteArray out;
                for (const UnitEvent &event : d.seeprom.Events)
                    out += modBinaryUtils::ConvertDate2KorvoFormat(event.TimeDate);
                return std::optional(out);
            },
            [](SiteData &d, const QByteArray &v, ImportState &) {
                // Each event takes four bytes. For example, a 10-byte value sets events 0 and 1
                // from full stamps, and event 2 from two bytes padded with two NULs.
                for (qsizetype e = 0; e < SEEPromImage::EventCount && 4 * e < v.size(); ++e) {
                    QByteArray stamp = v.mid(4 * e, 4);
                    stamp.append(4 - stamp.size(), '\0');
                    d.seeprom.Events[size_t(e)].TimeDate = modBinaryUtils::ConvertKorvoFormat2Date(stamp, 0);
                }
            }),
        make("[Action]", Part::Events, [](const SiteData &d) { return std::optional(eventActions(d)); }, readEventActions),
    };
}

std::vector<ExportField> settingsFields()
{
    constexpr Part S = Part::Settings;
    return {
        flagRow("[AlarmDisplay.FlashC]", S, FIELD(record.AlarmDisplay.FlashC)),
        flagRow("[AlarmDisplay.FlashNC]", S, FIELD(record.AlarmDisplay.FlashNC)),
        digitRow("[AlarmDisplay.InMeters]", S, FIELD(record.AlarmDisplay.InMeters)),
        flagRow("[AlarmAudio.MtrCritAudioEnab]", S, FIELD(record.AlarmAudio.MtrCritAudioEnab)),
        flagRow("[AlarmAudio.MtrWarnAudioEnab]", S, FIELD(record.AlarmAudio.MtrWarnAudioEnab)),
        textList("[AlarmAudio.MtrCritAudioFile]", S, FIELD(record.AlarmAudio.MtrCritAudioFile), Bar),
        textList("[AlarmAudio.MtrWarnAudioFile]", S, FIELD(record.AlarmAudio.MtrWarnAudioFile), Bar),
        flagRow("[AlarmAudio.StatCritAudioEnab]", S, FIELD(record.AlarmAudio.StatCritAudioEnab)),
        flagRow("[AlarmAudio.StatWarnAudioEnab]", S, FIELD(record.AlarmAudio.StatWarnAudioEnab)),
        textList("[AlarmAudio.StatCritAudioFile]", S, FIELD(record.AlarmAudio.StatCritAudioFile), Bar),
        textList("[AlarmAudio.StatWarnAudioFile]", S, FIELD(record.AlarmAudio.StatWarnAudioFile), Bar),
        flag("[AutoConnect]", S, FIELD(record.AutoConnect)),
        flag("[ForceReconnect]", S, FIELD(record.ForceReconnect)),
        integer("[ConnType]", S, FIELD(record.ConnType)),
        integer("[Ser.PortNum]", S, FIELD(record.Ser.PortNum)),
        text("[Ser.BaudRate]", S, FIELD(record.Ser.BaudRate)),
        integer("[Ser.UpInt]", S, FIELD(record.Ser.UpInt)),
        integer("[Mdm.PortNum]", S, FIELD(record.Mdm.PortNum)),
        text("[Mdm.BaudRate]", S, FIELD(record.Mdm.BaudRate)),
        text("[Mdm.PhoneNum]", S, FIELD(record.Mdm.PhoneNum)),
        text("[Mdm.Settings]", S, FIELD(record.Mdm.Settings)),
        integer("[Mdm.UpInt]", S, FIELD(record.Mdm.UpInt)),
        text("[TI.HostAddress]", S, FIELD(record.TI.HostAddress)),
        integer("[TI.PortNum]", S, FIELD(record.TI.PortNum)),
        integer("[TI.UpInt]", S, FIELD(record.TI.UpInt)),
        text("[INET.HostAddress]", S, FIELD(record.INET.HostAddress)),
        integer("[INET.PortNum]", S, FIELD(record.INET.PortNum)),
        integer("[INET.UpInt]", S, FIELD(record.INET.UpInt)),
        flag("[DoSyncClock]", S, FIELD(record.DoSyncClock)),
        text("[LastSNDDefinitionsFile]", S, FIELD(record.LastSNDDefinitionsFile)),
        integer("[RelayProtect]", S, FIELD(record.RelayProtect)),
        flag("[DisconEnab]", S, FIELD(record.DisconEnab)),
        text("[DisconEmail]", S, FIELD(record.DisconEmail)),
        flag("[RetainDataOnDiscon]", S, FIELD(record.RetainDataOnDiscon)),
        flag("[onBoardSilOn]", S, FIELD(record.onBoardSilOn)),
        flag("[onBoardTemperatureOn]", S, FIELD(record.onBoardTemperatureOn)),
        textList("[MeterFormat]", S, FIELD(record.MeterFormat), Bar),
        fixedRow("[PhoneNames]", S, FIELD(record.PhoneNames), NameWidth),
        text("[SiteFile]", S, FIELD(record.SiteFile), true),
        text("[SMTPInfo.AdditionalMsg]", S, FIELD(record.SMTPInfo.AdditionalMsg)),
        // The mail password, like the access codes, travels only in full exports (the site file).
        text("[SMTPInfo.AuthPW]", S, FIELD(record.SMTPInfo.AuthPW), true),
        text("[SMTPInfo.AuthUN]", S, FIELD(record.SMTPInfo.AuthUN)),
        make(
            "[SMTPInfo.ChanCombinedInfo]", S,
            [](const SiteData &d) {
                QByteArray out;
                for (const auto &channel : d.record.SMTPInfo.ChanCombinedInfo)
                    out += joined(channel, Etx, [](const QString &t) { return ExportValue::text(t); }) + Etx;
                out.chop(1);
                return std::optional(out);
            },
            [](SiteData &d, const QByteArray &v, ImportState &) {
                constexpr int perChannel = SiteSMTPInfo::RecipientSlots;
                constexpr qsizetype total = qsizetype(ChannelCount) * perChannel;
                // A short value still clears the slots it does not reach.
                QByteArray padded = v;
                // The padding goes by length: a value shorter than total - 1 bytes has ETX bytes
                // appended up to that length before splitting.
                if (padded.size() < total - 1)
                    padded.append(total - 1 - padded.size(), Etx);
                const QList<QByteArray> parts = padded.split(Etx);
                for (qsizetype k = 0; k < total && k < parts.size(); ++k)
                    d.record.SMTPInfo.ChanCombinedInfo[size_t(k / perChannel)][size_t(k % perChannel)] = readText(parts[k]);
            }),
        numberList("[SMTPInfo.ChanStartEmailInt]", S, FIELD(record.SMTPInfo.ChanStartEmailInt)),
        textList("[SMTPInfo.CombinedInfo]", S, FIELD(record.SMTPInfo.CombinedInfo), Etx),
        flag("[SMTPInfo.ReqAuth]", S, FIELD(record.SMTPInfo.ReqAuth)),
        flag("[SMTPInfo.AuthWithoutTls]", S, FIELD(record.SMTPInfo.AuthWithoutTls)),
        // What the program reads or runs on its own stays with the site's own file: an imported
        // export must not name a file to send away or a command to run.
        text("[SMTPInfo.OAuthTokenFile]", S, FIELD(record.SMTPInfo.OAuthTokenFile), true),
        text("[SMTPInfo.OAuthTokenCommand]", S, FIELD(record.SMTPInfo.OAuthTokenCommand), true),
        flag("[SMTPInfo.UseOutlook]", S, FIELD(record.SMTPInfo.UseOutlook)),
        text("[SMTPInfo.SendersEmail]", S, FIELD(record.SMTPInfo.SendersEmail)),
        text("[SMTPInfo.SendersName]", S, FIELD(record.SMTPInfo.SendersName)),
        integer("[SMTPInfo.SMTPPort]", S, FIELD(record.SMTPInfo.SMTPPort)),
        text("[SMTPInfo.SMTPServer]", S, FIELD(record.SMTPInfo.SMTPServer)),
        make(
            "[SMTPInfo.SMTPTls]", S,
            [](const SiteData &d) { return std::optional(QByteArray::number(int(d.record.SMTPInfo.SMTPTls))); },
            [](SiteData &d, const QByteArray &v, ImportState &) {
                // A mode this program does not know falls back to the plain dialogue rather
                // than failing the whole file.
                qint64 number = 0;
                d.record.SMTPInfo.SMTPTls =
                    SiteSMTPInfo::tlsFromNumber(toInteger(leadingNumber(v), number) ? number : 0);
            }),
        textList("[X10Ctrl.ONCaption]", S, FIELD(record.X10Ctrl.ONCaption), Etx),
        textList("[X10Ctrl.OFFCaption]", S, FIELD(record.X10Ctrl.OFFCaption), Etx),
        textList("[X10Ctrl.CtrlCaption]", S, FIELD(record.X10Ctrl.CtrlCaption), Etx),
        textList("[VM.Label]", S, FIELD(record.VM.Label), Etx),
        textList("[VM.UnitLabel]", S, FIELD(record.VM.UnitLabel), Etx),
        textList("[VM.Function]", S, FIELD(record.VM.Function), Etx),
        numberList("[VM.MinScale]", S, FIELD(record.VM.MinScale)),
        numberList("[VM.MaxScale]", S, FIELD(record.VM.MaxScale)),
        flagRow("[VM.Enabled]", S, FIELD(record.VM.Enabled)),
        text("[Logs.HWLogFile]", S, FIELD(record.Logs.HWLogFile)),
        text("[Logs.HWErrLogFile]", S, FIELD(record.Logs.HWErrLogFile)),
        text("[Logs.SWLogFile]", S, FIELD(record.Logs.SWLogFile)),
        integer("[Logs.SWLogInterval]", S, FIELD(record.Logs.SWLogInterval)),
        flagRow("[Logs.SWChanLogEnable]", S, FIELD(record.Logs.SWChanLogEnable)),
        integer("[Logs.SWDelOldLogsInterval]", S, FIELD(record.Logs.SWDelOldLogsInterval)),
        integer("[Logs.SWSizeLimit]", S, FIELD(record.Logs.SWSizeLimit)),
        integer("[Logs.SWAutoPrintOption]", S, FIELD(record.Logs.SWAutoPrintOption)),
        integer("[Logs.SWAutoEmailOption]", S, FIELD(record.Logs.SWAutoEmailOption)),
        deliveryDetails("[Logs.SWAutoPrintDetails]", FIELD(record.Logs.SWAutoPrintDetails)),
        make(
            "[Logs.SWAutoPrintTarget]", S,
            [](const SiteData &d) { return std::optional(QByteArray::number(d.record.Logs.SWAutoPrintTarget)); },
            [](SiteData &d, const QByteArray &v, ImportState &state) {
                // A file without this key (an older one) keeps the default printer; a target this
                // program does not know is said and falls back to it.
                qint64 number = 0;
                // Only 0 to PrintTargetCount - 1 counts as a known target.
                const bool known = toInteger(leadingNumber(v), number) && number >= 0
                    && number < SiteLogs::PrintTargetCount;
                if (!known)
                    problem(state, "[Logs.SWAutoPrintTarget]", v);
                // After the report, an unknown target is replaced by DefaultPrinter.
                d.record.Logs.SWAutoPrintTarget = known ? quint8(number) : quint8(SiteLogs::DefaultPrinter);
            }),
        deliveryDetails("[Logs.SWAutoEmailDetails]", FIELD(record.Logs.SWAutoEmailDetails)),
        text("[Logs.SWAutoEmailEmailAddr]", S, FIELD(record.Logs.SWAutoEmailEmailAddr)),
        text("[Logs.SWAutoEmailSubject]", S, FIELD(record.Logs.SWAutoEmailSubject)),
        textList("[Logs.SWLogFormat]", S, FIELD(record.Logs.SWLogFormat), Etx),
        textList("[Logs.SWLogAlarmSymbol]", S, FIELD(record.Logs.SWLogAlarmSymbol), Etx),
        flag("[SWAppendMarkers]", S, FIELD(record.SWAppendMarkers)),
        userRestrictions("[UserRestrictions.UserName]", &SiteRecord::UserRestriction::UserName),
        userRestrictions("[UserRestrictions.Restrictions]", &SiteRecord::UserRestriction::Restrictions),
    };
}

std::vector<ExportField> configurationFields()
{
    constexpr Part C = Part::Configuration;
    return {
        timer("[AlarmFixedDelayTMR]", FIELD(eeprom.AlarmFixedDelayTMR)),
        timer("[AlarmFixedVerifTMR]", FIELD(eeprom.AlarmFixedVerifTMR)),
        timer("[AlarmValidationTMR]", FIELD(eeprom.AlarmValidationTMR)),
        flag("[AudioCTRLEnabled]", C, FIELD(eeprom.AudioCTRLEnabled)),
        timer("[AudioEnabledTMR]", FIELD(eeprom.AudioEnabledTMR)),
        byte("[BadPWsNum]", C, FIELD(eeprom.BadPWsNum)),
        flag("[CellPhoneInterfaceEnabled]", C, FIELD(eeprom.CellPhoneInterfaceEnabled)),
        byteRow("[ChannelAlarm]", C, FIELD(eeprom.ChannelAlarm)),
        flag("[DialOutEnabled]", C, FIELD(eeprom.DialOutEnabled)),
        timer("[StartDialingTMR]", FIELD(eeprom.StartDialingTMR)),
        timer("[DialOutTMR]", FIELD(eeprom.DialOutTMR)),
        timer("[DTMFCutTMR]", FIELD(eeprom.DTMFCutTMR)),
        timer("[DTMFInactivityTMR]", FIELD(eeprom.DTMFInactivityTMR)),
        timer("[DTMFOnLinePWRepeatTMR]", FIELD(eeprom.DTMFOnLinePWRepeatTMR)),
        flag("[GlobalAlarmEnabled]", C, FIELD(eeprom.GlobalAlarmEnabled)),
        byte("[FirmWareVersionMajor]", C, FIELD(eeprom.FirmWareVersionMajor)),
        byte("[FirmWareVersionMinor]", C, FIELD(eeprom.FirmWareVersionMinor)),
        flagRow("[LatchedRelayEnabledLower]", C, FIELD(eeprom.LatchedRelayEnabledLower)),
        flagRow("[LatchedRelayEnabledRaise]", C, FIELD(eeprom.LatchedRelayEnabledRaise)),
        byte("[WebServerStat]", C, FIELD(eeprom.WebServerStat)),
        byteRow("[WebServerIP]", C, FIELD(eeprom.WebServerIP)),
        byte("[OperationMode]", C, FIELD(eeprom.OperationMode)),
        timer("[PowerUPTMR]", FIELD(eeprom.PowerUPTMR)),
        byte("[PTTData]", C, FIELD(eeprom.PTTData)),
        byte("[SilMapData]", C, FIELD(eeprom.SilMapData)),
        real("[SilThrLevel]", C, FIELD(eeprom.SilThrLevel)),
        byte("[TemperatureMapData]", C, FIELD(eeprom.TemperatureMapData)),
        real("[TemperatureScalar]", C, FIELD(eeprom.TemperatureScalar)),
        timer("[RedialTMR]", FIELD(eeprom.RedialTMR)),
        timer("[ReferenceDelayTMR]", FIELD(eeprom.ReferenceDelayTMR)),
        flag("[RemoteLocalExit]", C, FIELD(eeprom.RemoteLocalExit)),
        byteRow("[RemoteModeExitCode]", C, FIELD(eeprom.RemoteModeExitCode)),
        byte("[RingNumLocalMode]", C, FIELD(eeprom.RingNumLocalMode)),
        byte("[RingNumRemoteMode]", C, FIELD(eeprom.RingNumRemoteMode)),
        timer("[SetupTimeOut]", FIELD(eeprom.SetupTimeOut)),
        byteRow("[StatusAlarmType]", C, FIELD(eeprom.StatusAlarmType)),
        byteRow("[StatusPolarity]", C, FIELD(eeprom.StatusPolarity)),
        byteRow("[TiedRelayEnabled]", C, FIELD(eeprom.TiedRelayEnabled)),
        byte("[StatClockSync]", C, FIELD(eeprom.StatClockSync)),
        byte("[X10HouseCode]", C, FIELD(eeprom.X10HouseCode)),
        byte("[X10Module]", C, FIELD(eeprom.X10Module)),
        byte("[DTMFInvertedRelays]", C, FIELD(eeprom.DTMFInvertedRelays)),
        flagRow("[RelayRestrictLower]", C, FIELD(eeprom.RelayRestrictLower)),
        flagRow("[RelayRestrictRaise]", C, FIELD(eeprom.RelayRestrictRaise)),
        byte("[CurrentDetectDelay]", C, FIELD(eeprom.CurrentDetectDelay)),
        numberList("[MeterScalar]", C, FIELD(eeprom.MeterScalar)),
        byteRow("[MeterUnitIndex]", C, FIELD(eeprom.MeterUnitIndex)),
        byteRow("[MeterMultChannel]", C, FIELD(eeprom.MeterMultChannel)),
        byteRow("[MeterMode]", C, FIELD(eeprom.MeterMode)),
        numberList("[LowAlarmNC]", C, FIELD(eeprom.LowAlarmNC)),
        numberList("[HighAlarmNC]", C, FIELD(eeprom.HighAlarmNC)),
        numberList("[LowAlarmC]", C, FIELD(eeprom.LowAlarmC)),
        numberList("[HighAlarmC]", C, FIELD(eeprom.HighAlarmC)),
        flagRow("[StatusAlarmLvl]", C, FIELD(eeprom.StatusAlarmLvl)),
        textList("[DTMFPW]", C, FIELD(eeprom.DTMFPW), Etx, true, true),
        textList("[SERIALPW]", C, FIELD(eeprom.SERIALPW), Etx, true, true),
    };
}

std::vector<ExportField> labelFields()
{
    constexpr Part L = Part::Labels;
    return {
        make(
            "[ChanDialOutList]", L,
            [](const SiteData &d) {
                QByteArray out;
                for (const auto &channel : d.seeprom.ChanDialOutList) {
                    for (quint8 index : channel)
                        out += char(index);
                }
                return std::optional(out);
            },
            [](SiteData &d, const QByteArray &v, ImportState &) {
                constexpr qsizetype per = SEEPromImage::DialOutEntries;
                // The value is flat: byte k goes to channel k / DialOutEntries, entry k %
                // DialOutEntries.
                for (qsizetype k = 0; k < ChannelCount * per && k < v.size(); ++k)
                    d.seeprom.ChanDialOutList[size_t(k / per)][size_t(k % per)] = quint8(v[k]);
            }),
        fixedRow("[DialOutPHNums]", L, FIELD(seeprom.DialOutPHNums), NameWidth),
        flagRow("[DialOutPHNumsEN]", L, FIELD(seeprom.DialOutPHNumsEN)),
        byteRow("[HighClosureTimeNC]", L, FIELD(seeprom.HighClosureTimeNC)),
        autoFixRelays("[HighRelayNC]", FIELD(seeprom.HighRelayNC)),
        byteRow("[LowClosureTimeNC]", L, FIELD(seeprom.LowClosureTimeNC)),
        fixedRow("[LowerRelayLabels]", L, FIELD(seeprom.LowerRelayLabels), LabelWidth),
        autoFixRelays("[LowRelayNC]", FIELD(seeprom.LowRelayNC)),
        fixedRow("[MeterLabels]", L, FIELD(seeprom.MeterLabels), LabelWidth),
        numberList("[MeterMaxScale]", L, FIELD(seeprom.MeterMaxScale)),
        numberList("[MeterMinScale]", L, FIELD(seeprom.MeterMinScale)),
        numberList("[MeterSample]", L, FIELD(seeprom.MeterSample)),
        fixedRow("[MeterUnitLabels]", L, FIELD(seeprom.MeterUnitLabels), LabelWidth),
        fixedRow("[RaiseRelayLabels]", L, FIELD(seeprom.RaiseRelayLabels), LabelWidth),
        fixedRow("[RelayControlLabels]", L, FIELD(seeprom.RelayControlLabels), LabelWidth),
        make(
            "[SiteLabel]", L, [](const SiteData &d) { return std::optional(fixedWidth(d.seeprom.SiteLabel, LabelWidth)); },
            [](SiteData &d, const QByteArray &v, ImportState &) {
                const QList<QString> groups = readFixedWidth(v, LabelWidth);
                // Only the first group is kept; a value shorter than one group gives whatever
                // readFixedWidth returns, and an empty result leaves the label unchanged.
                if (!groups.isEmpty())
                    d.seeprom.SiteLabel = groups.first();
            }),
        byteRow("[StatusClosureTimeNC]", L, FIELD(seeprom.StatusClosureTimeNC)),
        byteRow("[StatusColors]", L, FIELD(seeprom.StatusColors)),
        fixedRow("[StatusLabels]", L, FIELD(seeprom.StatusLabels), LabelWidth),
        fixedRow("[StatusONLabels]", L, FIELD(seeprom.StatusONLabels), LabelWidth),
        fixedRow("[StatusOFFLabels]", L, FIELD(seeprom.StatusOFFLabels), LabelWidth),
        autoFixRelays("[StatusRelayNC]", FIELD(seeprom.StatusRelayNC)),
        fixedRow("[LatchedRelayRaiseONLabels]", L, FIELD(seeprom.LatchedRelayRaiseONLabels), LabelWidth),
        fixedRow("[LatchedRelayRaiseOFFLabels]", L, FIELD(seeprom.LatchedRelayRaiseOFFLabels), LabelWidth),
        fixedRow("[LatchedRelayLowerONLabels]", L, FIELD(seeprom.LatchedRelayLowerONLabels), LabelWidth),
        fixedRow("[LatchedRelayLowerOFFLabels]", L, FIELD(seeprom.LatchedRelayLowerOFFLabels), LabelWidth),
    };
}

// Keys of older texts, still read into the fields that replaced them.
std::vector<ExportField> legacyFields()
{
    std::vector<ExportField> fields;
    ExportField port = integer("[PortNum]", Part::Settings, FIELD(record.Ser.PortNum));
    // With no writer the key is only read, into the serial port number.
    port.write = nullptr;
    fields.push_back(port);
    static const char *const formats[] = {"[Logs.SWLogFormat0]", "[Logs.SWLogFormat1]", "[Logs.SWLogFormat2]",
                                          "[Logs.SWLogFormat3]"};
    for (int i = 0; i < SiteLogs::TemplateCount; ++i) {
        // The index is captured by value, so each old key fills its own template slot.
        fields.push_back(make(formats[i], Part::Settings, nullptr, [i](SiteData &d, const QByteArray &v, ImportState &) {
            d.record.Logs.SWLogFormat[size_t(i)] = readText(v);
        }));
    }
    return fields;
}

#undef FIELD

} // namespace

const std::vector<ExportField> &all()
{
    // The list is built once, on first call, as a function-local static.
    static const std::vector<ExportField> fields = [] {
        std::vector<ExportField> list;
        // The event list comes first, so "[EXPVERSION]" and "[ACTIONS]" lead all().
        for (auto &&part : {eventFields(), settingsFields(), configurationFields(), labelFields(), legacyFields()})
            list.insert(list.end(), part.begin(), part.end());
        return list;
    }();
    return fields;
}

const ExportField *find(const QByteArray &key)
{
    // The map holds pointers into the static list, which is never changed after it is built, so
    // the pointers stay valid. If two fields shared a key, the later one would replace the
    // earlier.
    static const QHash<QByteArray, const ExportField *> byKey = [] {
        QHash<QByteArray, const ExportField *> map;
        for (const ExportField &field : all())
            map.insert(field.key, &field);
        return map;
    }();
    // An unknown key gives nullptr.
    return byKey.value(key, nullptr);
}

} // namespace ExportFields
