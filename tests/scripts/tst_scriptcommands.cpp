/*
 * Checks the command table that the script editor reads through ScriptCommands::table(). The tests
 * cover its size and some fixed entries, lookup from typed text, and the one-line syntax text
 * built from an entry. The indices 27, 54 and 59 tie every test to the table's order, so
 * reordering the table breaks them together.
 */
#include "ScriptCommands.h"
#include "TestRegistry.h"

#include <QTest>

using korvo::ScriptCommands;

class ScriptCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void tableHoldsTheSixtyEntriesInOrder()
    {
        const auto &t = ScriptCommands::table();
        QCOMPARE(t.count(), 60);
        QCOMPARE(t.name(0), QStringLiteral("Meter_SetLabel"));
        // The stored name keeps its trailing space, yet the lookup rows below still find index 27
        // from text without it.
        QCOMPARE(t.name(27), QStringLiteral("Relay_OperateRaise "));
        QCOMPARE(t.syntax(27), QStringLiteral("ChannelNumber, milliseconds"));
        // An entry can have an empty help text; the "sub" row of the syntax test shows that
        // nothing is then added after the syntax.
        QCOMPARE(t.help(27), QString());
        QCOMPARE(t.name(59), QStringLiteral("@MsgBox "));
        QCOMPARE(t.help(59), QStringLiteral("String"));
        // Entry 54 is the global one that the lookup rows reach as "Pause" or "@pause"; its
        // neighbour 53 is not global.
        QVERIFY(t.isGlobal(54));
        QVERIFY(!t.isGlobal(53));
    }

    void lookupIgnoresCaseSpacesAndTheGlobalMark_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("lower case, spaces") << " relay_operateraise " << 27;
        QTest::newRow("global function") << "Pause" << 54;
        QTest::newRow("written with its mark") << "@pause" << 54;
        // A prefix of a real name is not a match: lookup returns -1 unless the whole name matches.
        QTest::newRow("no such command") << "Relay_Operate" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void lookupIgnoresCaseSpacesAndTheGlobalMark()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QCOMPARE(ScriptCommands::table().indexOf(text), index);
    }

    void syntaxTextJoinsNameSyntaxAndHelp_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("text");
        // The four shapes are a getter with the help appended after "; ", a setter with "= help",
        // and a global and a sub joined only by a space.
        QTest::newRow("returns") << "meter_getvalue" << "Meter_GetValue(ChannelNumber); returns a #";
        QTest::newRow("setter") << "Meter_SetLabel" << "Meter_SetLabel(ChannelNumber) = String";
        QTest::newRow("global") << "PrintMessage" << "PrintMessage String";
        QTest::newRow("sub") << "Relay_OperateLower" << "Relay_OperateLower ChannelNumber, milliseconds";
        QTest::newRow("unknown") << "Foo" << "";
    }
    void syntaxTextJoinsNameSyntaxAndHelp()
    {
        QFETCH(QString, word);
        QFETCH(QString, text);
        QCOMPARE(ScriptCommands::table().syntaxText(word), text);
    }
};

KORVO_TEST(ScriptCommandsTest)
#include "tst_scriptcommands.moc"
