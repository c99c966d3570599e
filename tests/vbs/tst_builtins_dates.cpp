/*
 * Tests how dates are stored as serial numbers, the calendar arithmetic, the reading and printing
 * of date text, and the date builtins that scripts call. Most tests are tables passed to
 * checkCases, which calls each builtin by name, compares the typed show() text and reports every
 * mismatch at once. Dt builds date values from calendar parts. init and cleanup set the default
 * locale around each test, and LocaleScope changes it inside a test. Parsing and formatting are
 * also called directly with an explicit locale and a fixed "today", so the results do not depend
 * on the machine or on the day the tests run.
 */
#include "DateFormatting.h"
#include "DateIntervals.h"
#include "DateParsing.h"
#include "DateSerial.h"
#include "TestRegistry.h"
#include "tst_builtins_call.h"

#include <QTest>

using namespace builtin_test;
namespace dates = korvo::vbs::dates;

// Dates as serial numbers, the calendar arithmetic of DateSerial, DateAdd, DateDiff and DatePart,
// reading dates from text and the date functions scripts call.
class BuiltinDatesTest : public QObject
{
    Q_OBJECT

private slots:
    // Numbers print with the program's decimal separator; these cases are written with a point.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Puts back the system locale after each test, because init and LocaleScope change the default
    // for the whole program.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void serialsBeforeTheEpochCountTheTimeForward()
    {
        // -1.25 is the day before the epoch's day before, at 06:00, not at 18:00.
        QCOMPARE(showDate(-1.25), QStringLiteral("1899-12-29 06:00:00"));
        // -0.5 lies on the epoch's own day at 12:00, not on the day before, so -0.5 and +0.5 share
        // a day.
        QCOMPARE(showDate(-0.5), QStringLiteral("1899-12-30 12:00:00"));
        QCOMPARE(showDate(1.75), QStringLiteral("1899-12-31 18:00:00"));
        // A minute before the epoch is the day before at 23:59.
        QCOMPARE(showDate(dates::fromSeconds(-60)), QStringLiteral("1899-12-29 23:59:00"));
        // The time rounds to the nearest second, carrying into the next day.
        QCOMPARE(showDate(1.0 - 0.2 / 86400), QStringLiteral("1899-12-31 00:00:00"));
    }

    // Worked cases: month 14 of 2024 is February 2025. Day 0 of March is the last day of February,
    // the 29th in 2024. Day -1 of January is 30 December. Years 24 and 99 become 2024 and 1999,
    // while 100 is kept as written. Anything past 9999-12-31 gives error 5, Null gives 94 and text
    // gives 13. TimeSerial carries the same way: hour 25 moves to the next day.
    void dateSerialCarriesOverflowingMonthsAndDays()
    {
        checkCases({
            {"DateSerial", {I(2024), I(14), I(1)}, "Date:2025-02-01 00:00:00"},
            {"DateSerial", {I(2024), I(3), I(0)}, "Date:2024-02-29 00:00:00"},
            {"DateSerial", {I(2024), I(1), I(-1)}, "Date:2023-12-30 00:00:00"},
            {"DateSerial", {I(2024), I(0), I(1)}, "Date:2023-12-01 00:00:00"},
            {"DateSerial", {I(2024), I(-11), I(1)}, "Date:2023-01-01 00:00:00"},
            {"DateSerial", {I(2023), I(2), I(29)}, "Date:2023-03-01 00:00:00"},
            {"DateSerial", {I(1899), I(12), I(30)}, "Date:1899-12-30 00:00:00"},
            {"DateSerial", {I(24), I(7), I(4)}, "Date:2024-07-04 00:00:00"},
            {"DateSerial", {I(99), I(7), I(4)}, "Date:1999-07-04 00:00:00"},
            {"DateSerial", {I(100), I(1), I(1)}, "Date:0100-01-01 00:00:00"},
            {"DateSerial", {I(9999), I(12), I(31)}, "Date:9999-12-31 00:00:00"},
            {"DateSerial", {I(9999), I(12), I(32)}, "error 5"},
            {"DateSerial", {L(10000), I(1), I(1)}, "error 5"},
            {"DateSerial", {Null(), I(1), I(1)}, "error 94"},
            {"DateSerial", {S("x"), I(1), I(1)}, "error 13"},
            {"TimeSerial", {I(15), I(45), I(30)}, "Date:1899-12-30 15:45:30"},
            {"TimeSerial", {I(12), I(-15), I(0)}, "Date:1899-12-30 11:45:00"},
            {"TimeSerial", {I(25), I(0), I(0)}, "Date:1899-12-31 01:00:00"},
            {"TimeSerial", {I(0), I(0), I(90)}, "Date:1899-12-30 00:01:30"},
        });
        // DateSerial and CDate of the serial agree, which fixes 2024-07-04 at serial 45477.
        QCOMPARE(call("DateSerial", {I(2024), I(7), I(4)}), call("CDate", {D(45477)}));
    }

