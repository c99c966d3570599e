/*
 * Dispatches one line command by name to a handler that checks its arguments, sends a single
 * request through Site, prints one parsable line and maps the unit's result code to an exit
 * status. Refusals and missing answers are also put in words on the error stream through
 * reportResult and fail. Memory writes and raw sends are also written to the site's audit trail.
 */
#include "KorvoCtl.h"

#include "AuditTrail.h"
#include "FirmwareVersion.h"
#include "KorvoCommands.h"
#include "Site.h"

KorvoCtl::KorvoCtl(const CtlArguments &arguments, Site &site, QTextStream &out, QTextStream &err)
    : m_args(arguments), m_site(site), m_out(out), m_err(err)
{
}

bool KorvoCtl::handles(const QString &c)
{
    // run() assumes the command passed this check, because anything it does not match falls
    // through to send().
    static const QStringList mine = {QStringLiteral("ping"),         QStringLiteral("version"),
                                     QStringLiteral("eeprom-read"),  QStringLiteral("seeprom-read"),
                                     QStringLiteral("eeprom-write"), QStringLiteral("seeprom-write"),
                                     QStringLiteral("send")};
    return mine.contains(c);
}

int KorvoCtl::run()
{
    const QString &c = m_args.command;
    if (c == QLatin1String("ping"))
        return ping();
    if (c == QLatin1String("version"))
        return version();
    if (c == QLatin1String("eeprom-read") || c == QLatin1String("seeprom-read"))
        return memoryRead(c.startsWith(QLatin1Char('s')));
    if (c == QLatin1String("eeprom-write") || c == QLatin1String("seeprom-write"))
        return memoryWrite(c.startsWith(QLatin1Char('s')));
    return send();
}

int KorvoCtl::badArguments(const QString &why)
{
    return badArguments(m_err, why);
}

// A static overload, so code without a KorvoCtl can print the same message and help hint and get
// exit status 2.
int KorvoCtl::badArguments(QTextStream &err, const QString &why)
{
    err << "korvoctl: " << why << "\n" << CtlArguments::tryHelp() << "\n";
    return ExitBadArguments;
}

int KorvoCtl::printCode(quint8 code)
{
    // The code line is printed before the status is decided, so it appears on failure too.
    m_out << "code=" << code << "\n";
    return reportResult(code);
}

int KorvoCtl::fail(const QString &why)
{
    // Output is flushed first so that lines already printed come before the error message.
    m_out.flush();
    m_err << "korvoctl: " << why << Qt::endl;
    return ExitRefused;
}

int KorvoCtl::reportResult(quint8 code)
{
    if (code == KorvoCmd::Result::Success)
        return ExitOk;
    // NoAnswer gets its own wording; any other non-success code is put in words by
    // AuditEntry::unitAnswer.
    return fail(code == KorvoCmd::Result::NoAnswer
                    ? QStringLiteral("the unit did not answer")
                    : QStringLiteral("the unit refused the request: ") + AuditEntry::unitAnswer(code));
}

int KorvoCtl::ping()
{
    // IsResponding's return value is printed and judged as a result code.
    return printCode(m_site.IsResponding());
}

int KorvoCtl::version()
{
    const QByteArray body = m_site.cmdKorvo(m_site.accessLevel(), KorvoCmd::FirmwareVersion);
    const quint8 code = m_site.validateResponse(body, QStringLiteral("download unit fw version"));
    if (code != KorvoCmd::Result::Success)
        return printCode(code);
    // The first byte of the body is skipped, and the rest is parsed as the version.
    const FirmwareVersion v = FirmwareVersion::parse(body.mid(1));
    // The minor number is padded to two digits: major 3, minor 5 prints "fw=3.05".
    m_out << QStringLiteral("fw=%1.%2 hwid=%3").arg(v.major).arg(v.minor, 2, 10, QLatin1Char('0')).arg(v.hardwareId)
          << "\n";
    return ExitOk;
}

int KorvoCtl::memoryRead(bool serialEeprom)
{
    if (m_args.args.size() != 2)
        return badArguments(QStringLiteral("%1 needs ADDR LEN").arg(m_args.command));
    const auto address = CtlArguments::number(m_args.args[0]);
    const auto length = CtlArguments::number(m_args.args[1]);
    // These bounds make the 16-bit address and the quint8 length casts below exact.
    if (!address || *address < 0 || *address > 0xFFFF || !length || *length < 1 || *length > 255)
        return badArguments(QStringLiteral("ADDR must be 0..65535 and LEN 1..255"));

    const QByteArray addr = Site::addressBytes(int(*address));
    const QByteArray data = serialEeprom ? m_site.SEEPROMRead(m_site.accessLevel(), quint8(*length), addr)
                                         : m_site.EEPROMRead(m_site.accessLevel(), quint8(*length), addr);
    // An empty read counts as a failure, and its code comes from the site's last result.
    if (data.isEmpty())
        return printCode(m_site.lastResultCode());
    m_out << data.toHex() << "\n";
    return ExitOk;
}

int KorvoCtl::memoryWrite(bool serialEeprom)
{
    if (m_args.args.size() != 2)
        return badArguments(QStringLiteral("%1 needs ADDR HEX").arg(m_args.command));
    const auto address = CtlArguments::number(m_args.args[0]);
    const auto data = CtlArguments::hexBytes(m_args.args[1]);
    // 1 to 255 bytes keeps the data size within the quint8 length.
    if (!address || *address < 0 || *address > 0xFFFF || !data || data->isEmpty() || data->size() > 255)
        return badArguments(QStringLiteral("ADDR must be 0..65535 and HEX 1 to 255 bytes"));

    const QByteArray addr = Site::addressBytes(int(*address));
    const quint8 length = quint8(data->size());
    // The write's return value is not used; the outcome is read from lastResultCode afterwards.
    if (serialEeprom)
        m_site.SEEPROMWrite(m_site.accessLevel(), length, addr, *data);
    else
        m_site.EEPROMWrite(m_site.accessLevel(), length, addr, *data);
    // The audit entry is written whether or not the unit accepted the write, with the command text
    // and the unit's answer.
    m_site.audit(QStringLiteral("Memory write"),
                 QStringLiteral("%1 %2 %3").arg(m_args.command, m_args.args[0], m_args.args[1]),
                 AuditEntry::unitAnswer(m_site.lastResultCode()));
    return printCode(m_site.lastResultCode());
}

int KorvoCtl::send()
{
    if (m_args.args.isEmpty() || m_args.args.size() > 2)
        return badArguments(QStringLiteral("send needs CODE [HEX]"));
    const auto code = CtlArguments::number(m_args.args[0]);
    // Without HEX the parameters are an empty array, which passes the check below.
    const auto params = m_args.args.size() == 2 ? CtlArguments::hexBytes(m_args.args[1]) : QByteArray();
    if (!code || *code < 0 || *code > 255 || !params)
        return badArguments(QStringLiteral("CODE must be 0..255 and HEX an even number of hex digits"));

    const QByteArray body = m_site.cmdKorvo(m_site.accessLevel(), quint8(*code), *params);
    const quint8 result = m_site.validateResponse(body, QString());
    // A raw command may change anything in the unit.
    m_site.audit(QStringLiteral("Raw command"), m_args.args.join(QLatin1Char(' ')), AuditEntry::unitAnswer(result));
    // The whole body is printed in hex alongside the code, including the first byte.
    m_out << "code=" << result << " body=" << body.toHex() << "\n";
    return reportResult(result);
}
