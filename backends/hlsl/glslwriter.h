// Prints a checked program as a GLSL 3.30 core fragment shader with the
// device's interface (BWPS_GLSL_INTERFACE): TEXCOORD0 reads bw_uv, COLOR0
// bw_color, the sampler is bw_tex0, register cN is bw_c[N], and the entry
// point's result goes to bw_out.
#pragma once

#include "backends/hlsl/hlslchecker.h"

#include <string>

namespace bw
{
namespace platform
{
namespace hlsl
{
std::string WriteGlsl(const CheckedProgram& program);

// A float as the shortest GLSL literal that reads back as the same float.
std::string GlslFloat(double value);
} // namespace hlsl
} // namespace platform
} // namespace bw
