/*
 * Checks DispatchRules in isolation: eventMatches for every event code against six alarm kinds,
 * and isDuringValidTime for fixed words and for HH:mm ranges, including one that runs past
 * midnight.
 */
#include "AlarmKinds.h"
#include "DispatchRules.h"
#include "TestRegistry.h"

#include <QTest>

// Which recipient slot an alarm e-mail goes to (its event code) and when (its time window).
class DispatchRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void eventCodesSelectKinds()
    {
        using namespace AlarmKinds;
        const QList<int> kinds = {MeterLowCritical, MeterHighCritical, MeterLowWarning, MeterHighWarning, StatusWarning,
                                  StatusCritical};
        // Per event code, the kinds above it is sent (1) or not (0), in that order.
        const QList<std::pair<int, QString>> codes = {
            {0, "111111"}, {1, "111100"}, {2, "110000"}, {3, "100000"}, {4, "010000"}, {5, "001100"},
            {6, "001000"}, {7, "000100"}, {8, "000011"}, {9, "000010"}, {10, "000001"}, {11, "000000"},
        };
        for (const auto &[code, expected] : codes) {
            QString got;
            for (int kind : kinds)
                got += DispatchRules::eventMatches(code, kind) ? QLatin1Char('1') : QLatin1Char('0');
            // A failure names the code and the bits it produced.
            QVERIFY2(got == expected, qPrintable(QStringLiteral("code %1: %2").arg(code).arg(got)));
        }
    }

    void timeWindows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("allowed");
        // The words are matched without regard to case, and "1" counts as always.
        QTest::newRow("always") << "Always" << "03:00" << true;
        QTest::newRow("always, any case") << "ALWAYS" << "03:00" << true;
        QTest::newRow("1") << "1" << "03:00" << true;
        QTest::newRow("never") << "Never" << "12:00" << false;
        // An empty window forbids sending, as Never does.
        QTest::newRow("empty") << "" << "12:00" << false;
        // The start minute is inclusive and the end minute exclusive: 08:00 and 16:59 pass, 17:00
        // does not.
        QTest::newRow("day: start minute is inside") << "08:00-17:00" << "08:00" << true;
        QTest::newRow("day: last minute") << "08:00-17:00" << "16:59" << true;
        QTest::newRow("day: end minute is outside") << "08:00-17:00" << "17:00" << false;
        QTest::newRow("day: before") << "08:00-17:00" << "07:59" << false;
        // When the start is later than the end, the window wraps midnight: 22:00 through 05:59
        // pass, while 06:00 and noon do not.
        QTest::newRow("night: start minute is inside") << "22:00-06:00" << "22:00" << true;
        QTest::newRow("night: before midnight") << "22:00-06:00" << "23:30" << true;
        QTest::newRow("night: midnight") << "22:00-06:00" << "00:00" << true;
        QTest::newRow("night: last minute") << "22:00-06:00" << "05:59" << true;
        QTest::newRow("night: end minute is outside") << "22:00-06:00" << "06:00" << false;
        QTest::newRow("night: midday") << "22:00-06:00" << "12:00" << false;
    }
    void timeWindows()
    {
        QFETCH(QString, window);
        QFETCH(QString, now);
        QFETCH(bool, allowed);
        // The row's time is parsed as HH:mm, so its seconds are zero.
        QCOMPARE(DispatchRules::isDuringValidTime(window, QTime::fromString(now, QStringLiteral("HH:mm"))), allowed);
    }
};

KORVO_TEST(DispatchRulesTest)
#include "tst_dispatchrules.moc"
