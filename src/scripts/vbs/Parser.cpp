/*
 * Turns script source into a syntax tree by recursive descent over a token vector made once in the
 * constructor. parseProgram reads the top-level block into a Unit, and each Sub or Function is
 * parsed into its own Procedure added to that Unit rather than into the block; parseExpression
 * reads a single expression. Statements are chosen by their first keyword, and expressions climb a
 * precedence table from Imp down to multiplication, then unary signs, ^ and postfix member, call
 * and index chains. Inside a procedure a ProcedureScope collects every name used and binds each to
 * a local or implicit slot once End Sub or End Function is read. Nest bounds recursion depth and
 * grown bounds expression height.
 */
#include "Parser.h"

#include "StackGuard.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace korvo::vbs {

namespace {

// Nesting deeper than any real script needs; beyond it the parser would only use up the stack.
constexpr int MaxNesting = 200;
// Expression trees are evaluated (and freed) recursively: a long chain like 1 + 1 + ... + 1
// gets as deep as it is long, so its height is bounded too.
constexpr int MaxExpressionHeight = 1000;

// Height of the tallest argument; omitted arguments are null entries and are skipped, and an empty
// list gives 0.
int heightOf(const ExprList &list)
{
    int h = 0;
    for (const ExprPtr &e : list)
        if (e)
            h = std::max(h, e->height);
    return h;
}

// Words that identifier() refuses as names and that primary() refuses as expressions. Words such
// as "error", "resume", "explicit", "preserve" and "step" are absent, so they reach acceptKeyword
// as plain identifiers.
const QSet<QString> &reservedWords()
{
    static const QSet<QString> words = {
        QStringLiteral("and"), QStringLiteral("byref"), QStringLiteral("byval"), QStringLiteral("call"),
        QStringLiteral("case"), QStringLiteral("class"), QStringLiteral("const"), QStringLiteral("dim"),
        QStringLiteral("do"), QStringLiteral("each"), QStringLiteral("else"), QStringLiteral("elseif"),
        QStringLiteral("empty"), QStringLiteral("end"), QStringLiteral("eqv"), QStringLiteral("erase"),
        QStringLiteral("exit"), QStringLiteral("false"), QStringLiteral("for"), QStringLiteral("function"),
        QStringLiteral("get"), QStringLiteral("goto"), QStringLiteral("if"), QStringLiteral("imp"),
        QStringLiteral("in"), QStringLiteral("is"), QStringLiteral("let"), QStringLiteral("loop"),
        QStringLiteral("mod"), QStringLiteral("new"), QStringLiteral("next"), QStringLiteral("not"),
        QStringLiteral("nothing"), QStringLiteral("null"), QStringLiteral("on"), QStringLiteral("option"),
        QStringLiteral("or"), QStringLiteral("private"), QStringLiteral("public"), QStringLiteral("redim"),
        QStringLiteral("select"), QStringLiteral("set"), QStringLiteral("sub"), QStringLiteral("then"),
        QStringLiteral("to"), QStringLiteral("true"), QStringLiteral("until"), QStringLiteral("wend"),
        QStringLiteral("while"), QStringLiteral("with"), QStringLiteral("xor")};
    return words;
}

// The names a procedure declares or uses, bound to its slots once its whole body is read
// (a Dim may come after the first use).
struct ProcedureScope
{
    // The procedure being parsed; Exit Sub and Exit Function read its isFunction flag.
    Procedure *procedure = nullptr;
    // Lower-case name to slot. Slot 0 is the procedure's own name, inserted by procedure();
    // parameters and other names number from 1.
    QHash<QString, int> slotOf;
    // Names declared by a parameter, Dim, ReDim or Const. At binding, any name not in this set
    // gets an implicit slot instead of a local one.
    QSet<QString> declared;
    QSet<QString> constants;
    // Raw pointers into NameExpr nodes owned by the tree being built, patched with their slots
    // after End Sub or End Function.
    std::vector<NameExpr *> names;
    int nextSlot = 1;

    // The first time a name appears it takes the next number, and later appearances get the same
    // slot. Example: x, y, x gives 1, 2, 1.
    int slot(const QString &lower)
    {
        auto it = slotOf.find(lower);
        if (it != slotOf.end())
            return *it;
        slotOf.insert(lower, nextSlot);
        return nextSlot++;
    }
};

class Parser
{
public:
    // All tokens are made up front. advance() stops on the last token and at() clamps to it, so
    // lookahead past the end keeps returning that final token; the vector must not be empty.
    explicit Parser(const QString &code) : tokens(tokenize(code)) {}

    Unit program(const QString &code)
    {
        Unit result;
        // The source lines are shared with every Procedure parsed from this code.
        result.sourceLines = std::make_shared<const QStringList>(code.split(QLatin1Char('\n')));
        // unit must be set before block() runs, because declare() and procedure() write globals,
        // constants and procedures into it.
        unit = &result;
        result.topLevel = block();
        // block() stops at a block-ending keyword without consuming it, so a stray Loop, Next or
        // End at top level ends up here and unexpectedEnder chooses the message.
        if (cur().kind != TokenKind::End)
            unexpectedEnder();
        return result;
    }

