/*
 * Checks that the program's top-level windows open at a usable size on the visible screen.
 * checkShownWhole shows a window and requires that it is at least its content's minimum size, wide
 * enough for its title, and inside the screen's available area. The meter window is also checked
 * against its computed inner layout and the cascade rules of MeterWindowLayout, using fixed
 * rectangles, and screenshots of the meter and multi view windows are saved next to the test
 * executable.
 */
#include "Autostart.h"
#include "LEDs.h"
#include "LocalUserAccounts.h"
#include "MeterDial.h"
#include "MeterWindowLayout.h"
#include "ProgramOptions.h"
#include "Relays.h"
#include "SitesHome.h"
#include "TestRegistry.h"
#include "frmAbout.h"
#include "frmAccessCodes.h"
#include "frmConfiguration.h"
#include "frmDebug.h"
#include "frmLocalUser.h"
#include "frmLogin.h"
#include "frmMeter.h"
#include "frmMeterCal.h"
#include "frmMultiView.h"
#include "frmProgOptions.h"
#include "frmUninstallOpt.h"
#include "frmWizard.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace {

// Screenshots go into the folder that holds the test executable.
QString picturePath(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// The window as the program shows it: at least its layout's minimum size, and on the screen.
void checkShownWhole(QWidget &window, const char *what)
{
    window.show();
    QVERIFY2(QTest::qWaitForWindowExposed(&window), what);
    // The larger of the layout's hint and any fixed minimum in each direction; for example, a hint
    // of 300x200 and a minimum of 320x150 require 320x200.
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    QVERIFY2(window.width() >= least.width() && window.height() >= least.height(),
             qPrintable(QStringLiteral("%1 opens at %2x%3, its content needs %4x%5")
                            .arg(QLatin1String(what))
                            .arg(window.width())
                            .arg(window.height())
                            .arg(least.width())
                            .arg(least.height())));
    // Its title shows whole beside the window manager's buttons (about 100 pixels of them).
    const int titleWidth = window.fontMetrics().horizontalAdvance(window.windowTitle()) + 100;
    // The title width plus 100 pixels for the window manager's buttons must fit in the window's
    // width.
    QVERIFY2(window.width() >= titleWidth, qPrintable(QStringLiteral("%1 is %2 wide, its title needs %3")
                                                          .arg(QLatin1String(what))
                                                          .arg(window.width())
                                                          .arg(titleWidth)));
    // The available geometry leaves out areas the desktop reserves, so the window's whole
    // rectangle must lie in what remains.
    const QRect screen = window.screen()->availableGeometry();
    QVERIFY2(screen.contains(window.geometry()),
             qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 lies off the screen")
                            .arg(QLatin1String(what))
                            .arg(window.x())
                            .arg(window.y())
                            .arg(window.width())
                            .arg(window.height())));
}

// Both dimensions must be at least as large; one larger and one smaller is false.
bool atLeast(QSize size, QSize other)
{
    return size.width() >= other.width() && size.height() >= other.height();
}

} // namespace

