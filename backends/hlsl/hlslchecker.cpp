/*
 * Types and validates a parsed pixel shader in one pass over its top-level items, so a name is
 * visible only to the code after its declaration. Each declared name becomes a Symbol kept in the
 * result, and expressions are typed from the leaves up, with conversions inserted as nodes. Loops
 * are unrolled by computing their counters at compile time, which is why constants carry values.
 * Registers are handed out once all globals are known, and the entry point's inputs and output are
 * matched last. An error leaves through Fail, which does not return, so later steps can rely on
 * earlier checks.
 */
#include "backends/hlsl/hlslchecker.h"

#include "backends/hlsl/hlslerror.h"
#include "backends/hlsl/hlslparser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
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
// Each row gives the argument count, the rule for the types and the GLSL template, in which $0 is
// the first argument. FloatWise turns the operands into floats because GLSL has no int form of
// functions such as mix or fract; NumberWise keeps ints as ints. The arity must cover the highest
// $ number, since the writer uses it as an index into the arguments. clip has no template: the
// writer prints it as a statement.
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
    {"clip", 1, IntrinsicShape::Clip, ""},
};

// How often one loop may run, and how much code all unrolled loops may make
// (statements and expressions of the copied bodies).
const int kMaxLoopRuns = 256;
const size_t kMaxUnrolledNodes = 1 << 15;

const char kArraysUnsupported[] = "arrays of this kind are not supported";

// The entry point's inputs: semantic names (upper case), the canonical name
// for messages, and what the device's vertex stage delivers.
struct InputSemantic
{
    // The same input with and without its index: HLSL reads a missing index as 0.
    const char* names[2];
    const char* canonical;
    const char* glslName;
    // The type as delivered. The parameter may ask for another one if CanConvert allows it.
    Type type;
};

const InputSemantic kInputSemantics[] = {
    {{"TEXCOORD0", "TEXCOORD"}, "TEXCOORD0", "bw_uv", {BaseType::Float, 2}},
    {{"COLOR0", "COLOR"}, "COLOR0", "bw_color", {BaseType::Float, 4}},
};

// Written in upper case because IsOutputSemantic compares them with the result of Upper; SV_Target
// in the source matches SV_TARGET.
const char* const kOutputSemantics[] = {"COLOR0", "COLOR", "SV_TARGET0", "SV_TARGET"};

// Each set is a NUL-terminated string, so strchr can search it, and the position of a letter is
// its component index: both z and b are 2.
const char kSwizzleSets[][5] = {"xyzw", "rgba"};

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Decides which conversions may happen without being written. The base may change freely among
// bool, int and float; void and samplers fit only themselves, and a structure only the very same
// structure.
bool CanConvert(const Type& from, const Type& to)
{
    if (from == to)
        return true;
    if (from.base == BaseType::Struct || to.base == BaseType::Struct)
        return false;
    if (!from.IsNumeric() || !to.IsNumeric())
        return false;
    // A vector may be cut and a scalar may be repeated, but a vector cannot grow: float4 to float2
    // and float to float3 pass, float2 to float3 does not.
    return from.dim == to.dim || from.dim == 1 || from.dim > to.dim;
}

// The shape of operands that combine component by component: the shortest
// vector (longer ones are cut, as HLSL does), or a scalar when all are.
int CommonDim(std::initializer_list<int> dims)
{
    // 0 means that no vector has been seen yet. {1, 3, 2} goes 0, 3, 2 and gives 2; {1, 1} stays 0
    // and gives 1.
    int common = 0;
    for (int dim : dims)
        if (dim > 1)
            common = common == 0 ? dim : std::min(common, dim);
    return common == 0 ? 1 : common;
}

// Two bools count as ints, so true + true is computed as an int.
BaseType ArithmeticBase(BaseType a, BaseType b)
{
    return a == BaseType::Float || b == BaseType::Float ? BaseType::Float : BaseType::Int;
}

