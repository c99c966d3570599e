/*
 * Checks MeterDial's rendering at exact pixels: band colours by alarm mode and enables, needle
 * position and clamping, tick spacing on two scales, handling of an inverted scale, panel colours
 * and flashing, readout format, skipped repaints, and the balloon and right-click. The Dial
 * fixture builds and shows a dial, configures it through setAllFields and finds pixels by turning
 * a value into an angle with the dial's own scale and layoutInfo, so the tests follow the layout
 * rather than fixed coordinates. paintCount shows that unchanged input and suppressed drawing
 * cause no repaint.
 */
#include "InstrumentFixture.h"
#include "MeterDial.h"
#include "Program.h"
#include "TestRegistry.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace InstrumentFixture;

namespace {
// The colours the tests expect for bands, ticks and the needle tip; Grey is the band colour when
// the dial is not monitored.
const QColor Green(48, 208, 48), Yellow(208, 208, 48), Red(208, 48, 48), Grey(160, 160, 160), Black(0, 0, 0);

// A 300 x 260 dial on screen, monitored with all four alarms enabled: critical 1 and 11,
// warnings 2 and 10 on a 0 to 12 scale, the needle parked at 3.
struct Dial
{
    explicit Dial(quint8 enables = 0x8F, int mode = 1)
    {
        dial = std::make_unique<MeterDial>(*home.program);
        dial->resize(300, 260);
        dial->show();
        // QVERIFY returns from this constructor only: a failed exposure is recorded, but the
        // calling test goes on with the dial.
        QVERIFY(QTest::qWaitForWindowExposed(dial.get()));
        configure(0, 12, enables, mode);
        dial->setMeterValue(3);
    }
    // Arguments after caption and units: min, max, then critical 1 and 11 and warnings 2 and 10,
    // mode, the flash-on-critical flag, the readout format and the enables.
    void configure(float min, float max, quint8 enables, int mode, bool flashC = true)
    {
        dial->setAllFields(QStringLiteral("Meter 1"), QStringLiteral("Volts"), 0, 0, 0, min, max, 1, 11, 2, 10, mode,
                           flashC, true, QStringLiteral("#.000"), enables);
    }
    // The pixel at distance d (in radii) from the hub at the angle of value v.
    QPoint at(double d, float v) const
    {
        const DialLayout &l = dial->layoutInfo();
        return polar(l.cx, l.cy, d * l.radius, dial->scale().valueToAngle(v));
    }
    QColor colourAt(double d, float v) const { return pixel(dial->image(), at(d, v)); }
    // Fill is read at x = 10 and the frame at x = 1; the outermost border at x = 0 is checked
    // separately.
    QColor panelFill() const { return pixel(dial->image(), QPoint(10, dial->layoutInfo().pixelHeight / 2)); }
    QColor panelFrame() const { return pixel(dial->image(), QPoint(1, dial->layoutInfo().pixelHeight / 2)); }

    // home is declared before dial, so the dial is destroyed first and never outlives the program
    // it was built with.
    TempHome home;
    std::unique_ptr<MeterDial> dial;
};
} // namespace

