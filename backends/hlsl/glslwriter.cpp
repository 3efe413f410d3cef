/*
 * Prints a checked program as GLSL text in one walk over its tree. Top-level items come out in
 * source order, so what a function uses stands above it, and a main that calls the entry point
 * with the device's inputs comes last. Statement writers append lines to one shared string, while
 * expression writers return text that their callers splice together. Types, conversions, registers
 * and GLSL names are read from the tree as the checker left them; nothing is refused here, so the
 * program must have passed the check.
 */
#include "backends/hlsl/glslwriter.h"

#include "backends/d3d9/d3d9.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace bw
{
namespace platform
{
namespace hlsl
{
namespace
{
// The letters stand in component order: Components copies a prefix and Swizzle picks single
// letters by index.
const char kComponents[] = "xyzw";

// GLSL's < and > take scalars only, and its == on vectors gives a single bool, so a comparison
// that must give one bool per component is written as a function call.
struct VectorComparison
{
    const char* op;
    const char* function;
};

const VectorComparison kVectorComparisons[] = {{"<", "lessThan"},       {">", "greaterThan"},
                                               {"<=", "lessThanEqual"}, {">=", "greaterThanEqual"},
                                               {"==", "equal"},         {"!=", "notEqual"}};

std::string GlslType(const Type& type)
{
    if (type.structure)
        return type.structure->glslName;
    // Both tables are indexed by the numeric value of BaseType, so their entries must follow the
    // order of that enum. Float is 3, hence a float of dim 3 gives "vec" and then "3".
    static const char* const kScalars[] = {"void", "bool", "int", "float", "sampler2D", ""};
    static const char* const kVectorPrefixes[] = {"", "bvec", "ivec", "vec", "", ""};
    int base = static_cast<int>(type.base);
    if (type.dim == 1)
        return kScalars[base];
    return kVectorPrefixes[base] + std::to_string(type.dim);
}

// count must be 1 to 4; 3 gives "xyz".
std::string Components(int count)
{
    return std::string(kComponents, count);
}

// Text of an expression of type `from` as one of type `to` (shorten, then
// change the base; or widen a scalar, which changes the base too).
std::string ConvertText(const std::string& text, const Type& from, const Type& to)
{
    // A vector constructor with one scalar repeats it and changes its base at the same time: an
    // int x as a float3 is vec3(x).
    if (from.dim == 1 && to.dim > 1)
        return GlslType(to) + "(" + text + ")";
    std::string result = text;
    // The cut comes before the change of base, whose constructor names the short type: an int3 v
    // as a float2 becomes vec2(v.xy). The suffix applies to the whole text because operators
    // arrive in parentheses.
    if (from.dim > to.dim)
        result += "." + Components(to.dim);
    if (from.base != to.base)
        result = GlslType(to) + "(" + result + ")";
    return result;
}

std::string LiteralText(double value, BaseType base)
{
    switch (base)
    {
    case BaseType::Bool:
        return value != 0.0 ? "true" : "false";
    case BaseType::Int:
        // float to int truncates; out-of-range values saturate.
        return std::to_string(static_cast<long long>(std::max(-2147483648.0, std::min(2147483647.0, value))));
    default:
        return GlslFloat(value);
    }
}

// Structures recurse into their members: one with a float2 and a float gives a constructor call
// holding vec2(0.0), 0.0. The arguments are positional, so they follow the order in which
// WriteStruct prints the fields.
std::string ZeroText(const Type& type)
{
    if (type.structure)
    {
        std::string text;
        for (const Field& field : type.structure->fields)
            text += (text.empty() ? "" : ", ") + ZeroText(field.type);
        return GlslType(type) + "(" + text + ")";
    }
    std::string zero = LiteralText(0.0, type.base);
    return type.dim == 1 ? zero : GlslType(type) + "(" + zero + ")";
}

// "vec2 u_w[3]" for an array, "vec2 u_w" for one value.
std::string Declarator(const VarDecl& var)
{
    std::string text = GlslType(var.type) + " " + var.symbol->glslName;
    return var.arraySize > 0 ? text + "[" + std::to_string(var.arraySize) + "]" : text;
}

// "x < 0.0" or "any(lessThan(x, vec3(0.0)))": the pixel is dropped.
std::string ClipTest(const Expr& operand, const std::string& text)
{
    // any and lessThan take only vectors, so a scalar gets a plain comparison.
    if (operand.type.dim == 1)
        return "(" + text + " < 0.0)";
    return "any(lessThan(" + text + ", " + ZeroText(operand.type) + "))";
}

// Keeps a reference to the program, which must outlive the Writer.
class Writer
{
public:
    explicit Writer(const CheckedProgram& program) : m_Program(program) {}

    std::string Run()
    {
        // The interface text has to come first, since the code after it uses the names it
        // declares.
        m_Out = BWPS_GLSL_INTERFACE;
        for (const TopLevel& item : m_Program.program.items)
        {
            // An item holds one of the three pointers; the last branch relies on that and
            // dereferences the structure untested.
            if (item.global)
                WriteGlobal(*item.global);
            else if (item.function)
                WriteFunction(*item.function);
            else
                WriteStruct(*item.structure);
        }
        WriteMain();
        return m_Out;
    }

private:
    void WriteGlobal(const Global& global)
    {
        const VarDecl& var = global.var;
        if (global.kind == GlobalKind::Uniform)
        {
            // A uniform lives in the device's register array, so it gets no declaration, only a
            // GLSL comment telling where it is: a float2 in c5 is noted as bw_c[5].xy.
            m_Out += "// " + var.name + ": " + NameOf(*var.symbol) + "\n";
            return;
        }
        if (global.kind == GlobalKind::Sampler)
            return;
        // HLSL starts a static variable at zero where GLSL leaves it undefined, so a single value
        // without an initial value is given a zero here.
        m_Out += var.isConst ? "const " : "";
        m_Out += Declarator(var) + " = " + (var.init ? Expression(*var.init) : ZeroText(var.type)) + ";\n";
    }

    void WriteStruct(const StructDef& def)
    {
        m_Out += "struct " + def.glslName + "\n{\n";
        for (const Field& field : def.fields)
            m_Out += "    " + GlslType(field.type) + " " + field.glslName + ";\n";
        m_Out += "};\n";
    }

    // Uses of a uniform read its register in place. The suffix makes the GLSL type match the
    // declared one: a float in c5 is bw_c[5].x, while a float4 is the whole bw_c[5]. The sampler
    // has a fixed name, as the checker admits only one.
    static std::string NameOf(const Symbol& symbol)
    {
        switch (symbol.kind)
        {
        case SymbolKind::Uniform:
            return "bw_c[" + std::to_string(symbol.registerIndex) + "]" +
                   (symbol.type.dim == 4 ? "" : "." + Components(symbol.type.dim));
        case SymbolKind::Sampler:
            return "bw_tex0";
        default:
            return symbol.glslName;
        }
    }

    // Parameters have no qualifier, so GLSL passes them by value and the body may assign to its
    // own copies. The braces come from the body, which is written as a block.
    void WriteFunction(const Function& function)
    {
        m_Out += GlslType(function.returnType) + " " + function.symbol->glslName + "(";
        for (size_t i = 0; i < function.params.size(); ++i)
        {
            const Param& param = function.params[i];
            m_Out += (i ? ", " : "") + GlslType(param.type) + " " + param.symbol->glslName;
        }
        m_Out += ")\n";
        WriteStmt(*function.body, 0);
    }

    // For float4 main(float2 uv : TEXCOORD0) this prints bw_out = u_main(bw_uv). When the entry
    // point returns a structure, its colour member is picked from the result of the call.
    void WriteMain()
    {
        std::string call = m_Program.entry->symbol->glslName + "(";
        for (size_t i = 0; i < m_Program.inputs.size(); ++i)
            call += (i ? ", " : "") + InputText(m_Program.inputs[i]);
        call += ")";
        if (m_Program.output)
            call += "." + m_Program.output->glslName;
        m_Out += "void main()\n{\n    bw_out = " + call + ";\n}\n";
    }

    // A structure parameter is built by its constructor from one read per member, in field order;
    // a plain parameter has a single read. A float3 with COLOR0 reads bw_color.xyz, since the
    // device delivers four components.
    static std::string InputText(const EntryInput& input)
    {
        std::string text;
        for (size_t i = 0; i < input.reads.size(); ++i)
        {
            const InputRead& read = input.reads[i];
            text += (i ? ", " : "") + ConvertText(read.glslName, read.sourceType, read.readType);
        }
        return input.structure ? input.structure->glslName + "(" + text + ")" : text;
    }

    // ---- statements ----

    void Line(int indent, const std::string& text) { m_Out += std::string(indent * 4, ' ') + text + "\n"; }

    void WriteStmt(const Stmt& stmt, int indent)
    {
        switch (stmt.kind)
        {
        case StmtKind::Block:
            Line(indent, "{");
            for (const auto& inner : stmt.body)
                WriteStmt(*inner, indent + 1);
            Line(indent, "}");
            break;
        case StmtKind::Declare:
            for (const VarDecl& var : stmt.vars)
                Line(indent, Declarator(var) + (var.init ? " = " + Expression(*var.init) : "") + ";");
            break;
        case StmtKind::Assign:
            // Compound operators need no case of their own: the checker has rewritten a += b as a
            // = a + b.
            Line(indent, Expression(*stmt.target) + " = " + Expression(*stmt.value) + ";");
            break;
        case StmtKind::Expression:
            // clip gives no value, so it can only stand as a statement, where it becomes a test
            // around discard.
            if (stmt.value->intrinsic && stmt.value->intrinsic->shape == IntrinsicShape::Clip)
            {
                const Expr& operand = *stmt.value->args[0];
                Line(indent, "if (" + ClipTest(operand, Expression(operand)) + ")");
                Line(indent + 1, "discard;");
            }
            else
                Line(indent, Expression(*stmt.value) + ";");
            break;
        case StmtKind::Discard:
            Line(indent, "discard;");
            break;
        case StmtKind::For:
            break; // unrolled by the checker
        case StmtKind::If:
            Line(indent, "if (" + Expression(*stmt.value) + ")");
            WriteBranch(*stmt.body[0], indent);
            if (stmt.body.size() == 2)
            {
                Line(indent, "else");
                WriteBranch(*stmt.body[1], indent);
            }
            break;
        case StmtKind::Return:
            Line(indent, stmt.value ? "return " + Expression(*stmt.value) + ";" : "return;");
            break;
        }
    }

    // Branches always get braces, so that a declaration in one keeps its scope.
    void WriteBranch(const Stmt& stmt, int indent)
    {
        // A block prints its own braces; another statement gets a pair here.
        if (stmt.kind == StmtKind::Block)
            return WriteStmt(stmt, indent);
        Line(indent, "{");
        WriteStmt(stmt, indent + 1);
        Line(indent, "}");
    }

    // ---- expressions: everything but primaries is parenthesised ----

    std::string Expression(const Expr& expr) const
    {
        switch (expr.kind)
        {
        case ExprKind::Literal:
            return LiteralText(expr.number, expr.type.base);
        case ExprKind::Name:
            return NameOf(*expr.symbol);
        case ExprKind::Call:
            return Call(expr);
        case ExprKind::Construct:
            return GlslType(expr.type) + "(" + Arguments(expr) + ")";
        case ExprKind::Swizzle:
            return Swizzle(expr);
        case ExprKind::Unary:
            // GLSL's ! takes one bool only; not() works per component.
            if (expr.text == "!" && expr.type.dim > 1)
                return "not(" + Expression(*expr.args[0]) + ")";
            // The parentheses keep two minus signs apart: -(-x) must not print as the decrement
            // --x.
            return "(" + expr.text + Expression(*expr.args[0]) + ")";
        case ExprKind::Binary:
            return Binary(expr);
        case ExprKind::Select:
            // mix with a bool vector takes its second argument where the condition is true, so the
            // value for false goes first.
            if (expr.args[0]->type.dim > 1)
                return "mix(" + Expression(*expr.args[2]) + ", " + Expression(*expr.args[1]) + ", " +
                       Expression(*expr.args[0]) + ")";
            return "(" + Expression(*expr.args[0]) + " ? " + Expression(*expr.args[1]) + " : " +
                   Expression(*expr.args[2]) + ")";
        case ExprKind::Convert:
            return Convert(expr);
        case ExprKind::Member:
            return Expression(*expr.args[0]) + "." + expr.field->glslName;
        case ExprKind::Index:
            // The checker has worked out the index, so the constant is printed and args[1] is not
            // looked at.
            return NameOf(*expr.args[0]->symbol) + "[" + std::to_string(expr.index) + "]";
        case ExprKind::List:
            return GlslType(expr.type) + "[" + std::to_string(expr.args.size()) + "](" + Arguments(expr) +
                   ")";
        case ExprKind::Cast:
            break; // removed by the checker
        }
        return "";
    }

    std::string Arguments(const Expr& expr) const
    {
        std::string text;
        for (size_t i = 0; i < expr.args.size(); ++i)
            text += (i ? ", " : "") + Expression(*expr.args[i]);
        return text;
    }

    std::string Call(const Expr& call) const
    {
        if (call.function)
            return call.function->symbol->glslName + "(" + Arguments(call) + ")";
        std::string text;
        // $ and a digit stand for an argument: clamp($0, 0.0, 1.0) with x gives clamp(u_x, 0.0,
        // 1.0). The ++p in the subscript steps from the $ to the digit, and the loop then steps
        // past it.
        for (const char* p = call.intrinsic->glsl; *p; ++p)
        {
            if (*p == '$' && p[1] >= '0' && p[1] <= '9')
                text += Expression(*call.args[static_cast<size_t>(*++p - '0')]);
            else
                text += *p;
        }
        return text;
    }

    std::string Swizzle(const Expr& swizzle) const
    {
        const Expr& base = *swizzle.args[0];
        std::string text = Expression(base);
        // GLSL 3.30 cannot swizzle a scalar: its only component is itself.
        if (base.type.dim == 1)
            return swizzle.components.size() == 1 ? text : GlslType(swizzle.type) + "(" + text + ")";
        // Components are indices, so colour letters come out as xyzw: .bgr prints as .zyx.
        text += ".";
        for (int index : swizzle.components)
            text += kComponents[index];
        return text;
    }

    std::string Binary(const Expr& binary) const
    {
        std::string left = Expression(*binary.args[0]);
        std::string right = Expression(*binary.args[1]);
        // A bool vector can only come from a comparison here, as && and || take scalars and
        // arithmetic on bools gives ints.
        if (binary.type.base == BaseType::Bool && binary.type.dim > 1)
            for (const VectorComparison& comparison : kVectorComparisons)
                if (binary.text == comparison.op)
                    return std::string(comparison.function) + "(" + left + ", " + right + ")";
        return "(" + left + " " + binary.text + " " + right + ")";
    }

    std::string Convert(const Expr& convert) const
    {
        const Expr& operand = *convert.args[0];
        // Literals are converted here rather than by the GLSL compiler.
        if (operand.kind == ExprKind::Literal)
        {
            // The int literal 1 prints as 1.0 when a float is wanted and as vec3(1.0) for a
            // float3, not as float(1).
            std::string literal = LiteralText(operand.number, convert.type.base);
            return convert.type.dim == 1 ? literal : GlslType(convert.type) + "(" + literal + ")";
        }
        return ConvertText(Expression(operand), operand.type, convert.type);
    }

    const CheckedProgram& m_Program;
    std::string m_Out;
};
} // namespace

std::string GlslFloat(double value)
{
    char text[64];
    // The cast comes first so that the shortest text is that of the float, not of the double.
    // to_chars ignores the locale, so the decimal point cannot turn into a comma, and it writes no
    // NUL, hence the end pointer.
    std::to_chars_result r = std::to_chars(text, text + sizeof text, static_cast<float>(value));
    std::string result(text, r.ptr);
    // Without a point or an exponent GLSL would read an int: 2 becomes 2.0, while 1e+05 is a float
    // already.
    if (result.find_first_of(".e") == std::string::npos)
        result += ".0";
    return result;
}

// program must come from a Check that returned, because the entry point is dereferenced without a
// test.
std::string WriteGlsl(const CheckedProgram& program)
{
    return Writer(program).Run();
}
} // namespace hlsl
} // namespace platform
} // namespace bw
