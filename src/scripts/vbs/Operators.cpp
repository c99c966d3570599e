/*
 * Implements the script language's arithmetic, concatenation, comparison, identity and logical
 * operators on Value variants, throwing ScriptException with the language's error numbers.
 * Arithmetic goes through one routine. Integer, Long and Double pairs take a direct path. Other
 * operands are mapped to an Operand of a numeric Kind, the two kinds are widened to one, and
 * integerResult or realResult builds a Value of that kind, promoting on overflow. Division,
 * integer division, modulo and power first convert both sides to double or 64-bit integer. Logical
 * operators work on 64-bit bit patterns, narrow the result back by the operand types, and treat
 * Null as an unknown.
 */
#include "Operators.h"

#include "HostObject.h"
#include "ScriptException.h"

#include <cmath>
#include <limits>

namespace korvo::vbs::ops {

namespace {

using T = Value::Type;

[[noreturn]] void typeMismatch()
{
    throw ScriptException(13, QStringLiteral("Type mismatch"));
}

[[noreturn]] void overflow()
{
    throw ScriptException(6, QStringLiteral("Overflow"));
}

// Every concatenation path checks the combined length against Value::MaxStringLength before
// building the string, so an over-long result raises error 14 instead of being made.
Value joined(const QString &x, const QString &y)
{
    if (x.size() + y.size() > Value::MaxStringLength)
        throw ScriptException(14, QStringLiteral("Out of string space"));
    return Value::string(x + y);
}

[[noreturn]] void divisionByZero()
{
    throw ScriptException(11, QStringLiteral("Division by zero"));
}

// The numeric kinds arithmetic works in, in widening order.
enum class Kind { Byte, Integer, Long, Single, Double, Currency, Date };

// One side of an arithmetic operation after conversion: d holds the value for every kind, while i
// is filled only for the integer kinds, so integer math must read i and real math must read d.
struct Operand
{
    Kind kind;
    double d = 0;
    qint64 i = 0; // Byte, Integer, Long
};

Operand operand(const Value &v)
{
    switch (v.type()) {
    case T::Empty: return {Kind::Integer, 0, 0};
    case T::Boolean: case T::Integer: return {Kind::Integer, v.number(), qint64(v.number())};
    case T::Byte: return {Kind::Byte, v.number(), qint64(v.number())};
    case T::Long: return {Kind::Long, v.number(), qint64(v.number())};
    case T::Single: return {Kind::Single, v.number()};
    case T::Double: return {Kind::Double, v.number()};
    case T::Currency: return {Kind::Currency, v.number()};
    case T::Date: return {Kind::Date, v.dateValue()};
    case T::String: return {Kind::Double, v.toDouble()};
    default: typeMismatch();
    }
}

// Picks the common kind by the enum's widening order, with two exceptions. Currency mixed with
// Single or Double, and Single mixed with Long, both give Double. Worked cases: Byte with Single
// gives Single, Long with Currency gives Currency, Long with Single gives Double, and anything
// with Date gives Date.
Kind widen(Kind a, Kind b)
{
    if (a == Kind::Date || b == Kind::Date)
        return Kind::Date;
    if ((a == Kind::Currency && (b == Kind::Single || b == Kind::Double))
        || (b == Kind::Currency && (a == Kind::Single || a == Kind::Double)))
        return Kind::Double;
    if ((a == Kind::Single && b == Kind::Long) || (a == Kind::Long && b == Kind::Single))
        return Kind::Double;
    return std::max(a, b);
}

// An integer result in the narrowest type of at least kind's width that holds it: Integer
// overflow becomes a Long, Long overflow a Double.
Value integerResult(Kind kind, qint64 r)
{
    // A Byte result stays a Byte only in 0..255; otherwise it falls through to the Integer test
    // because Byte orders below Integer. Example: Byte 200 + Byte 100 = 300 becomes Integer 300.
    if (kind == Kind::Byte && r >= 0 && r <= 255)
        return Value::byte(quint8(r));
    // Integer 32767 + 1 = 32768 fails this range and becomes a Long; a sum beyond the 32-bit range
    // becomes a Double.
    if (kind <= Kind::Integer && r >= -32768 && r <= 32767)
        return Value::integer(qint16(r));
    if (r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max())
        return Value::longValue(qint32(r));
    return Value::real(double(r));
}

// Builds a real-typed result. A Single that would not fit in a float is returned as a Double
// instead of overflowing, Currency is converted through a Double value, and a Date or Double
// result is range-checked.
Value realResult(Kind kind, double r)
{
    switch (kind) {
    case Kind::Single:
        if (std::fabs(r) <= double(std::numeric_limits<float>::max()))
            return Value::single(float(r));
        return Value::real(r);
    case Kind::Currency: return Value::currency(Value::real(r).toCurrency());
    case Kind::Date:
        // A date serial outside [-657434, 2958466) raises Overflow (6); the negated test also
        // rejects NaN.
        if (!(r >= -657434.0 && r < 2958466.0))
            overflow();
        return Value::dateSerial(r);
    default:
        if (!std::isfinite(r))
            overflow();
        return Value::real(r);
    }
}

enum class Arith { Add, Sub, Mul };

bool isIntegerOrLong(T t)
{
    return t == T::Integer || t == T::Long;
}

// The integer path works in 64 bits on values that fit in 32, so even a Long times a Long (at most
// 2^62 in size) cannot overflow before integerResult chooses the result type.
Value arithmetic(Arith op, const Value &a, const Value &b)
{
    // The common cases first: counters and sums.
    const T ta = a.type();
    const T tb = b.type();
    if ((isIntegerOrLong(ta) || ta == T::Double) && (isIntegerOrLong(tb) || tb == T::Double)) {
        if (ta == T::Double || tb == T::Double) {
            const double x = a.number(), y = b.number();
            const double r = op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y;
            if (!std::isfinite(r))
                overflow();
            return Value::real(r);
        }
        // Integer and Long inputs give an Integer-or-wider result: Integer 300 * Integer 300 =
        // 90000 comes back as a Long.
        const auto x = qint64(a.number()), y = qint64(b.number());
        return integerResult(ta == T::Long || tb == T::Long ? Kind::Long : Kind::Integer,
                             op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y);
    }
    // Null is tested only after the direct path, because Integer, Long and Double are never Null;
    // any Null operand then makes the whole result Null.
    if (a.isNull() || b.isNull())
        return Value::null();
    const Operand x = operand(a);
    const Operand y = operand(b);
    Kind kind = widen(x.kind, y.kind);
    if (kind <= Kind::Long) {
        const qint64 r = op == Arith::Add ? x.i + y.i : op == Arith::Sub ? x.i - y.i : x.i * y.i;
        return integerResult(kind, r);
    }
    // A date plus or minus a number stays a Date. Example: Date 45000 - Date 44990 gives Double
    // 10, and Date * 2 gives a Double, not a Date.
    if (kind == Kind::Date) {
        // A date minus a date is a number of days; a date times anything is a number.
        if (op == Arith::Mul || (op == Arith::Sub && x.kind == Kind::Date && y.kind == Kind::Date))
            kind = Kind::Double;
    }
    const double r = op == Arith::Add ? x.d + y.d : op == Arith::Sub ? x.d - y.d : x.d * y.d;
    return realResult(kind, r);
}

// The types whose bit and integer-division results fit the Integer type; Long and wider types
// widen the result to Long.
bool isSmallInteger(const Value &v)
{
    switch (v.type()) {
    case T::Empty: case T::Boolean: case T::Byte: case T::Integer: return true;
    default: return false;
    }
}

} // namespace

// Two strings join instead of adding, and a String with Empty returns the string unchanged. A
// String with a number is added numerically, so "1" + 2 gives Double 3.
Value add(const Value &a, const Value &b)
{
    if (a.type() == T::String && b.type() == T::String)
        return joined(a.stringRef(), b.stringRef());
    // Empty joins a string as an empty string.
    if (a.type() == T::String && b.isEmpty())
        return a;
    if (b.type() == T::String && a.isEmpty())
        return b;
    return arithmetic(Arith::Add, a, b);
}

Value subtract(const Value &a, const Value &b)
{
    return arithmetic(Arith::Sub, a, b);
}

Value multiply(const Value &a, const Value &b)
{
    return arithmetic(Arith::Mul, a, b);
}

// Both sides are converted to double, so the operand types matter only when picking the result
// type.
Value divide(const Value &a, const Value &b)
{
    if (a.isNull() || b.isNull())
        return Value::null();
    const double x = a.toDouble();
    const double y = b.toDouble();
    // 0 / 0 raises Overflow (6); any other value divided by zero raises Division by zero (11).
    if (y == 0) {
        if (x == 0)
            overflow();
        divisionByZero();
    }
    const double r = x / y;
    if (!std::isfinite(r))
        overflow();
    // The result is a Single only when one side is a Single and neither side is a Double, Long or
    // String. Example: Single / Integer gives a Single, while Integer / Integer and Single / Long
    // give a Double.
    if ((a.type() == T::Single || b.type() == T::Single) && (a.type() != T::Double && b.type() != T::Double)
        && a.type() != T::Long && b.type() != T::Long && a.type() != T::String && b.type() != T::String)
        return realResult(Kind::Single, r);
    return Value::real(r);
}

namespace {
Value integerOp(const Value &a, const Value &b, bool modulo)
{
    if (a.isNull() || b.isNull())
        return Value::null();
    const qint64 x = a.toLong();
    const qint64 y = b.toLong();
    if (y == 0)
        divisionByZero();
    const qint64 r = modulo ? x % y : x / y;
    const Kind kind = a.type() == T::Byte && b.type() == T::Byte ? Kind::Byte
        : isSmallInteger(a) && isSmallInteger(b)                 ? Kind::Integer
                                                                 : Kind::Long;
    if (r > std::numeric_limits<qint32>::max())
        overflow();
    return integerResult(kind, r);
}
} // namespace

Value intDivide(const Value &a, const Value &b)
{
    return integerOp(a, b, false);
}

Value modulo(const Value &a, const Value &b)
{
    return integerOp(a, b, true);
}

Value power(const Value &a, const Value &b)
{
    if (a.isNull() || b.isNull())
        return Value::null();
    const double x = a.toDouble();
    const double y = b.toDouble();
    // A negative base with a fractional exponent, or a zero base with a negative exponent, raises
    // error 5 before pow is called; every other result is a Double.
    if ((x < 0 && y != std::trunc(y)) || (x == 0 && y < 0))
        throw ScriptException(5, QStringLiteral("Invalid procedure call or argument"));
    const double r = std::pow(x, y);
    if (!std::isfinite(r))
        overflow();
    return Value::real(r);
}

// Negation keeps the operand's type where it can. Integer -32768 negates to 32768, which
// integerResult turns into a Long. Empty gives Integer 0, and a String is converted to a negated
// Double.
Value negate(const Value &a)
{
    switch (a.type()) {
    case T::Null: return a;
    case T::Empty: return Value::integer(0);
    case T::Boolean: case T::Byte: case T::Integer: return integerResult(Kind::Integer, -qint64(a.number()));
    case T::Long: return integerResult(Kind::Long, -qint64(a.number()));
    case T::Single: return Value::single(-float(a.number()));
    case T::Double: return Value::real(-a.number());
    case T::Currency: return Value::currency(-a.currencyValue());
    case T::Date: return Value::dateSerial(-a.dateValue());
    case T::String: return Value::real(-a.toDouble());
    default: typeMismatch();
    }
}

// Null joined with Null stays Null; a single Null side counts as an empty string, so Null & "a"
// gives "a". Other values use their toString form.
Value concat(const Value &a, const Value &b)
{
    if (a.isNull() && b.isNull())
        return a;
    return joined(a.isNull() ? QString() : a.toString(), b.isNull() ? QString() : b.toString());
}

namespace {
bool isNumberLike(const Value &v)
{
    return v.isNumeric() || v.type() == T::Date || v.isEmpty();
}

} // namespace

// Integer, Long and Double pairs are compared directly as doubles, the same direct path that
// arithmetic uses.
std::optional<int> compare(const Value &a, const Value &b, bool aLiteral, bool bLiteral)
{
    if ((isIntegerOrLong(a.type()) || a.type() == T::Double) && (isIntegerOrLong(b.type()) || b.type() == T::Double)) {
        const double x = a.number(), y = b.number();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.isNull() || b.isNull())
        return std::nullopt;
    // Two strings compare case-sensitively by QString::compare, and the result is reduced to -1, 0
    // or 1.
    if (a.type() == T::String && b.type() == T::String) {
        const int c = QString::compare(a.stringRef(), b.stringRef(), Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Empty against a string equals only the empty string; otherwise the string is the greater.
    if (a.type() == T::String && b.isEmpty())
        return a.stringRef().isEmpty() ? 0 : 1;
    if (b.type() == T::String && a.isEmpty())
        return b.stringRef().isEmpty() ? 0 : -1;
    if (isNumberLike(a) && isNumberLike(b)) {
        const double x = a.number(), y = b.number();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const bool aString = a.type() == T::String;
    const bool bString = b.type() == T::String;
    // Mixed string and number: when either side is a literal and the text parses as a number, both
    // are compared as numbers; otherwise the number is less than the string.
    if ((aString && isNumberLike(b)) || (bString && isNumberLike(a))) {
        const Value &text = aString ? a : b;
        const Value &num = aString ? b : a;
        double parsed;
        if ((aLiteral || bLiteral) && Value::parseNumber(text.stringRef(), parsed)) {
            const double n = num.number();
            const int c = n < parsed ? -1 : n > parsed ? 1 : 0;
            // c is computed as number against text, so it is negated when the string is on the
            // left. Example: "10" compared with the literal 9 gives n = 9 and parsed = 10, so c =
            // -1 and the result is 1 ("10" is greater).
            return aString ? -c : c;
        }
        return aString ? 1 : -1; // a number is less than a string
    }
    // Every remaining pairing, such as an object against a number, raises Type mismatch (13).
    typeMismatch();
}

// Turns the three-way result into a Boolean for the requested operator; a nullopt from a Null
// operand gives a Null result.
Value compare(Comparison op, const Value &a, const Value &b, bool aLiteral, bool bLiteral)
{
    const std::optional<int> c = compare(a, b, aLiteral, bLiteral);
    if (!c)
        return Value::null();
    switch (op) {
    case Comparison::Equal: return Value::boolean(*c == 0);
    case Comparison::NotEqual: return Value::boolean(*c != 0);
    case Comparison::Less: return Value::boolean(*c < 0);
    case Comparison::Greater: return Value::boolean(*c > 0);
    case Comparison::LessEqual: return Value::boolean(*c <= 0);
    case Comparison::GreaterEqual: return Value::boolean(*c >= 0);
    }
    return Value::null();
}

// Identity is equality of the object handles returned by toObject; any non-object operand raises
// error 424.
bool is(const Value &a, const Value &b)
{
    if (!a.isObject() || !b.isObject())
        throw ScriptException(424, QStringLiteral("Object required"));
    return a.toObject() == b.toObject();
}

namespace {

// The strings "true" and "false", trimmed and in any case, become -1 and 0. All other values go
// through toLong.
qint64 bits(const Value &v)
{
    if (v.type() == T::String) {
        const QString t = v.stringRef().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return -1;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0;
    }
    return v.toLong();
}

// Narrows a bit pattern by the operand types. Two Booleans give a Boolean that is True when any
// bit is set, two Bytes keep the low 8 bits, two small integers keep the low 16 bits as an
// Integer, and anything else keeps 32 bits as a Long.
Value bitsResult(const Value &a, const Value &b, qint64 r)
{
    if (a.type() == T::Boolean && b.type() == T::Boolean)
        return Value::boolean(r != 0);
    if (a.type() == T::Byte && b.type() == T::Byte)
        return Value::byte(quint8(r));
    if (isSmallInteger(a) && isSmallInteger(b))
        return Value::integer(qint16(r));
    return Value::longValue(qint32(r));
}

enum class Logic { And, Or, Xor, Eqv, Imp };

// Eqv and Imp are built from the other operators on all 64 bits; bitsResult then truncates the
// result, so Integer 0 Eqv 0 gives -1.
qint64 apply(Logic op, qint64 x, qint64 y)
{
    switch (op) {
    case Logic::And: return x & y;
    case Logic::Or: return x | y;
    case Logic::Xor: return x ^ y;
    case Logic::Eqv: return ~(x ^ y);
    case Logic::Imp: return ~x | y;
    }
    return 0;
}

// Each operator returns a known value only where the non-Null side alone decides it. Null And
// False is False, and Null And Integer 0 is Integer 0. Null Or True is True, and Null Or False is
// Null. Xor and Eqv with any Null give Null.
Value logic(Logic op, const Value &a, const Value &b)
{
    if (a.isNull() || b.isNull()) {
        // Null is an unknown; the result is known only where the other side decides it.
        if (a.isNull() && b.isNull())
            return Value::null();
        const Value &known = a.isNull() ? b : a;
        const qint64 k = bits(known);
        switch (op) {
        case Logic::And:
            // The zero result is typed after the known operand by passing it as both sides of
            // bitsResult.
            return k == 0 ? known.type() == T::Boolean ? Value::boolean(false) : bitsResult(known, known, 0)
                          : Value::null();
        case Logic::Or:
            return k == -1 ? known.type() == T::Boolean ? Value::boolean(true) : bitsResult(known, known, -1)
                           : Value::null();
        // When the left side is the known one and it is 0 (False), the result is True whatever the
        // right side is. When the right side is known and is -1 (True), the result is all ones,
        // typed after that right side.
        case Logic::Imp:
            if (b.isNull() && k == 0)
                return Value::boolean(true);
            if (a.isNull() && k == -1)
                return known.type() == T::Boolean ? Value::boolean(true) : bitsResult(known, known, -1);
            return Value::null();
        default: return Value::null();
        }
    }
    return bitsResult(a, b, apply(op, bits(a), bits(b)));
}

} // namespace

// Not of a Byte complements within 8 bits, so Not 5 gives 250. Other types complement all bits and
// narrow by bitsResult, so Not Integer 0 gives Integer -1.
Value logicalNot(const Value &a)
{
    switch (a.type()) {
    case T::Null: return a;
    case T::Boolean: return Value::boolean(!a.toBool());
    case T::Byte: return Value::byte(quint8(~quint8(a.number())));
    default: return bitsResult(a, a, ~bits(a));
    }
}

Value logicalAnd(const Value &a, const Value &b) { return logic(Logic::And, a, b); }
Value logicalOr(const Value &a, const Value &b) { return logic(Logic::Or, a, b); }
Value logicalXor(const Value &a, const Value &b) { return logic(Logic::Xor, a, b); }
Value logicalEqv(const Value &a, const Value &b) { return logic(Logic::Eqv, a, b); }
Value logicalImp(const Value &a, const Value &b) { return logic(Logic::Imp, a, b); }

} // namespace korvo::vbs::ops