    // Adding months clamps to the last day of the target month: 31 January plus one month is 29
    // February in 2024 and 28 February in 2023. Intervals match regardless of case ("M"). "w" and
    // "y" add days, and "ww" adds weeks. A fractional count is rounded half to even, so 1.9 and
    // 2.5 both add 2 days. Text dates are read, and a Null date gives Null.
    void dateAddKeepsTheDayWhereTheMonthHasIt()
    {
        checkCases({
            {"DateAdd", {S("m"), I(1), Dt(2024, 1, 31)}, "Date:2024-02-29 00:00:00"},
            {"DateAdd", {S("m"), I(1), Dt(2023, 1, 31)}, "Date:2023-02-28 00:00:00"},
            {"DateAdd", {S("m"), I(-1), Dt(2024, 3, 31, 8, 30)}, "Date:2024-02-29 08:30:00"},
            {"DateAdd", {S("yyyy"), I(1), Dt(2024, 2, 29)}, "Date:2025-02-28 00:00:00"},
            {"DateAdd", {S("q"), I(1), Dt(2023, 11, 30)}, "Date:2024-02-29 00:00:00"},
            {"DateAdd", {S("M"), I(13), Dt(2024, 1, 15)}, "Date:2025-02-15 00:00:00"},
            {"DateAdd", {S("d"), I(-1), Dt(2024, 1, 1)}, "Date:2023-12-31 00:00:00"},
            {"DateAdd", {S("y"), I(1), Dt(2024, 12, 31)}, "Date:2025-01-01 00:00:00"},
            {"DateAdd", {S("w"), I(1), Dt(2024, 7, 4)}, "Date:2024-07-05 00:00:00"},
            {"DateAdd", {S("ww"), I(2), Dt(2024, 7, 4)}, "Date:2024-07-18 00:00:00"},
            {"DateAdd", {S("h"), I(25), Dt(2024, 1, 1)}, "Date:2024-01-02 01:00:00"},
            {"DateAdd", {S("n"), I(-1), Dt(1899, 12, 30)}, "Date:1899-12-29 23:59:00"},
            {"DateAdd", {S("n"), I(90), Dt(1899, 12, 29, 23, 0)}, "Date:1899-12-30 00:30:00"},
            {"DateAdd", {S("s"), L(86401), Dt(2024, 2, 28)}, "Date:2024-02-29 00:00:01"},
            {"DateAdd", {S("d"), D(1.9), Dt(2024, 1, 1)}, "Date:2024-01-03 00:00:00"},
            {"DateAdd", {S("d"), D(2.5), Dt(2024, 1, 1)}, "Date:2024-01-03 00:00:00"},
            {"DateAdd", {S("d"), I(1), S("2024-07-04")}, "Date:2024-07-05 00:00:00"},
            {"DateAdd", {S("x"), I(1), Dt(2024, 1, 1)}, "error 5"},
            {"DateAdd", {S("yyyy"), L(8000), Dt(2024, 1, 1)}, "error 5"},
            {"DateAdd", {S("d"), I(-1), Dt(100, 1, 1)}, "error 5"},
            {"DateAdd", {S("d"), I(1), Null()}, "Null"},
            {"DateAdd", {S("d"), I(1), S("not a date")}, "error 13"},
        });
    }

