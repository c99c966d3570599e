/*
 * Checks the built-ins that inspect values and the tables behind the engine. TypeName, VarType and
 * the Is* functions report the kind of a value. UBound and LBound read the bounds of one- and
 * two-dimensional arrays. findConstant and findBuiltin match names in any letter case. MsgBox and
 * InputBox either answer for themselves or pass through the ScriptPrompts held in a
 * BuiltinContext. Most cases go through checkCases from tst_builtins_call.h, which takes a
 * function name, its arguments and the expected show() text. The constant and builtin lookups are
 * checked directly.
 */
#include "Engine.h"
#include "HostObject.h"
#include "TestRegistry.h"
#include "tst_builtins_call.h"

#include <QTest>

using namespace builtin_test;

namespace {

// A minimal host object with no members and a fixed type name, used only to see how object values
// are classified; its call and assign do nothing.
class Gadget : public korvo::vbs::HostObject
{
public:
    QString typeName() const override { return QStringLiteral("Gadget"); }
    QStringList memberNames() const override { return {}; }
    Value call(const QString &, const QList<Value> &) override { return Value(); }
    void assign(const QString &, const QList<Value> &, const Value &) override {}
};

class RecordingPrompts : public korvo::vbs::ScriptPrompts
{
public:
    QStringList asked;
    int messageBox(const QString &prompt, int buttons, const QString &title) override
    {
        asked << QStringLiteral("msg %1 %2 %3").arg(prompt).arg(buttons).arg(title);
        return 7;
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) override
    {
        asked << QStringLiteral("input %1 %2 %3").arg(prompt, title, defaultText);
        // The default text doubles as a switch, so one recorder covers both an answered and a
        // cancelled InputBox.
        if (defaultText == QLatin1String("cancel"))
            return std::nullopt;
        return QStringLiteral("typed");
    }
};

} // namespace

// What a value is (TypeName, VarType, Is*), array bounds, the vb constants, the prompts, and
// finding built-ins by any spelling.
class BuiltinInspectionTest : public QObject
{
    Q_OBJECT

private slots:
    void typesOfValues()
    {
        // Wrapped in a shared pointer because Value::object takes one; TypeName then reports
        // Gadget's own typeName, and VarType gives 9.
        const Value gadget = Value::object(std::make_shared<Gadget>());
        // A mixed Integer/String list: TypeName calls it "Variant()", and VarType gives 8204,
        // which is vbArray (8192) plus 12.
        const Value list = Value::array(QList<Value>{I(1), S("a")});
        // IsNumeric accepts padded numbers, &H hex text, Empty and Boolean, but rejects the empty
        // string, Dates and Null. IsObject is true for Nothing as well as for a real object.
        checkCases({
            {"TypeName", {Value()}, "String:Empty"},
            {"TypeName", {Null()}, "String:Null"},
            {"TypeName", {I(1)}, "String:Integer"},
            {"TypeName", {L(1)}, "String:Long"},
            {"TypeName", {D(1)}, "String:Double"},
            {"TypeName", {Value::currency(10000)}, "String:Currency"},
            {"TypeName", {Dt(2024, 1, 1)}, "String:Date"},
            {"TypeName", {S("")}, "String:String"},
            {"TypeName", {B(true)}, "String:Boolean"},
            {"TypeName", {Value::byte(1)}, "String:Byte"},
            {"TypeName", {gadget}, "String:Gadget"},
            {"TypeName", {Value::nothing()}, "String:Nothing"},
            {"TypeName", {list}, "String:Variant()"},
            {"VarType", {Value()}, "Integer:0"},
            {"VarType", {S("")}, "Integer:8"},
            {"VarType", {Dt(2024, 1, 1)}, "Integer:7"},
            {"VarType", {list}, "Integer:8204"},
            {"VarType", {gadget}, "Integer:9"},
            {"IsNumeric", {S(" 12.5 ")}, "Boolean:True"},
            {"IsNumeric", {S("&H1F")}, "Boolean:True"},
            {"IsNumeric", {S("12abc")}, "Boolean:False"},
            {"IsNumeric", {S("")}, "Boolean:False"},
            {"IsNumeric", {Value()}, "Boolean:True"},
            {"IsNumeric", {B(true)}, "Boolean:True"},
            {"IsNumeric", {Dt(2024, 1, 1)}, "Boolean:False"},
            {"IsNumeric", {Null()}, "Boolean:False"},
            {"IsEmpty", {Value()}, "Boolean:True"},
            {"IsEmpty", {S("")}, "Boolean:False"},
            {"IsNull", {Null()}, "Boolean:True"},
            {"IsNull", {Value()}, "Boolean:False"},
            {"IsObject", {gadget}, "Boolean:True"},
            {"IsObject", {Value::nothing()}, "Boolean:True"},
            {"IsObject", {S("x")}, "Boolean:False"},
            {"IsArray", {list}, "Boolean:True"},
            {"IsArray", {S("x")}, "Boolean:False"},
        });
    }

