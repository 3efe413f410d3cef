// A chain of cubic Bezier segments through anchor points kept in a unit
// square, which a Location maps onto the drawing plane; sampled into arc
// lengths so that a parameter k from 0 to 1 addresses the curve by the
// distance travelled.
#pragma once

#include <vector>

#include "anim/cliptable.h"
#include "core/color.h"
#include "core/geometry.h"

namespace bw
{
namespace graphics
{
class CRenderer;
}

namespace misc
{
namespace anim
{
class CSpline
{
public:
    // Samples per segment between its anchors.
    static const int SampleCount = 15;

    // Closed, no points, the unit square at the origin.
    CSpline();
    // Re-adds the other's points, so that the copy samples its own segments.
    CSpline(const CSpline& other);
    CSpline& operator=(const CSpline& other);

    // Appends a point whose anchor lies in the unit square (else false) and
    // samples the segments it ends.
    bool AddPoint(const PathPoint& point);
    void SetClosed(bool closed);
    bool IsClosed() const { return m_Closed; }

    // The curve point at k (clamped to 0..1); (-1, -1) without segments.
    Vector<float> GetPointAt(float k) const;
    // The parameter of the curve point nearest to point (within the
    // chords of the samples) and the offset from point to it; 0, offset
    // untouched, without segments.
    float GetNearestParameter(const Vector<float>& point, Vector<float>& offset) const;

    const Location& GetLocation() const { return m_Location; }
    // Moves the curve; the lengths keep what they measured before.
    void SetLocation(const Location& location) { m_Location = location; }
    Rect<float> GetBoundingRect() const;
    float GetLength() const { return m_Length; }
    size_t GetPointCount() const { return m_Points.size(); }
    const PathPoint& GetPoint(size_t i) const { return m_Points[i]; }
    size_t GetSegmentCount() const { return m_Segments.size(); }

    // Every segment as 16 lines through its samples; a 4x4 outline at each
    // anchor.
    void DebugDraw(graphics::CRenderer* renderer, const graphics::Color& color) const;

private:
    struct Segment
    {
        size_t from, to;                    // point indices
        Vector<float> samples[SampleCount]; // unit square, t = (i + 1) / 16
        float lengths[SampleCount + 1];     // to sample i + 1; the last: the whole segment
    };

    Vector<float> ToPlane(const Vector<float>& unit) const;
    Vector<float> ToUnit(const Vector<float>& plane) const;
    Vector<float> CurvePoint(const Segment& segment, float t) const;
    // Chord end j of 0..16 in the plane: the start anchor, the samples, the
    // end anchor.
    Vector<float> ChordPoint(const Segment& segment, int j) const;
    void Sample(Segment& segment) const;
    void AppendSegment(size_t from, size_t to);
    void BuildSegmentsForLastPoint();
    void Normalise();
    void SumLengths();

    std::vector<PathPoint> m_Points;
    std::vector<Segment> m_Segments;
    bool m_Closed;
    float m_Length;
    Location m_Location;
};
} // namespace anim
} // namespace misc
} // namespace bw
