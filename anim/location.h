// Placing points in the placed polygon of a Location (its contour turned by
// its angle and moved by its position), the centred contour of a size, and
// stretching a location about the edges that text-object flags name.
#pragma once

#include <cstdint>

#include "core/geometry.h"

namespace bw
{
namespace misc
{
namespace anim
{
// The point at (u, v), 0..1 across the placed polygon.
Vector<float> GetAbsPos(const Location& location, const Vector<float>& local);
// The (u, v) of a point of the placed polygon; the inverse of GetAbsPos.
Vector<float> GetPolyPos(const Location& location, const Vector<float>& point);
// A rectangle of this size centred on the origin, corners as Poly4FromRect.
Poly4 CentredRect(const Vector<float>& size);

// Anchors of ScaleLocation (text-object flags): the edge or centre that stays.
enum ScaleAnchors : uint32_t
{
    ScaleKeepLeft = 0x0040,
    ScaleKeepHorizontalCentre = 0x0080,
    ScaleKeepRight = 0x0100,
    ScaleKeepTop = 0x0200,
    ScaleKeepVerticalCentre = 0x0400,
    ScaleKeepBottom = 0x0800
};

// Stretches the contour (corner 2 - corner 0 being its size) by kx, ky about
// the anchors in flags (a direction without an anchor keeps its size); the
// position keeps its relative place inside the placed polygon.
void ScaleLocation(Location& location, float kx, float ky, uint32_t flags);
} // namespace anim
} // namespace misc
} // namespace bw
