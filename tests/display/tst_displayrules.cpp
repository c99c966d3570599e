/*
 * Checks the display rules the instruments draw from, each as plain values without widgets.
 * DialScale turns a value into a needle angle and its scale into ticks, end labels and coloured
 * bands. DisplayState picks the next alarm state and the panel and readout colours.
 * RelayButtonRules gives a relay button's caption and frame, and LampColour and
 * InstrumentVisibility resolve lamp colours and which controls a layout shows.
 */
#include "DialScale.h"
#include "DisplayState.h"
#include "InstrumentVisibility.h"
#include "LampColour.h"
#include "RelayButtonRules.h"
#include "TestRegistry.h"

#include <QTest>
#include <cmath>

// Lets Rgb be held in a QVariant, as Qt's meta-type system requires for a custom type.
Q_DECLARE_METATYPE(Rgb)

class DisplayRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void valueToAngle()
    {
        DialScale s;
        // The default scale runs 0 to 12: its top maps to π/6, and values above are held there.
        QCOMPARE(s.valueToAngle(12), DialScale::Pi / 6);
        QCOMPARE(s.valueToAngle(99), DialScale::Pi / 6);
        // Zero and values below it map to 5π/6, the other end.
        QCOMPARE(s.valueToAngle(0), 5 * DialScale::Pi / 6);
        QCOMPARE(s.valueToAngle(-5), 5 * DialScale::Pi / 6);
        QCOMPARE(s.valueToAngle(6), DialScale::Pi / 2);
        // The single-precision PI, not the full constant.
        QCOMPARE(s.valueToAngle(3), float(3.14159f / 6 + (2 * 3.14159f / 3) * 0.75f));
        // With equal ends there is no span, so any value sits at π/2.
        s.min = 5;
        s.max = 5;
        QCOMPARE(s.valueToAngle(1), DialScale::Pi / 2);
    }

    void ticksOfTheWorkedScales()
    {
        DialScale s;
        std::vector<float> values;
        // On 0 to 12 the ticks fall at fifths, 2.4 to 9.6, with neither end.
        for (const auto &t : s.ticks()) {
            values.push_back(t.value);
            QVERIFY(!t.isZero);
        }
        QCOMPARE(values.size(), size_t(4));
        const float expected[] = {2.4f, 4.8f, 7.2f, 9.6f};
        for (size_t i = 0; i < 4; ++i)
            QVERIFY(std::fabs(values[i] - expected[i]) < 1e-4f);

        // From -10 to 10 they step by 2 from -8 to 8, nine in all, and only 0 is flagged.
        s.min = -10;
        s.max = 10;
        const auto ticks = s.ticks();
        QCOMPARE(ticks.size(), size_t(9));
        for (size_t i = 0; i < ticks.size(); ++i) {
            QCOMPARE(ticks[i].value, -8.0f + 2.0f * float(i));
            QCOMPARE(ticks[i].isZero, ticks[i].value == 0.0f);
        }
        s.max = -20; // inverted: nothing
        QVERIFY(s.ticks().empty());
        // An inverted scale labels its low end invalid and leaves the high end blank.
        QCOMPARE(s.minLabel(), QStringLiteral("Invalid Scale"));
        QCOMPARE(s.maxLabel(), QString());
    }

    void endLabelsFollowMagnitude()
    {
        DialScale s;
        s.min = -150;
        s.max = 12.5;
        // Decimals shrink as magnitude grows: -150 has none, 12.5 one, 3 two.
        QCOMPARE(s.minLabel(), QStringLiteral("-150"));
        QCOMPARE(s.maxLabel(), QStringLiteral("12.5"));
        s.max = 3;
        QCOMPARE(s.maxLabel(), QStringLiteral("3.00"));
    }

    void bandsByModeAndEnableBits()
    {
        using namespace InstrumentColours;
        DialScale s;
        s.warningLow = 2;
        s.warningHigh = 10;
        s.criticalLow = 1;
        s.criticalHigh = 11;

        s.alarmEnables = 0; // not monitored
        auto b = s.bands();
        QCOMPARE(b.size(), size_t(1));
        QCOMPARE(b[0].colour, Grey);

        // ModeDisabled gives one green band over the whole scale.
        s.alarmEnables = 0x80;
        s.displayMode = DialScale::ModeDisabled;
        b = s.bands();
        QCOMPARE(b.size(), size_t(1));
        QCOMPARE(b[0].colour, Green);

        // Active mode, only the high warning enabled: high warning yellow, no high critical
        // band (the warning's yellow shows there), low side all green.
        s.displayMode = DialScale::ModeActive;
        s.alarmEnables = 0x80 | DialScale::HighWarningBit;
        b = s.bands();
        // The last band, 0 to the low critical 1, is green because no low alarm is enabled.
        QCOMPARE(b.size(), size_t(4));
        QCOMPARE(b[1].colour, Yellow);
        QCOMPARE(b[2].colour, Green);
        QCOMPARE(b[3].from, 0.0f);
        QCOMPARE(b[3].to, 1.0f);
        QCOMPARE(b[3].colour, Green);

        // Mode ALL shows every band whatever the enable bits.
        s.displayMode = DialScale::ModeAll;
        s.alarmEnables = 0x80;
        b = s.bands();
        // Mode ALL gives all five bands, both critical bands red.
        QCOMPARE(b.size(), size_t(5));
        QCOMPARE(b[3].colour, Red);
        QCOMPARE(b[4].colour, Red);

        // Inverted critical thresholds: the high one is raised to the low one.
        s.criticalLow = 9;
        s.criticalHigh = 4;
        b = s.bands();
        // bands() changes the scale itself: criticalHigh reads 9 afterwards.
        QCOMPARE(s.criticalHigh, 9.0f);
        QCOMPARE(b[3].from, 9.0f);
    }

    void displayStateTogglesOnlyForTrippedOnlineAlarms()
    {
        using D = DisplayState;
        D::Inputs in;
        in.online = true;
        in.active = 2;
        in.trigger = 3;
        // With dial codes, active 2 and trigger 3 flip the state between Normal and Critical on
        // each call.
        QCOMPARE(D::next(D::DialCodes, in, D::Normal), D::Critical);
        QCOMPARE(D::next(D::DialCodes, in, D::Critical), D::Normal);
        QVERIFY(D::flashing(D::DialCodes, in));
        // With flashCritical off, the same inputs no longer flash.
        in.flashCritical = false;
        QVERIFY(!D::flashing(D::DialCodes, in));
        in.trigger = 255; // active but not just tripped: steady
        QCOMPARE(D::next(D::DialCodes, in, D::Critical), D::Critical);
        // Active 5 tripped by 7 flips a Warning to Normal.
        in.active = 5;
        in.trigger = 7;
        QCOMPARE(D::next(D::DialCodes, in, D::Warning), D::Normal);
        // Offline keeps the state as it was and never flashes.
        in.online = false;
        QCOMPARE(D::next(D::DialCodes, in, D::Warning), D::Warning);
        QVERIFY(!D::flashing(D::DialCodes, in));
        in.online = true;
        // An unmonitored input gives Disabled whatever the codes.
        in.monitored = false;
        QCOMPARE(D::next(D::DialCodes, in, D::Warning), D::Disabled);
        QVERIFY(!D::flashing(D::DialCodes, in));

        // LED codes read the numbers their own way: active 9 untripped is a steady warning, and 10
        // tripped is critical.
        D::Inputs led;
        led.online = true;
        led.active = 9;
        QCOMPARE(D::next(D::LedCodes, led, D::Normal), D::Warning); // trigger 255: steady warning
        led.trigger = 9;
        QCOMPARE(D::next(D::LedCodes, led, D::Warning), D::Normal);
        led.active = 10;
        led.trigger = 10;
        QCOMPARE(D::next(D::LedCodes, led, D::Normal), D::Critical);
    }

    void panelColours()
    {
        using D = DisplayState;
        // Fill, frame and border are separate colours chosen by state and the flag.
        QCOMPARE(D::panel(D::Normal, true).fill, (Rgb{240, 255, 240}));
        QCOMPARE(D::panel(D::Normal, true).frame, (Rgb{48, 192, 48}));
        QCOMPARE(D::panel(D::Normal, false).fill, (Rgb{232, 240, 255}));
        QCOMPARE(D::panel(D::Critical, false).fill, (Rgb{255, 160, 160}));
        QCOMPARE(D::panel(D::Critical, false).frame, (Rgb{32, 32, 144}));
        QCOMPARE(D::panel(D::Warning, false).border, (Rgb{80, 80, 80}));
        QCOMPARE(D::readoutColour(D::Normal, true), (Rgb{0, 255, 0}));
        QCOMPARE(D::readoutColour(D::Critical, false), (Rgb{160, 160, 160}));
    }

    void relayButtonRules()
    {
        using namespace RelayButtonRules;
        const QString m = QStringLiteral("Raise"), on = QStringLiteral("Start"), off = QStringLiteral("Stop");
        // With the first flag false the first caption is used whatever the second; otherwise the
        // second flag picks start or stop.
        QCOMPARE(caption(false, true, m, on, off), m);
        QCOMPARE(caption(true, false, m, on, off), on);
        QCOMPARE(caption(true, true, m, on, off), off);

        // Enabled without a frame only with the first flag alone; the second adds a yellow frame
        // and disables, and the third with it turns the frame red.
        QVERIFY(enabling(true, false, false).enabled);
        QVERIFY(!enabling(true, false, false).frameVisible);
        QVERIFY(!enabling(false, false, false).enabled);
        const Enabling sw = enabling(true, true, false);
        QVERIFY(sw.frameVisible && !sw.enabled);
        QCOMPARE(sw.frameColour, InstrumentColours::Yellow);
        const Enabling both = enabling(true, true, true);
        QVERIFY(both.frameVisible && !both.enabled);
        QCOMPARE(both.frameColour, InstrumentColours::Red);
    }

    void lampColoursAndHardwareLayout()
    {
        // Colour 0 falls back to the default passed; 9 is kept, while 10 and -1 give none.
        QCOMPARE(LampColour::resolve(0, LampColour::DefaultOn), std::optional<int>(4));
        QCOMPARE(LampColour::resolve(0, LampColour::DefaultOff), std::optional<int>(6));
        QCOMPARE(LampColour::resolve(9, 4), std::optional<int>(9));
        QVERIFY(!LampColour::resolve(10, 4));
        QVERIFY(!LampColour::resolve(-1, 4));

        using namespace InstrumentVisibility;
        // First argument 0 shows everything on all 32 channels; 8 shows relay controls on the
        // first six, status on the first five and raise buttons nowhere.
        for (int c = 0; c < 32; ++c) {
            QVERIFY(relayControlShown(0, c) && raiseButtonShown(0, c) && statusShown(0, c));
            QCOMPARE(relayControlShown(8, c), c < 6);
            QVERIFY(!raiseButtonShown(8, c));
            QCOMPARE(statusShown(8, c), c < 5);
        }
    }

};

KORVO_TEST(DisplayRulesTest)
#include "tst_displayrules.moc"
