/*
 * Converts between absolute points and 0..1 coordinates of a placed polygon, and stretches a
 * location with the help of both conversions.
 */
#include "anim/location.h"

#include "core/geometry.h"

namespace bw
{
namespace misc
{
namespace anim
{
Vector<float> GetAbsPos(const Location& location, const Vector<float>& local)
{
    return Poly4ConvertToAbsPos(location.GetPoly(), local);
}

Vector<float> GetPolyPos(const Location& location, const Vector<float>& point)
{
    return Poly4ConvertToLocalPos(location.GetPoly(), point);
}

Poly4 CentredRect(const Vector<float>& size)
{
    return Poly4FromRect(Rect<float>(-size.X / 2, -size.Y / 2, size.X, size.Y));
}

void ScaleLocation(Location& location, float kx, float ky, uint32_t flags)
{
    // Taken before the contour changes, since the old polygon defines the relative place that is
    // restored below.
    const Vector<float> relative = GetPolyPos(location, location.Pos);
    Vector<float>* c = location.Contour.Points;
    const float w = c[2].X - c[0].X, h = c[2].Y - c[0].Y;
    const float newW = kx * w, newH = ky * h;
    if (flags & ScaleKeepLeft)
        c[1].X = c[2].X = c[0].X + newW;
    else if (flags & ScaleKeepHorizontalCentre)
    {
        // Half the growth goes to each side: edges 0 and 100 with kx 1.5 become -25 and 125.
        c[0].X = c[3].X = c[0].X - (newW - w) / 2;
        c[1].X = c[2].X = c[1].X + (newW - w) / 2;
    }
    else if (flags & ScaleKeepRight)
        c[0].X = c[3].X = c[1].X - newW;
    if (flags & ScaleKeepTop)
        c[2].Y = c[3].Y = c[0].Y + newH;
    else if (flags & ScaleKeepVerticalCentre)
    {
        c[0].Y = c[1].Y = c[0].Y - (newH - h) / 2;
        c[2].Y = c[3].Y = c[2].Y + (newH - h) / 2;
    }
    else if (flags & ScaleKeepBottom)
        c[0].Y = c[1].Y = c[2].Y - newH;
    // The contour is relative to the position, so moving one shifts the other back. At angle 0,
    // edges -50 and 50 about position 0, doubled with the left kept, become -50 and 150; the
    // position moves to 50 and the edges to -100 and 100.
    const Vector<float> moved = GetAbsPos(location, relative);
    const Vector<float> shift = location.Pos - moved;
    for (int i = 0; i < 4; ++i)
        c[i] = c[i] + shift;
    location.Pos = moved;
}
} // namespace anim
} // namespace misc
} // namespace bw
