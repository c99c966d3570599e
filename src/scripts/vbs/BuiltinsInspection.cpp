// Array IsArray IsEmpty IsNull IsNumeric IsObject TypeName VarType UBound LBound

#include "BuiltinsSupport.h"
#include "HostObject.h"

namespace korvo::vbs::builtins {

namespace {

Value array(BuiltinContext &, const QList<Value> &args)
{
    // With no arguments, the array is built from the one-entry bounds list {-1} instead of from an
    // empty element list.
    if (args.isEmpty())
        return Value::array(std::vector<int>{-1});
    // Otherwise the arguments become the elements, in the order given.
    return Value::array(args);
}

Value isArray(BuiltinContext &, const QList<Value> &args) { return Value::boolean(args[0].isArray()); }
Value isEmpty(BuiltinContext &, const QList<Value> &args) { return Value::boolean(args[0].isEmpty()); }
Value isNull(BuiltinContext &, const QList<Value> &args) { return Value::boolean(args[0].isNull()); }
Value isObject(BuiltinContext &, const QList<Value> &args) { return Value::boolean(args[0].isObject()); }

// Numbers, Booleans, Empty and strings that read as numbers; a date is not a number here.
Value isNumeric(BuiltinContext &, const QList<Value> &args)
{
    const Value &v = args[0];
    double ignored = 0;
    // Empty counts as numeric; a String counts when Value::parseNumber accepts it, and the number
    // parsed is thrown away.
    return Value::boolean(v.isNumeric() || v.isEmpty()
                          || (v.type() == Value::Type::String && Value::parseNumber(v.stringRef(), ignored)));
}

QString typeName(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Empty: return QStringLiteral("Empty");
    case Value::Type::Null: return QStringLiteral("Null");
    case Value::Type::Integer: return QStringLiteral("Integer");
    case Value::Type::Long: return QStringLiteral("Long");
    case Value::Type::Single: return QStringLiteral("Single");
    case Value::Type::Double: return QStringLiteral("Double");
    case Value::Type::Currency: return QStringLiteral("Currency");
    case Value::Type::Date: return QStringLiteral("Date");
    case Value::Type::String: return QStringLiteral("String");
    // Nothing gets its own name; any other object reports the host object's own typeName.
    case Value::Type::Object: return v.isNothing() ? QStringLiteral("Nothing") : v.toObject()->typeName();
    case Value::Type::Error: return QStringLiteral("Error");
    case Value::Type::Boolean: return QStringLiteral("Boolean");
    case Value::Type::Byte: return QStringLiteral("Byte");
    // Every array reports "Variant()", whatever its elements hold.
    case Value::Type::Array: return QStringLiteral("Variant()");
    }
    // Reached only for a type outside the enum, which gives an empty name.
    return QString();
}

Value typeNameOf(BuiltinContext &, const QList<Value> &args) { return Value::string(typeName(args[0])); }
Value varType(BuiltinContext &, const QList<Value> &args) { return Value::integer(qint16(args[0].varType())); }

// UBound(a[, dimension]) and LBound: dimensions count from 1 in scripts.
template <int (Value::*Bound)(int) const>
Value bound(BuiltinContext &, const QList<Value> &args)
{
    // Anything other than an array raises type mismatch, before the dimension is looked at.
    if (!args[0].isArray())
        typeMismatch();
    const int dimension = optionalInt(args, 1, 1);
    // The dimension defaults to 1; 0, or one past dimensions(), raises out of range. UBound(a, 2)
    // reads the zero-based dimension 1.
    if (dimension < 1 || dimension > args[0].dimensions())
        outOfRange();
    return Value::longValue((args[0].*Bound)(dimension - 1));
}

// Array accepts up to 0x7fff, that is 32767, arguments; every other inspection call takes one, and
// LBound and UBound take an optional second.
constexpr Builtin Table[] = {
    {"Array", 0, 0x7fff, array},
    {"IsArray", 1, 1, isArray},
    {"IsEmpty", 1, 1, isEmpty},
    {"IsNull", 1, 1, isNull},
    {"IsNumeric", 1, 1, isNumeric},
    {"IsObject", 1, 1, isObject},
    {"LBound", 1, 2, bound<&Value::lowerBound>},
    {"TypeName", 1, 1, typeNameOf},
    {"UBound", 1, 2, bound<&Value::upperBound>},
    {"VarType", 1, 1, varType},
};

} // namespace

std::span<const Builtin> inspectionBuiltins()
{
    return Table;
}

} // namespace korvo::vbs::builtins
