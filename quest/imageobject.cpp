/*
 * Shows a texture stretched to the object's size and tests points against that same picture.
 * SetTextureId turns an id into a texture and records its size as the source size; drawing and hit
 * testing both scale by that size and give up while it is 0. Update moves the animation clock, and
 * Draw and the pixel test are both given its value, so they refer to the same moment of the
 * animation.
 */
#include "quest/imageobject.h"

#include "core/log.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/timemanager.h"
#include "core/xmlwriter.h"
#include "graphics/alphamask.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/texturemanager.h"
#include "quest/questxml.h"

#include <cmath>

namespace qe
{
using bw::graphics::CTexture;

namespace
{
bool HasSurface(const CTexture* texture)
{
    return texture && texture->GetSurface();
}
} // namespace

ObjectId CImageObject::GetSourceId() const
{
    // Read from the texture itself, so after SetTexture it names the texture in use, not the
    // stored id. Save writes this one.
    return GetTexture() ? ObjectId(GetTexture()->GetInfo().Id()) : ObjectId();
}

float CImageObject::GetTotalTime() const
{
    return GetTexture() ? static_cast<float>(GetTexture()->GetAnimTime()) : 0.0f;
}

void CImageObject::SetTextureId(const ObjectId& id)
{
    m_TextureId = id;
    // An empty id clears only the stored one: texture and source size stay.
    if (m_TextureId.empty())
        return;
    if (GetTexture() && m_TextureId.CompareChars(GetTexture()->GetInfo().Id()) == 0)
        return;
    m_Texture = bw::core::CTextureManager::Instance()->GetItem(m_TextureId.c_str());
    if (GetTexture())
    {
        m_SourceSize = FloatVector(float(GetTexture()->GetWidth()), float(GetTexture()->GetHeight()));
        return;
    }
    // The zero size makes Draw and IsContains return early until a later lookup succeeds.
    m_SourceSize = FloatVector();
    bw::diag::CLog::GetInstance()->Write("quest", bw::diag::LogWarning, "Error using texture tex_id=%s",
                                         m_TextureId.c_str());
    // Cleared only now, since the message above still prints it.
    m_TextureId.Clear();
}

void CImageObject::Update()
{
    const bw::graphics::CTexture* texture = GetTexture();
    if (HasSurface(texture) && texture->GetFrameCount() > 1)
        m_AnimationTime += bw::core::CTimeManager::GetInstance()->GetFrameDelta();
}

void CImageObject::Draw(CRenderer* renderer) const
{
    const bw::graphics::CTexture* texture = GetTexture();
    // A source size of 0 would scale by infinity: such an object shows nothing.
    if (!HasSurface(texture) || m_SourceSize.X == 0 || m_SourceSize.Y == 0)
        return;
    renderer->PushMatrix();
    const float w = float(texture->GetWidth()), h = float(texture->GetHeight());
    const float sw = m_SourceSize.X, sh = m_SourceSize.Y;
    // Example: a source 100 wide shown 200 wide gives sx = 2 and a shift of -100, so the picture
    // spans -100 to 100 around the origin.
    const float sx = m_Size.X / sw, sy = m_Size.Y / sh;
    // The matrix applied last acts first: scale, then centre.
    renderer->ApplyMatrix(bw::misc::MatrixTranslation(-sw * 0.5f * sx, -sh * 0.5f * sy));
    renderer->ApplyMatrix(bw::misc::MatrixScale(sx, sy));
    const bw::misc::Rect<float> destination(0, 0, w, h);
    const Color white;
    if (texture->GetFrameCount() <= 1)
        renderer->RenderTexture(texture, destination, 0u, white);
    else
    {
        unsigned frame = texture->GetFrameByTime(m_AnimationTime);
        // An index past the last frame falls back to the first one.
        if (frame >= texture->GetFrameCount())
            frame = 0;
        renderer->RenderTexture(texture, destination, texture->GetFrameSurfaceRect(frame), white);
    }
    renderer->PopMatrix();
}

bool CImageObject::IsContains(const FloatVector& pt)
{
    // Without a source size nothing is drawn, so nothing can be hit. Most
    // objects are far from the point: their test ends here, before the
    // outline's and the mask's.
    return m_SourceSize.X != 0 && m_SourceSize.Y != 0 && !IsFarFrom(pt) && IsOpaqueNear(pt);
}

__attribute__((noinline)) bool CImageObject::IsOpaqueNear(const FloatVector& pt) const
{
    if (!IsInsideOutline(pt))
        return false;
    // The offset is turned back by the object's angle, so the rest can work in the unturned
    // picture. At a quarter turn an offset of (0, 10) becomes (10, 0).
    const FloatVector d = pt - m_Position;
    const float a = m_Angle;
    // Unturned, cos 1 and sin 0 leave the offset as it is.
    const float x = a == 0 ? d.X : std::cos(a) * d.X + std::sin(a) * d.Y;
    const float y = a == 0 ? d.Y : std::cos(a) * d.Y - std::sin(a) * d.X;
    const float sw = m_SourceSize.X, sh = m_SourceSize.Y;
    // From centred object units to texture pixels: with a source 100 wide, an object 200 wide and
    // x = 50 this is 50 + 100 * 50 / 200 = 75.
    const int px = bw::misc::SaturateToInt(sw * 0.5f + sw * x / m_Size.X);
    const int py = bw::misc::SaturateToInt(sh * 0.5f + sh * y / m_Size.Y);
    return bw::graphics::IsTexturePixelOpaque(GetTexture(), px, py, m_AnimationTime);
}

void CImageObject::Save(CXmlElement& parent, bool stateOnly)
{
    CXmlElement element(parent, "object");
    SaveTyped(element, "image", stateOnly);
    if (!stateOnly)
        xml::Attr(element, "image_id", GetSourceId().c_str());
    element.Flush();
}

void CImageObject::Load(const CSettingsGroup* node, bool stateOnly)
{
    // When the common part refuses the node, the texture is left alone.
    if (!LoadTyped(node, stateOnly))
        return;
    SetTextureId(xml::Id(node, "image_id"));
}
} // namespace qe
