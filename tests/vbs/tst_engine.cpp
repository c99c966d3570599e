/*
 * Data-driven Qt tests that hold the script engine to the language's expected behaviour. In the
 * conformance rows, a ScriptHost runs each snippet and the joined output must equal the expected
 * text. Arguments of one Echo are joined by spaces and separate Echo calls by newlines. The errors
 * rows check the number, line and syntax flag of the error that Engine::addCode returns. The
 * remaining slots drive the Engine directly through addCode, run, eval, procedures, reset,
 * setClock and addObject. Each slot builds its own ScriptHost, so no state passes from one row or
 * slot to the next.
 */
#include "ScriptHost.h"
#include "TestRegistry.h"

#include <QLocale>
#include <QTest>

using korvo::vbs::Engine;
using korvo::vbs::ScriptError;
using korvo::vbs::Value;

// The engine against snippets of the language with the output and errors they must give.
class EngineTest : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts are written with the decimal point of the United States.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Restores the system locale after every test function so that the fixed United States locale
    // does not leak into other test classes.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    // Each row names a case, gives the script text and gives the exact text host.run must return.
    void conformance_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // Turns the UTF-8 literals into QStrings, so the rows can be written as plain C strings
        // with escaped quotes and newlines.
        auto row = [](const char *name, const char *code, const char *expected) {
            QTest::newRow(name) << QString::fromUtf8(code) << QString::fromUtf8(expected);
        };
        // Coercion and arithmetic, where engines usually go wrong.
        row("string plus number", "Echo \"1\" + 1, TypeName(\"1\" + 1)", "2 Double");
        row("string concat number", "Echo \"1\" & 1", "11");
        row("two strings plus", "Echo \"1\" + \"1\"", "11");
        // 32767 is an Integer (VarType 2); the sum 32768 no longer fits 16 bits, so the result is
        // promoted to a Long (VarType 3) instead of raising an overflow.
        row("integer overflow to long", "x = 32767 + 1 : Echo x, VarType(x)", "32768 3");
        row("integer product overflow", "x = 300 * 300 : Echo x, VarType(x)", "90000 3");
        // 2147483647 + 1 passes the 32-bit range, so the result becomes a Double (VarType 5).
        row("long overflow to double", "x = 2147483647 + 1 : Echo x, VarType(x)", "2147483648 5");
        // ^ binds tighter than unary minus, so -2^2 is -(2^2) = -4. The chain 2^3^2 groups from
        // the left as (2^3)^2 = 64, not 2^9 = 512.
        row("power above unary minus", "Echo -2^2, 2^-1, 2^3^2", "-4 0.5 64");
        row("integer division", "Echo 5\\2, -7\\2, 7.6\\2", "2 -3 4");
        // The result of Mod takes the sign of the dividend: -7 Mod 3 is -1 and 7 Mod -3 is 1. 5.5
        // rounds half to even, to 6, and 6 Mod 2 is 0.
        row("mod sign of dividend", "Echo -7 Mod 3, 7 Mod -3, 5.5 Mod 2", "-1 1 0");
        // True is -1, so -True is 1.
        row("true is minus one", "Echo True = -1, CInt(True), -True", "True -1 1");
        row("null propagates", "Echo IsNull(Null + 1), IsNull(Null & Null), \"a\" & Null", "True True a");
        row("null logic", "Echo Null And False, Null Or True, IsNull(Null And True), IsNull(Null Or False)",
            "False True True True");
        // The operators work bit by bit on integers. Not 5 is -6 in two's complement. 5 Eqv 3 is
        // Not (5 Xor 3) = Not 6 = -7. 0 Imp 0 is (Not 0) Or 0 = -1.
        row("bitwise", "Echo 3 Xor 5, 3 And 5, 3 Or 5, Not 0, Not 5, 5 Eqv 3, 0 Imp 0", "6 1 7 -1 -6 -7 -1");
        row("boolean logic", "Echo True And False, True Or False, True Xor True, Not True, False Imp True",
            "False True False False True");
        // Strings compare by character code. "10" < "9" holds because '1' sorts before '9'. "a" <
        // "B" fails because lowercase letters have higher codes.
        row("string compare", "Echo \"10\" < \"9\", \"a\" < \"B\", \"abc\" = \"abc\"", "True False True");
        // Against a numeric literal, a string literal is compared as a number, so 10 < "9" is
        // False.
        row("number vs string literal", "Echo 10 < \"9\", 10 = \"10\"", "False True");
        // Through variables, a number always sorts below a string, so 10 < "9" becomes True,
        // unlike the literal row above.
        row("number vs string variable", "a = 10 : b = \"9\" : Echo a < b", "True");
        // An uninitialised variable is Empty. It equals both 0 and "", adds as 0 and concatenates
        // as "".
        row("empty", "Echo IsEmpty(x), x = 0, x = \"\", x + 1, Len(x & \"\")", "True True True 1 0");
        row("division", "Echo 7 / 2, 1 / 3, 10 / 4", "3.5 0.333333333333333 2.5");
        // Doubles print with at most 15 significant digits. 1234567890123456 has 16 digits, so it
        // switches to exponent form rounded to 1.23456789012346E+15. The binary error in 0.1 + 0.2
        // vanishes at 15 digits.
        row("printing doubles", "Echo 1E+21, -1.5E-07, 123456789012345, 1234567890123456, 0.1 + 0.2",
            "1E+21 -1.5E-07 123456789012345 1.23456789012346E+15 0.3");
        row("printing small doubles", "Echo 0.0001, 1 / 65536, 100 * 1.1, 1E+15, 1E+14",
            "0.0001 1.52587890625E-05 110 1E+15 100000000000000");
        // CInt and CLng round half to even: 2.5 becomes 2, 3.5 becomes 4, -2.5 becomes -2, and the
        // string "4.5" becomes 4.
        row("banker's rounding", "Echo CInt(2.5), CInt(3.5), CLng(-2.5), CInt(\"4.5\")", "2 4 -2 4");
        // & binds looser than +, so the sums come first: (1 + 2) & (3 + 4) = "37".
        row("concat precedence", "Echo 1 + 2 & 3 + 4", "37");
        // Not binds looser than comparison, so Not 1 = 2 is Not (1 = 2) = True.
        row("comparison precedence", "Echo Not 1 = 2, 1 + 1 = 2 And 3 > 2", "True True");
        // A hex literal that fits 16 bits is read as an Integer, so &HFFFF is -1. &H7FFFFFFF stays
        // a positive Long.
        row("hex and octal", "Echo &HFF, &HFFFF, &O17, &H7FFFFFFF", "255 -1 15 2147483647");
        row("string escapes", "Echo \"say \"\"hi\"\"\"", "say \"hi\"");
        row("date literal", "d = #7/4/2024# : Echo Year(d), Month(d), Day(d), VarType(d)", "2024 7 4 7");
        row("date time literal", "d = #12-16-2008 15:45# : Echo Hour(d), Minute(d), Day(d)", "15 45 16");
        row("literal types", "Echo VarType(32767), VarType(32768), VarType(2147483648), VarType(1.5), VarType(\"a\")",
            "2 3 5 5 8");
        // Negating -32768 gives 32768, which leaves the Integer range, so y becomes a Long.
        row("negating the smallest integer", "x = -32768 : y = -x : Echo y, VarType(y)", "32768 3");
        // Single prints 7 significant digits. Currency plus an Integer stays Currency (VarType 6).
        // CCur rounds to four decimal places: 0.12346 becomes 0.1235.
        row("single and currency", "Echo CSng(1) / 3, CCur(1.5) + 1, VarType(CCur(1.5) + 1), CCur(0.12346)",
            "0.3333333 2.5 6 0.1235");
        row("null comparisons", "Echo IsNull(Null = Null), IsNull(1 < Null), IsNull(Not Null), IsNull(Null Eqv True)",
            "True True True True");
        // Imp yields True whenever the left side is False or the right side is True, even with a
        // Null on the other side. True Imp Null stays Null.
        row("null imp", "Echo False Imp Null, IsNull(True Imp Null), Null Imp True", "True True True");
        row("number below string", "a = \"abc\" : b = 5 : Echo b < a, a > b", "True True");
        row("empty against string and number", "Echo x = \"\", x < \"a\", x < 1, x = False", "True True True True");
        // Subtracting dates gives the difference in days, and adding 1 moves the date by one day.
        row("date arithmetic", "Echo #7/5/2024# - #7/4/2024#, Day(#7/4/2024# + 1)", "1 5");

        // Statements.
        row("dim and assign", "Dim a, b : a = 2 : b = a * 3 : Echo b", "6");
        // Names are matched without regard to case, so DIM Abc, abc and aBC are one variable.
        row("case insensitive", "DIM Abc : abc = 5 : ECHO aBC", "5");
        row("line continuation", "x = 1 + _\n  2\nEcho x", "3");
        row("comments", "' nothing\nx = 1 ' one\nRem two\nEcho x : Rem three", "1");
        row("block if", "x = 5\nIf x > 3 Then\n Echo \"big\"\nElseIf x > 1 Then\n Echo \"mid\"\nElse\n Echo \"small\"\nEnd If",
            "big");
        row("elseif", "x = 2\nIf x > 3 Then\n Echo \"big\"\nElseIf x > 1 Then\n Echo \"mid\"\nElse\n Echo \"small\"\nEnd If",
            "mid");
        // In a single-line If, every statement after Then up to Else belongs to the Then branch,
        // so Echo "b" runs only when the condition holds. The next line runs in every case.
        row("single-line if", "x = 1 : If x = 1 Then Echo \"a\" : Echo \"b\" Else Echo \"c\"\nEcho \"d\"", "a\nb\nd");
        // The statements after Else, up to the end of the line, all belong to the Else branch.
        row("single-line if else", "If False Then Echo 1 Else Echo 2 : Echo 3", "2\n3");
        row("if null is false", "If Null Then Echo 1 Else Echo 2", "2");
        // After the loop, the counter is one step past the limit: 4.
        row("for", "For i = 1 To 3 : Echo i : Next : Echo i", "1\n2\n3\n4");
        row("for step", "For i = 10 To 1 Step -4 : Echo i : Next", "10\n6\n2");
        // With a fractional step, the limit itself is still reached and included: 0, 0.5 and 1.
        row("for fractional step", "For x = 0 To 1 Step 0.5 : Echo x : Next", "0\n0.5\n1");
        // Exit For leaves the counter at the value it had when it left, 3.
        row("for exit", "For i = 1 To 10\n If i = 3 Then Exit For\nNext\nEcho i", "3");
        row("for each", "a = Array(1, \"two\", 3)\nFor Each v In a : Echo v : Next", "1\ntwo\n3");
        row("do while", "i = 0\nDo While i < 3\n i = i + 1\nLoop\nEcho i", "3");
        row("do until after", "i = 0\nDo\n i = i + 1\nLoop Until i >= 5\nEcho i", "5");
        row("do exit", "i = 0\nDo\n i = i + 1\n If i = 4 Then Exit Do\nLoop\nEcho i", "4");
        row("while wend", "i = 0\nWhile i < 2\n i = i + 1\nWend\nEcho i", "2");
        row("select case",
            "For Each x In Array(1, 5, 7, 12, -1)\nSelect Case x\nCase 1 : Echo \"one\"\nCase 2, 3, 5 : Echo \"few\"\n"
            "Case 6 To 10 : Echo \"range\"\nCase Is > 10 : Echo \"many\"\nCase Else : Echo \"other\"\nEnd Select\nNext",
            "one\nfew\nrange\nmany\nother");
        // Dim a(2) gives three elements, 0 to 2. Elements that were never assigned are Empty.
        row("arrays", "Dim a(2) : a(0) = 1 : a(2) = 3 : Echo UBound(a), a(0) + a(2), IsEmpty(a(1))", "2 4 True");
        row("two dimensions", "Dim m(1, 2) : m(1, 2) = 7 : Echo UBound(m, 1), UBound(m, 2), m(1, 2)", "1 2 7");
        row("redim preserve", "ReDim a(1) : a(1) = 5 : ReDim Preserve a(3) : Echo UBound(a), a(1)", "3 5");
        row("redim clears", "ReDim a(1) : a(1) = 5 : ReDim a(2) : Echo IsEmpty(a(1))", "True");
        // Assigning an array copies it, so a change through b leaves a unchanged.
        row("array copy on assignment", "a = Array(1, 2) : b = a : b(0) = 9 : Echo a(0), b(0)", "1 9");
        // Erase on a fixed array keeps its bounds and only empties its elements. The next row
        // shows that on a dynamic array, Erase leaves no dimensions, so UBound raises error 9.
        row("erase", "Dim f(2) : f(1) = 4 : Erase f : Echo UBound(f), IsEmpty(f(1))", "2 True");
        row("private const", "Private Const Max = 3 : Public Total : Total = Max * 2 : Echo Total", "6");
        row("option explicit with dims", "Option Explicit\nDim a : a = 1\nSub S\n Dim b : b = a + 1 : Echo b\nEnd Sub\nS", "2");
        row("redim declares", "Option Explicit\nReDim a(2) : a(2) = 1 : Echo UBound(a)\nSub S\n ReDim b(1) : Echo UBound(b)\nEnd Sub\nS",
            "2\n1");
        row("redim preserve two dimensions",
            "ReDim m(1, 1) : m(1, 1) = 4 : ReDim Preserve m(1, 3) : m(1, 3) = 5 : Echo UBound(m, 2), m(1, 1), m(1, 3)",
            "3 4 5");
        row("erase dynamic", "ReDim a(3)\nErase a\nOn Error Resume Next\nx = UBound(a)\nEcho IsArray(a), Err.Number", "True 9");
        // Exit Do inside a For leaves both loops at once, so "not here" never prints and i stays
        // 2.
        row("exit do from a for inside", "Do\n For i = 1 To 5\n  If i = 2 Then Exit Do\n Next\n Echo \"not here\"\nLoop\nEcho i", "2");
        row("exit for from a select inside", "For i = 1 To 5\n Select Case i\n Case 3 : Exit For\n End Select\nNext\nEcho i", "3");
        row("do until before", "i = 10\nDo Until i > 5\n i = i + 1\nLoop\nEcho i", "10");
        row("do while after runs once", "i = 10\nDo\n i = i + 1\nLoop While i < 5\nEcho i", "11");
        row("select on strings", "s = \"b\"\nSelect Case s\nCase \"a\" : Echo 1\nCase \"b\", \"c\" : Echo 2\nEnd Select", "2");
        // Changes to the counter in the body carry on through Next. 1 + 4 prints 5, Next makes it
        // 6, 6 + 4 prints 10, and Next makes it 11, which ends the loop.
        row("for counter changed in the body", "For i = 1 To 10\n i = i + 4\n Echo i\nNext", "5\n10");
        row("nested procedures calls", "Function A(x)\n A = B(x) + 1\nEnd Function\nFunction B(y)\n B = y * 10\nEnd Function\nEcho A(2)",
            "21");
        // A function called as a statement, with or without Call, runs its body and drops its
        // result.
        row("function result dropped", "Function F\n Echo \"called\"\n F = 1\nEnd Function\nF\nCall F()", "called\ncalled");
        row("byref reaches a global", "Sub Z(v)\n v = 0\nEnd Sub\ng = 5 : Z g : Echo g", "0");
        row("byref through two calls", "Sub A(x)\n B x\nEnd Sub\nSub B(y)\n y = y * 2\nEnd Sub\nv = 4 : A v : Echo v", "8");
        row("byval array is a copy", "Sub S(ByVal a)\n a(0) = 9\nEnd Sub\nx = Array(1) : S x : Echo x(0)", "1");
        row("byref array shares", "Sub S(a)\n a(0) = 9\nEnd Sub\nx = Array(1) : S x : Echo x(0)", "9");
        row("array returned by a function", "Function F\n F = Array(4, 5)\nEnd Function\nEcho F()(1), UBound(F)", "5 1");
        row("appending to itself", "s = \"a\"\nFor i = 1 To 3 : s = s & i & \",\" : Next\nt = s\ns = s & \"!\"\nEcho s, t", "a1,2,3,! a1,2,3,");
        // F changes the global s, yet the result is "a!": the left operand of & is read before F
        // runs, even for the s = s & ... append pattern.
        row("appending when a part changes the text",
            "Function F\n s = \"changed\"\n F = \"!\"\nEnd Function\ns = \"a\"\ns = s & F()\nEcho s", "a!");
        row("appending null and numbers", "s = \"x\" : s = s & Null & 1.5 : Echo s", "x1.5");
        row("appending to a number", "s = 1 : s = s & 2 : Echo s, TypeName(s)", "12 String");
        row("const used above its line", "Main\nSub Main\n Echo Max, -Min\nEnd Sub\nConst Max = 10, Min = -2", "10 2");
        row("const", "Const Pi = 3.14, Name = \"x\" : Echo Pi, Name", "3.14 x");
        row("sub", "Sub Greet(n)\n Echo \"hi \" & n\nEnd Sub\nGreet \"bob\"\nCall Greet(\"amy\")", "hi bob\nhi amy");
        row("function", "Function Sq(x)\n Sq = x * x\nEnd Function\nEcho Sq(4) + 1", "17");
        row("recursion", "Function F(n)\n If n <= 1 Then F = 1 Else F = n * F(n - 1)\nEnd Function\nEcho F(10)",
            "3628800");
        row("byref default", "Sub Inc(x)\n x = x + 1\nEnd Sub\na = 1 : Inc a : Echo a", "2");
        row("byval", "Sub Inc(ByVal x)\n x = x + 1\nEnd Sub\na = 1 : Inc a : Echo a", "1");
        // Putting a single argument in parentheses turns it into an expression, so the sub gets a
        // copy even without ByVal.
        row("parenthesised argument is by value", "Sub Inc(x)\n x = x + 1\nEnd Sub\na = 1 : Inc (a) : Echo a", "1");
        row("call keeps byref", "Sub Inc(x)\n x = x + 1\nEnd Sub\na = 1 : Call Inc(a) : Echo a", "2");
        row("byref array element", "Sub Inc(x)\n x = x + 1\nEnd Sub\nDim a(1) : a(1) = 5 : Inc a(1) : Echo a(1)", "6");
        row("byref expression is a copy", "Sub Inc(x)\n x = x + 1\nEnd Sub\na = 1 : Inc a + 0 : Echo a", "1");
        row("locals are local", "x = 1\nSub S\n Dim x : x = 2\nEnd Sub\nS : Echo x", "1");
        row("globals from a sub", "x = 1\nSub S\n x = 2\nEnd Sub\nS : Echo x", "2");
        row("implicit local", "Sub S\n y = 2\nEnd Sub\nS : Echo IsEmpty(y)", "True");
        // A Dim anywhere in the sub makes z local for the whole body, including the assignment
        // above the Dim. The global z stays 1.
        row("dim after use", "Sub S\n z = 3 : Echo z\n Dim z\nEnd Sub\nz = 1 : S : Echo z", "3\n1");
        row("exit sub", "Sub S\n Echo 1\n Exit Sub\n Echo 2\nEnd Sub\nS", "1");
        row("exit function", "Function G\n G = 1\n Exit Function\n G = 2\nEnd Function\nEcho G", "1");
        row("procedures before use", "S\nSub S\n Echo \"early\"\nEnd Sub", "early");

        // Errors handled by the script.
        row("resume next", "On Error Resume Next\nx = 1 / 0\nEcho Err.Number, Err.Description\nErr.Clear\nEcho Err.Number",
            "11 Division by zero\n0");
        row("resume next continues", "On Error Resume Next\nx = 1\nx = \"a\" + 1\nEcho x", "1");
        row("err raise", "On Error Resume Next\nErr.Raise 1234, \"mine\", \"bad thing\"\nEcho Err.Number, Err.Source, Err.Description",
            "1234 mine bad thing");
        row("err raise from vbObjectError", "On Error Resume Next\nErr.Raise vbObjectError + 7\nEcho Err.Number - vbObjectError",
            "7");
        // Err used as a value gives its number, and a nonzero number counts as true in If.
        row("err alone is its number", "On Error Resume Next\nx = 1 / 0\nIf Err Then Echo \"failed\", Err", "failed 11");
        // Bad has no handler of its own, so its error leaves Bad at once and the caller's Resume
        // Next continues after the call.
        row("error in callee resumes in caller",
            "Sub Bad\n Echo \"in\"\n x = 1 / 0\n Echo \"not here\"\nEnd Sub\nOn Error Resume Next\nBad\nEcho \"after\", Err.Number",
            "in\nafter 11");
        row("on error is per procedure",
            "Sub Inner\n On Error Resume Next\n x = 1 / 0\n Echo \"inner\", Err.Number\nEnd Sub\nInner\nEcho \"outer\"",
            "inner 11\nouter");
        row("runtime error texts", "On Error Resume Next\nx = CInt(\"z\")\nEcho Err.Number, Err.Description\n"
            "Dim a(1) : a(5) = 1\nEcho Err.Number, Err.Description", "13 Type mismatch\n9 Subscript out of range");
        row("goto 0 ends resuming", "On Error Resume Next\nx = 1 / 0\nOn Error GoTo 0\nEcho Err.Number\nx = 1 / 0\nEcho \"not here\"",
            "error 11 line 5");
        // Running On Error Resume Next again clears Err.
        row("resume next clears err", "On Error Resume Next\nx = 1 / 0\nOn Error Resume Next\nEcho Err.Number", "0");
        // Leaving a sub through Exit Sub clears Err, while reaching End Sub (next row) keeps the
        // error raised inside the sub.
        row("exit sub clears err", "Sub S\n On Error Resume Next\n x = 1 / 0\n Exit Sub\nEnd Sub\nOn Error Resume Next\nS\nEcho Err.Number",
            "0");
        row("end sub keeps err", "Sub S\n On Error Resume Next\n x = 1 / 0\nEnd Sub\nS\nEcho Err.Number", "11");

        // Host objects.
        row("member with object name", "Echo Site1.Meter_GetValue(2)", "3");
        // Site1's members can also be called without the object name.
        row("member without object name", "x = Meter_GetValue(2) : Echo x", "3");
        row("method statement", "Relay_OperateRaise 1, 500 : Site1.Relay_OperateRaise 2, 250", "");
        // Assigning to a member with an index stores a value that the same member expression then
        // reads back.
        row("parameterised property", "Site1.Meter_SetLabel(3) = \"Pump\" : Echo Site1.Meter_SetLabel(3)", "Pump");
        row("parameterised property without name", "Meter_SetLabel(4) = \"Tank\" : Echo Meter_SetLabel(4)", "Tank");
        row("object variable", "Set s = Site1 : Echo s.Name, TypeName(s), s Is Site1", "Pumps Site True");
        row("nothing", "Set s = Nothing : Echo s Is Nothing, IsObject(s)", "True True");
        row("with", "With Site1\n .Meter_SetLabel(2) = \"W\"\n Echo .Meter_SetLabel(2), .Name\nEnd With", "W Pumps");
        // The inner With makes .Echo go to Out. After End With, the dot refers to Site1 again.
        row("nested with", "With Site1\n With Out\n  .Echo \"in\"\n End With\n Echo .Name\nEnd With", "in\nPumps");
        row("with in a sub", "Sub S\n With Site1 : Echo .Name : End With\nEnd Sub\nS", "Pumps");
        // A trailing empty argument counts as left out, so InStr gets just its two arguments.
        row("builtin arguments left out", "Echo InStr(\"abc\", \"c\", ), Left(\"abc\", 2)", "3 ab");
        row("out echo joins", "Out.Echo \"a\", 1, True", "a 1 True");
    }

    void conformance()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        ScriptHost host;
        QCOMPARE(host.run(code), expected);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("syntax");
        // Each row gives the script, the error number expected, the line it must be reported on
        // (counting from 1) and whether the error is a syntax error.
        auto row = [](const char *name, const char *code, int number, int line, bool syntax) {
            QTest::newRow(name) << QString::fromUtf8(code) << number << line << syntax;
        };
        row("type mismatch", "x = 1\nx = \"a\" + 1", 13, 2, false);
        row("division by zero", "x = 5 / 0", 11, 1, false);
        // 0 / 0 reports overflow (6), while 5 / 0 reports division by zero (11).
        row("zero by zero overflows", "x = 0 / 0", 6, 1, false);
        row("integer division by zero", "x = 5 \\ 0", 11, 1, false);
        row("overflow", "x = CInt(40000)", 6, 1, false);
        row("double overflow", "x = 1E+308\nx = x * 10", 6, 2, false);
        row("string beyond a double", "x = CDbl(\"1E400\")", 6, 1, false);
        row("subscript", "Dim a(2)\na(3) = 1", 9, 2, false);
        // Dim a() declares an array with no dimensions, so any indexing into it is out of range.
        row("element of an array without dimensions", "Dim a()\nx = a()", 9, 2, false);
        // ReDim on an array declared with a fixed size raises error 10.
        row("fixed array", "Dim a(2)\nReDim a(5)", 10, 2, false);
        row("invalid use of null", "x = CLng(Null)", 94, 1, false);
        row("object required", "Set x = 5", 424, 1, false);
        row("assigning a const", "Const Limit = 5\nLimit = 6", 501, 2, false);
        row("appending to a const", "Const C = \"a\"\nC = C & \"b\"", 501, 2, false);
        row("assigning a local const", "Sub S\n Const K = 1\n K = 2\nEnd Sub\nS", 501, 3, false);
        row("with needs an object", "With 5\nEnd With", 424, 1, false);
        row("unknown member", "Site1.Nope 1", 438, 1, false);
        row("wrong argument count", "Sub S(a)\nEnd Sub\nS 1, 2", 450, 3, false);
        row("builtin argument count", "x = Len()", 450, 1, false);
        row("undefined with option explicit", "Option Explicit\nDim a\na = 1\nb = 2", 500, 4, false);
        // Calling an unknown name as a statement reports type mismatch (13), not an undefined
        // name.
        row("undefined call", "Nope 1", 13, 1, false);
        row("error inside a sub has its line", "Sub S\n x = 1\n x = 1 / 0\nEnd Sub\nS", 11, 3, false);
        row("syntax error", "x = 1\nIf x Then\nx = (1 + \n", 1023, 3, true);
        row("missing end if", "If x Then\n y = 1\n", 1014, 3, true);
        row("missing next", "For i = 1 To 2\n", 1020, 2, true);
        row("loop without do", "x = 1\nLoop", 1038, 2, true);
        row("bad exit", "Exit For", 1039, 1, true);
        // Two arguments in parentheses after a sub name without Call is a syntax error (1044),
        // although one parenthesised argument is allowed.
        row("parentheses calling a sub", "Sub S(a, b)\nEnd Sub\nS(1, 2)", 1044, 3, true);
        row("unterminated string", "x = \"abc", 1033, 1, true);
        row("invalid character", "x = 1 $ 2", 1032, 1, true);
        row("name redefined", "Dim a\nDim a", 1041, 2, true);
        row("expected end of statement", "x = 1 2", 1025, 1, true);
    }

    void errors()
    {
        QFETCH(QString, code);
        QFETCH(int, number);
        QFETCH(int, line);
        QFETCH(bool, syntax);
        ScriptHost host;
        // addCode returns an error when compiling or running fails, and nothing when the script
        // completes.
        const std::optional<ScriptError> error = host.engine.addCode(code);
        QVERIFY(error);
        QCOMPARE(error->number, number);
        QCOMPARE(error->line, line);
        QCOMPARE(error->syntax, syntax);
        // Every error, of either kind, must carry a description.
        QVERIFY(!error->description.isEmpty());
    }

    void syntaxErrorRunsNothing()
    {
        ScriptHost host;
        const auto error = host.engine.addCode(QStringLiteral("Echo \"ran\"\nSub S\nEnd Sub\nx = (\n"));
        QVERIFY(error && error->syntax);
        // Nothing was echoed and S was not registered: the whole text is parsed before any of it
        // runs or is kept.
        QVERIFY(host.out->lines.isEmpty());
        QVERIFY(!host.engine.hasProcedure(QStringLiteral("S")));
    }

    void errorCarriesSourceLine()
    {
        ScriptHost host;
        // The failing statement is indented by three spaces and followed by two spaces.
        const auto error = host.engine.addCode(QStringLiteral("x = 1\n   y = x / 0  \n"));
        QVERIFY(error);
        // The source text is trimmed of surrounding blanks, while the column still counts them: y
        // stands at column 4, counting from 1.
        QCOMPARE(error->source, QStringLiteral("y = x / 0"));
        QCOMPARE(error->line, 2);
        QCOMPARE(error->column, 4);
    }

    void proceduresStayAfterRuntimeError()
    {
        ScriptHost host;
        // The QVERIFY passes because addCode returns the division-by-zero error. A and B are still
        // kept.
        QVERIFY(host.engine.addCode(QStringLiteral("Sub A\nEcho 1\nEnd Sub\nFunction B(x)\nB = x * 2\nEnd Function\nx = 1 / 0")));
        // Procedures are listed in declared case and order.
        QCOMPARE(host.engine.procedures(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QVERIFY(host.engine.hasProcedure(QStringLiteral("b")));
        // Procedure names are looked up without regard to case. Running A succeeds and echoes 1.
        QVERIFY(!host.engine.run(QStringLiteral("a")));
        QCOMPARE(host.out->lines, QStringList{QStringLiteral("1")});
    }

    void runAndEval()
    {
        ScriptHost host;
        QVERIFY(!host.engine.addCode(QStringLiteral("Dim total\nSub Add(n)\n total = total + n\nEnd Sub")));
        // total starts Empty, so the first Add makes it 5 and the second makes it 12.
        QVERIFY(!host.engine.run(QStringLiteral("Add"), {Value::integer(5)}));
        QVERIFY(!host.engine.run(QStringLiteral("ADD"), {Value::integer(7)}));
        // 12 * 2 plus Site1's Meter_GetValue(2), which the conformance rows show to be 3, gives
        // 27.
        const Engine::Evaluation e = host.engine.eval(QStringLiteral("total * 2 + Meter_GetValue(2)"));
        QVERIFY(!e.error);
        QCOMPARE(e.value.toDouble(), 27.0);
        const auto missing = host.engine.run(QStringLiteral("Nope"));
        QVERIFY(missing);
        // Running a procedure that does not exist gives error 35.
        QCOMPARE(missing->number, 35);
        const auto wrongCount = host.engine.run(QStringLiteral("Add"));
        QVERIFY(wrongCount);
        // Calling Add without its one argument gives argument count error 450.
        QCOMPARE(wrongCount->number, 450);
        const Engine::Evaluation bad = host.engine.eval(QStringLiteral("1 +"));
        QVERIFY(bad.error && bad.error->syntax);
    }

    void hostOperations()
    {
        ScriptHost host;
        QCOMPARE(host.run(QStringLiteral("Relay_OperateRaise 1, 500\nSite1.Relay_OperateRaise 2, 250")), QString());
        // Both calls, with and without the object name, reach the same site object and are
        // recorded in order.
        QCOMPARE(host.site->operations, (QStringList{QStringLiteral("raise 1 500"), QStringLiteral("raise 2 250")}));
    }

    void earlierObjectsMembersWin()
    {
        ScriptHost host;
        auto other = std::make_shared<SiteObject>();
        // The second object also exposes its members without its name. Meter_SetLabel below must
        // still reach Site1, the object added first.
        host.engine.addObject(QStringLiteral("Site2"), other, true);
        QCOMPARE(host.run(QStringLiteral("Meter_SetLabel(1) = \"x\"")), QString());
        QCOMPARE(host.site->labels.value(1), QStringLiteral("x"));
        QVERIFY(other->labels.isEmpty());
    }

    void clockIsTheHosts()
    {
        ScriptHost host;
        // Now and Time take their value from the clock passed to setClock.
        host.engine.setClock([] { return QDateTime(QDate(2024, 7, 4), QTime(15, 45)); });
        QCOMPARE(host.run(QStringLiteral("Echo Year(Now), Hour(Now), Minute(Time)")), QStringLiteral("2024 15 45"));
    }

    void resetForgetsEverything()
    {
        ScriptHost host;
        QVERIFY(!host.engine.addCode(QStringLiteral("Dim g : g = 5\nSub S\nEnd Sub")));
        // reset drops the global g, every procedure and the host objects, so Site1.Name fails and
        // g reads as Empty.
        host.engine.reset();
        QVERIFY(host.engine.procedures().isEmpty());
        QVERIFY(host.engine.eval(QStringLiteral("IsEmpty(g)")).value.toBool());
        QVERIFY(host.engine.eval(QStringLiteral("Site1.Name")).error);
    }
};

KORVO_TEST(EngineTest)
#include "tst_engine.moc"
