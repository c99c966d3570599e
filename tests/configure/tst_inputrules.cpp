/*
 * Checks the text corrections the configuration dialog applies when a box is left, plus the
 * helpers that build its list entries and translate list texts. No dialog is opened. Each rule
 * returns the corrected text and whether to beep. Clock parts return text only, so the test pairs
 * them with no beep. The rows cover clamping to a range, dropping letters, and rounding closure
 * times down to a quarter second.
 */
#include "ConfigLists.h"
#include "InputRules.h"
#include "TestRegistry.h"

#include <QTest>

// What a box of the configuration dialog holds once it is left.
class InputRulesTest : public QObject
{
    Q_OBJECT
private slots:
    void boxes_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("beep");
        // Out-of-range numbers are clamped without a beep, while stray letters cause one: 70000
        // becomes 32767 silently, but 12abc becomes 12 with a beep.
        QTest::newRow("timer above range") << "timer" << "70000" << "32767" << false;
        QTest::newRow("timer negative") << "timer" << "-5" << "0" << false;
        QTest::newRow("timer with letters") << "timer" << "12abc" << "12" << true;
        // -40x gives 40. Once letters are dropped the minus sign goes with them, instead of being
        // clamped to 0 as -5 is.
        QTest::newRow("timer negative with letters") << "timer" << "-40x" << "40" << true;
        QTest::newRow("timer letters only") << "timer" << "abc" << "0" << true;
        // An empty timer box stays empty and silent. An empty house code box instead becomes A and
        // beeps.
        QTest::newRow("timer empty stays empty") << "timer" << "" << "" << false;
        QTest::newRow("timer in range") << "timer" << "300" << "300" << false;
        QTest::newRow("byte above range") << "byte" << "300" << "255" << false;
        // The two corrections combine: 999z loses the z, is then clamped to 255, and still beeps.
        QTest::newRow("byte letters above range") << "byte" << "999z" << "255" << true;
        // The interval has a floor of 100, where the timer's floor is 0.
        QTest::newRow("interval below 100") << "interval" << "50" << "100" << false;
        QTest::newRow("interval above range") << "interval" << "40000" << "32767" << false;
        QTest::newRow("house code lower case") << "house" << "c" << "C" << false;
        // House codes run from A to P. Anything else, or nothing at all, resets to A with a beep.
        QTest::newRow("house code beyond P") << "house" << "z" << "A" << true;
        QTest::newRow("house code empty") << "house" << "" << "A" << true;
        // Closure times round down to a quarter second (0.3 gives 0.25, 1.6 gives 1.5) and are
        // clamped to 0 to 60 (75 gives 60, -2 gives 0).
        QTest::newRow("closure 0.3") << "closure" << "0.3" << "0.25" << false;
        QTest::newRow("closure 1.6") << "closure" << "1.6" << "1.5" << false;
        QTest::newRow("closure 75") << "closure" << "75" << "60" << false;
        QTest::newRow("closure -2") << "closure" << "-2" << "0" << false;
        QTest::newRow("closure 300") << "closure" << "300" << "60" << false;
        QTest::newRow("hours above 23") << "hours" << "27" << "23" << false;
        // Clock parts are padded to two digits, so 5x becomes 05.
        QTest::newRow("minutes with letters") << "minutes" << "5x" << "05" << false;
        // This row runs the minutes rule, which is capped at 59 like any row name not matched
        // above.
        QTest::newRow("seconds negative") << "minutes" << "-7" << "00" << false;
    }
    void boxes()
    {
        QFETCH(QString, rule);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, beep);
        InputRules::Fixed fixed;
        // Chooses the rule from the row's name. Unknown names fall through to the 59 limit.
        if (rule == u"timer")
            fixed = InputRules::timer(typed);
        else if (rule == u"byte")
            fixed = InputRules::byteValue(typed);
        else if (rule == u"interval")
            fixed = InputRules::updateInterval(typed);
        else if (rule == u"house")
            fixed = InputRules::houseCode(typed);
        else if (rule == u"closure")
            fixed = InputRules::closureTime(typed);
        else if (rule == u"hours")
            fixed = {InputRules::clockPartLeft(typed, 23), false};
        else
            fixed = {InputRules::clockPartLeft(typed, 59), false};
        QCOMPARE(fixed.text, shown);
        QCOMPARE(fixed.beep, beep);
    }

    void closureBytes()
    {
        // The byte counts quarter seconds: 0.25 gives 1, 1.5 gives 6 and 60 gives 240.
        QCOMPARE(InputRules::closureTimeByte(QStringLiteral("0.25")), quint8(1));
        QCOMPARE(InputRules::closureTimeByte(QStringLiteral("60")), quint8(240));
        QCOMPARE(InputRules::closureTimeByte(QStringLiteral("1.5")), quint8(6));
        // Typed but never left: the same rounding down to a quarter second.
        QCOMPARE(InputRules::closureTimeByte(QStringLiteral("0.4")), quint8(1));
        QCOMPARE(InputRules::closureTimeByte(QStringLiteral("75")), quint8(240));
    }

    // The mailer reads an interval as whole minutes; anything else must never reach a slot.
    void emailIntervals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        // Only whole numbers from 0 to 32767 pass. 32768, a minus sign, a decimal point, words and
        // empty text are all rejected.
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("largest") << "32767" << true;
        QTest::newRow("too large") << "32768" << false;
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("fraction") << "1.5" << false;
        QTest::newRow("text") << "ten" << false;
        QTest::newRow("empty") << "" << false;
    }
    void emailIntervals()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QCOMPARE(InputRules::isEmailInterval(text), taken);
    }

    void listEntries()
    {
        const QStringList entries = ConfigLists::channelEntries(1);
        // Argument 1 gives 16 entries, and the numbers are padded to two places, hence the two
        // spaces before 1.
        QCOMPARE(entries.size(), 16);
        QCOMPARE(entries.first(), QStringLiteral("Channel  1"));
        // With argument 0 and a custom prefix, the list ends at 8.
        QCOMPARE(ConfigLists::channelEntries(0, QStringLiteral("Status ")).last(), QStringLiteral("Status  8"));
        QCOMPARE(ConfigLists::emailEventCode(QStringLiteral("meter high critical")), 4);
        // Event text that is not recognised maps to 0.
        QCOMPARE(ConfigLists::emailEventCode(QStringLiteral("Sometimes")), 0);
        // Time text matches regardless of case, a time range passes through unchanged, and 0 is
        // shown as Never.
        QCOMPARE(ConfigLists::emailTimeText(QStringLiteral("ALWAYS")), QStringLiteral("Always"));
        QCOMPARE(ConfigLists::emailTimeText(QStringLiteral("08:00-17:00")), QStringLiteral("08:00-17:00"));
        QCOMPARE(ConfigLists::emailTimeText(QStringLiteral("0")), QStringLiteral("Never"));
    }
};

KORVO_TEST(InputRulesTest)
#include "tst_inputrules.moc"
