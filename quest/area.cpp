/*
 * Models a closed polygon from an ordered list of points and answers geometric questions about it:
 * containment, nearest point, nearest crossing. The edge-based queries and Draw walk the outline
 * through ForEachEdge and collect their result in captured variables. The order of the points is
 * the outline, so inserting, removing and loading have to keep it. GetNearestPointOnBorder relies
 * on IsContains to keep its edge answers inside the area.
 */
#include "quest/area.h"

#include "core/settings.h"
#include "core/xmlwriter.h"
#include "graphics/renderer.h"
#include "quest/childlist.h"
#include "quest/questxml.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qe
{
using bw::misc::GetOrthogonalPos;
using bw::misc::GetSegmentsIntersect;
using bw::misc::IsPosBetween;

namespace
{
float Distance(const FloatVector& a, const FloatVector& b)
{
    // Taken in double, so that squaring large coordinates neither overflows nor loses digits
    // before the root.
    const double dx = double(a.X) - b.X, dy = double(a.Y) - b.Y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}
} // namespace

// Passes each edge's first point with both end positions; a visitor that returns true ends the
// walk. The index wraps, so three points give the edges 0-1, 1-2 and 2-0, a single point gives an
// edge to itself and an empty list gives none.
template <class Visit> void CArea::ForEachEdge(Visit visit) const
{
    const size_t n = m_Points.size();
    for (size_t i = 0; i < n; ++i)
        if (visit(m_Points[i].get(), m_Points[i]->GetPos(), m_Points[(i + 1) % n]->GetPos()))
            return;
}

// The mean of the corners, not the centre of the surface: extra points on one side pull it that
// way.
FloatVector CArea::GetPos() const
{
    if (m_Points.empty())
        return FloatVector();
    FloatVector sum;
    for (const AreaPointPtrT& point : m_Points)
        sum = sum + point->GetPos();
    return sum / float(m_Points.size());
}

CBaseSceneObject* CArea::Clone() const
{
    CArea* copy = new CArea(*this);
    // The copied list still refers to this area's points; without new ones, moving a corner of the
    // copy would move it here too.
    for (AreaPointPtrT& point : copy->m_Points)
        point = new CAreaPoint(point->GetPos());
    return copy;
}

void CArea::InsertPoint(const AreaPointPtrT& point, const CAreaPoint* after)
{
    if (RefusedAsEmpty(point.get(), "CArea::InsertPoint"))
        return;
    InsertBehind(m_Points, point, after);
}

void CArea::RemovePoint(const CAreaPoint* point)
{
    auto at = FindEntry(m_Points, point);
    // A point that is not in the list is ignored.
    if (at != m_Points.end())
        m_Points.erase(at);
}

bool CArea::IsContains(const FloatVector& pt)
{
    if (m_Points.size() < 3)
        return false;
    // Counts the outline's crossings with a level line on both sides of the point. In a square
    // from 0, 0 to 10, 10 the point 5, 5 has one on each side and is inside; 15, 5 has two on the
    // left and none on the right and is outside.
    const FloatVector left(pt.X - 10000, pt.Y), right(pt.X + 10000, pt.Y);
    int leftCount = 0, rightCount = 0;
    bool onOutline = false;
    // The corner before the first edge is the last one, as the outline is closed.
    FloatVector previous = m_Points.back()->GetPos();
    ForEachEdge(
        [&](const CAreaPoint*, const FloatVector& c, const FloatVector& n)
        {
            FloatVector x;
            bool counted = false;
            if (c.Y == pt.Y && n.Y == pt.Y)
                counted = false;
            else if (c.Y == pt.Y)
            {
                x = c;
                // A corner at the point's height counts only where the outline passes through the
                // line. For a point at height 5, corner heights 0, 5, 10 give -5 * 5 < 0 and count
                // once; 0, 5, 0 give 25, a tip that only touches.
                counted = (previous.Y - pt.Y) * (n.Y - pt.Y) < 0;
            }
            else if (n.Y == pt.Y)
                counted = false; // the crossing at n is the next edge's vertex
            else
                counted = GetSegmentsIntersect(left, right, c, n, x);
            previous = c;
            if (!counted)
                return false;
            // A crossing at the point itself means it lies on the outline, which counts as
            // contained and ends the walk.
            if (x.X == pt.X)
                return onOutline = true;
            ++(x.X < pt.X ? leftCount : rightCount);
            return false;
        });
    return onOutline || (leftCount % 2 == 1 && rightCount % 2 == 1);
}

// The flag tells what was found: false with a point is that corner, true with a point is the edge
// that starts there, and false with null is nothing within NearDistance.
std::pair<bool, CAreaPoint*> CArea::GetNearestPoint(const FloatVector& pos) const
{
    std::pair<bool, CAreaPoint*> answer(false, nullptr);
    CAreaPoint* candidate = nullptr;
    ForEachEdge(
        [&](CAreaPoint* point, const FloatVector& p, const FloatVector& n)
        {
            if (Distance(pos, p) < NearDistance)
            {
                answer = std::make_pair(false, point);
                return true;
            }
            // An edge found in the previous step waits until its end corner has been tested above,
            // so a near corner wins over the edge leading to it.
            if (candidate)
            {
                answer = std::make_pair(true, candidate);
                return true;
            }
            const FloatVector f = GetOrthogonalPos(p, n, pos);
            const float edge = Distance(n, p);
            // The foot lies within the edge only if it is nearer to both ends than the edge is
            // long: on an edge from 0 to 100, a foot at 120 is 120 from the start and is refused.
            if (edge > Distance(n, f) && edge > Distance(p, f) && Distance(pos, f) < NearDistance)
                candidate = point;
            return false;
        });
    // Reached when the candidate is the last edge; its end is the first point, which the walk
    // tested at the start.
    if (!answer.second && candidate)
        answer = std::make_pair(true, candidate);
    return answer;
}

bool CArea::GetNearestPointOnBorder(const FloatVector& pos, FloatVector& out)
{
    // A negative distance means that nothing has been found yet.
    float best = -1;
    bool found = false;
    ForEachEdge(
        [&](const CAreaPoint*, const FloatVector& p, const FloatVector& n)
        {
            // Corners are taken as they are, without the containment test that feet on an edge go
            // through.
            const float d = Distance(pos, p);
            if (best < 0 || best > d)
            {
                out = p;
                best = d;
                found = true;
            }
            const FloatVector f = GetOrthogonalPos(p, n, pos);
            const float df = Distance(pos, f);
            if (!IsPosBetween(f, p, n) || !(best < 0 || best > df))
                return false;
            // The foot is cut to whole coordinates, which can move it off the edge and out of the
            // area, so it has to be tested again.
            const FloatVector foot(std::trunc(f.X), std::trunc(f.Y));
            if (IsContains(foot))
            {
                out = foot;
                best = df;
                found = true;
                return false;
            }
            // Tries the eight neighbours 3 units away and takes the first one inside: a foot of
            // 10.7, 4.2 becomes 10, 4 and then 7, 1, next 7, 4, next 7, 7. If none is inside, the
            // edge adds no answer.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                {
                    const FloatVector nudged(foot.X + 3 * dx, foot.Y + 3 * dy);
                    if ((dx || dy) && IsContains(nudged))
                    {
                        out = nudged;
                        // Keeps the distance to the exact foot and not to the shifted point, so
                        // edges are compared by where they really run.
                        best = df;
                        found = true;
                        return false;
                    }
                }
            return false;
        });
    return found;
}

