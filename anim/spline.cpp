/*
 * Keeps anchors and control points in unit coordinates and maps them through m_Location to the
 * plane, where curve points and distances are computed. AddPoint and SetClosed keep the segments
 * in step with the points, and Sample fills a segment's table of samples and running lengths.
 * GetPointAt and GetNearestParameter walk these tables to turn arc length into a curve point and
 * back. On a closed spline with segments the last one is the closing one, from the last point to
 * the first, and the code that extends or opens the curve relies on that place.
 */
#include "anim/spline.h"

#include <algorithm>
#include <cmath>

#include "anim/location.h"
#include "graphics/renderer.h"

namespace bw
{
namespace misc
{
namespace anim
{
namespace
{
// Belongs to SampleCount: 15 samples at t = 1/16 to 15/16 cut a segment into 16 steps.
const float kStep = 1.0f / 16;

float Distance(const Vector<float>& a, const Vector<float>& b)
{
    const float dx = a.X - b.X, dy = a.Y - b.Y;
    return std::sqrt(dx * dx + dy * dy);
}

bool IsUnit(float v)
{
    return v >= 0 && v <= 1; // false for NaN
}

Location UnitSquare()
{
    return Location(
        Poly4(Vector<float>(0, 0), Vector<float>(1, 0), Vector<float>(1, 1), Vector<float>(0, 1)));
}
} // namespace

CSpline::CSpline() : m_Closed(true), m_Length(0), m_Location(UnitSquare()) {}

CSpline::CSpline(const CSpline& other) : CSpline()
{
    *this = other;
}

// The closed flag and the location go first, because AddPoint reads both: the flag decides on the
// closing segment, the location gives the plane in which lengths are measured. From the second
// point on SumLengths replaces the copied m_Length.
CSpline& CSpline::operator=(const CSpline& other)
{
    if (this == &other)
        return *this;
    m_Points.clear();
    m_Segments.clear();
    m_Closed = other.m_Closed;
    m_Length = other.m_Length;
    m_Location = other.m_Location;
    for (const PathPoint& p : other.m_Points)
        AddPoint(p);
    return *this;
}

Vector<float> CSpline::ToPlane(const Vector<float>& unit) const
{
    return GetAbsPos(m_Location, unit);
}

Vector<float> CSpline::ToUnit(const Vector<float>& plane) const
{
    return GetPolyPos(m_Location, plane);
}

Vector<float> CSpline::CurvePoint(const Segment& s, float t) const
{
    const PathPoint& a = m_Points[s.from];
    const PathPoint& b = m_Points[s.to];
    return GetBezierPos(ToPlane(a.A), ToPlane(b.A), ToPlane(a.P1), ToPlane(b.P2), t);
}

Vector<float> CSpline::ChordPoint(const Segment& s, int j) const
{
    if (j == 0)
        return ToPlane(m_Points[s.from].A);
    if (j > SampleCount)
        return ToPlane(m_Points[s.to].A);
    return ToPlane(s.samples[j - 1]);
}

// Lengths are running sums of straight chords: lengths[0] reaches the first sample, lengths[14]
// the fifteenth, and lengths[15] adds the chord to the end anchor.
void CSpline::Sample(Segment& s) const
{
    Vector<float> previous = ToPlane(m_Points[s.from].A);
    float length = 0;
    for (int i = 1; i <= SampleCount; ++i)
    {
        const Vector<float> point = CurvePoint(s, i * kStep);
        length += Distance(point, previous);
        previous = point;
        // Kept in unit coordinates, so the samples move with the curve when SetLocation changes
        // the mapping.
        s.samples[i - 1] = ToUnit(point);
        s.lengths[i - 1] = length;
    }
    s.lengths[SampleCount] = length + Distance(ToPlane(m_Points[s.to].A), previous);
}

void CSpline::AppendSegment(size_t from, size_t to)
{
    Segment s;
    s.from = from;
    s.to = to;
    Sample(s);
    m_Segments.push_back(s);
}

void CSpline::SumLengths()
{
    m_Length = 0;
    for (const Segment& s : m_Segments)
        m_Length += s.lengths[SampleCount];
}

bool CSpline::AddPoint(const PathPoint& point)
{
    // Just the anchor has to lie in the unit square; the control points P1 and P2 may lie outside
    // it.
    if (!IsUnit(point.A.X) || !IsUnit(point.A.Y))
        return false;
    m_Points.push_back(point);
    if (m_Points.size() >= 2)
    {
        BuildSegmentsForLastPoint();
        SumLengths();
    }
    return true;
}

// With points 0 and 1 a closed spline has the segments 0-1 and 1-0. Adding point 2 takes 1-0 away
// and appends 1-2 and 2-0, so the closing segment stays last.
void CSpline::BuildSegmentsForLastPoint()
{
    const size_t last = m_Points.size() - 1;
    if (m_Closed && !m_Segments.empty())
        m_Segments.pop_back();
    AppendSegment(last - 1, last);
    if (m_Closed)
        AppendSegment(last, 0);
}

void CSpline::SetClosed(bool closed)
{
    if (m_Closed && !closed)
    {
        if (!m_Segments.empty())
        {
            m_Segments.pop_back();
            Normalise();
        }
    }
    else if (!m_Closed && closed && m_Points.size() >= 2)
    {
        AppendSegment(m_Points.size() - 1, 0);
        Normalise();
    }
    m_Closed = closed;
}

// Refits the unit square to the curve's bounding rectangle without moving the curve in the plane.
// For a rectangle from X 10 with width 20, an anchor at plane X 15 gets the unit X 0.25.
void CSpline::Normalise()
{
    const Rect<float> r = GetBoundingRect();
    if (std::fabs(r.Width) < 0.001f || std::fabs(r.Height) < 0.001f)
        return;
    auto toUnit = [&](Vector<float>& v)
    {
        const Vector<float> p = ToPlane(v);
        v = Vector<float>((p.X - r.X) / r.Width, (p.Y - r.Y) / r.Height);
    };
    // The points are converted before m_Location changes, since toUnit still maps them through the
    // old location.
    for (PathPoint& p : m_Points)
    {
        toUnit(p.A);
        toUnit(p.P1);
        toUnit(p.P2);
    }
    const Vector<float> centre(r.X + r.Width / 2, r.Y + r.Height / 2);
    m_Location.Pos = centre;
    m_Location.Contour = Poly4(Vector<float>(r.X, r.Y) - centre, Vector<float>(r.X + r.Width, r.Y) - centre,
                               Vector<float>(r.X + r.Width, r.Y + r.Height) - centre,
                               Vector<float>(r.X, r.Y + r.Height) - centre);
    m_Location.Angle = 0;
    // The stored samples are unit coordinates of the old square, so they have to be taken anew.
    for (Segment& s : m_Segments)
        Sample(s);
    SumLengths();
}

// Spans the anchors of the segments and their samples, not the control points. A single point
// gives a rectangle of no size at its anchor.
Rect<float> CSpline::GetBoundingRect() const
{
    if (m_Points.empty())
        return Rect<float>();
    const Vector<float> first = ToPlane(m_Points[0].A);
    float left = first.X, top = first.Y, right = first.X, bottom = first.Y;
    auto add = [&](const Vector<float>& p)
    {
        left = std::min(left, p.X);
        top = std::min(top, p.Y);
        right = std::max(right, p.X);
        bottom = std::max(bottom, p.Y);
    };
    for (const Segment& s : m_Segments)
        for (int j = 0; j <= SampleCount + 1; ++j)
            add(ChordPoint(s, j));
    return Rect<float>(left, top, right - left, bottom - top);
}

Vector<float> CSpline::GetPointAt(float k) const
{
    // Written as a negation so that NaN becomes 0 too.
    if (!(k >= 0))
        k = 0;
    k = std::min(k, 1.0f);
    // With segments of length 60 and 40 and k 0.75 the target is 75, which leaves 15 in the second
    // segment. If its lengths grow by 2.5 a step, i stops at 5, the fraction is 1 and t is 6/16.
    const float target = m_Length * k;
    float before = 0;
    for (const Segment& s : m_Segments)
    {
        if (before + s.lengths[SampleCount] >= target)
        {
            int i = 0;
            while (i < SampleCount && target - before > s.lengths[i] + 0.001f)
                ++i;
            const float start = i ? s.lengths[i - 1] : 0;
            const float span = s.lengths[i] - start;
            // A step of no length (all anchors in one point) is its start.
            const float fraction = span > 0 ? (target - before - start) / span : 0;
            return CurvePoint(s, std::max(0.0f, std::min(1.0f, (fraction + i) * kStep)));
        }
        before += s.lengths[SampleCount];
    }
    return Vector<float>(-1, -1);
}

float CSpline::GetNearestParameter(const Vector<float>& point, Vector<float>& offset) const
{
    if (m_Segments.empty())
        return 0;
    const Vector<float> start = ChordPoint(m_Segments[0], 0);
    // Starting from the first anchor sets offset before the search; the strict comparison below
    // keeps the earlier of two equally near points.
    float best = Distance(start, point);
    offset = start - point;
    float along = 0; // arc length to the nearest point
    float before = 0;
    for (const Segment& s : m_Segments)
    {
        for (int i = 0; i <= SampleCount; ++i)
        {
            const Vector<float> a = ChordPoint(s, i);
            const Vector<float> c = GetNearestSegmentPos(a, ChordPoint(s, i + 1), point);
            const float d = Distance(c, point);
            if (d < best)
            {
                best = d;
                offset = c - point;
                // The way into this chord, plus the way to its start, plus the segments before: 1
                // + 9 + 60 is 70, or parameter 0.7 on a curve of length 100.
                along = Distance(c, a) + (i ? s.lengths[i - 1] : 0) + before;
            }
        }
        before += s.lengths[SampleCount];
    }
    // A curve of no length has its every point at 0.
    return m_Length > 0 ? along / m_Length : 0;
}

void CSpline::DebugDraw(graphics::CRenderer* renderer, const graphics::Color& color) const
{
    for (const Segment& s : m_Segments)
        for (int i = 0; i <= SampleCount; ++i)
            renderer->RenderLine(ChordPoint(s, i), ChordPoint(s, i + 1), color);
    for (const PathPoint& p : m_Points)
    {
        const Vector<float> a = ToPlane(p.A);
        renderer->RenderRect(Rect<float>(a.X - 2, a.Y - 2, 4, 4), color);
    }
}
} // namespace anim
} // namespace misc
} // namespace bw
