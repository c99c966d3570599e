#pragma once

#include <QDateTime>
#include <QString>
#include <array>

// When a software log is delivered (printed or e-mailed), and what the log e-mail says.
namespace LogDelivery {

enum Kind { Print = 0, Email = 1 };

enum Option {
    Disabled = 0,
    EveryHour = 1,
    Every3Hours = 2,
    Every12Hours = 3,
    EveryDay = 4,
    EveryWeek = 5,
    EveryMonth = 6,
    OnSizeLimit = 7,
};

// The option list's texts, in option order.
const std::array<QString, 8> &optionTexts();

struct Check
{
    int option = Disabled;
    std::array<quint8, 2> details{}; // hour index, day index
    QDateTime lastDelivery;          // of this kind
    // The log timer's previous run: a daily, weekly or monthly delivery is due when its minute
    // lies after it and not after now, so a late tick never skips that minute.
    QDateTime previousTick;
    QDateTime now;
    qint64 logSize = 0; // bytes
    int sizeLimitKB = 0;
};

bool CheckDeliveryConditions(const Check &check);

// "Every day at 08:00" and the like, as the log e-mail explains its own interval.
QString intervalText(int option, const std::array<quint8, 2> &details, int sizeLimitKB);

// The log e-mail's body around the log text; an HTML log keeps its own head in front and is
// closed after. `extension` is the log file's, in lower case.
QString emailBody(const QString &logText, const QString &extension, int option, const std::array<quint8, 2> &details,
                  int sizeLimitKB);

// The summary beside an option list: "at 08:00", " every Monday", " every 15 day".
QString summary(int option, const std::array<quint8, 2> &details);

// "<site> Software Log 2024-03-01 1100.pdf": the PDF file of a delivery at `now`, the label made
// fit for a file name.
QString pdfFileName(const QString &siteLabel, const QDateTime &now);

// The weekday names from Sunday, in the system language.
QString weekdayName(int dayIndex);

} // namespace LogDelivery
