#pragma once

#include "Operators.h"
#include "Value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace korvo::vbs {

class HostObject;
class Runtime;
struct Builtin;
struct Procedure;

// What a global name stands for, found at run time (code added later may define it) and kept
// by the node that asked until the global names change.
struct Resolution
{
    enum class Kind : quint8 { None, Variable, Procedure, Object, Member, Builtin, Constant, Err };
    Kind kind = Kind::None;
    Value *variable = nullptr;
    bool readOnly = false; // a Const
    const Procedure *procedure = nullptr;
    std::shared_ptr<HostObject> object;
    const Builtin *builtin = nullptr;
    Value constant;
};

struct Node
{
    int line = 0;
    int column = 0;
};

struct Expr : Node
{
    int height = 1; // levels of nodes below and including this one, bounded by the parser
    virtual ~Expr() = default;
    virtual Value eval(Runtime &rt) const = 0;
    // The variable a ByRef argument binds to; nullptr when the expression is not a variable.
    virtual Value *variable(Runtime &) const { return nullptr; }
    // True for an array element, which a ByRef argument changes by writing back after the call.
    virtual bool isElement(Runtime &) const { return false; }
    // target = value.
    virtual void assign(Runtime &rt, Value value) const;
    // The value without copying it, where reading it has no effect (a variable); else nullptr.
    virtual const Value *peek(Runtime &) const { return nullptr; }
    virtual bool isLiteral() const { return false; }
};
using ExprPtr = std::unique_ptr<Expr>;
using ExprList = std::vector<ExprPtr>; // a null entry is an argument left out

struct LiteralExpr : Expr
{
    Value value;
    Value eval(Runtime &) const override { return value; }
    const Value *peek(Runtime &) const override { return &value; }
    bool isLiteral() const override { return true; }
};

// A name alone: a variable, or a procedure, built-in or host member called without arguments.
struct NameExpr : Expr
{
    QString name;
    QString lower;
    int localSlot = -1;    // declared in the procedure
    int implicitSlot = -1; // used undeclared in a procedure: its own variable unless a global exists
    bool explicitOnly = false; // Option Explicit
    bool memberBase = false;   // Err before ".Number" is the object, alone it is its number
    bool called = false;       // the name of a CallExpr: a Function's own name then recurses
    bool localConstant = false;
    mutable Resolution cache;
    mutable quint64 cacheGeneration = 0;

    Value eval(Runtime &rt) const override;
    Value *variable(Runtime &rt) const override;
    void assign(Runtime &rt, Value value) const override;
    const Value *peek(Runtime &rt) const override;
    const Resolution &resolve(Runtime &rt) const;
    [[noreturn]] void undefined() const;
};

// name(args): an array element, or a call of a procedure, built-in or host member.
struct CallExpr : Expr
{
    std::unique_ptr<NameExpr> name;
    ExprList args;
    Value eval(Runtime &rt) const override;
    bool isElement(Runtime &rt) const override;
    void assign(Runtime &rt, Value value) const override;
};

// base.member or base.member(args): a host object's property or method.
struct MemberExpr : Expr
{
    ExprPtr base;
    QString member;
    ExprList args;
    bool hasArgs = false;
    Value eval(Runtime &rt) const override;
    void assign(Runtime &rt, Value value) const override;
    std::shared_ptr<HostObject> object(Runtime &rt) const;
};

// base(args) where base is not a name: an element of an array a call returned.
struct IndexExpr : Expr
{
    ExprPtr base;
    ExprList args;
    Value eval(Runtime &rt) const override;
};

// (expr): also what makes an argument pass by value.
struct ParenExpr : Expr
{
    ExprPtr inner;
    Value eval(Runtime &rt) const override { return inner->eval(rt); }
};

// The object of the enclosing With block, which ".Member" refers to.
struct WithObjectExpr : Expr
{
    int level = 0; // the With block's nesting level within its procedure
    Value eval(Runtime &rt) const override;
};

struct UnaryExpr : Expr
{
    enum class Op { Negate, Not, Plus };
    Op op;
    ExprPtr operand;
    Value eval(Runtime &rt) const override;
    bool isLiteral() const override { return op != Op::Not && operand->isLiteral(); }
};