    // Used when only one expression is parsed: no Unit is set and no scope is active, so names
    // stay unbound and the text must hold nothing but separators around the expression.
    ExprPtr wholeExpression()
    {
        skipSeparators();
        ExprPtr e = expression();
        skipSeparators();
        if (cur().kind != TokenKind::End)
            fail(1025, QStringLiteral("Expected end of statement"));
        return e;
    }

private:
    std::vector<Token> tokens;
    size_t pos = 0;
    // Current Nest count, compared against MaxNesting.
    int depth = 0;
    // Set by Option Explicit and copied into each NameExpr parsed afterwards, so the flag applies
    // only to names that follow the statement.
    bool explicitNames = false;
    // Greater than zero while inside the Then or Else part of a one-line If, where the keyword
    // Else also ends a statement.
    int singleLineIf = 0;
    // The For and Do counts let Exit For and Exit Do be checked; procedure() zeroes them so a loop
    // outside a procedure does not allow Exit in its body.
    int forDepth = 0;
    int doDepth = 0;
    // Count of enclosing With blocks. A leading "." is a member of the innermost With only when
    // this is positive.
    int withDepth = 0;
    // Non-null only while a procedure body is parsed; it selects local rather than top-level
    // declaration.
    ProcedureScope *scope = nullptr;
    Unit *unit = nullptr;
    QSet<QString> topLevelDeclared;

    // Counts one level of recursion for its lifetime. It raises error 28 when the depth exceeds
    // MaxNesting or when stackNearlyFull(64 * 1024) reports true.
    struct Nest
    {
        Parser &p;
        explicit Nest(Parser &parser) : p(parser)
        {
            if (++p.depth > MaxNesting || stackNearlyFull(64 * 1024))
                p.fail(28, QStringLiteral("Out of stack space"));
        }
        ~Nest() { --p.depth; }
    };

    // --- Tokens ---
    const Token &cur() const { return tokens[pos]; }
    const Token &at(size_t i) const { return tokens[std::min(i, tokens.size() - 1)]; }
    void advance()
    {
        if (pos + 1 < tokens.size())
            ++pos;
    }
    static bool isKeyword(const Token &t, const char *kw)
    {
        return t.kind == TokenKind::Identifier && t.lower == QLatin1String(kw);
    }
    bool isKeyword(const char *kw) const { return isKeyword(cur(), kw); }
    static bool isOp(const Token &t, const char *op)
    {
        return t.kind == TokenKind::Operator && t.text == QLatin1String(op);
    }
    bool isOp(const char *op) const { return isOp(cur(), op); }
    bool acceptKeyword(const char *kw)
    {
        if (!isKeyword(kw))
            return false;
        advance();
        return true;
    }
    bool acceptOp(const char *op)
    {
        if (!isOp(op))
            return false;
        advance();
        return true;
    }
    void expectKeyword(const char *kw, int number, const char *text)
    {
        if (!acceptKeyword(kw))
            fail(number, QString::fromLatin1(text));
    }
    void expectOp(const char *op, int number, const char *text)
    {
        if (!acceptOp(op))
            fail(number, QString::fromLatin1(text));
    }
    // Errors carry the position of the token being looked at when parsing failed.
    [[noreturn]] void fail(int number, const QString &text) const
    {
        throw CompileError{number, text, cur().line, cur().column};
    }
    bool isStatementEnd(const Token &t) const
    {
        return t.kind == TokenKind::Newline || t.kind == TokenKind::Colon || t.kind == TokenKind::End
            || (singleLineIf > 0 && isKeyword(t, "else"));
    }
    bool atStatementEnd() const { return isStatementEnd(cur()); }
    void skipSeparators()
    {
        while (cur().kind == TokenKind::Newline || cur().kind == TokenKind::Colon)
            advance();
    }
    // Rejects both non-identifier tokens and reserved words with 1010, then returns the consumed
    // token.
    Token identifier()
    {
        if (cur().kind != TokenKind::Identifier || reservedWords().contains(cur().lower))
            fail(1010, QStringLiteral("Expected identifier"));
        Token t = cur();
        advance();
        return t;
    }
    template<typename N>
    std::unique_ptr<N> node(const Token &where)
    {
        auto n = std::make_unique<N>();
        n->line = where.line;
        n->column = where.column;
        return n;
    }

    // A node's height is one more than its tallest child. Each step of a long chain such as 1 + 1
    // + ... adds one, and past MaxExpressionHeight the node's own position is reported with error
    // 28.
    template<typename E>
    E grown(E e, int childHeight)
    {
        e->height = childHeight + 1;
        if (e->height > MaxExpressionHeight)
            throw CompileError{28, QStringLiteral("Out of stack space"), e->line, e->column};
        return e;
    }

    // --- Names ---
    std::unique_ptr<NameExpr> name(const Token &t)
    {
        auto n = node<NameExpr>(t);
        n->name = t.text;
        n->lower = t.lower;
        n->explicitOnly = explicitNames;
        // Inside a procedure every use claims a slot at once, before any Dim is seen, and is
        // queued so it can be bound after the body ends.
        if (scope) {
            scope->slot(t.lower);
            scope->names.push_back(n.get());
        }
        return n;
    }

