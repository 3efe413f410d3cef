/*
 * Checks a translator from HLSL pixel shader source to GLSL through TranslateHlsl, whose result
 * holds an ok flag, the GLSL text, an error text and the uniforms with their registers. Two tables
 * drive the bulk of the tests: rows that must translate name a piece of the expected GLSL, and
 * rows that must fail name the complete error with line and column. WithBody wraps short bodies in
 * a fixed shader, so positions and registers in both tables rest on its exact text. The single
 * tests at the end cover bad arguments, register assignment and the end of the source.
 */
#include "platform/d3dx/hlsltranslator.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
using bw::platform::hlsl::TranslateHlsl;
using bw::platform::hlsl::Translation;

// Passes data and size, not a C string, so a source with a NUL byte inside reaches the translator
// whole. Entry point and profile are fixed here; a test that varies them calls TranslateHlsl
// itself.
Translation Translate(const std::string& source)
{
    return TranslateHlsl(source.data(), source.size(), "ps_main", "ps_2_0");
}

// A shader around one body (which starts on line 6, column 1), with a
// sampler and a float (c0), float2 (c1) and float4 (c2) uniform to work on.
std::string WithBody(const std::string& body)
{
    return "sampler2D tex;\nfloat t;\nfloat2 offset;\nfloat4 tint;\n"
           "float4 ps_main(float2 uv : TEXCOORD0, float4 color : COLOR0) : COLOR {\n" +
           body + "\n}\n";
}