// Copies of trees not checked yet: what the parser wrote.
std::unique_ptr<Expr> Clone(const Expr& expr)
{
    // What the checker fills in (symbol, function, components and so on) is not copied. A clone
    // must therefore be taken before its source is checked and then be checked itself.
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

std::unique_ptr<Expr> CloneOrNull(const std::unique_ptr<Expr>& expr)
{
    return expr ? Clone(*expr) : nullptr;
}

std::unique_ptr<Stmt> CloneStmt(const Stmt& stmt)
{
    auto copy = std::make_unique<Stmt>();
    copy->kind = stmt.kind;
    copy->pos = stmt.pos;
    for (const auto& inner : stmt.body)
        copy->body.push_back(CloneStmt(*inner));
    for (const VarDecl& var : stmt.vars)
    {
        // A VarDecl owns its initial value, so it is copied member by member. The symbol is left
        // out: checking the copy declares a new one.
        VarDecl v;
        v.name = var.name;
        v.pos = var.pos;
        v.type = var.type;
        v.arraySize = var.arraySize;
        v.arrayPos = var.arrayPos;
        v.isConst = var.isConst;
        v.init = CloneOrNull(var.init);
        copy->vars.push_back(std::move(v));
    }
    copy->target = CloneOrNull(stmt.target);
    copy->op = stmt.op;
    copy->value = CloneOrNull(stmt.value);
    copy->init = stmt.init ? CloneStmt(*stmt.init) : nullptr;
    copy->step = stmt.step ? CloneStmt(*stmt.step) : nullptr;
    return copy;
}

// Counts the nodes of a tree, 0 for null. The two overloads together measure a loop body for the
// unrolling limit.
size_t CountNodes(const Expr* expr)
{
    if (!expr)
        return 0;
    size_t count = 1;
    for (const auto& arg : expr->args)
        count += CountNodes(arg.get());
    return count;
}

size_t CountNodes(const Stmt* stmt)
{
    if (!stmt)
        return 0;
    // x = a + b counts 5: the statement, its target, and three nodes for the sum.
    size_t count = 1 + CountNodes(stmt->target.get()) + CountNodes(stmt->value.get()) +
                   CountNodes(stmt->init.get()) + CountNodes(stmt->step.get());
    for (const auto& inner : stmt->body)
        count += CountNodes(inner.get());
    for (const VarDecl& var : stmt->vars)
        count += CountNodes(var.init.get());
    return count;
}

// A checked node of the given type where `under` stands, one level above it.
std::unique_ptr<Expr> NodeOver(ExprKind kind, const Expr& under, const Type& type)
{
    auto node = std::make_unique<Expr>();
    node->kind = kind;
    node->pos = under.pos;
    node->start = under.start;
    node->type = type;
    node->depth = under.depth + 1;
    return node;
}

// value is stored as given. Evaluate and the writer fit it to the type's base when they read it.
// The type should be a scalar, since a literal holds one number.
std::unique_ptr<Expr> NumberLiteral(double value, const Type& type, const SourcePos& pos)
{
    auto literal = std::make_unique<Expr>();
    literal->kind = ExprKind::Literal;
    literal->pos = pos;
    literal->start = pos;
    literal->type = type;
    literal->number = value;
    return literal;
}

// A scalar value as the given type holds it: ints truncate (and saturate),
// floats round to single precision.
double AsBase(double value, BaseType base)
{
    switch (base)
    {
    case BaseType::Bool:
        return value != 0.0 ? 1.0 : 0.0;
    case BaseType::Int:
        // Only NaN differs from itself. Without this test std::min would return its first argument
        // for NaN and the result would be 2147483647.
        if (value != value)
            return 0.0;
        // trunc rounds toward zero, so -2.7 becomes -2, and the bounds are applied before it.
        return std::trunc(std::max(-2147483648.0, std::min(2147483647.0, value)));
    default:
        // Rounding after each step makes a float loop counter gather the same error as in single
        // precision; in double a loop that adds 0.1 could run a different number of times.
        return static_cast<float>(value);
    }
}

// The GLSL name of a name from the source: GLSL reserves names holding "__",
// which get a numbered name instead.
std::string GlslName(const std::string& name, const char* prefix, size_t number)
{
    // The prefix keeps source names apart from GLSL's keywords and built-ins: a variable called
    // mix becomes u_mix. A numbered name such as u7_ has a digit where the other form has its
    // underscore, so the two forms cannot coincide.
    return name.find("__") == std::string::npos ? "u_" + name : prefix + std::to_string(number) + "_";
}

std::string Plural(size_t count, const char* word)
{
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// Edits the tree in place and fills in the rest of the CheckedProgram. Scopes and tree nodes hold
// pointers to symbols while more symbols are being added, so the symbol container must not move
// its elements. One Checker serves one program, as its scopes and counters are not reset.
class Checker
{
public:
    explicit Checker(CheckedProgram& out) : m_Out(out) {}

    void Run(const std::string& entryName)
    {
        // The global scope. It stays at the bottom of the stack for the whole run, and CheckEntry
        // looks there for the entry point.
        m_Scopes.emplace_back();
        for (TopLevel& item : m_Out.program.items)
        {
            if (item.global)
                CheckGlobal(*item.global);
            else if (item.function)
                CheckFunction(*item.function);
            else
                NameStruct(*item.structure);
        }
        // This has to wait until every global has been seen: a later uniform may claim a register
        // explicitly, and an earlier one without a register must not take it.
        AssignRegisters();
        CheckEntry(entryName);
    }

private:
    // ---- symbols ----

    Symbol* Declare(const std::string& name, const SourcePos& pos, SymbolKind kind, const Type& type)
    {
        // Only the innermost scope is searched, so an inner declaration may hide an outer one,
        // while a second one in the same scope is an error. Functions go through here too, which
        // rules out overloads.
        std::map<std::string, Symbol*>& scope = m_Scopes.back();
        if (scope.count(name))
            Fail(pos, "redefinition of " + Quote(name));
        m_Out.symbols.emplace_back();
        Symbol* symbol = &m_Out.symbols.back();
        symbol->kind = kind;
        symbol->name = name;
        symbol->type = type;
        // The count includes the new symbol and never shrinks, so no two symbols get the same
        // number.
        symbol->glslName = GlslName(name, "u", m_Out.symbols.size());
        scope[name] = symbol;
        return symbol;
    }

    Symbol* DeclareVar(const VarDecl& var, SymbolKind kind)
    {
        Symbol* symbol = Declare(var.name, var.pos, kind, var.type);
        symbol->arraySize = var.arraySize;
        return symbol;
    }

    void NameStruct(StructDef& def)
    {
        // Structures have their own counter and prefix because they are not symbols. Members are
        // numbered by position, as their names need to differ only within the structure.
        def.glslName = GlslName(def.name, "s", ++m_StructCount);
        for (size_t i = 0; i < def.fields.size(); ++i)
            def.fields[i].glslName = GlslName(def.fields[i].name, "f", i);
    }

    // A constant the checker knows the value of.
    static void Remember(Symbol* symbol, const Expr* init)
    {
        // Keeps the value of a single scalar constant so that Evaluate can use it in array indices
        // and loop bounds. The initial value has been converted to the variable's type already, so
        // the number is rounded or truncated as the variable holds it. Where Evaluate fails,
        // hasValue stays false: the name is still a constant, but one whose number is unknown.
        double value = 0.0;
        if (init && symbol->arraySize == 0 && symbol->type.dim == 1 && symbol->type.IsNumeric() &&
            Evaluate(*init, &value))
        {
            symbol->hasValue = true;
            symbol->value = value;
        }
    }

    // Searches from the innermost scope outward, so the nearest declaration wins. Null is not an
    // error in itself: CheckCall goes on to the intrinsics.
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
            // The test is on the base alone, so float up to float4 pass.
            if (var.type.base != BaseType::Float)
                Fail(var.pos, "uniform " + Quote(var.name) + " must be float, float2, float3 or float4");
            // registerClass is 0 when no register is written, and registerIndex is then negative,
            // so both tests let such a uniform pass.
            if (global.registerClass && global.registerClass != 'c')
                Fail(global.registerPos, "uniform " + Quote(var.name) + " must use a c register");
            if (global.registerIndex >= kConstantRegisterCount)
                Fail(global.registerPos,
                     "register c" + std::to_string(global.registerIndex) + " is out of range (c0 to c31)");
            // The register is still unknown, so the symbol is remembered along with its Global for
            // AssignRegisters to complete.
            m_UniformGlobals.emplace_back(&global, Declare(var.name, var.pos, SymbolKind::Uniform, var.type));
            var.symbol = m_UniformGlobals.back().second;
            break;
        case GlobalKind::Variable:
            if (var.init)
            {
                CheckInitialValue(var);
                // The test needs the symbols and intrinsics that CheckInitialValue has just filled
                // in.
                if (!IsConstant(*var.init))
                    Fail(var.init->start,
                         "initial value of " + Quote(var.name) + " must be a constant expression");
            }
            var.symbol =
                DeclareVar(var, var.isConst ? SymbolKind::GlobalConstant : SymbolKind::GlobalVariable);
            // Only a const may be remembered; another static can be changed by any function, so
            // its initial value says nothing about later reads. DeclareVar has just added the
            // symbol, hence back().
            if (var.isConst)
                Remember(&m_Out.symbols.back(), var.init.get());
            break;
        }
    }

    void CheckSampler(Global& global)
    {
        VarDecl& var = global.var;
        // m_Sampler doubles as the flag that one exists, and its name goes into the message.
        if (m_Sampler)
            Fail(var.pos,
                 "only one sampler is supported (" + Quote(m_Sampler->name) + " is already declared)");
        // Without a written register the sampler is accepted as it is; a written one must be s0,
        // because there is only the texture of stage 0.
        if (global.registerClass && (global.registerClass != 's' || global.registerIndex != 0))
            Fail(global.registerPos, "sampler " + Quote(var.name) + " must use register s0");
        var.symbol = m_Sampler = Declare(var.name, var.pos, SymbolKind::Sampler, var.type);
    }

    // Tells whether a checked expression depends on constants only, without computing it. Vectors
    // and built-ins are therefore fine: float2(1, 2) * sin(0.5) passes here although Evaluate has
    // no number for it. Uniforms, statics without const, texture reads and calls of user functions
    // do not pass.
    bool IsConstant(const Expr& expr) const
    {
        if (expr.kind == ExprKind::Name)
            return expr.symbol->kind == SymbolKind::GlobalConstant;
        if (expr.kind == ExprKind::Call &&
            (!expr.intrinsic || expr.intrinsic->shape == IntrinsicShape::Texture ||
             expr.intrinsic->shape == IntrinsicShape::Clip))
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
        // Maps each register to the uniform that holds it; null marks a free one.
        const Global* owners[kConstantRegisterCount] = {};
        for (const auto& uniform : m_UniformGlobals)
        {
            const Global* global = uniform.first;
            if (global->registerIndex < 0)
                continue;
            // A reference to the array slot, so that the assignment below fills the table.
            const Global*& owner = owners[global->registerIndex];
            if (owner)
                Fail(global->registerPos, "register c" + std::to_string(global->registerIndex) +
                                              " is already used by " + Quote(owner->var.name));
            owner = global;
        }
        // next only moves forward, as each register below it is taken. With a, then b in c1, then
        // c, the first loop marks c1; a gets c0, and c skips 0 and 1 and gets c2.
        int next = 0;
        for (const auto& [global, symbol] : m_UniformGlobals)
        {
            int index = global->registerIndex;
            if (index < 0)
            {
                while (next < kConstantRegisterCount && owners[next])
                    ++next;
                // Reached when the search has passed c31. Every uniform takes a whole register,
                // even a single float.
                if (next == kConstantRegisterCount)
                    Fail(global->var.pos,
                         "too many constants: " + Quote(global->var.name) + " does not fit in c0 to c31");
                index = next;
                owners[index] = global;
            }
            // Function bodies have been checked by now, but their nodes point to this symbol, so
            // the writer sees the number all the same.
            symbol->registerIndex = index;
            m_Out.uniforms.push_back(Uniform{global->var.name, global->var.type, index});
        }
    }

    void CheckFunction(Function& function)
    {
        // The function is visible to the code after it, not inside it.
        m_Scopes.emplace_back();
        // Parameters go into the scope that also takes the top level of the body.
        for (Param& param : function.params)
            param.symbol = Declare(param.name, param.pos, SymbolKind::Param, param.type);
        m_Function = &function;
        // The statements are walked one by one rather than through CheckStmt on the block, which
        // would open another scope. A local with the name of a parameter is thus a redefinition.
        for (auto& stmt : function.body->body)
            CheckStmt(*stmt);
        m_Function = nullptr;
        m_Scopes.pop_back();
        // This comes after the body has been checked because loops are blocks by then: a return
        // inside a loop that runs at least once counts.
        if (function.returnType.base != BaseType::Void && !AlwaysReturns(*function.body))
            Fail(function.endPos,
                 "function " + Quote(function.name) + " does not return a value on every path");
        // The function's own scope is gone, so the name lands in the global one. Declaring it this
        // late means that a call inside the body cannot find it, which rules out recursion,
        // something GLSL does not allow either.
        Symbol* symbol = Declare(function.name, function.pos, SymbolKind::Function, function.returnType);
        symbol->function = &function;
        function.symbol = symbol;
    }

    static bool AlwaysReturns(const Stmt& stmt)
    {
        // Goes by structure and not by the values of conditions: an if without else does not count
        // even when its condition is the constant true, and neither does a discard.
        switch (stmt.kind)
        {
        case StmtKind::Return:
            return true;
        case StmtKind::Block:
            // One statement that returns is enough; what follows it cannot be reached.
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
        // The other scopes have been popped, and looking in front() says plainly that only global
        // names qualify.
        auto found = m_Scopes.front().find(entryName);
        const Symbol* symbol = found != m_Scopes.front().end() ? found->second : nullptr;
        // There is no place in the source to point at, so the message uses the default position,
        // 1:1.
        if (!symbol || symbol->kind != SymbolKind::Function)
            Fail(SourcePos{}, "entry point " + Quote(entryName) + " not found");
        const Function& entry = *symbol->function;
        if (entry.returnType != Type{BaseType::Float, 4} && entry.returnType.base != BaseType::Struct)
            Fail(entry.pos, "entry point " + Quote(entryName) + " must return float4");
        // The semantic is on the structure's member or on the function itself, never on both;
        // FindOutput refuses the second when a structure is returned.
        if (entry.returnType.base == BaseType::Struct)
            m_Out.output = FindOutput(entryName, entry);
        else if (!IsOutputSemantic(entry.returnSemantic))
            Fail(entry.returnSemantic.empty() ? entry.pos : entry.returnSemanticPos,
                 "entry point " + Quote(entryName) + " must have the return semantic COLOR0 or SV_Target");
        // Shared by all parameters and structure members, so an input can be read once in the
        // whole entry point.
        std::vector<const InputSemantic*> used;
        for (const Param& param : entry.params)
        {
            EntryInput input;
            if (param.type.base == BaseType::Struct)
            {
                if (!param.semantic.empty())
                    Fail(param.semanticPos,
                         "structure parameter " + Quote(param.name) + " takes no semantic");
                input.structure = param.type.structure;
                // Reads are stored in field order because the writer passes them to the
                // structure's constructor by position.
                for (const Field& field : input.structure->fields)
                    input.reads.push_back(
                        Read("member " + Quote(field.name) + " of " + Quote(input.structure->name), field.pos,
                             field.type, field.semantic, field.semanticPos, &used));
            }
            else
                input.reads.push_back(Read("parameter " + Quote(param.name) + " of " + Quote(entryName),
                                           param.pos, param.type, param.semantic, param.semanticPos, &used));
            m_Out.inputs.push_back(std::move(input));
        }
        m_Out.entry = &entry;
    }

    static bool IsOutputSemantic(const std::string& written)
    {
        // A missing semantic is an empty string, which matches no name and so gives false.
        const std::string semantic = Upper(written);
        return std::any_of(std::begin(kOutputSemantics), std::end(kOutputSemantics),
                           [&](const char* name) { return semantic == name; });
    }

    // The member of the returned structure that is the pixel's colour: the
    // only member, with a colour semantic.
    static const Field* FindOutput(const std::string& entryName, const Function& entry)
    {
        const StructDef& def = *entry.returnType.structure;
        if (!entry.returnSemantic.empty())
            Fail(entry.returnSemanticPos,
                 "entry point " + Quote(entryName) + " returns a structure and takes no semantic");
        const Field& field = def.fields.front();
        for (const Field& other : def.fields)
            if (!IsOutputSemantic(other.semantic))
                Fail(other.semantic.empty() ? other.pos : other.semanticPos,
                     "member " + Quote(other.name) + " of " + Quote(def.name) +
                         " must have the semantic COLOR0 or SV_Target");
        // The loop above has shown that each member has a colour semantic, so a second member can
        // only be a second claim to the same output.
        if (def.fields.size() > 1)
            Fail(def.fields[1].semanticPos, "semantic " + Quote(def.fields[1].semantic) + " is used twice");
        if (field.type != Type{BaseType::Float, 4})
            Fail(field.pos, "member " + Quote(field.name) + " of " + Quote(def.name) + " must be float4");
        return &field;
    }

    static InputRead Read(const std::string& what, const SourcePos& pos, const Type& type,
                          const std::string& semantic, const SourcePos& semanticPos,
                          std::vector<const InputSemantic*>* used)
    {
        const InputSemantic* input = FindInput(what, pos, semantic, semanticPos);
        // Entries are compared by address, so TEXCOORD and TEXCOORD0 count as the same input.
        if (std::find(used->begin(), used->end(), input) != used->end())
            Fail(semanticPos, "semantic " + Quote(input->canonical) + " is used twice");
        used->push_back(input);
        // A float3 with COLOR0 is cut from the float4 that arrives, but a float3 with TEXCOORD0 is
        // refused, since a float2 cannot grow.
        if (!CanConvert(input->type, type))
            Fail(pos, "cannot convert from " + Quote(TypeName(input->type)) + " to " + Quote(TypeName(type)));
        return InputRead{input->glslName, input->type, type};
    }

    static const InputSemantic* FindInput(const std::string& what, const SourcePos& pos,
                                          const std::string& written, const SourcePos& semanticPos)
    {
        if (written.empty())
            Fail(pos, what + " needs the semantic TEXCOORD0 or COLOR0");
        // Semantics are compared without regard to case, while the message below shows the word as
        // it was written.
        const std::string semantic = Upper(written);
        for (const InputSemantic& input : kInputSemantics)
            for (const char* name : input.names)
                if (semantic == name)
                    return &input;
        Fail(semanticPos, "semantic " + Quote(written) + " is not supported");
    }

    // ---- statements ----

    void CheckStmt(Stmt& stmt)
    {
        switch (stmt.kind)
        {
        case StmtKind::Block:
            // The scope lives exactly as long as the walk over the block, so its names vanish with
            // it.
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
            // This must come before Coerce, which would quietly cut a vector condition to its
            // first component.
            if (stmt.value->type.dim != 1)
                Fail(stmt.value->start, "'if' condition must be a scalar");
            Coerce(stmt.value, Type{BaseType::Bool, 1});
            for (auto& branch : stmt.body)
            {
                // Each branch has its own scope, even a single statement, so a declaration in it
                // is not seen after the if. The writer's braces do the same in GLSL.
                m_Scopes.emplace_back();
                CheckStmt(*branch);
                m_Scopes.pop_back();
            }
            break;
        case StmtKind::Return:
            CheckReturn(stmt);
            break;
        case StmtKind::For:
            // The statement comes back as a Block whose contents have been checked, so nothing is
            // left to do here.
            Unroll(stmt);
            break;
        case StmtKind::Discard:
            break;
        }
    }

    void CheckLocal(VarDecl& var)
    {
        // The initial value is checked before the name is declared: float x = x reads an outer x,
        // not the new one. An array written without a size also gets it here, in time for
        // DeclareVar to copy it to the symbol.
        if (var.init)
            CheckInitialValue(var);
        var.symbol = DeclareVar(var, var.isConst ? SymbolKind::LocalConstant : SymbolKind::Local);
        if (var.isConst)
            Remember(&m_Out.symbols.back(), var.init.get());
    }

    void CheckInitialValue(VarDecl& var)
    {
        // A negative size also means an array: one whose length is to be counted from its list.
        if (var.arraySize != 0)
            return CheckArrayValue(var);
        if (var.init->kind == ExprKind::List)
            Fail(var.init->pos, "a list of initial values needs an array");
        CheckExpr(var.init);
        Coerce(var.init, var.type);
    }

    // {a, b, ...}: HLSL reads the list as a row of components, which must
    // fill the elements whole; each element is one value or a constructor
    // of its values.
    void CheckArrayValue(VarDecl& var)
    {
        const Type element = var.type;
        if (!element.IsNumeric())
            Fail(var.arrayPos, kArraysUnsupported);
        if (var.init->kind != ExprKind::List)
            Fail(var.init->start, "initial value of array " + Quote(var.name) + " must be a list in braces");
        std::vector<std::unique_ptr<Expr>> values;
        // Nested braces carry no meaning of their own: {{1, 2}, {3, 4}} is the same list as {1, 2,
        // 3, 4}.
        Flatten(*var.init, &values);
        size_t components = 0;
        for (auto& value : values)
        {
            CheckExpr(value);
            if (!value->type.IsNumeric())
                Fail(value->start, "cannot convert from " + Quote(TypeName(value->type)) + " to " +
                                       Quote(TypeName(element)));
            components += static_cast<size_t>(value->type.dim);
        }
        size_t dim = static_cast<size_t>(element.dim);
        // The length follows from the components: float2 w[] = {1, 2, float2(3, 4)} has 1 + 1 + 2
        // = 4 of them, which makes 2 elements. An empty list or a remainder cannot be turned into
        // a length.
        if (var.arraySize < 0)
        {
            if (components == 0 || components % dim != 0 ||
                components / dim > static_cast<size_t>(kMaxArraySize))
                Fail(var.init->pos, "initial value of " + Quote(var.name) + " does not fill whole " +
                                        Quote(TypeName(element)) + " elements");
            var.arraySize = static_cast<int>(components / dim);
        }
        // For a counted length this holds by construction; for a written one, too few and too many
        // values are both errors.
        if (components != dim * static_cast<size_t>(var.arraySize))
            Fail(var.init->pos, "initial value of " + Quote(var.name) + " needs " +
                                    Plural(dim * static_cast<size_t>(var.arraySize), "component") +
                                    " but got " + std::to_string(components));
        // The list now has exactly one expression per element, each of the element's type, which
        // is what the writer prints as an array constructor.
        var.init->args = Group(std::move(values), element, var.name);
        var.init->type = element;
    }

    static void Flatten(Expr& list, std::vector<std::unique_ptr<Expr>>* values)
    {
        // Moves the values out, leaving null pointers in the nested lists; CheckArrayValue
        // replaces the outer list's arguments afterwards.
        for (auto& item : list.args)
        {
            if (item->kind == ExprKind::List)
                Flatten(*item, values);
            else
                values->push_back(std::move(item));
        }
    }

    std::vector<std::unique_ptr<Expr>> Group(std::vector<std::unique_ptr<Expr>> values, const Type& element,
                                             const std::string& name) const
    {
        std::vector<std::unique_ptr<Expr>> elements;
        // The inner loop advances i. It cannot run off the end: the caller has made sure that the
        // components are a multiple of element.dim, and each finished element takes away exactly
        // that many.
        for (size_t i = 0; i < values.size();)
        {
            auto construct = std::make_unique<Expr>();
            construct->kind = ExprKind::Construct;
            construct->pos = construct->start = values[i]->start;
            construct->type = element;
            int components = 0;
            while (components < element.dim)
            {
                components += values[i]->type.dim;
                construct->depth = std::max(construct->depth, values[i]->depth + 1);
                construct->args.push_back(std::move(values[i++]));
            }
            // A value may not straddle two elements. For float2 elements, {1, float3(2, 3, 4)} has
            // the right total of 4, but the first element would take 1 + 3 components.
            if (components != element.dim)
                Fail(construct->args.back()->start, "initial values of " + Quote(name) +
                                                        " do not split into " + Quote(TypeName(element)) +
                                                        " elements");
            // A single value that fills the element needs at most a change of base; two or more
            // become a constructor call, whose arguments have been checked already.
            if (construct->args.size() == 1)
            {
                Coerce(construct->args[0], element);
                elements.push_back(std::move(construct->args[0]));
            }
            else
            {
                CheckConstruct(*construct);
                elements.push_back(std::move(construct));
            }
        }
        return elements;
    }

    // a op= b becomes a = a op b (the target is not checked yet).
    static void SpellOut(Stmt& stmt)
    {
        if (stmt.op == "=")
            return;
        // The target is needed twice, as the place to write and as an operand, and a node has one
        // owner. Cloning works here because the target has not been checked; both copies are
        // checked later.
        std::unique_ptr<Expr> operand = Clone(*stmt.target);
        auto binary = std::make_unique<Expr>();
        binary->kind = ExprKind::Binary;
        binary->pos = stmt.pos;
        binary->start = operand->start;
        // The first character of "+=" is the operator itself. The whole right side becomes one
        // operand, so a *= b + c multiplies by the sum.
        binary->text = stmt.op.substr(0, 1);
        binary->depth = std::max(operand->depth, stmt.value->depth) + 1;
        binary->args.push_back(std::move(operand));
        binary->args.push_back(std::move(stmt.value));
        stmt.value = std::move(binary);
        stmt.op = "=";
    }

    void CheckAssign(Stmt& stmt)
    {
        SpellOut(stmt);
        // The target is typed first: CheckAssignable reads its symbol and components, and the
        // value is converted to its type. A float4 assigned to v.xy is cut to a float2.
        CheckExpr(stmt.target);
        CheckAssignable(*stmt.target);
        CheckExpr(stmt.value);
        Coerce(stmt.value, stmt.target->type);
    }

    // ---- loops: each run of the body becomes a block in which the counter
    // is a constant ----

    struct Counter
    {
        // What Unroll needs to know of the loop's variable: name and type to declare it again in
        // each run, and the value of the first run.
        std::string name;
        SourcePos pos;
        SourcePos loopPos;
        Type type;
        double start = 0.0;
        const Symbol* outer = nullptr; // a variable declared before the loop, which ends at the final value
    };

    void Unroll(Stmt& loop)
    {
        // This scope holds the probe only while condition and step are checked; it is popped
        // before the bodies are, where each run declares a constant of its own.
        m_Scopes.emplace_back();
        Counter counter = CheckCounter(loop);
        counter.loopPos = loop.pos;
        // The probe stands for the counter in the condition and the step. These are checked once
        // and then evaluated again for each round with a new value in the probe, which outlives
        // its scope because the program owns the symbols.
        Symbol* probe = Declare(counter.name, counter.pos, SymbolKind::LoopCounter, counter.type);
        probe->hasValue = true;
        CheckExpr(loop.value);
        if (loop.value->type.dim != 1)
            Fail(loop.value->start, "loop condition must be a scalar");
        Coerce(loop.value, Type{BaseType::Bool, 1});
        const Expr& step = CheckStep(loop, counter);
        m_Scopes.pop_back();

        // The values are collected before a body is copied. For i = 0; i < 3; i += 1 the runs are
        // 0, 1, 2, and value ends at 3.
        std::vector<double> runs;
        double value = counter.start;
        for (;;)
        {
            probe->value = value;
            double holds = 0.0;
            if (!Evaluate(*loop.value, &holds))
                Fail(loop.value->start,
                     "loop condition must be a constant expression so that the loop can be unrolled");
            // The condition is tested before the first run, so a loop may run zero times.
            if (holds == 0.0)
                break;
            // Also the way out of a loop that never ends. Exactly kMaxLoopRuns runs are accepted;
            // the error comes when another one would be added.
            if (runs.size() == static_cast<size_t>(kMaxLoopRuns))
                Fail(loop.pos,
                     "loop runs more than " + std::to_string(kMaxLoopRuns) + " times and cannot be unrolled");
            runs.push_back(value);
            // The step reads the counter from the probe, which still holds this round's value, and
            // the result goes into value for the next round.
            if (!Evaluate(step, &value))
                Fail(step.start, "loop step must be a constant expression so that the loop can be unrolled");
        }

        std::vector<std::unique_ptr<Stmt>> blocks;
        for (double run : runs)
            blocks.push_back(UnrolledRun(*loop.body[0], counter, run));
        // A body that never runs is still checked for errors; the resulting block is thrown away.
        if (runs.empty())
            UnrolledRun(*loop.body[0], counter, counter.start); // checked all the same
        // A counter declared before the loop can be read after it, where it must hold the first
        // value that failed the condition: 3 in the example, or the start value when nothing ran.
        if (counter.outer)
            blocks.push_back(SetOuter(counter, value, loop.pos));
        // The loop statement becomes a plain block in place, so the writer never meets its
        // condition or step. step, a reference into loop.step, is dead after the resets below.
        loop.kind = StmtKind::Block;
        loop.body = std::move(blocks);
        loop.value.reset();
        loop.init.reset();
        loop.step.reset();
    }

    Counter CheckCounter(Stmt& loop)
    {
        // Accepts two ways to set the counter: a declaration of one variable with an initial
        // value, or a plain assignment to an existing variable. start points at the expression in
        // either case, so the rest is shared.
        Stmt* init = loop.init.get();
        Counter counter;
        std::unique_ptr<Expr>* start = nullptr;
        if (init && init->kind == StmtKind::Declare && init->vars.size() == 1 &&
            init->vars[0].arraySize == 0 && init->vars[0].init)
        {
            VarDecl& var = init->vars[0];
            counter.name = var.name;
            counter.pos = var.pos;
            counter.type = var.type;
            start = &var.init;
        }
        else if (init && init->kind == StmtKind::Assign && init->op == "=" &&
                 init->target->kind == ExprKind::Name)
        {
            // An existing variable must be one that may be written, since SetOuter assigns to it
            // after the loop.
            CheckExpr(init->target);
            CheckAssignable(*init->target);
            counter.name = init->target->text;
            counter.pos = init->target->pos;
            counter.type = init->target->type;
            counter.outer = init->target->symbol;
            start = &init->value;
        }
        else
            Fail(init ? init->pos : loop.pos, "loop must start by setting its counter");
        // Vectors and bools are refused because the counter is followed as one number.
        if (counter.type.dim != 1 ||
            (counter.type.base != BaseType::Int && counter.type.base != BaseType::Float))
            Fail(counter.pos, "loop counter " + Quote(counter.name) + " must be int or float");
        CheckExpr(*start);
        // The start is converted first, so an int counter that starts at 0.5 begins at 0.
        Coerce(*start, counter.type);
        if (!Evaluate(**start, &counter.start))
            Fail((*start)->start, "start of loop counter " + Quote(counter.name) +
                                      " must be a constant expression so that the loop can be unrolled");
        return counter;
    }

    const Expr& CheckStep(Stmt& loop, const Counter& counter)
    {
        Stmt* step = loop.step.get();
        // The target is compared by name only and never checked as an expression: the probe is a
        // loop counter, which CheckAssignable would refuse.
        if (!step || step->kind != StmtKind::Assign || step->target->kind != ExprKind::Name ||
            step->target->text != counter.name)
            Fail(step ? step->pos : loop.value->start,
                 "loop step must change its counter " + Quote(counter.name));
        SpellOut(*step);
        CheckExpr(step->value);
        // The new value is cut to the counter's type in each round. An int counter with i += 0.5
        // computes 0.5, truncates to 0 and never moves, so Unroll stops it at the run limit.
        Coerce(step->value, counter.type);
        return *step->value;
    }

    // One run of the body: { const T counter = run; body }
    std::unique_ptr<Stmt> UnrolledRun(const Stmt& body, const Counter& counter, double run)
    {
        // Counted before copying, so that the limit holds before memory is spent. A nested loop
        // counts here as written; its own runs are added when the copy is checked and unrolls it
        // in turn. Bodies of 200 nodes may run 163 times: 164 would make 32800, above 32768.
        m_Unrolled += CountNodes(&body);
        if (m_Unrolled > kMaxUnrolledNodes)
            Fail(counter.loopPos, "loops unroll to too much code");
        auto block = std::make_unique<Stmt>();
        block->kind = StmtKind::Block;
        block->pos = body.pos;
        auto declare = std::make_unique<Stmt>();
        declare->kind = StmtKind::Declare;
        declare->pos = counter.pos;
        VarDecl var;
        var.name = counter.name;
        var.pos = counter.pos;
        var.type = counter.type;
        var.isConst = true;
        var.init = NumberLiteral(run, counter.type, counter.pos);
        // The counter has a scope around the body. An outer variable of the same name is hidden
        // for the run, and assigning to the counter fails because its kind is read-only.
        m_Scopes.emplace_back();
        Symbol* symbol = Declare(counter.name, counter.pos, SymbolKind::LoopCounter, counter.type);
        symbol->hasValue = true;
        symbol->value = run;
        var.symbol = symbol;
        declare->vars.push_back(std::move(var));
        block->body.push_back(std::move(declare));
        // Each run checks a fresh copy of the body with the counter's value known. That lets w[i]
        // become w[0], w[1] and so on, though CheckIndex demands a constant index.
        block->body.push_back(CloneStmt(body));
        CheckStmt(*block->body.back());
        m_Scopes.pop_back();
        return block;
    }

    static std::unique_ptr<Stmt> SetOuter(const Counter& counter, double value, const SourcePos& pos)
    {
        auto assign = std::make_unique<Stmt>();
        assign->kind = StmtKind::Assign;
        assign->pos = pos;
        assign->op = "=";
        // This statement is never passed to CheckStmt, so it is made in its checked form: the
        // literal supplies type and position and is then turned into a Name whose symbol is set
        // directly.
        assign->target = NumberLiteral(0.0, counter.type, pos);
        assign->target->kind = ExprKind::Name;
        assign->target->text = counter.name;
        assign->target->symbol = counter.outer;
        assign->value = NumberLiteral(value, counter.type, pos);
        return assign;
    }

    void CheckAssignable(const Expr& target) const
    {
        // Walks down to the variable at the root and judges that: for s.color.xy the swizzle leads
        // to the member, and the member to s.
        if (target.kind == ExprKind::Swizzle)
        {
            // adjacent_find sees only neighbours, hence the sorted copy: .xyx is 0, 1, 0 and
            // becomes 0, 0, 1.
            std::vector<int> sorted = target.components;
            std::sort(sorted.begin(), sorted.end());
            if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
                Fail(target.pos,
                     "swizzle " + Quote(target.text) + " repeats a component and cannot be assigned to");
            return CheckAssignable(*target.args[0]);
        }
        if (target.kind == ExprKind::Member || target.kind == ExprKind::Index)
            return CheckAssignable(*target.args[0]);
        if (target.kind != ExprKind::Name)
            Fail(target.start, "cannot assign to this expression");
        // The kinds not listed here may be written: locals, statics without const, and parameters,
        // where the write changes the function's own copy.
        static const std::map<SymbolKind, const char*> kReadOnly = {
            {SymbolKind::Uniform, "uniform"},
            {SymbolKind::Sampler, "sampler"},
            {SymbolKind::GlobalConstant, "const"},
            {SymbolKind::LocalConstant, "const"},
            {SymbolKind::LoopCounter, "loop counter"}};
        auto found = kReadOnly.find(target.symbol->kind);
        if (found != kReadOnly.end())
            Fail(target.pos, std::string("cannot assign to ") + found->second + " " + Quote(target.text));
    }

    void CheckReturn(Stmt& stmt)
    {
        // m_Function is set while CheckFunction walks a body, the only time a return can be met.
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
        // The usual conversions apply: a function that returns float4 may return 0, which becomes
        // a float4 of zeros.
        Coerce(stmt.value, expected);
    }

    // ---- expressions ----

    // Wraps expr in a conversion to `to` (taken by value: it is often made
    // from expr's own type).
    static void Coerce(std::unique_ptr<Expr>& expr, const Type to)
    {
        // No node is made when the types agree, so a Convert in the tree stands for a real change.
        if (expr->type == to)
            return;
        if (!CanConvert(expr->type, to))
            Fail(expr->start,
                 "cannot convert from " + Quote(TypeName(expr->type)) + " to " + Quote(TypeName(to)));
        // The new node copies positions and depth from expr, so it has to be made before expr is
        // moved into it.
        std::unique_ptr<Expr> convert = NodeOver(ExprKind::Convert, *expr, to);
        convert->args.push_back(std::move(expr));
        expr = std::move(convert);
    }

    static void RequireNumeric(const Expr& operand, const Expr& op)
    {
        // Keeps structures, samplers and the empty result of a void call out of the operators, so
        // the code after it may reason about bases and dims alone.
        if (!operand.type.IsNumeric())
            Fail(op.pos, "operator " + Quote(op.text) + " cannot take " + Quote(TypeName(operand.type)));
    }

    void CheckExpr(std::unique_ptr<Expr>& expr)
    {
        // An index goes first because the loop below would check the array's name on its own,
        // which CheckName refuses.
        if (expr->kind == ExprKind::Index)
            return CheckIndex(*expr);
        if (expr->kind == ExprKind::List)
            Fail(expr->pos, "a list of initial values needs an array");
        // Operands come before the operator: the cases below read their types and may wrap them in
        // conversions.
        for (auto& arg : expr->args)
            CheckExpr(arg);
        switch (expr->kind)
        {
        case ExprKind::Literal:
        case ExprKind::Convert:
        case ExprKind::Member:
        case ExprKind::Index:
        case ExprKind::List:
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
            if (to.base == BaseType::Struct)
                return FillStruct(expr);
            // The operand is moved out before expr is overwritten, since the cast node owns it and
            // is destroyed by the assignment.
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
        // Arrays cannot be copied, passed or compared as a whole. CheckIndex looks up its base
        // itself and so does not come through here.
        if (symbol->arraySize != 0)
            Fail(expr.pos, "array " + Quote(expr.text) + " can only be used with an index");
        expr.symbol = symbol;
        expr.type = symbol->type;
    }

    // a[i], where a names an array and i is a constant in range.
    void CheckIndex(Expr& index)
    {
        Expr& base = *index.args[0];
        if (base.kind != ExprKind::Name)
            Fail(index.pos, "only named arrays can be indexed");
        const Symbol* symbol = Lookup(base.text);
        if (!symbol)
            Fail(base.pos, "undeclared identifier " + Quote(base.text));
        if (symbol->arraySize == 0)
            Fail(index.pos, Quote(base.text) + " is not an array");
        // Done by hand in place of CheckName; the type is that of one element.
        base.symbol = symbol;
        base.type = symbol->type;
        std::unique_ptr<Expr>& at = index.args[1];
        CheckExpr(at);
        if (!at->type.IsNumeric() || at->type.dim != 1)
            Fail(at->start, "array index must be a scalar");
        // A fractional index is truncated, so w[1.9] is w[1].
        Coerce(at, Type{BaseType::Int, 1});
        double value = 0.0;
        // Constants, literals and the counter of an unrolled loop have a value here. A uniform or
        // an ordinary local has none, even if it was set to a constant just before.
        if (!Evaluate(*at, &value))
            Fail(at->start, "array index must be a constant expression");
        if (value < 0 || value >= symbol->arraySize)
            Fail(at->start, "array index " + std::to_string(static_cast<long long>(value)) +
                                " is out of range for " + Quote(base.text) + " (0 to " +
                                std::to_string(symbol->arraySize - 1) + ")");
        index.index = static_cast<int>(value);
        index.type = symbol->type;
    }

    // (S)x for a constant number x sets every member of S to it.
    static void FillStruct(std::unique_ptr<Expr>& cast)
    {
        const Type to = cast->type;
        const Expr& operand = *cast->args[0];
        double value = 0.0;
        // The number is worked out now, so (S)(1 - 1) works as well as (S)0.
        if (operand.type.dim != 1 || !operand.type.IsNumeric() || !Evaluate(operand, &value))
            Fail(operand.start, "only a constant number can be cast to structure " + Quote(TypeName(to)));
        std::unique_ptr<Expr> construct = NodeOver(ExprKind::Construct, *cast, to);
        for (const Field& field : to.structure->fields)
        {
            construct->args.push_back(NumberLiteral(value, operand.type, operand.pos));
            // Converting the literal repeats it over a vector: for a float4 member 0 becomes
            // vec4(0.0). A member that is itself a structure fails here, because a number does not
            // convert to one.
            Coerce(construct->args.back(), field.type);
        }
        cast = std::move(construct);
    }

    // The value of a scalar expression made of constants, as the GPU would
    // compute it; false when it is not one.
    static bool Evaluate(const Expr& expr, double* out)
    {
        // *out is meaningful only when the result is true. Vectors are refused at once, so the
        // cases below deal with single numbers. The expression must have been checked, as types,
        // symbols and conversions are read from it.
        if (expr.type.dim != 1 || !expr.type.IsNumeric())
            return false;
        double a = 0.0, b = 0.0, c = 0.0;
        switch (expr.kind)
        {
        case ExprKind::Literal:
            *out = AsBase(expr.number, expr.type.base);
            return true;
        // hasValue is set for constants with a known number and for loop counters; for other names
        // the 0 or stale value written to *out is to be ignored.
        case ExprKind::Name:
            *out = expr.symbol->value;
            return expr.symbol->hasValue;
        case ExprKind::Convert:
            if (!Evaluate(*expr.args[0], &a))
                return false;
            *out = AsBase(a, expr.type.base);
            return true;
        case ExprKind::Unary:
            if (!Evaluate(*expr.args[0], &a))
                return false;
            *out = AsBase(expr.text == "!" ? (a == 0.0) : expr.text == "-" ? -a : a, expr.type.base);
            return true;
        case ExprKind::Binary:
            // The operands share one base after CheckBinary, and that base is passed on rather
            // than the type of the result, which for a comparison would be bool.
            return Evaluate(*expr.args[0], &a) && Evaluate(*expr.args[1], &b) &&
                   EvaluateBinary(expr.text, a, b, expr.args[0]->type.base, out);
        case ExprKind::Select:
            // All three parts must be constant, including the one that is not chosen.
            if (!Evaluate(*expr.args[0], &c) || !Evaluate(*expr.args[1], &a) || !Evaluate(*expr.args[2], &b))
                return false;
            *out = c != 0.0 ? a : b;
            return true;
        // Calls, swizzles and indexed arrays have no value here even when their parts are
        // constant. A const set to sin(0.0) is valid but cannot serve as an array index.
        default:
            return false;
        }
    }

    // Operands of the given base; the result in the base the operator gives.
    static bool EvaluateBinary(const std::string& op, double a, double b, BaseType base, double* out)
    {
        static const std::map<std::string, bool (*)(double, double)> kComparisons = {
            {"<", [](double x, double y) { return x < y; }},
            {">", [](double x, double y) { return x > y; }},
            {"<=", [](double x, double y) { return x <= y; }},
            {">=", [](double x, double y) { return x >= y; }},
            {"==", [](double x, double y) { return x == y; }},
            {"!=", [](double x, double y) { return x != y; }},
            {"&&", [](double x, double y) { return x != 0.0 && y != 0.0; }},
            {"||", [](double x, double y) { return x != 0.0 || y != 0.0; }}};
        // Comparisons and logical operators give 1 or 0 whatever the base of the operands, so they
        // skip the rounding below.
        auto comparison = kComparisons.find(op);
        if (comparison != kComparisons.end())
        {
            *out = comparison->second(a, b) ? 1.0 : 0.0;
            return true;
        }
        if (op == "/" && base == BaseType::Int && b == 0.0)
            return false; // undefined on the GPU
        // Computed in double and then fitted to the base, which also yields integer division: 7 /
        // 2 is 3.5 and truncates to 3, and -7 / 2 gives -3.
        double result = op == "+" ? a + b : op == "-" ? a - b : op == "*" ? a * b : a / b;
        *out = AsBase(result, base);
        return true;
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
        // Names from the source come before the built-ins. A user function called saturate
        // replaces the intrinsic, and a local variable called min makes min(a, b) an error as long
        // as it is in scope.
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
        // CheckExpr has typed the arguments already; what remains is to convert each one to its
        // parameter's type.
        for (size_t i = 0; i < call.args.size(); ++i)
            Coerce(call.args[i], function.params[i].type);
        call.function = &function;
        call.type = function.returnType;
    }

    void CheckIntrinsic(Expr& call, const Intrinsic& intrinsic) const
    {
        CheckArity(call, intrinsic.arity);
        call.intrinsic = &intrinsic;
        if (intrinsic.shape == IntrinsicShape::Clip)
        {
            const Type& type = call.args[0]->type;
            if (!type.IsNumeric())
                Fail(call.args[0]->pos, "'clip' cannot take " + Quote(TypeName(type)));
            Coerce(call.args[0], Type{BaseType::Float, type.dim});
            // The void type keeps clip out of larger expressions, as operators, conversions and
            // constructors refuse it.
            call.type = Type{BaseType::Void, 1};
            return;
        }
        if (intrinsic.shape == IntrinsicShape::Texture)
        {
            if (call.args[0]->type.base != BaseType::Sampler)
                Fail(call.args[0]->pos, "'tex2D' needs a sampler as its first argument");
            // A longer coordinate is cut to its first two components, and a single number is used
            // for both.
            Coerce(call.args[1], Type{BaseType::Float, 2});
            call.type = Type{BaseType::Float, 4};
            return;
        }
        // The common shape is the shortest vector among the arguments, and the base starts at Int
        // so that bools are raised to it. lerp(float3, float3, float) gets dim 3 and its last
        // argument is repeated.
        int dim = 0;
        BaseType base = BaseType::Int;
        for (const auto& arg : call.args)
        {
            if (!arg->type.IsNumeric())
                Fail(arg->pos, Quote(call.text) + " cannot take " + Quote(TypeName(arg->type)));
            dim = dim == 0 ? arg->type.dim : CommonDim({dim, arg->type.dim});
            base = ArithmeticBase(base, arg->type.base);
        }
        // max(1, 2) stays an int, while lerp(0, 1, 0) is computed in floats.
        if (intrinsic.shape != IntrinsicShape::NumberWise)
            base = BaseType::Float;
        for (auto& arg : call.args)
            Coerce(arg, Type{base, dim});
        // dot and length take vectors but reduce them to one number; the others give a value per
        // component.
        bool scalarResult =
            intrinsic.shape == IntrinsicShape::Dot || intrinsic.shape == IntrinsicShape::Length;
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
                Fail(arg->pos,
                     "constructor " + Quote(TypeName(type)) + " cannot take " + Quote(TypeName(arg->type)));
            components += arg->type.dim;
            // Only the base changes and each argument keeps its own length: float4(v, 0, 1) with
            // an int2 v makes the ints floats and counts 2 + 1 + 1 = 4.
            Coerce(arg, Type{type.base, arg->type.dim});
        }
        // One scalar alone fills a vector, as in float3(0.5). Unlike a cast, a constructor does
        // not cut: float3 of a float4 has 4 components and is refused.
        bool broadcast = construct.args.size() == 1 && components == 1;
        if (components != type.dim && !broadcast)
            Fail(construct.pos, "constructor " + Quote(TypeName(type)) + " needs " +
                                    Plural(type.dim, "component") + " but got " + std::to_string(components));
    }

    void CheckSwizzle(Expr& swizzle) const
    {
        const Type& base = swizzle.args[0]->type;
        // The parser cannot tell a member from a swizzle, as both are a dot and a word; the type
        // of the base decides.
        if (base.base == BaseType::Struct)
            return CheckMember(swizzle);
        if (!base.IsNumeric())
            Fail(swizzle.pos, "cannot swizzle " + Quote(TypeName(base)));
        const std::string& letters = swizzle.text;
        // The first letter chooses the set and the others must come from the same one: .xg is
        // refused because g is not in xyzw.
        const char* set = nullptr;
        for (const char* candidate : kSwizzleSets)
            if (std::strchr(candidate, letters[0]))
                set = candidate;
        for (char c : letters)
        {
            const char* at = set ? std::strchr(set, c) : nullptr;
            // 4 stands for a letter that was not found. No dim is above 4, so the range test below
            // catches it together with letters beyond the vector, such as .z on a float2.
            int index = at ? static_cast<int>(at - set) : 4;
            if (letters.size() > 4 || index >= base.dim)
                Fail(swizzle.pos, "invalid swizzle " + Quote(letters) + " on " + Quote(TypeName(base)));
            // Appended to the list, so a swizzle must be checked only once; this is one reason why
            // loop bodies are cloned unchecked.
            swizzle.components.push_back(index);
        }
        // The length of the result is the number of letters, so a scalar may grow: x.xxx is a
        // float3.
        swizzle.type = Type{base.base, static_cast<int>(letters.size())};
    }

    static void CheckMember(Expr& member)
    {
        const StructDef& def = *member.args[0]->type.structure;
        for (const Field& field : def.fields)
            if (field.name == member.text)
            {
                // The node becomes a Member, which is how the writer and CheckAssignable tell it
                // from a swizzle.
                member.kind = ExprKind::Member;
                member.field = &field;
                member.type = field.type;
                return;
            }
        Fail(member.pos, Quote(def.name) + " has no member " + Quote(member.text));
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
            // GLSL's && and || take single bools. Without this test Coerce would cut vectors to
            // their first component.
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
        // Two bools are compared as bools for equality; < and the like raise them to int, because
        // GLSL has no order on bools.
        BaseType base = bothBool && (op == "==" || op == "!=")
                            ? BaseType::Bool
                            : ArithmeticBase(left->type.base, right->type.base);
        if (isComparison)
        {
            // Vector comparisons become GLSL functions, which want equal shapes.
            Coerce(left, Type{base, dim});
            Coerce(right, Type{base, dim});
            binary.type = Type{BaseType::Bool, dim};
            return;
        }
        // A scalar stays a scalar next to a vector, which GLSL arithmetic accepts, while a longer
        // vector is cut: float4 * float3 multiplies two float3, and v * 2 prints as v * 2.0 for a
        // float vector.
        Coerce(left, Type{base, left->type.dim == 1 ? 1 : dim});
        Coerce(right, Type{base, right->type.dim == 1 ? 1 : dim});
        binary.type = Type{base, dim};
    }

    void CheckSelect(Expr& select) const
    {
        std::unique_ptr<Expr>& cond = select.args[0];
        std::unique_ptr<Expr>& a = select.args[1];
        std::unique_ptr<Expr>& b = select.args[2];
        // Gives RequireNumeric a name for this operator to show in its message.
        select.text = "?:";
        RequireNumeric(*cond, select);
        RequireNumeric(*a, select);
        RequireNumeric(*b, select);
        // The condition takes part in the common shape: a bool4 condition with a float3 and a
        // float gives dim 3, so the condition is cut and the float repeated.
        int dim = CommonDim({cond->type.dim, a->type.dim, b->type.dim});
        BaseType base = a->type.base == BaseType::Bool && b->type.base == BaseType::Bool
                            ? BaseType::Bool
                            : ArithmeticBase(a->type.base, b->type.base);
        // A vector condition picks per component (GLSL mix), which wants floats.
        if (cond->type.dim > 1)
            base = BaseType::Float;
        // A scalar condition is not widened, so it keeps choosing one side as a whole even when
        // the values are vectors.
        Coerce(cond, Type{BaseType::Bool, cond->type.dim > 1 ? dim : 1});
        Coerce(a, Type{base, dim});
        Coerce(b, Type{base, dim});
        select.type = Type{base, dim};
    }

    CheckedProgram& m_Out;
    // Innermost scope last. The symbols themselves belong to m_Out, so popping a scope hides names
    // but frees no symbol.
    std::vector<std::map<std::string, Symbol*>> m_Scopes;
    // Null until a sampler has been declared.
    const Symbol* m_Sampler = nullptr;
    // The function whose body is being walked, null between functions.
    const Function* m_Function = nullptr;
    // In declaration order, which AssignRegisters relies on both for the free registers and for
    // the list of uniforms.
    std::vector<std::pair<const Global*, Symbol*>> m_UniformGlobals;
    size_t m_StructCount = 0;
    // A total over the whole shader, not per loop, so many small loops share one limit.
    size_t m_Unrolled = 0; // nodes of the bodies copied by unrolling
};
} // namespace

// Takes over the tree, which is then changed in place. The result holds pointers into it, such as
// the entry point; functions and structures are owned through unique_ptr, so those pointers stay
// good when the program is moved. On an error nothing is returned.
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
