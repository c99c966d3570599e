/*
 * Checks MeterCommand's rules for value text and the parameter bytes it builds for each meter mode
 * from a four-byte channel, mode, unit and reference record. It then has a site send one
 * calibration with a valid value and one with an invalid value.
 */
#include "MeterCommand.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"

// Meter calibration requests: the value text rules, the byte layout per mode, and the unit
// taking them.
class TestMeterCommand : public QObject
{
    Q_OBJECT

    static QByteArray data(quint8 channel, quint8 mode, quint8 unit, quint8 reference)
    {
        // Four raw bytes in the order channel, mode, unit, reference.
        return QByteArray().append(char(channel)).append(char(mode)).append(char(unit)).append(char(reference));
    }

private slots:
    void valueTexts()
    {
        for (const char *good : {"12", "-3.5", "0.125", ".5", "100."})
            QVERIFY2(MeterCommand::isValidValueText(QString::fromLatin1(good)), good);
        for (const char *bad : {"", "-", "1.2345", "1,5", "1.2.3", "+4", "12a", " 1", "1e3"})
            QVERIFY2(!MeterCommand::isValidValueText(QString::fromLatin1(bad)), bad);
    }

    void layoutByMode()
    {
        // Mode 0 takes no value. The result is only channel, mode and unit, and the reference byte
        // is dropped.
        QCOMPARE(MeterCommand::parameters(data(2, 0, 7, 0), QString())->toHex(), QByteArray("020007"));
        // Mode 1 puts the value and a closing CR between the mode and the unit byte, with no
        // reference byte after.
        QCOMPARE(*MeterCommand::parameters(data(2, 1, 7, 0), QStringLiteral("12.5")), QByteArray("\x02\x01" "12.5\r\x07"));
        // Mode 5 puts the unit byte first, then the value and CR, and ends with the reference
        // byte.
        QCOMPARE(*MeterCommand::parameters(data(2, 5, 7, 3), QStringLiteral("-1")), QByteArray("\x02\x05\x07-1\r\x03"));
        // A value that breaks the text rules gives no parameters.
        QVERIFY(!MeterCommand::parameters(data(2, 3, 7, 0), QStringLiteral("abc")));
        // A record shorter than four bytes gives no parameters either.
        QVERIFY(!MeterCommand::parameters(QByteArray(2, '\0'), QStringLiteral("1")));
    }

    void calibrationReachesTheUnitOrIsRefused()
    {
        SiteWithSim s;
        QVERIFY(s.site->Connect());
        s.site->configureMeter(data(0, 1, 2, 0), QStringLiteral("50.0"));
        // 1 is the code an accepted answer gives.
        QCOMPARE(int(s.site->lastResultCode()), 1);
        s.site->configureMeter(data(0, 1, 2, 0), QStringLiteral("fifty"));
        // A value that fails the text rules is refused with this dialog text.
        QCOMPARE(s.home.dialogs.lastText(), QStringLiteral("Invalid Status Value."));
    }
};

KORVO_TEST(TestMeterCommand)
#include "tst_metercommand.moc"