    // Declaring the same name twice in one procedure, or twice at top level, gives 1041. Top-level
    // names are also recorded in the Unit's globals.
    void declare(const Token &t)
    {
        if (scope) {
            if (scope->declared.contains(t.lower))
                throw CompileError{1041, QStringLiteral("Name redefined"), t.line, t.column};
            scope->slot(t.lower);
            scope->declared.insert(t.lower);
        } else {
            if (topLevelDeclared.contains(t.lower))
                throw CompileError{1041, QStringLiteral("Name redefined"), t.line, t.column};
            topLevelDeclared.insert(t.lower);
            unit->globals << t.lower;
        }
    }

    // --- Blocks and statements ---
    static bool isBlockEnder(const Token &t)
    {
        static const char *const enders[] = {"end", "else", "elseif", "next", "loop", "wend", "case"};
        for (const char *e : enders)
            if (isKeyword(t, e))
                return true;
        return false;
    }

    // Reads statements until End or a block-ending keyword, which is left for the caller.
    // Statements that return null, such as a Sub definition or Option Explicit, add nothing to the
    // block.
    Block block()
    {
        Block b;
        for (;;) {
            skipSeparators();
            if (cur().kind == TokenKind::End || isBlockEnder(cur()))
                return b;
            if (StmtPtr s = statement())
                b.push_back(std::move(s));
            if (!atStatementEnd())
                fail(1025, QStringLiteral("Expected end of statement"));
        }
    }

    [[noreturn]] void unexpectedEnder()
    {
        if (isKeyword("loop"))
            fail(1038, QStringLiteral("'loop' without 'do'"));
        if (isKeyword("next"))
            fail(1055, QStringLiteral("Unexpected 'Next'"));
        fail(1024, QStringLiteral("Expected statement"));
    }

    void expectEnd(const char *what, int number, const char *text)
    {
        expectKeyword("end", 1014, "Expected 'End'");
        expectKeyword(what, number, text);
    }

    StmtPtr statement()
    {
        Nest nest(*this);
        const Token start = cur();
        // A statement may start with "." only inside With, as an assignment or call on the With
        // object.
        if (isOp(".") && withDepth > 0)
            return assignmentOrCall();
        if (start.kind != TokenKind::Identifier)
            fail(1024, QStringLiteral("Expected statement"));
        const QString &kw = start.lower;
        if (kw == QLatin1String("dim"))
            return dim();
        if (kw == QLatin1String("public") || kw == QLatin1String("private")) {
            advance();
            // Public or Private before Sub, Function or Const is dropped and the statement is
            // parsed again from that keyword; otherwise the rest is a Dim list positioned at the
            // Public or Private token.
            if (isKeyword("sub") || isKeyword("function") || isKeyword("const"))
                return statement();
            return dimList(start);
        }
        if (kw == QLatin1String("sub") || kw == QLatin1String("function")) {
            // A procedure goes into the Unit's procedure list, not into the enclosing block, so
            // nothing is returned here.
            procedure();
            return nullptr;
        }
        if (kw == QLatin1String("if"))
            return ifStatement();
        if (kw == QLatin1String("for"))
            return forStatement();
        if (kw == QLatin1String("do"))
            return doStatement();
        if (kw == QLatin1String("while"))
            return whileStatement();
        if (kw == QLatin1String("select"))
            return selectStatement();
        if (kw == QLatin1String("with"))
            return withStatement();
        if (kw == QLatin1String("set") || kw == QLatin1String("let")) {
            advance();
            auto s = node<AssignStmt>(start);
            s->isSet = kw == QLatin1String("set");
            // The target is parsed by postfix so Set may assign to a member or an indexed element.
            s->target = postfix();
            expectOp("=", 1011, "Expected '='");
            s->value = expression();
            return s;
        }
        if (kw == QLatin1String("call")) {
            advance();
            auto s = node<CallStmt>(start);
            s->call = postfix();
            return s;
        }
        if (kw == QLatin1String("const"))
            return constStatement();
        if (kw == QLatin1String("redim"))
            return redim();
        if (kw == QLatin1String("erase")) {
            advance();
            auto s = node<EraseStmt>(start);
            do
                s->targets.push_back(name(identifier()));
            while (acceptOp(","));
            return s;
        }
        if (kw == QLatin1String("exit"))
            return exitStatement();
        if (kw == QLatin1String("on"))
            return onError();
        if (kw == QLatin1String("option")) {
            advance();
            expectKeyword("explicit", 1002, "Syntax error");
            explicitNames = true;
            return nullptr;
        }
        if (reservedWords().contains(kw))
            fail(1024, QStringLiteral("Expected statement"));
        return assignmentOrCall();
    }

    StmtPtr dim()
    {
        const Token start = cur();
        advance();
        return dimList(start);
    }

    // Dim a() with empty parentheses marks an array with no bounds; Dim a(2, 3) keeps both bound
    // expressions.
    StmtPtr dimList(const Token &start)
    {
        auto s = node<DimStmt>(start);
        do {
            const Token t = identifier();
            declare(t);
            DimStmt::Item item;
            item.target = name(t);
            if (acceptOp("(")) {
                item.array = true;
                if (!isOp(")")) {
                    do
                        item.bounds.push_back(expression());
                    while (acceptOp(","));
                }
                expectOp(")", 1006, "Expected ')'");
            }
            s->items.push_back(std::move(item));
        } while (acceptOp(","));
        return s;
    }

