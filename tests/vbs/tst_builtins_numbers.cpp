/*
 * Tests the numeric built-ins directly through checkCases, each case a function name, its
 * arguments and the show() text expected back. The cases cover Int, Fix, Abs and Sgn, banker's
 * rounding in Round and the C* conversions, the math functions, Hex and Oct, the Rnd generator and
 * FormatNumber. init and cleanup set and restore the default locale around every test, because
 * printed numbers use the program's decimal separator. Rnd state lives in a BuiltinContext, so
 * separate contexts give independent sequences, and calls without a context start from the first
 * number.
 */
#include "TestRegistry.h"
#include "tst_builtins_call.h"

#include <QTest>

using namespace builtin_test;

// Math, rounding, conversions, Hex and Oct, Rnd's sequences, and numbers formatted for people.
class BuiltinNumbersTest : public QObject
{
    Q_OBJECT

private slots:
    // Numbers print with the program's decimal separator; these cases are written with a point.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Putting back the system locale keeps later test classes from inheriting the US setting.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void integerPartsAndSigns()
    {
        // Int floors and Fix truncates: -1.5 gives -2 and -1 respectively. The result keeps the
        // argument's type: an Integer stays Integer, True becomes Integer -1, and a Date loses its
        // time of day. A numeric string becomes Double. Abs(-32768) widens to Long because 32768
        // is one more than the largest Integer.
        checkCases({
            {"Int", {D(-1.5)}, "Double:-2"},
            {"Fix", {D(-1.5)}, "Double:-1"},
            {"Int", {D(1.5)}, "Double:1"},
            {"Fix", {D(1.99)}, "Double:1"},
            {"Int", {I(-7)}, "Integer:-7"},
            {"Int", {S("-2.5")}, "Double:-3"},
            {"Int", {B(true)}, "Integer:-1"},
            {"Int", {Dt(2024, 7, 4, 15, 0)}, "Date:2024-07-04 00:00:00"},
            {"Int", {Null()}, "Null"},
            {"Int", {S("x")}, "error 13"},
            {"Abs", {I(-5)}, "Integer:5"},
            {"Abs", {I(-32768)}, "Long:32768"},
            {"Abs", {D(-2.5)}, "Double:2.5"},
            {"Abs", {Value()}, "Integer:0"},
            {"Abs", {Null()}, "Null"},
            {"Sgn", {D(-0.1)}, "Integer:-1"},
            {"Sgn", {I(0)}, "Integer:0"},
            {"Sgn", {S("7")}, "Integer:1"},
        });
    }

    void roundingIsBankersOnTheDecimalForm()
    {
        // Ties go to the even neighbour: 0.125 to 2 places gives 0.12, 0.135 gives 0.14, and 1.005
        // gives 1.00, shown as 1. The decision uses the decimal digits as written, not the binary
        // double. Integers come back unchanged, and a negative digit count is error 5. CInt and
        // CLng round the same way. CByte(255.5) becomes 256 and CInt(32767.5) becomes 32768; both
        // lie outside their type's range and give error 6.
        checkCases({
            {"Round", {D(2.5)}, "Double:2"},
            {"Round", {D(3.5)}, "Double:4"},
            {"Round", {D(-2.5)}, "Double:-2"},
            {"Round", {D(-3.5)}, "Double:-4"},
            {"Round", {D(2.51)}, "Double:3"},
            {"Round", {D(0.125), I(2)}, "Double:0.12"},
            {"Round", {D(0.135), I(2)}, "Double:0.14"},
            // 2.675 is stored just below itself; it rounds as written.
            {"Round", {D(2.675), I(2)}, "Double:2.68"},
            {"Round", {D(1.005), I(2)}, "Double:1"},
            {"Round", {D(1234.5678), I(2)}, "Double:1234.57"},
            {"Round", {D(1e300), I(2)}, "Double:1E+300"},
            {"Round", {I(7), I(2)}, "Integer:7"},
            {"Round", {S("2.5")}, "Double:2"},
            {"Round", {Null()}, "Null"},
            {"Round", {D(1.5), I(-1)}, "error 5"},
            {"CInt", {D(2.5)}, "Integer:2"},
            {"CInt", {D(3.5)}, "Integer:4"},
            {"CLng", {D(-2.5)}, "Long:-2"},
            {"CByte", {D(255.5)}, "error 6"},
            {"CInt", {D(32767.5)}, "error 6"},
        });
    }

