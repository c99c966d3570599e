/*
 * Tests the guards that keep a script from hanging or crashing the program. setLimits stops
 * endless loops with ScriptStoppedError, either through a step budget or a time limit. interrupt
 * stops a run from inside a host call, and a nested addCode during a run is refused. Deep
 * recursion raises error 28, and extreme nesting in the source is a syntax error. The Hook host
 * object lets a script, while it is running, call back into the Engine it is running on.
 */
#include "ScriptHost.h"
#include "TestRegistry.h"

#include <QTest>
#include <QThread>

using korvo::vbs::Engine;
using korvo::vbs::ScriptError;
using korvo::vbs::ScriptStoppedError;
using korvo::vbs::Value;

namespace {

// A member that acts on the engine while a script waits in it, as an event handled during a
// host member's wait does.
class Hook : public korvo::vbs::HostObject
{
public:
    // Must be set to the engine that runs the script before any script calls Interrupt or Nest.
    Engine *engine = nullptr;
    // Holds the error returned by the nested addCode, so the test can see that re-entry was
    // refused.
    std::optional<ScriptError> nestedError;

    QString typeName() const override { return QStringLiteral("Hook"); }
    QStringList memberNames() const override { return {QStringLiteral("Interrupt"), QStringLiteral("Nest")}; }
    // Interrupt asks the engine to stop. Any other member name tries to add and run new code while
    // the engine is still running.
    Value call(const QString &member, const QList<Value> &) override
    {
        if (member.compare(QLatin1String("Interrupt"), Qt::CaseInsensitive) == 0)
            engine->interrupt();
        else
            nestedError = engine->addCode(QStringLiteral("x = 1"));
        // Every call returns an Empty value, and the arguments are ignored.
        return {};
    }
    void assign(const QString &, const QList<Value> &, const Value &) override {}
};

} // namespace