    StmtPtr redim()
    {
        auto s = node<ReDimStmt>(cur());
        advance();
        s->preserve = acceptKeyword("preserve");
        do {
            ReDimStmt::Item item;
            const Token t = identifier();
            // ReDim declares the array when nothing did before.
            if (scope ? !scope->declared.contains(t.lower) : !topLevelDeclared.contains(t.lower))
                declare(t);
            item.target = name(t);
            expectOp("(", 1005, "Expected '('");
            do
                item.bounds.push_back(expression());
            while (acceptOp(","));
            expectOp(")", 1006, "Expected ')'");
            s->items.push_back(std::move(item));
        } while (acceptOp(","));
        return s;
    }

    StmtPtr constStatement()
    {
        auto s = node<ConstStmt>(cur());
        advance();
        do {
            const Token t = identifier();
            // The name is recorded as a constant before its value expression is parsed; binding
            // later marks every use of it as a local constant.
            declare(t);
            if (scope)
                scope->constants.insert(t.lower);
            else
                unit->constants << t.lower;
            expectOp("=", 1011, "Expected '='");
            s->items.emplace_back(name(t), expression());
        } while (acceptOp(","));
        return s;
    }

    StmtPtr exitStatement()
    {
        auto s = node<ExitStmt>(cur());
        advance();
        // Exit Do and Exit For need an enclosing loop of that kind in the current procedure or at
        // top level, and Exit Sub or Exit Function needs to be inside a procedure of that kind.
        // Any other word after Exit also gives 1039.
        bool valid = false;
        if (acceptKeyword("do")) {
            s->flow = Flow::ExitDo;
            valid = doDepth > 0;
        } else if (acceptKeyword("for")) {
            s->flow = Flow::ExitFor;
            valid = forDepth > 0;
        } else if (acceptKeyword("sub")) {
            valid = scope && !scope->procedure->isFunction;
        } else if (acceptKeyword("function")) {
            valid = scope && scope->procedure->isFunction;
        }
        if (!valid)
            fail(1039, QStringLiteral("Invalid 'exit' statement"));
        return s;
    }

    // Only On Error Resume Next and On Error GoTo 0 are accepted, and the 0 must be a literal
    // whose text is exactly "0".
    StmtPtr onError()
    {
        auto s = node<OnErrorStmt>(cur());
        advance();
        expectKeyword("error", 1002, "Syntax error");
        if (acceptKeyword("resume")) {
            expectKeyword("next", 1002, "Syntax error");
            s->resumeNext = true;
        } else {
            expectKeyword("goto", 1002, "Syntax error");
            if (cur().kind != TokenKind::Literal || cur().text != QLatin1String("0"))
                fail(1002, QStringLiteral("Syntax error"));
            advance();
        }
        return s;
    }

    void procedure()
    {
        // A Sub or Function inside another procedure is a syntax error.
        if (scope)
            fail(1002, QStringLiteral("Syntax error"));
        const bool isFunction = isKeyword("function");
        advance();
        const Token nameToken = identifier();
        auto proc = std::make_shared<Procedure>();
        proc->name = nameToken.text;
        proc->isFunction = isFunction;
        proc->sourceLines = unit->sourceLines;
        ProcedureScope ps;
        ps.procedure = proc.get();
        // Slot 0 is the procedure's own name, which a Function assigns to return its value.
        ps.slotOf.insert(nameToken.lower, 0);
        ps.declared.insert(nameToken.lower);
        if (acceptOp("(")) {
            if (!isOp(")")) {
                do {
                    Procedure::Parameter param;
                    if (acceptKeyword("byval"))
                        param.byRef = false;
                    else
                        acceptKeyword("byref");
                    const Token p = identifier();
                    if (acceptOp("("))
                        expectOp(")", 1006, "Expected ')'");
                    // A parameter repeating an earlier parameter gives 1041. A parameter written
                    // as p() accepts the parentheses and records nothing more for them.
                    if (ps.slotOf.contains(p.lower) && ps.declared.contains(p.lower) && ps.slotOf.value(p.lower) != 0)
                        throw CompileError{1041, QStringLiteral("Name redefined"), p.line, p.column};
                    param.name = p.text;
                    ps.slotOf.insert(p.lower, ps.nextSlot++);
                    ps.declared.insert(p.lower);
                    proc->parameters.push_back(param);
                } while (acceptOp(","));
            }
            expectOp(")", 1006, "Expected ')'");
        }
        if (!atStatementEnd())
            fail(1025, QStringLiteral("Expected end of statement"));
        scope = &ps;
        // Loop and With counts are saved and zeroed so that an Exit inside the body cannot refer
        // to a loop outside the procedure.
        const int savedFor = forDepth, savedDo = doDepth, savedWith = withDepth;
        forDepth = doDepth = withDepth = 0;
        proc->body = block();
        forDepth = savedFor;
        doDepth = savedDo;
        withDepth = savedWith;
        scope = nullptr;
        if (isFunction)
            expectEnd("function", 1015, "Expected 'Function'");
        else
            expectEnd("sub", 1016, "Expected 'Sub'");
        // Binding happens after End Sub or End Function, when every Dim in the body is known.
        // Declared names get a local slot and a constant flag, and all other names get an implicit
        // slot.
        for (NameExpr *n : ps.names) {
            const int slot = ps.slotOf.value(n->lower);
            // A Function's own name with arguments calls it again.
            if (n->called && slot == 0)
                continue;
            if (ps.declared.contains(n->lower)) {
                n->localSlot = slot;
                n->localConstant = ps.constants.contains(n->lower);
            }
            else
                n->implicitSlot = slot;
        }
        proc->slotCount = ps.nextSlot;
        // Duplicate procedure names, compared without case, are found only after the body is
        // parsed and are reported at the name token.
        for (const auto &other : unit->procedures)
            if (other->name.compare(proc->name, Qt::CaseInsensitive) == 0)
                throw CompileError{1041, QStringLiteral("Name redefined"), nameToken.line, nameToken.column};
        unit->procedures.push_back(std::move(proc));
    }