    void transcendentalFunctions()
    {
        // Exp(710) gives error 6 because e^710 is larger than the greatest double. Atn(1) is pi/4,
        // printed with 15 significant digits. Log and Sqr reject arguments outside their domain
        // with error 5 rather than returning NaN.
        checkCases({
            {"Sqr", {I(16)}, "Double:4"},
            {"Sqr", {I(-1)}, "error 5"},
            {"Log", {I(1)}, "Double:0"},
            {"Log", {I(0)}, "error 5"},
            {"Log", {D(-1)}, "error 5"},
            {"Exp", {I(0)}, "Double:1"},
            {"Exp", {I(710)}, "error 6"},
            {"Atn", {I(1)}, "Double:0.785398163397448"},
            {"Cos", {I(0)}, "Double:1"},
            {"Sin", {I(0)}, "Double:0"},
            {"Tan", {I(0)}, "Double:0"},
            {"Sqr", {Null()}, "Null"},
            {"Cos", {S("abc")}, "error 13"},
        });
    }

    void conversions()
    {
        // CCur keeps four decimals, so 1.23456 becomes 1.2346. CDbl reads &HFF text as 255.
        // CSng(1e300) is beyond float range and gives error 6. CStr and CInt refuse Null with
        // error 94, while CLng turns Empty into 0.
        checkCases({
            {"CBool", {S("True")}, "Boolean:True"},
            {"CBool", {I(0)}, "Boolean:False"},
            {"CBool", {S("x")}, "error 13"},
            {"CByte", {I(255)}, "Byte:255"},
            {"CByte", {I(-1)}, "error 6"},
            {"CCur", {D(1.23456)}, "Currency:1.2346"},
            {"CDbl", {S("1.5E3")}, "Double:1500"},
            {"CDbl", {S("&HFF")}, "Double:255"},
            {"CSng", {D(1.5)}, "Single:1.5"},
            {"CSng", {D(1e300)}, "error 6"},
            {"CStr", {D(1e21)}, "String:1E+21"},
            {"CStr", {B(false)}, "String:False"},
            {"CStr", {Null()}, "error 94"},
            {"CLng", {Value()}, "Long:0"},
            {"CInt", {Null()}, "error 94"},
        });
    }

    void hexAndOctShowNegativesInTheirOwnWidth()
    {
        // Negative values print as two's complement in their type's width. An Integer uses 16 bits
        // (-1 is FFFF), a Long 32 bits: -40000 is 2^32 - 40000 = 4294927296 = FFFF63C0. A Double
        // is rounded and treated as 32 bits, so 254.5 gives FE and 2^32 gives error 6. Oct uses
        // the same widths, so -1 gives 177777 for 16 bits and 37777777777 for 32.
        checkCases({
            {"Hex", {I(255)}, "String:FF"},
            {"Hex", {I(-1)}, "String:FFFF"},
            {"Hex", {I(-32768)}, "String:8000"},
            {"Hex", {L(-1)}, "String:FFFFFFFF"},
            {"Hex", {L(-40000)}, "String:FFFF63C0"},
            {"Hex", {D(-1)}, "String:FFFFFFFF"},
            {"Hex", {D(254.5)}, "String:FE"},
            {"Hex", {D(4294967296.0)}, "error 6"},
            {"Hex", {Value()}, "String:0"},
            {"Hex", {Null()}, "Null"},
            {"Oct", {I(8)}, "String:10"},
            {"Oct", {I(-1)}, "String:177777"},
            {"Oct", {L(-1)}, "String:37777777777"},
        });
    }

