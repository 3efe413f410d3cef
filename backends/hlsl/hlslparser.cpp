/*
 * Builds the syntax tree by recursive descent over the token list, with one token of position and
 * a little lookahead. Top-level items lead to functions, those to statements, and those to
 * expressions, where a precedence loop handles binary operators. Structures are entered in a table
 * once complete, because telling a type name from another identifier decides how a statement or a
 * parenthesis is read. Names, operand types and assignment targets are not resolved here. The
 * first error throws, so no partial tree is returned.
 */
#include "backends/hlsl/hlslparser.h"

#include "backends/hlsl/hlslerror.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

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
    // Compared with the whole token text, so "<" does not match a "<=" token and the order of the
    // table is free.
    const char* text;
    int precedence; // higher binds tighter
};

const BinaryOperator kBinaryOperators[] = {
    {"||", 1}, {"&&", 2}, {"==", 3}, {"!=", 3}, {"<", 4}, {">", 4},
    {"<=", 4}, {">=", 4}, {"+", 5},  {"-", 5},  {"*", 6}, {"/", 6},
};

// An operator here is only taken by ParseSimple, at the level of a statement. Inside an expression
// it ends the expression, so "a = b = c;" fails at the second "=".
const char* const kAssignOperators[] = {"=", "+=", "-=", "*=", "/="};

// Words that cannot name a variable or function.
const char* const kReservedWords[] = {"if",      "else", "return",   "true",   "false", "static", "const",
                                      "uniform", "in",   "register", "struct", "for",   "discard"};

const char kArraysUnsupported[] = "arrays of this kind are not supported";