    // Counts the boundaries crossed, not the time elapsed: 31 December to 1 January is one year,
    // while a whole year inside 2024 is zero. Reversing the dates gives a negative count: 1 March
    // 2024 back to 31 January 2023 is -14 months. A span of seconds that overflows a Long gives
    // error 6.
    void dateDiffCountsBoundariesCrossed()
    {
        checkCases({
            {"DateDiff", {S("yyyy"), Dt(2023, 12, 31), Dt(2024, 1, 1)}, "Long:1"},
            {"DateDiff", {S("yyyy"), Dt(2024, 1, 1), Dt(2024, 12, 31)}, "Long:0"},
            {"DateDiff", {S("q"), Dt(2024, 3, 31), Dt(2024, 4, 1)}, "Long:1"},
            {"DateDiff", {S("m"), Dt(2024, 1, 31), Dt(2024, 2, 1)}, "Long:1"},
            {"DateDiff", {S("m"), Dt(2024, 3, 1), Dt(2023, 1, 31)}, "Long:-14"},
            {"DateDiff", {S("d"), Dt(2024, 1, 1, 23), Dt(2024, 1, 2, 1)}, "Long:1"},
            {"DateDiff", {S("y"), Dt(2024, 1, 1), Dt(2025, 1, 1)}, "Long:366"},
            {"DateDiff", {S("h"), Dt(2024, 1, 1, 1, 59), Dt(2024, 1, 1, 2, 0)}, "Long:1"},
            {"DateDiff", {S("n"), Dt(2024, 1, 1, 1, 59, 59), Dt(2024, 1, 1, 2, 0, 0)}, "Long:1"},
            {"DateDiff", {S("s"), Dt(1899, 12, 29, 23, 59, 0), Dt(1899, 12, 30, 0, 1, 0)}, "Long:120"},
            // Whole weeks from the first date's weekday ...
            {"DateDiff", {S("w"), Dt(2024, 1, 1), Dt(2024, 1, 14)}, "Long:1"},
            {"DateDiff", {S("w"), Dt(2024, 1, 1), Dt(2024, 1, 15)}, "Long:2"},
            {"DateDiff", {S("w"), Dt(2024, 1, 15), Dt(2024, 1, 1)}, "Long:-2"},
            // ... calendar weeks from the first day of the week.
            {"DateDiff", {S("ww"), Dt(2024, 1, 6), Dt(2024, 1, 7)}, "Long:1"},
            {"DateDiff", {S("ww"), Dt(2024, 1, 6), Dt(2024, 1, 7), I(2)}, "Long:0"},
            {"DateDiff", {S("ww"), Dt(2024, 1, 7), Dt(2024, 1, 8), I(2)}, "Long:1"},
            {"DateDiff", {S("d"), Null(), Dt(2024, 1, 1)}, "Null"},
            {"DateDiff", {S("d"), Dt(2024, 1, 1), Dt(2024, 1, 2), I(8)}, "error 5"},
            {"DateDiff", {S("s"), Dt(100, 1, 1), Dt(9999, 1, 1)}, "error 6"},
        });
    }