class MeterDialTest : public QObject
{
    Q_OBJECT

private slots:
    void bandColoursByModeAndEnables_data()
    {
        QTest::addColumn<int>("enables");
        QTest::addColumn<int>("mode");
        QTest::addColumn<float>("value");
        QTest::addColumn<QColor>("colour");
        // On the 0 to 12 scale with limits 1, 2, 10 and 11: 6 is green, 10.5 lies between warning
        // 10 and critical 11 so yellow, 11.5 and 0.5 red, 1.5 yellow.
        QTest::newRow("normal range") << 0x8F << 1 << 6.0f << Green;
        QTest::newRow("high warning") << 0x8F << 1 << 10.5f << Yellow;
        QTest::newRow("high critical") << 0x8F << 1 << 11.5f << Red;
        QTest::newRow("low critical") << 0x8F << 1 << 0.5f << Red;
        QTest::newRow("low warning") << 0x8F << 1 << 1.5f << Yellow;
        // With a band's enable cleared its range falls to the next band: 10.5 turns green, and
        // 11.5 shows yellow when only critical is off; mode 2 draws all bands whatever the
        // enables, mode 0 none.
        QTest::newRow("high warning disabled") << 0x80 << 1 << 10.5f << Green;
        QTest::newRow("critical off, warning on: warning shows") << 0x82 << 1 << 11.5f << Yellow;
        QTest::newRow("mode ALL ignores enables") << 0x80 << 2 << 11.5f << Red;
        QTest::newRow("mode DISABLED") << 0x8F << 0 << 11.5f << Green;
        QTest::newRow("not monitored") << 0x0F << 1 << 11.5f << Grey;
    }
    void bandColoursByModeAndEnables()
    {
        QFETCH(int, enables);
        QFETCH(int, mode);
        QFETCH(float, value);
        QFETCH(QColor, colour);
        Dial d(quint8(enables), mode);
        QCOMPARE(d.colourAt(0.9, value), colour);
    }

    void needleTipFollowsTheValue()
    {
        Dial d;
        const QColor needleFill(100, 100, 100);
        // The tip and edges are neutral greys darker than 110, which the light face and coloured
        // bands never match.
        const auto dark = [](const QColor &c) { return c.red() < 110 && c.red() == c.green() && c.green() == c.blue(); };
        // 20 and -4 lie beyond the scale, so a dark tip at their clamped angle shows the needle
        // stops at the ends.
        for (float v : {0.0f, 3.0f, 6.0f, 12.0f, 20.0f, -4.0f}) {
            d.dial->setMeterValue(v);
            const DialLayout &l = d.dial->layoutInfo();
            const float a = d.dial->scale().valueToAngle(v);
            // The edge lines end on the tip pixel; the body is the needle's grey.
            QVERIFY2(dark(pixel(d.dial->image(), polar(l.cx, l.cy, 1.05 * l.radius, a))), qPrintable(QString::number(v)));
            // At half radius the sample may fall on the body's grey or on an edge line, so either
            // passes.
            QVERIFY(near(d.dial->image(), polar(l.cx, l.cy, 0.5 * l.radius, a), needleFill)
                    || dark(pixel(d.dial->image(), polar(l.cx, l.cy, 0.5 * l.radius, a))));
        }
        // Beyond the ends the needle stops at 30 and 150 degrees.
        d.dial->setMeterValue(50);
        const DialLayout &l = d.dial->layoutInfo();
        QVERIFY(dark(pixel(d.dial->image(), polar(l.cx, l.cy, 1.05 * l.radius, 3.14159f / 6))));
        // The hub: lightest up and left of centre, darker at its rim.
        const QColor centre = pixel(d.dial->image(), QPoint(l.cx, l.cy));
        QVERIFY(centre.red() > 80 && centre.red() < 176);
    }

    void ticksOfTheWorkedScales()
    {
        // Mode 0 draws no alarm bands, so the black samples come from ticks alone.
        Dial d(0x80, 0);
        // 0 to 12: short ticks at 2.4, 4.8, 7.2 and 9.6, nothing between.
        for (float v : {2.4f, 4.8f, 7.2f, 9.6f}) {
            QVERIFY2(near(d.dial->image(), d.at(0.825, v), Black), qPrintable(QString::number(v)));
            QVERIFY(!near(d.dial->image(), d.at(0.875, v), Black));
        }
        for (float v : {1.2f, 3.6f, 6.0f, 8.4f, 10.8f})
            QVERIFY(!near(d.dial->image(), d.at(0.825, v), Black));

        // -10 to 10: every 2, the tick at 0 twice as long.
        d.configure(-10, 10, 0x80, 0);
        // The needle is parked at -9.5, off every sampled tick angle from -8 to 8, so it cannot
        // darken a sample.
        d.dial->setMeterValue(-9.5f);
        for (int v = -8; v <= 8; v += 2) {
            QVERIFY2(near(d.dial->image(), d.at(0.825, float(v)), Black), qPrintable(QString::number(v)));
            // Only the tick at 0 reaches 0.88 radius, being twice as long.
            QCOMPARE(near(d.dial->image(), d.at(0.88, float(v)), Black), v == 0);
        }
        for (int v = -7; v <= 7; v += 2)
            QVERIFY(!near(d.dial->image(), d.at(0.825, float(v)), Black));
    }

