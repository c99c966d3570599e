#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

namespace korvo::vbs::dates {

// Reads a date, a time or both as scripts write them: the locale's numeric date order
// ("7/4/2024" in the United States, "4/7/2024" in Britain), a year first ("2024-07-04"), month
// names ("July 4, 2024", "4 Jul 2024"), and times with or without seconds and AM/PM ("15:45",
// "3:45 PM", "3 PM"). A date without a year takes today's year. Returns the serial, or nullopt
// when the text is not a date the calendar has.
std::optional<double> parseDateTime(const QString &text, const QLocale &locale, const QDate &today);

} // namespace korvo::vbs::dates
