/*
 * Drives the LEDs and Relays instrument widgets on screen and checks, through their test
 * accessors, which lamp picture they show, the colours of their rendered image, the flash timer,
 * button captions and tooltips, the restriction frames and the events a press raises. Each slot
 * makes its own TempHome and fresh widgets, so no state carries from one slot to the next. The
 * last slot feeds InstrumentVisibility's rules into unshown widgets and checks that a hidden LED
 * skips painting. Colours are compared at exact pixels, so any change to the drawing changes these
 * expectations.
 */
#include "InstrumentFixture.h"
#include "InstrumentVisibility.h"
#include "LEDs.h"
#include "LampPictures.h"
#include "Relays.h"
#include "TestRegistry.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace InstrumentFixture;

namespace {
// Creates, sizes and shows a W for the program, then waits until its window is exposed so the
// first paint has happened. On timeout it returns null, which each caller turns into a failed
// QVERIFY rather than a null dereference.
template<typename W>
std::unique_ptr<W> shown(Program &program, QSize size)
{
    auto w = std::make_unique<W>(program);
    w->resize(size);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    return w;
}

// Samples five pixels in from the left edge at half height, the point these tests read as the
// state fill (offline, online or alarm colour) of either widget.
QColor fill(const QWidget &w, const QImage &image)
{
    return pixel(image, QPoint(5, w.height() / 2));
}
} // namespace

class LedsRelaysTest : public QObject
{
    Q_OBJECT

private slots:
    void lampFollowsStatusAndColours()
    {
        TempHome home;
        auto led = shown<LEDs>(*home.program, QSize(120, 200));
        QVERIFY(led);
        QCOMPARE(led->shownLamp(), 6); // OFF: blue
        QCOMPARE(led->lamp().pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 LampPictures::lamp(6));
        // The paint count is taken so that setting the status the LED already has (OFF) can be
        // shown to cause no repaint.
        const int paints = led->paintCount();
        led->setLEDStatus(false);
        QCOMPARE(led->paintCount(), paints);
        led->setLEDStatus(true);
        QCOMPARE(led->shownLamp(), 4);
        QVERIFY(count(led->image(), QColor(64, 160, 64)) > 0); // "ON" in green
        QVERIFY(led->setONColor(1));
        QCOMPARE(led->shownLamp(), 1);
        QVERIFY(led->setONColor(0)); // the default, green
        QCOMPARE(led->shownLamp(), 4);
        // An out-of-range OFF colour is refused and the old one kept; 0 is accepted and leaves
        // OFFColor at 6, as setONColor(0) gives back the default green lamp 4.
        QVERIFY(!led->setOFFColor(10));
        QCOMPARE(led->OFFColor(), 6);
        QVERIFY(led->setOFFColor(0));
        QCOMPARE(led->OFFColor(), 6);
        led->setLEDStatus(false);
        QCOMPARE(count(led->image(), QColor(64, 160, 64)), 0);
    }

    void ledAlarmStatesAndFlashing()
    {
        TempHome home;
        auto led = shown<LEDs>(*home.program, QSize(120, 200));
        QVERIFY(led);
        QCOMPARE(fill(*led, led->image()), QColor(232, 240, 255)); // offline normal
        led->setOnline(true);
        QCOMPARE(fill(*led, led->image()), QColor(240, 255, 240));

        // Active alarm 9 with no trigger gives steady yellow: the flash timer runs, but a tick
        // leaves displayState at 4.
        led->setLedActiveAlarm(9); // warning, not just tripped: steady
        QCOMPARE(fill(*led, led->image()), QColor(255, 255, 128));
        QVERIFY(led->flashTimerActive());
        led->flashTick();
        QCOMPARE(led->displayState(), 4);

        // With active and trigger both 10 each tick swaps the state between 3 and 1; the starting
        // phase is not fixed, so either order passes.
        led->setLedActiveAlarm(10);
        led->setLedTriggerAlarm(10);
        const int first = led->displayState();
        led->flashTick();
        const int second = led->displayState();
        QVERIFY((first == 3 && second == 1) || (first == 1 && second == 3));
        // Clearing the flash flag stops the timer and holds whichever of the two states was
        // showing.
        led->setLEDAlarms(0x80, 0, false, true); // no flashing on critical
        QVERIFY(!led->flashTimerActive());
        const int held = led->displayState();
        QVERIFY(held == 3 || held == 1);

        led->setLEDAlarms(0x00, 0, true, true); // not monitored: grey, never flashes
        QCOMPARE(led->displayState(), 0);
        QCOMPARE(fill(*led, led->image()), QColor(224, 224, 224));
        QVERIFY(!led->flashTimerActive());

        // The timer runs only while online: going offline stops it even with a flashing critical
        // alarm.
        led->setLEDAlarms(0x80, 0, true, true);
        QVERIFY(led->flashTimerActive());
        led->setOnline(false);
        QVERIFY(!led->flashTimerActive());

        led->DisplayInfo({true, false, true}, {}, QStringLiteral("Input 1"));
        QCOMPARE(led->indicator(0).toolTip(), QStringLiteral("Polarity"));
        QCOMPARE(led->indicator(2).toolTip(), QStringLiteral("Status Critical"));
        QCOMPARE(led->lamp().toolTip(), QStringLiteral("Current LED Status"));
    }

