#include "platform/d3dx/hlslchecker.h"

#include "platform/d3dx/hlslerror.h"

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
const Intrinsic kIntrinsics[] = {
    {"lerp", 3, IntrinsicShape::FloatWise, "mix($0, $1, $2)"},
    {"saturate", 1, IntrinsicShape::FloatWise, "clamp($0, 0.0, 1.0)"},
    {"clamp", 3, IntrinsicShape::NumberWise, "clamp($0, $1, $2)"},
    {"min", 2, IntrinsicShape::NumberWise, "min($0, $1)"},
    {"max", 2, IntrinsicShape::NumberWise, "max($0, $1)"},
    {"abs", 1, IntrinsicShape::NumberWise, "abs($0)"},
    {"dot", 2, IntrinsicShape::Dot, "dot($0, $1)"},
    {"frac", 1, IntrinsicShape::FloatWise, "fract($0)"},
    {"floor", 1, IntrinsicShape::FloatWise, "floor($0)"},
    {"sin", 1, IntrinsicShape::FloatWise, "sin($0)"},
    {"cos", 1, IntrinsicShape::FloatWise, "cos($0)"},
    {"pow", 2, IntrinsicShape::FloatWise, "pow($0, $1)"},
    {"sqrt", 1, IntrinsicShape::FloatWise, "sqrt($0)"},
    {"length", 1, IntrinsicShape::Length, "length($0)"},
    {"step", 2, IntrinsicShape::FloatWise, "step($0, $1)"},
    {"smoothstep", 3, IntrinsicShape::FloatWise, "smoothstep($0, $1, $2)"},
    {"tex2D", 2, IntrinsicShape::Texture, "texture($0, $1)"},
};

// The entry point's inputs: semantic names (upper case), the canonical name
// for messages, and what the device's vertex stage delivers.
struct InputSemantic
{
    const char* names[2];
    const char* canonical;
    const char* glslName;
    Type type;
};

const InputSemantic kInputSemantics[] = {
    {{"TEXCOORD0", "TEXCOORD"}, "TEXCOORD0", "bw_uv", {BaseType::Float, 2}},
    {{"COLOR0", "COLOR"}, "COLOR0", "bw_color", {BaseType::Float, 4}},
};

const char* const kOutputSemantics[] = {"COLOR0", "COLOR", "SV_TARGET0", "SV_TARGET"};

const char kSwizzleSets[][5] = {"xyzw", "rgba"};

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool CanConvert(const Type& from, const Type& to)
{
    if (from == to)
        return true;
    if (!from.IsNumeric() || !to.IsNumeric())
        return false;
    return from.dim == to.dim || from.dim == 1 || from.dim > to.dim;
}

// The shape of operands that combine component by component: the shortest
// vector (longer ones are cut, as HLSL does), or a scalar when all are.
int CommonDim(std::initializer_list<int> dims)
{
    int common = 0;
    for (int dim : dims)
        if (dim > 1)
            common = common == 0 ? dim : std::min(common, dim);
    return common == 0 ? 1 : common;
}

BaseType ArithmeticBase(BaseType a, BaseType b)
{
    return a == BaseType::Float || b == BaseType::Float ? BaseType::Float : BaseType::Int;
}

std::unique_ptr<Expr> Clone(const Expr& expr)
{
    auto copy = std::make_unique<Expr>();
    copy->kind = expr.kind;
    copy->pos = expr.pos;
    copy->start = expr.start;
    copy->type = expr.type;
    copy->text = expr.text;
    copy->number = expr.number;
    copy->depth = expr.depth;
    for (const auto& arg : expr.args)
        copy->args.push_back(Clone(*arg));
    return copy;
}

