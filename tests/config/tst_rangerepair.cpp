#include "RangeRepair.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QTest>

#include <limits>

class TestRangeRepair : public QObject
{
    Q_OBJECT
private slots:
    void repairs()
    {
        TempHome home;
        Program &program = *home.program;
        program.resizeSiteTables(1);
        EEPromImage &ee = program.siteData(0).eeprom;
        SEEPromImage &see = program.siteData(0).seeprom;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        for (int c = 0; c < ChannelCount; ++c) {
            const auto i = std::size_t(c);
            see.MeterMinScale[i] = -1;
            see.MeterMaxScale[i] = 1;
            ee.LowAlarmC[i] = -0.5f;
            ee.HighAlarmC[i] = 0.5f;
            ee.LowAlarmNC[i] = -0.25f;
            ee.HighAlarmNC[i] = 0.25f;
        }
        // Channel 1: a failed read left both scale ends 0.
        see.MeterMinScale[0] = see.MeterMaxScale[0] = 0;
        // Channel 3: the low warning limit is not a number.
        ee.LowAlarmNC[2] = nan;
        // Channel 5: the high critical limit repairs to 4, which equals the low one.
        ee.LowAlarmC[4] = 4;
        ee.HighAlarmC[4] = inf;
        // Channel 9 lies beyond the last channel.
        see.MeterMinScale[8] = nan;

        QCOMPARE(RangeRepair::run(program, 0, 7), 4);
        QCOMPARE(see.MeterMinScale[0], -12.0f);
        QCOMPARE(see.MeterMaxScale[0], 12.0f);
        QCOMPARE(ee.LowAlarmNC[2], -2.0f);
        QCOMPARE(ee.HighAlarmNC[2], 0.25f);
        QCOMPARE(ee.LowAlarmC[4], -4.0f);
        QCOMPARE(ee.HighAlarmC[4], 4.0f);
        QVERIFY(std::isnan(see.MeterMinScale[8]));

        QStringList texts;
        for (const auto &row : program.messageLog().rows()) {
            QCOMPARE(row.source, QStringLiteral("Site_1"));
            texts << row.message;
        }
        QCOMPARE(texts, (QStringList{
            "Meter max scale [0] can not be the same as meter min scale [0] on Channel 1, defaulted to 12 and -12 respectively",
            "Downloaded corrupted Low Warning Alarm value [nan] on Channel 3, defaulted to -2",
            "Downloaded corrupted High Critical Alarm value [inf] on Channel 5, defaulted to 4",
            "Meter high critical alarm [4] can not be the same as meter low critical alarm [4] on Channel 5, defaulted to 4 and -4 respectively",
        }));

        // A second pass finds nothing left to mend; all 32 channels are covered on request.
        QCOMPARE(RangeRepair::run(program, 0, 7), 0);
        QCOMPARE(RangeRepair::run(program, 0, 31), 1);
        QCOMPARE(see.MeterMinScale[8], -12.0f);
    }
};

KORVO_TEST(TestRangeRepair)
#include "tst_rangerepair.moc"
