/*
 * Prints the `ports` listing. run() takes PortList's choices for the program and writes line() for
 * each one. line() always puts the fields in the same order, so scripts can split them.
 */
#include "CtlPortCommands.h"

#include "KorvoCtl.h"
#include "PortList.h"

namespace {

// Backslashes are doubled before quotes are escaped, so the backslashes just added are not escaped
// again; for example, a"b becomes "a\"b".
QString quoted(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    // One port, one line, whatever a device reports of itself.
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

CtlPortCommands::CtlPortCommands(const Program &program, QTextStream &out) : m_program(program), m_out(out) {}

QString CtlPortCommands::line(const PortChoice &choice)
{
    // A number of 0 or less prints as "-".
    QString text = choice.number > 0 ? QStringLiteral("COM%1").arg(choice.number) : QStringLiteral("-");
    text += QLatin1Char(' ') + choice.port.path;
    // The arrow is added only when a device is known and differs from the kept path.
    if (!choice.port.device.isEmpty() && choice.port.device != choice.port.path)
        text += QStringLiteral(" -> ") + choice.port.device;
    text += QStringLiteral(" description=") + quoted(choice.port.description);
    text += QStringLiteral(" manufacturer=") + quoted(choice.port.manufacturer);
    text += QStringLiteral(" serial=") + quoted(choice.port.serialNumber);
    if (!choice.present)
        text += QStringLiteral(" missing");
    return text;
}

int CtlPortCommands::run()
{
    for (const PortChoice &choice : PortList(m_program).choices())
        m_out << line(choice) << '\n';
    return KorvoCtl::ExitOk;
}
