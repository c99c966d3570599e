// The vb constants scripts use by name.

#include "Builtins.h"

#include <QHash>

namespace korvo::vbs {

namespace {

struct IntegerConstant
{
    const char *name;
    qint32 value;
};

// Each of these becomes an Integer through the qint16 narrowing in makeConstants, so every value
// must fit 16 bits; the largest here is vbArray, 8192.
constexpr IntegerConstant Integers[] = {
    {"vbTrue", -1}, {"vbFalse", 0}, {"vbUseDefault", -2},
    // MsgBox buttons, icons and answers
    {"vbOKOnly", 0}, {"vbOKCancel", 1}, {"vbAbortRetryIgnore", 2}, {"vbYesNoCancel", 3}, {"vbYesNo", 4},
    {"vbRetryCancel", 5}, {"vbCritical", 16}, {"vbQuestion", 32}, {"vbExclamation", 48},
    {"vbInformation", 64}, {"vbDefaultButton1", 0}, {"vbDefaultButton2", 256}, {"vbDefaultButton3", 512},
    {"vbDefaultButton4", 768}, {"vbApplicationModal", 0}, {"vbSystemModal", 4096},
    {"vbOK", 1}, {"vbCancel", 2}, {"vbAbort", 3}, {"vbRetry", 4}, {"vbIgnore", 5}, {"vbYes", 6}, {"vbNo", 7},
    // String comparison
    {"vbBinaryCompare", 0}, {"vbTextCompare", 1},
    // Days and weeks
    {"vbUseSystemDayOfWeek", 0}, {"vbSunday", 1}, {"vbMonday", 2}, {"vbTuesday", 3}, {"vbWednesday", 4},
    {"vbThursday", 5}, {"vbFriday", 6}, {"vbSaturday", 7},
    {"vbUseSystem", 0}, {"vbFirstJan1", 1}, {"vbFirstFourDays", 2}, {"vbFirstFullWeek", 3},
    // FormatDateTime
    {"vbGeneralDate", 0}, {"vbLongDate", 1}, {"vbShortDate", 2}, {"vbLongTime", 3}, {"vbShortTime", 4},
    // VarType
    {"vbEmpty", 0}, {"vbNull", 1}, {"vbInteger", 2}, {"vbLong", 3}, {"vbSingle", 4}, {"vbDouble", 5},
    {"vbCurrency", 6}, {"vbDate", 7}, {"vbString", 8}, {"vbObject", 9}, {"vbError", 10}, {"vbBoolean", 11},
    {"vbVariant", 12}, {"vbDataObject", 13}, {"vbDecimal", 14}, {"vbByte", 17}, {"vbArray", 8192},
};

// Constants beyond an Integer's range are Longs, as in the language.
constexpr IntegerConstant Longs[] = {
    {"vbObjectError", qint32(0x80040000u)},
    {"vbBlack", 0x000000}, {"vbRed", 0x0000FF}, {"vbGreen", 0x00FF00}, {"vbYellow", 0x00FFFF},
    {"vbBlue", 0xFF0000}, {"vbMagenta", 0xFF00FF}, {"vbCyan", 0xFFFF00}, {"vbWhite", 0xFFFFFF},
};

struct StringConstant
{
    const char *name;
    const char16_t *value;
};

// QString::fromUtf16 reads these UTF-16 literals up to their terminating zero, so vbNullString
// becomes an empty String.
constexpr StringConstant Strings[] = {
    {"vbCrLf", u"\r\n"}, {"vbNewLine", u"\r\n"}, {"vbCr", u"\r"}, {"vbLf", u"\n"}, {"vbTab", u"\t"},
    {"vbFormFeed", u"\f"}, {"vbVerticalTab", u"\v"}, {"vbNullString", u""},
};

QHash<QString, Value> makeConstants()
{
    QHash<QString, Value> constants;
    // Keys are lower-cased here and in findConstant, so vbCrLf, VBCRLF and vbcrlf all find the
    // same entry.
    for (const IntegerConstant &c : Integers)
        constants.insert(QString::fromLatin1(c.name).toLower(), Value::integer(qint16(c.value)));
    // These keep all 32 bits as Longs: vbWhite is 16777215, far past an Integer's 32767, and
    // vbObjectError's bit pattern reads as a negative qint32.
    for (const IntegerConstant &c : Longs)
        constants.insert(QString::fromLatin1(c.name).toLower(), Value::longValue(c.value));
    for (const StringConstant &c : Strings)
        constants.insert(QString::fromLatin1(c.name).toLower(), Value::string(QString::fromUtf16(c.value)));
    // vbNullChar is added by hand because a literal holding only a zero code unit would read as
    // empty through fromUtf16, which stops at the first zero.
    constants.insert(QStringLiteral("vbnullchar"), Value::string(QString(QChar(0))));
    return constants;
}

} // namespace

std::optional<Value> findConstant(const QString &name)
{
    // The table is built once on the first lookup; the language makes that initialisation of a
    // function-local static happen only once, even if several threads call at the same time.
    static const QHash<QString, Value> constants = makeConstants();
    const auto it = constants.constFind(name.toLower());
    // An unknown name gives nullopt rather than a Value, so the caller can tell "no such constant"
    // apart from a constant whose value is Empty or zero.
    if (it == constants.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace korvo::vbs