struct BinaryExpr : Expr
{
    enum class Op {
        Add, Sub, Mul, Div, IntDiv, Mod, Pow, Concat, Eq, Ne, Lt, Gt, Le, Ge, Is, And, Or, Xor, Eqv, Imp
    };
    Op op;
    ExprPtr lhs;
    ExprPtr rhs;
    Value eval(Runtime &rt) const override;
};

// --- Statements ------------------------------------------------------------------------------

enum class Flow { Normal, ExitDo, ExitFor, ExitProcedure };

struct Stmt : Node
{
    virtual ~Stmt() = default;
    virtual Flow exec(Runtime &rt) const = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

// A call whose result, if any, is dropped.
struct CallStmt : Stmt
{
    ExprPtr call;
    Flow exec(Runtime &rt) const override;
};

struct AssignStmt : Stmt
{
    ExprPtr target;
    ExprPtr value;
    bool isSet = false;
    // For s = s & a & b: a and b, which are appended to s in place instead of copying s.
    std::vector<const Expr *> appended;
    Flow exec(Runtime &rt) const override;

private:
    bool appendInPlace(Runtime &rt) const;
};

struct DimStmt : Stmt
{
    struct Item
    {
        ExprPtr target; // a NameExpr
        ExprList bounds;
        bool array = false; // Dim a() or Dim a(5)
    };
    std::vector<Item> items;
    Flow exec(Runtime &rt) const override;
};

struct ReDimStmt : Stmt
{
    struct Item
    {
        ExprPtr target;
        ExprList bounds;
    };
    bool preserve = false;
    std::vector<Item> items;
    Flow exec(Runtime &rt) const override;
};

struct EraseStmt : Stmt
{
    std::vector<ExprPtr> targets;
    Flow exec(Runtime &rt) const override;
};

struct IfStmt : Stmt
{
    struct Branch
    {
        ExprPtr condition;
        Block body;
    };
    std::vector<Branch> branches;
    Block otherwise;
    Flow exec(Runtime &rt) const override;
};

struct SelectStmt : Stmt
{
    struct Test
    {
        enum class Kind { Value, Range, Is };
        Kind kind = Kind::Value;
        ops::Comparison comparison = ops::Comparison::Equal;
        ExprPtr a;
        ExprPtr b;
    };
    struct Case
    {
        std::vector<Test> tests;
        Block body;
    };
    ExprPtr subject;
    std::vector<Case> cases;
    bool hasElse = false;
    Block otherwise;
    Flow exec(Runtime &rt) const override;
};

struct ForStmt : Stmt
{
    ExprPtr counter;
    ExprPtr from;
    ExprPtr to;
    ExprPtr step; // may be null
    Block body;
    Flow exec(Runtime &rt) const override;
};

struct ForEachStmt : Stmt
{
    ExprPtr element;
    ExprPtr group;
    Block body;
    Flow exec(Runtime &rt) const override;
};

struct DoStmt : Stmt
{
    enum class Test { None, WhileBefore, UntilBefore, WhileAfter, UntilAfter };
    Test test = Test::None;
    ExprPtr condition;
    Block body;
    Flow exec(Runtime &rt) const override;
};

struct WithStmt : Stmt
{
    ExprPtr object;
    int level = 0;
    Block body;
    Flow exec(Runtime &rt) const override;
};

struct ExitStmt : Stmt
{
    Flow flow = Flow::ExitProcedure;
    Flow exec(Runtime &rt) const override;
};

struct OnErrorStmt : Stmt
{
    bool resumeNext = false;
    Flow exec(Runtime &rt) const override;
};

struct ConstStmt : Stmt
{
    std::vector<std::pair<ExprPtr, ExprPtr>> items; // name, value
    Flow exec(Runtime &rt) const override;
    // Gives the constants whose values are literals their values before any code runs, so
    // that a procedure called above the Const line sees them too.
    void defineLiterals(Runtime &rt) const;
};

// --- Procedures -------------------------------------------------------------------------------

struct Procedure
{
    struct Parameter
    {
        QString name;
        bool byRef = true;
    };
    QString name;
    bool isFunction = false;
    std::vector<Parameter> parameters; // slots 1..n; slot 0 is a Function's result
    int slotCount = 1;
    Block body;
    std::shared_ptr<const QStringList> sourceLines;
};

} // namespace korvo::vbs
