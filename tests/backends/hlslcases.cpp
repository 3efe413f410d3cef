/*
 * Supplies HLSL sources as constant strings, as strings built around a given body, and as a table
 * that pairs each source with a piece of the GLSL expected from it. The translator's tests take
 * the table's rows as parameters and search the output for that piece, while the device tests
 * compile the same rows and draw the named effects. The table's rows mostly go through WithBody,
 * whose fixed first lines decide the registers and positions that expected texts mention. A change
 * to a shared source or to that frame therefore has to be matched in the tests that quote its
 * output or its errors.
 */
#include "tests/backends/hlslcases.h"

namespace bwtest
{
// The order of the uniforms fixes their registers, so the tables can expect bw_c[0].x for t,
// bw_c[1].xy for offset and bw_c[2] for tint. Moving a declaration or adding a line breaks those
// texts and the "6:" positions of the error table.
std::string WithBody(const std::string& body)
{
    // The line break after body puts the closing brace on a line of its own: a one-line body that
    // lacks a return is reported at 7:1.
    return "sampler2D tex;\nfloat t;\nfloat2 offset;\nfloat4 tint;\n"
           "float4 ps_main(float2 uv : TEXCOORD0, float4 color : COLOR0) : COLOR {\n" +
           body + "\n}\n";
}

const char kGreyscale[] = "sampler2D image : register(s0);\n"
                          "float amount;\n"
                          "float4 ps_main(float2 uv : TEXCOORD0) : COLOR0\n"
                          "{\n"
                          "    float4 c = tex2D(image, uv);\n"
                          "    float grey = dot(c.rgb, float3(0.299, 0.587, 0.114));\n"
                          "    return float4(lerp(c.rgb, grey, amount), c.a);\n"
                          "}\n";

// texel must be set to one over the texture's width before drawing. At 0 all three taps read the
// same texel and, as the weights add up to 1, the picture stays unchanged.
const char kBlurByHand[] =
    "sampler2D image;\n"
    "float texel;\n"
    "float4 ps_main(float2 uv : TEXCOORD0) : COLOR0\n"
    "{\n"
    "    return 0.25 * tex2D(image, uv - float2(texel, 0)) + 0.5 * tex2D(image, uv) +\n"
    "           0.25 * tex2D(image, uv + float2(texel, 0));\n"
    "}\n";

// The offset (i - 1) * texel runs through -texel, 0 and +texel while W[i] gives the matching
// weight, so the sum equals that of kBlurByHand. The cast from 0 clears o first, because += reads
// the colour before writing it.
const char kBlurWithLoop[] =
    "#define TAPS 3\n"
    "sampler2D image;\n"
    "float texel;\n"
    "static const float W[TAPS] = {0.25, 0.5, 0.25};\n"
    "struct PS_IN { float2 uv : TEXCOORD0; };\n"
    "struct PS_OUT { float4 colour : COLOR0; };\n"
    "PS_OUT ps_main(PS_IN input)\n"
    "{\n"
    "    PS_OUT o = (PS_OUT)0;\n"
    "    for (int i = 0; i < TAPS; i++)\n"
    "        o.colour += W[i] * tex2D(image, input.uv + float2((i - 1) * texel, 0));\n"
    "    return o;\n"
    "}\n";

// Both inputs come as parameters. Alpha is always 1, whatever the texel holds.
const char kInvert[] = "sampler2D image;\n"
                       "float4 ps_main(float2 uv : TEXCOORD0, float4 colour : COLOR0) : COLOR0\n"
                       "{\n"
                       "    return float4(1 - tex2D(image, uv).bgr * colour.rgb, 1);\n"
                       "}\n";

// The members stand in the opposite order to kInvert's parameters, so the inputs must be matched
// by semantic and not by position. COLOR and TEXCOORD without a number mean index 0.
const char kInvertWithStructures[] =
    "sampler2D image;\n"
    "struct In { float4 colour : COLOR; float2 uv : TEXCOORD; };\n"
    "struct Out { float4 c : SV_Target; };\n"
    "float3 Invert(In i) { return 1 - tex2D(image, i.uv).bgr * i.colour.rgb; }\n"
    "Out ps_main(In i)\n"
    "{\n"
    "    Out o;\n"
    "    o.c = float4(Invert(i), 1);\n"
    "    return o;\n"
    "}\n";

// body is pasted in as statements and must leave c in place for the return after it. Drop shows
// that a discard inside a helper ends the whole pixel and not just the call.
std::string AlphaTestEffect(const std::string& body)
{
    return "sampler2D image;\n"
           "void Drop(float alpha) { if (alpha < 0.5) discard; }\n"
           "float4 ps_main(float2 uv : TEXCOORD0) : COLOR0\n"
           "{\n"
           "    float4 c = tex2D(image, uv);\n    " +
           body + "\n    return c;\n}\n";
}

// The table is built on the first call and lives until the program ends, so the reference stays
// good for all callers.
const std::vector<Accepted>& AcceptedHlsl()
{
    // A row holds a test name, a source and GLSL that must occur in the output letter for letter,
    // spaces and line breaks included. Names take u_ in front and uniforms become bw_c[register]:
    // with a at c5, an unplaced b gets the first free register, c0. Loops are written out run by
    // run, so i < 3 ends in a block with u_i = 2. A counter declared before its loop keeps its
    // final value: from 1 in steps of 2 up to 4 it runs at 1 and 3 and leaves 5.
    static const std::vector<Accepted> kAccepted = {
        {"Greyscale",
         WithBody("float4 c = tex2D(tex, uv);\nfloat g = dot(c.rgb, float3(0.299, 0.587, 0.114));\n"
                  "return float4(g, g, g, c.a);"),
         "float u_g = dot(u_c.xyz, vec3(0.299, 0.587, 0.114));"},
        {"UniformsInRegisters", WithBody("return tint * t + float4(offset, 0, 1);"),
         "return ((bw_c[2] * bw_c[0].x) + vec4(bw_c[1].xy, 0.0, 1.0));"},
        {"ExplicitRegisters",
         "float a : register(c5);\nfloat b;\nfloat4 ps_main() : SV_Target { return float4(a, b, 0, 1); }",
         "return vec4(bw_c[5].x, bw_c[0].x, 0.0, 1.0);"},
        {"ColorInput", WithBody("return color * tex2D(tex, uv);"),
         "return (u_color * texture(bw_tex0, u_uv));"},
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
        {"IfElse",
         WithBody("if (uv.x < 0.5)\n    return tint;\nelse if (t > 1)\n    return color;\nreturn 0;"),
         "if ((u_uv.x < 0.5))"},
        {"Ternary", WithBody("return uv.y > t ? tint : color;"),
         "return ((u_uv.y > bw_c[0].x) ? bw_c[2] : u_color);"},
        {"VectorTernary", WithBody("return tint > 0.5 ? 1 : 0;"),
         "return mix(vec4(0.0), vec4(1.0), greaterThan(bw_c[2], vec4(0.5)));"},
        {"LogicAndNot",
         WithBody("bool inside = uv.x > 0 && !(uv.y > 1) || false;\nreturn inside ? tint : 0;"),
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
         "float4 ps_main(in float2 uv : TEXCOORD) : COLOR { Nothing(); return float4(Invert(Sample(s, uv)), "
         "1); }",
         "vec4 u_Sample(sampler2D u_from, vec2 u_at)"},
        {"HalfAndSuffixes", WithBody("half2 h = half2(1.5f, .5h);\nreturn float4(h, 1e-3, 2.);"),
         "vec4(u_h, 0.001, 2.0)"},
        {"NamesGlslReserves",
         WithBody("float texture = 1, input__value = 2;\nreturn texture + input__value;"),
         "float u_texture = 1.0;"},
        {"CommentsAndCrLf",
         "// greyscale\r\n/* one\r\n   two */ float4 ps_main() : COLOR\r\n{ return 1; }\r\n",
         "return vec4(1.0);"},
        {"NestedScopes", WithBody("float a = 1;\n{ float a = 2; tint.x; }\nreturn a;"), "float u_a = 2.0;"},
        {"ObjectMacros",
         "#define STRENGTH 0.5\n  #  define SCALED (STRENGTH * k) // a comment\n#define LONG \\\n  2\n#\n"
         "static const float k = LONG;\nfloat4 ps_main() : COLOR { return SCALED; }",
         "return vec4((0.5 * u_k));"},
        {"MacroNamesAMacroDefinedLater", "#define A B\n#define B 3\nfloat4 ps_main() : COLOR { return A; }",
         "return vec4(3.0);"},
        {"LoopUnrolled",
         WithBody("float4 s = 0;\nfor (int i = 0; i < 3; i++)\n    s += tint * i;\nreturn s;"),
         "{\n            int u_i = 2;\n            u_s = (u_s + (bw_c[2] * float(u_i)));\n        }\n    }\n "
         "   return u_s;"},
        {"LoopCounterDeclaredBefore",
         WithBody("int i = 7;\nfloat s = 0;\nfor (i = 1; i <= 4; i += 2) { s += i; }\nreturn s + i;"),
         "            int u_i = 3;\n            {\n                u_s = (u_s + float(u_i));\n            "
         "}\n        }\n        u_i = 5;"},
        {"LoopCounterIsAParameter",
         "float Sum(int i) { float s = 0; for (i = 0; i < 3; i++) s += i; return s + i; }\n"
         "float4 ps_main() : COLOR { return Sum(9); }",
         "    u_i = 3;\n"},
        {"LoopFloatCounterDown",
         WithBody("float s = 0;\nfor (float f = 1; f > 0; f -= 0.25) s += f;\nreturn s;"),
         "float u_f = 0.25;"},
        {"LoopNestedWithMacroBounds",
         "#define N 2\nstatic const int M = N + 1;\nfloat4 ps_main() : COLOR {\nfloat s = 0;\n"
         "for (int y = 0; y < N; ++y)\n    for (int x = M; x > 0; --x)\n        s += x * 10 + y;\nreturn "
         "s;\n}",
         "int u_x = 1;"},
        {"LoopThatNeverRuns", WithBody("for (int i = 0; i < 0; i++) return 1;\nreturn 0;"),
         "return vec4(0.0);"},
        {"LoopReturnsOnEveryPath", WithBody("for (int i = 0; i < 2; i++) return tint;"), "return bw_c[2];"},
        {"StaticConstArrays",
         "static const float W[3] = {0.25, 0.5, 0.25};\nconst float2 O[] = {{-1, 0}, float2(2, 0), 3, "
         "-0.5};\n"
         "float4 ps_main() : COLOR { return W[1] + O[2].y; }",
         "const float u_W[3] = float[3](0.25, 0.5, 0.25);\n"
         "const vec2 u_O[3] = vec2[3](vec2(float((-1)), 0.0), vec2(2.0, 0.0), vec2(3.0, (-0.5)));"},
        {"ArrayIndexedByCounter",
         WithBody(
             "static const float W[] = {1, 2, 4};\nfloat s = 0;\nfor (int i = 0; i < 3; i++) s += W[2 - i];\n"
             "return s;"),
         "u_s = (u_s + u_W[0]);"},
        {"LocalConstArray", WithBody("const int3 K[2] = {1, 2, 3, 4, 5, 6};\nreturn K[1].z;"),
         "ivec3 u_K[2] = ivec3[2](ivec3(1, 2, 3), ivec3(4, 5, 6));"},
        {"Discard", WithBody("float4 c = tex2D(tex, uv);\nif (c.a < 0.5)\n    discard;\nreturn c;"),
         "    {\n        discard;\n    }"},
        {"ClipScalarAndVector", WithBody("clip(t - 0.5);\nclip(uv);\nreturn 1;"),
         "if (((bw_c[0].x - 0.5) < 0.0))\n        discard;\n    if (any(lessThan(u_uv, vec2(0.0))))\n        "
         "discard;"},
        {"StructInputAndOutput",
         "sampler2D s;\nstruct PS_IN { float2 uv : TEXCOORD0; float4 tint : COLOR0; };\n"
         "struct PS_OUT { float4 colour : COLOR0; };\n"
         "PS_OUT ps_main(PS_IN input) { PS_OUT o; o.colour = tex2D(s, input.uv) * input.tint; return o; }",
         "bw_out = u_ps_main(u_PS_IN(bw_uv, bw_color)).u_colour;"},
        {"StructMembersShortenedAndMixed",
         "struct In { float3 rgb : COLOR; };\n"
         "float4 ps_main(In i, float2 uv : TEXCOORD) : SV_Target { return float4(i.rgb.bgr, uv.x); }",
         "bw_out = u_ps_main(u_In(bw_color.xyz), bw_uv);"},
        {"StructCastAndHelper",
         "struct Out { float4 c : SV_Target; };\nstruct Pair { float a, b; int n; };\nstatic Pair g;\n"
         "Pair Make(float a) { Pair p = (Pair)0; p.a = a; p.b = g.b; return p; }\n"
         "Out ps_main() { Out o = (Out)0.5; o.c.r = Make(1).a; return o; }",
         "u_Pair u_g = u_Pair(0.0, 0.0, 0);"},
    };
    return kAccepted;
}
} // namespace bwtest
