/*
 * Runs the HLSL to GLSL translator on source strings without a device and checks the text it
 * returns. Two parameterised suites do most of the work: one takes the shared accepted snippets
 * and looks for a piece of GLSL in the result, the other takes the table of rejected sources below
 * and compares the whole error, position included. Both go through Translate, which fixes the
 * entry point and the profile. The plain tests at the end cover what a table row cannot express:
 * bad arguments, the list of uniforms with their registers, the limit on constants, and a NUL
 * inside the source.
 */
#include "backends/hlsl/hlsltranslator.h"
#include "tests/backends/hlslcases.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
using bw::platform::hlsl::TranslateHlsl;
using bw::platform::hlsl::Translation;

// Passes the length along with the pointer, so a NUL inside source reaches the translator; the
// last test depends on that. A source without a function called ps_main fails with the error of
// the EntryMissing row.
Translation Translate(const std::string& source)
{
    return TranslateHlsl(source.data(), source.size(), "ps_main", "ps_2_0");
}

using bwtest::Accepted;
using bwtest::WithBody;

// Empty, as it just ties the parameter type to a suite name. It is separate from HlslRejected
// because the rows have another type and need other checks.
class HlslAccepted : public testing::TestWithParam<Accepted>
{
};

TEST_P(HlslAccepted, TranslatesToGlsl)
{
    const Accepted& c = GetParam();
    Translation t = Translate(c.source);
    // Fatal, so that a failed translation shows its error and not also a search through GLSL that
    // was never made.
    ASSERT_TRUE(t.ok) << t.error;
    // Looks for the expected piece anywhere in the output and prints the whole output on a miss,
    // which shows how the real text differs.
    EXPECT_NE(t.glsl.find(c.glsl), std::string::npos) << t.glsl;
    // Searching backwards from position 0 can match at the start and nowhere else, so the version
    // line must come first.
    EXPECT_EQ(t.glsl.rfind("#version 330 core\n", 0), 0u);
}

// The row's name becomes the last part of the test name. GoogleTest wants these names unique
// within the suite and made of letters, digits and underscores, so a new row in AcceptedHlsl must
// follow that.
INSTANTIATE_TEST_SUITE_P(Table, HlslAccepted, testing::ValuesIn(bwtest::AcceptedHlsl()),
                         [](const testing::TestParamInfo<Accepted>& test) { return test.param.name; });

// One source that must fail, with the message it must give. Most messages start with line and
// column, both counted from 1.
struct Rejected
{
    const char* name;
    // A std::string and not a literal, because many rows put their source together with WithBody,
    // Repeated or a lambda.
    std::string source;
    const char* error; // exact text
};

// GoogleTest finds this by the namespace of Rejected, so it must stay next to the type. Without it
// a failing row would be printed as raw bytes instead of its name.
void PrintTo(const Rejected& c, std::ostream* os)
{
    *os << c.name;
}

class HlslRejected : public testing::TestWithParam<Rejected>
{
};

// The checks are not fatal, so a source that is wrongly accepted shows both its missing error and
// the GLSL it produced. The GLSL must be empty on failure, so no half-finished output reaches a
// caller.
TEST_P(HlslRejected, ReportsLineColumnMessage)
{
    const Rejected& c = GetParam();
    Translation t = Translate(c.source);
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.error, c.error);
    EXPECT_TRUE(t.glsl.empty());
}

