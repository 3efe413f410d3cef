// A scene object that shows one texture region, possibly a frame animation,
// hit-tested through the texture's alpha mask or its pixels.
#pragma once

#include "core/liveobject.h"
#include "quest/sceneobject.h"

namespace bw
{
namespace graphics
{
class CTexture;
}
} // namespace bw

namespace qe
{
class CImageObject : public CObject
{
public:
    CImageObject() { UseFarLimit(); }
    CImageObject(const CImageObject& other) = default;

    ObjectId GetSourceId() const override;
    void Update() override;
    void Draw(CRenderer* renderer) const override;
    bool IsContains(const FloatVector& point) override;
    void Save(CXmlElement& parent, bool stateOnly) override;
    void Load(const CSettingsGroup* node, bool stateOnly) override;
    CBaseSceneObject* Clone() const override { return new CImageObject(*this); }

    // Stores the id and looks the texture up; an unknown id is logged and
    // leaves no texture.
    void SetTextureId(const ObjectId& id);
    const ObjectId& GetTextureId() const { return m_TextureId; }
    // The pointer only: id and source size stay.
    // A checked handle: a texture that is gone leaves the object without one.
    void SetTexture(bw::misc::CLiveRef<const bw::graphics::CTexture> texture) { m_Texture = texture; }
    const bw::graphics::CTexture* GetTexture() const { return m_Texture.Get(); }
    void PlayFromStart() { m_AnimationTime = 0; }
    int GetAnimationTime() const { return m_AnimationTime; }
    float GetTotalTime() const;

private:
    // The outline's and the mask's tests, of a point near the object.
    bool IsOpaqueNear(const FloatVector& pt) const;

    bw::misc::CLiveRef<const bw::graphics::CTexture> m_Texture;
    int m_AnimationTime = -1;
    ObjectId m_TextureId;
};
} // namespace qe
