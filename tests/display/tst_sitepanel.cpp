/*
 * Checks the site panel in several areas. Its channel tabs of eight instruments grow and shrink
 * with the unit's expansion count. Tooltip texts are built from a site's configuration bytes, and
 * the layout grid is fixed. Click and menu shortcuts are gated by access level, and the test
 * covers how indicators behave on going offline. Most tests build a Panel, write the site's data
 * images, then call UpdateKorvoGUI or SetGUIControls so the panel picks the change up. The last
 * test connects a site to the simulator and waits on polled conditions for the panel to follow.
 */
#include "EEPromImage.h"
#include "LEDs.h"
#include "MeterDial.h"
#include "Relays.h"
#include "SEEPromImage.h"
#include "ScriptedDialogs.h"
#include "SitePanel.h"
#include "SitePanelLayout.h"
#include "SiteRecord.h"
#include "SiteToolTips.h"
#include "SiteWithSim.h"
#include "TestRegistry.h"

#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {
// A site of a temporary home and its panel, not connected.
struct Panel
{
    // Builds site 0 of the temporary home at access level 3, the level at which the shortcut test
    // expects Configure to work. The panel is shown so that visibility checks and mouse events
    // reach real widgets.
    Panel()
    {
        site = std::make_unique<Site>(*home.program, 0);
        site->setAccessLevel(3);
        panel = std::make_unique<SitePanel>(*home.program, *site);
        panel->resize(1000, 640);
        panel->show();
    }
    ~Panel()
    {
        // The panel was given the site by reference, so it is destroyed first. The home, which
        // holds the program both use, is destroyed after this body.
        panel.reset();
        site.reset();
    }
    // Both accessors reach the same site-0 images the panel reads, so a test can write a field
    // here and then refresh the panel.
    EEPromImage &eeprom() { return home.program->siteData(0).eeprom; }
    SEEPromImage &seeprom() { return home.program->siteData(0).seeprom; }

    TempHome home;
    std::unique_ptr<Site> site;
    std::unique_ptr<SitePanel> panel;
};
} // namespace

// The panel of a site: channel tabs that follow the unit's expansion chassis, the tooltips and
// looks built from the configuration, and the indicators that follow the site's live state.
class SitePanelTest : public QObject
{
    Q_OBJECT

private slots:
    void tabsFollowTheExpansionCount()
    {
        Panel p;
        QCOMPARE(p.panel->tabCount(), 1);
        QCOMPARE(p.panel->tabCaption(0), QStringLiteral("Channels 1-8"));
        p.panel->UpdateUserLabel(QStringLiteral("Super Administrator Access"));
        // Two expansion chassis give three tabs. The refresh also emits the site caption once,
        // here the site's label with a trailing space.
        p.eeprom().ExpansionCount = 2;
        QSignalSpy caption(p.panel.get(), &SitePanel::siteCaptionChanged);
        p.panel->UpdateKorvoGUI();
        QCOMPARE(caption.count(), 1);
        QCOMPARE(caption.first().first().toString(), p.site->siteLabel() + QStringLiteral(" "));
        QCOMPARE(p.panel->CurExpanNum(), 2);
        QCOMPARE(p.panel->tabCaption(1), QStringLiteral("Channels 9-16"));
        QCOMPARE(p.panel->tabCaption(2), QStringLiteral("Channels 17-24"));
        // A tab built later names the user as the first does.
        QCOMPARE(p.panel->accessLabel(2).text(), QStringLiteral("Super Administrator Access"));
        // Index 17 falls on the third tab, and captions count from one, so this dial reads Meter
        // 18.
        QCOMPARE(p.panel->MeterObj(17).MeterCaption(), QStringLiteral("Meter 18"));
        // addExt(5) succeeds yet leaves four tabs, so the fourth tab covers channels 25-32 and
        // index 31 is relay 32.
        QVERIFY(p.panel->addExt(5));
        QCOMPARE(p.panel->tabCount(), 4);
        QCOMPARE(p.panel->tabCaption(3), QStringLiteral("Channels 25-32"));
        QCOMPARE(p.panel->RelayObj(31).RelayCaption(), QStringLiteral("Relay 32"));

        // Only the shown tab's dials draw.
        p.panel->SelectChannelsTab(3);
        // Index 24 is the first dial of tab 3, while index 0 sits on a hidden tab.
        QVERIFY(p.panel->MeterObj(24).drawEnable());
        QVERIFY(!p.panel->MeterObj(0).drawEnable());

        // After removeExt(1) two tabs remain. A later addExt(3) is refused, the tab count holds,
        // and one message asks for a restart.
        p.panel->removeExt(1);
        QCOMPARE(p.panel->tabCount(), 2);
        QCOMPARE(p.panel->CurExpanNum(), 1);
        QVERIFY(!p.panel->addExt(3));
        QCOMPARE(p.panel->tabCount(), 2);
        QCOMPARE(p.home.dialogs.count(QStringLiteral("message")), 1);
        QCOMPARE(p.home.dialogs.lastText(), QStringLiteral("Please restart KorvoController for changes to take effect."));
        p.panel->removeExt(0);
        QCOMPARE(p.panel->tabCount(), 1);
    }