    void relayCaptionsLampsAndRestrictions()
    {
        TempHome home;
        auto relays = shown<Relays>(*home.program, QSize(200, 130));
        QVERIFY(relays);
        QCOMPARE(relays->button(0).text(), QStringLiteral("Raise"));
        QCOMPARE(relays->button(1).text(), QStringLiteral("Lower"));
        QCOMPARE(relays->button(0).toolTip(), QStringLiteral("Operate Raise Relay"));
        // The Raise lamp shows picture 9 while open and 4 once its state is set.
        QCOMPARE(relays->lampPicture(0), 9);
        relays->setRelayRaiseState(true);
        QCOMPARE(relays->lampPicture(0), 4);

        // With latching on, the caption names the action the next press takes, so a closed relay
        // shows the OFF label.
        relays->setLatchedRelayRaiseONLabel(QStringLiteral("Pump On"));
        relays->setLatchedRelayRaiseOFFLabel(QStringLiteral("Pump Off"));
        relays->setRelayLatchRaise(true);
        QCOMPARE(relays->button(0).text(), QStringLiteral("Pump Off")); // closed: the next press opens
        relays->setRelayRaiseState(false);
        QCOMPARE(relays->button(0).text(), QStringLiteral("Pump On"));

        // The software restriction draws a yellow frame and the hardware one a red frame over it;
        // the button is enabled only once both are cleared, and the frame hides only then.
        relays->setRelayRaiseSWRestrict(true);
        QVERIFY(relays->restrictFrame(0).isVisible());
        QVERIFY(relays->restrictFrame(0).styleSheet().contains(QStringLiteral("rgb(208, 208, 48)")));
        QVERIFY(!relays->RelayRaiseEnable());
        relays->setRelayRaiseHWRestrict(true);
        QVERIFY(relays->restrictFrame(0).styleSheet().contains(QStringLiteral("rgb(208, 48, 48)")));
        relays->setRelayRaiseSWRestrict(false);
        QVERIFY(!relays->RelayRaiseEnable()); // still bound by the unit
        QVERIFY(relays->restrictFrame(0).isVisible());
        relays->setRelayRaiseHWRestrict(false);
        QVERIFY(relays->RelayRaiseEnable());
        QVERIFY(!relays->restrictFrame(0).isVisible());
        QVERIFY(!relays->restrictFrame(1).isVisible());

        QVERIFY(!relays->tiedShown());
        relays->setRelaysTied(true);
        QVERIFY(relays->tiedShown());

        QCOMPARE(fill(*relays, relays->image()), QColor(232, 240, 255));
        relays->setOnline(true);
        QCOMPARE(fill(*relays, relays->image()), QColor(240, 255, 240));
    }

    void relayPressesRaiseTheirEvents()
    {
        TempHome home;
        auto relays = shown<Relays>(*home.program, QSize(200, 130));
        QVERIFY(relays);
        QSignalSpy down(relays.get(), &Relays::MouseDown);
        QSignalSpy up(relays.get(), &Relays::MouseUp);
        QSignalSpy click(relays.get(), &Relays::LeftClick);
        // button() returns a const reference, so the cast is needed to send clicks to it.
        auto *lower = const_cast<QPushButton *>(&relays->button(1));
        // Ctrl-click on Lower (index 1) must give one MouseDown with {1, 2, 255}, one MouseUp and
        // one LeftClick.
        QTest::mouseClick(lower, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(down.count(), 1);
        QCOMPARE(down.at(0), (QVariantList{1, 2, 255}));
        QCOMPARE(up.count(), 1);
        QCOMPARE(click.count(), 1);

        // A latching button reports its shown state and raises no release.
        relays->setRelayLatchLower(true);
        // Latched and closed, a press reports {1, 0, 1} and no MouseUp follows.
        relays->setRelayLowerState(true);
        QTest::mouseClick(lower, Qt::LeftButton);
        QCOMPARE(down.at(1), (QVariantList{1, 0, 1}));
        QCOMPARE(up.count(), 1);

        // A script's timed press: down, wait, up.
        relays->RelayRaise(20);
        QCOMPARE(down.at(2), (QVariantList{0, 0, 255}));
        QCOMPARE(up.count(), 2);
        QCOMPARE(up.at(1), (QVariantList{0}));

        // A restricted button cannot be pressed.
        relays->setRelayLowerSWRestrict(true);
        // A restricted button emits nothing: MouseDown stays at three.
        QTest::mouseClick(lower, Qt::LeftButton);
        QCOMPARE(down.count(), 3);
    }

    void hardwareIdentityHidesRelaysAndLamps()
    {
        TempHome home;
        // With hwid 0 everything shows; with 8 the Raise button and its lamp hide, the relay panel
        // shows only for c below 6 and the LED only for c below 5, while the Lower lamp always
        // shows.
        for (int hwid : {0, 8}) {
            for (int c : {0, 4, 5, 6, 12}) {
                Relays relays(*home.program);
                LEDs led(*home.program);
                relays.setVisible(InstrumentVisibility::relayControlShown(hwid, c));
                relays.setRelayRaiseVisible(InstrumentVisibility::raiseButtonShown(hwid, c));
                led.setVisible(InstrumentVisibility::statusShown(hwid, c));
                QCOMPARE(relays.RelayRaiseVisible(), hwid == 0);
                // isVisibleTo judges the lamps relative to the relays widget, whatever that
                // widget's own visibility.
                QCOMPARE(relays.stateLamp(0).isVisibleTo(&relays), hwid == 0);
                QVERIFY(relays.stateLamp(1).isVisibleTo(&relays));
                QCOMPARE(relays.isVisible(), hwid == 0 || c < 6);
                QCOMPARE(led.isVisible(), hwid == 0 || c < 5);
                // Hidden instruments draw nothing.
                if (!led.isVisible()) {
                    // A hidden LED's status change must leave paintCount at 0.
                    led.setLEDStatus(true);
                    QCOMPARE(led.paintCount(), 0);
                }
            }
        }
    }
};

KORVO_TEST(LedsRelaysTest)
#include "tst_ledsrelays.moc"
