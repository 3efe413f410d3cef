// Resolves names, types every expression and makes each implicit conversion
// an explicit Convert node, so that the GLSL writer prints types as they are.
// Also places the uniforms in constant registers, checks the entry point and
// unrolls loops: each run of a loop's body becomes a block of its own in which
// the counter is a constant.
#pragma once

#include "backends/d3d9/d3d9.h"
#include "backends/hlsl/hlslast.h"

#include <deque>
#include <string>
#include <vector>

namespace bw
{
namespace platform
{
namespace hlsl
{
const int kConstantRegisterCount = static_cast<int>(BWPS_CONSTANT_REGISTERS);

enum class SymbolKind
{
    Uniform,
    Sampler,
    GlobalVariable,
    GlobalConstant,
    Local,
    LocalConstant,
    Param,
    Function,
    LoopCounter // one run of an unrolled loop
};

struct Symbol
{
    SymbolKind kind = SymbolKind::Local;
    std::string name;
    Type type;
    std::string glslName;
    int registerIndex = -1;             // Uniform
    const Function* function = nullptr; // Function
    int arraySize = 0;                  // elements of an array; 0 for a single value
    bool hasValue = false;              // a scalar whose value is known while checking
    double value = 0.0;
};

enum class IntrinsicShape
{
    FloatWise,  // float arguments of one shape; result of that shape
    NumberWise, // the same, but int arguments stay int
    Dot,        // float vectors of one shape; scalar result
    Length,     // one float vector; scalar result
    Texture,    // sampler and float2; float4 result
    Clip        // float arguments; no result, a statement of its own
};

struct Intrinsic
{
    const char* name;
    int arity;
    IntrinsicShape shape;
    const char* glsl; // $0, $1, $2 stand for the arguments
};

// One value the entry point reads: the GLSL input and the type it is read as.
struct InputRead
{
    std::string glslName; // "bw_uv" or "bw_color"
    Type sourceType;
    Type readType;
};

// What one entry parameter reads: one input, or one per member of a structure.
struct EntryInput
{
    const StructDef* structure = nullptr;
    std::vector<InputRead> reads;
};

struct Uniform
{
    std::string name;
    Type type;
    int registerIndex;
};

struct CheckedProgram
{
    Program program;
    std::deque<Symbol> symbols; // owns every Symbol the tree points to
    const Function* entry = nullptr;
    std::vector<EntryInput> inputs; // one per entry parameter, in order
    const Field* output = nullptr;  // the colour member of a structure the entry point returns
    std::vector<Uniform> uniforms;  // in declaration order
};

// Throws CompileError at the first error. The program is moved into the result.
CheckedProgram Check(Program program, const std::string& entryName);
} // namespace hlsl
} // namespace platform
} // namespace bw