// Of all crossings of a-b with the outline, gives the one nearest to ref, which need not lie on
// a-b. Without a crossing, out stays as it was.
bool CArea::GetNearestIntersect(const FloatVector& a, const FloatVector& b, const FloatVector& ref,
                                FloatVector& out) const
{
    float best = -1;
    bool found = false;
    ForEachEdge(
        [&](const CAreaPoint*, const FloatVector& p, const FloatVector& n)
        {
            FloatVector x;
            if (GetSegmentsIntersect(a, b, p, n, x))
            {
                const float d = Distance(x, ref);
                if (best < 0 || best > d)
                {
                    out = x;
                    best = d;
                    found = true;
                }
            }
            return false;
        });
    return found;
}

bool CArea::PointIsNearToContour(const FloatVector& pos) const
{
    // Tests the corners only: a point on the middle of a long edge is not near.
    for (const AreaPointPtrT& point : m_Points)
        if (Distance(pos, point->GetPos()) < NearDistance)
            return true;
    return false;
}

void CArea::Draw(CRenderer* renderer) const
{
    renderer->PushState();
    const Color yellow(255, 255, 0, 255), white;
    ForEachEdge(
        [&](const CAreaPoint*, const FloatVector& p, const FloatVector& n)
        {
            renderer->RenderLine(p, n, yellow);
            // Marks the start of each edge with a 6 x 6 square; as every point starts one edge,
            // each corner gets its mark.
            renderer->RenderFilledPoly4(
                bw::misc::Poly4(FloatVector(p.X - 3, p.Y - 3), FloatVector(p.X + 3, p.Y - 3),
                                FloatVector(p.X + 3, p.Y + 3), FloatVector(p.X - 3, p.Y + 3)),
                white);
            return false;
        });
    renderer->PopState();
}

void CArea::Save(CXmlElement& parent, bool stateOnly)
{
    CXmlElement element(parent, "area");
    SaveBase(element, stateOnly);
    // The points are left out of a state-only save, and Load leaves them alone in the same case.
    if (!stateOnly)
        for (const AreaPointPtrT& point : m_Points)
        {
            CXmlElement child(element, "point");
            child.Attr("offset", bw::misc::XmlFormatVector(point->GetPos()));
            child.Flush();
        }
    element.Flush();
}

void CArea::Load(const CSettingsGroup* node, bool stateOnly)
{
    if (!node)
        return;
    CBaseSceneObject::Load(node, stateOnly);
    if (stateOnly)
        return;
    // Without this, loading into an area that already has points would append to its outline.
    m_Points.clear();
    // The order of the "point" children becomes the outline; children with other names are
    // skipped.
    for (const CSettingsGroup* child = node->GetFirstChildRef(); child; child = child->GetNextSiblingRef())
        if (std::strcmp(child->GetId().c_str(), "point") == 0)
            m_Points.push_back(new CAreaPoint(xml::Vector(child, "offset", FloatVector())));
}
} // namespace qe
