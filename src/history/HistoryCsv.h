#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The history's text forms, the same in korvoctl and the trend window: CSV lines as RFC 4180
// has them (a field with a comma, quote or line break quoted, quotes doubled, CRLF at the end),
// times in ISO 8601 with milliseconds and numbers with twelve significant digits.
namespace HistoryCsv {

QString line(const QStringList &fields);
QString time(const QDateTime &time);
QString number(double value);

} // namespace HistoryCsv
