/*
 * Configures a connected unit with `codes set` and `calibrate`. For codes, the arguments are
 * checked first, then the unit is checked for codes of that kind. The code is turned into a record
 * by the AccessCodes rules and sent through an AccessCodeUpload while the site queue drains. For
 * calibrate, the channel's settings are read from the unit first, and the new sample or scaler is
 * merged into them. The upload records are then queued one at a time, each checked before the
 * next. At the end the first read record is queued again, and the scaler the unit now holds is
 * printed.
 */
#include "CtlConfigureCommands.h"

#include "AccessCodeUpload.h"
#include "AccessCodes.h"
#include "KorvoCommands.h"
#include "KorvoCtl.h"
#include "MeterCalibration.h"
#include "MeterCommand.h"
#include "Program.h"
#include "Site.h"
#include "SiteQueueDrain.h"
#include "modWait.h"

namespace {

// "-" takes the code from the first line of standard input, out of the process list.
QString codeArgument(const QString &text)
{
    // Any text other than "-" is the code itself.
    if (text != QLatin1String("-"))
        return text;
    QTextStream in(stdin);
    return in.readLine();
}

std::optional<int> modeFromName(const QString &name)
{
    // Modes are tried from 0 up to Indirect, and only offered modes can match. Names are compared
    // without regard to case, so "LINEAR" finds Linear when it is offered.
    for (int mode = 0; mode <= MeterCalibration::Indirect; ++mode) {
        if (MeterCalibration::isOffered(mode)
            && MeterCalibration::modeName(mode).compare(name, Qt::CaseInsensitive) == 0)
            return mode;
    }
    return std::nullopt;
}

} // namespace

CtlConfigureCommands::CtlConfigureCommands(const CtlArguments &arguments, Program &program, Site &site, KorvoCtl &line,
                                           QTextStream &out)
    : m_args(arguments), m_program(program), m_site(site), m_line(line), m_out(out)
{}

bool CtlConfigureCommands::handles(const QString &command)
{
    return command == QLatin1String("codes") || command == QLatin1String("calibrate");
}

int CtlConfigureCommands::run()
{
    return m_args.command == QLatin1String("codes") ? codes() : calibrate();
}

int CtlConfigureCommands::codes()
{
    const QStringList &a = m_args.args;
    const QString usage = QStringLiteral("codes set computer|telephone INDEX CODE|- [--level L]");
    const bool telephone = a.value(1) == QLatin1String("telephone");
    // The form is exactly "set KIND INDEX CODE", which is four arguments, or the same followed by
    // "--level L", which is six.
    if (a.value(0) != QLatin1String("set") || (!telephone && a.value(1) != QLatin1String("computer"))
        || (a.size() != 4 && a.size() != 6))
        return m_line.badArguments(usage);
    const AccessCodes::Kind kind = telephone ? AccessCodes::Kind::Telephone : AccessCodes::Kind::Computer;
    const auto index = CtlArguments::number(a[2]);
    const int lastIndex = telephone ? AccessCodes::MasterTelephoneIndex : AccessCodes::MasterComputerIndex;
    // INDEX must be a number from 0 up to the master index of its kind. For example, "x" and -1
    // are both refused.
    if (!index || *index < 0 || *index > lastIndex)
        return m_line.badArguments(QStringLiteral("INDEX is 0..%1").arg(lastIndex));
    // Without --level, a telephone code gets the master telephone level, which is the top of the
    // range that --level accepts.
    int level = AccessCodes::MasterTelephoneLevel;
    if (a.size() == 6) {
        // When the fifth argument is not --level, l stays empty and the form is refused just
        // below.
        const auto l = a[4] == QLatin1String("--level") ? CtlArguments::number(a[5]) : std::nullopt;
        if (!telephone || !l || *l < 0 || *l > AccessCodes::MasterTelephoneLevel)
            return m_line.badArguments(QStringLiteral("--level L (0..4) is for telephone codes"));
        level = int(*l);
    }
    if (!AccessCodes::available(kind, m_site.GetHWID())) {
        return m_line.fail(QStringLiteral("no telephone codes on this unit"));
    }
    // The code is read only after every argument has been checked, so a refused form never
    // consumes standard input.
    const QString code = codeArgument(a[3]);
    const auto record = telephone
        ? AccessCodes::UploadDTMFPW(m_program.dialogs(), m_site.GetHWID(), code, int(*index), level)
        : AccessCodes::UploadSerialPW(m_program.dialogs(), m_site.GetHWID(), code, int(*index));
    // When AccessCodes makes no record, the code did not pass its rules, and nothing further is
    // sent to the unit.
    if (!record)
        return KorvoCtl::ExitBadArguments;

    std::optional<bool> stored;
    AccessCodeUpload *upload = AccessCodeUpload::start(m_program, m_site, kind, int(*index), code, level, *record);
    if (!upload)
        return m_line.printCode(KorvoCmd::Result::NoAnswer);
    // The handler is connected before the queue drains. When finished is never emitted, stored
    // stays empty and counts as not stored.
    QObject::connect(upload, &AccessCodeUpload::finished, [&stored](bool ok) { stored = ok; });
    drainSiteQueue(m_site);
    if (stored.value_or(false)) {
        m_out << "code=updated\n";
        return KorvoCtl::ExitOk;
    }
    // When the queue ended with Success but no stored confirmation came, NoAnswer is printed
    // rather than a success code.
    return m_line.printCode(m_site.lastResultCode() == KorvoCmd::Result::Success ? KorvoCmd::Result::NoAnswer
                                                                                 : m_site.lastResultCode());
}

