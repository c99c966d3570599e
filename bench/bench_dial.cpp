// Time of one full dial repaint at 300 x 260 pixels and of one 8-channel panel's worth of
// instruments (8 dials, 8 lamps, 8 relay pairs) repainted, as the site panel does after a poll
// that changed everything. Runs under the offscreen platform unless another is set.
#include "LEDs.h"
#include "MeterDial.h"
#include "Relays.h"
#include "TempHome.h"

#include <QApplication>
#include <QGridLayout>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {
MeterDial *configuredDial(Program &program, QWidget *parent)
{
    auto *dial = new MeterDial(program, parent);
    dial->setAllFields(QStringLiteral("Meter"), QStringLiteral("Volts"), 0, 0, 0, -10, 10, -8, 8, -6, 6, 1, true, true,
                       QStringLiteral("#.000"), 0x8F);
    dial->setOnline(true);
    return dial;
}

// Each iteration steps the value by 0.37 and wraps it to -9 once it passes 9 (8.88, then 9.25,
// then -9), so no two calls in a row set the same value and the value stays within the dial's -10
// to 10 scale.
void BM_DialRepaint(benchmark::State &state)
{
    TempHome home;
    QWidget window;
    MeterDial *dial = configuredDial(*home.program, &window);
    dial->setGeometry(0, 0, 300, 260);
    window.resize(300, 260);
    window.show();
    float v = 0;
    for (auto _ : state) {
        v = v > 9 ? -9 : v + 0.37f;
        dial->setMeterValue(v);
    }
    // Reading the paint count after the loop keeps the repaints from being treated as unused work.
    benchmark::DoNotOptimize(dial->paintCount());
}
BENCHMARK(BM_DialRepaint)->Unit(benchmark::kMicrosecond);

// Eight columns of dial, lamp and relay pair, each widget parented to the window, which deletes
// them with itself at the end of the run.
void BM_PanelRepaint(benchmark::State &state)
{
    TempHome home;
    QWidget window;
    auto *grid = new QGridLayout(&window);
    std::vector<MeterDial *> dials;
    std::vector<LEDs *> leds;
    std::vector<Relays *> relays;
    for (int c = 0; c < 8; ++c) {
        dials.push_back(configuredDial(*home.program, &window));
        dials.back()->setFixedSize(200, 175);
        leds.push_back(new LEDs(*home.program, &window));
        leds.back()->setFixedSize(200, 80);
        relays.push_back(new Relays(*home.program, &window));
        relays.back()->setFixedSize(200, 100);
        grid->addWidget(dials.back(), 0, c);
        grid->addWidget(leds.back(), 1, c);
        grid->addWidget(relays.back(), 2, c);
    }
    window.show();
    bool on = false;
    // Flipping `on` every iteration gives every dial, lamp and relay a state different from the
    // iteration before, so all 24 instruments change each time.
    for (auto _ : state) {
        on = !on;
        for (int c = 0; c < 8; ++c) {
            dials[size_t(c)]->setMeterValue(on ? 3.0f + float(c) : -2.0f - float(c));
            leds[size_t(c)]->setLEDStatus(on);
            relays[size_t(c)]->setOnline(on);
        }
    }
}
BENCHMARK(BM_PanelRepaint)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    // The platform has to be set before QApplication is constructed, and the application must
    // exist before any benchmark creates widgets.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
