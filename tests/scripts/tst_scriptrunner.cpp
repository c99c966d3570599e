/*
 * Tests the script runner: how script-list rows come due by interval, scripts that read and write
 * site panels through per-site names, and what happens to missing, broken, runaway and paused
 * scripts. They also cover the MsgBox and InputBox prompts and the scripts and editor windows, and
 * a second class runs a relay script against a simulated unit. The Scripts fixture builds labelled
 * sites and the ScriptWindows, then each test calls CheckScriptStart followed by tick by hand
 * instead of waiting for the timer. Script output and errors are read back from the program's
 * message log, filtered by source.
 */
#include "MeterDial.h"
#include "Program.h"
#include "RelayOperation.h"
#include "Relays.h"
#include "SEEPromImage.h"
#include "ScriptList.h"
#include "ScriptObjects.h"
#include "ScriptRunner.h"
#include "ScriptWindows.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"
#include "TestSites.h"
#include "DialogScriptPrompts.h"
#include "frmScriptEditor.h"
#include "frmScripts.h"
#include "ListCellEditor.h"

#include <QFile>
#include <QJsonObject>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The path is built by plain concatenation, so the folder must already end in a separator. An
// empty string comes back when the file cannot be opened, and a test then carries on with that
// empty path.
QString writeScript(const QString &folder, const QString &name, const QString &text)
{
    const QString path = folder + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(text.toUtf8());
    return path;
}

// Collects log messages in log order for one source. In these tests, PrintMessage output is logged
// under "Script", runner failures under "Scripts", and relay refusals under the site's label.
QStringList messages(Program &program, const QString &source)
{
    QStringList out;
    for (const auto &row : program.messageLog().rows())
        if (row.source == source)
            out << row.message;
    return out;
}

// The sites of a test with their panels, and the program's scripts over them.
struct Scripts
{
    // Each site is labelled Site1, Site2 and so on before ScriptWindows is built. The callbacks
    // passed to ScriptWindows only return an empty icon and 0.
    explicit Scripts(Program &p, int sites = 1) : program(p), sitesList(p)
    {
        for (int i = 0; i < sites; ++i) {
            sitesList.addSite();
            program.siteData(i).seeprom.SiteLabel = QStringLiteral("Site%1").arg(i + 1);
        }
        windows = std::make_unique<ScriptWindows>(program, sitesList, nullptr, status,
                                                  [](const QString &) { return QIcon(); }, [] { return 0; }, nullptr);
    }
    ScriptRunner &runner() { return windows->runner(); }
    // The row is enabled and its counter starts equal to its interval, so it is due on its first
    // tick. With the default of 5 it is due on every tick. Returns the row's index.
    int addRow(const QString &path, int interval = 5)
    {
        runner().list().add({path, true, interval, interval});
        return runner().list().count() - 1;
    }

    Program &program;
    TestSites sitesList;
    QTreeWidget status;
    std::unique_ptr<ScriptWindows> windows;
};

} // namespace