    void tooltipTexts_data()
    {
        QTest::addColumn<int>("alarms");
        QTest::addColumn<int>("lowFix");
        QTest::addColumn<QString>("meter");
        QTest::addColumn<QString>("status");
        // Each row sets channel 2's alarm-enable byte and its low auto-fix byte; the high auto-fix
        // byte is 0x80 in both rows. In the expected texts, a set 0x80 reads Enabled, a set 0x40
        // reads Raise and a clear one reads Lower. The low bits 2 read as CH 3.
        QTest::newRow("low warning raising relay 3")
            << 0x81 << (0x80 | 0x40 | 2)
            << "Low Warning Alarm: Enabled\r\nLow Warning AutoFix: Enabled\r\n  Raise on CH 3\r\n"
               "High Warning Alarm: Disabled\r\nLow Critical Alarm: Disabled\r\nHigh Critical Alarm: Disabled\r\n\r\n"
            << "Polarity: Normal\r\nStatus Alarm: Disabled\r\n";
        QTest::newRow("all with fix off, warning status alarm")
            << 0x9f << 0x42
            << "Low Warning Alarm: Enabled\r\nLow Warning AutoFix: Disabled\r\n"
               "High Warning Alarm: Enabled\r\nHigh Warning AutoFix: Enabled\r\n  Lower on CH 1\r\n"
               "Low Critical Alarm: Enabled\r\nHigh Critical Alarm: Enabled\r\n\r\n"
            << "Polarity: Normal\r\nStatus Alarm: Enabled\r\nAlarm Type: Warning\r\n"
               "  Status Warning AutoFix: Disabled\r\n";
    }

