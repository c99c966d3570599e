// How statements run.
#include "Ast.h"
#include "HostObject.h"
#include "Runtime.h"
#include "ScriptException.h"

namespace korvo::vbs {

namespace {

// Unlike the raise in expression evaluation, this message never names an identifier.
[[noreturn]] void raise(int number)
{
    throw ScriptException(number, errorText(number));
}

// A condition: Null counts as not true.
bool isTrue(const Value &v)
{
    return !v.isNull() && v.toBool();
}

// Evaluates each dimension's upper bound. -1 is accepted; anything lower raises 9.
std::vector<int> bounds(Runtime &rt, const ExprList &exprs)
{
    std::vector<int> result;
    for (const ExprPtr &e : exprs) {
        const qint32 b = e->eval(rt).toLong();
        if (b < -1)
            raise(9);
        result.push_back(b);
    }
    return result;
}

// Statements that write a variable need a real slot; a target without one raises 501.
Value *variableOf(Runtime &rt, const Expr &target)
{
    Value *v = target.variable(rt);
    if (!v)
        raise(501);
    return v;
}

} // namespace

Flow CallStmt::exec(Runtime &rt) const
{
    // Any result of the call is discarded.
    call->eval(rt);
    return Flow::Normal;
}

// A fast path that appends to a string variable where it is, instead of building a new string. The
// static_cast requires target to be a NameExpr whenever appended is non-empty. It returns false,
// sending exec down the general path, for constants, read-only names, names without a slot and
// variables that do not hold a string.
bool AssignStmt::appendInPlace(Runtime &rt) const
{
    const auto &name = static_cast<const NameExpr &>(*target);
    if (name.localConstant || (name.localSlot < 0 && name.resolve(rt).readOnly))
        return false;
    Value *v = name.variable(rt);
    if (!v || v->type() != Value::Type::String)
        return false;
    // The parts run first; one of them may change the variable, and then the text it had
    // before is the one to append to.
    Value before = *v;
    QString tail;
    for (const Expr *part : appended) {
        const Value p = part->eval(rt);
        // Null parts add nothing to the tail.
        if (!p.isNull())
            tail += p.toString();
    }
    // The variable counts as untouched only if it still holds a string with the same buffer and
    // the same length. If a part reassigned it, the earlier text plus the tail is written through
    // assign, which also applies its read-only and fixed-array checks.
    const bool unchanged = v->type() == Value::Type::String && v->stringRef().constData() == before.stringRef().constData()
        && v->stringRef().size() == before.stringRef().size();
    if (!unchanged) {
        target->assign(rt, ops::concat(before, Value::string(tail)));
        return true;
    }
    before = Value(); // the variable's text is shared no more and grows where it is
    v->appendString(tail);
    return true;
}

Flow AssignStmt::exec(Runtime &rt) const
{
    // The in-place append is tried first; the whole right side is evaluated only when it declines.
    if (!appended.empty() && appendInPlace(rt))
        return Flow::Normal;
    Value v = value->eval(rt);
    // Set requires an object, else 424. A plain assignment of Nothing raises 91, and of any other
    // object 438.
    if (isSet) {
        if (!v.isObject())
            raise(424);
    } else if (v.isObject()) {
        // An object has no default value to give a plain assignment.
        raise(v.isNothing() ? 91 : 438);
    }
    target->assign(rt, std::move(v));
    return Flow::Normal;
}

Flow DimStmt::exec(Runtime &rt) const
{
    for (const Item &item : items) {
        // Scalar declarations need no work here.
        if (!item.array)
            continue;
        Value *v = variableOf(rt, *item.target);
        *v = Value::array(bounds(rt, item.bounds));
        // Only Dim with bounds makes a fixed array. Dim without bounds gives a dynamic array that
        // ReDim can size.
        v->setFixedArray(!item.bounds.empty());
    }
    return Flow::Normal;
}

Flow ReDimStmt::exec(Runtime &rt) const
{
    for (const Item &item : items) {
        Value *v = variableOf(rt, *item.target);
        // ReDim may not resize a fixed array.
        if (v->isFixedArray())
            raise(10);
        const std::vector<int> b = bounds(rt, item.bounds);
        // Preserve keeps contents only when the variable already holds an array; otherwise a fresh
        // array is made.
        if (preserve && v->isArray())
            v->redimPreserve(b);
        else
            *v = Value::array(b);
    }
    return Flow::Normal;
}

Flow EraseStmt::exec(Runtime &rt) const
{
    // Targets that are not arrays raise 13. A dynamic array is replaced by one with no dimensions.
    for (const ExprPtr &target : targets) {
        Value *v = variableOf(rt, *target);
        if (!v->isArray())
            raise(13);
        if (v->isFixedArray()) {
            // A fixed array keeps its size; its elements become Empty.
            std::vector<int> upper;
            for (int d = 0; d < v->dimensions(); ++d)
                upper.push_back(v->upperBound(d));
            *v = Value::array(upper);
            v->setFixedArray(true);
        } else {
            *v = Value::array(std::vector<int>());
        }
    }
    return Flow::Normal;
}

Flow ConstStmt::exec(Runtime &rt) const
{
    for (const auto &[target, value] : items)
        *variableOf(rt, *target) = value->eval(rt);
    return Flow::Normal;
}

// Assigns only the constants whose value is a literal and leaves computed ones to exec, which
// assigns every item again.
void ConstStmt::defineLiterals(Runtime &rt) const
{
    for (const auto &[target, value] : items)
        if (value->isLiteral())
            *variableOf(rt, *target) = value->eval(rt);
}

Flow IfStmt::exec(Runtime &rt) const
{
    // Branches are tried in order and only the first true one runs; a Null condition counts as
    // false.
    for (const Branch &b : branches)
        if (isTrue(b.condition->eval(rt)))
            return rt.execBlock(b.body);
    return rt.execBlock(otherwise);
}

Flow SelectStmt::exec(Runtime &rt) const
{
    // The subject is evaluated once. Tests run in order, and the first match runs its case and
    // ends the statement.
    const Value s = subject->eval(rt);
    const bool subjectLiteral = subject->isLiteral();
    for (const Case &c : cases) {
        for (const Test &t : c.tests) {
            const Value a = t.a->eval(rt);
            bool match = false;
            switch (t.kind) {
            // A comparison with no result, an empty optional, never matches.
            case Test::Kind::Value: match = ops::compare(s, a, subjectLiteral, t.a->isLiteral()) == 0; break;
            case Test::Kind::Is:
                match = isTrue(ops::compare(t.comparison, s, a, subjectLiteral, t.a->isLiteral()));
                break;
            case Test::Kind::Range: {
                const Value b = t.b->eval(rt);
                const std::optional<int> low = ops::compare(s, a, subjectLiteral, t.a->isLiteral());
                const std::optional<int> high = ops::compare(s, b, subjectLiteral, t.b->isLiteral());
                // Ranges include both ends. With s = 5, "3 To 5" matches because low is positive
                // and high is 0.
                match = low && high && *low >= 0 && *high <= 0;
                break;
            }
            }
            if (match)
                return rt.execBlock(c.body);
        }
    }
    return rt.execBlock(otherwise);
}

Flow ForStmt::exec(Runtime &rt) const
{
    Value *v = variableOf(rt, *counter);
    // Start, end and step are evaluated once, before the first pass; none of them may be Null
    // (94).
    const Value start = from->eval(rt);
    const Value end = to->eval(rt);
    const Value stepBy = step ? step->eval(rt) : Value::integer(1);
    if (start.isNull() || end.isNull() || stepBy.isNull())
        raise(94);
    // A step of zero counts as upward.
    const bool up = stepBy.toDouble() >= 0;
    *v = start.type() == Value::Type::String ? Value::real(start.toDouble()) : start;
    for (;;) {
        const std::optional<int> c = ops::compare(*v, end);
        // From 1 To 3, the body runs with 1, 2 and 3. The counter then becomes 4, compares greater
        // and ends the loop, leaving 4. Stepping -1 from 3 To 1 stops at 0. Values that cannot be
        // compared end the loop as well. The counter is reread each pass, so the body can change
        // it.
        if (!c || (up ? *c > 0 : *c < 0))
            break;
        const Flow flow = rt.execBlock(body);
        // Exit For ends only this loop; any other flow that is not Normal is passed up.
        if (flow == Flow::ExitFor)
            break;
        if (flow != Flow::Normal)
            return flow;
        *v = ops::add(*v, stepBy);
        // rt.tick runs once per completed pass.
        rt.tick();
    }
    return Flow::Normal;
}

Flow ForEachStmt::exec(Runtime &rt) const
{
    const Value g = group->eval(rt);
    // Only arrays can be walked; anything else raises 451.
    if (!g.isArray())
        throw ScriptException(451, errorText(451));
    // The loop walks the array as it was when the loop began.
    const std::vector<Value> items = g.elements();
    Value *v = variableOf(rt, *element);
    for (const Value &item : items) {
        *v = item;
        const Flow flow = rt.execBlock(body);
        if (flow == Flow::ExitFor)
            break;
        if (flow != Flow::Normal)
            return flow;
        rt.tick();
    }
    return Flow::Normal;
}

Flow DoStmt::exec(Runtime &rt) const
{
    for (;;) {
        // The condition is checked before the body or after it, as While or as Until, depending on
        // test.
        if (test == Test::WhileBefore && !isTrue(condition->eval(rt)))
            break;
        if (test == Test::UntilBefore && isTrue(condition->eval(rt)))
            break;
        const Flow flow = rt.execBlock(body);
        // Exit Do ends only this loop; other flows are passed up.
        if (flow == Flow::ExitDo)
            break;
        if (flow != Flow::Normal)
            return flow;
        if (test == Test::WhileAfter && !isTrue(condition->eval(rt)))
            break;
        if (test == Test::UntilAfter && isTrue(condition->eval(rt)))
            break;
        rt.tick();
    }
    return Flow::Normal;
}

Flow WithStmt::exec(Runtime &rt) const
{
    const Value o = object->eval(rt);
    if (!o.isObject())
        raise(424);
    std::vector<Value> &objects = rt.frame->withObjects;
    // Resizing to level + 1 drops any deeper With objects still stored, then this one is put in
    // place.
    objects.resize(size_t(level) + 1);
    objects[size_t(level)] = o;
    // The guard trims the stack back to this level however the body ends, exceptions included.
    struct Release
    {
        std::vector<Value> &objects;
        size_t level;
        ~Release() { objects.resize(level); }
    } release{objects, size_t(level)};
    return rt.execBlock(body);
}

Flow ExitStmt::exec(Runtime &rt) const
{
    // Leaving a procedure early clears Err, as On Error Resume Next does.
    if (flow == Flow::ExitProcedure)
        rt.err().clear();
    return flow;
}

Flow OnErrorStmt::exec(Runtime &rt) const
{
    // The flag is kept per frame.
    rt.frame->resumeNext = resumeNext;
    if (resumeNext)
        rt.err().clear();
    return Flow::Normal;
}

} // namespace korvo::vbs