class ScriptRunnerTest : public QObject
{
    Q_OBJECT

private slots:
    // The expected lists read as ticks of 5 s each. A 60 s row is due on the first tick and again
    // 12 ticks later; a 7 s row is due every second tick.
    void rowsComeDueOnTheirIntervals_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<QList<bool>>("due");
        // The counter starts at the interval: due on the first tick, then every interval.
        QTest::newRow("60 s") << 60
                              << QList<bool>{true,  false, false, false, false, false, false,
                                             false, false, false, false, false, true};
        QTest::newRow("5 s: every tick") << 5 << QList<bool>{true, true, true};
        QTest::newRow("7 s: every second tick") << 7 << QList<bool>{true, false, true, false, true};
        QTest::newRow("0: never") << 0 << QList<bool>{false, false, false};
    }
    void rowsComeDueOnTheirIntervals()
    {
        QFETCH(int, interval);
        QFETCH(QList<bool>, due);
        ScriptList list;
        list.add({QStringLiteral("a.vbs"), true, 0, 0});
        // setInterval also resets the counter to the interval, which is why the row is due on the
        // first tick even though it was added with counter 0.
        list.setInterval(0, interval);
        QList<bool> seen;
        for (int i = 0; i < due.size(); ++i)
            seen << list.tick(0);
        QCOMPARE(seen, due);
    }

    // The row made by add() with no arguments is a placeholder. Setting 75 reports failure but
    // still clamps both the interval and the counter to 60, and removePlaceholders then leaves
    // only the real row.
    void intervalsAreLimitedAndPlaceholdersDropped()
    {
        ScriptList list;
        list.add();
        list.add({QStringLiteral("/x/b.vbs"), true, 10, 10});
        QVERIFY(!list.setInterval(1, 75));
        QCOMPARE(list.row(1).interval, 60);
        QCOMPARE(list.row(1).counter, 60);
        list.removePlaceholders();
        QCOMPARE(list.count(), 1);
        // fileName accepts either backslash or slash as the separator.
        QCOMPARE(ScriptList::fileName(QStringLiteral("C:\\a\\b.vbs")), QStringLiteral("b.vbs"));
        QCOMPARE(ScriptList::fileName(QStringLiteral("/x/y/b.vbs")), QStringLiteral("b.vbs"));
    }

    // Meter channels in scripts start at 1, so channel 1 is MeterObj(0) and Site2's channel 3 is
    // MeterObj(2). MyInteger(0) keeps its value between runs, so two ticks print "run 1" and then
    // "run 2".
    void scriptsActOnThePanelAndKeepValuesBetweenRuns()
    {
        TempHome home;
        Scripts s(*home.program, 2);
        const QString path = writeScript(home.path(), QStringLiteral("panel.vbs"), QStringLiteral(
            "Meter_SetLabel(1) = \"Pump\"\r\n"
            "Site2.Meter_SetMaxScale(3) = 50\r\n"
            "MyInteger(0) = MyInteger(0) + 1\r\n"
            "PrintMessage \"run \" & MyInteger(0) & \" \" & Meter_GetValue(40) & \" \" & Site1.Meter_GetAlarmCriticalHighState(99)\r\n"
            "Meter_SetLabel(40) = \"nowhere\"\r\n"));
        s.addRow(path);
        // Starting both arms the timer and fills the status tree with one item per row, named by
        // the script's file name.
        s.runner().CheckScriptStart();
        QVERIFY(s.runner().timerActive());
        QCOMPARE(s.status.topLevelItemCount(), 1);
        QCOMPARE(s.status.topLevelItem(0)->text(0), QStringLiteral("panel.vbs"));
        s.runner().tick();
        s.runner().tick();
        QCOMPARE(s.sitesList.panel(0).MeterObj(0).MeterCaption(), QStringLiteral("Pump"));
        QCOMPARE(s.sitesList.panel(1).MeterObj(2).MeterMAX(), 50.0f);
        // A channel the site lacks reads as 0 and ignores writes; the value kept between runs grows.
        QCOMPARE(messages(s.program, QStringLiteral("Script")),
                 (QStringList{QStringLiteral("run 1 0 False"), QStringLiteral("run 2 0 False")}));
        // Once a run has finished, the row's indicator goes back to Idle.
        QCOMPARE(s.runner().indicator(0), ScriptRunner::Indicator::Idle);
    }

    // A missing file is found at start: a dialog is shown, and the row is disabled and marked
    // Disabled before any tick. A compile error is only noticed when the row's turn comes.
    void missingFilesAndBrokenScriptsDisableTheirRows()
    {
        TempHome home;
        Scripts s(*home.program);
        s.addRow(home.path() + QStringLiteral("gone.vbs"));
        const int broken = s.addRow(writeScript(home.path(), QStringLiteral("broken.vbs"), QStringLiteral("If Then\r\n")));
        s.runner().CheckScriptStart();
        QCOMPARE(home.dialogs.lastText(), QLatin1Char('\'') + home.path() + QStringLiteral("gone.vbs' does not exist."));
        QCOMPARE(home.dialogs.shown.back().title, QStringLiteral("Unable to locate a script file [gone.vbs]"));
        QVERIFY(!s.runner().list().row(0).enabled);
        QCOMPARE(s.runner().indicator(0), ScriptRunner::Indicator::Disabled);
        // The script that did not compile has no procedure: its row goes off at its first turn.
        QVERIFY(s.runner().list().row(broken).enabled);
        s.runner().tick();
        QVERIFY(!s.runner().list().row(broken).enabled);
    }

    // The first script never ends and must be cut off by the limits set here. The second row must
    // still run in the same tick, and a single report naming loop.vbs is logged.
    void aRunawayScriptIsStoppedAndReported()
    {
        TempHome home;
        Scripts s(*home.program);
        s.addRow(writeScript(home.path(), QStringLiteral("loop.vbs"), QStringLiteral("Do\r\nLoop\r\n")));
        s.addRow(writeScript(home.path(), QStringLiteral("after.vbs"), QStringLiteral("PrintMessage \"after\"\r\n")));
        s.runner().setLimits(std::chrono::milliseconds(2000), 100000);
        s.runner().CheckScriptStart();
        s.runner().tick();
        const QStringList reported = messages(s.program, QStringLiteral("Scripts"));
        QCOMPARE(reported.size(), 1);
        QVERIFY2(reported.first().startsWith(QStringLiteral("loop.vbs: ")), qPrintable(reported.first()));
        QCOMPARE(messages(s.program, QStringLiteral("Script")), QStringList{QStringLiteral("after")});
    }

    // The timer callback runs from the event loop while the outer tick is still inside the script.
    // Its nested tick must not start the script again, and its reload must wait, so the indicator
    // still reads Running. Afterwards "start" and "end" appear exactly once, row 0's procedure
    // MyScript1 is still loaded, and the timer is running again.
    void aTickDuringAScriptsPauseRunsNothingAndAReloadWaits()
    {
        TempHome home;
        Scripts s(*home.program);
        s.addRow(writeScript(home.path(), QStringLiteral("slow.vbs"),
                             QStringLiteral("PrintMessage \"start\"\r\nPause 400\r\nPrintMessage \"end\"\r\n")));
        s.runner().CheckScriptStart();
        QTimer::singleShot(700, &s.status, [&] {
            s.runner().tick();
            s.runner().CheckScriptStart();
            QCOMPARE(s.runner().indicator(0), ScriptRunner::Indicator::Running);
        });
        s.runner().tick();
        QCOMPARE(messages(s.program, QStringLiteral("Script")), (QStringList{QStringLiteral("start"), QStringLiteral("end")}));
        // The reload asked for during the run happened after it: the engine still has the script.
        QVERIFY(s.runner().engine().hasProcedure(QStringLiteral("MyScript1")));
        QVERIFY(s.runner().timerActive());
    }

    // A label that is no name, or a name already taken, still gives its site a name scripts can write.
    void everyLabelGivesItsSiteAScriptName()
    {
        TempHome home;
        Scripts s(*home.program, 3);
        // "Pump House" becomes Pump_House. "site1" collides with the first site's Site1 regardless
        // of case, so it becomes site1_2.
        s.program.siteData(1).seeprom.SiteLabel = QStringLiteral("Pump House");
        s.program.siteData(2).seeprom.SiteLabel = QStringLiteral("site1");
        const QString path = writeScript(home.path(), QStringLiteral("names.vbs"), QStringLiteral(
            "Site1.Meter_SetLabel(1) = \"first\"\r\n"
            "Meter_SetLabel(2) = \"unqualified\"\r\n"
            "Pump_House.Meter_SetLabel(1) = \"pump\"\r\n"
            "site1_2.Meter_SetLabel(1) = \"third\"\r\n"));
        s.addRow(path);
        s.runner().CheckScriptStart();
        s.runner().tick();
        // No runner errors means every qualified name in the script was resolved.
        QCOMPARE(messages(s.program, QStringLiteral("Scripts")), QStringList());
        // Site1 names the first site; a member without a name reaches the first site too.
        QCOMPARE(s.sitesList.panel(0).MeterObj(0).MeterCaption(), QStringLiteral("first"));
        QCOMPARE(s.sitesList.panel(0).MeterObj(1).MeterCaption(), QStringLiteral("unqualified"));
        QCOMPARE(s.sitesList.panel(1).MeterObj(0).MeterCaption(), QStringLiteral("pump"));
        QCOMPARE(s.sitesList.panel(2).MeterObj(0).MeterCaption(), QStringLiteral("third"));
    }

    // The new script the editor offers names the current site so that it passes its own check,
    // whatever the site's label.
    void theNewScriptTemplatePassesItsOwnCheck()
    {
        TempHome home;
        Scripts s(*home.program, 1);
        s.program.siteData(0).seeprom.SiteLabel = QStringLiteral("Sim Korvo-8");
        frmScriptEditor &editor = s.windows->openEditor(0, QString());
        QVERIFY2(editor.rtfScript->toPlainText().contains(QStringLiteral("IF Sim_Korvo_8.IsConnected() = ON_state THEN")),
                 qPrintable(editor.rtfScript->toPlainText()));
        QVERIFY(editor.verify());
        QCOMPARE(home.dialogs.count(QStringLiteral("message")), 0);
    }

    // Worked case from "taken, in any case": "Tank" collides with "tank" regardless of case and
    // becomes Tank_2. The later "tank_2" then collides with Tank_2 and becomes tank_2_2. A label
    // that leaves nothing writable is named Site and its position from 1.
    void scriptNamesOfLabels_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("names stay") << QStringList{"Tank", "Pump_2"} << QStringList{"Tank", "Pump_2"};
        QTest::newRow("spaces and hyphens") << QStringList{"Sim Korvo-8", " a--b "} << QStringList{"Sim_Korvo_8", "a_b"};
        QTest::newRow("not starting with a letter") << QStringList{"3 Tanks", "_x", "Ölpumpe"}
                                                    << QStringList{"Site_3_Tanks", "x", "Olpumpe"};
        QTest::newRow("nothing writable") << QStringList{"", "---"} << QStringList{"Site1", "Site2"};
        QTest::newRow("taken, in any case") << QStringList{"Other", "tank", "Tank", "tank_2"}
                                            << QStringList{"Other_2", "tank", "Tank_2", "tank_2_2"};
    }

    // Besides matching the expected names, each generated name must pass isScriptName.
    void scriptNamesOfLabels()
    {
        QFETCH(QStringList, labels);
        QFETCH(QStringList, names);
        const QStringList made = ScriptObjects::names(labels);
        QCOMPARE(made, names);
        for (const QString &name : made)
            QVERIFY2(ScriptObjects::isScriptName(name), qPrintable(name));
    }

    // The results are the standard VBScript return values: 1 for OK, 2 for Cancel, 6 for Yes and 7
    // for No. A cancelled InputBox gives an empty string, so Len returns 0.
    void messageBoxesAndInputBoxesGoThroughTheDialogs_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("answer"); // what the dialogs answer: 1 yes, 0 no, -1 cancel
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("kind");
        QTest::newRow("OK only") << "MsgBox(\"Hi\")" << 1 << "1" << "message";
        QTest::newRow("Yes/No, yes") << "MsgBox(\"Go?\", vbYesNo, \"T\")" << 1 << "6" << "question";
        QTest::newRow("Yes/No, no") << "MsgBox(\"Go?\", vbYesNo)" << 0 << "7" << "question";
        QTest::newRow("OK/Cancel") << "MsgBox(\"Go?\", vbOKCancel)" << 0 << "2" << "question";
        QTest::newRow("Yes/No/Cancel") << "MsgBox(\"Go?\", vbYesNoCancel)" << -1 << "2" << "yesNoCancel";
        QTest::newRow("input") << "InputBox(\"Name?\", \"T\", \"x\") & \"!\"" << 1 << "typed!" << "text";
        QTest::newRow("input cancelled") << "Len(InputBox(\"Name?\"))" << -1 << "0" << "text";
    }
    void messageBoxesAndInputBoxesGoThroughTheDialogs()
    {
        QFETCH(QString, expression);
        QFETCH(int, answer);
        QFETCH(QString, result);
        QFETCH(QString, kind);
        ScriptedDialogs dialogs;
        // All three kinds of answer are queued because each row shows only one dialog, whose kind
        // is unknown here. The check that exactly one dialog was shown makes sure no other dialog
        // used a queued answer.
        dialogs.answerNext(answer == 1);
        dialogs.chooseNext(answer == 1 ? Dialogs::Answer::Yes : answer == 0 ? Dialogs::Answer::No : Dialogs::Answer::Cancel);
        dialogs.typeNext(answer == 1 ? std::optional<QString>(QStringLiteral("typed")) : std::nullopt);
        DialogScriptPrompts prompts(dialogs);
        korvo::vbs::Engine engine;
        engine.setPrompts(&prompts);
        const auto value = engine.eval(expression);
        QVERIFY(!value.error);
        QCOMPARE(value.value.toString(), result);
        QCOMPARE(dialogs.shown.size(), size_t(1));
        QCOMPARE(dialogs.shown.front().kind, kind);
    }

    // Clicking Edit on the row with the missing file warns, then opens the editor on a new script;
    // the editor reports row 2 for table row 1.
    void theEditCellOpensTheEditor()
    {
        TempHome home;
        Scripts s(*home.program);
        const QString path = writeScript(home.path(), QStringLiteral("edit.vbs"), QStringLiteral("PrintMessage 1\r\n"));
        s.addRow(path);
        s.addRow(home.path() + QStringLiteral("missing.vbs"));
        s.runner().CheckScriptStart();
        frmScripts &w = s.windows->scriptsWindow();
        w.fillFromList();
        w.clickCell(1, frmScripts::ColEdit);
        QCOMPARE(home.dialogs.lastText(),
                 QStringLiteral("No valid script file defined for edit.  New script file will be loaded in the editor."));
        frmScriptEditor *editor = s.windows->editor();
        QVERIFY(editor);
        QCOMPARE(editor->row(), 2);
        // The runner waits while the editor is open and starts again when it closes.
        QVERIFY(!s.runner().timerActive());
        QVERIFY(editor->close());
        QVERIFY(s.runner().timerActive());
        // The editor is not gone right after close(), so the check is retried until it is.
        QTRY_VERIFY(!s.windows->editor());
        // A row whose file exists opens that file's path in the editor.
        w.clickCell(0, frmScripts::ColEdit);
        QVERIFY(s.windows->editor());
        QCOMPARE(s.windows->editor()->path(), path);
        s.windows->editor()->close();
    }

    // A new entry shows the placeholder text with interval 60. Entering 75 is refused with a
    // message, and both the cell and the list's counter stay at 60.
    void theScriptsWindowEditsTheList()
    {
        TempHome home;
        Scripts s(*home.program);
        frmScripts &w = s.windows->scriptsWindow();
        w.addNewEntry();
        QCOMPARE(w.lstScripts->item(0, frmScripts::ColScript)->text(), ScriptList::Placeholder);
        QCOMPARE(w.lstScripts->item(0, frmScripts::ColInterval)->text(), QStringLiteral("60"));
        w.clickCell(0, frmScripts::ColInterval);
        QVERIFY(w.txtInterval->isOpen());
        QVERIFY(!w.acceptInterval(QStringLiteral("75")));
        QCOMPARE(home.dialogs.lastText(), QStringLiteral("Interval must be a positive number below or equal to 60"));
        QCOMPARE(w.lstScripts->item(0, frmScripts::ColInterval)->text(), QStringLiteral("60"));
        QCOMPARE(s.runner().list().row(0).counter, 60);

        // The queued file choice is what the Browse cell stores as the row's file.
        home.dialogs.chooseFileNext(home.path() + QStringLiteral("chosen.vbs"));
        w.clickCell(0, frmScripts::ColBrowse);
        QCOMPARE(s.runner().list().row(0).file, home.path() + QStringLiteral("chosen.vbs"));
        w.addNewEntry();
        w.show();
        // Hiding reloads the list, and the second entry, still a placeholder, is dropped from both
        // the list and the table.
        w.hideAndReload();
        QVERIFY(!w.isVisible());
        QCOMPARE(s.runner().list().count(), 1);
        QCOMPARE(w.lstScripts->rowCount(), 1);
    }
};

