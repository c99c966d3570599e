/*
 * Runs the built-in functions through a whole Engine rather than calling them one by one, so
 * parsing, case-insensitive name lookup, argument counting and per-engine state are tested
 * together. Each test hands source text to addCode or eval. It compares the result, rendered by
 * show() as "Type:value" or as "error N" when the evaluation reports an error. AnsweringPrompts
 * takes the place of the dialogs, so MsgBox and InputBox can be recorded and answered without a
 * user. Variables set by addCode stay in the engine, and later eval calls on the same engine read
 * them.
 */
#include "Engine.h"
#include "TestRegistry.h"
#include "tst_builtins_call.h"

#include <QTest>

using namespace builtin_test;
using korvo::vbs::Engine;

namespace {

// What a script's expression gives, shown as tst_builtins_call.h shows values, or "error N".
QString evaluate(Engine &engine, const QString &expression)
{
    // An evaluation carries either an error, whose number is reported, or a value; the error is
    // checked first so a failed call never shows its value.
    const Engine::Evaluation e = engine.eval(expression);
    if (e.error)
        return QStringLiteral("error %1").arg(e.error->number);
    return show(e.value);
}

// Records every prompt it receives in the order it was asked, and answers without showing
// anything.
class AnsweringPrompts : public korvo::vbs::ScriptPrompts
{
public:
    QStringList asked;
    int messageBox(const QString &prompt, int buttons, const QString &title) override
    {
        asked << QStringLiteral("%1|%2|%3").arg(prompt).arg(buttons).arg(title);
        // 6 is the answer the test compares against vbYes, so a = vbYes holds only if this return
        // value reaches the script unchanged.
        return 6;
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) override
    {
        asked << QStringLiteral("%1|%2|%3").arg(prompt, title, defaultText);
        // No text models a cancelled box; the script then sees an empty string in b.
        return std::nullopt;
    }
};

} // namespace

// The built-ins as scripts reach them through the engine: names in any case, bare calls without
// parentheses, skipped arguments, wrong argument counts, constants, and state kept per engine.
class BuiltinEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void callsFromScripts()
    {
        // The US locale fixes the grouping and decimal separator that FormatNumber uses, so
        // "1,234.50" is expected regardless of the machine's settings.
        LocaleScope us(QLocale::English, QLocale::UnitedStates);
        Engine engine;
        // Some of these cases work through the arithmetic. DateAdd of one month to 1/31/2024
        // clamps to 2024-02-29. DateSerial month 14 rolls over into February of the next year.
        // Round gives 2 + 4 = 6 because halves go to the even number. Hex(-1) prints 16 bits for
        // an Integer but 32 bits after CLng. vbYesNo (4) plus vbQuestion gives 36. MsgBox with no
        // prompts set answers 1 at once.
        const struct
        {
            const char *expression;
            const char *expected;
        } cases[] = {
            {"DateAdd(\"m\", 1, #1/31/2024#)", "Date:2024-02-29 00:00:00"},
            {"dateadd(\"d\", -1, #12-16-2008 15:45#)", "Date:2008-12-15 15:45:00"},
            {"DateSerial(2024, 14, 1) = #2/1/2025#", "Boolean:True"},
            {"Weekday(#7/4/2024#, vbMonday)", "Integer:4"},
            {"Int(-1.5) & \" \" & Fix(-1.5)", "String:-2 -1"},
            {"Round(2.5) + Round(3.5)", "Double:6"},
            {"Hex(-1)", "String:FFFF"},
            {"Hex(CLng(-1))", "String:FFFFFFFF"},
            {"Hex(&HFFFF)", "String:FFFF"},
            {"Len(Null)", "Null"},
            {"IsNull(Left(Null, 1))", "Boolean:True"},
            {"CStr(Null)", "error 94"},
            {"Asc(\"\")", "error 5"},
            {"Sqr(-1)", "error 5"},
            {"Mid(\"abc\")", "error 450"},
            {"Len(\"a\", \"b\")", "error 450"},
            {"UBound(Split(\"a,b,c\", \",\"))", "Long:2"},
            {"Join(Array(1, 2, 3), \"-\")", "String:1-2-3"},
            {"InStr(1, \"ABC\", \"b\", vbTextCompare)", "Long:2"},
            {"Replace(\"a.b.c\", \".\", vbCrLf)", "String:a\r\nb\r\nc"},
            {"VarType(Array())", "Integer:8204"},
            {"TypeName(Now)", "String:Date"},
            {"Year(Date) >= 2024", "Boolean:True"},
            {"Timer >= 0", "Boolean:True"},
            {"FormatNumber(1234.5)", "String:1,234.50"},
            {"vbYesNo + vbQuestion", "Integer:36"},
            {"MsgBox(\"no one is asked\")", "Integer:1"},
        };
        // Every failing case is collected before the check, so one run reports all mismatches
        // rather than stopping at the first.
        QStringList wrong;
        for (const auto &c : cases) {
            const QString actual = evaluate(engine, QString::fromUtf8(c.expression));
            if (actual != QString::fromUtf8(c.expected))
                wrong << QStringLiteral("%1 gave %2, expected %3").arg(QString::fromUtf8(c.expression), actual,
                                                                       QString::fromUtf8(c.expected));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    void errorsCarryTheirDescription()
    {
        Engine engine;
        // addCode returns something that tests false when the code ran through; On Error Resume
        // Next lets the Log(0) error be stored in Err rather than ending the script.
        QVERIFY(!engine.addCode(QStringLiteral("On Error Resume Next\nx = Log(0)\nn = Err.Number\nd = Err.Description")));
        QCOMPARE(evaluate(engine, QStringLiteral("n")), QStringLiteral("Long:5"));
        // The description shows that error 5 carries the text "Invalid procedure call or argument"
        // through Err.
        QCOMPARE(evaluate(engine, QStringLiteral("d")), QStringLiteral("String:Invalid procedure call or argument"));
    }

    void promptsSkippedArgumentsAndAnswers()
    {
        Engine engine;
        AnsweringPrompts prompts;
        engine.setPrompts(&prompts);
        // The empty slots between commas are skipped arguments: MsgBox still gets the title "Pump"
        // with its buttons left at 0, and InputBox gets the default "x" with an empty title.
        QVERIFY(!engine.addCode(QStringLiteral("a = MsgBox(\"Stop?\", , \"Pump\")\nb = InputBox(\"Name\", , \"x\")")));
        QCOMPARE(evaluate(engine, QStringLiteral("a = vbYes")), QStringLiteral("Boolean:True"));
        QCOMPARE(evaluate(engine, QStringLiteral("b")), QStringLiteral("String:"));
        QCOMPARE(prompts.asked, (QStringList{QStringLiteral("Stop?|0|Pump"), QStringLiteral("Name||x")}));
    }

    void rndStateBelongsToTheEngine()
    {
        Engine one, two;
        // Rnd(0) repeats the previous number, so a equals b, while the plain Rnd after it advances
        // to a new one.
        QVERIFY(!one.addCode(QStringLiteral("a = Rnd : b = Rnd(0) : c = Rnd")));
        QCOMPARE(evaluate(one, QStringLiteral("a = b")), QStringLiteral("Boolean:True"));
        QCOMPARE(evaluate(one, QStringLiteral("a = c")), QStringLiteral("Boolean:False"));
        // A second engine starts its own sequence from the beginning.
        QCOMPARE(evaluate(two, QStringLiteral("Rnd")), evaluate(one, QStringLiteral("a")));
    }
};

// Registers the test class with the project's test runner.
KORVO_TEST(BuiltinEngineTest)
#include "tst_builtins_engine.moc"
