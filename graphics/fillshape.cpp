#include "graphics/fillshape.h"

#include <algorithm>
#include <cmath>

namespace bw
{
namespace graphics
{
namespace
{
// Off by less than this from a whole texel, linear filtering weighs the
// neighbour below what one step of eight bits shows.
const float TexelSlack = 1.0f / 256;

bool NearlyWhole(float value)
{
    return std::fabs(value - std::nearbyint(value)) < TexelSlack;
}

// A vertex at x lies at pixel coordinate x + 0.5 (Direct3D's centres are
// whole), a texel centre at u * width = its index + 0.5.
bool TriangleMapsOneToOne(const RenderVertex* t, float width, float height)
{
    const float shiftU = t[0].u * width - (t[0].x + 0.5f), shiftV = t[0].v * height - (t[0].y + 0.5f);
    if (!NearlyWhole(shiftU) || !NearlyWhole(shiftV))
        return false;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(t[i].u * width - (t[i].x + 0.5f) - shiftU) >= TexelSlack ||
            std::fabs(t[i].v * height - (t[i].y + 0.5f) - shiftV) >= TexelSlack)
            return false;
    return true;
}

// The corner a triangle of rectangle corners leaves out, by the set of the
// corners it has (numbered 0-3 by right and bottom); -1 for any other set.
const int CornerLeftOut[16] = {-1, -1, -1, -1, -1, -1, -1, 3, -1, -1, -1, 2, -1, 1, 0, -1};
} // namespace

bool IsOpaqueWhite(const RenderVertex* vertices, unsigned count)
{
    return std::all_of(vertices, vertices + count, [](const RenderVertex& v) { return v.diffuse == ~0u; });
}

bool MapsOneToOne(const RenderVertex* triangles, unsigned count, float textureWidth, float textureHeight)
{
    for (unsigned t = 0; t + 3 <= count; t += 3)
        if (!TriangleMapsOneToOne(triangles + t, textureWidth, textureHeight))
            return false;
    return true;
}

bool CoversTarget(const RenderVertex* v, float width, float height)
{
    float left = v[0].x, right = v[0].x, top = v[0].y, bottom = v[0].y;
    for (int i = 1; i < 6; ++i)
    {
        left = std::min(left, v[i].x);
        right = std::max(right, v[i].x);
        top = std::min(top, v[i].y);
        bottom = std::max(bottom, v[i].y);
    }
    if (left + 0.5f > 0 || top + 0.5f > 0 || right + 0.5f < width || bottom + 0.5f < height)
        return false;
    int missing[2];
    for (int half = 0; half < 2; ++half)
    {
        unsigned corners = 0;
        for (int i = 0; i < 3; ++i)
        {
            const RenderVertex& c = v[half * 3 + i];
            if ((c.x != left && c.x != right) || (c.y != top && c.y != bottom))
                return false;
            corners |= 1u << ((c.x == right ? 1 : 0) | (c.y == bottom ? 2 : 0));
        }
        missing[half] = CornerLeftOut[corners];
        if (missing[half] < 0)
            return false;
    }
    // Opposite corners left out: the halves meet along one diagonal.
    return missing[0] + missing[1] == 3;
}
} // namespace graphics
} // namespace bw