// Builds the sources that probe the depth limits; a count of 0 gives an empty string. With 300
// parentheses after "return ", the first is in column 8 and the 100th in column 107, where the
// error is expected. In the chain after "return 1" the operators stand in columns 9, 11 and so on,
// which puts the 200th in column 407.
std::string Repeated(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// Positions follow from the source. In WithBody the body starts at 6:1, so in "return colr;" the
// name after seven characters is at 6:8. Rows without WithBody count from their own first line,
// and an unexpected end is reported one column past the last character: 36 characters give 1:37.
// The table is filled before main runs and calls WithBody from another source file; that works
// because WithBody reads no static object that might not be built yet. Changing spaces or line
// breaks in a source moves the position its error must have.
const Rejected kRejected[] = {
    {"UndeclaredIdentifier", WithBody("return colr;"), "6:8: undeclared identifier 'colr'"},
    {"MissingSemicolon", WithBody("float4 c = tint\nreturn c;"), "7:1: expected ';' but found 'return'"},
    {"EndOfFile", "float4 ps_main() : COLOR { return 1;", "1:37: expected '}' but found end of file"},
    {"WideningConversion", WithBody("float4 c = uv;\nreturn c;"),
     "6:12: cannot convert from 'float2' to 'float4'"},
    {"BadSwizzle", WithBody("return uv.xyz;"), "6:10: invalid swizzle 'xyz' on 'float2'"},
    {"MixedSwizzle", WithBody("return tint.xg;"), "6:12: invalid swizzle 'xg' on 'float4'"},
    {"RepeatedWriteMask", WithBody("float4 c = 0;\nc.xx = 1;\nreturn c;"),
     "7:2: swizzle 'xx' repeats a component and cannot be assigned to"},
    {"AssignToUniform", WithBody("t = 1;\nreturn tint;"), "6:1: cannot assign to uniform 't'"},
    {"AssignToConst", WithBody("const float k = 1;\nk += 1;\nreturn k;"), "7:1: cannot assign to const 'k'"},
    {"AssignToExpression", WithBody("uv + 1 = 2;\nreturn 0;"), "6:1: cannot assign to this expression"},
    {"WrongArgumentCount", WithBody("return lerp(tint, color);"),
     "6:8: 'lerp' takes 3 arguments but 2 were given"},
    {"UnknownFunction", WithBody("return mul(tint, 2);"), "6:8: unknown function 'mul'"},
    {"NotAFunction", WithBody("return t(1);"), "6:8: 't' is not a function"},
    {"Tex2DWithoutSampler", WithBody("return tex2D(t, uv);"),
     "6:14: 'tex2D' needs a sampler as its first argument"},
    {"SamplerInArithmetic", WithBody("return tex + 1;"), "6:12: operator '+' cannot take 'sampler2D'"},
    {"VectorIfCondition", WithBody("if (uv) return 1;\nreturn 0;"), "6:5: 'if' condition must be a scalar"},
    {"VectorLogic", WithBody("return (uv && true) ? 1 : 0;"), "6:12: operator '&&' needs scalar operands"},
    {"ConstructorComponents", WithBody("return float4(uv, 1);"),
     "6:8: constructor 'float4' needs 4 components but got 3"},
    {"Redefinition", WithBody("float a = 1;\nfloat a = 2;\nreturn a;"), "7:7: redefinition of 'a'"},
    {"ParameterRedefinition", WithBody("float uv = 1;\nreturn uv;"), "6:7: redefinition of 'uv'"},
    {"MissingReturnPath", WithBody("if (t > 0) return tint;"),
     "7:1: function 'ps_main' does not return a value on every path"},
    {"ReturnWithoutValue", WithBody("return;"), "6:1: function 'ps_main' must return a value"},
    {"VoidReturnsValue", "void f() { return 1; }\nfloat4 ps_main() : COLOR { return 0; }",
     "1:19: void function 'f' cannot return a value"},
    {"SecondSampler", "sampler2D a;\nsampler2D b;\nfloat4 ps_main() : COLOR { return 0; }",
     "2:11: only one sampler is supported ('a' is already declared)"},
    {"SamplerRegister", "sampler2D a : register(s1);\nfloat4 ps_main() : COLOR { return 0; }",
     "1:24: sampler 'a' must use register s0"},
    {"SamplerState", "sampler2D a = sampler_state { };\nfloat4 ps_main() : COLOR { return 0; }",
     "1:13: sampler states are not supported"},
    {"RegisterOutOfRange", "float a : register(c32);\nfloat4 ps_main() : COLOR { return a; }",
     "1:20: register c32 is out of range (c0 to c31)"},
    {"RegisterTaken",
     "float a : register(c1);\nfloat b : register(c1);\nfloat4 ps_main() : COLOR { return a; }",
     "2:20: register c1 is already used by 'a'"},
    {"UniformInitialValue", "float a = 1;\nfloat4 ps_main() : COLOR { return a; }",
     "1:9: uniform 'a' cannot have an initial value"},
    {"IntUniform", "int n;\nfloat4 ps_main() : COLOR { return n; }",
     "1:5: uniform 'n' must be float, float2, float3 or float4"},
    {"ConstantInitialValue",
     "float u;\nstatic const float k = u * 2;\nfloat4 ps_main() : COLOR { return k; }",
     "2:24: initial value of 'k' must be a constant expression"},
    {"EntryMissing", "float4 main() : COLOR { return 0; }", "1:1: entry point 'ps_main' not found"},
    {"EntryReturnType", "float3 ps_main() : COLOR { return 0; }",
     "1:8: entry point 'ps_main' must return float4"},
    {"EntryNoSemantic", "float4 ps_main() { return 0; }",
     "1:8: entry point 'ps_main' must have the return semantic COLOR0 or SV_Target"},
    {"InputWithoutSemantic", "float4 ps_main(float2 uv) : COLOR { return 0; }",
     "1:23: parameter 'uv' of 'ps_main' needs the semantic TEXCOORD0 or COLOR0"},
    {"InputSemanticUnknown", "float4 ps_main(float2 uv : TEXCOORD1) : COLOR { return 0; }",
     "1:28: semantic 'TEXCOORD1' is not supported"},
    {"InputSemanticTwice", "float4 ps_main(float4 a : COLOR, float4 b : color0) : COLOR { return a; }",
     "1:45: semantic 'COLOR0' is used twice"},
    {"InputWidened", "float4 ps_main(float4 uv : TEXCOORD0) : COLOR { return uv; }",
     "1:23: cannot convert from 'float2' to 'float4'"},
    {"UniformParameter", "float4 ps_main(uniform float k) : COLOR { return k; }",
     "1:16: uniform parameters are not supported"},
    // The preprocessor takes object-like macros only.
    {"Include", "#include \"common.h\"\nfloat4 ps_main() : COLOR { return 0; }",
     "1:1: preprocessor directive '#include' is not supported"},
    {"Conditional", "float4 ps_main() : COLOR {\n  #ifdef K\n  return 0;\n}",
     "2:3: preprocessor directive '#ifdef' is not supported"},
    {"FunctionLikeMacro", "#define F(x) x\nfloat4 ps_main() : COLOR { return 0; }",
     "1:9: function-like macros are not supported"},
    {"MacroWithoutName", "#define\nfloat4 ps_main() : COLOR { return 0; }",
     "1:8: expected a macro name after '#define'"},
    {"Stringizing", "#define S #x\n", "1:11: operator '#' is not supported in macros"},
    {"Pragma", "#pragma warning(disable : 3206)\n", "1:1: preprocessor directive '#pragma' is not supported"},
    {"NotADirective", "# 5\n", "1:3: expected a preprocessor directive after '#'"},
    {"LinesCountedAfterAContinuedDefine", "#define A \\\n  1\nfloat4 ps_main() : COLOR { return colr; }",
     "3:35: undeclared identifier 'colr'"},
    {"HashInsideALine", WithBody("return 1; #define K 2"), "6:11: unexpected character '#'"},
    // A macro is not expanded in itself: X stays a name, and the error is where X is used.
    {"SelfReferentMacro", "#define X X + 1\nfloat4 ps_main() : COLOR {\n    return X; }",
     "3:12: undeclared identifier 'X'"},
    {"MacroExpansionTooLarge",
     []
     {
         // M0 stands for "1+" and the macros after it double it, so M24 would come to 2^24, or
         // 16,777,216 copies. The source itself stays tiny, which means the limit has to act
         // during expansion.
         std::string source = "#define M0 1+\n";
         for (int i = 1; i <= 24; ++i)
             source += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" +
                       std::to_string(i - 1) + "\n";
         // The closing 1 completes the sum, so the size of the expansion is the one thing wrong
         // with this source. M24 follows 34 characters and is reported in column 35.
         return source + "float4 ps_main() : COLOR { return M24 1; }";
     }(),
     "26:35: macro expansion is too large"},
    {"EmptyMacrosDoublingForEver",
     []
     {
         // Here M0 is empty, so the expansion produces no tokens at all. A limit on the length of
         // the result would never be reached, although M40 leads to 2^40 replacements of M0, about
         // 1.1 million million. The work itself has to be counted.
         std::string source = "#define M0\n";
         for (int i = 1; i <= 40; ++i)
             source += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" +
                       std::to_string(i - 1) + "\n";
         // Fully expanded, M40 would vanish and leave the valid body "return 1;". The error at
         // column 28 is that of the macro's use, not of a definition.
         return source + "float4 ps_main() : COLOR { M40 return 1; }";
     }(),
     "42:28: macro expansion is too large"},
    // Loops must unroll: a constant start, condition and step, and no more than 256 runs.
    {"LoopBoundFromUniform", WithBody("for (int i = 0; i < t; i++) { }\nreturn 0;"),
     "6:17: loop condition must be a constant expression so that the loop can be unrolled"},
    {"LoopStartFromUniform", WithBody("for (float f = t; f < 1; f++) { }\nreturn 0;"),
     "6:16: start of loop counter 'f' must be a constant expression so that the loop can be unrolled"},
    {"LoopStepFromInput", WithBody("for (float f = 0; f < 1; f += uv.x) { }\nreturn 0;"),
     "6:26: loop step must be a constant expression so that the loop can be unrolled"},
    {"LoopTooLong", WithBody("for (int i = 0; i < 1000; i++) { }\nreturn 0;"),
     "6:1: loop runs more than 256 times and cannot be unrolled"},
    {"LoopNeverEnds", WithBody("for (int i = 0; i < 4; i--) { }\nreturn 0;"),
     "6:1: loop runs more than 256 times and cannot be unrolled"},
    {"LoopTooMuchCode",
     WithBody("float s = 0;\nfor (int y = 0; y < 200; y++)\n  for (int x = 0; x < 200; x++)\n    s += x * "
              "y;\nreturn s;"),
     "8:3: loops unroll to too much code"},
    {"LoopWritesItsCounter", WithBody("for (int i = 0; i < 4; i++) { i = 2; }\nreturn 0;"),
     "6:31: cannot assign to loop counter 'i'"},
    {"LoopStepsAnotherVariable", WithBody("int j = 0;\nfor (int i = 0; i < 4; j++) { }\nreturn 0;"),
     "7:25: loop step must change its counter 'i'"},
    {"LoopWithoutCounter", WithBody("int i = 0;\nfor (; i < 4; i++) { }\nreturn 0;"),
     "7:1: loop must start by setting its counter"},
    {"LoopWithoutCondition", WithBody("for (int i = 0; ; i++) { }\nreturn 0;"),
     "6:17: a loop needs a condition"},
    {"LoopVectorCounter", WithBody("for (float2 v = 0; v.x < 1; v += 1) { }\nreturn 0;"),
     "6:13: loop counter 'v' must be int or float"},
    {"LoopCounterIsConst", WithBody("const int k = 0;\nfor (k = 0; k < 2; k++) { }\nreturn 0;"),
     "7:6: cannot assign to const 'k'"},
    {"LoopCounterOutOfScope", WithBody("for (int i = 0; i < 2; i++) { }\nreturn i;"),
     "7:8: undeclared identifier 'i'"},
    {"LoopBodyErrorWhenItNeverRuns", WithBody("for (int i = 0; i < 0; i++) { return colr; }\nreturn 0;"),
     "6:38: undeclared identifier 'colr'"},
    {"Break", WithBody("for (int i = 0; i < 2; i++) { break; }\nreturn 0;"),
     "6:31: 'break' is not supported"},
    {"While", WithBody("while (t > 0) { }\nreturn 0;"), "6:1: 'while' is not supported"},
    {"IncrementInExpression", WithBody("int i = 0;\nint j = ++i;\nreturn j;"),
     "7:9: operator '++' is only supported as a statement"},
    // Arrays: static const ones, with constant indices in range.
    {"UniformArray", "float4 offsets[4];\nfloat4 ps_main() : COLOR { return 0; }",
     "1:15: arrays of this kind are not supported"},
    {"StaticArrayNotConst", "static float W[2] = {1, 2};\nfloat4 ps_main() : COLOR { return 0; }",
     "1:15: arrays of this kind are not supported"},
    {"LocalArrayNotConst", WithBody("float w[2] = {1, 2};\nreturn 0;"),
     "6:8: arrays of this kind are not supported"},
    {"TwoDimensionalArray", "static const float W[2][2] = {1, 2, 3, 4};",
     "1:24: arrays of this kind are not supported"},
    {"ArrayParameter", "float f(float w[2]) { return w[0]; }", "1:16: arrays of this kind are not supported"},
    {"ArrayMember", "struct S { float w[2]; };", "1:19: arrays of this kind are not supported"},
    {"StructArray", "struct S { float a; };\nstatic const S W[1] = {1};",
     "2:17: arrays of this kind are not supported"},
    {"ArrayIndexOutOfRange",
     "static const float W[3] = {1, 2, 3};\nfloat4 ps_main() : COLOR { return W[3]; }",
     "2:37: array index 3 is out of range for 'W' (0 to 2)"},
    {"ArrayIndexInLoopOutOfRange",
     "static const float W[3] = {1, 2, 3};\nfloat4 ps_main() : COLOR { float s = 0;\n"
     "for (int i = 0; i <= 3; i++) s += W[i];\nreturn s; }",
     "3:37: array index 3 is out of range for 'W' (0 to 2)"},
    {"ArrayIndexNotConstant",
     "static const float W[3] = {1, 2, 3};\nfloat t;\nfloat4 ps_main() : COLOR { return W[t]; }",
     "3:37: array index must be a constant expression"},
    {"ArrayWithoutIndex", "static const float W[1] = {1};\nfloat4 ps_main() : COLOR { return W; }",
     "2:35: array 'W' can only be used with an index"},
    {"IndexNotAnArray", WithBody("return tint[0];"), "6:12: 'tint' is not an array"},
    {"IndexAnExpression", WithBody("return (tint + 1)[0];"), "6:18: only named arrays can be indexed"},
    {"ArrayTooFewValues", "static const float2 W[2] = {1, 2, 3};",
     "1:28: initial value of 'W' needs 4 components but got 3"},
    {"ArrayValuesSplitAnElement", "static const float2 W[2] = {1, float2(2, 3), 4};",
     "1:32: initial values of 'W' do not split into 'float2' elements"},
    {"UnsizedArrayUneven", "static const float2 W[] = {1, 2, 3};",
     "1:27: initial value of 'W' does not fill whole 'float2' elements"},
    {"ArrayWithoutList", "static const float W[2] = 1;",
     "1:27: initial value of array 'W' must be a list in braces"},
    {"ArrayWithoutValue", "static const float W[2];", "1:20: array 'W' needs an initial value"},
    {"ArraySizeNotLiteral", "static const float W[t] = {1};",
     "1:22: array size must be a positive integer literal"},
    {"ArrayTooLarge", "static const float W[1000] = {1};",
     "1:22: array 'W' is too large (at most 256 elements)"},
    {"ListForOneValue", WithBody("float4 c = {1, 2, 3, 4};\nreturn c;"),
     "6:12: a list of initial values needs an array"},
    // clip and discard.
    {"ClipAsAValue", WithBody("return clip(t);"), "6:8: cannot convert from 'void' to 'float4'"},
    {"ClipOfSampler", WithBody("clip(tex);\nreturn 0;"), "6:6: 'clip' cannot take 'sampler2D'"},
    // Structures: members with input semantics in, one colour member out.
    {"StructWithoutMember", "struct S { };", "1:8: structure 'S' has no members"},
    {"StructRedefined", "struct S { float a; };\nstruct S { float b; };", "2:8: redefinition of 'S'"},
    {"StructMemberRedefined", "struct S { float a; float a; };", "1:27: redefinition of 'a'"},
    {"NestedStruct", "struct A { float a; };\nstruct B { A inner; };",
     "2:12: structure members cannot be 'A'"},
    {"StructNoSuchMember",
     "struct In { float2 uv : TEXCOORD0; };\nfloat4 ps_main(In i) : COLOR { return i.uvv.x; }",
     "2:40: 'In' has no member 'uvv'"},
    {"StructInputWithoutSemantic", "struct In { float2 uv; };\nfloat4 ps_main(In i) : COLOR { return 0; }",
     "1:20: member 'uv' of 'In' needs the semantic TEXCOORD0 or COLOR0"},
    {"StructInputSemanticTwice",
     "struct In { float2 uv : TEXCOORD0; };\nfloat4 ps_main(In i, float2 t : TEXCOORD) : COLOR { return 0; }",
     "2:33: semantic 'TEXCOORD0' is used twice"},
    {"StructParameterWithSemantic",
     "struct In { float2 uv : TEXCOORD0; };\nfloat4 ps_main(In i : TEXCOORD0) : COLOR { return 0; }",
     "2:23: structure parameter 'i' takes no semantic"},
    {"StructOutputDepth",
     "struct Out { float4 c : COLOR0; float d : DEPTH; };\nOut ps_main() { return (Out)0; }",
     "1:43: member 'd' of 'Out' must have the semantic COLOR0 or SV_Target"},
    {"StructOutputFloat3", "struct Out { float3 c : COLOR0; };\nOut ps_main() { return (Out)0; }",
     "1:21: member 'c' of 'Out' must be float4"},
    {"StructOutputWithSemantic",
     "struct Out { float4 c : COLOR0; };\nOut ps_main() : COLOR { return (Out)0; }",
     "2:17: entry point 'ps_main' returns a structure and takes no semantic"},
    {"StructCastFromUniform",
     "struct Out { float4 c : COLOR0; };\nfloat t;\nOut ps_main() { return (Out)t; }",
     "3:29: only a constant number can be cast to structure 'Out'"},
    {"StructConstructor", "struct S { float a; };\nfloat4 ps_main() : COLOR { S s = S(1); return s.a; }",
     "2:34: cannot construct 'S'"},
    {"StructInArithmetic", "struct S { float a; };\nfloat4 ps_main() : COLOR { S s = (S)0; return s + 1; }",
     "2:49: operator '+' cannot take 'S'"},
    {"StructToVector", "struct S { float a; };\nfloat4 ps_main() : COLOR { S s = (S)0; return s; }",
     "2:47: cannot convert from 'S' to 'float4'"},
    {"StructUniform", "struct S { float a; };\nS s;\nfloat4 ps_main() : COLOR { return 0; }",
     "2:3: uniform 's' must be float, float2, float3 or float4"},
    {"Modulo", WithBody("return t % 2;"), "6:10: operator '%' is not supported"},
    {"ShiftNotLess", WithBody("return t << 2;"), "6:10: operator '<<' is not supported"},
    {"UnexpectedCharacter", WithBody("return t @ 2;"), "6:10: unexpected character '@'"},
    {"ControlCharacter", WithBody("return t \x01 2;"), "6:10: unexpected character (0x01)"},
    {"UnterminatedComment", WithBody("/* return 0;"), "6:1: unterminated comment"},
    {"BadNumber", WithBody("return 0x10;"), "6:8: invalid number '0x10'"},
    {"FloatOutOfRange", WithBody("return 1e39;"), "6:8: floating-point constant out of range"},
    {"IntOutOfRange", WithBody("return 2147483648;"), "6:8: integer constant out of range"},
    {"UnknownType", WithBody("float4x4 m;\nreturn 0;"), "6:1: unknown type 'float4x4'"},
    {"UnknownGlobalType", "texture t;", "1:1: unknown type 'texture'"},
    {"KeywordAsName", WithBody("float if = 1;\nreturn 0;"), "6:7: expected an identifier but found 'if'"},
    {"LocalSampler", WithBody("sampler2D s;\nreturn 0;"), "6:1: local variables cannot be 'sampler2D'"},
    {"VoidVariable", "void v;", "1:6: variable 'v' cannot be void"},
    {"SamplerResult", "sampler2D s;\nsampler2D f() { return s; }",
     "2:11: function 'f' cannot return a sampler"},
    {"FunctionAsValue", "float f() { return 1; }\nfloat4 ps_main() : COLOR { return f; }",
     "2:35: function 'f' cannot be used as a value"},
    {"Recursion", "float f(float x) { return f(x); }", "1:27: unknown function 'f'"},
    // 100 parentheses, or a chain of 200 operators, is as deep as it goes.
    {"DeepNesting", WithBody("return " + Repeated("(", 300) + "1" + Repeated(")", 300) + ";"),
     "6:107: nesting is too deep"},
    {"LongChain", WithBody("return 1" + Repeated("+1", 300) + ";"), "6:407: nesting is too deep"},
};

// Gives tests such as Table/HlslRejected.ReportsLineColumnMessage/Break, so a single row can be
// picked with a filter. The prefix Table may be used twice because the suites differ.
INSTANTIATE_TEST_SUITE_P(Table, HlslRejected, testing::ValuesIn(kRejected),
                         [](const testing::TestParamInfo<Rejected>& test) { return test.param.name; });

// The source is valid, so the arguments alone cause these failures. They belong to no place in the
// source, and the message therefore carries no line or column.
TEST(HlslTranslator, ReportsArgumentErrorsWithoutPosition)
{
    const std::string source = "float4 ps_main() : COLOR { return 0; }";
    EXPECT_EQ(TranslateHlsl(source.data(), source.size(), "ps_main", "ps_3_0").error,
              "profile 'ps_3_0' is not supported (only ps_2_0)");
    // A null entry point must be reported as an error and not read as a string.
    EXPECT_EQ(TranslateHlsl(source.data(), source.size(), nullptr, "ps_2_0").error, "no entry point given");
}

// The list keeps the order of declaration, while the registers do not follow it. b asks for c0 and
// gets it although a comes first; a then takes the first free register, c1, and c takes c2.
// Explicit registers must thus be known before the others are handed out.
TEST(HlslTranslator, ListsUniformsWithTheirRegisters)
{
    Translation t = Translate("float a;\nfloat3 b : register(c0);\nfloat2 c;\n"
                              "float4 ps_main() : COLOR { return a + b.x + c.y; }");
    ASSERT_TRUE(t.ok) << t.error;
    // Fatal, because the lines below index three entries.
    ASSERT_EQ(t.uniforms.size(), 3u);
    EXPECT_EQ(t.uniforms[0].name, "a");
    EXPECT_EQ(t.uniforms[0].registerIndex, 1);
    EXPECT_EQ(t.uniforms[1].name, "b");
    EXPECT_EQ(t.uniforms[1].registerIndex, 0);
    EXPECT_EQ(t.uniforms[2].name, "c");
    EXPECT_EQ(t.uniforms[2].registerIndex, 2);
}

TEST(HlslTranslator, ThirtyThreeUniformsDoNotFit)
{
    std::string source;
    for (int i = 0; i < 33; ++i)
        source += "float u" + std::to_string(i) + ";\n";
    // The body uses none of the uniforms, so the limit applies to those declared and not to those
    // read.
    source += "float4 ps_main() : COLOR { return 0; }";
    EXPECT_EQ(Translate(source).error, "33:7: too many constants: 'u32' does not fit in c0 to c31");
}

// The size handed over still covers the bytes after the NUL, so the translator itself must stop
// there. Translating on would run into a stray word behind a complete function.
TEST(HlslTranslator, NulByteEndsTheSource)
{
    // The length is given because a string built from the pointer alone would already end at the
    // NUL. The shader has 38 characters, and the NUL and the seven letters after it make 46; a
    // change to the text needs a new count.
    const std::string source("float4 ps_main() : COLOR { return 1; }\0garbage", 46);
    EXPECT_TRUE(Translate(source).ok);
}
} // namespace
