// A scene object that shows a whole animation clip, hit-tested by its
// rectangle or, with use alpha, by the clip's pixels.
#pragma once

#include "anim/clip.h"
#include "quest/sceneobject.h"

namespace qe
{
class CClipObject : public CObject
{
public:
    CClipObject() = default;
    CClipObject(const CClipObject& other) = default;

    ObjectId GetSourceId() const override { return m_Clip.GetId(); }
    void Update() override;
    void Draw(CRenderer* renderer) const override;
    bool IsContains(const FloatVector& point) override;
    void Save(CXmlElement& parent, bool stateOnly) override;
    void Load(const CSettingsGroup* node, bool stateOnly) override;
    CBaseSceneObject* Clone() const override { return new CClipObject(*this); }

    // Stores the id and loads the clip, standing at the end of its longest
    // one-shot animation; the same id again changes nothing.
    void SetClipId(const ObjectId& id);
    const ObjectId& GetClipId() const { return m_ClipId; }
    bw::misc::anim::CClip& GetClip() { return m_Clip; }
    const bw::misc::anim::CClip& GetClip() const { return m_Clip; }
    void Play() { m_Clip.Play(); }
    void Pause() { m_Clip.Pause(); }
    void Stop() { m_Clip.Stop(); }
    void DisableSounds(bool disable);
    bool IsSoundsDisabled() const { return m_SoundsDisabled; }
    void UseAlpha(bool use) { m_UseAlpha = use; }
    bool IsUsingAlpha() const { return m_UseAlpha; }
    float GetClipTime() const;

private:
    bw::misc::anim::CClip m_Clip;
    ObjectId m_ClipId;
    bool m_UseAlpha = false;
    bool m_SoundsDisabled = false;
};

// The longest period of the clip's visible one-shot animation objects; -1
// when there is none, 0 for a null clip.
float GetClipTime(const bw::misc::anim::CClip* clip);
// The clip's pixel test at q, in the clip's view coordinates.
bool IsClipPixelOpaque(const bw::misc::anim::CClip& clip, const FloatVector& q);
} // namespace qe
