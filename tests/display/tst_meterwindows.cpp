#include "LEDs.h"
#include "MeterDial.h"
#include "MeterWindowLayout.h"
#include "Relays.h"
#include "SEEPromImage.h"
#include "TempHome.h"
#include "TestRegistry.h"
#include "Sparkline.h"
#include "TestSites.h"
#include "frmMeter.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

// A channel's own window: one per channel and site, opened from the panel, laid out at any size,
// filled with what the panel shows, and gone from its slot when closed.
class MeterWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void layoutAtAChosenSize()
    {
        TempHome home;
        TestSites sites(*home.program);
        sites.addSite();
        SitePanel &panel = sites.panel(0);
        // 400 x 300 pixels, given in twips.
        panel.CreateMeterDLG(2, true, 1500, 750, 6000, 4500);
        frmMeter *w = panel.dlgMeterObj(2);
        QVERIFY(w);
        QCOMPARE(w->size(), QSize(400, 300));
        QCOMPARE(w->pos(), QPoint(100, 50));
        // The dial's column keeps a strip at its foot for the line of the last minutes.
        QCOMPARE(w->MeterObj().geometry(), QRect(0, 0, 211, 245));
        QCOMPARE(w->SparklineObj().geometry(), QRect(0, 252, 211, 48));
        QCOMPARE(w->LEDObj().geometry(), QRect(218, 0, 182, 131));
        QCOMPARE(w->RelayObj().geometry(), QRect(218, 138, 182, 162));
        const MeterWindowLayout l = MeterWindowLayout::compute(QSize(800, 200));
        QCOMPARE(l.dial, QRect(0, 0, 421, 161));
        QCOMPARE(l.sparkline, QRect(0, 168, 421, 32));
        QCOMPARE(l.relays.top(), l.led.bottom() + 1 + 7);

        QCOMPARE(w->ChannelIndex, 2);
        QCOMPARE(w->ParentSiteIndex, 0);
        QCOMPARE(w->ParentSiteName, QStringLiteral("Site_1"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Site_1 (Meter 3)"));
        QVERIFY(w->windowFlags().testFlag(Qt::Tool));
        QVERIFY(!w->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
        QCOMPARE(w->palette().color(QPalette::Window), QColor(208, 224, 255));
        QCOMPARE(w->font().family(), QStringLiteral("Arial"));
    }

    void oneWindowPerChannel()
    {
        TempHome home;
        TestSites sites(*home.program);
        sites.addSite();
        SitePanel &panel = sites.panel(0);
        panel.show();
        QTest::mouseDClick(&panel.MeterObj(3), Qt::LeftButton, {}, QPoint(20, 20));
        QPointer<frmMeter> first = panel.dlgMeterObj(3);
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QTest::mouseDClick(&panel.LEDObj(3), Qt::LeftButton, {}, QPoint(10, 10));
        emit panel.meterWindowRequested(3);
        QCOMPARE(panel.dlgMeterObj(3), first.data());
        QCOMPARE(panel.findChildren<frmMeter *>().size(), 1);

        // Off the screen's top left, it comes back to the given place; a window on screen stays.
        first->move(-400, -200);
        panel.CreateMeterDLG(3, false, 1500, 750);
        QCOMPARE(first->pos(), QPoint(100, 50));
        first->move(30, -10);
        panel.CreateMeterDLG(3, false, 1500, 750);
        QCOMPARE(first->pos(), QPoint(30, 50));

        // Show-only opens nothing, and neither does a channel the panel does not show.
        panel.CreateMeterDLG(4, false);
        panel.CreateMeterDLG(8, true);
        QVERIFY(!panel.dlgMeterObj(4));
        QVERIFY(!panel.dlgMeterObj(8));

        first->close();
        QVERIFY(!panel.dlgMeterObj(3));
        QTRY_VERIFY(first.isNull());
        emit panel.meterWindowRequested(3);
        QVERIFY(panel.dlgMeterObj(3));
        panel.DestroyAllDLGs();
        QVERIFY(!panel.dlgMeterObj(3));
    }

    void windowFollowsThePanel()
    {
        TempHome home;
        TestSites sites(*home.program);
        sites.addSite(1);
        SitePanel &panel = sites.panel(0);
        panel.RelayObj(9).setRelayRaiseSWRestrict(true);
        panel.SetGUIControls(true, false);
        panel.MeterObj(9).setMeterValue(4.5f);
        panel.MeterObj(9).setMtrTriggerAlarm(2);
        panel.CreateMeterDLG(9, true);
        frmMeter *w = panel.dlgMeterObj(9);
        QVERIFY(w);
        // A new window starts with what the panel shows.
        QVERIFY(w->RelayObj().RelayRaiseSWRestrict());
        QVERIFY(!w->RelayObj().button(Relays::Raise).isEnabled());
        QVERIFY(w->RelayObj().button(Relays::Lower).isEnabled());
        QCOMPARE(w->MeterObj().MeterValue(), 4.5f);
        QCOMPARE(w->MeterObj().mtrTriggerAlarm(), 2);
        QVERIFY(w->MeterObj().online());

        // A configuration refresh reaches the window as it reaches the panel.
        home.program->siteData(0).seeprom.MeterLabels[9] = QStringLiteral("Tank level");
        home.program->siteData(0).seeprom.StatusONLabels[9] = QStringLiteral("Full");
        panel.UpdateKorvoGUI();
        QCOMPARE(w->windowTitle(), QStringLiteral("Site_1 (Tank level)"));
        QCOMPARE(w->MeterObj().MeterCaption(), QStringLiteral("Tank level"));
        QCOMPARE(w->LEDObj().ONLabel(), QStringLiteral("Full"));

        // Going offline without retained data clears the window too.
        panel.SetGUIControls(false, false);
        QCOMPARE(w->MeterObj().MeterValue(), 0.0f);
        QCOMPARE(w->MeterObj().mtrTriggerAlarm(), 255);
        QVERIFY(!w->MeterObj().online());

        // Removing the channel's tab closes its window.
        panel.removeExt(0);
        QVERIFY(!panel.dlgMeterObj(9));
    }
};

KORVO_TEST(MeterWindowsTest)
#include "tst_meterwindows.moc"
