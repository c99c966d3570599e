// How expressions compute their values and how assignment targets take them.
#include "Ast.h"
#include "HostObject.h"
#include "Runtime.h"
#include "ScriptException.h"

namespace korvo::vbs {

namespace {

// Builds the message from errorText(number); when a name is given it becomes "text: 'name'", so
// the error shows which identifier failed.
[[noreturn]] void raise(int number, const QString &name = QString())
{
    const QString text = errorText(number);
    throw ScriptException(number, name.isEmpty() ? text : QStringLiteral("%1: '%2'").arg(text, name));
}

// Evaluates index expressions left to right and converts each through toLong. A null entry,
// meaning an argument left out, raises 9 before any lookup happens.
std::vector<int> indexes(Runtime &rt, const ExprList &args)
{
    std::vector<int> result;
    result.reserve(args.size());
    for (const ExprPtr &a : args) {
        if (!a)
            raise(9);
        result.push_back(a->eval(rt).toLong());
    }
    return result;
}

// Only an array can be indexed; any other value raises 13 with the name. Bounds checks are left to
// Value::element.
Value elementOf(Runtime &rt, const Value &array, const ExprList &args, const QString &name)
{
    if (!array.isArray())
        raise(13, name);
    return array.element(indexes(rt, args));
}

} // namespace

// The base behaviour for expressions that cannot take a value: assignment raises 501. Node types
// that are valid targets override it.
void Expr::assign(Runtime &, Value) const
{
    raise(501);
}

// --- Names ---------------------------------------------------------------------------------------

const Resolution &NameExpr::resolve(Runtime &rt) const
{
    // The resolution is cached on the node and is redone only when the runtime's generation
    // differs from the one it was computed at. A name inside a loop is therefore looked up once
    // until the runtime changes its generation.
    if (cacheGeneration != rt.generation()) {
        cache = rt.resolve(lower);
        cacheGeneration = rt.generation();
    }
    return cache;
}

void NameExpr::undefined() const
{
    raise(500, name);
}

// Returns a writable slot or nullptr. A local slot wins without any lookup. An unresolved name
// raises through undefined() when explicitOnly is set; otherwise it falls to the implicit frame
// slot, then to rt.global(lower). Procedures, objects, constants and the other kinds give nullptr,
// so callers can try other paths.
Value *NameExpr::variable(Runtime &rt) const
{
    if (localSlot >= 0)
        return rt.frame->refs[size_t(localSlot)];
    const Resolution &r = resolve(rt);
    switch (r.kind) {
    case Resolution::Kind::Variable: return r.variable;
    case Resolution::Kind::None:
        if (explicitOnly)
            undefined();
        if (implicitSlot >= 0)
            return rt.frame->refs[size_t(implicitSlot)];
        return rt.global(lower);
    default: return nullptr;
    }
}

// A read without side effects: only locals and resolved variables give a pointer, nothing is
// called and no global is created. This is what lets BinaryExpr read operands in place.
const Value *NameExpr::peek(Runtime &rt) const
{
    if (localSlot >= 0)
        return rt.frame->refs[size_t(localSlot)];
    const Resolution &r = resolve(rt);
    return r.kind == Resolution::Kind::Variable ? r.variable : nullptr;
}

// A bare name may run code: procedures, builtins and host members are called with no arguments.
// Err gives the Err object when the name is the base of a member access, and its number as a Long
// otherwise.
Value NameExpr::eval(Runtime &rt) const
{
    if (localSlot >= 0)
        return *rt.frame->refs[size_t(localSlot)];
    const Resolution &r = resolve(rt);
    switch (r.kind) {
    case Resolution::Kind::Variable: return *r.variable;
    case Resolution::Kind::Procedure: return rt.call(*r.procedure, ExprList(), name);
    case Resolution::Kind::Object: return Value::object(r.object);
    case Resolution::Kind::Member: return r.object->call(name, {});
    case Resolution::Kind::Builtin: return rt.callBuiltin(*r.builtin, ExprList(), name);
    case Resolution::Kind::Constant: return r.constant;
    case Resolution::Kind::Err: return memberBase ? Value::object(r.object) : Value::longValue(rt.err().number);
    case Resolution::Kind::None: break;
    }
    if (explicitOnly)
        undefined();
    if (implicitSlot >= 0)
        return *rt.frame->refs[size_t(implicitSlot)];
    return *rt.global(lower);
}

void NameExpr::assign(Runtime &rt, Value value) const
{
    // Constants and read-only resolutions are rejected before any slot is fetched, so variable()
    // never creates a global for them.
    if (localConstant || (localSlot < 0 && resolve(rt).readOnly))
        raise(501, name);
    if (Value *v = variable(rt)) {
        // A fixed-size array cannot be replaced as a whole.
        if (v->isFixedArray())
            raise(10);
        // The stored copy loses its fixed flag, so a fixed array assigned to another variable
        // leaves that variable resizable.
        value.setFixedArray(false);
        *v = std::move(value);
        return;
    }
    const Resolution &r = resolve(rt);
    // A name that resolves to a host member without arguments becomes a property set.
    if (r.kind == Resolution::Kind::Member) {
        r.object->assign(name, {}, value);
        return;
    }
    raise(501, name);
}

// --- Calls and elements --------------------------------------------------------------------------

Value CallExpr::eval(Runtime &rt) const
{
    // name(args) is either an element read or a call, and what the name resolves to decides which.
    // Variables are indexed. Procedures and builtins get the unevaluated argument expressions,
    // while host members get them evaluated. An unresolved name is indexed only if its implicit
    // slot already holds an array; otherwise it raises 13.
    if (name->localSlot >= 0)
        return elementOf(rt, *rt.frame->refs[size_t(name->localSlot)], args, name->name);
    const Resolution &r = name->resolve(rt);
    switch (r.kind) {
    case Resolution::Kind::Variable: return elementOf(rt, *r.variable, args, name->name);
    case Resolution::Kind::Procedure: return rt.call(*r.procedure, args, name->name);
    case Resolution::Kind::Member: return r.object->call(name->name, rt.evalArgs(args));
    case Resolution::Kind::Builtin: return rt.callBuiltin(*r.builtin, args, name->name);
    case Resolution::Kind::None:
        if (name->explicitOnly)
            name->undefined();
        if (name->implicitSlot >= 0 && rt.frame->refs[size_t(name->implicitSlot)]->isArray())
            return elementOf(rt, *rt.frame->refs[size_t(name->implicitSlot)], args, name->name);
        raise(13, name->name);
    default: raise(13, name->name);
    }
}

// True only when the name currently holds an array. This tells an element from a call without
// running anything.
bool CallExpr::isElement(Runtime &rt) const
{
    if (name->localSlot >= 0)
        return rt.frame->refs[size_t(name->localSlot)]->isArray();
    const Resolution &r = name->resolve(rt);
    if (r.kind == Resolution::Kind::Variable)
        return r.variable->isArray();
    if (r.kind == Resolution::Kind::None && name->implicitSlot >= 0)
        return rt.frame->refs[size_t(name->implicitSlot)]->isArray();
    return false;
}

// Host members take the assignment with evaluated arguments. Any other target must be an array
// reached through a local, a resolved variable or the implicit slot; otherwise it raises 13.
void CallExpr::assign(Runtime &rt, Value value) const
{
    Value *array = nullptr;
    if (name->localSlot >= 0) {
        array = rt.frame->refs[size_t(name->localSlot)];
    } else {
        const Resolution &r = name->resolve(rt);
        if (r.kind == Resolution::Kind::Member) {
            r.object->assign(name->name, rt.evalArgs(args), value);
            return;
        }
        if (r.kind == Resolution::Kind::Variable)
            array = r.variable;
        else if (r.kind == Resolution::Kind::None) {
            if (name->explicitOnly)
                name->undefined();
            if (name->implicitSlot >= 0)
                array = rt.frame->refs[size_t(name->implicitSlot)];
        }
    }
    if (!array || !array->isArray())
        raise(13, name->name);
    const std::vector<int> at = indexes(rt, args);
    // Indexes are evaluated before the element is looked up: they may call code that changes
    // the array.
    value.setFixedArray(false);
    array->elementRef(at) = std::move(value);
}

// The base is evaluated once. It must be an object (else 424) and must not be Nothing (else 91).
// The returned shared_ptr keeps the object alive for the whole member call.
std::shared_ptr<HostObject> MemberExpr::object(Runtime &rt) const
{
    const Value b = base->eval(rt);
    if (!b.isObject())
        raise(424);
    if (b.isNothing())
        raise(91);
    return b.toObject();
}

Value MemberExpr::eval(Runtime &rt) const
{
    const std::shared_ptr<HostObject> o = object(rt);
    return o->call(member, rt.evalArgs(args));
}

void MemberExpr::assign(Runtime &rt, Value value) const
{
    const std::shared_ptr<HostObject> o = object(rt);
    o->assign(member, rt.evalArgs(args), value);
}

// Indexes whatever value another expression produced, so there is no name to show in a 13 error.
Value IndexExpr::eval(Runtime &rt) const
{
    return elementOf(rt, base->eval(rt), args, QString());
}

// Reads the object that WithStmt stored for this nesting level in the current frame.
Value WithObjectExpr::eval(Runtime &rt) const
{
    return rt.frame->withObjects[size_t(level)];
}

// --- Operators -----------------------------------------------------------------------------------

Value UnaryExpr::eval(Runtime &rt) const
{
    const Value v = operand->eval(rt);
    switch (op) {
    case Op::Negate: return ops::negate(v);
    case Op::Not: return ops::logicalNot(v);
    // Unary plus returns the operand unchanged.
    case Op::Plus: break;
    }
    return v;
}

Value BinaryExpr::eval(Runtime &rt) const
{
    // Variables are read in place; the left side is copied first only when the right side may
    // run code that changes it.
    Value left, right;
    const Value *pa;
    const Value *pb = rhs->peek(rt);
    // When both sides are plain variables, both are peeked and nothing is copied. If only the
    // right side is a variable, the left is evaluated into a copy first and the right is peeked
    // again, because that evaluation may have replaced it. If the right side is not a variable,
    // both are evaluated left first.
    if (pb) {
        pa = lhs->peek(rt);
        if (!pa) {
            left = lhs->eval(rt);
            pa = &left;
            pb = rhs->peek(rt);
        }
    } else {
        left = lhs->eval(rt);
        pa = &left;
        right = rhs->eval(rt);
        pb = &right;
    }
    const Value &a = *pa;
    const Value &b = *pb;
    switch (op) {
    case Op::Add: return ops::add(a, b);
    case Op::Sub: return ops::subtract(a, b);
    case Op::Mul: return ops::multiply(a, b);
    case Op::Div: return ops::divide(a, b);
    case Op::IntDiv: return ops::intDivide(a, b);
    case Op::Mod: return ops::modulo(a, b);
    case Op::Pow: return ops::power(a, b);
    case Op::Concat: return ops::concat(a, b);
    // Comparisons also pass on whether each operand is a literal, for ops::compare to use.
    case Op::Eq: return ops::compare(ops::Comparison::Equal, a, b, lhs->isLiteral(), rhs->isLiteral());
    case Op::Ne: return ops::compare(ops::Comparison::NotEqual, a, b, lhs->isLiteral(), rhs->isLiteral());
    case Op::Lt: return ops::compare(ops::Comparison::Less, a, b, lhs->isLiteral(), rhs->isLiteral());
    case Op::Gt: return ops::compare(ops::Comparison::Greater, a, b, lhs->isLiteral(), rhs->isLiteral());
    case Op::Le: return ops::compare(ops::Comparison::LessEqual, a, b, lhs->isLiteral(), rhs->isLiteral());
    case Op::Ge: return ops::compare(ops::Comparison::GreaterEqual, a, b, lhs->isLiteral(), rhs->isLiteral());
    case Op::Is: return Value::boolean(ops::is(a, b));
    case Op::And: return ops::logicalAnd(a, b);
    case Op::Or: return ops::logicalOr(a, b);
    case Op::Xor: return ops::logicalXor(a, b);
    case Op::Eqv: return ops::logicalEqv(a, b);
    case Op::Imp: return ops::logicalImp(a, b);
    }
    // Reached only for an op outside the switch; it gives a default Value.
    return {};
}

} // namespace korvo::vbs
