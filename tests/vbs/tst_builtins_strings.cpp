/*
 * Tests the string built-ins directly through checkCases, each case a function name, its arguments
 * and the show() text expected back. The groups are searching and comparing, taking pieces out,
 * building and trimming, Replace, and Split with Join. Numbers given where text is expected are
 * converted to their text first. A compare argument of 1 makes matching ignore letter case.
 */
#include "TestRegistry.h"
#include "tst_builtins_call.h"

#include <QTest>

using namespace builtin_test;

// The string functions: positions count from 1, out-of-range arguments are error 5, Null comes
// back as Null where the language passes it through and is error 94 where it does not.
class BuiltinStringsTest : public QObject
{
    Q_OBJECT

private slots:
    void searching()
    {
        // Without a start, the first argument is the text. Adding a start shifts the rest right,
        // so a Null start is error 94 while a Null text or pattern gives Null. An empty pattern
        // matches at the start itself. InStrRev's start of -1 means the end of the text, a start
        // past the length gives 0, and a number searched for is matched as its text "3".
        checkCases({
            {"InStr", {S("abcabc"), S("c")}, "Long:3"},
            {"InStr", {I(4), S("abcabc"), S("c")}, "Long:6"},
            {"InStr", {I(7), S("abcabc"), S("c")}, "Long:0"},
            {"InStr", {S("abcabc"), S("C")}, "Long:0"},
            {"InStr", {I(1), S("abcabc"), S("C"), I(1)}, "Long:3"},
            {"InStr", {I(2), S("abc"), S("")}, "Long:2"},
            {"InStr", {S(""), S("a")}, "Long:0"},
            {"InStr", {I(0), S("abc"), S("a")}, "error 5"},
            {"InStr", {I(1), S("abc"), S("a"), I(2)}, "error 5"},
            {"InStr", {Null(), S("a")}, "Null"},
            {"InStr", {S("a"), Null()}, "Null"},
            {"InStr", {Null(), S("abc"), S("a")}, "error 94"},
            {"InStr", {S("12345"), I(3)}, "Long:3"},
            {"InStrRev", {S("abcabc"), S("b")}, "Long:5"},
            {"InStrRev", {S("abcabc"), S("b"), I(4)}, "Long:2"},
            {"InStrRev", {S("abcabc"), S("bc"), I(5)}, "Long:2"},
            {"InStrRev", {S("abcabc"), S("B"), I(-1), I(1)}, "Long:5"},
            {"InStrRev", {S("abc"), S(""), I(2)}, "Long:2"},
            {"InStrRev", {S("abc"), S("a"), I(4)}, "Long:0"},
            {"InStrRev", {S("abc"), S("a"), I(0)}, "error 5"},
            {"InStrRev", {S("abc"), S("a"), I(-2)}, "error 5"},
            {"InStrRev", {Null(), S("a")}, "Null"},
            {"StrComp", {S("abc"), S("ABC")}, "Integer:1"},
            {"StrComp", {S("abc"), S("ABC"), I(1)}, "Integer:0"},
            {"StrComp", {S("a"), S("b")}, "Integer:-1"},
            {"StrComp", {S("a"), Null()}, "Null"},
            {"StrComp", {S("a"), S("b"), I(3)}, "error 5"},
        });
    }

    void pieces()
    {
        // Lengths past the end are cut to what exists, and negative lengths or positions below 1
        // are error 5. Left of Empty gives an empty string, not Null. Mid rounds a fractional
        // start of 1.5 to 2 before using it. Len of a number counts its text, so -123 has 4
        // characters.
        checkCases({
            {"Left", {S("hello"), I(2)}, "String:he"},
            {"Left", {S("hello"), I(9)}, "String:hello"},
            {"Left", {S("hello"), I(-1)}, "error 5"},
            {"Left", {Null(), I(1)}, "Null"},
            {"Left", {Value(), I(1)}, "String:"},
            {"Right", {S("hello"), I(3)}, "String:llo"},
            {"Right", {I(12345), I(2)}, "String:45"},
            {"Right", {S("hello"), I(-1)}, "error 5"},
            {"Mid", {S("hello"), I(2)}, "String:ello"},
            {"Mid", {S("hello"), I(2), I(3)}, "String:ell"},
            {"Mid", {S("hello"), I(4), I(10)}, "String:lo"},
            {"Mid", {S("hello"), I(6)}, "String:"},
            {"Mid", {S("hello"), I(2), I(0)}, "String:"},
            {"Mid", {S("hello"), I(0)}, "error 5"},
            {"Mid", {S("hello"), I(1), I(-1)}, "error 5"},
            {"Mid", {Null(), I(1)}, "Null"},
            {"Mid", {S("hello"), D(1.5), I(2)}, "String:el"},
            {"Len", {S("hello")}, "Long:5"},
            {"Len", {I(-123)}, "Long:4"},
            {"Len", {Value()}, "Long:0"},
            {"Len", {Null()}, "Null"},
        });
    }