    StmtPtr ifStatement()
    {
        auto s = node<IfStmt>(cur());
        advance();
        IfStmt::Branch first;
        first.condition = expression();
        expectKeyword("then", 1017, "Expected 'Then'");
        // Any token after Then other than a newline or the end of input selects the one-line form.
        if (cur().kind != TokenKind::Newline && cur().kind != TokenKind::End) {
            // The single-line form: If c Then a : b Else d : e
            ++singleLineIf;
            first.body = lineStatements();
            s->branches.push_back(std::move(first));
            if (acceptKeyword("else"))
                s->otherwise = lineStatements();
            --singleLineIf;
            return s;
        }
        first.body = block();
        s->branches.push_back(std::move(first));
        for (;;) {
            if (acceptKeyword("elseif")) {
                IfStmt::Branch b;
                b.condition = expression();
                expectKeyword("then", 1017, "Expected 'Then'");
                b.body = block();
                s->branches.push_back(std::move(b));
            } else if (acceptKeyword("else")) {
                s->otherwise = block();
                break;
            } else {
                break;
            }
        }
        expectEnd("if", 1012, "Expected 'If'");
        return s;
    }

    // Reads colon-separated statements up to a newline, the end of input, or an Else that is left
    // for ifStatement.
    Block lineStatements()
    {
        Block b;
        for (;;) {
            while (cur().kind == TokenKind::Colon)
                advance();
            if (cur().kind == TokenKind::Newline || cur().kind == TokenKind::End || isKeyword("else"))
                return b;
            if (StmtPtr st = statement())
                b.push_back(std::move(st));
            if (!atStatementEnd())
                fail(1025, QStringLiteral("Expected end of statement"));
        }
    }

    StmtPtr forStatement()
    {
        const Token start = cur();
        advance();
        if (acceptKeyword("each")) {
            auto s = node<ForEachStmt>(start);
            s->element = name(identifier());
            expectKeyword("in", 1046, "Expected 'In'");
            s->group = expression();
            ++forDepth;
            s->body = block();
            --forDepth;
            // next() consumes Next and an optional following name without checking that it matches
            // the counter.
            next();
            return s;
        }
        auto s = node<ForStmt>(start);
        s->counter = name(identifier());
        expectOp("=", 1011, "Expected '='");
        s->from = expression();
        expectKeyword("to", 1013, "Expected 'To'");
        s->to = expression();
        if (acceptKeyword("step"))
            s->step = expression();
        ++forDepth;
        s->body = block();
        --forDepth;
        next();
        return s;
    }

    void next()
    {
        expectKeyword("next", 1020, "Expected 'Next'");
        // Else is excluded so a one-line "If c Then For ... : Next Else ..." keeps its Else.
        if (cur().kind == TokenKind::Identifier && !isKeyword("else"))
            advance();
    }

    StmtPtr doStatement()
    {
        auto s = node<DoStmt>(cur());
        advance();
        if (acceptKeyword("while")) {
            s->test = DoStmt::Test::WhileBefore;
            s->condition = expression();
        } else if (acceptKeyword("until")) {
            s->test = DoStmt::Test::UntilBefore;
            s->condition = expression();
        }
        ++doDepth;
        s->body = block();
        --doDepth;
        expectKeyword("loop", 1019, "Expected 'Loop'");
        // A condition is read after Loop only when none came after Do. In "Do While a ... Loop
        // Until b" the Until is left unread, so block() then fails with 1025.
        if (s->test == DoStmt::Test::None) {
            if (acceptKeyword("while")) {
                s->test = DoStmt::Test::WhileAfter;
                s->condition = expression();
            } else if (acceptKeyword("until")) {
                s->test = DoStmt::Test::UntilAfter;
                s->condition = expression();
            }
        }
        return s;
    }

    StmtPtr withStatement()
    {
        auto s = node<WithStmt>(cur());
        advance();
        s->object = expression();
        // The With gets the nesting depth before it as its level, so the outermost With is 0, and
        // withObject refers to withDepth - 1, the innermost With.
        s->level = withDepth++;
        s->body = block();
        --withDepth;
        expectEnd("with", 1029, "Expected 'With'");
        return s;
    }

    ExprPtr withObject()
    {
        auto w = node<WithObjectExpr>(cur());
        w->level = withDepth - 1;
        return w;
    }

    StmtPtr whileStatement()
    {
        auto s = node<DoStmt>(cur());
        advance();
        s->test = DoStmt::Test::WhileBefore;
        s->condition = expression();
        // While ... Wend becomes a Do While loop and is counted in doDepth, so Exit Do inside it
        // passes the check.
        ++doDepth;
        s->body = block();
        --doDepth;
        expectKeyword("wend", 1018, "Expected 'Wend'");
        return s;
    }

