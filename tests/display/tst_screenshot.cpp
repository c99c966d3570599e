/*
 * Builds a row of instruments, gives them fixed readings and saves a picture of the row as a PNG.
 * The row holds a large dial, a lamp, a relay pair and a column of two small dials. Each widget is
 * handed to a layout under the stack-held panel, so all of them are deleted with it when the slot
 * returns. The readings are set only after the window has been exposed.
 */
#include "InstrumentFixture.h"
#include "LEDs.h"
#include "MeterDial.h"
#include "Relays.h"
#include "TestRegistry.h"

#include <QHBoxLayout>
#include <QTest>
#include <QWidget>

using namespace InstrumentFixture;

// Writes instruments.png into the test's build folder so a person can look at a dial, a lamp
// and a relay pair as they are drawn.
class ScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void writeInstrumentsPicture()
    {
        // Gives the instruments the program they are built with. It outlives them because panel is
        // declared after it and so is destroyed first.
        TempHome home;
        QWidget panel;
        auto *row = new QHBoxLayout(&panel);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto *dial = new MeterDial(*home.program);
        dial->setFixedSize(300, 260);
        auto *led = new LEDs(*home.program);
        led->setFixedSize(120, 260);
        auto *relays = new Relays(*home.program);
        relays->setFixedSize(150, 260);
        row->addWidget(dial);
        row->addWidget(led);
        row->addWidget(relays);
        // A small dial in a critical alarm, and one whose scale is inverted.
        auto *small = new MeterDial(*home.program);
        small->setFixedSize(150, 130);
        auto *invalid = new MeterDial(*home.program);
        invalid->setFixedSize(150, 130);
        auto *column = new QVBoxLayout;
        column->addWidget(small);
        column->addWidget(invalid);
        // The column layout gets its parent only here, when the row takes it.
        row->addLayout(column);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        dial->setAllFields(QStringLiteral("Meter 1"), QStringLiteral("Volts"), 0, 0, 0, -10, 10, -8, 8, -6, 6, 1, true,
                           true, QStringLiteral("#.000"), 0x8F);
        dial->setOnline(true);
        dial->setMeterValue(3.47f);
        small->setAllFields(QStringLiteral("Meter 2"), QStringLiteral("Amps"), 0, 0, 0, 0, 50, 5, 45, 10, 40, 2, true,
                            true, QStringLiteral("0.0"), 0x8F);
        small->setOnline(true);
        small->setMtrActiveAlarm(2);
        small->setMeterValue(47.2f);
        // Only the minimum and the value are set on this dial, so every other field keeps its
        // default.
        invalid->setMeterMIN(20);
        invalid->setMeterValue(4);
        led->setLEDCaption(QStringLiteral("Status 1"));
        led->setOnline(true);
        led->setLEDStatus(true);
        led->DisplayInfo({false, true, false}, {}, QString());
        relays->setRelayCaption(QStringLiteral("Relay 1"));
        relays->setOnline(true);
        relays->setRelayRaiseState(true);
        relays->setRelaysTied(true);
        relays->setRelayLowerHWRestrict(true);

        const QString path = screenshotPath(QStringLiteral("instruments.png"));
        // save() picks the format from the .png suffix and returns false if writing fails, which
        // fails the test.
        QVERIFY(panel.grab().save(path));
        QVERIFY(QFile::exists(path));
    }
};

KORVO_TEST(ScreenshotTest)
#include "tst_screenshot.moc"
