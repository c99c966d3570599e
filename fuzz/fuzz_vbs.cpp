// The script engine: lexer, parser and evaluator, through Engine as the program uses it, plus the
// date and number readers that turn script text into values. Nothing may crash, leak, or run
// past the engine's budget; the budget is what stops an endless loop.

#include "DateParsing.h"
#include "Engine.h"
#include "Value.h"

#include <QElapsedTimer>

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::chrono::milliseconds TimeLimit{100};
constexpr qint64 StepLimit = 20000;
// The engine checks its clock between steps; one step (a built-in on a long string) may end a
// little after the limit, but never far after it.
constexpr qint64 Overrun = 2000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 8192)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const QDate today(2024, 7, 4);
    // Month-first, day-first, and dotted times.
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::Danish, QLocale::Denmark)}) {
        const std::optional<double> serial = korvo::vbs::dates::parseDateTime(text, locale, today);
        if (serial && !(*serial > -657435.0 && *serial < 2958466.0))
            std::abort();
    }
    double number = 0;
    (void)korvo::vbs::Value::parseNumber(text, number);
    (void)korvo::vbs::Value::parseDate(text, number);

    korvo::vbs::Engine engine;
    engine.setLimits(TimeLimit, StepLimit);
    QElapsedTimer clock;
    clock.start();
    (void)engine.addCode(text);
    for (const QString &procedure : engine.procedures())
        (void)engine.run(procedure);
    (void)engine.eval(text);
    // Each of the calls above has its own budget.
    const qint64 calls = 2 + engine.procedures().size();
    if (clock.elapsed() > calls * (TimeLimit.count() + Overrun))
        std::abort();
    return 0;
}