    StmtPtr selectStatement()
    {
        auto s = node<SelectStmt>(cur());
        advance();
        expectKeyword("case", 1021, "Expected 'Case'");
        s->subject = expression();
        // Separators after the subject are skipped so the first Case may start on the next line.
        // Case Else ends the list, and End Select must follow its block.
        skipSeparators();
        while (acceptKeyword("case")) {
            if (acceptKeyword("else")) {
                s->hasElse = true;
                s->otherwise = block();
                break;
            }
            SelectStmt::Case c;
            do {
                SelectStmt::Test test;
                if (acceptKeyword("is")) {
                    test.kind = SelectStmt::Test::Kind::Is;
                    test.comparison = comparisonOperator();
                    // The operand of Case Is is parsed from the concatenation level, so it stops
                    // before any further comparison operator: in "Case Is > a & b" the bound is a
                    // & b.
                    test.a = binaryLevel(ConcatenationLevel);
                } else {
                    test.a = expression();
                    if (acceptKeyword("to")) {
                        test.kind = SelectStmt::Test::Kind::Range;
                        test.b = expression();
                    }
                }
                c.tests.push_back(std::move(test));
            } while (acceptOp(","));
            c.body = block();
            s->cases.push_back(std::move(c));
        }
        expectEnd("select", 1022, "Expected 'Select'");
        return s;
    }

    ops::Comparison comparisonOperator()
    {
        static const std::pair<const char *, ops::Comparison> table[] = {
            {"=", ops::Comparison::Equal}, {"<>", ops::Comparison::NotEqual}, {"<", ops::Comparison::Less},
            {">", ops::Comparison::Greater}, {"<=", ops::Comparison::LessEqual}, {">=", ops::Comparison::GreaterEqual}};
        // Matching is on whole token text, so the "<" entry does not match a "<=" token.
        for (const auto &[op, c] : table)
            if (acceptOp(op))
                return c;
        fail(1002, QStringLiteral("Syntax error"));
    }

    // A statement that starts with a name: an assignment or a call. In a call statement the
    // arguments follow without parentheses; a parenthesised group at the end is one argument
    // passed by value, as the language reads "Inc (a)".
    StmtPtr assignmentOrCall()
    {
        const Token start = cur();
        // With a leading ".", the first part is a member of the innermost With object; otherwise
        // it is a name.
        ExprPtr target = isOp(".") ? member(withObject()) : name(identifier());
        for (;;) {
            // A "." preceded by a space does not continue the chain.
            if (isOp(".") && !cur().spaceBefore) {
                target = member(std::move(target));
                continue;
            }
            if (!isOp("("))
                break;
            // The token after the matching ")" decides what the group is. Example: in "Foo (a), b"
            // a "," follows, so the group starts the first argument. In "x(1) = 2" an "=" follows,
            // so the group indexes the target.
            const size_t close = matchingParen(pos);
            const Token &after = at(close + 1);
            const bool continues = isOp(after, ".") || isOp(after, "(") || isOp(after, "=");
            const bool ends = isStatementEnd(after);
            if (!continues && !ends)
                break; // the group opens the first argument
            ExprList args = argumentList();
            if (!continues) {
                // A group closing the statement with two or more arguments, as in "Foo(a, b)",
                // gives 1044.
                if (args.size() > 1)
                    throw CompileError{1044, QStringLiteral("Cannot use parentheses when calling a Sub"),
                                       start.line, start.column};
                // A lone argument, as in "Foo (a)", is wrapped in a ParenExpr with its height
                // grown by one.
                if (args.size() == 1 && args[0]) {
                    auto paren = node<ParenExpr>(start);
                    const int h = args[0]->height;
                    paren->inner = std::move(args[0]);
                    args[0] = grown(std::move(paren), h);
                }
            }
            target = applyArguments(std::move(target), std::move(args));
        }
        if (acceptOp("=")) {
            auto s = node<AssignStmt>(start);
            s->target = std::move(target);
            s->value = expression();
            s->appended = appendedToItself(*s->target, *s->value);
            return s;
        }
        if (!atStatementEnd()) {
            ExprList args;
            // Arguments without parentheses; an empty position between commas or before the end,
            // as in "Foo a, , b", becomes a null entry for an omitted argument.
            for (;;) {
                if (isOp(",") || atStatementEnd())
                    args.push_back(nullptr);
                else
                    args.push_back(expression());
                if (!acceptOp(","))
                    break;
            }
            target = applyArguments(std::move(target), std::move(args));
        }
        auto s = node<CallStmt>(start);
        s->call = std::move(target);
        return s;
    }

    // The parts of value that follow the target itself in a chain of &, in order; empty unless
    // the assignment has the form s = s & a & b.
    static std::vector<const Expr *> appendedToItself(const Expr &target, const Expr &value)
    {
        const auto *name = dynamic_cast<const NameExpr *>(&target);
        std::vector<const Expr *> parts;
        const Expr *e = &value;
        while (const auto *b = dynamic_cast<const BinaryExpr *>(e)) {
            if (b->op != BinaryExpr::Op::Concat)
                break;
            parts.insert(parts.begin(), b->rhs.get());
            e = b->lhs.get();
        }
        const auto *first = dynamic_cast<const NameExpr *>(e);
        if (!name || !first || first->lower != name->lower)
            parts.clear();
        return parts;
    }

