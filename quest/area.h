// An area: an invisible, clickable polygon of a scene (a doorway, a path to
// another scene), closed from its last point back to its first, with the
// geometric queries the editor and the scripts use to edit its outline.
#pragma once

#include "quest/sceneobject.h"

#include <utility>
#include <vector>

namespace qe
{
class CAreaPoint : public bw::misc::CRefCountedObj
{
public:
    CAreaPoint() = default;
    explicit CAreaPoint(const FloatVector& pos) : m_Pos(pos) {}
    FloatVector GetPos() const { return m_Pos; }
    void SetPos(const FloatVector& pos) { m_Pos = pos; }

private:
    FloatVector m_Pos;
};

typedef boost::intrusive_ptr<CAreaPoint> AreaPointPtrT;

class CArea : public CSceneObject
{
public:
    typedef std::vector<AreaPointPtrT> PointList;
    // Vertices and edges nearer than this count as near.
    static constexpr float NearDistance = 6;

    CArea() = default;
    CArea(const CArea& other) = default;

    // The average of the points.
    FloatVector GetPos() const override;
    void Draw(CRenderer* renderer) const override;
    // Crossings of a horizontal line on both sides; a point on a vertical
    // edge is inside, on a horizontal one outside.
    bool IsContains(const FloatVector& point) override;
    void Save(CXmlElement& parent, bool stateOnly) override;
    void Load(const CSettingsGroup* node, bool stateOnly) override;
    CBaseSceneObject* Clone() const override;

    const PointList& GetPoints() const { return m_Points; }
    unsigned EnumPoints() const { return static_cast<unsigned>(m_Points.size()); }
    void InsertPoint(const AreaPointPtrT& point, const CAreaPoint* after);
    void RemovePoint(const CAreaPoint* point);
    // (false, vertex) near a vertex; (true, edge start) near an edge;
    // (false, null) near nothing.
    std::pair<bool, CAreaPoint*> GetNearestPoint(const FloatVector& pos) const;
    bool GetNearestPointOnBorder(const FloatVector& pos, FloatVector& out);
    bool GetNearestIntersect(const FloatVector& a, const FloatVector& b, const FloatVector& ref,
                             FloatVector& out) const;
    bool PointIsNearToContour(const FloatVector& pos) const;
    void UpdatePosition() {}

private:
    // visit(point, its position, the next position) for every edge in order,
    // the last point joining the first; stops when visit answers true.
    template <class Visit> void ForEachEdge(Visit visit) const;

    PointList m_Points;
};
} // namespace qe