    void tooltipTexts()
    {
        QFETCH(int, alarms);
        QFETCH(int, lowFix);
        QFETCH(QString, meter);
        QFETCH(QString, status);
        Panel p;
        p.eeprom().ChannelAlarm[2] = quint8(alarms);
        p.seeprom().LowRelayNC[2] = quint8(lowFix);
        p.seeprom().HighRelayNC[2] = 0x80;
        p.panel->UpdateKorvoGUI();
        // Each balloon is read while the left button is held inside the widget, and each press is
        // paired with a release.
        QTest::mousePress(&p.panel->MeterObj(2), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(p.panel->MeterObj(2).balloonText(), meter);
        QTest::mouseRelease(&p.panel->MeterObj(2), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mousePress(&p.panel->LEDObj(2), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(p.panel->LEDObj(2).balloonText(), status);
        QTest::mouseRelease(&p.panel->LEDObj(2), Qt::LeftButton, {}, QPoint(10, 10));
    }

    void statusToolTipOfACriticalInvertedInput()
    {
        // Builds the tooltips straight from the images, with no panel. Channel 11 is byte 1, bit 3
        // of the status arrays. The polarity byte has every bit set except bit 3, which the
        // expected text reads as Inverted; bit 3 of the alarm-type byte reads as Critical.
        EEPromImage ee;
        SEEPromImage see;
        ee.ChannelAlarm[11] = 0x10;
        ee.StatusPolarity[1] = quint8(~(1 << 3));
        ee.StatusAlarmType[1] = 1 << 3;
        const SiteToolTips tips = SiteToolTips::build(ee, see, 0, 11);
        QCOMPARE(tips.statusText, QStringLiteral("Polarity: Inverted\r\nStatus Alarm: Enabled\r\nAlarm Type: Critical"));
        QCOMPARE(tips.statusFlags, (std::array<bool, 3>{true, false, true}));
        // The relay channel of an auto-fix byte is masked by the hardware's relay count.
        QCOMPARE(SiteToolTips::autoFixText(0x80 | 0x1f, 0), QStringLiteral("Enabled\r\n  Lower on CH 32\r\n"));
        QCOMPARE(SiteToolTips::autoFixText(0x80 | 0x1f, 1), QStringLiteral("Enabled\r\n  Lower on CH 16\r\n"));
    }

    void layoutGrids()
    {
        // QRect built from two points is inclusive, so 350 - 1 and 94 - 1 make the first box end
        // just before x 350 and y 94.
        const SitePanelLayout l = SitePanelLayout::compute(QSize(1000, 600), 40);
        QCOMPARE(l.boxes[0], QRect(QPoint(7, 7), QPoint(350 - 1, 94 - 1)));
        // Dials: four columns sharing their lefts with the lamps; relays two columns of four rows.
        QCOMPARE(l.meters[4].left(), l.meters[0].left());
        QVERIFY(l.meters[4].top() > l.meters[0].bottom());
        QCOMPARE(l.leds[3].left(), l.meters[3].left());
        // Relays 0 and 1 share a row and relays 0 and 2 share a column, so the relays fill two
        // columns row by row.
        QCOMPARE(l.relays[1].top(), l.relays[0].top());
        QCOMPARE(l.relays[2].left(), l.relays[0].left());
        QVERIFY(l.meters[3].right() <= l.boxes[2].right());
        QVERIFY(l.leds[7].bottom() <= l.boxes[3].bottom());
        QVERIFY(l.relays[7].bottom() < l.logo.top());
    }

    void hardwareHidesRelaysAndLamps()
    {
        Panel p;
        // Loads unit information with arguments 1 and 0, then goes offline. The result shows relay
        // 5 without its raise button, hides relay 6, shows lamp 4 and hides lamp 5.
        p.site->LoadUnitInformation(1, 0);
        p.panel->SetGUIControls(false, false);
        QVERIFY(p.panel->RelayObj(5).isVisible());
        QVERIFY(!p.panel->RelayObj(5).RelayRaiseVisible());
        QVERIFY(!p.panel->RelayObj(6).isVisible());
        QVERIFY(p.panel->LEDObj(4).isVisible());
        QVERIFY(!p.panel->LEDObj(5).isVisible());
    }

    // The right-click menu of a channel's instruments, as the panel shows it.
    static QMenu *channelMenu(Panel &p, QWidget &instrument)
    {
        // The right-click opens the menu. The first visible child named channelMenu is returned,
        // or null if none shows.
        QTest::mouseClick(&instrument, Qt::RightButton, {}, QPoint(20, 20));
        for (QMenu *menu : p.panel->findChildren<QMenu *>(QStringLiteral("channelMenu")))
            if (menu->isVisible())
                return menu;
        return nullptr;
    }

    static QAction *entry(QMenu &menu, const QString &text)
    {
        // Matches the full text, ellipsis included, and returns null when no entry has it.
        for (QAction *a : menu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    void clickShortcutsNeedTheRights()
    {
        Panel p;
        QSignalSpy editor(p.panel.get(), &SitePanel::editorRequested);
        QSignalSpy meterWindow(p.panel.get(), &SitePanel::meterWindowRequested);
        QSignalSpy trend(p.panel.get(), &SitePanel::trendRequested);
        // At level 3, Configure on meter 3 asks for channel 3 on the channels editor's telemetry
        // page. Each menu is closed so the next search finds only the new one.
        QMenu *menu = channelMenu(p, p.panel->MeterObj(3));
        QVERIFY(menu);
        entry(*menu, QStringLiteral("Configure..."))->trigger();
        menu->close();
        QMenu *lampMenu = channelMenu(p, p.panel->LEDObj(2));
        QVERIFY(lampMenu);
        entry(*lampMenu, QStringLiteral("Trend..."))->trigger();
        lampMenu->close();
        QCOMPARE(trend.count(), 1);
        QCOMPARE(trend.first().first().toInt(), 2);
        // Clicking the unit-time label and the first connect-type label asks for the site editor's
        // time/date and communication pages with channel 0. A double click on lamp 5 asks for
        // meter window 5.
        QTest::mouseClick(const_cast<QLabel *>(&p.panel->unitTimeLabel()), Qt::LeftButton);
        QTest::mouseClick(const_cast<QLabel *>(&p.panel->connectTypeLabel(0)), Qt::LeftButton);
        QTest::mouseDClick(&p.panel->LEDObj(5), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(editor.count(), 3);
        QCOMPARE(editor.at(0), (QVariantList{SitePanel::EditorChannels, SitePanel::ChannelsTelemetry, 3}));
        QCOMPARE(editor.at(1), (QVariantList{SitePanel::EditorSite, SitePanel::SiteTimeDate, 0}));
        QCOMPARE(editor.at(2), (QVariantList{SitePanel::EditorSite, SitePanel::SiteComm, 0}));
        QCOMPARE(meterWindow.count(), 1);
        QCOMPARE(meterWindow.first().first().toInt(), 5);

        // At levels 1 and 255, Configure is listed but disabled, so the editor count stays at
        // three.
        for (int level : {1, 255}) {
            p.site->setAccessLevel(level);
            QMenu *without = channelMenu(p, p.panel->MeterObj(3));
            QVERIFY(without);
            QVERIFY(!entry(*without, QStringLiteral("Configure..."))->isEnabled());
            without->close();
        }
        QCOMPARE(editor.count(), 3);
    }

    void retainOnDisconnect_data()
    {
        QTest::addColumn<bool>("retain");
        QTest::newRow("cleared") << false;
        QTest::newRow("retained") << true;
    }

    void retainOnDisconnect()
    {
        QFETCH(bool, retain);
        Panel p;
        p.panel->SetGUIControls(true, false);
        MeterDial &dial = p.panel->MeterObj(1);
        dial.setMeterValue(7.5f);
        dial.setMtrTriggerAlarm(2);
        p.panel->LEDObj(1).setLEDStatus(true);
        p.panel->RelayObj(1).setRelayLowerState(true);
        // Without retain, the value drops to 0, the trigger alarm to 255, and the lamp and relay
        // to off; with retain, all of them stay. In both cases the dial goes offline and drawing
        // is not left paused.
        p.panel->SetGUIControls(false, retain);
        QVERIFY(!dial.online());
        QCOMPARE(dial.MeterValue(), retain ? 7.5f : 0.0f);
        QCOMPARE(dial.mtrTriggerAlarm(), retain ? 2 : 255);
        QCOMPARE(p.panel->LEDObj(1).LEDStatus(), retain);
        QCOMPARE(p.panel->RelayObj(1).RelayLowerState(), retain);
        QVERIFY(!p.home.program->DrawingPaused);
    }

    void connectedSiteAgainstTheSimulator()
    {
        // Starts a simulated unit with one expansion chassis, which the panel must show as a
        // second tab.
        SiteWithSim s({QStringLiteral("--expansions"), QStringLiteral("1")});
        QVERIFY2(s.started, qPrintable(s.sim.output()));
        // With retain off, the final disconnect must zero the dial; with onboard silence on, the
        // silence indicator must show.
        s.record().RetainDataOnDiscon = false;
        s.record().onBoardSilOn = true;
        SitePanel panel(s.program(), *s.site);
        panel.resize(1100, 640);
        panel.show();
        QSignalSpy logNow(&panel, &SitePanel::logNowClicked);
        QVERIFY(s.site->Connect());
        // waitFor keeps checking the condition while events run, and the second tab appears only
        // once the connected unit's expansion count arrives.
        QVERIFY(s.waitFor([&] { return panel.tabCount() == 2; }));
        QCOMPARE(panel.tabCaption(1), QStringLiteral("Channels 9-16"));
        QCOMPARE(panel.connectLabel(1).text(), s.site->connectLabel());
        QCOMPARE(panel.connectButton(0).text(), s.site->connectButtonCaption());
        QVERIFY(panel.MeterObj(0).online());

        // The console's meter 2 and status 3 are indices 1 and 2 on the panel.
        QCOMPARE(s.sim.console(QStringLiteral("meter 2 7.25")), QStringLiteral("ok"));
        QCOMPARE(s.sim.console(QStringLiteral("status 3 on")), QStringLiteral("ok"));
        QVERIFY(s.waitFor([&] { return panel.MeterObj(1).MeterValue() == 7.25f && panel.LEDObj(2).LEDStatus(); }));
        QVERIFY(s.waitFor([&] { return panel.unitTimeLabel().text().startsWith(QLatin1String("Unit's Date/Time: ")); }));
        QCOMPARE(panel.unitTimeLabel().text(), s.site->unitTimeLabel());
        QVERIFY(panel.temperatureLabel().isVisibleTo(&panel));
        QVERIFY(s.waitFor([&] {
            return !s.site->temperatureLabel().isEmpty() && panel.temperatureLabel().text() == s.site->temperatureLabel();
        }));
        QVERIFY(panel.silenceShown());
        // The silence state may be unknown, in which case the label reads Not Connected. Otherwise
        // red marks silence on and green marks it off.
        if (const std::optional<bool> silence = s.site->silence()) {
            QCOMPARE(panel.silenceLabel().text(), s.site->silenceText());
            QCOMPARE(panel.silenceColour(), *silence ? QColor(255, 0, 0) : QColor(0, 255, 0));
        } else {
            QCOMPARE(panel.silenceLabel().text(), QStringLiteral("Not Connected"));
        }

        // A press on the raise button closes the unit's relay while it is held; the lamp follows.
        const QPushButton &raise = panel.RelayObj(0).button(Relays::Raise);
        auto *button = const_cast<QPushButton *>(&raise);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(s.waitFor([&] { return s.sim.channel(0).value(QStringLiteral("raise")).toBool(); }));
        QVERIFY(s.waitFor([&] { return panel.RelayObj(0).RelayRaiseState(); }));
        QCOMPARE(panel.RelayObj(0).lampPicture(Relays::Raise), 4);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(s.waitFor([&] { return !s.sim.channel(0).value(QStringLiteral("raise")).toBool(); }));
        QVERIFY(s.waitFor([&] { return !panel.RelayObj(0).RelayRaiseState(); }));

        if (panel.logNowButton(0).isEnabled()) {
            const_cast<QPushButton &>(panel.logNowButton(0)).click();
            QCOMPARE(logNow.count(), 1);
        }

        // A connected 16-channel site, for a person to look at.
        panel.SelectChannelsTab(0);
        QTest::qWait(50);
        const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sitepanel.png"));
        QVERIFY(panel.grab().save(file));

        // Disconnecting takes the dial offline, zeroes it because retain is off, and sets the time
        // label to Not Connected.
        s.site->Disconnect();
        QVERIFY(s.waitFor([&] { return !panel.MeterObj(1).online(); }));
        QCOMPARE(panel.MeterObj(1).MeterValue(), 0.0f);
        QCOMPARE(panel.unitTimeLabel().text(), QStringLiteral("Unit's Date/Time: Not Connected"));
    }
};

KORVO_TEST(SitePanelTest)
#include "tst_sitepanel.moc"