    // The search stops at the end of the line, so an unclosed "(" gives 1006 at the opening
    // parenthesis.
    size_t matchingParen(size_t open) const
    {
        int level = 0;
        for (size_t i = open; i < tokens.size(); ++i) {
            const Token &t = tokens[i];
            if (t.kind == TokenKind::Newline || t.kind == TokenKind::End)
                break;
            if (isOp(t, "("))
                ++level;
            else if (isOp(t, ")") && --level == 0)
                return i;
        }
        throw CompileError{1006, QStringLiteral("Expected ')'"), tokens[open].line, tokens[open].column};
    }

    ExprPtr applyArguments(ExprPtr target, ExprList args)
    {
        // A name with arguments becomes a CallExpr, and the name is marked called, which
        // procedure() uses when binding.
        if (auto *n = dynamic_cast<NameExpr *>(target.get())) {
            auto call = node<CallExpr>(*n);
            n->called = true;
            call->name.reset(static_cast<NameExpr *>(target.release()));
            call->args = std::move(args);
            const int h = heightOf(call->args);
            return grown(std::move(call), h);
        }
        // The first argument list after a member is attached to that member. A member's height is
        // its base height plus one, so height - 1 recovers the base height before the arguments
        // are added.
        if (auto *m = dynamic_cast<MemberExpr *>(target.get()); m && m->args.empty() && !m->hasArgs) {
            m->args = std::move(args);
            m->hasArgs = true;
            const int h = std::max(m->height - 1, heightOf(m->args));
            return grown(std::move(target), h);
        }
        // Any further list, as in a.b(1)(2) or f(1)(2), indexes the previous result.
        auto index = node<IndexExpr>(*target);
        index->base = std::move(target);
        index->args = std::move(args);
        const int h = std::max(index->base->height, heightOf(index->args));
        return grown(std::move(index), h);
    }

    // Copies the position of an existing node, used when a node wraps one already built.
    template<typename N>
    std::unique_ptr<N> node(const Node &where)
    {
        auto n = std::make_unique<N>();
        n->line = where.line;
        n->column = where.column;
        return n;
    }

    ExprPtr member(ExprPtr base)
    {
        const Token dot = cur();
        advance();
        // The member name is not checked against the reserved words, so a keyword may follow the
        // dot.
        if (cur().kind != TokenKind::Identifier)
            fail(1010, QStringLiteral("Expected identifier"));
        // A name used as the base of a member access is flagged on the NameExpr itself.
        if (auto *n = dynamic_cast<NameExpr *>(base.get()))
            n->memberBase = true;
        auto m = node<MemberExpr>(dot);
        m->base = std::move(base);
        m->member = cur().text;
        advance();
        const int h = m->base->height;
        return grown(std::move(m), h);
    }

    ExprList argumentList()
    {
        expectOp("(", 1005, "Expected '('");
        ExprList args;
        // "()" gives an empty list, and "(a, , b)" gives a null middle entry.
        if (acceptOp(")"))
            return args;
        for (;;) {
            if (isOp(",") || isOp(")"))
                args.push_back(nullptr);
            else
                args.push_back(expression());
            if (!acceptOp(","))
                break;
        }
        expectOp(")", 1006, "Expected ')'");
        return args;
    }

    // --- Expressions, lowest precedence first ---
    using Op = BinaryExpr::Op;

    ExprPtr binary(Op op, ExprPtr lhs, ExprPtr rhs, const Token &where)
    {
        auto b = node<BinaryExpr>(where);
        b->op = op;
        b->lhs = std::move(lhs);
        b->rhs = std::move(rhs);
        const int h = std::max(b->lhs->height, b->rhs->height);
        return grown(std::move(b), h);
    }

    // The binary operators by level, lowest precedence first. Not stands between And and the
    // comparisons; the operands of the last level are the unary expressions.
    struct Spelling
    {
        const char *text;
        bool keyword;
        Op op;
    };
    // Index 5 is the comparison level. Operands of And go through logicalNot, which then parses
    // from level 5, so "Not a = b" reads as Not (a = b).
    static constexpr int NotLevel = 5;
    static constexpr int ConcatenationLevel = 6;
    static const std::vector<std::vector<Spelling>> &binaryLevels()
    {
        static const std::vector<std::vector<Spelling>> levels = {
            {{"imp", true, Op::Imp}},
            {{"eqv", true, Op::Eqv}},
            {{"xor", true, Op::Xor}},
            {{"or", true, Op::Or}},
            {{"and", true, Op::And}},
            {{"=", false, Op::Eq}, {"<>", false, Op::Ne}, {"<", false, Op::Lt}, {">", false, Op::Gt},
             {"<=", false, Op::Le}, {">=", false, Op::Ge}, {"is", true, Op::Is}},
            {{"&", false, Op::Concat}},
            {{"+", false, Op::Add}, {"-", false, Op::Sub}},
            {{"mod", true, Op::Mod}},
            {{"\\", false, Op::IntDiv}},
            {{"*", false, Op::Mul}, {"/", false, Op::Div}},
        };
        return levels;
    }