std::string Plural(size_t count, const char* word)
{
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

class Checker
{
public:
    explicit Checker(CheckedProgram& out) : m_Out(out) {}

    void Run(const std::string& entryName)
    {
        m_Scopes.emplace_back();
        for (TopLevel& item : m_Out.program.items)
        {
            if (item.global)
                CheckGlobal(*item.global);
            else
                CheckFunction(*item.function);
        }
        AssignRegisters();
        CheckEntry(entryName);
    }

private:
    // ---- symbols ----

    Symbol* Declare(const std::string& name, const SourcePos& pos, SymbolKind kind, const Type& type)
    {
        std::map<std::string, Symbol*>& scope = m_Scopes.back();
        if (scope.count(name))
            Fail(pos, "redefinition of " + Quote(name));
        m_Out.symbols.emplace_back();
        Symbol* symbol = &m_Out.symbols.back();
        symbol->kind = kind;
        symbol->name = name;
        symbol->type = type;
        // GLSL reserves names holding "__"; those get a numbered name instead.
        symbol->glslName = name.find("__") == std::string::npos
                               ? "u_" + name
                               : "u" + std::to_string(m_Out.symbols.size()) + "_";
        scope[name] = symbol;
        return symbol;
    }

    const Symbol* Lookup(const std::string& name) const
    {
        for (auto scope = m_Scopes.rbegin(); scope != m_Scopes.rend(); ++scope)
        {
            auto found = scope->find(name);
            if (found != scope->end())
                return found->second;
        }
        return nullptr;
    }

    // ---- top level ----

    void CheckGlobal(Global& global)
    {
        VarDecl& var = global.var;
        switch (global.kind)
        {
        case GlobalKind::Sampler:
            CheckSampler(global);
            break;
        case GlobalKind::Uniform:
            if (var.type.base != BaseType::Float)
                Fail(var.pos, "uniform " + Quote(var.name) + " must be float, float2, float3 or float4");
            if (global.registerClass && global.registerClass != 'c')
                Fail(global.registerPos, "uniform " + Quote(var.name) + " must use a c register");
            if (global.registerIndex >= kConstantRegisterCount)
                Fail(global.registerPos, "register c" + std::to_string(global.registerIndex) +
                                             " is out of range (c0 to c31)");
            m_UniformGlobals.emplace_back(&global, Declare(var.name, var.pos, SymbolKind::Uniform, var.type));
            var.symbol = m_UniformGlobals.back().second;
            break;
        case GlobalKind::Variable:
            if (var.init)
            {
                CheckExpr(var.init);
                Coerce(var.init, var.type);
                if (!IsConstant(*var.init))
                    Fail(var.init->start, "initial value of " + Quote(var.name) + " must be a constant expression");
            }
            var.symbol = Declare(var.name, var.pos, var.isConst ? SymbolKind::GlobalConstant : SymbolKind::GlobalVariable,
                                 var.type);
            break;
        }
    }

    void CheckSampler(Global& global)
    {
        VarDecl& var = global.var;
        if (m_Sampler)
            Fail(var.pos, "only one sampler is supported (" + Quote(m_Sampler->name) + " is already declared)");
        if (global.registerClass && (global.registerClass != 's' || global.registerIndex != 0))
            Fail(global.registerPos, "sampler " + Quote(var.name) + " must use register s0");
        var.symbol = m_Sampler = Declare(var.name, var.pos, SymbolKind::Sampler, var.type);
    }

    bool IsConstant(const Expr& expr) const
    {
        if (expr.kind == ExprKind::Name)
            return expr.symbol->kind == SymbolKind::GlobalConstant;
        if (expr.kind == ExprKind::Call && (!expr.intrinsic || expr.intrinsic->shape == IntrinsicShape::Texture))
            return false;
        for (const auto& arg : expr.args)
            if (!IsConstant(*arg))
                return false;
        return true;
    }

    // Explicit registers first, then the others in declaration order into the
    // lowest free ones.
    void AssignRegisters()
    {
        const Global* owners[kConstantRegisterCount] = {};
        for (const auto& uniform : m_UniformGlobals)
        {
            const Global* global = uniform.first;
            if (global->registerIndex < 0)
                continue;
            const Global*& owner = owners[global->registerIndex];
            if (owner)
                Fail(global->registerPos, "register c" + std::to_string(global->registerIndex) +
                                              " is already used by " + Quote(owner->var.name));
            owner = global;
        }
        int next = 0;
        for (const auto& [global, symbol] : m_UniformGlobals)
        {
            int index = global->registerIndex;
            if (index < 0)
            {
                while (next < kConstantRegisterCount && owners[next])
                    ++next;
                if (next == kConstantRegisterCount)
                    Fail(global->var.pos, "too many constants: " + Quote(global->var.name) +
                                              " does not fit in c0 to c31");
                index = next;
                owners[index] = global;
            }
            symbol->registerIndex = index;
            m_Out.uniforms.push_back(Uniform{global->var.name, global->var.type, index});
        }
    }

    void CheckFunction(Function& function)
    {
        // The function is visible to the code after it, not inside it.
        m_Scopes.emplace_back();
        for (Param& param : function.params)
            param.symbol = Declare(param.name, param.pos, SymbolKind::Param, param.type);
        m_Function = &function;
        for (auto& stmt : function.body->body)
            CheckStmt(*stmt);
        m_Function = nullptr;
        m_Scopes.pop_back();
        if (function.returnType.base != BaseType::Void && !AlwaysReturns(*function.body))
            Fail(function.endPos, "function " + Quote(function.name) + " does not return a value on every path");
        Symbol* symbol = Declare(function.name, function.pos, SymbolKind::Function, function.returnType);
        symbol->function = &function;
        function.symbol = symbol;
    }

    static bool AlwaysReturns(const Stmt& stmt)
    {
        switch (stmt.kind)
        {
        case StmtKind::Return:
            return true;
        case StmtKind::Block:
            return std::any_of(stmt.body.begin(), stmt.body.end(),
                               [](const std::unique_ptr<Stmt>& s) { return AlwaysReturns(*s); });
        case StmtKind::If:
            return stmt.body.size() == 2 && AlwaysReturns(*stmt.body[0]) && AlwaysReturns(*stmt.body[1]);
        default:
            return false;
        }
    }

    void CheckEntry(const std::string& entryName)
    {
        auto found = m_Scopes.front().find(entryName);
        const Symbol* symbol = found != m_Scopes.front().end() ? found->second : nullptr;
        if (!symbol || symbol->kind != SymbolKind::Function)
            Fail(SourcePos{}, "entry point " + Quote(entryName) + " not found");
        const Function& entry = *symbol->function;
        if (entry.returnType != Type{BaseType::Float, 4})
            Fail(entry.pos, "entry point " + Quote(entryName) + " must return float4");
        const std::string semantic = Upper(entry.returnSemantic);
        if (std::none_of(std::begin(kOutputSemantics), std::end(kOutputSemantics),
                         [&](const char* name) { return semantic == name; }))
            Fail(entry.returnSemantic.empty() ? entry.pos : entry.returnSemanticPos,
                 "entry point " + Quote(entryName) + " must have the return semantic COLOR0 or SV_Target");
        std::vector<const InputSemantic*> used;
        for (const Param& param : entry.params)
        {
            const InputSemantic* input = FindInput(entryName, param);
            if (std::find(used.begin(), used.end(), input) != used.end())
                Fail(param.semanticPos, "semantic " + Quote(input->canonical) + " is used twice");
            used.push_back(input);
            if (!CanConvert(input->type, param.type))
                Fail(param.pos, "cannot convert from " + Quote(TypeName(input->type)) + " to " +
                                    Quote(TypeName(param.type)));
            m_Out.inputs.push_back(EntryInput{input->glslName, input->type, param.type});
        }
        m_Out.entry = &entry;
    }

    static const InputSemantic* FindInput(const std::string& entryName, const Param& param)
    {
        if (param.semantic.empty())
            Fail(param.pos, "parameter " + Quote(param.name) + " of " + Quote(entryName) +
                                " needs the semantic TEXCOORD0 or COLOR0");
        const std::string semantic = Upper(param.semantic);
        for (const InputSemantic& input : kInputSemantics)
            for (const char* name : input.names)
                if (semantic == name)
                    return &input;
        Fail(param.semanticPos, "semantic " + Quote(param.semantic) + " is not supported");
    }

    // ---- statements ----

    void CheckStmt(Stmt& stmt)
    {
        switch (stmt.kind)
        {
        case StmtKind::Block:
            m_Scopes.emplace_back();
            for (auto& inner : stmt.body)
                CheckStmt(*inner);
            m_Scopes.pop_back();
            break;
        case StmtKind::Declare:
            for (VarDecl& var : stmt.vars)
                CheckLocal(var);
            break;
        case StmtKind::Assign:
            CheckAssign(stmt);
            break;
        case StmtKind::Expression:
            CheckExpr(stmt.value);
            break;
        case StmtKind::If:
            CheckExpr(stmt.value);
            if (stmt.value->type.dim != 1)
                Fail(stmt.value->start, "'if' condition must be a scalar");
            Coerce(stmt.value, Type{BaseType::Bool, 1});
            for (auto& branch : stmt.body)
            {
                m_Scopes.emplace_back();
                CheckStmt(*branch);
                m_Scopes.pop_back();
            }
            break;
        case StmtKind::Return:
            CheckReturn(stmt);
            break;
        }
    }

    void CheckLocal(VarDecl& var)
    {
        if (var.init)
        {
            CheckExpr(var.init);
            Coerce(var.init, var.type);
        }
        var.symbol = Declare(var.name, var.pos, var.isConst ? SymbolKind::LocalConstant : SymbolKind::Local, var.type);
    }

    void CheckAssign(Stmt& stmt)
    {
        std::unique_ptr<Expr> operand = stmt.op == "=" ? nullptr : Clone(*stmt.target);
        CheckExpr(stmt.target);
        CheckAssignable(*stmt.target);
        if (operand)
        {
            // a op= b is a = a op b, converted back to the type of a.
            auto binary = std::make_unique<Expr>();
            binary->kind = ExprKind::Binary;
            binary->pos = stmt.pos;
            binary->start = operand->start;
            binary->text = stmt.op.substr(0, 1);
            binary->depth = std::max(operand->depth, stmt.value->depth) + 1;
            binary->args.push_back(std::move(operand));
            binary->args.push_back(std::move(stmt.value));
            stmt.value = std::move(binary);
            stmt.op = "=";
        }
        CheckExpr(stmt.value);
        Coerce(stmt.value, stmt.target->type);
    }

    void CheckAssignable(const Expr& target) const
    {
        if (target.kind == ExprKind::Swizzle)
        {
            std::vector<int> sorted = target.components;
            std::sort(sorted.begin(), sorted.end());
            if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
                Fail(target.pos, "swizzle " + Quote(target.text) + " repeats a component and cannot be assigned to");
            return CheckAssignable(*target.args[0]);
        }
        if (target.kind != ExprKind::Name)
            Fail(target.start, "cannot assign to this expression");
        static const std::map<SymbolKind, const char*> kReadOnly = {{SymbolKind::Uniform, "uniform"},
                                                                    {SymbolKind::Sampler, "sampler"},
                                                                    {SymbolKind::GlobalConstant, "const"},
                                                                    {SymbolKind::LocalConstant, "const"}};
        auto found = kReadOnly.find(target.symbol->kind);
        if (found != kReadOnly.end())
            Fail(target.pos, std::string("cannot assign to ") + found->second + " " + Quote(target.text));
    }

    void CheckReturn(Stmt& stmt)
    {
        const Type& expected = m_Function->returnType;
        if (expected.base == BaseType::Void)
        {
            if (stmt.value)
                Fail(stmt.value->pos, "void function " + Quote(m_Function->name) + " cannot return a value");
            return;
        }
        if (!stmt.value)
            Fail(stmt.pos, "function " + Quote(m_Function->name) + " must return a value");
        CheckExpr(stmt.value);
        Coerce(stmt.value, expected);
    }

    // ---- expressions ----

    // Wraps expr in a conversion to `to` (taken by value: it is often made
    // from expr's own type).
    static void Coerce(std::unique_ptr<Expr>& expr, const Type to)
    {
        if (expr->type == to)
            return;
        if (!CanConvert(expr->type, to))
            Fail(expr->start, "cannot convert from " + Quote(TypeName(expr->type)) + " to " + Quote(TypeName(to)));
        auto convert = std::make_unique<Expr>();
        convert->kind = ExprKind::Convert;
        convert->pos = expr->pos;
        convert->start = expr->start;
        convert->type = to;
        convert->depth = expr->depth + 1;
        convert->args.push_back(std::move(expr));
        expr = std::move(convert);
    }

    static void RequireNumeric(const Expr& operand, const Expr& op)
    {
        if (!operand.type.IsNumeric())
            Fail(op.pos, "operator " + Quote(op.text) + " cannot take " + Quote(TypeName(operand.type)));
    }

    void CheckExpr(std::unique_ptr<Expr>& expr)
    {
        for (auto& arg : expr->args)
            CheckExpr(arg);
        switch (expr->kind)
        {
        case ExprKind::Literal:
        case ExprKind::Convert:
            break;
        case ExprKind::Name:
            CheckName(*expr);
            break;
        case ExprKind::Call:
            CheckCall(*expr);
            break;
        case ExprKind::Construct:
            CheckConstruct(*expr);
            break;
        case ExprKind::Cast:
        {
            // A cast is a conversion written out; the node itself goes.
            const Type to = expr->type;
            std::unique_ptr<Expr> operand = std::move(expr->args[0]);
            Coerce(operand, to);
            expr = std::move(operand);
            break;
        }
        case ExprKind::Swizzle:
            CheckSwizzle(*expr);
            break;
        case ExprKind::Unary:
            CheckUnary(*expr);
            break;
        case ExprKind::Binary:
            CheckBinary(*expr);
            break;
        case ExprKind::Select:
            CheckSelect(*expr);
            break;
        }
    }

    void CheckName(Expr& expr) const
    {
        const Symbol* symbol = Lookup(expr.text);
        if (!symbol)
            Fail(expr.pos, "undeclared identifier " + Quote(expr.text));
        if (symbol->kind == SymbolKind::Function)
            Fail(expr.pos, "function " + Quote(expr.text) + " cannot be used as a value");
        expr.symbol = symbol;
        expr.type = symbol->type;
    }

    void CheckArity(const Expr& call, size_t arity) const
    {
        if (call.args.size() != arity)
            Fail(call.pos, Quote(call.text) + " takes " + Plural(arity, "argument") + " but " +
                               std::to_string(call.args.size()) + (call.args.size() == 1 ? " was" : " were") +
                               " given");
    }

    void CheckCall(Expr& call) const
    {
        const Symbol* symbol = Lookup(call.text);
        if (symbol && symbol->kind != SymbolKind::Function)
            Fail(call.pos, Quote(call.text) + " is not a function");
        if (symbol)
            return CheckUserCall(call, *symbol->function);
        for (const Intrinsic& intrinsic : kIntrinsics)
            if (call.text == intrinsic.name)
                return CheckIntrinsic(call, intrinsic);
        Fail(call.pos, "unknown function " + Quote(call.text));
    }

    void CheckUserCall(Expr& call, const Function& function) const
    {
        CheckArity(call, function.params.size());
        for (size_t i = 0; i < call.args.size(); ++i)
            Coerce(call.args[i], function.params[i].type);
        call.function = &function;
        call.type = function.returnType;
    }

    void CheckIntrinsic(Expr& call, const Intrinsic& intrinsic) const
    {
        CheckArity(call, intrinsic.arity);
        call.intrinsic = &intrinsic;
        if (intrinsic.shape == IntrinsicShape::Texture)
        {
            if (call.args[0]->type.base != BaseType::Sampler)
                Fail(call.args[0]->pos, "'tex2D' needs a sampler as its first argument");
            Coerce(call.args[1], Type{BaseType::Float, 2});
            call.type = Type{BaseType::Float, 4};
            return;
        }
        int dim = 0;
        BaseType base = BaseType::Int;
        for (const auto& arg : call.args)
        {
            if (!arg->type.IsNumeric())
                Fail(arg->pos, Quote(call.text) + " cannot take " + Quote(TypeName(arg->type)));
            dim = dim == 0 ? arg->type.dim : CommonDim({dim, arg->type.dim});
            base = ArithmeticBase(base, arg->type.base);
        }
        if (intrinsic.shape != IntrinsicShape::NumberWise)
            base = BaseType::Float;
        for (auto& arg : call.args)
            Coerce(arg, Type{base, dim});
        bool scalarResult = intrinsic.shape == IntrinsicShape::Dot || intrinsic.shape == IntrinsicShape::Length;
        call.type = Type{base, scalarResult ? 1 : dim};
    }

    void CheckConstruct(Expr& construct) const
    {
        const Type& type = construct.type;
        if (!type.IsNumeric())
            Fail(construct.pos, "cannot construct " + Quote(TypeName(type)));
        int components = 0;
        for (auto& arg : construct.args)
        {
            if (!arg->type.IsNumeric())
                Fail(arg->pos, "constructor " + Quote(TypeName(type)) + " cannot take " + Quote(TypeName(arg->type)));
            components += arg->type.dim;
            Coerce(arg, Type{type.base, arg->type.dim});
        }
        bool broadcast = construct.args.size() == 1 && components == 1;
        if (components != type.dim && !broadcast)
            Fail(construct.pos, "constructor " + Quote(TypeName(type)) + " needs " + Plural(type.dim, "component") +
                                    " but got " + std::to_string(components));
    }

    void CheckSwizzle(Expr& swizzle) const
    {
        const Type& base = swizzle.args[0]->type;
        if (!base.IsNumeric())
            Fail(swizzle.pos, "cannot swizzle " + Quote(TypeName(base)));
        const std::string& letters = swizzle.text;
        const char* set = nullptr;
        for (const char* candidate : kSwizzleSets)
            if (std::strchr(candidate, letters[0]))
                set = candidate;
        for (char c : letters)
        {
            const char* at = set ? std::strchr(set, c) : nullptr;
            int index = at ? static_cast<int>(at - set) : 4;
            if (letters.size() > 4 || index >= base.dim)
                Fail(swizzle.pos, "invalid swizzle " + Quote(letters) + " on " + Quote(TypeName(base)));
            swizzle.components.push_back(index);
        }
        swizzle.type = Type{base.base, static_cast<int>(letters.size())};
    }

    void CheckUnary(Expr& unary) const
    {
        std::unique_ptr<Expr>& operand = unary.args[0];
        RequireNumeric(*operand, unary);
        int dim = operand->type.dim;
        if (unary.text == "!")
            unary.type = Type{BaseType::Bool, dim};
        else
            unary.type = Type{operand->type.base == BaseType::Bool ? BaseType::Int : operand->type.base, dim};
        Coerce(operand, unary.type);
    }

    void CheckBinary(Expr& binary) const
    {
        std::unique_ptr<Expr>& left = binary.args[0];
        std::unique_ptr<Expr>& right = binary.args[1];
        RequireNumeric(*left, binary);
        RequireNumeric(*right, binary);
        const std::string& op = binary.text;
        if (op == "&&" || op == "||")
        {
            if (left->type.dim != 1 || right->type.dim != 1)
                Fail(binary.pos, "operator " + Quote(op) + " needs scalar operands");
            Coerce(left, Type{BaseType::Bool, 1});
            Coerce(right, Type{BaseType::Bool, 1});
            binary.type = Type{BaseType::Bool, 1};
            return;
        }
        int dim = CommonDim({left->type.dim, right->type.dim});
        bool isComparison = op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=";
        bool bothBool = left->type.base == BaseType::Bool && right->type.base == BaseType::Bool;
        BaseType base = bothBool && (op == "==" || op == "!=") ? BaseType::Bool
                                                               : ArithmeticBase(left->type.base, right->type.base);
        if (isComparison)
        {
            // Vector comparisons become GLSL functions, which want equal shapes.
            Coerce(left, Type{base, dim});
            Coerce(right, Type{base, dim});
            binary.type = Type{BaseType::Bool, dim};
            return;
        }
        Coerce(left, Type{base, left->type.dim == 1 ? 1 : dim});
        Coerce(right, Type{base, right->type.dim == 1 ? 1 : dim});
        binary.type = Type{base, dim};
    }

    void CheckSelect(Expr& select) const
    {
        std::unique_ptr<Expr>& cond = select.args[0];
        std::unique_ptr<Expr>& a = select.args[1];
        std::unique_ptr<Expr>& b = select.args[2];
        select.text = "?:";
        RequireNumeric(*cond, select);
        RequireNumeric(*a, select);
        RequireNumeric(*b, select);
        int dim = CommonDim({cond->type.dim, a->type.dim, b->type.dim});
        BaseType base = a->type.base == BaseType::Bool && b->type.base == BaseType::Bool
                            ? BaseType::Bool
                            : ArithmeticBase(a->type.base, b->type.base);
        // A vector condition picks per component (GLSL mix), which wants floats.
        if (cond->type.dim > 1)
            base = BaseType::Float;
        Coerce(cond, Type{BaseType::Bool, cond->type.dim > 1 ? dim : 1});
        Coerce(a, Type{base, dim});
        Coerce(b, Type{base, dim});
        select.type = Type{base, dim};
    }

    CheckedProgram& m_Out;
    std::vector<std::map<std::string, Symbol*>> m_Scopes;
    const Symbol* m_Sampler = nullptr;
    const Function* m_Function = nullptr;
    std::vector<std::pair<const Global*, Symbol*>> m_UniformGlobals;
};
} // namespace

CheckedProgram Check(Program program, const std::string& entryName)
{
    CheckedProgram out;
    out.program = std::move(program);
    Checker(out).Run(entryName);
    return out;
}
} // namespace hlsl
} // namespace platform
} // namespace bw
