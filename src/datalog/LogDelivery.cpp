/*
 * Decides whether a print or e-mail delivery of a software log is due, and writes the texts that
 * describe the chosen schedule. CheckDeliveryConditions gets every fact through Check and keeps no
 * state, so the caller carries the last delivery and the previous tick between calls.
 * intervalText, summary and weekdayName turn the same option and detail bytes into words, and
 * emailBody wraps the log text around intervalText's line.
 */
#include "LogDelivery.h"

#include "LogArchive.h"

#include <QLocale>
#include <QTimeZone>

namespace LogDelivery {
namespace {

// Drops seconds and milliseconds but keeps the time zone, so minute comparisons ignore where in a
// minute a tick fell.
QDateTime minuteOf(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()), t.timeZone());
}

qint64 minutesBetween(const QDateTime &from, const QDateTime &to)
{
    // Counts whole clock minutes crossed, not time elapsed: 07:59:59 to 08:00:01 counts 1.
    return minuteOf(from).secsTo(minuteOf(to)) / 60;
}

QString hourText(const std::array<quint8, 2> &details)
{
    // Zero-padded to two digits, so hour 8 gives "08:00".
    return QStringLiteral("%1:00").arg(int(details[0]), 2, 10, QLatin1Char('0'));
}

} // namespace

const std::array<QString, 8> &optionTexts()
{
    static const std::array<QString, 8> texts = {
        QStringLiteral("Disabled"),       QStringLiteral("Every hour"), QStringLiteral("Every 3 hours"),
        QStringLiteral("Every 12 hours"), QStringLiteral("Every day"),  QStringLiteral("Every week"),
        QStringLiteral("Every month"),    QStringLiteral("On reaching size limit"),
    };
    return texts;
}

QString weekdayName(int dayIndex)
{
    // Qt counts Monday as 1; the unit's lists start on Sunday.
    const int qtDay = dayIndex % 7 == 0 ? 7 : dayIndex % 7;
    return QLocale::system().dayName(qtDay);
}

bool CheckDeliveryConditions(const Check &c)
{
    if (!c.now.isValid())
        return false;
    // Nothing is due within 60 seconds of the last delivery, so two ticks in the same minute never
    // deliver twice.
    if (c.lastDelivery.isValid() && c.lastDelivery.secsTo(c.now) <= 60)
        return false;
    // With no earlier delivery the gap counts as endless, so an hourly option is due on the first
    // check.
    const qint64 sinceLast = c.lastDelivery.isValid() ? minutesBetween(c.lastDelivery, c.now) : std::numeric_limits<qint64>::max();
    switch (c.option) {
    case EveryHour:
        return sinceLast >= 60;
    case Every3Hours:
        return sinceLast >= 180;
    case Every12Hours:
        return sinceLast >= 720;
    case EveryDay:
    case EveryWeek:
    case EveryMonth: {
        const int hour = c.details[0];
        if (hour > 23)
            return false;
        const QDateTime target(c.now.date(), QTime(hour, 0), c.now.timeZone());
        // Without a previous tick, the window is the one minute before now.
        const QDateTime previous = c.previousTick.isValid() ? c.previousTick : c.now.addSecs(-60);
        // Due only when the target minute lies after the previous tick's minute and not after
        // now's: previous 07:59:30, now 08:00:40 and hour 8 deliver; the next tick, whose previous
        // is 08:00:40, does not.
        if (!(minuteOf(previous) < target && target <= minuteOf(c.now)))
            return false;
        if (c.option == EveryWeek)
            return c.now.date().dayOfWeek() % 7 == c.details[1] % 7 && c.details[1] < 7;
        if (c.option == EveryMonth)
            return c.now.date().day() == c.details[1] + 1;
        return true;
    }
    case OnSizeLimit:
        return c.logSize / 1024 >= c.sizeLimitKB;
    default:
        return false;
    }
}

QString intervalText(int option, const std::array<quint8, 2> &details, int sizeLimitKB)
{
    switch (option) {
    case EveryHour:
        return QStringLiteral("Every hour");
    case Every3Hours:
        return QStringLiteral("Every 3 hours");
    case Every12Hours:
        return QStringLiteral("Every 12 hours");
    case EveryDay:
        return QStringLiteral("Every day at ") + hourText(details);
    case EveryWeek:
        return QStringLiteral("Every week on ") + weekdayName(details[1]) + QStringLiteral(" at ") + hourText(details);
    case EveryMonth:
        return QStringLiteral("Every month on %1 at ").arg(details[1] + 1) + hourText(details);
    case OnSizeLimit:
        return QStringLiteral("On reaching size limit of %1 KBs").arg(sizeLimitKB);
    default:
        return QStringLiteral("Unknown interval");
    }
}

QString emailBody(const QString &logText, const QString &extension, int option, const std::array<quint8, 2> &details,
                  int sizeLimitKB)
{
    QString head;
    QString text = logText;
    QString br = QStringLiteral("\r\n");
    if (extension == QLatin1String("html")) {
        const qsizetype end = text.indexOf(QLatin1String("</head>"));
        // A log without a head of its own is sent with an empty one rather than losing its text.
        if (end >= 0) {
            // "</head>" is 7 characters long, so the head is cut just after its closing tag and
            // the rest is the log's body.
            head = text.left(end + 7);
            text = text.mid(end + 7);
        }
        // The log file only ever has entries appended to it, so the page is closed here for the
        // mail.
        text += QStringLiteral("</body></html>");
        br = QStringLiteral("<br/>");
    }
    return head +
           QStringLiteral("Your KorvoController software settings are setup to deliver this software log via email at the "
                          "following interval:") +
           br + intervalText(option, details, sizeLimitKB) + br + br +
           QStringLiteral("If you would like to change the interval or disable auto-emailing, go to KorvoController's "
                          "configuration window, select 'Logs' tab in the 'Site' tab option, click 'Local Logs', and "
                          "click 'Delivery Options'.") +
           br + br + QStringLiteral("This log file is now archived.") + br + br + QString(100, QLatin1Char('=')) + br +
           text;
}

QString summary(int option, const std::array<quint8, 2> &details)
{
    // Only the daily, weekly and monthly options have a summary; any other option gives empty
    // text.
    if (option < EveryDay || option > EveryMonth)
        return QString();
    QString text = QStringLiteral("at ") + hourText(details);
    if (option == EveryWeek)
        text += QStringLiteral(" every ") + weekdayName(details[1]);
    else if (option == EveryMonth)
        text += QStringLiteral(" every %1 day").arg(details[1] + 1);
    return text;
}

QString pdfFileName(const QString &siteLabel, const QDateTime &now)
{
    return LogArchive::safeFileNamePart(siteLabel) + QStringLiteral(" Software Log ")
        + now.toString(QStringLiteral("yyyy-MM-dd HHmm")) + QStringLiteral(".pdf");
}

} // namespace LogDelivery
