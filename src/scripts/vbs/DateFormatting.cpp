/*
 * Turns a date serial into text for FormatDateTime's named formats and for the general form. It
 * splits the serial into civil fields once and builds a QDate and a QTime from them. The locale's
 * short date is widened to a four-digit year, and the locale's short time is given seconds to
 * serve as the long time. The general form picks date, time or both from whether the serial has a
 * day part and a time of day.
 */
#include "DateFormatting.h"

#include "DateSerial.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace korvo::vbs::dates {

namespace {

QString shortDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Only a format without yyyy is changed, so "d/M/yy" becomes "d/M/yyyy" and an existing yyyy
    // is never doubled.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString longTimeFormat(const QLocale &locale)
{
    // The locale's own long form names the time zone; a script's times have none.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('s'))) {
        // Seconds follow the minutes with the separator the minutes follow the hours with.
        static const QRegularExpression minutes(QStringLiteral("m+"));
        const QRegularExpressionMatch m = minutes.match(format);
        if (m.hasMatch()) {
            // Seconds reuse the character just before the minutes. "HH:mm" becomes "HH:mm:ss" and
            // "h.mm" becomes "h.mm.ss", while minutes at the start or after a letter get ':'.
            const QChar before = m.capturedStart() > 0 ? format.at(m.capturedStart() - 1) : QLatin1Char(':');
            const QChar separator = before.isLetter() ? QLatin1Char(':') : before;
            format.insert(m.capturedEnd(), separator + QLatin1String("ss"));
        }
    }
    return format;
}

} // namespace

QString formatDate(double serial, NamedFormat format, const QLocale &locale)
{
    const Civil c = toCivil(serial);
    const QDate date(c.year, c.month, c.day);
    const QTime time(c.hour, c.minute, c.second);
    switch (format) {
    case NamedFormat::LongDate:
        return locale.toString(date, QLocale::LongFormat);
    case NamedFormat::ShortDate:
        return locale.toString(date, shortDateFormat(locale));
    case NamedFormat::LongTime:
        return locale.toString(time, longTimeFormat(locale));
    case NamedFormat::ShortTime:
        // Short time is always a 24-hour "HH:mm", whatever the locale writes.
        return time.toString(QStringLiteral("HH:mm"));
    case NamedFormat::GeneralDate:
        break;
    }
    // Day number 0 carries no date and midnight carries no time. A serial with neither still
    // prints as a date.
    const bool hasDay = dayNumber(serial) != 0;
    const bool hasTime = time != QTime(0, 0);
    if (hasDay && hasTime)
        return locale.toString(date, shortDateFormat(locale)) + QLatin1Char(' ') + locale.toString(time, longTimeFormat(locale));
    if (hasTime)
        return locale.toString(time, longTimeFormat(locale));
    return locale.toString(date, shortDateFormat(locale));
}

} // namespace korvo::vbs::dates
