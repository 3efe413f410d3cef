// A clip object for the timeline tests: it keeps what the timeline sets,
// custom flags included (the drawing objects keep none), and draws nothing.
#pragma once

#include <vector>

#include "anim/clipobject.h"
#include "anim/clipsloader.h"
#include "anim/pathobject.h"

namespace animtest
{
class CProbeObject : public bw::misc::anim::CClipObject
{
public:
    typedef bw::misc::Vector<float> Vec;

    void Draw(bw::graphics::CRenderer*) const override {}
    Vec GetPos() const override { return m_Pos; }
    void DoSetPos(const Vec& pos) override { m_Pos = pos; }
    void SetPoly(const bw::misc::Poly4& poly) override { m_Poly = poly; }
    bw::misc::Poly4 GetPoly() const override { return m_Poly; }
    // Does nothing, so m_Poly keeps the last polygon given to SetPoly even after a reset.
    void ResetPoly() override {}
    void SetAngle(float angle) override { m_Angle = angle; }
    float GetAngle() const override { return m_Angle; }
    void SetColor(const bw::graphics::Color& color) override { m_Color = color; }
    bw::graphics::Color GetColor() const override { return m_Color; }
    void SetAdditiveBlend(bool additive) override { m_Additive = additive; }
    bool IsAdditiveBlend() const override { return m_Additive; }
    int GetFlipFlags() const override { return m_Flip; }
    void SetFlipFlags(int flags) override { m_Flip = flags; }
    int GetCustomFlags() const override { return m_Custom; }
    void SetCustomFlags(int flags) override
    {
        m_Custom = flags;
        // m_Custom holds just the latest value, while the log keeps repeats and order: flags 1
        // then 2 set within one timeline step leave m_Custom at 2 but the log at {1, 2}.
        m_CustomLog.push_back(flags);
    }
    const char* GetType() const override { return "probe"; }
    // The copy takes the log along with the other state, so its log begins with the values set on
    // the source.
    CClipObject* Clone() const override { return new CProbeObject(*this); }

    Vec m_Pos;
    bw::misc::Poly4 m_Poly;
    float m_Angle = 0;
    bw::graphics::Color m_Color;
    bool m_Additive = false;
    int m_Flip = 0, m_Custom = 0;
    std::vector<int> m_CustomLog; // every value set, in order
};

class CPathList : public bw::misc::anim::CClipObject::LoadPathHelper
{
public:
    bw::misc::anim::CPathObject* FindPath(const bw::misc::anim::ClipId& id) const override
    {
        // With duplicate ids the path added first wins; an id that matches none gives null.
        for (bw::misc::anim::CPathObject* path : m_Paths)
            if (path->GetId() == id)
                return path;
        return nullptr;
    }
    // Plain pointers that this class never deletes: whoever adds a path keeps it alive as long as
    // lookups may reach it.
    std::vector<bw::misc::anim::CPathObject*> m_Paths;
};

// The record of object i of a clip in the loaded table.
inline bw::misc::anim::ClipObjectBase Record(const char* clip, int i)
{
    const bw::misc::anim::ClipBody body =
        bw::misc::anim::CClipsLoader::GetInstance()->FindClip(bw::misc::anim::ClipId(clip));
    bw::misc::anim::ClipObjectBase r = body.IsNull() ? bw::misc::anim::ClipObjectBase() : body.FirstRecord();
    // i counts from 0 in table order, so 3 takes three steps to the fourth record. An unknown clip
    // or an index past the end gives a null record, and the walk never steps on from one.
    for (; i > 0 && !r.IsNull(); --i)
        r = body.NextRecord(r);
    return r;
}
} // namespace animtest
