/*
 * Turns a list of HLSL tokens into a syntax tree by recursive descent. Parse() makes a Parser for
 * one run, which reads top-level items until the End token; functions lead down into blocks,
 * statements and expressions. Each parsing method starts at the current token and leaves the index
 * just after what it consumed, so they all share one position, along with a nesting count and the
 * place of the last closing brace. The first syntax error goes to Fail(), which does not return,
 * so there is no recovery or skipping ahead. Type names are looked up here, but variable and
 * function names are not resolved.
 */
#include "platform/d3dx/hlslparser.h"

#include "platform/d3dx/hlslerror.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace bw
{
namespace platform
{
namespace hlsl
{
namespace
{
struct BinaryOperator
{
    const char* text;
    int precedence; // higher binds tighter
};

// Rows are matched by whole token text, so their order does not matter. With 5 for "+" and 6 for
// "*", 1 + 2 * 3 groups as 1 + (2 * 3).
const BinaryOperator kBinaryOperators[] = {
    {"||", 1}, {"&&", 2}, {"==", 3}, {"!=", 3}, {"<", 4}, {">", 4}, {"<=", 4},
    {">=", 4}, {"+", 5},  {"-", 5},  {"*", 6},  {"/", 6},
};

// These are tried only after a whole expression at statement level, so an assignment yields no
// value and a = b = c fails at the second "=".
const char* const kAssignOperators[] = {"=", "+=", "-=", "*=", "/="};

// Words that cannot name a variable or function.
const char* const kReservedWords[] = {"if",     "else",  "return",  "true", "false", "static",
                                      "const",  "uniform", "in",    "register"};

// The token list must not be empty and must finish with an End token, because Current() indexes it
// unchecked and the loops rely on reaching End. It is held by reference and must stay unchanged
// for the whole run, since methods keep references to tokens across Take().
class Parser
{
public:
    explicit Parser(const std::vector<Token>& tokens) : m_Tokens(tokens) {}

    Program Run()
    {
        Program program;
        while (Current().kind != TokenKind::End)
            ParseTopLevel(program);
        return program;
    }

private:
    // Counts recursion; Fail()s past kMaxNesting.
    class NestingGuard
    {
    public:
        NestingGuard(Parser& parser, const SourcePos& pos) : m_Parser(parser)
        {
            // Blocks, statements and expressions share this one count, which bounds the call stack
            // for deeply nested input. A pair of parentheses costs two levels, one in
            // ParseExpression() and one in ParseUnary().
            if (++m_Parser.m_Nesting > kMaxNesting)
                Fail(pos, "nesting is too deep");
        }
        ~NestingGuard() { --m_Parser.m_Nesting; }

    private:
        Parser& m_Parser;
    };

    const Token& Current() const { return m_Tokens[m_Index]; }
    const Token& Ahead(size_t n) const { return m_Tokens[std::min(m_Index + n, m_Tokens.size() - 1)]; }
    // Returns the token that was current and then moves on. The index never leaves the last token,
    // so taking End repeatedly stays inside the list.
    const Token& Take()
    {
        const Token& token = m_Tokens[m_Index];
        if (m_Index + 1 < m_Tokens.size())
            ++m_Index;
        return token;
    }
    bool Is(const char* text) const
    {
        return Current().kind != TokenKind::Number && Current().kind != TokenKind::End && Current().text == text;
    }
    bool Accept(const char* text)
    {
        if (!Is(text))
            return false;
        Take();
        return true;
    }

    static std::string Describe(const Token& token)
    {
        return token.kind == TokenKind::End ? "end of file" : Quote(token.text);
    }
    [[noreturn]] void Unexpected(const std::string& expected) const
    {
        Fail(Current().pos, "expected " + expected + " but found " + Describe(Current()));
    }
    void Expect(const char* text)
    {
        if (!Accept(text))
            Unexpected(Quote(text));
    }

    bool IsTypeName(const Token& token) const
    {
        Type type;
        return token.kind == TokenKind::Identifier && FindTypeName(token.text, &type);
    }
    Type TakeType()
    {
        Type type;
        if (Current().kind != TokenKind::Identifier || !FindTypeName(Current().text, &type))
        {
            if (Current().kind == TokenKind::Identifier && !IsReserved(Current().text))
                Fail(Current().pos, "unknown type " + Quote(Current().text));
            Unexpected("a type");
        }
        Take();
        return type;
    }
    // Type names count as reserved too, so no variable, parameter or function can take the name of
    // a type.
    static bool IsReserved(const std::string& word)
    {
        Type type;
        if (FindTypeName(word, &type))
            return true;
        for (const char* reserved : kReservedWords)
            if (word == reserved)
                return true;
        return false;
    }
    const Token& TakeIdentifier()
    {
        if (Current().kind != TokenKind::Identifier || IsReserved(Current().text))
            Unexpected("an identifier");
        return Take();
    }

    // ---- top level ----

    struct Qualifiers
    {
        bool isUniform = false;
        bool isStatic = false;
        bool isConst = false;
        SourcePos pos;
        bool Any() const { return isUniform || isStatic || isConst; }
    };

    Qualifiers ParseQualifiers()
    {
        Qualifiers q;
        // With no qualifier present this is the position of the type, but errors use it only when
        // a flag is set.
        q.pos = Current().pos;
        for (;;)
        {
            bool* flag = Is("uniform") ? &q.isUniform : Is("static") ? &q.isStatic : Is("const") ? &q.isConst : nullptr;
            if (!flag)
                return q;
            if (*flag)
                Fail(Current().pos, "duplicate " + Quote(Current().text));
            *flag = true;
            Take();
        }
    }

    // Appends one function, or the globals of one declaration line.
    void ParseTopLevel(Program& program)
    {
        Qualifiers q = ParseQualifiers();
        Type type = TakeType();
        const Token& name = TakeIdentifier();
        TopLevel item;
        // Functions and globals read the same up to the name, so the token after it decides which
        // one this is.
        if (Is("("))
        {
            if (q.Any())
                Fail(q.pos, "qualifiers are not allowed on function " + Quote(name.text));
            item.function = ParseFunction(type, name);
            program.items.push_back(std::move(item));
            return;
        }
        item.global = ParseGlobal(q, type, name);
        program.items.push_back(std::move(item));
        // Further names share the qualifiers and the type, but each has its own register and
        // initial value: "static float a = 1, b;" appends two items and only the first has an
        // init.
        while (Accept(","))
        {
            TopLevel more;
            more.global = ParseGlobal(q, type, TakeIdentifier());
            program.items.push_back(std::move(more));
        }
        Expect(";");
    }

    std::unique_ptr<Global> ParseGlobal(const Qualifiers& q, const Type& type, const Token& name)
    {
        auto global = std::make_unique<Global>();
        global->var.name = name.text;
        global->var.pos = name.pos;
        global->var.type = type;
        global->var.isConst = q.isConst;
        if (type.base == BaseType::Void)
            Fail(name.pos, "variable " + Quote(name.text) + " cannot be void");
        // The kind is settled before the register and the value are read, because both are checked
        // against it. Apart from samplers, static gives a Variable, and so does const when "="
        // comes next. A plain "float a;" becomes a Uniform, and so does "const float a;", which
        // has no value of its own.
        if (type.base == BaseType::Sampler)
        {
            if (q.isStatic || q.isConst)
                Fail(q.pos, "sampler " + Quote(name.text) + " cannot be static or const");
            global->kind = GlobalKind::Sampler;
        }
        else if (q.isStatic && q.isUniform)
            Fail(q.pos, Quote(name.text) + " cannot be both static and uniform");
        else if (q.isStatic || (q.isConst && !q.isUniform && Is("=")))
            global->kind = GlobalKind::Variable;
        else
            global->kind = GlobalKind::Uniform;

        if (Accept(":"))
            ParseRegister(*global);
        if (Is("="))
        {
            if (global->kind == GlobalKind::Sampler)
                Fail(Current().pos, "sampler states are not supported");
            if (global->kind == GlobalKind::Uniform)
                Fail(Current().pos, "uniform " + Quote(name.text) + " cannot have an initial value");
            Take();
            global->var.init = ParseExpression();
        }
        return global;
    }

    void ParseRegister(Global& global)
    {
        if (!Accept("register"))
            Unexpected(Quote("register"));
        Expect("(");
        const Token& reg = Current();
        global.registerPos = reg.pos;
        // One leading character and one to three digits are needed: "c12" passes, while "c" and
        // "c1234" do not. The length limit keeps the index at 999 or below, so atoi cannot
        // overflow.
        bool valid = reg.kind == TokenKind::Identifier && reg.text.size() >= 2 && reg.text.size() <= 4;
        for (size_t i = 1; valid && i < reg.text.size(); ++i)
            valid = std::isdigit(static_cast<unsigned char>(reg.text[i])) != 0;
        if (!valid)
            Fail(reg.pos, "invalid register " + Describe(reg));
        // Lowering the case makes "C12" and "c12" both give class 'c' and index 12. Which letters
        // are meaningful is not checked here.
        global.registerClass = static_cast<char>(std::tolower(static_cast<unsigned char>(reg.text[0])));
        global.registerIndex = std::atoi(reg.text.c_str() + 1);
        Take();
        Expect(")");
        if (global.kind == GlobalKind::Variable)
            Fail(global.registerPos, Quote(global.var.name) + " is not a uniform and takes no register");
    }

    std::unique_ptr<Function> ParseFunction(const Type& returnType, const Token& name)
    {
        if (returnType.base == BaseType::Sampler)
            Fail(name.pos, "function " + Quote(name.text) + " cannot return a sampler");
        auto function = std::make_unique<Function>();
        function->name = name.text;
        function->pos = name.pos;
        function->returnType = returnType;
        Expect("(");
        if (!Is(")"))
        {
            do
                function->params.push_back(ParseParam());
            while (Accept(","));
        }
        Expect(")");
        if (Accept(":"))
        {
            function->returnSemanticPos = Current().pos;
            function->returnSemantic = TakeIdentifier().text;
        }
        if (!Is("{"))
            Unexpected(Quote("{"));
        function->body = ParseBlock();
        // Each ParseBlock() overwrites m_LastBrace as it closes, and the outermost block closes
        // last, so at this point it is the function's own brace.
        function->endPos = m_LastBrace;
        return function;
    }

    Param ParseParam()
    {
        Accept("in");
        if (Is("uniform"))
            Fail(Current().pos, "uniform parameters are not supported");
        Param param;
        param.type = TakeType();
        const Token& name = TakeIdentifier();
        param.name = name.text;
        param.pos = name.pos;
        if (param.type.base == BaseType::Void)
            Fail(name.pos, "parameter " + Quote(name.text) + " cannot be void");
        if (Accept(":"))
        {
            param.semanticPos = Current().pos;
            param.semantic = TakeIdentifier().text;
        }
        return param;
    }

    // ---- statements ----

    std::unique_ptr<Stmt> NewStmt(StmtKind kind, const SourcePos& pos)
    {
        auto stmt = std::make_unique<Stmt>();
        stmt->kind = kind;
        stmt->pos = pos;
        return stmt;
    }

    std::unique_ptr<Stmt> ParseBlock()
    {
        NestingGuard guard(*this, Current().pos);
        auto block = NewStmt(StmtKind::Block, Current().pos);
        Expect("{");
        while (!Is("}"))
        {
            // Without this test an unclosed block would fail further down, in ParsePrimary(), with
            // a message about a missing expression.
            if (Current().kind == TokenKind::End)
                Unexpected(Quote("}"));
            block->body.push_back(ParseStatement());
        }
        m_LastBrace = Current().pos;
        Take();
        return block;
    }

    std::unique_ptr<Stmt> ParseStatement()
    {
        NestingGuard guard(*this, Current().pos);
        SourcePos pos = Current().pos;
        if (Is("{"))
            return ParseBlock();
        // A lone ";" becomes an empty block, so "if (a) ;" still gets a body node.
        if (Accept(";"))
            return NewStmt(StmtKind::Block, pos);
        if (Accept("if"))
            return ParseIf(pos);
        if (Accept("return"))
        {
            auto stmt = NewStmt(StmtKind::Return, pos);
            if (!Is(";"))
                stmt->value = ParseExpression();
            Expect(";");
            return stmt;
        }
        if (Is("static"))
            Fail(pos, "static local variables are not supported");
        // A leading type name always means a declaration, so a statement cannot begin with a
        // constructor call such as float2(a, b).
        if (Is("const") || IsTypeName(Current()))
            return ParseDeclaration(pos);
        // Two identifiers in a row, as in "foo bar;", cannot form an expression. Catching them
        // here names the unknown type instead of complaining about a missing ";".
        if (Current().kind == TokenKind::Identifier && Ahead(1).kind == TokenKind::Identifier &&
            !IsReserved(Current().text))
            Fail(pos, "unknown type " + Quote(Current().text));
        return ParseAssignOrExpression(pos);
    }

    // body[0] is the branch for a true condition, and body[1] exists only when there is an else.
    // An inner if takes a following else before it returns, so an else belongs to the nearest if.
    std::unique_ptr<Stmt> ParseIf(const SourcePos& pos)
    {
        auto stmt = NewStmt(StmtKind::If, pos);
        Expect("(");
        stmt->value = ParseExpression();
        Expect(")");
        stmt->body.push_back(ParseStatement());
        if (Accept("else"))
            stmt->body.push_back(ParseStatement());
        return stmt;
    }

    std::unique_ptr<Stmt> ParseDeclaration(const SourcePos& pos)
    {
        auto stmt = NewStmt(StmtKind::Declare, pos);
        bool isConst = Accept("const");
        SourcePos typePos = Current().pos;
        Type type = TakeType();
        if (type.base == BaseType::Void || type.base == BaseType::Sampler)
            Fail(typePos, "local variables cannot be " + Quote(TypeName(type)));
        do
        {
            VarDecl var;
            const Token& name = TakeIdentifier();
            var.name = name.text;
            var.pos = name.pos;
            var.type = type;
            var.isConst = isConst;
            if (Accept("="))
                var.init = ParseExpression();
            else if (isConst)
                Fail(name.pos, "const " + Quote(name.text) + " needs an initial value");
            stmt->vars.push_back(std::move(var));
        } while (Accept(","));
        Expect(";");
        return stmt;
    }

    std::unique_ptr<Stmt> ParseAssignOrExpression(const SourcePos& pos)
    {
        std::unique_ptr<Expr> expr = ParseExpression();
        for (const char* op : kAssignOperators)
            if (Is(op))
            {
                // An assignment carries the position of its operator, whereas the other statements
                // carry that of their first token. Any expression is accepted as the target at
                // this stage.
                auto stmt = NewStmt(StmtKind::Assign, Current().pos);
                stmt->op = Take().text;
                stmt->target = std::move(expr);
                stmt->value = ParseExpression();
                Expect(";");
                return stmt;
            }
        auto stmt = NewStmt(StmtKind::Expression, pos);
        stmt->value = std::move(expr);
        Expect(";");
        return stmt;
    }

    // ---- expressions ----

    std::unique_ptr<Expr> NewExpr(ExprKind kind, const SourcePos& pos)
    {
        auto expr = std::make_unique<Expr>();
        expr->kind = kind;
        expr->pos = pos;
        expr->start = pos;
        return expr;
    }

    // Attaches the operands and sets the depth to one more than the deepest of them: depths 2 and
    // 5 give 6, and no operands give 1. Chains such as a + b + c are built in a loop, so the tree
    // deepens without recursion and only the check here limits them, not NestingGuard. The
    // operands are moved in last because the start position is still read from the first one.
    std::unique_ptr<Expr> WithArgs(std::unique_ptr<Expr> expr, std::vector<std::unique_ptr<Expr>> args)
    {
        int depth = 0;
        for (const auto& arg : args)
            depth = std::max(depth, arg->depth);
        expr->depth = depth + 1;
        if (expr->depth > kMaxNesting)
            Fail(expr->pos, "nesting is too deep");
        // Operators written after their first operand start where it starts.
        if (expr->kind == ExprKind::Binary || expr->kind == ExprKind::Select || expr->kind == ExprKind::Swizzle)
            expr->start = args[0]->start;
        expr->args = std::move(args);
        return expr;
    }

    std::unique_ptr<Expr> WithArg(std::unique_ptr<Expr> expr, std::unique_ptr<Expr> arg)
    {
        std::vector<std::unique_ptr<Expr>> args;
        args.push_back(std::move(arg));
        return WithArgs(std::move(expr), std::move(args));
    }

    // A Select holds its operands in the order condition, true value, false value. The false value
    // is again a full expression, so a ? b : c ? d : e groups as a ? b : (c ? d : e).
    std::unique_ptr<Expr> ParseExpression()
    {
        NestingGuard guard(*this, Current().pos);
        std::unique_ptr<Expr> cond = ParseBinary(1);
        if (!Is("?"))
            return cond;
        auto select = NewExpr(ExprKind::Select, Take().pos);
        std::vector<std::unique_ptr<Expr>> args;
        args.push_back(std::move(cond));
        args.push_back(ParseExpression());
        Expect(":");
        args.push_back(ParseExpression());
        return WithArgs(std::move(select), std::move(args));
    }

    const BinaryOperator* CurrentBinary() const
    {
        if (Current().kind != TokenKind::Punct)
            return nullptr;
        for (const BinaryOperator& op : kBinaryOperators)
            if (Current().text == op.text)
                return &op;
        return nullptr;
    }

    // Precedence climbing: operators below minPrecedence are left for the caller. The right side
    // is read one level higher, so equal operators group from the left. In 8 - 4 - 2 the first "-"
    // has precedence 5, its right side is read with 6 and stops after 4, and the loop then builds
    // (8 - 4) - 2.
    std::unique_ptr<Expr> ParseBinary(int minPrecedence)
    {
        std::unique_ptr<Expr> left = ParseUnary();
        for (const BinaryOperator* op = CurrentBinary(); op && op->precedence >= minPrecedence; op = CurrentBinary())
        {
            auto binary = NewExpr(ExprKind::Binary, Current().pos);
            binary->text = Take().text;
            std::vector<std::unique_ptr<Expr>> args;
            args.push_back(std::move(left));
            args.push_back(ParseBinary(op->precedence + 1));
            left = WithArgs(std::move(binary), std::move(args));
        }
        return left;
    }

    // A prefix operator or cast applies to another unary expression, suffixes included. So -a.x
    // negates a.x, while -a * b is (-a) * b because "*" is left to ParseBinary().
    std::unique_ptr<Expr> ParseUnary()
    {
        NestingGuard guard(*this, Current().pos);
        if (Is("-") || Is("+") || Is("!"))
        {
            auto unary = NewExpr(ExprKind::Unary, Current().pos);
            unary->text = Take().text;
            return WithArg(std::move(unary), ParseUnary());
        }
        // A cast needs ")" directly after the type name. "(float2(a, b))" has "(" there instead,
        // so it goes on to ParsePrimary() as a constructor in parentheses.
        if (Is("(") && IsTypeName(Ahead(1)) && Ahead(2).kind == TokenKind::Punct && Ahead(2).text == ")")
        {
            auto cast = NewExpr(ExprKind::Cast, Take().pos);
            cast->type = TakeType();
            Take();
            return WithArg(std::move(cast), ParseUnary());
        }
        return ParsePostfix(ParsePrimary());
    }

    // Each "." wraps the expression built so far, so a.xyz.x picks x from the result of a.xyz. Any
    // identifier is accepted after the dot; its letters are not checked here.
    std::unique_ptr<Expr> ParsePostfix(std::unique_ptr<Expr> expr)
    {
        while (Is("."))
        {
            auto swizzle = NewExpr(ExprKind::Swizzle, Take().pos);
            if (Current().kind != TokenKind::Identifier)
                Unexpected("a swizzle");
            swizzle->text = Take().text;
            expr = WithArg(std::move(swizzle), std::move(expr));
        }
        return expr;
    }

    // An empty list is allowed, but a trailing comma is not, since ParseExpression() must then
    // find an operand.
    std::vector<std::unique_ptr<Expr>> ParseArguments()
    {
        std::vector<std::unique_ptr<Expr>> args;
        Expect("(");
        if (!Is(")"))
        {
            do
                args.push_back(ParseExpression());
            while (Accept(","));
        }
        Expect(")");
        return args;
    }

    std::unique_ptr<Expr> ParsePrimary()
    {
        const Token& token = Current();
        if (token.kind == TokenKind::Number)
        {
            auto literal = NewExpr(ExprKind::Literal, token.pos);
            literal->type = Type{token.isInt ? BaseType::Int : BaseType::Float, 1};
            literal->number = token.value;
            literal->text = token.text;
            Take();
            return literal;
        }
        if (Is("true") || Is("false"))
        {
            auto literal = NewExpr(ExprKind::Literal, token.pos);
            literal->type = Type{BaseType::Bool, 1};
            literal->number = Is("true") ? 1.0 : 0.0;
            literal->text = Take().text;
            return literal;
        }
        // Parentheses add no node; the grouping survives only in the shape of the tree. As a
        // result (a + b).x has its start at a, not at the parenthesis.
        if (Accept("("))
        {
            std::unique_ptr<Expr> inner = ParseExpression();
            Expect(")");
            return inner;
        }
        if (IsTypeName(token))
        {
            auto construct = NewExpr(ExprKind::Construct, token.pos);
            construct->type = TakeType();
            if (!Is("("))
                Unexpected(Quote("("));
            return WithArgs(std::move(construct), ParseArguments());
        }
        if (token.kind == TokenKind::Identifier && !IsReserved(token.text))
        {
            // Only a "(" right after the name makes it a call. A call goes through WithArgs() even
            // without arguments, whereas a plain name is returned as built.
            bool isCall = Ahead(1).kind == TokenKind::Punct && Ahead(1).text == "(";
            auto expr = NewExpr(isCall ? ExprKind::Call : ExprKind::Name, token.pos);
            expr->text = Take().text;
            if (!isCall)
                return expr;
            return WithArgs(std::move(expr), ParseArguments());
        }
        Unexpected("an expression");
    }

    const std::vector<Token>& m_Tokens;
    size_t m_Index = 0;
    int m_Nesting = 0;
    SourcePos m_LastBrace;
};
} // namespace

Program Parse(const std::vector<Token>& tokens)
{
    Parser parser(tokens);
    return parser.Run();
}
} // namespace hlsl
} // namespace platform
} // namespace bw