    void invalidScaleIsDrawnNotStored()
    {
        Dial d;
        const int paints = d.dial->paintCount();
        // MIN above MAX is stored without a repaint; the next value change paints red marks
        // instead of the face and bands.
        d.dial->setMeterMIN(20); // above MAX: stored, no repaint
        QCOMPARE(d.dial->MeterMIN(), 20.0f);
        QCOMPARE(d.dial->paintCount(), paints);
        QCOMPARE(count(d.dial->image(), QColor(255, 0, 0)), 0);
        d.dial->setMeterValue(5);
        QVERIFY(count(d.dial->image(), QColor(255, 0, 0)) > 0);
        QCOMPARE(count(d.dial->image(), QColor(240, 240, 248)), 0); // no face
        QCOMPARE(count(d.dial->image(), Green), 0);                 // no bands

        // setAllFields refuses an inverted scale but takes the rest.
        Dial e;
        // MIN 30 above MAX 5 is refused, leaving 0 to 12, while caption, units and format "0.0"
        // apply: the parked 3 reads "3.0 Feet".
        e.dial->setAllFields(QStringLiteral("Tank"), QStringLiteral("Feet"), 0, 0, 0, 30, 5, 1, 11, 2, 10, 1, true,
                             true, QStringLiteral("0.0"), 0x8F);
        QCOMPARE(e.dial->MeterMIN(), 0.0f);
        QCOMPARE(e.dial->MeterMAX(), 12.0f);
        QCOMPARE(e.dial->MeterCaption(), QStringLiteral("Tank"));
        QCOMPARE(e.dial->readoutText(), QStringLiteral("3.0 Feet"));
    }

    void statePanelOnlineAndOffline()
    {
        Dial d;
        QCOMPARE(d.panelFill(), QColor(232, 240, 255));
        QCOMPARE(d.panelFrame(), QColor(32, 32, 144));
        QCOMPARE(pixel(d.dial->image(), QPoint(0, d.dial->layoutInfo().pixelHeight / 2)), QColor(80, 80, 80));
        QCOMPARE(d.dial->readout().palette().color(QPalette::WindowText), QColor(160, 160, 160));
        d.dial->setOnline(true);
        QCOMPARE(d.panelFill(), QColor(240, 255, 240));
        QCOMPARE(d.panelFrame(), QColor(48, 192, 48));
        QCOMPARE(pixel(d.dial->image(), QPoint(0, d.dial->layoutInfo().pixelHeight / 2)), QColor(32, 144, 32));
        QCOMPARE(d.dial->readout().palette().color(QPalette::WindowText), QColor(0, 255, 0));

        // Enables 0x0F make the panel grey and stop flashing whatever the alarm values.
        d.configure(0, 12, 0x0F, 1); // not monitored: grey, whatever the alarm says
        d.dial->setMtrActiveAlarm(2);
        d.dial->setMtrTriggerAlarm(3);
        QCOMPARE(d.panelFill(), QColor(224, 224, 224));
        QVERIFY(!d.dial->flashTimerActive());
    }

