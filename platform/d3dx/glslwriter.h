// Prints a checked program as a GLSL 3.30 core fragment shader with the
// device's interface: in bw_uv (TEXCOORD0), in bw_color (COLOR0), uniform
// bw_tex0 (stage 0), uniform bw_c[32] (c0..c31), out bw_out.
#pragma once

#include "platform/d3dx/hlslchecker.h"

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
