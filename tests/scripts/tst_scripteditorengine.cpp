/*
 * Runs the script editor against its real script engine, using one site object registered as Tank
 * that records each call made to it. The fixture gives the editor a ScriptEditorHost whose
 * prepareEngine callback resets the engine and adds that site, so every verify, test run or line
 * evaluation sees the same object. Each test sets the editor's text, calls one editor action, and
 * then checks the dialogs that were raised, the status label and the recorded calls.
 */
#include "TempHome.h"
#include "TestRegistry.h"
#include "frmScriptEditor.h"
#include "vbs/Engine.h"

#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTextEdit>

using korvo::vbs::HostObject;
using korvo::vbs::Value;

namespace {

// A site object that remembers the calls a script makes.
class RecordingSite : public HostObject
{
public:
    QString typeName() const override { return QStringLiteral("Site"); }
    QStringList memberNames() const override
    {
        return {QStringLiteral("Relay_OperateRaise"), QStringLiteral("Meter_GetValue")};
    }
    // Each call is logged as the member, a space and the arguments joined by commas. For example,
    // Relay_OperateRaise with 2 and 500 is logged as "Relay_OperateRaise 2,500". Meter_GetValue,
    // in any case, answers 12.5; every other member answers an empty Value.
    Value call(const QString &member, const QList<Value> &args) override
    {
        QStringList texts;
        for (const Value &arg : args)
            texts << arg.toString();
        calls << member + QLatin1Char(' ') + texts.join(QLatin1Char(','));
        // The hook runs after the call is logged, so a test can act mid-run, for example by
        // closing the editor, and still see the call.
        if (duringCall)
            duringCall();
        return member.compare(QLatin1String("Meter_GetValue"), Qt::CaseInsensitive) == 0 ? Value::real(12.5) : Value();
    }
    // Assignments are accepted and dropped; none of these tests checks them.
    void assign(const QString &, const QList<Value> &, const Value &) override {}

    QStringList calls;
    // What the user does while the call waits (as a relay press or Pause lets events run).
    std::function<void()> duringCall;
};

struct EngineEditor
{
    EngineEditor()
    {
        // The lambda captures this, so the fixture must stay where it was built and must not be
        // copied or moved while the editor lives.
        ScriptEditorHost host;
        host.siteNames = {QStringLiteral("Tank")};
        host.currentSiteName = QStringLiteral("Tank");
        host.prepareEngine = [this](korvo::vbs::Engine &engine) {
            engine.reset();
            // The script in testRunCallsTheSites calls Relay_OperateRaise without "Tank.", and the
            // call still reaches this site.
            engine.addObject(QStringLiteral("Tank"), site, true);
            // Counts how often the editor prepares the engine; testRunCallsTheSites only requires
            // that it happened at least once.
            ++prepared;
        };
        editor = std::make_unique<frmScriptEditor>(*home.program, host);
        // Row 0 with an empty path opens a new script, as the window tests show.
        editor->open(0, QString());
    }

    TempHome home;
    std::shared_ptr<RecordingSite> site = std::make_shared<RecordingSite>();
    std::unique_ptr<frmScriptEditor> editor;
    int prepared = 0;
};

} // namespace

class ScriptEditorEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void aSyntaxErrorInTheFirstLineIsOnLineTwo()
    {
        EngineEditor e;
        // The bad expression is on the first text line, yet the message below reports line #2. The
        // unknown object in testRunCallsTheSites is on the second text line and is reported as #3.
        e.editor->rtfScript->setPlainText(QStringLiteral("x = = 1\nTank.Relay_OperateRaise 1, 500"));
        QVERIFY(!e.editor->verify());
        QCOMPARE(e.home.dialogs.count(QStringLiteral("message")), 1);
        const QString shown = e.home.dialogs.lastText();
        // The message is the failing line, a blank line, then the description with its line
        // number.
        QCOMPARE(shown, QStringLiteral("x = = 1\n\nExpected expression on line #2"));
        QCOMPARE(e.editor->lblMessage->text(), QStringLiteral("Script processed.  Errors displayed, if any."));
        // Verification stops at the syntax error, so the site is never called.
        QVERIFY(e.site->calls.isEmpty());
    }

    void testRunCallsTheSites()
    {
        EngineEditor e;
        e.editor->rtfScript->setPlainText(
            QStringLiteral("If Tank.Meter_GetValue(3) > 10 Then\n  Relay_OperateRaise 2, 500\nEnd If"));
        // Meter_GetValue answers 12.5, which is more than 10, so the If branch runs; the calls are
        // logged in the order the script makes them.
        QVERIFY(e.editor->testRun());
        QCOMPARE(e.home.dialogs.count(QStringLiteral("message")), 0);
        QCOMPARE(e.site->calls,
                 (QStringList{QStringLiteral("Meter_GetValue 3"), QStringLiteral("Relay_OperateRaise 2,500")}));
        QVERIFY(e.prepared >= 1);

        // An object the script names but nobody added.
        e.editor->rtfScript->setPlainText(QStringLiteral("x = 1\nPump.Meter_GetValue 1"));
        QVERIFY(!e.editor->testRun());
        const QString shown = e.home.dialogs.lastText();
        // The message begins with the text of the line that failed.
        QVERIFY2(shown.startsWith(QStringLiteral("Pump.Meter_GetValue 1\n\n")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral(" on line #3")), qPrintable(shown));
    }

    void closingDuringATestRunStopsTheRunFirst()
    {
        EngineEditor e;
        bool closed = true;
        // Closing from inside the relay call is refused while the Do loop runs. The run is then
        // stopped, so testRun returns false and a single message mentions "stopped".
        e.site->duringCall = [&] { closed = e.editor->close(); };
        e.editor->rtfScript->setPlainText(QStringLiteral("Do\n  Relay_OperateRaise 1, 500\nLoop"));
        QVERIFY(!e.editor->testRun());
        QVERIFY(!closed);
        QCOMPARE(e.home.dialogs.count(QStringLiteral("message")), 1);
        QVERIFY(e.home.dialogs.lastText().contains(QStringLiteral("stopped")));
        // With the hook cleared and no run active, close succeeds.
        e.site->duringCall = nullptr;
        QVERIFY(e.editor->close());
    }

    void savingAScriptWithErrorsStillWritesIt()
    {
        EngineEditor e;
        const QString path = e.home.path() + QStringLiteral("broken.txt");
        e.home.dialogs.chooseFileNext(path);
        // The If block is never closed, but save still writes the file. It converts each line
        // ending to CRLF, ends the last line with CRLF, shows one message, sets the warning label
        // and clears the modified flag.
        e.editor->rtfScript->setPlainText(QStringLiteral("If Tank.IsConnected() Then\nx = 1"));
        QVERIFY(e.editor->save());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("If Tank.IsConnected() Then\r\nx = 1\r\n"));
        QCOMPARE(e.home.dialogs.count(QStringLiteral("message")), 1);
        QCOMPARE(
            e.editor->lblMessage->text(),
            QStringLiteral(
                "Script contains errors. Running this script file will result in unpredicted behavior and/or errors."));
        QVERIFY(!e.editor->isModified());
    }

    void evaluatesTheSelection()
    {
        EngineEditor e;
        e.editor->rtfScript->setPlainText(QStringLiteral("x = 1 + 2 * 3"));
        QTextCursor cursor = e.editor->rtfScript->textCursor();
        // Positions 4 to 13 select "1 + 2 * 3". testLine evaluates only the selection, and
        // multiplication binds first, so the result is 1 + 6 = 7.
        cursor.setPosition(4);
        cursor.setPosition(13, QTextCursor::KeepAnchor);
        e.editor->rtfScript->setTextCursor(cursor);
        e.editor->testLine();
        QCOMPARE(e.home.dialogs.lastText(), QStringLiteral("'1 + 2 * 3' result:\n\n7"));
    }
};

KORVO_TEST(ScriptEditorEngineTest)
#include "tst_scripteditorengine.moc"