    // "w" counts from Sunday by default, so Thursday 4 July 2024 is 5, and it is 4 when the week
    // starts on Monday (2). By default "ww" makes the week holding 1 January week 1, so Sunday 7
    // January 2024 starts week 2 and 31 December is in week 53. A first-week rule of 4 and the
    // interval "yy" both give error 5.
    void datePartWeeksFollowTheFirstWeekRule()
    {
        checkCases({
            {"DatePart", {S("yyyy"), Dt(2024, 8, 15)}, "Integer:2024"},
            {"DatePart", {S("q"), Dt(2024, 8, 15)}, "Integer:3"},
            {"DatePart", {S("m"), Dt(2024, 8, 15)}, "Integer:8"},
            {"DatePart", {S("y"), Dt(2024, 12, 31)}, "Integer:366"},
            {"DatePart", {S("d"), Dt(2024, 8, 15)}, "Integer:15"},
            {"DatePart", {S("w"), Dt(2024, 7, 4)}, "Integer:5"},
            {"DatePart", {S("w"), Dt(2024, 7, 4), I(2)}, "Integer:4"},
            {"DatePart", {S("h"), Dt(2024, 7, 4, 15, 45, 30)}, "Integer:15"},
            {"DatePart", {S("n"), Dt(2024, 7, 4, 15, 45, 30)}, "Integer:45"},
            {"DatePart", {S("s"), Dt(2024, 7, 4, 15, 45, 30)}, "Integer:30"},
            {"DatePart", {S("ww"), Dt(2024, 1, 1)}, "Integer:1"},
            {"DatePart", {S("ww"), Dt(2024, 1, 7)}, "Integer:2"},
            {"DatePart", {S("ww"), Dt(2024, 12, 31)}, "Integer:53"},
            // Four-day weeks starting Monday are the ISO weeks: the year's ends belong to neighbours.
            {"DatePart", {S("ww"), Dt(2024, 12, 31), I(2), I(2)}, "Integer:1"},
            {"DatePart", {S("ww"), Dt(2021, 1, 1), I(2), I(2)}, "Integer:53"},
            {"DatePart", {S("ww"), Dt(2021, 1, 4), I(2), I(2)}, "Integer:1"},
            // 1 January 2022 is a Saturday, before the first full week of 2022.
            {"DatePart", {S("ww"), Dt(2022, 1, 1), I(1), I(3)}, "Integer:52"},
            {"DatePart", {S("ww"), Dt(2022, 1, 2), I(1), I(3)}, "Integer:1"},
            {"DatePart", {S("ww"), Dt(2024, 1, 1), I(1), I(4)}, "error 5"},
            {"DatePart", {S("yy"), Dt(2024, 1, 1)}, "error 5"},
            {"DatePart", {S("d"), Null()}, "Null"},
        });
    }

    void datePartsAndNames()
    {
        // Pinned to US English so that weekday and month names and the system's first day are
        // fixed.
        LocaleScope us(QLocale::English, QLocale::UnitedStates);
        checkCases({
            {"Year", {Dt(2024, 7, 4, 15, 45, 30)}, "Integer:2024"},
            {"Month", {Dt(2024, 7, 4, 15, 45, 30)}, "Integer:7"},
            {"Day", {Dt(2024, 7, 4, 15, 45, 30)}, "Integer:4"},
            {"Hour", {Dt(2024, 7, 4, 15, 45, 30)}, "Integer:15"},
            {"Minute", {Dt(2024, 7, 4, 15, 45, 30)}, "Integer:45"},
            {"Second", {Dt(2024, 7, 4, 15, 45, 30)}, "Integer:30"},
            {"Hour", {D(-1.25)}, "Integer:6"},
            {"Day", {D(-1.25)}, "Integer:29"},
            {"Month", {Null()}, "Null"},
            {"Year", {D(1e7)}, "error 6"},
            {"Weekday", {Dt(2024, 7, 4)}, "Integer:5"},
            {"Weekday", {Dt(1899, 12, 30)}, "Integer:7"},
            {"Weekday", {Dt(2024, 7, 4), I(2)}, "Integer:4"},
            {"Weekday", {Dt(2024, 7, 4), I(7)}, "Integer:6"},
            {"Weekday", {Dt(2024, 7, 4), I(8)}, "error 5"},
            {"Weekday", {Null()}, "Null"},
            {"WeekdayName", {I(1)}, "String:Sunday"},
            {"WeekdayName", {I(7), B(true)}, "String:Sat"},
            {"WeekdayName", {I(1), B(false), I(2)}, "String:Monday"},
            {"WeekdayName", {I(7), B(false), I(2)}, "String:Sunday"},
            {"WeekdayName", {I(0)}, "error 5"},
            {"MonthName", {I(2)}, "String:February"},
            {"MonthName", {I(12), B(true)}, "String:Dec"},
            {"MonthName", {I(13)}, "error 5"},
        });
        // Weekday with the system's first day follows the locale: Monday in Germany.
        LocaleScope de(QLocale::German, QLocale::Germany);
        // First day 0 means the locale's first day, so under German rules Thursday counts as 4.
        // When this test ends, de puts back US English and then us puts back the earlier default.
        checkCases({{"Weekday", {Dt(2024, 7, 4), I(0)}, "Integer:4"}});
    }

