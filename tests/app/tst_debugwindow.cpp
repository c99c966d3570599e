/*
 * Tests the debug window over a program's trace in a temporary home. The window refuses the
 * operator's close and says why, and it closes only through unload. Its check boxes map onto the
 * trace's kinds, and its text mirrors the trace through trimming and clearing. Each test builds
 * its own home and window, so no state carries from one test to the next.
 */
#include "DebugTrace.h"
#include "Program.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "frmDebug.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class DebugWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void userCannotCloseIt()
    {
        TempHome home;
        frmDebug window(home.program->debugTrace(), home.dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Debug"));
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));

        // The refused close returns false and leaves a message in the home's dialogs, which the
        // next check reads back.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(home.dialogs.lastText(), QStringLiteral("Please restart the program in standard mode to close the debug window."));

        // It closes with the program.
        window.unload();
        QVERIFY(!window.isVisible());
    }

    void checkBoxesChooseTheKindsShown()
    {
        TempHome home;
        DebugTrace &trace = home.program->debugTrace();
        frmDebug window(trace, home.dialogs);
        // Indexed by kind number, so the order must follow DebugTrace's kinds: TX and RX start
        // hidden, and the other kinds start shown.
        const std::pair<const char *, bool> boxes[] = {{"Include TX messages", false},
                                                       {"Include RX messages", false},
                                                       {"Include Info messages", true},
                                                       {"Include Error messages", true},
                                                       {"Include Custom messages", true}};
        for (int kind = 0; kind < DebugTrace::KindCount; ++kind) {
            QCheckBox *box = window.kindBox(kind);
            QCOMPARE(box->text(), QString::fromLatin1(boxes[kind].first));
            QCOMPARE(box->isChecked(), boxes[kind].second);
            // A click flips the box, and the trace's shown flag must follow it: for example, TX
            // goes from hidden to shown.
            box->click();
            QCOMPARE(trace.isShown(kind), !boxes[kind].second);
        }
    }

    void textFollowsTheTrace()
    {
        TempHome home;
        DebugTrace &trace = home.program->debugTrace();
        frmDebug window(trace, home.dialogs);
        const auto shownText = [&] { return window.text()->toPlainText(); };
        // The trace's line ends are turned from CRLF into LF before comparing it with the editor's
        // plain text.
        const auto traceText = [&] { return QString(trace.text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); };

        trace.print(QStringLiteral("A\r\n"), DebugTrace::Info);
        QCOMPARE(shownText(), QStringLiteral("12-12-2026 10:00:00  A0xD0xA\n"));

        // Through the trim the window keeps showing exactly the trace.
        const QString line(990, QLatin1Char('y'));
        for (int i = 0; i < 80; ++i)
            trace.print(line + QString::number(i), DebugTrace::Info);
        // Eighty long lines must leave the trace under this bound, so older text was trimmed, and
        // the window must still match it exactly.
        QVERIFY(trace.text().size() < 80 * 1000);
        QCOMPARE(shownText(), traceText());
        // The cursor sits at the end of the document, so the view keeps following the newest text.
        QCOMPARE(window.text()->textCursor().position(), window.text()->document()->characterCount() - 1);

        window.clearButton()->click();
        QVERIFY(trace.text().isEmpty());
        QVERIFY(shownText().isEmpty());
    }
};

KORVO_TEST(DebugWindowTest)
#include "tst_debugwindow.moc"