// One source that must translate. The name becomes the last part of the test's name, so it must be
// unique in its table and use only letters, digits and underscores.
struct Accepted
{
    const char* name;
    // Owns its text, because WithBody builds the source at startup and returns a temporary.
    std::string source;
    const char* glsl; // a piece the output must hold
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of Accepted. Without it a failure would show the raw bytes of the struct.
void PrintTo(const Accepted& c, std::ostream* os)
{
    *os << c.name;
}

// Carries the parameter only. A type of its own keeps these rows apart from the rejected ones,
// which are checked by a different test body.
class HlslAccepted : public testing::TestWithParam<Accepted>
{
};

TEST_P(HlslAccepted, TranslatesToGlsl)
{
    const Accepted& c = GetParam();
    Translation t = Translate(c.source);
    // Stops on failure, since the checks below would only bury the translator's own message.
    ASSERT_TRUE(t.ok) << t.error;
    // A fragment is enough: the row pins down the construct it is about, while the declarations
    // around it may change without breaking every row.
    EXPECT_NE(t.glsl.find(c.glsl), std::string::npos) << t.glsl;
    // With start 0, rfind can match only at position 0, so the output has to begin with the
    // version line. GLSL allows nothing but white space and comments ahead of it.
    EXPECT_EQ(t.glsl.rfind("#version 330 core\n", 0), 0u);
}

// Names from the source get the prefix u_, and uniforms are read from bw_c by register and cut to
// their width. In WithBody t, offset and tint take registers 0, 1 and 2, so "tint * t +
// float4(offset, 0, 1)" becomes bw_c[2] * bw_c[0].x plus vec4(bw_c[1].xy, 0.0, 1.0). Conversions
// that HLSL makes silently are written out, as in ScalarBroadcast, where 0.5 becomes vec3(0.5).
// IntegerDivision keeps 7 / 2 in integers, which gives 3 and not 3.5.
const Accepted kAccepted[] = {
    {"Greyscale",
     WithBody("float4 c = tex2D(tex, uv);\nfloat g = dot(c.rgb, float3(0.299, 0.587, 0.114));\n"
              "return float4(g, g, g, c.a);"),
     "float u_g = dot(u_c.xyz, vec3(0.299, 0.587, 0.114));"},
    {"UniformsInRegisters", WithBody("return tint * t + float4(offset, 0, 1);"),
     "return ((bw_c[2] * bw_c[0].x) + vec4(bw_c[1].xy, 0.0, 1.0));"},
    {"ExplicitRegisters",
     "float a : register(c5);\nfloat b;\nfloat4 ps_main() : SV_Target { return float4(a, b, 0, 1); }",
     "return vec4(bw_c[5].x, bw_c[0].x, 0.0, 1.0);"},
    {"ColorInput", WithBody("return color * tex2D(tex, uv);"), "return (u_color * texture(bw_tex0, u_uv));"},
    {"EntryInputs", WithBody("return color;"), "bw_out = u_ps_main(bw_uv, bw_color);"},
    {"ShortenedInput", "float4 ps_main(float3 c : COLOR) : COLOR0 { return float4(c, 1); }",
     "bw_out = u_ps_main(bw_color.xyz);"},
    {"ScalarBroadcast", WithBody("float3 c = 0.5;\nreturn float4(c, 1);"), "vec3 u_c = vec3(0.5);"},
    {"VectorTruncation", WithBody("float3 c = tex2D(tex, uv);\nreturn c.rgbr;"),
     "vec3 u_c = texture(bw_tex0, u_uv).xyz;"},
    {"SwizzleWrite", WithBody("float4 c = tint;\nc.rb = c.br;\nc.g *= 2;\nreturn c;"),
     "u_c.y = (u_c.y * 2.0);"},
    {"ScalarSwizzle", WithBody("return t.xxxx;"), "return vec4(bw_c[0].x);"},
    {"Intrinsics",
     WithBody("float4 c = tex2D(tex, uv);\nc.rgb = lerp(c.rgb, 1 - c.rgb, saturate(t));\n"
              "c.r = clamp(c.r, 0.1, 0.9) + min(c.g, c.b) + max(abs(c.r), 0);\n"
              "c.g = frac(floor(c.g * 4) / 4) + sin(t) * cos(t) + pow(c.g, 2.2) + sqrt(length(uv));\n"
              "c.b = step(0.5, c.b) * smoothstep(0.2, 0.8, c.b);\nreturn c;"),
     "mix(u_c.xyz, (1.0 - u_c.xyz), vec3(clamp(bw_c[0].x, 0.0, 1.0)))"},
    {"PowSpelledOut", WithBody("return float4(pow(uv, 2), 0, 1);"), "pow(u_uv, vec2(2.0))"},
    {"IfElse", WithBody("if (uv.x < 0.5)\n    return tint;\nelse if (t > 1)\n    return color;\nreturn 0;"),
     "if ((u_uv.x < 0.5))"},
    {"Ternary", WithBody("return uv.y > t ? tint : color;"), "return ((u_uv.y > bw_c[0].x) ? bw_c[2] : u_color);"},
    {"VectorTernary", WithBody("return tint > 0.5 ? 1 : 0;"),
     "return mix(vec4(0.0), vec4(1.0), greaterThan(bw_c[2], vec4(0.5)));"},
    {"LogicAndNot", WithBody("bool inside = uv.x > 0 && !(uv.y > 1) || false;\nreturn inside ? tint : 0;"),
     "bool u_inside = (((u_uv.x > 0.0) && (!(u_uv.y > 1.0))) || false);"},
    {"BoolInArithmetic", WithBody("float k = (uv.x > 0.5) * 0.25;\nreturn k;"), "float((u_uv.x > 0.5))"},
    {"IntegerDivision", WithBody("int n = 7 / 2;\nreturn n;"), "int u_n = (7 / 2);"},
    {"Casts", WithBody("float3 c = (float3)tint;\nreturn (float4)t + float4(c, (int)1.7);"),
     "vec3 u_c = bw_c[2].xyz;"},
    {"StaticConstants",
     "static const float3 W = float3(0.3, 0.6, 0.1);\nconst float K = 2.0 * W.x;\nstatic float g;\n"
     "float4 ps_main() : COLOR { g = K; return float4(W * g, 1); }",
     "const vec3 u_W = vec3(0.3, 0.6, 0.1);\nconst float u_K = (2.0 * u_W.x);\nfloat u_g = 0.0;"},
    {"HelperFunction",
     "sampler s;\nfloat3 Invert(float3 c) { return 1 - c; }\nvoid Nothing() { return; }\n"
     "float4 Sample(sampler2D from, float2 at) { return tex2D(from, at); }\n"
     "float4 ps_main(in float2 uv : TEXCOORD) : COLOR { Nothing(); return float4(Invert(Sample(s, uv)), 1); }",
     "vec4 u_Sample(sampler2D u_from, vec2 u_at)"},
    {"HalfAndSuffixes", WithBody("half2 h = half2(1.5f, .5h);\nreturn float4(h, 1e-3, 2.);"),
     "vec4(u_h, 0.001, 2.0)"},
    {"NamesGlslReserves", WithBody("float texture = 1, input__value = 2;\nreturn texture + input__value;"),
     "float u_texture = 1.0;"},
    {"CommentsAndCrLf", "// greyscale\r\n/* one\r\n   two */ float4 ps_main() : COLOR\r\n{ return 1; }\r\n",
     "return vec4(1.0);"},
    {"NestedScopes", WithBody("float a = 1;\n{ float a = 2; tint.x; }\nreturn a;"), "float u_a = 2.0;"},
};

// The last argument names each test after its row, as in
// Table/HlslAccepted.TranslatesToGlsl/Greyscale, which a filter can pick out. GoogleTest aborts at
// startup on a duplicate name or one with other characters.
INSTANTIATE_TEST_SUITE_P(Table, HlslAccepted, testing::ValuesIn(kAccepted),
                         [](const testing::TestParamInfo<Accepted>& info) { return info.param.name; });

// The counterpart of Accepted for a source that must fail. The error is compared whole, so a
// change of wording or of position breaks the row.
struct Rejected
{
    const char* name;
    std::string source;
    const char* error; // exact text
};

void PrintTo(const Rejected& c, std::ostream* os)
{
    *os << c.name;
}

class HlslRejected : public testing::TestWithParam<Rejected>
{
};

// A failed translation must leave no partial GLSL, even when the fault shows only at the end of
// the source, as in EndOfFile. The checks are EXPECT, so one run shows the flag, the message and
// leftover output together.
TEST_P(HlslRejected, ReportsLineColumnMessage)
{
    const Rejected& c = GetParam();
    Translation t = Translate(c.source);
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.error, c.error);
    EXPECT_TRUE(t.glsl.empty());
}

