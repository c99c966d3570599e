/*
 * Dispatches the firmware command's verb to flash, encode or info, each reading its own words from
 * m_args.args after the verb. Flash loads a .kff through FirmwareFile, opens a FirmwareSession on
 * korvoctl's port map and an access code, and runs FirmwareUpdate while echoing each step it
 * reports. Encode turns a hex file into a .kff for a parsed version, and info loads a .kff and
 * counts what it holds. Bad words for any verb end in badArguments, which prints all three forms
 * to err.
 */
#include "CtlFirmwareCommands.h"

#include "FirmwareFile.h"
#include "FirmwareSession.h"
#include "FirmwareUpdate.h"
#include "IvqSerialComm.h"
#include "KorvoCtl.h"
#include "Program.h"
#include "WizardSetup.h"

#include <QRegularExpression>

CtlFirmwareCommands::CtlFirmwareCommands(const CtlArguments &arguments, Program &program, Site &site,
                                         const QString &portMap, QTextStream &out, QTextStream &err)
    : m_args(arguments), m_program(program), m_site(site), m_portMap(portMap), m_out(out), m_err(err)
{
}

int CtlFirmwareCommands::badArguments()
{
    return KorvoCtl::badArguments(m_err, QStringLiteral("firmware flash FILE.kff [--recovery] [--keep-config] | "
                                                        "firmware encode FILE.hex --version X.Y --to FILE.kff | "
                                                        "firmware info FILE.kff"));
}

int CtlFirmwareCommands::run()
{
    // With no words after "firmware", value(0) is empty, so no verb matches and the usage is
    // printed.
    const QString verb = m_args.args.value(0);
    if (verb == QLatin1String("flash"))
        return flash();
    if (verb == QLatin1String("encode"))
        return encode();
    if (verb == QLatin1String("info"))
        return info();
    return badArguments();
}

int CtlFirmwareCommands::flash()
{
    QString path;
    bool recovery = false;
    bool keepConfig = false;
    // Flags may come anywhere after the verb. The first bare word is the file; a second bare word
    // or an unknown --option is bad arguments, so "flash a.kff --recovery b.kff" fails at b.kff.
    for (const QString &a : m_args.args.mid(1)) {
        if (a == QLatin1String("--recovery"))
            recovery = true;
        else if (a == QLatin1String("--keep-config"))
            keepConfig = true;
        else if (a.startsWith(QLatin1String("--")) || !path.isEmpty())
            return badArguments();
        else
            path = a;
    }
    if (path.isEmpty())
        return badArguments();

    FirmwareFile firmware(m_program);
    if (!firmware.LoadKFFFile(path, FirmwareFile::VersionQuestion::Confirmed))
        return KorvoCtl::ExitRefused;
    FirmwareSession session(m_program);
    session.link().setPortMapDirectory(m_portMap);
    // An empty --code falls back to WizardSetup's factory access code for the program's options
    // file.
    session.setPassword(m_args.code.isEmpty() ? WizardSetup::factoryAccessCode(m_program.optionsFile()) : m_args.code);
    session.setRecovery(recovery);
    FirmwareUpdate update(m_program, session, firmware, path);
    bool restoreFailed = false;
    // The connection is made before run(), so every step prints as step=value. A
    // "config-restored=failed" step is remembered, so a unit that flashed but lost its
    // configuration still exits refused.
    QObject::connect(&update, &FirmwareUpdate::reported, [&](const QString &step, const QString &value, const QString &) {
        m_out << step << "=" << value << Qt::endl;
        if (step == QLatin1String("config-restored") && value == QLatin1String("failed"))
            restoreFailed = true;
    });
    FirmwareUpdate::Options options;
    options.versionConfirmed = true;
    options.keepConfig = keepConfig ? FirmwareUpdate::KeepConfig::Yes : FirmwareUpdate::KeepConfig::No;
    options.site = &m_site;
    // A port of 0 means none was given on the command line, and port 1 is used.
    const int port = m_args.port != 0 ? m_args.port : 1;
    const bool flashed = update.run(port, options);
    return flashed && !restoreFailed ? KorvoCtl::ExitOk : KorvoCtl::ExitRefused;
}

int CtlFirmwareCommands::encode()
{
    const QStringList &a = m_args.args;
    QString hex, version, target;
    // "--version" and "--to" take the next word. If either is the last word, it falls through to
    // badArguments, as does a second bare word.
    for (int i = 1; i < a.size(); ++i) {
        if (a[i] == QLatin1String("--version") && i + 1 < a.size())
            version = a[++i];
        else if (a[i] == QLatin1String("--to") && i + 1 < a.size())
            target = a[++i];
        else if (!a[i].startsWith(QLatin1String("--")) && hex.isEmpty())
            hex = a[i];
        else
            return badArguments();
    }
    // This allows one to three digits on each side. "2.06" gives major 2 and minor 6, because
    // toInt drops the leading zero, so "encoded=2.6" is printed. "2" and "2.1000" fail.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch parts = form.match(version);
    if (hex.isEmpty() || target.isEmpty() || !parts.hasMatch())
        return badArguments();
    const int major = parts.captured(1).toInt();
    const int minor = parts.captured(2).toInt();
    QString error;
    if (!FirmwareFile::encode(m_program, hex, target, major, minor, error)) {
        m_err << "korvoctl: " << error << "\n";
        return KorvoCtl::ExitRefused;
    }
    m_out << "encoded=" << major << "." << minor << "\n";
    return KorvoCtl::ExitOk;
}

int CtlFirmwareCommands::info()
{
    if (m_args.args.size() != 2)
        return badArguments();
    FirmwareFile firmware(m_program);
    if (!firmware.LoadKFFFile(m_args.args[1], FirmwareFile::VersionQuestion::Confirmed))
        return KorvoCtl::ExitRefused;
    // Only Data rows add to bytes, while records counts every row. A file with non-data rows
    // therefore shows more records than its byte count alone explains.
    int bytes = 0;
    for (const HexRow &row : firmware.rows())
        bytes += row.type == HexRow::Data ? int(row.data.size()) : 0;
    m_out << "version=" << firmware.versionText() << " records=" << firmware.rows().size() << " bytes=" << bytes << "\n";
    return KorvoCtl::ExitOk;
}
