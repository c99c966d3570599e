#include "ErrorTrap.h"

#include "Program.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace ErrorTrap {

namespace {

// The controls of the program: each owns a piece of the display or the mail link.
const QStringList userControls = {QStringLiteral("Site"), QStringLiteral("MeterDial"), QStringLiteral("LEDs"),
                                  QStringLiteral("Relays"), QStringLiteral("SMTPMailer")};

// The parts a control is made of report as the control: the error log names what the
// operator and the unit's maker know, not how the program divides its work.
const QHash<QString, QString> controlOfPart = {
    {QStringLiteral("SiteExchange"), QStringLiteral("Site")},
    {QStringLiteral("CommandExecutor"), QStringLiteral("Site")},
    {QStringLiteral("SitePoller"), QStringLiteral("Site")},
    {QStringLiteral("SiteConnection"), QStringLiteral("Site")},
    {QStringLiteral("SiteAlarms"), QStringLiteral("Site")},
};

QString kindOf(const QString &container)
{
    if (container.startsWith(QLatin1String("frm")))
        return QStringLiteral("Form");
    if (container.startsWith(QLatin1String("mod")))
        return QStringLiteral("Module");
    if (userControls.contains(container))
        return QStringLiteral("User Control");
    return QStringLiteral("Class Module");
}

} // namespace

Origin originOf(const korvo::source_location &where)
{
    // function_name() reads like "QByteArray Site::cmdKorvo(int, quint8, const QByteArray&)".
    QString signature = QString::fromLatin1(where.function_name());
    const int paren = signature.indexOf(QLatin1Char('('));
    if (paren >= 0)
        signature.truncate(paren);
    const int space = signature.lastIndexOf(QLatin1Char(' '));
    const QString qualified = signature.mid(space + 1);
    QStringList parts = qualified.split(QStringLiteral("::"), Qt::SkipEmptyParts);

    Origin origin;
    origin.procedure = parts.isEmpty() ? QStringLiteral("(unknown)") : parts.takeLast();
    if (!parts.isEmpty() && parts.last() == QLatin1String("{anonymous}"))
        parts.removeLast();
    origin.containerName =
        parts.isEmpty() ? QFileInfo(QString::fromLatin1(where.file_name())).completeBaseName() : parts.last();
    origin.containerName = controlOfPart.value(origin.containerName, origin.containerName);
    origin.containerKind = kindOf(origin.containerName);
    return origin;
}

QString errorLine(long number, const QString &description, const korvo::source_location &where)
{
    // Joined piece by piece: a description may itself hold "%1" and must come out unchanged.
    const Origin o = originOf(where);
    return QStringLiteral("Error ") + QString::number(number) + QStringLiteral(" (") + description
           + QStringLiteral(") in procedure ") + o.procedure + QStringLiteral(" of ") + o.containerKind
           + QLatin1Char(' ') + o.containerName + QStringLiteral(" on line ") + QString::number(where.line());
}

void report(Program &program, long number, const QString &description, const korvo::source_location &where)
{
    program.WriteErrorLog(errorLine(number, description, where));
}

} // namespace ErrorTrap
