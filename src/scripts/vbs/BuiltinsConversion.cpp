// CBool CByte CCur CDate CDbl CInt CLng CSng CStr Hex Oct: the language's conversions live on
// Value; these are their script names.

#include "BuiltinsSupport.h"

namespace korvo::vbs::builtins {

namespace {

Value cBool(BuiltinContext &, const QList<Value> &args) { return Value::boolean(args[0].toBool()); }
Value cByte(BuiltinContext &, const QList<Value> &args) { return Value::byte(args[0].toByte()); }
Value cCur(BuiltinContext &, const QList<Value> &args) { return Value::currency(args[0].toCurrency()); }
Value cDate(BuiltinContext &, const QList<Value> &args) { return Value::dateSerial(dateArgument(args[0])); }
Value cDbl(BuiltinContext &, const QList<Value> &args) { return Value::real(args[0].toDouble()); }
Value cInt(BuiltinContext &, const QList<Value> &args) { return Value::integer(args[0].toInteger()); }
Value cLng(BuiltinContext &, const QList<Value> &args) { return Value::longValue(args[0].toLong()); }
Value cSng(BuiltinContext &, const QList<Value> &args) { return Value::single(args[0].toSingle()); }
Value cStr(BuiltinContext &, const QList<Value> &args) { return Value::string(args[0].toString()); }

// Hex and Oct show a negative number in two's complement of its own width: 16 bits for an
// Integer (Hex(-1) = "FFFF"), 32 bits for everything else (Hex(-1&) = "FFFFFFFF").
template <int Base>
Value radix(BuiltinContext &, const QList<Value> &args)
{
    const Value &v = args[0];
    if (v.isNull())
        return Value::null();
    const qint32 n = v.toLong();
    const bool sixteenBits = v.type() == Value::Type::Integer || v.type() == Value::Type::Byte
        || v.type() == Value::Type::Boolean || v.type() == Value::Type::Empty;
    const quint32 bits = sixteenBits ? quint32(quint16(n)) : quint32(n);
    return Value::string(QString::number(bits, Base).toUpper());
}

constexpr Builtin Table[] = {
    {"CBool", 1, 1, cBool},
    {"CByte", 1, 1, cByte},
    {"CCur", 1, 1, cCur},
    {"CDate", 1, 1, cDate},
    {"CDbl", 1, 1, cDbl},
    {"CInt", 1, 1, cInt},
    {"CLng", 1, 1, cLng},
    {"CSng", 1, 1, cSng},
    {"CStr", 1, 1, cStr},
    {"Hex", 1, 1, radix<16>},
    {"Oct", 1, 1, radix<8>},
};

} // namespace

std::span<const Builtin> conversionBuiltins()
{
    return Table;
}

} // namespace korvo::vbs::builtins