    void building()
    {
        // String repeats only the first character of its text. A character code wraps modulo 256:
        // 321 - 256 = 65, which gives "AA". UCase may lengthen text, as "straße" becomes
        // "STRASSE". Trim removes spaces only, never tabs. AscW reads U+FFFF as the signed 16-bit
        // -1, and ChrW maps -1 back to U+FFFF. ChrW accepts codes only up to 65535, so 65536 is
        // error 5.
        checkCases({
            {"Space", {I(3)}, "String:   "},
            {"Space", {I(-1)}, "error 5"},
            {"Space", {D(1e9)}, "error 7"},
            {"String", {I(3), S("xyz")}, "String:xxx"},
            {"String", {I(2), I(65)}, "String:AA"},
            {"String", {I(2), I(321)}, "String:AA"},
            {"String", {I(0), S("x")}, "String:"},
            {"String", {I(-1), S("x")}, "error 5"},
            {"String", {I(2), S("")}, "error 5"},
            {"String", {Null(), S("x")}, "Null"},
            {"StrReverse", {S("abc")}, "String:cba"},
            {"StrReverse", {Null()}, "error 94"},
            {"LCase", {S("AbC")}, "String:abc"},
            {"UCase", {S("straße")}, "String:STRASSE"},
            {"UCase", {Null()}, "Null"},
            // Only spaces are trimmed.
            {"Trim", {S("  a b  ")}, "String:a b"},
            {"LTrim", {S("  a  ")}, "String:a  "},
            {"RTrim", {S("  a  ")}, "String:  a"},
            {"Trim", {S("\ta\t")}, "String:\ta\t"},
            {"Trim", {Null()}, "Null"},
            {"Asc", {S("A")}, "Integer:65"},
            {"Asc", {S("")}, "error 5"},
            {"Asc", {Null()}, "error 94"},
            {"AscW", {S("€")}, "Integer:8364"},
            {"AscW", {S(QString(QChar(0xFFFF)))}, "Integer:-1"},
            {"Chr", {I(65)}, "String:A"},
            {"Chr", {I(256)}, "error 5"},
            {"Chr", {I(-1)}, "error 5"},
            {"ChrW", {L(8364)}, "String:€"},
            {"ChrW", {I(-1)}, QStringLiteral("String:") + QChar(0xFFFF)},
            {"ChrW", {L(65536)}, "error 5"},
        });
    }

    void replacing()
    {
        // Matches are not scanned again after replacement, so "aaa" with a to aa gives six a's. An
        // empty search text leaves the input unchanged. A count of 1 replaces only the first
        // match, 0 replaces none, and -1 means all. A start past the end of "abc" gives an empty
        // string.
        checkCases({
            {"Replace", {S("a-b-c"), S("-"), S("+")}, "String:a+b+c"},
            {"Replace", {S("a-b-c"), S("-"), S("")}, "String:abc"},
            {"Replace", {S("aAaA"), S("a"), S("x"), I(1), I(-1), I(1)}, "String:xxxx"},
            {"Replace", {S("aAaA"), S("a"), S("x")}, "String:xAxA"},
            {"Replace", {S("a-b-c"), S("-"), S("+"), I(1), I(1)}, "String:a+b-c"},
            // The result starts at start: the part before it is dropped.
            {"Replace", {S("a-b-c"), S("-"), S("+"), I(3)}, "String:b+c"},
            {"Replace", {S("abc"), S("-"), S("+"), I(4)}, "String:"},
            {"Replace", {S("abc"), S(""), S("+")}, "String:abc"},
            {"Replace", {S("aaa"), S("a"), S("aa")}, "String:aaaaaa"},
            {"Replace", {S("abc"), S("b"), S("x"), I(1), I(0)}, "String:abc"},
            {"Replace", {S("abc"), S("b"), S("x"), I(0)}, "error 5"},
            {"Replace", {S("abc"), S("b"), S("x"), I(1), I(-2)}, "error 5"},
            {"Replace", {Null(), S("b"), S("x")}, "error 94"},
        });
    }

    void splitAndJoin()
    {
        // The default delimiter is a space. A limit of 2 leaves everything after the first
        // delimiter in the last element, "b,c". Case is ignored only when compare is 1, which is
        // why "aXbxc" splits at X as well as x. An empty delimiter keeps the whole text as one
        // element, and empty input gives an empty array.
        checkCases({
            {"Split", {S("a b c")}, "Array:[String:a,String:b,String:c]"},
            {"Split", {S("a,,b"), S(",")}, "Array:[String:a,String:,String:b]"},
            {"Split", {S("a,b,c"), S(","), I(2)}, "Array:[String:a,String:b,c]"},
            {"Split", {S("aXbxc"), S("x"), I(-1), I(1)}, "Array:[String:a,String:b,String:c]"},
            {"Split", {S("aXbxc"), S("x")}, "Array:[String:aXb,String:c]"},
            {"Split", {S("abc"), S("")}, "Array:[String:abc]"},
            {"Split", {S("")}, "Array:[]"},
            {"Split", {S("a b"), S(" "), I(-2)}, "error 5"},
            {"Join", {Value::array(QList<Value>{S("a"), I(1), B(true)})}, "String:a 1 True"},
            {"Join", {Value::array(QList<Value>{S("a"), S("b")}), S(", ")}, "String:a, b"},
            {"Join", {Value::array(std::vector<int>{-1}), S(",")}, "String:"},
            {"Join", {S("a")}, "error 13"},
            {"Join", {Value::array(std::vector<int>{1, 1})}, "error 5"},
        });
        // UBound of an empty Split is -1.
        QCOMPARE(call("UBound", {Value::array(std::vector<int>{-1})}), QStringLiteral("Long:-1"));
    }
};

// Registers the test class with the project's test runner.
KORVO_TEST(BuiltinStringsTest)
#include "tst_builtins_strings.moc"
