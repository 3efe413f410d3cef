// The clip object of record type 4: another clip shown inside this one. Its
// shape, colour, flips and additive flag are the embedded clip's; its
// timeline operations run on itself and then on the embedded clip.
#pragma once

#include "anim/clip.h"
#include "anim/clipobject.h"

namespace bw
{
namespace misc
{
namespace anim
{
class CClipViewObject : public CClipObject
{
public:
    CClipViewObject() = default;
    // Loads the clip with a reset.
    explicit CClipViewObject(const ClipId& id);
    CClipViewObject(const CClipViewObject& other) = default;

    void Draw(graphics::CRenderer* renderer) const override;
    void Update() override { m_Clip.Update(); }
    ClipId GetResourceId() const override { return m_ClipId; }
    Vector<float> GetPos() const override { return m_Clip.GetPos(); }
    void DoSetPos(const Vector<float>& pos) override { m_Clip.SetPos(pos); }
    // The size of corners 0 and 2, mirrored or not.
    void SetPoly(const Poly4& poly) override;
    Poly4 GetPoly() const override;
    void ResetPoly() override;
    float GetAngle() const override { return m_Clip.GetAngle(); }
    void SetAngle(float angle) override { m_Clip.SetAngle(angle); }
    graphics::Color GetColor() const override { return m_Clip.GetColor(); }
    void SetColor(const graphics::Color& color) override { m_Clip.SetColor(color); }
    void SetAdditiveBlend(bool additive) override { m_Clip.m_Additive = additive; }
    bool IsAdditiveBlend() const override { return m_Clip.m_Additive; }
    int GetFlipFlags() const override { return m_Clip.m_FlipFlags; }
    void SetFlipFlags(int flags) override { m_Clip.m_FlipFlags = flags; }
    void AddFlipFlags(int flags) override { m_Clip.m_FlipFlags |= flags; }
    void RemFlipFlags(int flags) override { m_Clip.m_FlipFlags &= ~flags; }
    int GetCustomFlags() const override { return 0; }
    void SetCustomFlags(int) override {}
    void Reload() override { m_Clip.Reload(); }
    void Load(const ClipObjectBase& record, const LoadPathHelper& paths) override;
    const char* GetType() const override { return "clip"; }
    CClipObject* Clone() const override { return new CClipViewObject(*this); }
    void DisableSounds(bool disable) override;
    void StopAllSounds() override;
    void SetTime(int ms, bool apply) override;
    void MoveTime(int ms, bool apply) override;
    void Play() override;
    void Pause() override;
    void Stop() override;

    // Shows another clip (loaded with a reset).
    void SetClip(const ClipId& id);
    const CClip& GetClip() const { return m_Clip; }
    CClip& GetClip() { return m_Clip; }

private:
    ClipId m_ClipId;
    CClip m_Clip;
};
} // namespace anim
} // namespace misc
} // namespace bw
