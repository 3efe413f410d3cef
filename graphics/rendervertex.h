// The one vertex record of all 2D drawing: 32 bytes, the device's vertex
// format D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1.
#pragma once

#include <cstdint>

namespace bw
{
namespace graphics
{
struct RenderVertex
{
    float x, y;        // window pixels, already transformed
    float z, rhw;      // always 0 and 1
    uint32_t diffuse;  // 0xAARRGGBB
    uint32_t specular; // always 0
    float u, v;
};
static_assert(sizeof(RenderVertex) == 32, "the device reads 32-byte vertices");

const uint32_t RenderVertexFVF = 0x1C4;
} // namespace graphics
} // namespace bw