int CtlConfigureCommands::calibrate()
{
    const QStringList &a = m_args.args;
    const QString usage = QStringLiteral(
        "calibrate CH --sample V | --scaler V [--mode direct|linear|power|logarithmic|indirect]");
    // CH is counted from 1 on the command line. For example, a unit with 4 channels accepts 1..4,
    // and the value is taken down to 0-based further on.
    const auto channel = a.isEmpty() ? std::nullopt : CtlArguments::number(a[0]);
    const int channels = MeterCalibration::channelCount(m_site.GetHWID(), m_site.CurExpanNum());
    if (!channel || *channel < 1 || *channel > channels)
        return m_line.badArguments(usage + QStringLiteral(" (CH 1..%1 on this unit)").arg(channels));
    std::optional<QString> sample;
    std::optional<QString> scaler;
    std::optional<int> mode;
    // Options come in pairs, and each may appear once. For example, "3 --sample 1.5 --mode linear"
    // works, but a trailing "--mode" with no value, a repeated option, or an unknown mode name is
    // refused.
    for (int i = 1; i < a.size(); i += 2) {
        const QString value = a.value(i + 1);
        if (i + 1 >= a.size())
            return m_line.badArguments(usage);
        if (a[i] == QLatin1String("--sample") && !sample)
            sample = value;
        else if (a[i] == QLatin1String("--scaler") && !scaler)
            scaler = value;
        else if (a[i] == QLatin1String("--mode") && !mode && modeFromName(value))
            mode = modeFromName(value);
        else
            return m_line.badArguments(usage);
    }
    // Exactly one of --sample and --scaler must be given; neither or both is refused.
    if (sample.has_value() == scaler.has_value())
        return m_line.badArguments(usage);

    // The unit's own settings of the channel come first, so that only the value changes.
    const int c = int(*channel) - 1;
    const std::vector<QueuedCommand> reads = MeterCalibration::downloadRecords(m_site.GetHWID());
    // All read records are queued before a single drain. Any result other than Success stops the
    // command before anything is written.
    for (const QueuedCommand &record : reads)
        m_site.addCommand(record);
    drainSiteQueue(m_site);
    if (m_site.lastResultCode() != KorvoCmd::Result::Success)
        return m_line.printCode(m_site.lastResultCode());

    // data is a reference into the program's site data, so the re-read further on shows up in it.
    const SiteData &data = m_program.siteData(m_site.SiteIndex());
    MeterCalibration::Settings s;
    s.channel = c;
    // An explicit --mode wins over the mode the unit holds for the channel. A stored mode that is
    // not offered falls back to Linear.
    s.mode = mode.value_or(data.eeprom.MeterMode[size_t(c)]);
    if (!MeterCalibration::isOffered(s.mode))
        s.mode = MeterCalibration::Linear;
    s.unitIndex = data.eeprom.MeterUnitIndex[size_t(c)];
    s.reference = data.eeprom.MeterMultChannel[size_t(c)];
    s.unitsText = data.seeprom.MeterUnitLabels[size_t(c)];
    s.byScaler = scaler.has_value();
    // By scaler the unit is sent no sample, as the dialog leaves its sample box after one.
    s.sampleText = sample.value_or(QStringLiteral("0.0"));
    s.scalerText = scaler.value_or(QString());
    const std::vector<QueuedCommand> records = MeterCalibration::uploadRecords(m_site.GetHWID(), s);
    // The unit takes at most three decimals: a longer value would never leave the queue.
    if (records.empty() || (s.mode != MeterCalibration::Direct && !MeterCommand::isValidValueText(s.sampleText)))
        return m_line.badArguments(QStringLiteral("the value is a number: digits, one \".\" and a leading \"-\""));

    bool written = true;
    // Every memoryWritten report is folded in, and a single false one keeps written false from
    // then on.
    QObject::connect(&m_site, &Site::memoryWritten,
                     [&written](int, int, bool ok, const QString &) { written = written && ok; });
    // One record is drained at a time, so the first failed result or failed write stops the rest
    // from being sent.
    for (const QueuedCommand &record : records) {
        m_site.addCommand(record);
        drainSiteQueue(m_site);
        if (m_site.lastResultCode() != KorvoCmd::Result::Success || !written)
            return m_line.printCode(m_site.lastResultCode());
    }
    // What the unit holds now, whichever way the scaler came about.
    m_site.addCommand(reads.front());
    drainSiteQueue(m_site);
    if (m_site.lastResultCode() != KorvoCmd::Result::Success)
        return m_line.printCode(m_site.lastResultCode());
    // The scaler is read from the image just refreshed by the re-read, and printed in
    // QString::number's default form.
    m_out << "scaler=" << QString::number(double(data.eeprom.MeterScalar[size_t(c)])) << "\n";
    return KorvoCtl::ExitOk;
}
