// The script engine against the system's Python on the same loops, in the same run: ten million
// additions, and a string built one character at a time. Prints each time and the ratio
// (engine / Python; below 1 the engine is faster). Python's time is measured inside Python, so
// neither side pays for starting up.
//
// usage: bench_vbs [PYTHON]   (default /usr/bin/python3)

#include "Engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

namespace {

struct Loop
{
    const char *name;
    const char *script;     // runs as top-level code
    const char *check;      // an expression whose value shows the loop ran to its end
    const char *expected;
    const char *python;     // the same loop; prints its own time in seconds
};

const Loop Loops[] = {
    {"10M additions",
     "Dim i, s\ns = 0\nFor i = 1 To 10000000\n  s = s + i\nNext\n",
     "s", "50000005000000",
     "import time\nt = time.perf_counter()\ns = 0\nfor i in range(1, 10000001):\n    s = s + i\n"
     "assert s == 50000005000000\nprint(time.perf_counter() - t)\n"},
    {"100k string appends",
     "Dim i, s\ns = \"\"\nFor i = 1 To 100000\n  s = s & \"x\"\nNext\n",
     "Len(s)", "100000",
     "import time\nt = time.perf_counter()\ns = ''\nfor i in range(1, 100001):\n    s = s + 'x'\n"
     "assert len(s) == 100000\nprint(time.perf_counter() - t)\n"},
};

double engineSeconds(const Loop &loop)
{
    korvo::vbs::Engine engine;
    QElapsedTimer clock;
    clock.start();
    const std::optional<korvo::vbs::ScriptError> error = engine.addCode(QString::fromLatin1(loop.script));
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (error) {
        std::fprintf(stderr, "bench_vbs: %s: error %d: %s (line %d)\n", loop.name, error->number,
                     qPrintable(error->description), error->line);
        return -1;
    }
    const korvo::vbs::Engine::Evaluation result = engine.eval(QString::fromLatin1(loop.check));
    if (result.error || result.value.toString() != QLatin1String(loop.expected)) {
        std::fprintf(stderr, "bench_vbs: %s: the loop ended with %s, expected %s\n", loop.name,
                     result.error ? qPrintable(result.error->description) : qPrintable(result.value.toString()),
                     loop.expected);
        return -1;
    }
    return seconds;
}

double pythonSeconds(const QString &python, const Loop &loop)
{
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(loop.python)});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_vbs: %s: %s failed: %s\n", loop.name, qPrintable(python),
                     process.readAllStandardError().constData());
        return -1;
    }
    bool ok = false;
    const double seconds = process.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString python = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/bin/python3");
    int failed = 0;
    std::printf("%-22s %12s %12s %8s\n", "loop", "engine s", "python s", "ratio");
    for (const Loop &loop : Loops) {
        const double ours = engineSeconds(loop);
        const double theirs = pythonSeconds(python, loop);
        if (ours < 0 || theirs <= 0) {
            ++failed;
            continue;
        }
        std::printf("%-22s %12.3f %12.3f %8.2f\n", loop.name, ours, theirs, ours / theirs);
    }
    return failed ? 1 : 0;
}
