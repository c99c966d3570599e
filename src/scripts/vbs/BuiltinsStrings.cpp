// Asc AscW Chr ChrW InStr InStrRev LCase Left Len LTrim Mid Replace Right RTrim Space Split Join
// StrComp String StrReverse Trim UCase

#include "BuiltinsSupport.h"

#include <algorithm>

namespace korvo::vbs::builtins {

namespace {

// A length or position argument: a Long that may not be negative.
int count(const Value &v)
{
    const int n = v.toLong();
    if (n < 0)
        invalidArgument();
    return n;
}

Value len(BuiltinContext &, const QList<Value> &args)
{
    if (args[0].isNull())
        return Value::null();
    return Value::longValue(qint32(args[0].toString().size()));
}

Value left(BuiltinContext &, const QList<Value> &args)
{
    const int n = count(args[1]);
    if (args[0].isNull())
        return Value::null();
    return Value::string(args[0].toString().left(n));
}

Value right(BuiltinContext &, const QList<Value> &args)
{
    const int n = count(args[1]);
    if (args[0].isNull())
        return Value::null();
    return Value::string(args[0].toString().right(n));
}

Value mid(BuiltinContext &, const QList<Value> &args)
{
    const int start = args[1].toLong();
    if (start < 1)
        invalidArgument();
    const int length = given(args, 2) ? count(args[2]) : -1;
    if (args[0].isNull())
        return Value::null();
    const QString s = args[0].toString();
    if (start > s.size())
        return Value::string(QString());
    return Value::string(s.mid(start - 1, length));
}

template <QString (QString::*Convert)() const &>
Value caseOf(BuiltinContext &, const QList<Value> &args)
{
    if (args[0].isNull())
        return Value::null();
    return Value::string((args[0].toString().*Convert)());
}

// Only spaces are trimmed; tabs and line breaks are text.
enum Side { Leading = 1, Trailing = 2 };

template <int Sides>
Value trim(BuiltinContext &, const QList<Value> &args)
{
    if (args[0].isNull())
        return Value::null();
    const QString s = args[0].toString();
    qsizetype from = 0, to = s.size();
    if (Sides & Leading)
        while (from < to && s.at(from) == QLatin1Char(' '))
            ++from;
    if (Sides & Trailing)
        while (to > from && s.at(to - 1) == QLatin1Char(' '))
            --to;
    return Value::string(s.mid(from, to - from));
}

Value space(BuiltinContext &, const QList<Value> &args)
{
    const int n = count(args[0]);
    checkLength(n);
    return Value::string(QString(n, QLatin1Char(' ')));
}

Value string(BuiltinContext &, const QList<Value> &args)
{
    if (args[0].isNull() || args[1].isNull())
        return Value::null();
    const int n = count(args[0]);
    QChar c;
    if (args[1].type() == Value::Type::String) {
        if (args[1].stringRef().isEmpty())
            invalidArgument();
        c = args[1].stringRef().at(0);
    } else {
        // A character code beyond 255 wraps as the language does.
        const int code = args[1].toLong() % 256;
        c = QChar(code < 0 ? code + 256 : code);
    }
    checkLength(n);
    return Value::string(QString(n, c));
}

Value strReverse(BuiltinContext &, const QList<Value> &args)
{
    QString s = args[0].toString();
    std::reverse(s.begin(), s.end());
    return Value::string(s);
}

Value asc(BuiltinContext &, const QList<Value> &args)
{
    const QString s = args[0].toString();
    if (s.isEmpty())
        invalidArgument();
    return Value::integer(qint16(s.at(0).unicode()));
}

Value chr(BuiltinContext &, const QList<Value> &args)
{
    const int code = args[0].toLong();
    if (code < 0 || code > 255)
        invalidArgument();
    return Value::string(QString(QChar(code)));
}

Value chrW(BuiltinContext &, const QList<Value> &args)
{
    const int code = args[0].toLong();
    if (code < -32768 || code > 65535)
        invalidArgument();
    return Value::string(QString(QChar(char16_t(code & 0xFFFF))));
}

Value inStr(BuiltinContext &, const QList<Value> &args)
{
    // InStr([start,] string1, string2[, compare]): the start is there when three or more are.
    const bool withStart = args.size() >= 3;
    const int first = withStart ? 1 : 0;
    int start = 1;
    if (withStart) {
        if (args[0].isNull())
            invalidNull();
        start = args[0].toLong();
        if (start < 1)
            invalidArgument();
    }
    const Qt::CaseSensitivity cs = compareMode(args, first + 2);
    if (args[first].isNull() || args[first + 1].isNull())
        return Value::null();
    const QString haystack = args[first].toString();
    const QString needle = args[first + 1].toString();
    if (start > haystack.size())
        return Value::longValue(0);
    if (needle.isEmpty())
        return Value::longValue(start);
    return Value::longValue(qint32(haystack.indexOf(needle, start - 1, cs) + 1));
}

Value inStrRev(BuiltinContext &, const QList<Value> &args)
{
    const int start = optionalInt(args, 2, -1);
    if (start == 0 || start < -1)
        invalidArgument();
    const Qt::CaseSensitivity cs = compareMode(args, 3);
    if (args[0].isNull() || args[1].isNull())
        return Value::null();
    const QString haystack = args[0].toString();
    const QString needle = args[1].toString();
    const qsizetype end = start == -1 ? haystack.size() : start;
    if (end > haystack.size())
        return Value::longValue(0);
    if (needle.isEmpty())
        return Value::longValue(qint32(end));
    const qsizetype from = end - needle.size();
    if (from < 0)
        return Value::longValue(0);
    return Value::longValue(qint32(haystack.lastIndexOf(needle, from, cs) + 1));
}

Value replace(BuiltinContext &, const QList<Value> &args)
{
    const QString expression = args[0].toString();
    const QString find = args[1].toString();
    const QString with = args[2].toString();
    const int start = optionalInt(args, 3, 1);
    const int limit = optionalInt(args, 4, -1);
    if (start < 1 || limit < -1)
        invalidArgument();
    const Qt::CaseSensitivity cs = compareMode(args, 5);
    // The result begins at start: what lies before it is dropped.
    if (start > expression.size())
        return Value::string(QString());
    const QString rest = expression.mid(start - 1);
    if (find.isEmpty() || limit == 0)
        return Value::string(rest);
    QString result;
    qsizetype from = 0;
    for (int done = 0; limit == -1 || done < limit; ++done) {
        const qsizetype at = rest.indexOf(find, from, cs);
        if (at < 0)
            break;
        checkLength(result.size() + (at - from) + with.size());
        result += QStringView(rest).mid(from, at - from);
        result += with;
        from = at + find.size();
    }
    result += QStringView(rest).mid(from);
    return Value::string(result);
}

Value split(BuiltinContext &, const QList<Value> &args)
{
    const QString expression = args[0].toString();
    const QString delimiter = given(args, 1) ? args[1].toString() : QStringLiteral(" ");
    const int limit = optionalInt(args, 2, -1);
    if (limit < -1)
        invalidArgument();
    const Qt::CaseSensitivity cs = compareMode(args, 3);
    std::vector<Value> parts;
    if (expression.isEmpty() || limit == 0)
        return Value::array(std::vector<int>{-1});
    qsizetype from = 0;
    if (!delimiter.isEmpty()) {
        while (limit == -1 || qsizetype(parts.size()) < limit - 1) {
            const qsizetype at = expression.indexOf(delimiter, from, cs);
            if (at < 0)
                break;
            parts.push_back(Value::string(expression.mid(from, at - from)));
            from = at + delimiter.size();
        }
    }
    parts.push_back(Value::string(expression.mid(from)));
    return Value::array(parts);
}

Value join(BuiltinContext &, const QList<Value> &args)
{
    if (!args[0].isArray())
        typeMismatch();
    if (args[0].dimensions() != 1)
        invalidArgument();
    const QString delimiter = given(args, 1) ? args[1].toString() : QStringLiteral(" ");
    QString result;
    bool first = true;
    for (const Value &element : args[0].elements()) {
        if (!first)
            result += delimiter;
        first = false;
        result += element.toString();
        checkLength(result.size());
    }
    return Value::string(result);
}

Value strComp(BuiltinContext &, const QList<Value> &args)
{
    const Qt::CaseSensitivity cs = compareMode(args, 2);
    if (args[0].isNull() || args[1].isNull())
        return Value::null();
    const int c = args[0].toString().compare(args[1].toString(), cs);
    return Value::integer(c < 0 ? -1 : c > 0 ? 1 : 0);
}

constexpr Builtin Table[] = {
    {"Asc", 1, 1, asc},
    {"AscW", 1, 1, asc},
    {"Chr", 1, 1, chr},
    {"ChrW", 1, 1, chrW},
    {"InStr", 2, 4, inStr},
    {"InStrRev", 2, 4, inStrRev},
    {"Join", 1, 2, join},
    {"LCase", 1, 1, caseOf<&QString::toLower>},
    {"Left", 2, 2, left},
    {"Len", 1, 1, len},
    {"LTrim", 1, 1, trim<Leading>},
    {"Mid", 2, 3, mid},
    {"Replace", 3, 6, replace},
    {"Right", 2, 2, right},
    {"RTrim", 1, 1, trim<Trailing>},
    {"Space", 1, 1, space},
    {"Split", 1, 4, split},
    {"StrComp", 2, 3, strComp},
    {"String", 2, 2, string},
    {"StrReverse", 1, 1, strReverse},
    {"Trim", 1, 1, trim<Leading | Trailing>},
    {"UCase", 1, 1, caseOf<&QString::toUpper>},
};

} // namespace

std::span<const Builtin> stringBuiltins()
{
    return Table;
}

} // namespace korvo::vbs::builtins
