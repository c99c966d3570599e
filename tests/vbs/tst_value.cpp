/*
 * Tests Value, the engine's variant type, on its own: copy-on-write arrays, array bounds and index
 * errors, rounding in integer conversions, conversion errors, parsing numbers from text and
 * formatting Double, Single and Currency. The helper errorOf runs a piece of code and reports the
 * number of the ScriptException it throws, which lets one test check many error numbers inline.
 */
#include "ScriptException.h"
#include "TestRegistry.h"
#include "Value.h"

#include <QLocale>
#include <QTest>

using korvo::vbs::ScriptException;
using korvo::vbs::Value;

namespace {

// Returns the number of the ScriptException thrown by f, or 0 if f returns normally. Other
// exception types are not caught.
int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ScriptException &e) {
        return e.number();
    }
    return 0;
}

} // namespace

// The Variant as the host and the built-ins use it directly: arrays, conversions, printing.
class ValueTest : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts are written with the decimal point of the United States.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void arraysCopyOnWrite()
    {
        Value a = Value::array(std::vector<Value>{Value::integer(1), Value::string(QStringLiteral("x"))});
        // b starts out sharing a's elements. The setElement below must copy them first, so a keeps
        // 1.
        Value b = a;
        b.setElement({0}, Value::integer(9));
        QCOMPARE(a.element({0}).toLong(), 1);
        QCOMPARE(b.element({0}).toLong(), 9);
        QCOMPARE(a.dimensions(), 1);
        QCOMPARE(a.lowerBound(0), 0);
        QCOMPARE(a.upperBound(0), 1);
        // 8204 is vbArray (8192) plus vbVariant (12).
        QCOMPARE(a.varType(), 8204);
    }

    void arrayBoundsAndErrors()
    {
        // The integers are upper bounds, so this builds a 2 by 3 array with six elements.
        Value m = Value::array(std::vector<int>{1, 2});
        m.setElement({1, 2}, Value::integer(5));
        QCOMPARE(m.elements().size(), size_t(6));
        // When the first index varies fastest, element (1, 2) is stored last.
        QCOMPARE(m.elements().back().toLong(), 5); // the first index varies fastest
        QCOMPARE(errorOf([&] { m.element({2, 0}); }), 9);
        // Giving a different number of indices than the array's dimensions raises 9, as does
        // asking for the bound of dimension 2 when only 0 and 1 exist.
        QCOMPARE(errorOf([&] { m.element({0}); }), 9);
        QCOMPARE(errorOf([&] { m.upperBound(2); }), 9);
        m.redimPreserve({1, 4});
        QCOMPARE(m.element({1, 2}).toLong(), 5);
        QCOMPARE(errorOf([&] { m.redimPreserve({2, 4}); }), 9);
        // An upper bound of -1 gives an array with no elements.
        const Value empty = Value::array(std::vector<int>{-1});
        QCOMPARE(empty.upperBound(0), -1);
        QVERIFY(empty.elements().empty());
    }

    void integerConversionsRoundToEven_data()
    {
        QTest::addColumn<double>("in");
        QTest::addColumn<int>("out");
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("3.5") << 3.5 << 4;
        QTest::newRow("-2.5") << -2.5 << -2;
        QTest::newRow("-3.5") << -3.5 << -4;
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1.5") << 1.5 << 2;
    }

    void integerConversionsRoundToEven()
    {
        QFETCH(double, in);
        QFETCH(int, out);
        // toLong and toInteger both round half to even.
        QCOMPARE(int(Value::real(in).toLong()), out);
        QCOMPARE(int(Value::real(in).toInteger()), out);
    }

    void conversionErrors()
    {
        // 32767.5 rounds to 32768, which no longer fits an Integer, so the conversion overflows
        // (6). 3e9 overflows a Long in the same way.
        QCOMPARE(errorOf([] { Value::real(32767.5).toInteger(); }), 6);
        QCOMPARE(errorOf([] { Value::real(3e9).toLong(); }), 6);
        QCOMPARE(errorOf([] { Value::string(QStringLiteral("abc")).toDouble(); }), 13);
        QCOMPARE(errorOf([] { Value::null().toString(); }), 94);
        QCOMPARE(errorOf([] { Value::integer(1).toObject(); }), 424);
        // The text is trimmed and compared without regard to case when converted to a Boolean.
        QCOMPARE(Value::string(QStringLiteral(" TRUE ")).toBool(), true);
        QCOMPARE(Value().toString(), QString());
        // Nothing converts to a null object without an error, while an Integer raises 424.
        QVERIFY(!Value::nothing().toObject());
    }

    void readingNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("blanks") << QStringLiteral("  12 ") << true << 12.0;
        QTest::newRow("sign and exponent") << QStringLiteral("-1.5e3") << true << -1500.0;
        QTest::newRow("leading point") << QStringLiteral(".25") << true << 0.25;
        QTest::newRow("hex") << QStringLiteral("&HFF") << true << 255.0;
        // A hex value that fits 16 bits is read as an Integer, so &HFFFF is -1.
        QTest::newRow("hex integer") << QStringLiteral("&HFFFF") << true << -1.0;
        QTest::newRow("octal") << QStringLiteral("&O17") << true << 15.0;
        QTest::newRow("empty") << QString() << false << 0.0;
        QTest::newRow("letters after") << QStringLiteral("12a") << false << 0.0;
        QTest::newRow("bare exponent") << QStringLiteral("1e") << false << 0.0;
        QTest::newRow("sign alone") << QStringLiteral("-") << false << 0.0;
    }

    void readingNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double d = 0;
        // The result is compared only when parsing succeeds. On failure, d is not checked.
        QCOMPARE(Value::parseNumber(text, d), ok);
        if (ok)
            QCOMPARE(d, value);
    }

    void printingNumbers_data()
    {
        QTest::addColumn<double>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("integer") << 42.0 << QStringLiteral("42");
        QTest::newRow("third") << 1.0 / 3 << QStringLiteral("0.333333333333333");
        QTest::newRow("large") << 1e21 << QStringLiteral("1E+21");
        QTest::newRow("small negative") << -1.5e-7 << QStringLiteral("-1.5E-07");
        QTest::newRow("fifteen digits") << 123456789012345.0 << QStringLiteral("123456789012345");
        // 66666.666... rounded to 15 significant digits prints as 66666.6666666667.
        QTest::newRow("rounded to fifteen") << 2.0 / 3 * 1e5 << QStringLiteral("66666.6666666667");
        // Negative zero prints without a sign.
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    }

    void printingNumbers()
    {
        QFETCH(double, in);
        QFETCH(QString, out);
        QCOMPARE(Value::formatDouble(in), out);
    }

    void printingSinglesAndCurrency()
    {
        // Singles print 7 significant digits. 16777216 has 8, so it prints in exponent form,
        // rounded to 1.677722E+07.
        QCOMPARE(Value::formatSingle(1.0f / 3), QStringLiteral("0.3333333"));
        QCOMPARE(Value::formatSingle(16777216.0f), QStringLiteral("1.677722E+07"));
        // The argument is the currency value in ten-thousandths: -15000 is -1.5 and 12345 is
        // 1.2345.
        QCOMPARE(Value::formatCurrency(-15000), QStringLiteral("-1.5"));
        QCOMPARE(Value::formatCurrency(12345), QStringLiteral("1.2345"));
    }
};

KORVO_TEST(ValueTest)
#include "tst_value.moc"
