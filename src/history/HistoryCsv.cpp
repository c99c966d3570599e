/*
 * Builds the CSV text of the history: one line of fields at a time, a field quoted only when it
 * holds a comma, quote, carriage return or line feed, plus the time and number forms the lines
 * carry.
 */
#include "HistoryCsv.h"

namespace HistoryCsv {

namespace {

// Taken by value so that the doubling can replace in place; for example a"b becomes "a""b", while
// abc comes back unchanged.
QString field(QString text)
{
    static const QString needsQuotes = QStringLiteral(",\"\r\n");
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return needsQuotes.contains(c); }))
        return text;
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

QString line(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &f : fields)
        quoted << field(f);
    // Every line ends with CRLF, the last one too, so lines can be joined directly into a whole
    // file.
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QString time(const QDateTime &time)
{
    return time.toString(Qt::ISODateWithMs);
}

QString number(double value)
{
    return QString::number(value, 'g', 12);
}

} // namespace HistoryCsv
