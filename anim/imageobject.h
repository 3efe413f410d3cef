// The clip object of record type 2: a texture drawn over the object's placed
// polygon, flipped, coloured and animated by the texture's own frames.
#pragma once

#include "anim/clipobject.h"

namespace bw
{
namespace graphics
{
class CTexture;
}

namespace misc
{
namespace anim
{
class CImageObject final : public CClipObject
{
public:
    // The texture of the declared image (none for an unknown id), its frame
    // size as the contour.
    explicit CImageObject(const char* textureId = "");
    CImageObject(const CImageObject& other) = default;

    void Draw(graphics::CRenderer* renderer) const override;
    // The texture's frames run on the time manager's frame time.
    void Update() override;
    ClipId GetResourceId() const override;
    Vector<float> GetPos() const override { return m_Location.Pos; }
    void DoSetPos(const Vector<float>& pos) override;
    Poly4 GetPoly() const override { return m_Location.Contour; }
    void SetPoly(const Poly4& poly) override;
    float GetAngle() const override { return m_Location.Angle; }
    void SetAngle(float angle) override;
    Location GetLocation() const override { return m_Location; }
    graphics::Color GetColor() const override { return m_Color; }
    void SetColor(const graphics::Color& color) override { m_Color = color; }
    void SetAdditiveBlend(bool additive) override { m_Additive = additive; }
    bool IsAdditiveBlend() const override { return m_Additive; }
    int GetFlipFlags() const override { return m_FlipFlags; }
    void SetFlipFlags(int flags) override;
    int GetCustomFlags() const override { return 0; }
    void SetCustomFlags(int) override {}
    // The texture's frame size centred on the position.
    void ResetPoly() override;
    void Load(const ClipObjectBase& record, const LoadPathHelper& paths) override;
    const char* GetType() const override { return "image"; }
    CClipObject* Clone() const override { return new CImageObject(*this); }
    // Rewinds the texture's animation.
    void Play() override;

    // Only the texture: the contour stays.
    void SetImage(const char* textureId);
    const graphics::CTexture* GetTexture() const { return m_Texture.Get(); }
    int GetAnimationTime() const { return m_AnimationTime; }

protected:
    // The setters' work without a call per property.
    void ShowState(const Vector<float>& pos, const KeyPoint& state) override;

private:
    // The declared image's texture: a checked handle.
    CLiveRef<const graphics::CTexture> m_Texture;
    Location m_Location;
    graphics::Color m_Color;
    int m_AnimationTime;         // ms
    mutable Poly4 m_Destination; // the placed contour after flips
    uint8_t m_FlipFlags;
    bool m_Additive;
    mutable bool m_Dirty; // the destination is to be placed again
};
} // namespace anim
} // namespace misc
} // namespace bw