// What keeps a script from hanging or crashing the program: limits, interruption, re-entry,
// recursion and nesting beyond reason.
class EngineLimitsTest : public QObject
{
    Q_OBJECT

private slots:
    void stepBudgetStopsEndlessLoops_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("empty do loop") << QStringLiteral("Do\nLoop");
        // The stop cannot be caught by On Error Resume Next, unlike ordinary runtime errors.
        QTest::newRow("resume next cannot catch it") << QStringLiteral("On Error Resume Next\nDo\n x = x + 1\nLoop");
        QTest::newRow("while true") << QStringLiteral("While True : Wend");
        // A step of 0 never reaches the limit, so the loop runs forever.
        QTest::newRow("for with step 0") << QStringLiteral("For i = 1 To 2 Step 0 : Next");
        // A stop inside a sub ends the whole run, so the caller's Resume Next does not reach the
        // "after" echo.
        QTest::newRow("in a sub") << QStringLiteral("Sub S\n Do : Loop\nEnd Sub\nOn Error Resume Next\nS\nEcho \"after\"");
    }

    void stepBudgetStopsEndlessLoops()
    {
        QFETCH(QString, code);
        ScriptHost host;
        // Gives a budget of 20000 steps and passes 0 as the time. Every row loops without end, so
        // each must exhaust the budget.
        host.engine.setLimits(std::chrono::milliseconds(0), 20000);
        const std::optional<ScriptError> error = host.engine.addCode(code);
        QVERIFY(error);
        QCOMPARE(error->number, ScriptStoppedError);
        QVERIFY(host.out->lines.isEmpty());
        // After a stop, the engine no longer reports itself as running.
        QVERIFY(!host.engine.isRunning());
    }

    void timeLimitStopsEndlessLoops()
    {
        ScriptHost host;
        host.engine.setLimits(std::chrono::milliseconds(100), 0);
        const std::optional<ScriptError> error = host.engine.addCode(QStringLiteral("Do\n x = x + 1\nLoop"));
        QVERIFY(error);
        QCOMPARE(error->number, ScriptStoppedError);
        QCOMPARE(error->line, 2);
        // The limit applies to each run afresh.
        QVERIFY(!host.engine.addCode(QStringLiteral("For i = 1 To 10 : Next")));
    }

    void interruptStopsAtTheNextStep()
    {
        ScriptHost host;
        auto hook = std::make_shared<Hook>();
        hook->engine = &host.engine;
        host.engine.addObject(QStringLiteral("Hook"), hook, true);
        const auto error = host.engine.addCode(QStringLiteral("Interrupt\nDo\nLoop"));
        QVERIFY(error);
        QCOMPARE(error->number, ScriptStoppedError);
    }

    void refusesReentry()
    {
        ScriptHost host;
        auto hook = std::make_shared<Hook>();
        hook->engine = &host.engine;
        host.engine.addObject(QStringLiteral("Hook"), hook, true);
        // Nest runs addCode while the outer script is still running. The outer run still succeeds
        // and goes on to echo.
        QVERIFY(!host.engine.addCode(QStringLiteral("Nest\nEcho \"still running\"")));
        QVERIFY(hook->nestedError);
        QCOMPARE(host.out->lines, QStringList{QStringLiteral("still running")});
        // x is Empty, so the nested "x = 1" never ran.
        QVERIFY(host.engine.eval(QStringLiteral("x")).value.isEmpty());
    }

    void deepRecursionIsAnError()
    {
        ScriptHost host;
        // Unbounded recursion ends with error 28 instead of overflowing the native stack.
        const auto error = host.engine.addCode(QStringLiteral("Function R(n)\n R = R(n + 1)\nEnd Function\nx = R(1)"));
        QVERIFY(error);
        QCOMPARE(error->number, 28);
        // The engine is usable afterwards.
        QCOMPARE(host.run(QStringLiteral("Echo R2(3)\nFunction R2(n)\n If n > 0 Then R2 = R2(n - 1) + 1 Else R2 = 0\nEnd Function")),
                 QStringLiteral("3"));
    }

    // A thread's stack may be much smaller than the main thread's; the limit follows it.
    void deepRecursionOnASmallStack()
    {
        std::optional<ScriptError> recursion;
        std::optional<ScriptError> nesting;
        // The Engine is built and used inside the new thread, so its depth limits are measured
        // against that thread's stack.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            Engine engine;
            recursion = engine.addCode(QStringLiteral("Function R(n)\n R = R(n + 1) + 1\nEnd Function\nx = R(1)"));
            nesting = engine.addCode(QStringLiteral("x = ") + QString(150, QLatin1Char('(')) + QStringLiteral("1")
                                     + QString(150, QLatin1Char(')')));
        }));
        // Must be set before start() to take effect. 1 MiB is much less than a typical main-thread
        // stack.
        thread->setStackSize(1024 * 1024);
        thread->start();
        QVERIFY(thread->wait(60000));
        QVERIFY(recursion);
        QCOMPARE(recursion->number, 28);
        // 150 nested parentheses may either evaluate or fail with 28. Any other outcome, or a
        // crash, fails the test.
        QVERIFY(!nesting || nesting->number == 28);
    }

    void deepNestingIsASyntaxError_data()
    {
        QTest::addColumn<QString>("code");
        // Every row nests or chains 20000 times, far beyond what the parser accepts.
        QTest::newRow("parentheses") << QStringLiteral("x = ") + QString(20000, QLatin1Char('(')) + QStringLiteral("1");
        QTest::newRow("unary minus") << QStringLiteral("x = ") + QString(20000, QLatin1Char('-')) + QStringLiteral("1");
        QTest::newRow("not") << QStringLiteral("x = ") + QStringLiteral("Not ").repeated(20000) + QStringLiteral("1");
        QTest::newRow("long sum") << QStringLiteral("x = ") + QStringLiteral("1 + ").repeated(20000) + QStringLiteral("1");
        QTest::newRow("member chain") << QStringLiteral("x = a") + QStringLiteral(".b").repeated(20000);
        QTest::newRow("index chain") << QStringLiteral("x = f") + QStringLiteral("(1)").repeated(20000);
        QTest::newRow("ifs") << QStringLiteral("If 1 Then\n").repeated(20000);
        QTest::newRow("single-line ifs") << QStringLiteral("If 1 Then ").repeated(20000) + QStringLiteral("x = 1");
    }

    void longButReasonableExpressionsRun()
    {
        ScriptHost host;
        // 900 additions of 1 to 1 give 901. This chain is long, but must still run rather than be
        // rejected as too deep.
        QCOMPARE(host.run(QStringLiteral("Echo ") + QStringLiteral("1 + ").repeated(900) + QStringLiteral("1")),
                 QStringLiteral("901"));
    }

    void deepNestingIsASyntaxError()
    {
        QFETCH(QString, code);
        ScriptHost host;
        const auto error = host.engine.addCode(code);
        QVERIFY(error);
        // Each row must be refused while parsing, not fail at run time.
        QVERIFY(error->syntax);
    }
};

KORVO_TEST(EngineLimitsTest)
#include "tst_engine_limits.moc"