    std::optional<Op> operatorOf(int level) const
    {
        // Keyword spellings are matched as identifiers and symbol spellings as operator tokens.
        for (const Spelling &s : binaryLevels()[size_t(level)])
            if (s.keyword ? isKeyword(s.text) : isOp(s.text))
                return s.op;
        return std::nullopt;
    }

    ExprPtr operandOf(int level)
    {
        const int next = level + 1;
        if (next == NotLevel)
            return logicalNot();
        // Past the last table level come unary signs, then ^, then postfix chains.
        if (next == int(binaryLevels().size()))
            return unary();
        return binaryLevel(next);
    }

    ExprPtr binaryLevel(int level)
    {
        ExprPtr e = operandOf(level);
        // Operators of one level associate to the left: a - b - c builds (a - b) - c.
        while (const std::optional<Op> op = operatorOf(level)) {
            const Token t = cur();
            advance();
            e = binary(*op, std::move(e), operandOf(level), t);
        }
        return e;
    }

    ExprPtr expression()
    {
        // Each expression counts as one Nest level, so deeply nested parentheses and arguments are
        // limited along with statements.
        Nest nest(*this);
        return binaryLevel(0);
    }

    ExprPtr logicalNot()
    {
        if (isKeyword("not")) {
            Nest nest(*this);
            auto u = node<UnaryExpr>(cur());
            advance();
            u->op = UnaryExpr::Op::Not;
            // Repeated Not recurses here, each level taking a Nest; the operand starts at the
            // comparison level.
            u->operand = logicalNot();
            const int h = u->operand->height;
            return grown(std::move(u), h);
        }
        return binaryLevel(NotLevel);
    }

    // Unary minus binds less tightly than ^: -2 ^ 2 is -4.
    ExprPtr unary()
    {
        if (isOp("-") || isOp("+")) {
            Nest nest(*this);
            auto u = node<UnaryExpr>(cur());
            u->op = isOp("-") ? UnaryExpr::Op::Negate : UnaryExpr::Op::Plus;
            advance();
            // The sign is applied to the whole ^ chain: -2 ^ 2 parses as -(2 ^ 2) and gives -4.
            u->operand = unary();
            const int h = u->operand->height;
            return grown(std::move(u), h);
        }
        return exponent();
    }

    ExprPtr exponent()
    {
        ExprPtr e = postfix();
        // ^ associates to the left, so 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64.
        while (isOp("^")) {
            const Token t = cur();
            advance();
            ExprPtr rhs;
            // A sign right after ^ applies only to the next postfix operand, which allows 2 ^ -1.
            if (isOp("-") || isOp("+")) {
                Nest nest(*this);
                auto u = node<UnaryExpr>(cur());
                u->op = isOp("-") ? UnaryExpr::Op::Negate : UnaryExpr::Op::Plus;
                advance();
                u->operand = postfix();
                const int h = u->operand->height;
                rhs = grown(std::move(u), h);
            } else {
                rhs = postfix();
            }
            e = binary(Op::Pow, std::move(e), std::move(rhs), t);
        }
        return e;
    }

    ExprPtr postfix()
    {
        ExprPtr e = primary();
        for (;;) {
            // A literal or parenthesised expression followed by "(" is not given arguments, and
            // the loop returns with the "(" left unread.
            if (isOp(".") && !cur().spaceBefore)
                e = member(std::move(e));
            else if (isOp("(") && !dynamic_cast<LiteralExpr *>(e.get()) && !dynamic_cast<ParenExpr *>(e.get()))
                e = applyArguments(std::move(e), argumentList());
            else
                return e;
        }
    }

    ExprPtr literal(const Token &t, Value v)
    {
        auto l = node<LiteralExpr>(t);
        l->value = std::move(v);
        advance();
        return l;
    }

    ExprPtr primary()
    {
        const Token t = cur();
        switch (t.kind) {
        // Literal tokens carry their value already; the names True, False, Empty, Null and Nothing
        // below are turned into literals here.
        case TokenKind::Literal: return literal(t, t.value);
        case TokenKind::Operator:
            if (t.text == QLatin1String(".") && withDepth > 0)
                return member(withObject());
            if (t.text == QLatin1String("(")) {
                Nest nest(*this);
                advance();
                auto p = node<ParenExpr>(t);
                p->inner = expression();
                expectOp(")", 1006, "Expected ')'");
                const int h = p->inner->height;
                return grown(std::move(p), h);
            }
            break;
        case TokenKind::Identifier:
            if (t.lower == QLatin1String("true"))
                return literal(t, Value::boolean(true));
            if (t.lower == QLatin1String("false"))
                return literal(t, Value::boolean(false));
            if (t.lower == QLatin1String("empty"))
                return literal(t, Value());
            if (t.lower == QLatin1String("null"))
                return literal(t, Value::null());
            if (t.lower == QLatin1String("nothing"))
                return literal(t, Value::nothing());
            // Any other reserved word cannot start an expression and falls through to error 1023.
            if (reservedWords().contains(t.lower))
                break;
            advance();
            return name(t);
        default: break;
        }
        fail(1023, QStringLiteral("Expected expression"));
    }
};

} // namespace

// Each call builds a new Parser, so no state carries over between calls.
Unit parseProgram(const QString &code)
{
    Parser p(code);
    return p.program(code);
}

ExprPtr parseExpression(const QString &code)
{
    Parser p(code);
    return p.wholeExpression();
}

} // namespace korvo::vbs
