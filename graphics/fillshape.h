// What a run of triangles in window pixels lets its draw leave out without
// changing a pixel; the batch asks it of the few quads it looks at.
#pragma once

#include "graphics/rendervertex.h"

namespace bw
{
namespace graphics
{
// Every vertex is opaque white: the texel alone is what modulation draws.
bool IsOpaqueWhite(const RenderVertex* vertices, unsigned count);
// Every triangle maps texels onto pixels by a whole shift, for a texture of
// that size: texel centres lie on pixel centres, so that point sampling reads
// what linear filtering does.
bool MapsOneToOne(const RenderVertex* triangles, unsigned count, float textureWidth, float textureHeight);
// The six vertices are two triangles, the halves of one rectangle, and the
// rectangle holds the pixels [0, width) x [0, height).
bool CoversTarget(const RenderVertex* six, float width, float height);
} // namespace graphics
} // namespace bw