    void criticalAlarmFlashesWithTheFlashFlag()
    {
        Dial d;
        d.dial->setOnline(true);
        d.dial->setMtrActiveAlarm(2);
        d.dial->setMtrTriggerAlarm(4);
        QVERIFY(d.dial->flashTimerActive());
        // The fill alternates between pink and the online fill each tick, so two ticks bring back
        // the first colour; which comes first is open.
        const QColor first = d.panelFill();
        d.dial->flashTick();
        const QColor second = d.panelFill();
        d.dial->flashTick();
        QCOMPARE(d.panelFill(), first);
        QVERIFY(first != second);
        QVERIFY((first == QColor(255, 160, 160) && second == QColor(240, 255, 240))
                || (second == QColor(255, 160, 160) && first == QColor(240, 255, 240)));

        d.configure(0, 12, 0x8F, 1, false); // flash on critical off: the timer stops
        QVERIFY(!d.dial->flashTimerActive());

        // A warning that is active but did not just trip shows steadily.
        Dial w;
        w.dial->setOnline(true);
        w.dial->setMtrActiveAlarm(5);
        QCOMPARE(w.panelFill(), QColor(255, 255, 128));
        w.dial->flashTick();
        QCOMPARE(w.panelFill(), QColor(255, 255, 128));
        w.dial->setOnline(false);
        QVERIFY(!w.dial->flashTimerActive());
    }

    void readoutAndRepaintEconomy()
    {
        Dial d;
        d.dial->setMeterValue(12.34f);
        // Format "#.000" drops a leading zero, so 0.5 reads ".500".
        QCOMPARE(d.dial->readout().text(), QStringLiteral("12.300 Volts"));
        d.dial->setMeterValue(0.5f);
        QCOMPARE(d.dial->readout().text(), QStringLiteral(".500 Volts"));

        // The same value, the same configuration and an unchanged offline state must each skip the
        // repaint.
        const int paints = d.dial->paintCount();
        d.dial->setMeterValue(0.5f);
        d.configure(0, 12, 0x8F, 1);
        d.dial->setOnline(false);
        QCOMPARE(d.dial->paintCount(), paints);

        // A hidden tab's dial does not paint; showing it paints once.
        d.dial->setDrawEnable(false);
        d.dial->setMeterValue(7);
        d.dial->setMeterCaption(QStringLiteral("Other"));
        QCOMPARE(d.dial->paintCount(), paints);
        d.dial->setDrawEnable(true);
        QCOMPARE(d.dial->paintCount(), paints + 1);

        // Paused drawing and an open popup menu paint nothing either.
        d.home.program->PopupMenuShowing = true;
        d.dial->setMeterValue(8);
        d.home.program->PopupMenuShowing = false;
        d.home.program->DrawingPaused = true;
        d.dial->setMeterValue(9);
        d.home.program->DrawingPaused = false;
        QCOMPARE(d.dial->paintCount(), paints + 1);
    }

    void balloonAndIndicators()
    {
        Dial d;
        d.dial->DisplayInfo({true, false, true, false}, {}, QStringLiteral("Low Warning: 2.000"));
        QCOMPARE(d.dial->indicator(1).toolTip(), QStringLiteral("High Warning"));
        QCOMPARE(d.dial->indicator(3).toolTip(), QStringLiteral("High Critical"));
        QCOMPARE(d.dial->readout().toolTip(), QStringLiteral("Current Meter Reading"));
        // A left press inside the dial shows a balloon titled with the caption and holding the
        // text given to DisplayInfo.
        QTest::mousePress(d.dial.get(), Qt::LeftButton, {}, QPoint(150, 100));
        QVERIFY(d.dial->balloonShown());
        QCOMPARE(d.dial->balloonTitle(), QStringLiteral("Meter 1"));
        QCOMPARE(d.dial->balloonText(), QStringLiteral("Low Warning: 2.000"));
        QTest::mouseRelease(d.dial.get(), Qt::LeftButton, {}, QPoint(150, 100));

        QSignalSpy right(d.dial.get(), &MeterDial::RightClick);
        QTest::mouseClick(d.dial.get(), Qt::RightButton, {}, QPoint(150, 100));
        QCOMPARE(right.count(), 1);
    }
};

KORVO_TEST(MeterDialTest)
#include "tst_meterdial.moc"