    void arraysAndTheirBounds()
    {
        // Builds a two-dimensional array from per-dimension upper bounds, 3 and 5, each starting
        // at 0. So UBound gives 3 by default, 5 for dimension 2, and LBound gives 0. Dimensions 0
        // and 3 are outside 1..2 and fail with error 9. A string or Empty passed where an array is
        // needed gives error 13.
        const Value grid = Value::array(std::vector<int>{3, 5});
        checkCases({
            {"Array", {}, "Array:[]"},
            {"Array", {I(1), S("b"), Null()}, "Array:[Integer:1,String:b,Null]"},
            {"UBound", {Value::array(QList<Value>{I(1), I(2), I(3)})}, "Long:2"},
            {"UBound", {grid}, "Long:3"},
            {"UBound", {grid, I(2)}, "Long:5"},
            {"LBound", {grid, I(2)}, "Long:0"},
            {"UBound", {grid, I(3)}, "error 9"},
            {"UBound", {grid, I(0)}, "error 9"},
            {"UBound", {S("abc")}, "error 13"},
            {"LBound", {Value()}, "error 13"},
        });
    }

    void constantsByAnySpelling()
    {
        // The names are deliberately mixed in case (VBCR, vblf) to show the lookup ignores letter
        // case; vbTrue is the Integer -1, not a Boolean.
        const struct
        {
            const char *name;
            const char *expected;
        } cases[] = {
            {"vbCrLf", "String:\r\n"}, {"VBCR", "String:\r"}, {"vblf", "String:\n"}, {"vbTab", "String:\t"},
            {"vbNullString", "String:"}, {"vbTrue", "Integer:-1"}, {"vbFalse", "Integer:0"},
            {"vbOKOnly", "Integer:0"}, {"vbYesNoCancel", "Integer:3"}, {"vbYesNo", "Integer:4"},
            {"vbOK", "Integer:1"}, {"vbNo", "Integer:7"}, {"vbCritical", "Integer:16"},
            {"vbInformation", "Integer:64"}, {"vbTextCompare", "Integer:1"}, {"vbSaturday", "Integer:7"},
            {"vbUseSystemDayOfWeek", "Integer:0"}, {"vbFirstFourDays", "Integer:2"},
            {"vbLongTime", "Integer:3"}, {"vbString", "Integer:8"}, {"vbArray", "Integer:8192"},
            {"vbObjectError", "Long:-2147221504"},
        };
        // findConstant returns an empty optional for unknown names, so each case first checks that
        // it found something before dereferencing it.
        for (const auto &c : cases) {
            const std::optional<Value> v = korvo::vbs::findConstant(QLatin1String(c.name));
            QVERIFY2(v, c.name);
            QCOMPARE(show(*v), QLatin1String(c.expected));
        }
        // vbNullChar is checked apart from the table because a NUL inside a C string literal would
        // end it; the expected text is built with QChar(0) instead.
        QCOMPARE(show(*korvo::vbs::findConstant(QStringLiteral("vbNullChar"))), QStringLiteral("String:") + QChar(0));
        QVERIFY(!korvo::vbs::findConstant(QStringLiteral("vbNothingHere")));
    }

    void builtinsByAnySpellingWithTheirArgumentCounts()
    {
        // Lookup in any case returns the entry with its canonical spelling "Mid" and its accepted
        // argument range 2..3; the engine relies on that range to report error 450 for too few or
        // too many arguments.
        const korvo::vbs::Builtin *mid = korvo::vbs::findBuiltin(QStringLiteral("mID"));
        QVERIFY(mid);
        QCOMPARE(QLatin1String(mid->name), QLatin1String("Mid"));
        QCOMPARE(mid->minArgs, 2);
        QCOMPARE(mid->maxArgs, 3);
        QVERIFY(!korvo::vbs::findBuiltin(QStringLiteral("NoSuchFunction")));
        // Dereferenced without a null check on the assumption that "now" is always registered; its
        // maxArgs of 0 is what allows Now to be used bare, without parentheses.
        QCOMPARE(korvo::vbs::findBuiltin(QStringLiteral("now"))->maxArgs, 0);
    }

    void promptsGoThroughTheEngineOrAnswerThemselves()
    {
        // Without prompts nothing waits: MsgBox answers OK, InputBox an empty text.
        QCOMPARE(call("MsgBox", {S("Hi"), I(4), S("Title")}), QStringLiteral("Integer:1"));
        // With no prompts set, InputBox returns an empty string at once instead of waiting for
        // input.
        QCOMPARE(call("InputBox", {S("Name?")}), QStringLiteral("String:"));

        RecordingPrompts prompts;
        // A context with prompts set routes both functions to the recorder; the recorded buttons
        // value is the sum passed in, so 4 + 32 arrives as 36.
        korvo::vbs::BuiltinContext context;
        context.prompts = &prompts;
        QCOMPARE(call(context, "MsgBox", {S("Stop pump?"), I(4 + 32), S("Pump")}), QStringLiteral("Integer:7"));
        // A numeric prompt reaches the dialog as the text "42"; the missing buttons arrive as 0
        // and the missing title as an empty string, hence the trailing space in "msg 42 0 ".
        QCOMPARE(call(context, "MsgBox", {I(42)}), QStringLiteral("Integer:7"));
        QCOMPARE(call(context, "InputBox", {S("Label"), S("Site"), S("Pump 1")}), QStringLiteral("String:typed"));
        // The recorder answers this call with an empty optional, and InputBox turns that into an
        // empty string rather than an error or Null.
        QCOMPARE(call(context, "InputBox", {S("Label"), S("Site"), S("cancel")}), QStringLiteral("String:"));
        QCOMPARE(prompts.asked, (QStringList{QStringLiteral("msg Stop pump? 36 Pump"), QStringLiteral("msg 42 0 "),
                                             QStringLiteral("input Label Site Pump 1"),
                                             QStringLiteral("input Label Site cancel")}));
    }
};

// Registers the test class with the project's test runner.
KORVO_TEST(BuiltinInspectionTest)
#include "tst_builtins_inspection.moc"
