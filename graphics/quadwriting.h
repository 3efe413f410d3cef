// How the renderer writes the vertices of a quad, shared by its inline road
// for a sprite like the last (renderer.h) and the rest of it.
#pragma once

#include "core/color.h"
#include "core/geometry.h"
#include "graphics/renderstatestack.h"
#include "graphics/rendervertex.h"
#include "graphics/texturedecl.h"

#include <cstdint>
#include <cstring>

namespace bw
{
namespace graphics
{
namespace quads
{
inline RenderVertex Vertex(float x, float y, uint32_t colour, float u, float v)
{
    return RenderVertex{x, y, 0.0f, 1.0f, colour, 0, u, v};
}

// Writes a rectangle's corners in the order AddQuad takes them.
inline auto QuadCorners(const WindowRectangle& w, uint32_t colour, const UVRect& uv)
{
    return [&w, colour, &uv](RenderVertex* corner)
    {
        corner[0] = Vertex(w.x1, w.y1, colour, uv.u1, uv.v1);
        corner[1] = Vertex(w.x2, w.y1, colour, uv.u2, uv.v1);
        corner[2] = Vertex(w.x1, w.y2, colour, uv.u1, uv.v2);
        corner[3] = Vertex(w.x2, w.y2, colour, uv.u2, uv.v2);
    };
}

// Source pixels times the page's inverse sides.
inline UVRect ScaledUV(const misc::Rect<short>& source, float iw, float ih)
{
    const float x1 = source.X, y1 = source.Y;
    const float x2 = static_cast<float>(source.X + source.Width),
                y2 = static_cast<float>(source.Y + source.Height);
    return UVRect{x1 * iw, y1 * ih, x2 * iw, y2 * ih};
}

// The four channels of a colour as one value.
inline uint64_t ChannelBits(const Color& color)
{
    uint64_t bits;
    static_assert(sizeof(Color) == sizeof(bits), "four 16-bit channels");
    std::memcpy(&bits, &color, sizeof bits);
    return bits;
}
} // namespace quads
} // namespace graphics
} // namespace bw
