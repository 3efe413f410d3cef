/*
 * Keeps position, contour and angle in the spline's Location alone, so the three setters read the
 * whole Location, change one member and write it back. Hit tests and drawing go to the spline as
 * well.
 */
#include "anim/pathobject.h"

#include <cfloat>

namespace bw
{
namespace misc
{
namespace anim
{
void CPathObject::Draw(graphics::CRenderer* renderer) const
{
    if (IsVisible())
        m_Spline.DebugDraw(renderer, graphics::Color(255, 255, 0, 255));
}

void CPathObject::DoSetPos(const Vector<float>& pos)
{
    Location location = m_Spline.GetLocation();
    location.Pos = pos;
    m_Spline.SetLocation(location);
}

void CPathObject::SetPoly(const Poly4& poly)
{
    Location location = m_Spline.GetLocation();
    location.Contour = poly;
    m_Spline.SetLocation(location);
}

void CPathObject::SetAngle(float angle)
{
    Location location = m_Spline.GetLocation();
    location.Angle = angle;
    m_Spline.SetLocation(location);
}

bool CPathObject::IsContains(const Vector<float>& point) const
{
    // Without segments nothing is near.
    Vector<float> offset(FLT_MAX, FLT_MAX);
    m_Spline.GetNearestParameter(point, offset);
    // In double even FLT_MAX squared stays finite. The bound is 3 squared: an offset of (2, 2)
    // gives 8 and hits.
    return double(offset.X) * offset.X + double(offset.Y) * offset.Y <= 9.0;
}

void CPathObject::Load(const ClipObjectBase& record, const LoadPathHelper& paths)
{
    m_Spline = CSpline();
    CClipObject::Load(record, paths);
    // Set while the spline is empty, where it changes just the flag; opening it after the points
    // would drop a segment and normalise.
    m_Spline.SetClosed(record.IsClosed());
    for (unsigned i = 0; i < record.PathPointCount(); ++i)
        m_Spline.AddPoint(record.GetPathPoint(i));
}
} // namespace anim
} // namespace misc
} // namespace bw
