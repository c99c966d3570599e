/*
 * Reads a date, a time or both from free text in a locale's or in US English words. tokenize turns
 * the text into numbers, month names, AM/PM markers and colons; it skips separators and words that
 * add nothing, and gives up on anything else. parseOnce sorts the tokens into a time (numbers
 * joined by colons, or an hour before AM/PM) and date numbers. readDate interprets the date
 * numbers by how many there are, how they look and the locale's short-date order. readTime builds
 * the time fraction, and the two are combined into one serial. parseDateTime tries once more with
 * dotted times turned into colons where the locale writes H.mm.
 */
#include "DateParsing.h"

#include "DateSerial.h"

#include <QList>

namespace korvo::vbs::dates {

namespace {

struct Token
{
    // value is the number, the month from 1 to 12, or 1 for PM.
    enum Kind { Number, Month, Meridiem, Colon } kind;
    qint64 value = 0; // the number, the month 1-12, or 1 for PM
    // digits is the number's length; for a meridiem, it is the length in the text.
    int digits = 0;   // of a number; of a meridiem, its length in the text
};

// At most 9 digits, so a number stays below 1,000,000,000 and a longer run rejects the whole text.
constexpr int MaxDigits = 9;

// Dots are dropped from the name as the tokenizer drops them from the word, so "Sept." matches
// "Sept". An empty name never matches.
bool matchesName(const QString &word, const QString &name)
{
    QString bare = name;
    bare.remove(QLatin1Char('.'));
    return !bare.isEmpty() && word.compare(bare, Qt::CaseInsensitive) == 0;
}

// The locale's names are tried before US English. A match in either gives the same token, and the
// single letters "a" and "p" also count as AM and PM.
std::optional<Token> readWord(const QString &word, const QLocale &locale)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const QLocale *names : {&locale, &english}) {
        for (int m = 1; m <= 12; ++m) {
            if (matchesName(word, names->monthName(m, QLocale::LongFormat))
                || matchesName(word, names->monthName(m, QLocale::ShortFormat))
                || matchesName(word, names->standaloneMonthName(m, QLocale::LongFormat)))
                return Token{Token::Month, m};
        }
        if (matchesName(word, names->amText()) || word.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0)
            return Token{Token::Meridiem, 0};
        if (matchesName(word, names->pmText()) || word.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0)
            return Token{Token::Meridiem, 1};
    }
    return std::nullopt;
}

// The locale's AM (value 0) or PM (value 1) text at i, when it stands there as a whole word.
std::optional<Token> meridiemAt(const QString &text, qsizetype i, const QLocale &locale)
{
    const QString markers[] = {locale.amText(), locale.pmText()};
    for (int pm = 0; pm < 2; ++pm) {
        const QString &marker = markers[pm];
        if (marker.isEmpty() || !QStringView(text).mid(i).startsWith(marker, Qt::CaseInsensitive))
            continue;
        const qsizetype end = i + marker.size();
        if (end == text.size() || !text.at(end).isLetter())
            return Token{Token::Meridiem, pm, int(marker.size())};
    }
    return std::nullopt;
}

// Words the locale's own formats put around the numbers ("4.07.2024 г.", "15:45 Uhr").
QStringList formatLiterals(const QLocale &locale)
{
    QStringList literals;
    const QString formats[] = {locale.dateFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::LongFormat),
                               locale.timeFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::LongFormat)};
    for (const QString &format : formats) {
        // Qt quotes literal text with apostrophes, so the quoted pieces are the odd-indexed parts.
        // For example, "d.MM.yyyy 'г.'" splits into "d.MM.yyyy ", "г." and "", which yields "г".
        const QStringList parts = format.split(QLatin1Char('\''));
        for (qsizetype i = 1; i < parts.size(); i += 2) {
            for (const QString &word : parts[i].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                QString bare = word;
                bare.remove(QLatin1Char('.'));
                if (!bare.isEmpty())
                    literals << bare;
            }
        }
    }
    return literals;
}

