/*
 * Drives the main window through a fixture that pairs a temporary home with a shown frmMain. It
 * checks the toolbar's order, separators, tooltips and the commands the buttons emit, and how the
 * connect button flips. It covers the message log list, its menu, and the status panel that
 * toggles it. It also checks the status panels, the twip-based log layout, and the drawn progress
 * bar. Finally it covers how closing is held back or turned into a shutdown request, and the
 * captions of the main and About windows.
 */
#include "AboutText.h"
#include "MainCaption.h"
#include "MainStatusBar.h"
#include "MainToolBar.h"
#include "MessageLogView.h"
#include "PopupDisplay.h"
#include "Program.h"
#include "SiteCommand.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "frmAbout.h"
#include "frmMain.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The member order matters: home is declared before window, so home.program exists when window is
// constructed from it. The window is shown and exposed before any test reads geometry or
// visibility.
struct MainWindowFixture
{
    MainWindowFixture() : window(*home.program)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QStringList logMessages() const
    {
        QStringList texts;
        // Reads the Message column of every top-level row, top to bottom, which is the order the
        // list shows its messages.
        QTreeWidget *list = window.messageList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(MessageLogView::MessageColumn);
        return texts;
    }

    TempHome home;
    frmMain window;
};

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void toolbarButtons()
    {
        MainWindowFixture f;
        struct Row
        {
            const char *key, *tooltip;
            bool separatorBefore;
            const char *command;
        };
        const Row expected[] = {
            {"new", "New Workspace", true, "&New Workspace"},
            {"load", "Load Workspace", false, "&Load Workspace"},
            {"save", "Save Workspace", false, "&Save Workspace"},
            {"saveas", "Save Workspace As ...", false, "S&ave Workspace As..."},
            {"addsite", "Add New Site", true, "Add Site"},
            {"removesite", "Remove Current Site", false, "Delete Site"},
            {"condiscon", "Connect", true, "&Connect"},
            {"alarms", "View Alarms", true, "Alarms"},
            {"vctrl", "Voice Control", true, "Voice Control"},
            {"events", "Event Scheduler", true, "Event Scheduler"},
            {"phonelist", "Master Phone List", true, "Master Phone List"},
            {"emaillist", "Master Email List", false, "Master Email List"},
            {"configuration", "Configure Sites", true, "C&onfigure..."},
            {"options", "Set Program Options", false, "&Program Options"},
            {"userConfig", "Manage User Accounts", false, "&Manage Users..."},
            {"vm", "Virtual Meters", true, "Virtual Meters"},
            {"x10", "X10 Control", true, "X10 Control"},
            {"scripts", "Advanced Site Control", true, "Advanced Site Control (Scripting)"},
            {"multi", "Multi Site Viewer", true, "Multi Viewer"},
            {"exit", "Unload KorvoController v1.0.0", true, "E&xit"},
        };

        QSignalSpy commands(&f.window, &frmMain::commandTriggered);
        const QList<QAction *> actions = f.window.toolBar()->actions();
        // A cursor into the toolbar's actions: a separator ahead of a button is checked against
        // separatorBefore and skipped, so a missing or extra separator fails on that row's key.
        qsizetype at = 0;
        for (const Row &row : expected) {
            QVERIFY2(at < actions.size(), row.key);
            const bool separator = actions.at(at)->isSeparator();
            QVERIFY2(separator == row.separatorBefore, row.key);
            if (separator)
                ++at;
            QAction *button = actions.at(at++);
            QCOMPARE(button->objectName(), QString::fromLatin1(row.key));
            QCOMPARE(button->toolTip(), QString::fromLatin1(row.tooltip));
            QCOMPARE(button->whatsThis(), button->toolTip());
            QVERIFY2(!button->icon().isNull(), row.key);
            // Triggering each button must emit exactly one commandTriggered. takeFirst consumes
            // it, and its command's menu caption must match the row, so each button is tied to its
            // menu entry.
            button->trigger();
            QCOMPARE(SiteCommands::caption(commands.takeFirst().at(0).value<SiteCommand>()),
                     QString::fromLatin1(row.command));
        }
        // Reaching the end exactly means the toolbar has no actions beyond the twenty listed
        // buttons and their separators.
        QCOMPARE(at, actions.size());
    }

    void connectButtonUpdate()
    {
        MainWindowFixture f;
        MainToolBar *bar = f.window.toolBar();
        QSignalSpy enabling(&f.window, &frmMain::connectEntriesEnabled);
        QSignalSpy commands(&f.window, &frmMain::commandTriggered);

        f.window.updateConnectButton(true);
        // The two arguments read as (connect entries enabled, disconnect entries enabled), so a
        // connected site disables Connect and enables Disconnect.
        QCOMPARE(enabling.takeFirst(), (QVariantList{false, true}));
        QAction *button = bar->button(SiteCommand::Connect);
        QCOMPARE(button->objectName(), QStringLiteral("condiscon"));
        QCOMPARE(button->toolTip(), QStringLiteral("Disconnect"));
        button->trigger();
        QCOMPARE(commands.takeFirst().at(0).value<SiteCommand>(), SiteCommand::Disconnect);

        f.window.updateConnectButton(false);
        QCOMPARE(enabling.takeFirst(), (QVariantList{true, false}));
        QCOMPARE(button->toolTip(), QStringLiteral("Connect"));
        button->trigger();
        QCOMPARE(commands.takeFirst().at(0).value<SiteCommand>(), SiteCommand::Connect);

        // Other buttons change picture and tooltip only.
        bar->updateButton(SiteCommand::Alarms, QStringLiteral("Alarms!"), QStringLiteral("alarms"));
        QCOMPARE(bar->button(SiteCommand::Alarms)->toolTip(), QStringLiteral("Alarms!"));
        QVERIFY(enabling.isEmpty());
    }

    void messageLogListFollowsPrintMsg()
    {
        MainWindowFixture f;
        Program &p = *f.home.program;
        p.PrintMsg(QStringLiteral("Site_1"), QStringLiteral("abc"));
        p.PrintMsg(QStringLiteral("Main"), QStringLiteral("ab"));
        p.PrintMsg(QStringLiteral("Main"), QStringLiteral("xyz"));
        // The Site_1 message is left out of the list, so only messages from Main are shown.
        QCOMPARE(f.logMessages(), (QStringList{"ab", "xyz"}));
        QTreeWidgetItem *first = f.window.messageList()->topLevelItem(0);
        QCOMPARE(first->text(MessageLogView::TimeColumn), QStringLiteral("10:00:00"));
        QCOMPARE(first->text(MessageLogView::SourceColumn), QStringLiteral("Main"));
        QCOMPARE(f.window.statusPanels()->panel(QStringLiteral("log"))->text(), QStringLiteral("10:00:00: xyz"));

        for (int i = 1; i <= 102; ++i)
            p.PrintMsg(QStringLiteral("Main"), QStringLiteral("message %1").arg(i, 3, 10, QLatin1Char('0')));
        const QStringList rows = f.logMessages();
        // The list keeps the newest 101 rows. Its two earlier entries plus 102 new ones make 104,
        // and dropping the oldest three leaves message 002 through message 102.
        QCOMPARE(rows.size(), 101);
        QCOMPARE(rows.front(), QStringLiteral("message 002"));
        QCOMPARE(rows.back(), QStringLiteral("message 102"));
    }

    void messageLogMenuClearsAndHides()
    {
        MainWindowFixture f;
        Program &p = *f.home.program;
        p.PrintMsg(QStringLiteral("Main"), QStringLiteral("one"));
        QMenu *menu = f.window.logMenu();
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Clear"));
        QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Hide"));

        // Clear empties both the list and the program's log rows, yet later messages still reach
        // the list.
        menu->actions().at(0)->trigger();
        QCOMPARE(f.window.messageList()->topLevelItemCount(), 0);
        QVERIFY(p.messageLog().rows().empty());
        p.PrintMsg(QStringLiteral("Main"), QStringLiteral("two"));
        QCOMPARE(f.logMessages(), QStringList{"two"});

        menu->actions().at(1)->trigger();
        QVERIFY(!f.window.logContainer()->isVisible());

        QLabel *logPanel = f.window.statusPanels()->panel(QStringLiteral("log"));
        // Double-clicking the log status panel toggles the log area, so a second double-click
        // hides it again.
        QTest::mouseDClick(logPanel, Qt::LeftButton);
        QVERIFY(f.window.logContainer()->isVisible());
        QTest::mouseDClick(logPanel, Qt::LeftButton);
        QVERIFY(!f.window.logContainer()->isVisible());
    }

    void rightClickShowsTheLogMenuWhilePopupFlagIsSet()
    {
        MainWindowFixture f;
        Program &p = *f.home.program;
        bool flagWhileOpen = false;
        bool opened = false;
        // A zero timer only fires when an event loop runs. Here that loop is the menu's own, so
        // the lambda sees the menu open and PopupMenuShowing set, and closing the menu lets the
        // emit return.
        QTimer::singleShot(0, this, [&] {
            opened = f.window.logMenu()->isVisible();
            flagWhileOpen = p.PopupMenuShowing;
            f.window.logMenu()->close();
        });
        QWidget *viewport = f.window.messageList()->viewport();
        emit f.window.messageList()->customContextMenuRequested(viewport->rect().center());
        QVERIFY(opened);
        QVERIFY(flagWhileOpen);
        QVERIFY(!p.PopupMenuShowing);
    }

    void statusPanels()
    {
        MainWindowFixture f;
        MainStatusBar *bar = f.window.statusPanels();
        const std::pair<const char *, const char *> panels[] = {{"log", ""},
                                                                {"user", "Currently logged-in user"},
                                                                {"date", "Current system date"},
                                                                {"time", "Current system time"},
                                                                {"progbar", "Progress bar"}};
        int left = -1;
        for (const auto &[key, tooltip] : panels) {
            QLabel *panel = bar->panel(QString::fromLatin1(key));
            QVERIFY2(panel, key);
            QCOMPARE(panel->toolTip(), QString::fromLatin1(tooltip));
            // Each panel must lie to the right of the one before it, so this also checks the
            // left-to-right order of the list.
            QVERIFY2(panel->x() > left, key);
            left = panel->x();
        }
        for (const char *lamp : {"green", "yellow", "red", "black", "lt"})
            QVERIFY2(!f.window.statusImages().image(QString::fromLatin1(lamp)).isNull(), lamp);
        f.window.setUserName(QStringLiteral("operator"));
        QCOMPARE(bar->panel(QStringLiteral("user"))->text(), QStringLiteral("operator"));
    }

    void logPanelLayout()
    {
        MainWindowFixture f;
        f.window.resize(900, 600);
        QWidget *panel = f.window.logContainer();
        QTRY_COMPARE(panel->width(), f.window.centralWidget()->width());
        // Sizes are written in twips at 15 per pixel, so the log area's 930 twips come to 62
        // pixels.
        QCOMPARE(panel->height(), 930 / 15);
        // In twips: log width = inner width - 3000; scripts list 3060 wide at log width - 120.
        const QRect log = f.window.messageList()->geometry();
        const QRect scripts = f.window.scriptsList()->geometry();
        QCOMPARE(log.left(), 0);
        QCOMPARE(log.width(), (panel->width() * 15 - 3000) / 15);
        // Scripts list left edge = log width - 120 twips. For a 800-pixel panel the log is (12000
        // - 3000) / 15 = 600 pixels wide, and the list starts at (12000 - 3120) / 15 = 592.
        QCOMPARE(scripts.left(), (panel->width() * 15 - 3120) / 15);
        QCOMPARE(scripts.width(), 3060 / 15);
        // The message column takes what the time and source columns leave of the panel's width,
        // less 3410 twips.
        QCOMPARE(f.window.messageList()->columnWidth(MessageLogView::MessageColumn),
                 (panel->width() * 15 - 15 * f.window.messageList()->columnWidth(MessageLogView::TimeColumn)
                  - 15 * f.window.messageList()->columnWidth(MessageLogView::SourceColumn) - 3410)
                     / 15);
    }

    void progressBarFillsTheShareDone_data()
    {
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("total");
        // Quarters of the bar that should be filled. Nothing left and no total both give an empty
        // bar, and more left than the total gives a full one.
        QTest::addColumn<int>("doneTimes4");
        QTest::newRow("1 of 4 left") << 1 << 4 << 3;
        QTest::newRow("4 of 4 left") << 4 << 4 << 0;
        QTest::newRow("nothing left") << 0 << 4 << 0;
        QTest::newRow("no total") << 2 << 0 << 0;
        QTest::newRow("more left than the total") << 12 << 4 << 4;
    }

    void progressBarFillsTheShareDone()
    {
        QFETCH(int, remaining);
        QFETCH(int, total);
        QFETCH(int, doneTimes4);
        MainWindowFixture f;
        f.window.ShowProgressBar(remaining, total);
        const QImage picture = f.window.statusPanels()->panel(QStringLiteral("progbar"))->pixmap().toImage();
        const int width = picture.width();
        QVERIFY(width > 8);
        // For a 100-pixel bar with 1 of 4 left, filled = 100 * 3 / 4 = 75, so columns 0 to 74 must
        // be fill-coloured and the rest must not.
        const int filled = width * doneTimes4 / 4;
        const QColor fill(0, 192, 192);
        // The middle row is sampled, so a frame drawn at the top or bottom edge does not affect
        // the check.
        for (int x = 0; x < width; ++x)
            QVERIFY2((picture.pixelColor(x, picture.height() / 2) == fill) == (x < filled), qPrintable(QString::number(x)));
    }

    void closeButtonAsksForTheShutdown()
    {
        MainWindowFixture f;
        bool saving = true;
        f.window.setSaveInProgressCheck([&] { return saving; });
        QSignalSpy requested(&f.window, &frmMain::closeRequested);

        // While a save is running, close is refused without a shutdown request, and the window is
        // locked at its minimum size.
        QVERIFY(!f.window.close());
        QVERIFY(f.window.isVisible());
        QVERIFY(requested.isEmpty());
        QCOMPARE(f.window.minimumSize(), QSize(frmMain::MinimumWidth, frmMain::MinimumHeight));

        saving = false;
        // Without a save, close is still refused but becomes one closeRequested, and the minimum
        // size is released to zero.
        QVERIFY(!f.window.close());
        QVERIFY(f.window.isVisible());
        QCOMPARE(requested.size(), 1);
        QCOMPARE(f.window.minimumSize(), QSize(0, 0));

        // The program's own close at the end of the shutdown is not held back.
        f.window.unload();
        QVERIFY(!f.window.isVisible());
    }

    void caption_data()
    {
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<QString>("caption");
        QTest::newRow("back slashes") << "C:\\Korvo\\data\\Plant.kws" << "Plant.kws - KorvoController v1.0.0";
        QTest::newRow("slashes") << "/home/op/data/Plant.kws" << "Plant.kws - KorvoController v1.0.0";
        // The title is cut after the last back slash only, so forward slashes after it stay. A
        // bare name with no slash of either kind is kept whole.
        QTest::newRow("back slash wins") << "C:\\a/b\\c/Plant.kws" << "c/Plant.kws - KorvoController v1.0.0";
        QTest::newRow("bare name") << "Plant.kws" << "Plant.kws - KorvoController v1.0.0";
    }

    void caption()
    {
        QFETCH(QString, workspace);
        QFETCH(QString, caption);
        MainWindowFixture f;
        QCOMPARE(f.window.windowTitle(), QStringLiteral("KorvoController v1.0.0"));
        f.window.setWorkspaceCaption(workspace);
        QCOMPARE(f.window.windowTitle(), caption);
    }

    void aboutWindow_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("firmware");
        QTest::newRow("not connected") << 0 << 0 << "KorvoController  SW v1.0.0  FW vN/A.N/A"
                                       << "Firmware Version: \r\n\r\nMajor N/A\r\nMinor N/A";
        QTest::newRow("connected") << 2 << 5 << "KorvoController  SW v1.0.0  FW v2.05"
                                   << "Firmware Version: \r\n\r\nMajor 2\r\nMinor 5";
        // The minor version is padded to two digits, 5 to 05 and 0 to 00. A major of 0 shows N/A
        // for both parts.
        QTest::newRow("minor 0") << 3 << 0 << "KorvoController  SW v1.0.0  FW v3.00"
                                 << "Firmware Version: \r\n\r\nMajor 3\r\nMinor 0";
    }

    void aboutWindow()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, caption);
        QFETCH(QString, firmware);
        frmAbout about(major, minor);
        QCOMPARE(about.windowTitle(), caption);
        QCOMPARE(about.firmwareLabel()->text(), firmware);
        QCOMPARE(about.softwareLabel()->text(), QStringLiteral("Software Version: \r\n\r\nMajor 1\r\nMinor 0\r\nRevision 0"));
    }
};

KORVO_TEST(MainWindowTest)
#include "tst_mainwindow.moc"