// Builds the very deep inputs. In DeepNesting the first parenthesis is in column 8 after "return
// ", so column 107 is the hundredth. In LongChain the operators stand in columns 9, 11, 13 and so
// on, so column 407 is the two-hundredth.
std::string Repeated(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

const Rejected kRejected[] = {
    {"UndeclaredIdentifier", WithBody("return colr;"), "6:8: undeclared identifier 'colr'"},
    {"MissingSemicolon", WithBody("float4 c = tint\nreturn c;"), "7:1: expected ';' but found 'return'"},
    {"EndOfFile", "float4 ps_main() : COLOR { return 1;", "1:37: expected '}' but found end of file"},
    {"WideningConversion", WithBody("float4 c = uv;\nreturn c;"), "6:12: cannot convert from 'float2' to 'float4'"},
    {"BadSwizzle", WithBody("return uv.xyz;"), "6:10: invalid swizzle 'xyz' on 'float2'"},
    {"MixedSwizzle", WithBody("return tint.xg;"), "6:12: invalid swizzle 'xg' on 'float4'"},
    {"RepeatedWriteMask", WithBody("float4 c = 0;\nc.xx = 1;\nreturn c;"),
     "7:2: swizzle 'xx' repeats a component and cannot be assigned to"},
    {"AssignToUniform", WithBody("t = 1;\nreturn tint;"), "6:1: cannot assign to uniform 't'"},
    {"AssignToConst", WithBody("const float k = 1;\nk += 1;\nreturn k;"), "7:1: cannot assign to const 'k'"},
    {"AssignToExpression", WithBody("uv + 1 = 2;\nreturn 0;"), "6:1: cannot assign to this expression"},
    {"WrongArgumentCount", WithBody("return lerp(tint, color);"), "6:8: 'lerp' takes 3 arguments but 2 were given"},
    {"UnknownFunction", WithBody("return mul(tint, 2);"), "6:8: unknown function 'mul'"},
    {"NotAFunction", WithBody("return t(1);"), "6:8: 't' is not a function"},
    {"Tex2DWithoutSampler", WithBody("return tex2D(t, uv);"), "6:14: 'tex2D' needs a sampler as its first argument"},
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
    {"RegisterTaken", "float a : register(c1);\nfloat b : register(c1);\nfloat4 ps_main() : COLOR { return a; }",
     "2:20: register c1 is already used by 'a'"},
    {"UniformInitialValue", "float a = 1;\nfloat4 ps_main() : COLOR { return a; }",
     "1:9: uniform 'a' cannot have an initial value"},
    {"IntUniform", "int n;\nfloat4 ps_main() : COLOR { return n; }",
     "1:5: uniform 'n' must be float, float2, float3 or float4"},
    {"ConstantInitialValue", "float u;\nstatic const float k = u * 2;\nfloat4 ps_main() : COLOR { return k; }",
     "2:24: initial value of 'k' must be a constant expression"},
    {"EntryMissing", "float4 main() : COLOR { return 0; }", "1:1: entry point 'ps_main' not found"},
    {"EntryReturnType", "float3 ps_main() : COLOR { return 0; }", "1:8: entry point 'ps_main' must return float4"},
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
    {"Preprocessor", "#define K 1\nfloat4 ps_main() : COLOR { return K; }",
     "1:1: preprocessor directives are not supported"},
    {"ForLoop", WithBody("for (int i = 0; i < 4; i = i + 1) { }\nreturn 0;"), "6:1: 'for' is not supported"},
    {"Struct", "struct V { float4 c; };", "1:1: 'struct' is not supported"},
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
    {"FunctionAsValue", "float f() { return 1; }\nfloat4 ps_main() : COLOR { return f; }",
     "2:35: function 'f' cannot be used as a value"},
    {"Recursion", "float f(float x) { return f(x); }", "1:27: unknown function 'f'"},
    // 100 parentheses, or a chain of 200 operators, is as deep as it goes.
    {"DeepNesting", WithBody("return " + Repeated("(", 300) + "1" + Repeated(")", 300) + ";"),
     "6:107: nesting is too deep"},
    {"LongChain", WithBody("return 1" + Repeated("+1", 300) + ";"), "6:407: nesting is too deep"},
};

// The prefix Table can be used again because the suite differs; it has to be unique only within
// one suite.
INSTANTIATE_TEST_SUITE_P(Table, HlslRejected, testing::ValuesIn(kRejected),
                         [](const testing::TestParamInfo<Rejected>& info) { return info.param.name; });

// The source is valid, so the errors can come only from the profile or the entry point. They
// concern no place in the text and so carry no line and column. A null entry point is reported,
// not read.
TEST(HlslTranslator, ReportsArgumentErrorsWithoutPosition)
{
    const std::string source = "float4 ps_main() : COLOR { return 0; }";
    EXPECT_EQ(TranslateHlsl(source.data(), source.size(), "ps_main", "ps_3_0").error,
              "profile 'ps_3_0' is not supported (only ps_2_0)");
    EXPECT_EQ(TranslateHlsl(source.data(), source.size(), nullptr, "ps_2_0").error, "no entry point given");
}

// Registers asked for in the source are set aside before the rest are handed out: b holds c0
// although it is declared second, so a gets 1 and c gets 2. The list keeps the order of
// declaration, not of registers.
TEST(HlslTranslator, ListsUniformsWithTheirRegisters)
{
    Translation t = Translate("float a;\nfloat3 b : register(c0);\nfloat2 c;\n"
                              "float4 ps_main() : COLOR { return a + b.x + c.y; }");
    ASSERT_TRUE(t.ok) << t.error;
    // An ASSERT, because the lines below index the list.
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
    // A valid entry function leaves the lack of registers as the only error to report.
    source += "float4 ps_main() : COLOR { return 0; }";
    EXPECT_EQ(Translate(source).error, "33:7: too many constants: 'u32' does not fit in c0 to c31");
}

TEST(HlslTranslator, NulByteEndsTheSource)
{
    // The length is given because a string made from the literal alone would stop at the NUL: 38
    // characters of shader, the NUL and 7 of garbage make 46. If the translator read on to the
    // given size, the word after the NUL would be taken as source.
    const std::string source("float4 ps_main() : COLOR { return 1; }\0garbage", 46);
    EXPECT_TRUE(Translate(source).ok);
}
} // namespace