// A day name ("Thursday, July 4, 2024") or the T between an ISO date and its time says nothing
// the numbers do not.
bool isIgnorableWord(const QString &word, const QLocale &locale)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    // A lone "t" is ignorable, so "2024-07-04T15:45" tokenizes without it.
    if (word.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0
        || formatLiterals(locale).contains(word, Qt::CaseInsensitive))
        return true;
    for (const QLocale *names : {&locale, &english}) {
        for (int d = 1; d <= 7; ++d) {
            if (matchesName(word, names->dayName(d, QLocale::LongFormat))
                || matchesName(word, names->dayName(d, QLocale::ShortFormat)))
                return true;
        }
    }
    return false;
}

std::optional<QList<Token>> tokenize(const QString &text, const QLocale &locale)
{
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // Consecutive digits form one number. A tenth digit rejects the whole text.
        if (c.isDigit()) {
            Token t{Token::Number};
            while (i < text.size() && text.at(i).isDigit()) {
                if (++t.digits > MaxDigits)
                    return std::nullopt;
                t.value = t.value * 10 + text.at(i).digitValue();
                ++i;
            }
            tokens.append(t);
        } else if (const std::optional<Token> meridiem = meridiemAt(text, i, locale)) {
            // Checked before words: some locales write AM and PM as two words.
            tokens.append(*meridiem);
            i += meridiem->digits;
        } else if (c.isLetter()) {
            const qsizetype start = i;
            // Dots inside a word are kept while scanning and then removed, so "a.m." reads as the
            // word "am".
            while (i < text.size() && (text.at(i).isLetter() || text.at(i) == QLatin1Char('.')))
                ++i;
            QString word = text.mid(start, i - start);
            word.remove(QLatin1Char('.'));
            if (const std::optional<Token> t = readWord(word, locale))
                tokens.append(*t);
            else if (!isIgnorableWord(word, locale))
                return std::nullopt;
        } else if (c == QLatin1Char(':')) {
            tokens.append(Token{Token::Colon});
            ++i;
        } else if (c.category() == QChar::Other_Format || c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.')
                   || c == QLatin1Char(',')) {
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

enum class Order { MonthDayYear, DayMonthYear, YearMonthDay };

Order localeOrder(const QLocale &locale)
{
    // The first d, M and y in the short format fix the order. "yyyy-MM-dd" gives YearMonthDay,
    // "dd.MM.yyyy" gives DayMonthYear, and "M/d/yy" or a format without these letters gives
    // MonthDayYear.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf(QLatin1Char('d'));
    const qsizetype m = format.indexOf(QLatin1Char('M'));
    const qsizetype y = format.indexOf(QLatin1Char('y'));
    if (y >= 0 && y < m && y < d)
        return Order::YearMonthDay;
    if (d >= 0 && d < m)
        return Order::DayMonthYear;
    return Order::MonthDayYear;
}

bool looksLikeYear(const Token &t)
{
    // For example, "07" is not a year while "2024", "45" and "0024" are.
    return t.digits > 2 || t.value > 31;
}

qint64 yearOf(const Token &t)
{
    // Only one- and two-digit numbers are expanded. "024" stays 24, which validDay then refuses as
    // below year 100.
    return t.digits <= 2 ? expandTwoDigitYear(t.value) : t.value;
}

std::optional<double> validDay(qint64 year, qint64 month, qint64 day)
{
    // Checks the year range and the month's real length, so Feb 30 or month 13 gives nullopt
    // rather than a rolled-over date.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1
        || day > daysInMonth(int(year), int(month)))
        return std::nullopt;
    return daySerial(year, month, day);
}

// Month and day as the locale orders them; a month beyond 12 that makes a day the other way
// round is read that way round.
std::optional<double> dayMonth(qint64 first, qint64 second, qint64 year, bool monthFirst)
{
    const qint64 month = monthFirst ? first : second;
    const qint64 day = monthFirst ? second : first;
    if (const std::optional<double> serial = validDay(year, month, day))
        return serial;
    return validDay(year, day, month);
}

std::optional<double> readDate(const QList<Token> &numbers, int month, const QLocale &locale,
                               const QDate &today)
{
    const qint64 thisYear = today.year();
    if (month > 0) {
        // With the month named, the numbers are the day and the year.
        if (numbers.isEmpty())
            return std::nullopt;
        // "July 2024" gives 1 July 2024, and "July 4" gives 4 July of today's year.
        if (numbers.size() == 1) {
            if (looksLikeYear(numbers[0]))
                return validDay(yearOf(numbers[0]), month, 1);
            return validDay(thisYear, month, numbers[0].value);
        }
        if (numbers.size() != 2)
            return std::nullopt;
        // The year comes first only when the first number looks like a year and the second does
        // not. "2024 July 4" and "4 July 2024" both give 4 July 2024.
        const bool yearFirst = looksLikeYear(numbers[0]) && !looksLikeYear(numbers[1]);
        const Token &day = yearFirst ? numbers[1] : numbers[0];
        const Token &year = yearFirst ? numbers[0] : numbers[1];
        return validDay(yearOf(year), month, day.value);
    }
    const Order order = localeOrder(locale);
    // Without a month name, two numbers are month and year ("7/2024" or "2024/7" gives 1 July), or
    // else day and month in today's year.
    if (numbers.size() == 2) {
        if (looksLikeYear(numbers[1]))
            return validDay(yearOf(numbers[1]), numbers[0].value, 1);
        if (looksLikeYear(numbers[0]))
            return validDay(yearOf(numbers[0]), numbers[1].value, 1);
        return dayMonth(numbers[0].value, numbers[1].value, thisYear, order != Order::DayMonthYear);
    }
    if (numbers.size() != 3)
        return std::nullopt;
    // A leading year always means year, month, day. In a year-first locale, so does a last number
    // that does not look like a year, as in "24/07/04".
    if (looksLikeYear(numbers[0]) || (order == Order::YearMonthDay && !looksLikeYear(numbers[2])))
        return validDay(yearOf(numbers[0]), numbers[1].value, numbers[2].value);
    return dayMonth(numbers[0].value, numbers[1].value, yearOf(numbers[2]), order == Order::MonthDayYear);
}

// Missing minutes and seconds are 0. With AM/PM only hours 0 to 12 pass: 12 AM becomes 0, 12 PM
// stays 12 and 3 PM becomes 15.
std::optional<double> readTime(const QList<Token> &parts, int meridiem)
{
    qint64 hour = parts.value(0).value;
    const qint64 minute = parts.size() > 1 ? parts[1].value : 0;
    const qint64 second = parts.size() > 2 ? parts[2].value : 0;
    if (meridiem >= 0) {
        if (hour < 0 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (meridiem == 1 ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Seconds over 86400 give the day fraction, so 18:00 is 0.75.
    return double(hour * 3600 + minute * 60 + second) / 86400.0;
}

// Where the locale writes times with dots ("15.45.10"), the last group of dotted numbers is the
// time when the text does not read as a date otherwise.
QString withDottedTime(const QString &text)
{
    const auto dotBetweenDigits = [&text](qsizetype i) {
        return text.at(i) == QLatin1Char('.') && text.at(i - 1).isDigit() && text.at(i + 1).isDigit();
    };
    // The search starts at size - 2 and stops above 0, so both neighbours of a tested dot are
    // inside the text. Text shorter than three characters comes back unchanged.
    qsizetype dot = text.size() - 2;
    while (dot > 0 && !dotBetweenDigits(dot))
        --dot;
    if (dot <= 0)
        return text;
    const auto partOfRun = [&text](qsizetype i) { return text.at(i).isDigit() || text.at(i) == QLatin1Char('.'); };
    qsizetype from = dot;
    // Walks back over digits and dots to the start of the run, so "4.07.2024 15.45.10" takes
    // "15.45.10" and not the date before the space.
    while (from > 0 && partOfRun(from - 1))
        --from;
    // The last such dot: only digits can follow it within the run.
    qsizetype to = dot + 1;
    while (to + 1 < text.size() && text.at(to + 1).isDigit())
        ++to;
    QString run = text.mid(from, to - from + 1);
    run.replace(QLatin1Char('.'), QLatin1Char(':'));
    return text.left(from) + run + text.mid(to + 1);
}

std::optional<double> parseOnce(const QString &text, const QLocale &locale, const QDate &today)
{
    const std::optional<QList<Token>> tokens = tokenize(text, locale);
    if (!tokens || tokens->isEmpty())
        return std::nullopt;

    QList<Token> dateNumbers;
    QList<Token> timeParts;
    int month = 0;
    int meridiem = -1;
    const QList<Token> &t = *tokens;
    for (qsizetype i = 0; i < t.size(); ++i) {
        switch (t[i].kind) {
        case Token::Number: {
            // An hour is followed by a colon, or by AM/PM that does not lead a time of its own
            // ("3 PM", but not the year in "4/7/2024 PM3:45").
            const bool hourAlone = i + 1 < t.size() && t[i + 1].kind == Token::Meridiem
                && !(i + 2 < t.size() && t[i + 2].kind == Token::Number);
            if ((i + 1 < t.size() && t[i + 1].kind == Token::Colon) || hourAlone) {
                // A time: hour[:minute[:second]]
                if (!timeParts.isEmpty())
                    return std::nullopt;
                timeParts.append(t[i]);
                // Takes up to three colon-joined numbers. A colon still left after them, or a
                // trailing colon, rejects the text.
                while (i + 2 < t.size() && t[i + 1].kind == Token::Colon && t[i + 2].kind == Token::Number
                       && timeParts.size() < 3) {
                    timeParts.append(t[i + 2]);
                    i += 2;
                }
                if (i + 1 < t.size() && t[i + 1].kind == Token::Colon)
                    return std::nullopt;
            } else {
                dateNumbers.append(t[i]);
            }
            break;
        }
        case Token::Month:
            if (month > 0)
                return std::nullopt;
            month = int(t[i].value);
            break;
        case Token::Meridiem:
            // Before the time in some locales, after it in most.
            if (meridiem >= 0)
                return std::nullopt;
            meridiem = int(t[i].value);
            break;
        // A colon not following a number starts no time and rejects the text.
        case Token::Colon:
            return std::nullopt;
        }
    }

    // Text holding only a time gives a serial of just the fraction on day 0.
    double serial = 0.0;
    if (!dateNumbers.isEmpty() || month > 0) {
        const std::optional<double> day = readDate(dateNumbers, month, locale, today);
        if (!day)
            return std::nullopt;
        serial = *day;
    }
    // AM or PM with no time to apply to rejects the text.
    if (meridiem >= 0 && timeParts.isEmpty())
        return std::nullopt;
    if (!timeParts.isEmpty()) {
        const std::optional<double> time = readTime(timeParts, meridiem);
        if (!time)
            return std::nullopt;
        // For a negative day the time is subtracted, so the fraction moves away from zero with the
        // day part: day -1 at 18:00 gives -1.75.
        serial = serial >= 0 ? serial + *time : serial - *time;
    }
    return serial;
}

} // namespace

std::optional<double> parseDateTime(const QString &text, const QLocale &locale, const QDate &today)
{
    if (const std::optional<double> serial = parseOnce(text, locale, today))
        return serial;
    // The retry happens only when the first reading failed and the locale's short time format
    // contains "H.mm", ignoring case.
    if (locale.timeFormat(QLocale::ShortFormat).contains(QLatin1String("H.mm"), Qt::CaseInsensitive))
        return parseOnce(withDottedTime(text), locale, today);
    return std::nullopt;
}

} // namespace korvo::vbs::dates