    void rndRepeatsAndRestartsItsSequence()
    {
        korvo::vbs::BuiltinContext context;
        // Every rnd() call shares this one context, so the checks below see the generator state
        // carried from call to call.
        auto rnd = [&](const QList<Value> &args) { return call(context, "Rnd", args); };
        const QString first = rnd({});
        QCOMPARE(rnd({I(0)}), first); // Rnd(0) repeats the last number
        QVERIFY(rnd({}) != first);
        // A negative argument starts the same sequence every time.
        const QString a1 = rnd({I(-3)});
        const QString a2 = rnd({});
        QCOMPARE(rnd({I(-3)}), a1);
        QCOMPARE(rnd({}), a2);
        // A different negative seed, -4, starts a different sequence, so its first number differs
        // from the one after -3.
        QVERIFY(rnd({I(-4)}) != a1);
        // Randomize with a number gives the same sequence from the same state.
        korvo::vbs::BuiltinContext one, other;
        call(one, "Randomize", {I(42)});
        call(other, "Randomize", {I(42)});
        QCOMPARE(call(one, "Rnd", {}), call(other, "Rnd", {}));
        // A call without a context starts from the initial state, which differs from the state
        // Randomize 42 sets up.
        QVERIFY(call(one, "Rnd", {}) != call("Rnd", {}));
        // Every number lies in [0, 1).
        for (int i = 0; i < 1000; ++i) {
            // Calls the builtin's function pointer directly to get the Value itself, so its type
            // and numeric range can be checked rather than its printed form.
            const Value v = korvo::vbs::findBuiltin(QStringLiteral("rnd"))->fn(context, {});
            QCOMPARE(v.type(), Value::Type::Single);
            QVERIFY(v.number() >= 0 && v.number() < 1);
        }
        // The first number of a new engine is the language's first.
        QCOMPARE(call("Rnd", {}), QStringLiteral("Single:0.7055475"));
    }

    void formatNumberFollowsTheLocale()
    {
        {
            // Cases appear to read the optional arguments in this order: digits after the point,
            // leading zero (0 drops it, giving ".50"), parentheses for negatives (-1 gives
            // "(0.5)"), and grouping (0 gives "1234.5"). -0.001 rounds to zero and shows no minus
            // sign, and 999.999 carries over to 1,000.00. Both Null and a digit count of -2 are
            // rejected, the first with error 94 and the second with error 5. A flag value of 3 is
            // also error 5.
            LocaleScope us(QLocale::English, QLocale::UnitedStates);
            checkCases({
                {"FormatNumber", {D(1234567.125)}, "String:1,234,567.13"},
                {"FormatNumber", {D(-1234.5), I(0)}, "String:-1,235"},
                {"FormatNumber", {D(0.5), I(2), I(0)}, "String:.50"},
                {"FormatNumber", {D(-0.5), I(1), I(-1), I(-1)}, "String:(0.5)"},
                {"FormatNumber", {D(1234.5), I(1), I(-2), I(-2), I(0)}, "String:1234.5"},
                {"FormatNumber", {D(-0.001)}, "String:0.00"},
                {"FormatNumber", {D(999.999)}, "String:1,000.00"},
                {"FormatNumber", {S("12")}, "String:12.00"},
                {"FormatNumber", {S("x")}, "error 13"},
                {"FormatNumber", {Null()}, "error 94"},
                {"FormatNumber", {D(1), I(-2)}, "error 5"},
                {"FormatNumber", {D(1), I(2), I(3)}, "error 5"},
                {"FormatPercent", {D(0.256)}, "String:25.60%"},
                {"FormatPercent", {D(-0.5), I(0), I(-1), I(-1)}, "String:(50)%"},
            });
        }
        // The inner scope has ended, so the German locale applies here and swaps the separators:
        // period for grouping, comma for decimals.
        LocaleScope de(QLocale::German, QLocale::Germany);
        checkCases({
            {"FormatNumber", {D(1234567.125)}, "String:1.234.567,13"},
            {"FormatPercent", {D(0.256), I(1)}, "String:25,6%"},
        });
    }
};

// Registers the test class with the project's test runner.
KORVO_TEST(BuiltinNumbersTest)
#include "tst_builtins_numbers.moc"
