// The syntax tree of the HLSL pixel-shader subset: types, expressions,
// statements and top-level declarations. The parser builds it, the checker
// types it (inserting every implicit conversion as a node), the GLSL writer
// prints it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace bw
{
namespace platform
{
namespace hlsl
{
enum class BaseType
{
    Void,
    Bool,
    Int,
    Float,
    Sampler,
    Struct
};

struct StructDef;

// A scalar (dim 1) or vector (dim 2..4); void, sampler and structure have dim 1.
struct Type
{
    BaseType base = BaseType::Void;
    int dim = 1;
    const StructDef* structure = nullptr; // Struct

    bool operator==(const Type& other) const
    {
        return base == other.base && dim == other.dim && structure == other.structure;
    }
    bool operator!=(const Type& other) const { return !(*this == other); }
    bool IsNumeric() const
    {
        return base == BaseType::Bool || base == BaseType::Int || base == BaseType::Float;
    }
};

// 1-based line and column (in bytes) of a token in the source.
struct SourcePos
{
    int line = 1;
    int column = 1;
};

struct Symbol;
struct Intrinsic;
struct Function;

enum class ExprKind
{
    Literal,   // number or true/false
    Name,      // variable reference
    Call,      // user function or intrinsic
    Construct, // float3(a, b)
    Cast,      // (float3)a
    Swizzle,   // a.xyz; a structure's member until checked
    Member,    // a.field, made by the checker
    Index,     // a[i]
    List,      // { a, b, c }: an array's initial value
    Unary,     // -a, +a, !a
    Binary,    // a + b, a < b, a && b
    Select,    // c ? a : b
    Convert    // implicit conversion, made explicit by the checker
};

struct Expr
{
    ExprKind kind = ExprKind::Literal;
    SourcePos pos;    // the operator, name or literal
    SourcePos start;  // the first token of the whole expression
    Type type;        // the written type (Construct, Cast, Literal) until checked
    std::string text; // name, operator or swizzle letters as written
    double number = 0.0;
    std::vector<std::unique_ptr<Expr>> args;
    int depth = 1; // height of the subtree, bounded by the parser

    // Filled in by the checker.
    const Symbol* symbol = nullptr;       // Name
    const Intrinsic* intrinsic = nullptr; // Call of a built-in
    const Function* function = nullptr;   // Call of a user function
    std::vector<int> components;          // Swizzle: indices 0..3
    const struct Field* field = nullptr;  // Member
    int index = 0;                        // Index: the constant index
};

enum class StmtKind
{
    Block,
    Declare,
    Assign,
    Expression,
    If,
    Return,
    For, // unrolled by the checker into blocks
    Discard
};

struct VarDecl
{
    std::string name;
    SourcePos pos;
    Type type;
    int arraySize = 0; // elements of an array; 0 for a single value
    SourcePos arrayPos;
    bool isConst = false;
    std::unique_ptr<Expr> init;
    const Symbol* symbol = nullptr;
};

struct Stmt
{
    StmtKind kind = StmtKind::Block;
    SourcePos pos;
    std::vector<std::unique_ptr<Stmt>> body; // Block: statements; If: then [, else]
    std::vector<VarDecl> vars;               // Declare
    std::unique_ptr<Expr> target;            // Assign
    std::string op;                          // Assign: "=", "+=", ...
    std::unique_ptr<Expr> value;      // Assign, Expression, Return (may be null), If and For (condition)
    std::unique_ptr<Stmt> init, step; // For; body[0] is its body
};

struct Param
{
    std::string name;
    SourcePos pos;
    Type type;
    std::string semantic; // empty when none is written
    SourcePos semanticPos;
    const Symbol* symbol = nullptr;
};

struct Function
{
    std::string name;
    SourcePos pos;
    Type returnType;
    std::string returnSemantic;
    SourcePos returnSemanticPos;
    std::vector<Param> params;
    std::unique_ptr<Stmt> body;
    SourcePos endPos; // the closing brace
    const Symbol* symbol = nullptr;
};

struct Field
{
    std::string name;
    SourcePos pos;
    Type type;
    std::string semantic; // empty when none is written
    SourcePos semanticPos;
    std::string glslName; // filled in by the checker
};

struct StructDef
{
    std::string name;
    SourcePos pos;
    std::vector<Field> fields;
    std::string glslName; // filled in by the checker
};

enum class GlobalKind
{
    Uniform,  // a constant register, set by the application
    Sampler,  // the texture of stage 0
    Variable, // static: private to the shader
};

struct Global
{
    GlobalKind kind = GlobalKind::Uniform;
    VarDecl var;
    char registerClass = 0; // 'c' or 's' when a register is written
    int registerIndex = -1;
    SourcePos registerPos;
};

// One top-level item, in source order: a global, a function or a structure.
struct TopLevel
{
    std::unique_ptr<Global> global;
    std::unique_ptr<Function> function;
    std::unique_ptr<StructDef> structure;
};

struct Program
{
    std::vector<TopLevel> items;
};

// "float3", "bool", "sampler2D", "void", a structure's name.
std::string TypeName(const Type& type);
// The type a type keyword names ("half3" is float3); false for other words.
bool FindTypeName(const std::string& name, Type* type);
} // namespace hlsl
} // namespace platform
} // namespace bw