// A script against a site connected to the simulated unit: its relay press reaches the unit,
// and a relay the user may not operate is refused.
class ScriptsWithSimTest : public QObject
{
    Q_OBJECT

private slots:
    // Waiting until RelayObj(1) can raise makes sure the panel has the unit's state before the
    // script presses anything.
    void scriptRelayPressesReachTheUnitWithinTheUsersRights()
    {
        SiteWithSim s;
        QVERIFY2(s.started, qPrintable(s.sim.output()));
        s.program().siteData(0).seeprom.SiteLabel = QStringLiteral("Site1");
        TestSites sites(s.program());
        SitePanel &panel = sites.add(*s.site);
        QTreeWidget status;
        ScriptWindows scripts(s.program(), sites, nullptr, status, [](const QString &) { return QIcon(); },
                              [] { return 0; }, nullptr);
        QVERIFY(s.site->Connect());
        QVERIFY(s.waitFor([&] { return panel.RelayObj(1).RelayRaiseEnable(); }));
        // Channel 3's lower relay is barred for this user.
        panel.relayOperation().SetSWRelayRestriction(QStringLiteral("1111101111111111"));

        const QString path = writeScript(s.home.path(), QStringLiteral("relay.vbs"), QStringLiteral(
            "Relay_OperateLower 3, 100\r\n"
            "Site1.Relay_OperateRaise 2, 1500\r\n"));
        scripts.runner().list().add({path, true, 5, 5});
        scripts.runner().CheckScriptStart();
        bool closedDuringPress = false;
        // Relay 2's raise is held for 1500; at 1200 ms into the tick it must still be closed on
        // sim channel 1. Sim channels are counted from 0.
        QTimer::singleShot(1200, &status, [&] { closedDuringPress = s.sim.channel(1).value(QStringLiteral("raise")).toBool(); });
        scripts.runner().tick();
        QVERIFY(closedDuringPress);
        QVERIFY(s.waitFor([&] { return !s.sim.channel(1).value(QStringLiteral("raise")).toBool(); }));
        // The barred lower press on channel 3 (sim channel 2) never closes the relay, and the
        // refusal is logged under the site's label.
        QVERIFY(!s.sim.channel(2).value(QStringLiteral("lower")).toBool());
        QVERIFY(messages(s.program(), QStringLiteral("Site1"))
                    .contains(QStringLiteral("Relay 3 Lower is restricted: the script's press was refused.")));
    }
};

// Both classes are registered as tests. The moc include is needed because the Q_OBJECT classes are
// declared in this .cpp file.
KORVO_TEST(ScriptRunnerTest)
KORVO_TEST(ScriptsWithSimTest)
#include "tst_scriptrunner.moc"