// Keeps a reference to the tokens, which must outlive the parser and stay unchanged: many methods
// hold on to a Token reference while they move ahead. The list must end with an End token, as
// Tokenize provides.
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
        // Placed in the methods that call themselves, directly or through others, so that deeply
        // nested input ends in an error and not in a stack overflow. One count serves statements
        // and expressions together.
        NestingGuard(Parser& parser, const SourcePos& pos) : m_Parser(parser)
        {
            if (++m_Parser.m_Nesting > kMaxNesting)
                Fail(pos, "nesting is too deep");
        }
        ~NestingGuard() { --m_Parser.m_Nesting; }

    private:
        Parser& m_Parser;
    };

    const Token& Current() const { return m_Tokens[m_Index]; }
    // Clamped to the last token, so looking past the end yields End.
    const Token& Ahead(size_t n) const { return m_Tokens[std::min(m_Index + n, m_Tokens.size() - 1)]; }
    const Token& Take()
    {
        const Token& token = m_Tokens[m_Index];
        // Does not step past the last token, so Current stays valid after End has been reached.
        if (m_Index + 1 < m_Tokens.size())
            ++m_Index;
        return token;
    }
    bool Is(const char* text) const
    {
        // Keywords and punctuation both match by text. End is excluded because it has no text of
        // its own to compare.
        return Current().kind != TokenKind::Number && Current().kind != TokenKind::End &&
               Current().text == text;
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

    // A type keyword or the name of a structure declared before.
    bool FindType(const Token& token, Type* type) const
    {
        if (token.kind != TokenKind::Identifier)
            return false;
        // Structures are looked up first. A structure gets in only after its closing "};", so its
        // own name is not yet a type inside its body.
        auto found = m_Structs.find(token.text);
        if (found == m_Structs.end())
            return FindTypeName(token.text, type);
        *type = Type{BaseType::Struct, 1, found->second};
        return true;
    }
    bool IsTypeName(const Token& token) const
    {
        Type type;
        return FindType(token, &type);
    }
    Type TakeType()
    {
        Type type;
        if (!FindType(Current(), &type))
        {
            // Splits the message: a plain identifier is probably a misspelt type and is named as
            // such, while a keyword or punctuation gets "expected a type".
            if (Current().kind == TokenKind::Identifier && !IsReserved(Current().text))
                Fail(Current().pos, "unknown type " + Quote(Current().text));
            Unexpected("a type");
        }
        Take();
        return type;
    }
    // Type names count as reserved too, including those of structures seen so far, so a variable
    // cannot take the name of a structure declared above it.
    bool IsReserved(const std::string& word) const
    {
        Type type;
        if (FindTypeName(word, &type) || m_Structs.count(word))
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
        // The first qualifier's position, used when the combination as a whole is at fault.
        q.pos = Current().pos;
        for (;;)
        {
            bool* flag = Is("uniform")  ? &q.isUniform
                         : Is("static") ? &q.isStatic
                         : Is("const")  ? &q.isConst
                                        : nullptr;
            if (!flag)
                return q;
            if (*flag)
                Fail(Current().pos, "duplicate " + Quote(Current().text));
            *flag = true;
            Take();
        }
    }

    // Appends one function or structure, or the globals of one declaration line.
    void ParseTopLevel(Program& program)
    {
        if (Accept("struct"))
            return ParseStruct(program);
        Qualifiers q = ParseQualifiers();
        Type type = TakeType();
        const Token& name = TakeIdentifier();
        TopLevel item;
        // A function and a global begin alike, with a type and a name; only the "(" after the name
        // tells them apart.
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
        // Each further name becomes an item of its own with the same type and qualifiers: "float
        // a, b;" adds two globals.
        while (Accept(","))
        {
            TopLevel more;
            more.global = ParseGlobal(q, type, TakeIdentifier());
            program.items.push_back(std::move(more));
        }
        Expect(";");
    }

    void ParseStruct(Program& program)
    {
        TopLevel item;
        item.structure = std::make_unique<StructDef>();
        StructDef& def = *item.structure;
        // Must come before TakeIdentifier, which treats known structure names as reserved and
        // would report "expected an identifier" instead of a redefinition.
        if (m_Structs.count(Current().text))
            Fail(Current().pos, "redefinition of " + Quote(Current().text));
        const Token& name = TakeIdentifier();
        def.name = name.text;
        def.pos = name.pos;
        Expect("{");
        while (!Accept("}"))
            ParseFields(def);
        if (def.fields.empty())
            Fail(name.pos, "structure " + Quote(def.name) + " has no members");
        Expect(";");
        // The definition lives on the heap, so this pointer, and the copies of it in each Type,
        // stay valid when the item moves into the program. They last as long as the program keeps
        // that item.
        m_Structs[def.name] = &def;
        program.items.push_back(std::move(item));
    }

    void ParseFields(StructDef& def)
    {
        SourcePos typePos = Current().pos;
        Type type = TakeType();
        if (type.base == BaseType::Void || type.base == BaseType::Sampler || type.base == BaseType::Struct)
            Fail(typePos, "structure members cannot be " + Quote(TypeName(type)));
        do
        {
            Field field;
            const Token& name = TakeIdentifier();
            field.name = name.text;
            field.pos = name.pos;
            field.type = type;
            // Looks through all fields so far, so a repeated name is found within one line and
            // across lines.
            for (const Field& other : def.fields)
                if (other.name == field.name)
                    Fail(name.pos, "redefinition of " + Quote(field.name));
            if (Is("["))
                Fail(Current().pos, kArraysUnsupported);
            if (Accept(":"))
            {
                field.semanticPos = Current().pos;
                field.semantic = TakeIdentifier().text;
            }
            def.fields.push_back(std::move(field));
        } while (Accept(","));
        Expect(";");
    }

    // [N] or [] after a name; only constant arrays are taken.
    void ParseArraySize(VarDecl& var, bool allowed)
    {
        if (!Is("["))
            return;
        var.arrayPos = Current().pos;
        if (!allowed)
            Fail(var.arrayPos, kArraysUnsupported);
        Take();
        // Only "[]" gets here, and -1 marks it; a written size is at least 1, so the two cannot be
        // confused.
        if (Accept("]"))
            var.arraySize = -1; // counted from the initial value
        else
        {
            const Token& size = Current();
            // A negative size fails as well, since its '-' is a token of its own and not a number.
            // "[2.0]" fails because the literal is not an integer.
            if (size.kind != TokenKind::Number || !size.isInt || size.value < 1)
                Fail(size.pos, "array size must be a positive integer literal");
            if (size.value > kMaxArraySize)
                Fail(size.pos, "array " + Quote(var.name) + " is too large (at most " +
                                   std::to_string(kMaxArraySize) + " elements)");
            var.arraySize = static_cast<int>(size.value);
            Take();
            Expect("]");
        }
        if (Is("["))
            Fail(Current().pos, kArraysUnsupported);
        // The "=" must follow the brackets directly, so an array cannot have a register either.
        if (!Is("="))
            Fail(var.pos, "array " + Quote(var.name) + " needs an initial value");
    }

    // An expression, or a braced list of initial values.
    std::unique_ptr<Expr> ParseInitializer()
    {
        if (!Is("{"))
            return ParseExpression();
        // Nested braces recurse without passing through ParseExpression, so this method needs a
        // guard of its own.
        NestingGuard guard(*this, Current().pos);
        auto list = NewExpr(ExprKind::List, Take().pos);
        std::vector<std::unique_ptr<Expr>> items;
        do
        {
            // Also lets "{}" through as a list without items; "{1, 2,}" gives two.
            if (Is("}"))
                break; // a trailing comma
            items.push_back(ParseInitializer());
        } while (Accept(","));
        Expect("}");
        return WithArgs(std::move(list), std::move(items));
    }

    // The kind is settled before size, register and initial value are read, because all three
    // depend on it. Samplers come first, as they have rules of their own.
    std::unique_ptr<Global> ParseGlobal(const Qualifiers& q, const Type& type, const Token& name)
    {
        auto global = std::make_unique<Global>();
        global->var.name = name.text;
        global->var.pos = name.pos;
        global->var.type = type;
        global->var.isConst = q.isConst;
        if (type.base == BaseType::Void)
            Fail(name.pos, "variable " + Quote(name.text) + " cannot be void");
        if (type.base == BaseType::Sampler)
        {
            if (q.isStatic || q.isConst)
                Fail(q.pos, "sampler " + Quote(name.text) + " cannot be static or const");
            global->kind = GlobalKind::Sampler;
        }
        else if (q.isStatic && q.isUniform)
            Fail(q.pos, Quote(name.text) + " cannot be both static and uniform");
        else if (q.isStatic || (q.isConst && !q.isUniform && (Is("=") || Is("["))))
            global->kind = GlobalKind::Variable;
        else
            global->kind = GlobalKind::Uniform;

        // Arrays need const: "const float k[2] = ..." and "static const float k[2] = ..." are
        // taken, "static float k[2]" is not.
        ParseArraySize(global->var, global->kind == GlobalKind::Variable && q.isConst);
        if (Accept(":"))
            ParseRegister(*global);
        if (Is("="))
        {
            if (global->kind == GlobalKind::Sampler)
                Fail(Current().pos, "sampler states are not supported");
            if (global->kind == GlobalKind::Uniform)
                Fail(Current().pos, "uniform " + Quote(name.text) + " cannot have an initial value");
            Take();
            global->var.init = ParseInitializer();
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
        // One character for the class and one to three digits, so the index is at most 999 and
        // atoi cannot overflow. "C12" gives class 'c' and index 12.
        bool valid = reg.kind == TokenKind::Identifier && reg.text.size() >= 2 && reg.text.size() <= 4;
        for (size_t i = 1; valid && i < reg.text.size(); ++i)
            valid = std::isdigit(static_cast<unsigned char>(reg.text[i])) != 0;
        if (!valid)
            Fail(reg.pos, "invalid register " + Describe(reg));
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
        // A body is required, so a prototype that ends in ";" is an error.
        if (!Is("{"))
            Unexpected(Quote("{"));
        function->body = ParseBlock();
        // Nested blocks set m_LastBrace as well, but the body's own brace is closed last, so it is
        // the one found here.
        function->endPos = m_LastBrace;
        return function;
    }

    Param ParseParam()
    {
        // "in" is the default and leaves no trace in the tree. The lexer has already refused "out"
        // and "inout".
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
        if (Is("["))
            Fail(Current().pos, kArraysUnsupported);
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
            // Without this test, a missing brace would be reported by ParseStatement as a missing
            // expression at the end of the file.
            if (Current().kind == TokenKind::End)
                Unexpected(Quote("}"));
            block->body.push_back(ParseStatement());
        }
        m_LastBrace = Current().pos;
        Take();
        return block;
    }

    // Decides by the first token, and by the next one where needed. Since a braced block has its
    // own guard, each level of braces counts twice towards the nesting limit.
    std::unique_ptr<Stmt> ParseStatement()
    {
        NestingGuard guard(*this, Current().pos);
        SourcePos pos = Current().pos;
        if (Is("{"))
            return ParseBlock();
        if (Accept(";"))
            return NewStmt(StmtKind::Block, pos);
        // placeholder
        if (Accept("if"))
            return ParseIf(pos);
        if (Accept("for"))
            return ParseFor(pos);
        if (Accept("discard"))
        {
            Expect(";");
            return NewStmt(StmtKind::Discard, pos);
        }
        if (Accept("return"))
        {
            auto stmt = NewStmt(StmtKind::Return, pos);
            if (!Is(";"))
                stmt->value = ParseExpression();
            Expect(";");
            return stmt;
        }
        if (Is("static"))
        {
            // static const is const; other static locals are not taken.
            if (!(Ahead(1).kind == TokenKind::Identifier && Ahead(1).text == "const"))
                Fail(pos, "static local variables are not supported");
            Take();
        }
        // A statement that starts with a type name is read as a declaration, so this must come
        // before the attempt to read an expression.
        if (Is("const") || IsTypeName(Current()))
            return ParseDeclaration(pos);
        // Two identifiers in a row fit no expression. For "flot x;" this names the unknown type,
        // where the expression path would only complain about a missing ";".
        if (Current().kind == TokenKind::Identifier && Ahead(1).kind == TokenKind::Identifier &&
            !IsReserved(Current().text))
            Fail(pos, "unknown type " + Quote(Current().text));
        std::unique_ptr<Stmt> stmt = ParseSimple(pos);
        Expect(";");
        return stmt;
    }

    // for (init; condition; step) body, with each of init and step a
    // declaration, assignment or expression.
    std::unique_ptr<Stmt> ParseFor(const SourcePos& pos)
    {
        auto stmt = NewStmt(StmtKind::For, pos);
        Expect("(");
        SourcePos initPos = Current().pos;
        // ParseDeclaration takes its own ";", ParseSimple does not, hence the extra Expect in the
        // other branch. A lone ";" leaves init null.
        if (Is("const") || IsTypeName(Current()))
            stmt->init = ParseDeclaration(initPos);
        else if (!Accept(";"))
        {
            stmt->init = ParseSimple(initPos);
            Expect(";");
        }
        if (Is(";"))
            Fail(Current().pos, "a loop needs a condition");
        stmt->value = ParseExpression();
        Expect(";");
        // An empty step stays null. The loop's condition is in value and its body is the one entry
        // of body.
        if (!Is(")"))
            stmt->step = ParseSimple(Current().pos);
        Expect(")");
        stmt->body.push_back(ParseStatement());
        return stmt;
    }

    std::unique_ptr<Stmt> ParseIf(const SourcePos& pos)
    {
        auto stmt = NewStmt(StmtKind::If, pos);
        Expect("(");
        stmt->value = ParseExpression();
        Expect(")");
        stmt->body.push_back(ParseStatement());
        // body holds the "then" part first and, if present, the "else" part second. In "if (a) if
        // (b) x; else y;" the inner call sees the "else" first, so it belongs to the nearest "if".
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
            // Passing isConst here limits local arrays to constant ones, as for globals.
            ParseArraySize(var, isConst);
            if (Accept("="))
                var.init = ParseInitializer();
            else if (isConst)
                Fail(name.pos, "const " + Quote(name.text) + " needs an initial value");
            stmt->vars.push_back(std::move(var));
        } while (Accept(","));
        Expect(";");
        return stmt;
    }

    // An assignment, increment (a++, --a: a += 1, a -= 1) or expression,
    // without the ';' that ends it.
    std::unique_ptr<Stmt> ParseSimple(const SourcePos& pos)
    {
        // Must be taken here, since ParseUnary refuses both operators. For "++a + b;" only "a" is
        // the target, and the rest fails at the missing ";".
        if (Is("++") || Is("--"))
        {
            const Token& op = Take();
            return Increment(op, ParseUnary());
        }
        std::unique_ptr<Expr> expr = ParseExpression();
        // ParseExpression stops at "++" because it is not in the table of binary operators, which
        // leaves it for this test.
        if (Is("++") || Is("--"))
            return Increment(Take(), std::move(expr));
        for (const char* op : kAssignOperators)
            if (Is(op))
            {
                // The position is the operator's, not the start of the target.
                auto stmt = NewStmt(StmtKind::Assign, Current().pos);
                stmt->op = Take().text;
                stmt->target = std::move(expr);
                stmt->value = ParseExpression();
                return stmt;
            }
        auto stmt = NewStmt(StmtKind::Expression, pos);
        stmt->value = std::move(expr);
        return stmt;
    }

    std::unique_ptr<Stmt> Increment(const Token& op, std::unique_ptr<Expr> target)
    {
        auto stmt = NewStmt(StmtKind::Assign, op.pos);
        // The first character plus "=": "++" becomes "+=" and "--" becomes "-=". The literal below
        // is an int whatever the target's type.
        stmt->op = op.text.substr(0, 1) + "=";
        stmt->target = std::move(target);
        stmt->value = NewExpr(ExprKind::Literal, op.pos);
        stmt->value->type = Type{BaseType::Int, 1};
        stmt->value->number = 1.0;
        stmt->value->text = "1";
        return stmt;
    }

    // ---- expressions ----

    std::unique_ptr<Expr> NewExpr(ExprKind kind, const SourcePos& pos)
    {
        auto expr = std::make_unique<Expr>();
        expr->kind = kind;
        expr->pos = pos;
        // A first guess that holds for prefix forms, names and literals; WithArgs corrects it for
        // the others.
        expr->start = pos;
        return expr;
    }

    // Sets the depth one above the deepest operand and tests it against the limit. The guards
    // alone do not suffice: "a + b + c + ..." and "v.x.x.x" are built in loops without recursion,
    // yet each operator adds a level that later recursive walks over the tree must descend.
    std::unique_ptr<Expr> WithArgs(std::unique_ptr<Expr> expr, std::vector<std::unique_ptr<Expr>> args)
    {
        int depth = 0;
        for (const auto& arg : args)
            depth = std::max(depth, arg->depth);
        expr->depth = depth + 1;
        if (expr->depth > kMaxNesting)
            Fail(expr->pos, "nesting is too deep");
        // Operators written after their first operand start where it starts.
        if (expr->kind == ExprKind::Binary || expr->kind == ExprKind::Select ||
            expr->kind == ExprKind::Swizzle || expr->kind == ExprKind::Index)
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
        // Recursing for the last operand groups to the right: "a ? b : c ? d : e" is "a ? b : (c ?
        // d : e)".
        args.push_back(ParseExpression());
        return WithArgs(std::move(select), std::move(args));
    }

    // Null for anything but a binary operator, which ends the loop in ParseBinary.
    const BinaryOperator* CurrentBinary() const
    {
        if (Current().kind != TokenKind::Punct)
            return nullptr;
        for (const BinaryOperator& op : kBinaryOperators)
            if (Current().text == op.text)
                return &op;
        return nullptr;
    }

    // Precedence climbing: takes operators that bind at least as tightly as minPrecedence. In "a +
    // b * c", the "+" (5) asks for a right side of 6 or more, which collects "b * c" before the
    // "+" node is built.
    std::unique_ptr<Expr> ParseBinary(int minPrecedence)
    {
        std::unique_ptr<Expr> left = ParseUnary();
        for (const BinaryOperator* op = CurrentBinary(); op && op->precedence >= minPrecedence;
             op = CurrentBinary())
        {
            auto binary = NewExpr(ExprKind::Binary, Current().pos);
            binary->text = Take().text;
            std::vector<std::unique_ptr<Expr>> args;
            args.push_back(std::move(left));
            // One more than the operator's own level, so equal operators group to the left: for "a
            // - b - c" the right side is just "b", and the loop then makes "(a - b) - c".
            args.push_back(ParseBinary(op->precedence + 1));
            left = WithArgs(std::move(binary), std::move(args));
        }
        return left;
    }

    std::unique_ptr<Expr> ParseUnary()
    {
        NestingGuard guard(*this, Current().pos);
        if (Is("++") || Is("--"))
            Fail(Current().pos, "operator " + Quote(Current().text) + " is only supported as a statement");
        if (Is("-") || Is("+") || Is("!"))
        {
            auto unary = NewExpr(ExprKind::Unary, Current().pos);
            unary->text = Take().text;
            // The operand may be unary again, as in "!!a", and takes in its postfix parts: "-v.x"
            // negates "v.x".
            return WithArg(std::move(unary), ParseUnary());
        }
        // Needs a type name and a closing parenthesis right behind the "(", so "(float3)v" is a
        // cast, but "(float3(1, 2, 3))" is a constructor in parentheses.
        if (Is("(") && IsTypeName(Ahead(1)) && Ahead(2).kind == TokenKind::Punct && Ahead(2).text == ")")
        {
            auto cast = NewExpr(ExprKind::Cast, Take().pos);
            cast->type = TakeType();
            Take();
            // The cast binds like a unary operator: "(int)a * b" converts only "a".
            return WithArg(std::move(cast), ParseUnary());
        }
        return ParsePostfix(ParsePrimary());
    }

    // Wraps the expression from left to right, each result being the operand of the next: "a[1].x"
    // is a swizzle of an index.
    std::unique_ptr<Expr> ParsePostfix(std::unique_ptr<Expr> expr)
    {
        for (;;)
        {
            if (Is("["))
            {
                auto index = NewExpr(ExprKind::Index, Take().pos);
                std::vector<std::unique_ptr<Expr>> args;
                args.push_back(std::move(expr));
                args.push_back(ParseExpression());
                Expect("]");
                expr = WithArgs(std::move(index), std::move(args));
                continue;
            }
            if (!Is("."))
                return expr;
            auto swizzle = NewExpr(ExprKind::Swizzle, Take().pos);
            if (Current().kind != TokenKind::Identifier)
                Unexpected("a swizzle");
            // Any identifier is accepted after the dot. Structure members take this path too, so a
            // Swizzle node may mean either until the operand's type is known.
            swizzle->text = Take().text;
            expr = WithArg(std::move(swizzle), std::move(expr));
        }
    }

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
            // The lexer has done the conversion; the text is kept beside the value as it was
            // written.
            literal->number = token.value;
            literal->text = token.text;
            Take();
            return literal;
        }
        if (Is("true") || Is("false"))
        {
            auto literal = NewExpr(ExprKind::Literal, token.pos);
            literal->type = Type{BaseType::Bool, 1};
            // Read before Take moves on, since Is looks at the current token.
            literal->number = Is("true") ? 1.0 : 0.0;
            literal->text = Take().text;
            return literal;
        }
        if (Accept("("))
        {
            std::unique_ptr<Expr> inner = ParseExpression();
            Expect(")");
            // Parentheses get no node: the grouping is already in the shape of the tree, and start
            // stays at the inner expression.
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
            // The look ahead must happen before the name is taken. Whether the name exists, or is
            // a function, is not asked here.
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
    // Recursion depth at this moment, changed only by NestingGuard. An expression in parentheses
    // adds two, one in ParseExpression and one in ParseUnary.
    int m_Nesting = 0;
    // Where the block closed most recently ended; ParseFunction reads it right after its body.
    SourcePos m_LastBrace;
    // Points into definitions that the program under construction owns.
    std::map<std::string, const StructDef*> m_Structs;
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
