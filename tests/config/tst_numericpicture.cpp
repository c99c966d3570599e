/*
 * Checks the number-picture formatter against fixed value, picture and text rows, that odd
 * pictures and extreme values still return a result, and the readout helper that rounds by
 * magnitude before applying a picture and a unit. Each table slot fills QTest columns that the
 * slot of the same name, without "_data", fetches row by row.
 */
#include "NumericPicture.h"
#include "TestRegistry.h"

#include <QTest>

class NumericPictureTest : public QObject
{
    Q_OBJECT

private slots:
    void numericPictures_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("text");
        QTest::newRow("three decimals") << 12.3 << "#.000" << "12.300";
        // A '#' before the point prints no leading zero, so 0.5 shows as ".500"; a '0' in that
        // place forces the digit, as the next row shows.
        QTest::newRow("no leading zero") << 0.5 << "#.000" << ".500";
        QTest::newRow("leading zero") << 0.5 << "0.00" << "0.50";
        // -3.25 is exact in binary, yet "#.0" gives "-3.3": halves round away from zero.
        QTest::newRow("negative") << -3.25 << "#.0" << "-3.3";
        // A negative value that rounds to zero loses its minus sign.
        QTest::newRow("negative rounding to zero") << -0.0004 << "#.000" << ".000";
        QTest::newRow("integer rounds half up") << 2.5 << "0" << "3";
        QTest::newRow("optional decimals trimmed") << 7.5 << "#.##" << "7.5";
        // 0.125 is also exact in binary, so ".13" shows that halves round up, not to even.
        QTest::newRow("binary fraction") << 0.125 << "#.00" << ".13";
        QTest::newRow("grouping") << 1234567.0 << "#,##0" << "1,234,567";
        QTest::newRow("literal suffix") << 42.0 << "0 V" << "42 V";
        // Text without digit places comes back unchanged, and an empty picture gives an empty
        // text.
        QTest::newRow("no digits in picture") << 42.0 << "abc" << "abc";
        QTest::newRow("empty picture") << 42.0 << "" << "";
    }
    void numericPictures()
    {
        QFETCH(double, value);
        QFETCH(QString, picture);
        QFETCH(QString, text);
        QCOMPARE(NumericPicture(picture).format(value), text);
    }

    void anyPictureAndValueGivesAText()
    {
        // Pictures are typed by users and read from site files: none may fault.
        const QStringList pictures = {QStringLiteral("."), QStringLiteral("#.#.#"), QStringLiteral(",,"),
                                      QStringLiteral("0,0.0,0"), QStringLiteral("Fixed"), QString(40, QLatin1Char('0')),
                                      QStringLiteral("0.") + QString(40, QLatin1Char('0')), QStringLiteral("%0#;")};
        // The results of these calls are not compared; the loops pass as long as no call faults,
        // including on NaN and both infinities.
        const double values[] = {0, -1, 1e30, -1e300, 1e-30, qInf(), -qInf(), qQNaN()};
        for (const QString &picture : pictures)
            for (double v : values)
                NumericPicture(picture).format(v);
        // Twenty '0' places print 1.5 as "1.5" and 19 more zeros, with no stray digits past the
        // exact value.
        QCOMPARE(NumericPicture(QStringLiteral("0.") + QString(20, QLatin1Char('0'))).format(1.5),
                 QStringLiteral("1.5") + QString(19, QLatin1Char('0')));
        const QString huge = NumericPicture(QStringLiteral("0.0")).format(1e300);
        // 1e300 prints every integer digit: 301 digits, the point at index 301 and one decimal
        // make 303 characters.
        QVERIFY(huge.size() == 303 && huge.startsWith(QLatin1Char('1')) && huge.at(301) == QLatin1Char('.'));
        // At 1e308 the result falls back to exponent form instead of writing out the digits.
        QCOMPARE(NumericPicture(QStringLiteral("0.0")).format(1e308), QStringLiteral("1e+308"));
    }

    void readoutRoundsByMagnitudeBeforeThePicture_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // The value is rounded first, then the picture applies: 12.34 keeps one decimal as 12.3,
        // and "#.000" pads it to 12.300; the unit follows after a space.
        QTest::newRow("tens keep one decimal") << 12.34 << "12.300 Volts";
        QTest::newRow("units keep two") << 1.2345 << "1.230 Volts";
        QTest::newRow("below one keeps three") << 0.5 << ".500 Volts";
        QTest::newRow("hundreds keep none") << 123.456 << "123.000 Volts";
        QTest::newRow("negative tens") << -15.55 << "-15.600 Volts";
    }
    void readoutRoundsByMagnitudeBeforeThePicture()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumericPicture::readout(value, QStringLiteral("#.000"), QStringLiteral("Volts")), text);
    }

    void readoutWithoutAPictureShowsTheNumber()
    {
        // With no picture the magnitude-rounded number is shown as is: 6.75 keeps two decimals,
        // while -123.456, in the hundreds, keeps none.
        QCOMPARE(NumericPicture::readout(6.75, QString(), QStringLiteral("Volts")), QStringLiteral("6.75 Volts"));
        QCOMPARE(NumericPicture::readout(-123.456, QString(), QStringLiteral("V")), QStringLiteral("-123 V"));
    }
};

KORVO_TEST(NumericPictureTest)
#include "tst_numericpicture.moc"