    void textReadsAsDatesInTheLocaleOrder()
    {
        // A fixed "today" makes the year-less "7/4" read as 2026.
        const QDate today(2026, 3, 15);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
        const struct
        {
            const char *text;
            const QLocale &locale;
            const char *expected; // empty: not a date
        } cases[] = {
            {"7/4/2024", us, "2024-07-04 00:00:00"},
            {"7/4/2024", uk, "2024-04-07 00:00:00"},
            {"13/1/2024", us, "2024-01-13 00:00:00"},
            {"2024-07-04", uk, "2024-07-04 00:00:00"},
            {"2024/7/4", us, "2024-07-04 00:00:00"},
            {"12-16-2008 15:45", us, "2008-12-16 15:45:00"},
            {"12-16-2008 15:45", uk, "2008-12-16 15:45:00"},
            {"15:45 12/16/2008", us, "2008-12-16 15:45:00"},
            {"3:45 PM", us, "1899-12-30 15:45:00"},
            {"3:45:10 pm", us, "1899-12-30 15:45:10"},
            {"12:00 AM", us, "1899-12-30 00:00:00"},
            {"12:30 PM", us, "1899-12-30 12:30:00"},
            {"3 PM", us, "1899-12-30 15:00:00"},
            {"July 4, 2024", us, "2024-07-04 00:00:00"},
            {"4 Jul 2024", uk, "2024-07-04 00:00:00"},
            {"Thursday, July 4, 2024 3:45 PM", us, "2024-07-04 15:45:00"},
            {"2024-07-04T10:11:12", us, "2024-07-04 10:11:12"},
            {"7/4", us, "2026-07-04 00:00:00"},
            {"7/2024", us, "2024-07-01 00:00:00"},
            {"1/1/29", us, "2029-01-01 00:00:00"},
            {"1/1/30", us, "1930-01-01 00:00:00"},
            {"  7/4/2024  ", us, "2024-07-04 00:00:00"},
            {"2/30/2024", us, ""},
            {"2/29/2023", us, ""},
            {"25:00", us, ""},
            {"13:00 PM", us, ""},
            {"10:61", us, ""},
            {"1/2/3/4", us, ""},
            {"7", us, ""},
            {"", us, ""},
            {"hello", us, ""},
            {"July", us, ""},
            {"1:2:3:4", us, ""},
            {"99999999999/1/1", us, ""},
            {"1/1/10000", us, ""},
            {"PM 3", us, ""},
            {"7/4/2024 #", us, ""},
        };
        QStringList wrong;
        for (const auto &c : cases) {
            const std::optional<double> serial = dates::parseDateTime(QString::fromLatin1(c.text), c.locale, today);
            // A failed parse becomes an empty string, so it matches the empty expected value of
            // the rows that are not dates.
            const QString actual = serial ? showDate(*serial) : QString();
            if (actual != QLatin1String(c.expected))
                wrong << QStringLiteral("\"%1\" in %2 gave \"%3\", expected \"%4\"")
                             .arg(QLatin1String(c.text), c.locale.name(), actual, QLatin1String(c.expected));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    void printedDatesReadBackInTheirLocale()
    {
        // CStr of a date and CDate of that text give the same moment, whatever the locale:
        // dotted times, AM/PM before the time or in two words, right-to-left marks, other digits.
        const QString names[] = {QStringLiteral("en_US"), QStringLiteral("en_GB"), QStringLiteral("de_DE"),
                                 QStringLiteral("fr_FR"), QStringLiteral("da_DK"), QStringLiteral("fi_FI"),
                                 QStringLiteral("ru_RU"), QStringLiteral("bg_BG"), QStringLiteral("sq_AL"),
                                 QStringLiteral("ja_JP"), QStringLiteral("zh_HK"), QStringLiteral("ko_KR"),
                                 QStringLiteral("ar_EG"), QStringLiteral("hi_IN")};
        // The moments include a time with no date (0.25), a negative serial (-1.25) and a fraction
        // just under a whole day, which exercises rounding to the second.
        const double moments[] = {45477.65636574074, 45477.0, 0.25, -1.25, 2958465.5, -657434.0, 36526.999988};
        QStringList wrong;
        for (const QString &name : names) {
            const QLocale locale(name);
            for (const double moment : moments) {
                for (const auto format : {dates::NamedFormat::GeneralDate, dates::NamedFormat::ShortDate,
                                          dates::NamedFormat::LongTime}) {
                    const QString text = dates::formatDate(moment, format, locale);
                    const std::optional<double> read = dates::parseDateTime(text, locale, QDate(2026, 3, 15));
                    // Each format prints only part of the moment, so the expected value is cut to
                    // match. ShortDate keeps the truncated day. LongTime keeps only the fraction,
                    // taken as absolute because a negative serial counts its time forward: -1.25
                    // expects 0.25, which is 06:00. GeneralDate keeps the whole moment.
                    const double day = std::trunc(moment);
                    const double expected = format == dates::NamedFormat::ShortDate ? day
                        : format == dates::NamedFormat::LongTime                    ? std::fabs(moment - day)
                                                                                    : moment;
                    // Comparing through showDate, to the second, keeps floating-point noise in the
                    // fraction that was read back from failing the check.
                    if (!read || showDate(*read) != showDate(expected))
                        wrong << QStringLiteral("%1: \"%2\" read as %3").arg(name, text, read ? showDate(*read) : QStringLiteral("nothing"));
                }
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    void dateValueTimeValueAndIsDate()
    {
        LocaleScope us(QLocale::English, QLocale::UnitedStates);
        // DateValue drops the time and TimeValue drops the date, so -1.25 gives the 29th at
        // midnight and 06:00 on the epoch's day. DateValue passes Null through, while CDate of
        // Null is error 94. IsDate is true only for Date values and for text that parses; the
        // number 45477 and Null are false.
        checkCases({
            {"DateValue", {S("12-16-2008 15:45")}, "Date:2008-12-16 00:00:00"},
            {"DateValue", {S("7/4/2024")}, "Date:2024-07-04 00:00:00"},
            {"DateValue", {Dt(2024, 7, 4, 15, 45)}, "Date:2024-07-04 00:00:00"},
            {"DateValue", {D(-1.25)}, "Date:1899-12-29 00:00:00"},
            {"DateValue", {S("hello")}, "error 13"},
            {"DateValue", {Null()}, "Null"},
            {"TimeValue", {S("3:45 PM")}, "Date:1899-12-30 15:45:00"},
            {"TimeValue", {S("12-16-2008 15:45")}, "Date:1899-12-30 15:45:00"},
            {"TimeValue", {D(-1.25)}, "Date:1899-12-30 06:00:00"},
            {"CDate", {S("2024-07-04")}, "Date:2024-07-04 00:00:00"},
            {"CDate", {D(45477.5)}, "Date:2024-07-04 12:00:00"},
            {"CDate", {Null()}, "error 94"},
            {"IsDate", {S("7/4/2024")}, "Boolean:True"},
            {"IsDate", {S("3:45 PM")}, "Boolean:True"},
            {"IsDate", {S("2/30/2024")}, "Boolean:False"},
            {"IsDate", {S("hello")}, "Boolean:False"},
            {"IsDate", {Dt(2024, 7, 4)}, "Boolean:True"},
            {"IsDate", {D(45477)}, "Boolean:False"},
            {"IsDate", {Null()}, "Boolean:False"},
        });
    }

    void formatDateTimeFollowsTheLocale()
    {
        {
            LocaleScope us(QLocale::English, QLocale::UnitedStates);
            const Value d = Dt(2024, 7, 4, 15, 45, 30);
            // Named formats: 1 long date, 2 short date, 3 long time, 4 hours and minutes on a
            // 24-hour clock; 5 gives error 5. The general format leaves out a midnight time, so
            // 1920-01-01 prints only its date.
            QCOMPARE(call("FormatDateTime", {d, I(1)}), QStringLiteral("String:Thursday, July 4, 2024"));
            QCOMPARE(call("FormatDateTime", {d, I(2)}), QStringLiteral("String:7/4/2024"));
            QCOMPARE(call("FormatDateTime", {d, I(4)}), QStringLiteral("String:15:45"));
            // Qt's locale data may put a narrow space before the AM/PM marker.
            QString longTime = call("FormatDateTime", {d, I(3)});
            longTime.replace(QChar(0x202F), QLatin1Char(' '));
            QCOMPARE(longTime, QStringLiteral("String:3:45:30 PM"));
            QString general = call("FormatDateTime", {d});
            general.replace(QChar(0x202F), QLatin1Char(' '));
            QCOMPARE(general, QStringLiteral("String:7/4/2024 3:45:30 PM"));
            QCOMPARE(call("FormatDateTime", {Dt(1920, 1, 1)}), QStringLiteral("String:1/1/1920"));
            QCOMPARE(call("FormatDateTime", {d, I(5)}), QStringLiteral("error 5"));
            QCOMPARE(call("FormatDateTime", {Null()}), QStringLiteral("error 94"));
        }
        LocaleScope de(QLocale::German, QLocale::Germany);
        const Value d = Dt(2024, 7, 4, 15, 45, 30);
        // The inner block has ended, so German rules apply here: the date is day.month.year and
        // the time uses a 24-hour clock.
        QCOMPARE(call("FormatDateTime", {d}), QStringLiteral("String:04.07.2024 15:45:30"));
        QCOMPARE(call("FormatDateTime", {d, I(1)}), QStringLiteral("String:Donnerstag, 4. Juli 2024"));
    }

    void nowDateTimeAndTimerReadTheProgramsClock()
    {
        korvo::vbs::BuiltinContext context;
        // The clock callable replaces the system time for Now, Date, Time and Timer.
        context.clock = [] { return QDateTime(QDate(2024, 7, 4), QTime(15, 45, 30, 250)); };
        QCOMPARE(call(context, "Now", {}), QStringLiteral("Date:2024-07-04 15:45:30"));
        QCOMPARE(call(context, "Date", {}), QStringLiteral("Date:2024-07-04 00:00:00"));
        QCOMPARE(call(context, "Time", {}), QStringLiteral("Date:1899-12-30 15:45:30"));
        // Timer is seconds since midnight as a Single, milliseconds included: 15×3600 + 45×60 + 30
        // = 56730, plus 0.25.
        QCOMPARE(call(context, "Timer", {}), QStringLiteral("Single:56730.25"));
        // A clock before the epoch gives a negative serial whose time still reads 06:00 on the
        // 29th.
        context.clock = [] { return QDateTime(QDate(1899, 12, 29), QTime(6, 0)); };
        QCOMPARE(call(context, "Now", {}), QStringLiteral("Date:1899-12-29 06:00:00"));
    }

    void withoutAClockTheSystemTimeIsRead()
    {
        const QDateTime before = QDateTime::currentDateTime();
        korvo::vbs::BuiltinContext context;
        // Builtins are found by name regardless of case ("now", "DATE").
        const Value now = korvo::vbs::findBuiltin(QStringLiteral("now"))->fn(context, {});
        const Value today = korvo::vbs::findBuiltin(QStringLiteral("DATE"))->fn(context, {});
        const Value time = korvo::vbs::findBuiltin(QStringLiteral("Time"))->fn(context, {});
        const Value timer = korvo::vbs::findBuiltin(QStringLiteral("Timer"))->fn(context, {});
        QCOMPARE(today.type(), Value::Type::Date);
        // Date is Now with the fraction dropped.
        QCOMPARE(std::trunc(now.dateValue()), today.dateValue());
        QCOMPARE(showDate(today.dateValue()).left(10), before.date().toString(Qt::ISODate));
        QVERIFY(time.dateValue() >= 0 && time.dateValue() < 1);
        QCOMPARE(timer.type(), Value::Type::Single);
        // Timer must lie within 5 seconds of the time taken at the start. The check is waived in
        // hour 23, because passing midnight resets Timer to near zero.
        QVERIFY(std::fabs(timer.number() - before.time().msecsSinceStartOfDay() / 1000.0) < 5
                || before.time().hour() == 23);
    }
};

KORVO_TEST(BuiltinDatesTest)
#include "tst_builtins_dates.moc"
