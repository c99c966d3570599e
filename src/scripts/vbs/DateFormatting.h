#pragma once

#include <QLocale>
#include <QString>

namespace korvo::vbs::dates {

// FormatDateTime's named formats, numbered as scripts pass them.
enum class NamedFormat { GeneralDate = 0, LongDate = 1, ShortDate = 2, LongTime = 3, ShortTime = 4 };

// A serial as the locale writes it. The general form is how a date prints (CStr, &): the short
// date, the long time, or both when the serial has a day and a time of day. Short dates always
// carry the whole year, so that a printed date reads back as the same day.
QString formatDate(double serial, NamedFormat format, const QLocale &locale);

} // namespace korvo::vbs::dates