// Every top-level window opens at a size a person can use, where they can see it.
class WindowSizesTest : public QObject
{
    Q_OBJECT
private slots:
    // The first meter window opens no smaller than MeterWindowLayout::MinimumInner, and the layout
    // computed from its size gives the dial, LED and relay areas at least the sizes of the panel's
    // own instruments.
    void meterWindowsOpenAsLargeAsThePanelAndCascade()
    {
        SitesHome h;
        h.logIn(QStringLiteral("adm"), 3);
        h.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.main));
        SitePanel &panel = h.sites->panel(0);

        // What a double click on a dial asks for.
        emit panel.meterWindowRequested(0);
        frmMeter *first = panel.dlgMeterObj(0);
        QVERIFY(first);
        checkShownWhole(*first, "the meter window");
        QVERIFY(atLeast(first->size(), MeterWindowLayout::MinimumInner));
        const MeterWindowLayout inside = MeterWindowLayout::compute(first->size());
        QVERIFY(atLeast(inside.dial.size(), panel.MeterObj(0).size()));
        QVERIFY(atLeast(inside.led.size(), panel.LEDObj(0).size()));
        QVERIFY(atLeast(inside.relays.size(), panel.RelayObj(0).size()));
        QVERIFY(first->grab().save(picturePath(QStringLiteral("meter-window.png"))));

        emit panel.meterWindowRequested(1);
        frmMeter *second = panel.dlgMeterObj(1);
        QVERIFY(second);
        checkShownWhole(*second, "the second meter window");
        // A second meter window must not open on top of the first.
        QVERIFY(second->pos() != first->pos());

        // A saved rectangle still wins.
        panel.CreateMeterDLG(2, true, 1500, 1200, 6000, 3600);
        // The saved values are fifteen times the pixel values: 1500, 1200, 6000 and 3600 become
        // 100, 80, 400 and 240.
        QCOMPARE(panel.dlgMeterObj(2)->geometry(), QRect(100, 80, 400, 240));
    }

    // On a 1280x900 screen a 400x240 window goes just right of a 600-wide panel at 600,0, and each
    // cascade step adds 24 to both coordinates, so step 2 gives 648,48. A panel from 700 to the
    // right edge leaves no room, so the window goes to its left at 700 - 400 = 300. For a panel
    // that fills the screen, step 1 gives 856,24, with the right edge at 1256, still inside the
    // screen.
    void placementRules()
    {
        const QRect screen(0, 0, 1280, 900);
        const QSize size(400, 240);
        // Beside a panel that leaves room, down the cascade.
        QCOMPARE(MeterWindowLayout::defaultPosition(size, QRect(0, 0, 600, 600), screen, 0), QPoint(600, 0));
        QCOMPARE(MeterWindowLayout::defaultPosition(size, QRect(0, 0, 600, 600), screen, 2), QPoint(648, 48));
        // Left of a panel at the right edge; over the edge of a panel that fills the screen.
        QCOMPARE(MeterWindowLayout::defaultPosition(size, QRect(700, 0, 580, 600), screen, 0), QPoint(300, 0));
        QCOMPARE(MeterWindowLayout::defaultPosition(size, screen, screen, 1), QPoint(856, 24));
        // Far down the cascade it stays on the screen.
        QVERIFY(screen.contains(QRect(MeterWindowLayout::defaultPosition(size, screen, screen, 60), size)));
        // Never below the minimum, whatever the panel's instruments.
        QCOMPARE(MeterWindowLayout::innerSizeFor(QSize(10, 10), QSize(5, 5), QSize(5, 5)), MeterWindowLayout::MinimumInner);
    }

    // In both display styles the name and alarm columns must be wider than their header text, and
    // the site row must show the full label.
    void multiViewShowsItsColumnsInBothStyles()
    {
        SitesHome h;
        h.logIn(QStringLiteral("adm"), 3);
        h.label(0, QStringLiteral("North Pump House"));
        h.main.show();
        h.sites->showMultiView();
        frmMultiView &view = *h.sites->multiView();
        checkShownWhole(view, "the multi view");
        const QTreeWidget &list = view.list();
        const QFontMetrics rows(list.font());
        const QFontMetrics header = list.header()->fontMetrics();
        for (const auto style : {MultiViewTable::Style::SitePerRow, MultiViewTable::Style::ChannelPerRow}) {
            view.setDisplayStyle(style);
            for (int column : {int(frmMultiView::NameColumn), int(frmMultiView::AlarmColumn)})
                QVERIFY(list.columnWidth(column) > header.horizontalAdvance(list.headerItem()->text(column)));
            // The site's row shows its whole label, not an elided one.
            QTreeWidgetItem *siteRow = list.topLevelItem(0);
            QVERIFY(siteRow->text(frmMultiView::NameColumn).startsWith(QLatin1String("North Pump House")));
            const QRect cell = list.visualItemRect(siteRow);
            // The row's height is added as extra room, so the label must fit with that much space
            // to spare, not just barely.
            QVERIFY(rows.horizontalAdvance(siteRow->text(frmMultiView::NameColumn)) + cell.height()
                    < list.columnWidth(frmMultiView::NameColumn));
            const QString name = style == MultiViewTable::Style::SitePerRow ? QStringLiteral("multiview-site.png")
                                                                            : QStringLiteral("multiview-channel.png");
            QVERIFY(view.grab().save(picturePath(name)));
        }
    }

    // Each window is built from a factory, checked and hidden, and is destroyed at the end of its
    // loop turn; accounts, autostart and options are declared before the factories because these
    // refer to them.
    void everyOtherWindowOpensWhole()
    {
        SitesHome h;
        h.logIn(QStringLiteral("adm"), 3);
        h.main.show();
        std::vector<std::pair<const char *, std::function<std::unique_ptr<QWidget>()>>> windows;
        windows.emplace_back("login", [&] { return std::make_unique<frmLogin>(h.session); });
        windows.emplace_back("wizard", [&] { return std::make_unique<frmWizard>(h.session, frmWizard::Ports{}); });
        LocalUserAccounts accounts(h.session, nullptr, {});
        windows.emplace_back("users", [&] { return std::make_unique<frmLocalUser>(accounts); });
        const Autostart autostart(h.home.path(), QStringLiteral("/usr/bin/KorvoInterface"));
        ProgramOptions options(h.session, autostart);
        windows.emplace_back("options", [&] { return std::make_unique<frmProgOptions>(options, *h.workspace); });
        windows.emplace_back("about", [] { return std::make_unique<frmAbout>(2, 5); });
        windows.emplace_back("debug", [&] {
            return std::make_unique<frmDebug>(h.program().debugTrace(), h.home.dialogs);
        });
        windows.emplace_back("uninstall", [&] {
            return std::make_unique<frmUninstallOpt>(h.program().dataDirectory(), h.home.dialogs);
        });
        windows.emplace_back("access codes", [&] { return std::make_unique<frmAccessCodes>(h.program(), h.sites->site(0)); });
        windows.emplace_back("calibration", [&] {
            return std::make_unique<frmMeterCal>(h.program(), h.sites->site(0), &h.sites->panel(0), 0);
        });
        for (auto &[what, make] : windows) {
            const std::unique_ptr<QWidget> window = make();
            checkShownWhole(*window, what);
            window->hide();
        }
        // The site's stored code at index 3 is set to SitesHome::masterCode() before the Configure
        // command runs, and the configuration window it opens is then checked like the others.
        h.program().siteData(0).eeprom.SERIALPW[3] = SitesHome::masterCode();
        h.sites->runCommand(SiteCommand::Configure);
        checkShownWhole(h.sites->configurationWindow(), "configuration");
    }
};

KORVO_TEST(WindowSizesTest)
#include "tst_windowsizes.moc"
