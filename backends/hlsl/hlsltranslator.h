// HLSL pixel shader (profile ps_2_0, the subset of 2D full-screen effects)
// to a GLSL 3.30 core fragment shader, with the constants it declares.
#pragma once

#include "backends/hlsl/hlslchecker.h"

#include <cstddef>
#include <string>
#include <vector>

namespace bw
{
namespace platform
{
namespace hlsl
{
struct Translation
{
    bool ok = false;
    std::string glsl;
    // The first error: "line:column: message" for an error in the source, the
    // bare message for a wrong entry or profile argument.
    std::string error;
    std::vector<Uniform> uniforms;
};

// length counts bytes; a NUL byte before it ends the text.
Translation TranslateHlsl(const char* source, size_t length, const char* entry, const char* profile);

// The code CreatePixelShader takes: "BWPS", the version, the GLSL and a NUL.
std::vector<unsigned char> PackCode(const std::string& glsl);
} // namespace hlsl
} // namespace platform
} // namespace bw
