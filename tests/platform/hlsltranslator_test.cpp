#include "platform/d3dx/hlsltranslator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using bw::platform::hlsl::TranslateHlsl;
using bw::platform::hlsl::Translation;

Translation Translate(const std::string& source)
{
    return TranslateHlsl(source.data(), source.size(), "ps_main", "ps_2_0");
}

TEST(HlslTranslator, Smoke)
{
    Translation t = Translate("sampler2D s;\nfloat4 ps_main(float2 uv : TEXCOORD0) : COLOR\n{\n"
                              "    float4 c = tex2D(s, uv);\n    float g = dot(c.rgb, float3(0.299, 0.587, 0.114));\n"
                              "    return float4(g, g, g, c.a);\n}\n");
    EXPECT_TRUE(t.ok) << t.error;
    std::printf("%s\n", t.glsl.c_str());
}
} // namespace
