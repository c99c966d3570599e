// Abs Atn Cos Exp Fix Int Log Rnd Randomize Round Sgn Sin Sqr Tan

#include "BuiltinsSupport.h"
#include "NumberFormatting.h"

#include <QTime>

#include <bit>
#include <cmath>

namespace korvo::vbs::builtins {

namespace {

// A result of Abs, Fix, Int or Round in the type of its argument, where it still fits:
// Integer grows to Long and Long to Double, as the language's arithmetic does.
Value inKindOf(const Value &argument, double r)
{
    switch (argument.type()) {
    case Value::Type::Byte:
        return Value::byte(quint8(r));
    case Value::Type::Empty:
    case Value::Type::Boolean:
    case Value::Type::Integer:
        if (r >= -32768 && r <= 32767)
            return Value::integer(qint16(r));
        [[fallthrough]];
    case Value::Type::Long:
        if (r >= -2147483648.0 && r <= 2147483647.0)
            return Value::longValue(qint32(r));
        return Value::real(r);
    case Value::Type::Single:
        return Value::single(float(r));
    case Value::Type::Currency:
        return Value::currency(qint64(std::llround(r * 10000.0)));
    case Value::Type::Date:
        return Value::dateSerial(r);
    default:
        return Value::real(r);
    }
}

using Unary = double (*)(double);

// A function of one number: Null gives Null, anything else is taken as a Double.
template <Unary F>
Value numeric(BuiltinContext &, const QList<Value> &args)
{
    if (args[0].isNull())
        return Value::null();
    const double r = F(args[0].toDouble());
    if (!std::isfinite(r))
        overflow();
    return Value::real(r);
}

// Same, keeping the argument's type.
template <Unary F>
Value numericKeepingType(BuiltinContext &, const QList<Value> &args)
{
    if (args[0].isNull())
        return Value::null();
    return inKindOf(args[0], F(args[0].toDouble()));
}

double absolute(double x) { return std::fabs(x); }
double truncated(double x) { return std::trunc(x); }
double floored(double x) { return std::floor(x); }

double logarithm(double x)
{
    if (x <= 0)
        invalidArgument();
    return std::log(x);
}

double squareRoot(double x)
{
    if (x < 0)
        invalidArgument();
    return std::sqrt(x);
}

double exponential(double x) { return std::exp(x); }
double arcTangent(double x) { return std::atan(x); }
double cosine(double x) { return std::cos(x); }
double sine(double x) { return std::sin(x); }
double tangent(double x) { return std::tan(x); }

Value sgn(BuiltinContext &, const QList<Value> &args)
{
    if (args[0].isNull())
        return Value::null();
    const double x = args[0].toDouble();
    return Value::integer(x > 0 ? 1 : x < 0 ? -1 : 0);
}

Value round(BuiltinContext &, const QList<Value> &args)
{
    if (args[0].isNull())
        return Value::null();
    const int decimals = optionalInt(args, 1, 0);
    if (decimals < 0)
        invalidArgument();
    const Value &x = args[0];
    if (x.type() == Value::Type::Currency && decimals >= 4)
        return x;
    return inKindOf(x, numbers::roundDecimal(x.toDouble(), decimals, numbers::Tie::Even));
}

// The generator the language documents: a 24-bit linear congruential sequence.
constexpr double RndRange = 16777216.0;

quint32 nextSeed(quint32 seed)
{
    return (seed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
}

Value rnd(BuiltinContext &context, const QList<Value> &args)
{
    if (given(args, 0)) {
        const float x = args[0].toSingle();
        if (x == 0.0f)
            return Value::single(float(context.rndSeed / RndRange));
        if (x < 0.0f) {
            // A negative number always starts the same sequence: its bits become the seed.
            const quint32 bits = std::bit_cast<quint32>(x);
            context.rndSeed = (bits + (bits >> 24)) & 0xFFFFFFu;
        }
    }
    context.rndSeed = nextSeed(context.rndSeed);
    return Value::single(float(context.rndSeed / RndRange));
}

Value randomize(BuiltinContext &context, const QList<Value> &args)
{
    const double seed = given(args, 0) ? args[0].toDouble()
                                       : QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    // The seed's middle bytes come from the high half of the number's bits; the same number
    // after the same state gives the same sequence.
    const quint32 high = quint32(std::bit_cast<quint64>(seed) >> 32);
    const quint32 mixed = ((high ^ (high >> 16)) & 0xFFFFu) << 8;
    context.rndSeed = (context.rndSeed & 0xFFu) | mixed;
    return Value();
}

constexpr Builtin Table[] = {
    {"Abs", 1, 1, numericKeepingType<absolute>},
    {"Atn", 1, 1, numeric<arcTangent>},
    {"Cos", 1, 1, numeric<cosine>},
    {"Exp", 1, 1, numeric<exponential>},
    {"Fix", 1, 1, numericKeepingType<truncated>},
    {"Int", 1, 1, numericKeepingType<floored>},
    {"Log", 1, 1, numeric<logarithm>},
    {"Rnd", 0, 1, rnd},
    {"Randomize", 0, 1, randomize},
    {"Round", 1, 2, round},
    {"Sgn", 1, 1, sgn},
    {"Sin", 1, 1, numeric<sine>},
    {"Sqr", 1, 1, numeric<squareRoot>},
    {"Tan", 1, 1, numeric<tangent>},
};

} // namespace

std::span<const Builtin> mathBuiltins()
{
    return Table;
}

} // namespace korvo::vbs::builtins
