/*
 * Builds the strings the script editor shows or hands to the engine: its caption, a new script's
 * template, error and evaluation messages, and the procedure that wraps text for a check or a run.
 */
#include "ScriptEditorTexts.h"

#include <QStringList>

namespace korvo::ScriptEditorTexts {

QString caption(const QString &path, bool modified)
{
    return QStringLiteral("Script Editor [") + fileName(path) + (modified ? QStringLiteral("*]") : QStringLiteral("]"));
}

QString fileName(const QString &path)
{
    // With neither separator both searches give -1, so the whole path is returned.
    const int slash = int(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))));
    return path.mid(slash + 1);
}

QString newScript(const QString &programAndVersion, const QDateTime &now, const QString &siteLabel)
{
    // An apostrophe followed by 79 "=" makes an 80-character comment line, so the header rule
    // never runs as code.
    const QString rule = QLatin1Char('\'') + QString(79, QLatin1Char('='));
    const QStringList lines = {
        rule,
        QStringLiteral("' Name: \t\tMyScript"),
        QStringLiteral("' Author: \t\t"),
        QStringLiteral("' Created: \t\t") + now.toString(QStringLiteral("MM-dd-yyyy hh:mm")),
        QStringLiteral("' Created with: \t") + programAndVersion + QStringLiteral(" Script Editor"),
        QStringLiteral("' Description: \t"),
        rule,
        QString(),
        QStringLiteral("CONST ON_state = true 'name for when something is ON (led, alarm, etc); substitute for TRUE"),
        QStringLiteral(
            "CONST OFF_state = false 'name for when something is OFF (led, alarm, etc); substitute for FALSE"),
        QString(),
        QStringLiteral("IF ") + siteLabel + QStringLiteral(".IsConnected() = ON_state THEN"),
        QString(),
        QStringLiteral("END IF"),
    };
    // No line end follows the last line.
    return lines.join(QLatin1Char('\n'));
}

QString errorMessage(int number, const QString &description, const QString &source, int line)
{
    // The name the error is about follows the description's last ":"; a description without a
    // name is shown as it is.
    const int colon = int(description.lastIndexOf(QLatin1Char(':')));
    // Traced: number 13 with "Bad: 'Foo'" gives "Incorrect syntax in line: 'Foo'", and number 424
    // with "Bad: x" gives "Undefined x variable".
    const QString detail = description.mid(colon + 1).trimmed();
    QString reason;
    if (colon < 0)
        reason = description;
    else if (number == 13)
        reason = QStringLiteral("Incorrect syntax in line: ") + detail;
    else if (number == 424)
        reason = QStringLiteral("Undefined ") + detail + QStringLiteral(" variable");
    else
        reason = description;
    QString shownSource = source;
    shownSource.remove(QLatin1Char('\t'));
    return shownSource + QStringLiteral("\n\n") + reason + QStringLiteral(" on line #") + QString::number(line);
}

QString wrappedScript(const QString &text)
{
    return QStringLiteral("Sub ") + WrappedProcedure + QStringLiteral("()\r\n") + text + QStringLiteral("\r\nEnd Sub");
}

QString evaluationMessage(const QString &selection, const QString &result)
{
    if (result.isEmpty())
        return {};
    // For selection "1+1" and result "2" this gives "'1+1' result:", a blank line, then "2".
    return QLatin1Char('\'') + selection + QStringLiteral("' result:\n\n") + result;
}

} // namespace korvo::ScriptEditorTexts
