/*
 * Draws a texture over four destination corners that are worked out only when needed. Setters that
 * change the position, contour, angle or flips store the value and raise m_Dirty; the next visible
 * Draw, though const, places the contour again into the mutable m_Destination and clears the flag.
 * Colour, blending and the animation time are read at each draw and need no flag.
 */
#include "anim/imageobject.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "anim/location.h"
#include "core/timemanager.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/texturemanager.h"

namespace bw
{
namespace misc
{
namespace anim
{
namespace
{
const float kEpsilon = 0.001f;

// The setters compare with the stored value, not the last one passed, so a slow drift is not lost:
// 0.0005 is ignored, but 0.002 away from the stored value counts as a change.
bool Differs(float a, float b)
{
    return std::fabs(a - b) > kEpsilon;
}
} // namespace

CImageObject::CImageObject(const char* textureId)
    : m_AnimationTime(0), m_FlipFlags(0), m_Additive(false), m_Dirty(false)
{
    m_Texture = core::CTextureManager::Instance()->GetItem(textureId);
    ResetPoly();
}

void CImageObject::Update()
{
    // The time advances on every update, whatever the play state or visibility.
    m_AnimationTime += core::CTimeManager::GetInstance()->GetFrameDelta();
}

ClipId CImageObject::GetResourceId() const
{
    const graphics::CTexture* texture = m_Texture.Get();
    return texture ? ClipId(core::CTextureManager::Instance()->GetItemId(*texture)) : ClipId();
}

void CImageObject::DoSetPos(const Vector<float>& pos)
{
    if (pos == m_Location.Pos)
        return;
    m_Location.Pos = pos;
    m_Dirty = true;
}

void CImageObject::SetPoly(const Poly4& poly)
{
    // The same bits are no change.
    if (std::memcmp(&poly, &m_Location.Contour, sizeof poly) == 0)
        return;
    for (int i = 0; i < 4; ++i)
        if (Differs(poly.Points[i].X, m_Location.Contour.Points[i].X) ||
            Differs(poly.Points[i].Y, m_Location.Contour.Points[i].Y))
        {
            // One coordinate beyond the tolerance is enough to take over the whole polygon,
            // smaller differences included.
            m_Location.Contour = poly;
            m_Dirty = true;
            return;
        }
}

void CImageObject::SetAngle(float angle)
{
    if (!Differs(angle, m_Location.Angle))
        return;
    m_Location.Angle = angle;
    m_Dirty = true;
}

void CImageObject::SetFlipFlags(int flags)
{
    // Narrowed before the comparison, because only the low eight bits are stored: 0x101 counts as
    // 1 and is no change if 1 is already set.
    const uint8_t f = static_cast<uint8_t>(flags);
    if (f == m_FlipFlags)
        return;
    m_FlipFlags = f;
    m_Dirty = true;
}

void CImageObject::ShowState(const Vector<float>& pos, const KeyPoint& state)
{
    DoSetPos(pos);
    SetPoly(state.Poly);
    SetAngle(state.Angle);
    SetColor(state.Color);
    SetFlipFlags(state.FlipFlags);
}

void CImageObject::ResetPoly()
{
    const graphics::CTexture* texture = m_Texture.Get();
    // Without a texture there is no size to take, so the present contour stays.
    if (!texture)
        return;
    SetPoly(CentredRect(Vector<float>(float(texture->GetWidth()), float(texture->GetHeight()))));
}

void CImageObject::Load(const ClipObjectBase& record, const LoadPathHelper& paths)
{
    m_Texture = core::CTextureManager::Instance()->GetItem(record.TextureId().c_str());
    CClipObject::Load(record, paths);
}

void CImageObject::Play()
{
    CClipObject::Play();
    m_AnimationTime = 0;
}

void CImageObject::SetImage(const char* textureId)
{
    m_Texture = core::CTextureManager::Instance()->GetItem(textureId);
}

void CImageObject::Draw(graphics::CRenderer* renderer) const
{
    const graphics::CTexture* texture = m_Texture.Get();
    if (!IsVisible() || !texture)
        return;
    if (m_Dirty)
    {
        Poly4 d = m_Location.GetPoly();
        if (m_FlipFlags & FlipVertical)
        {
            // Swapping corners after placement mirrors the picture along its own turned axes, not
            // the screen's. Both flips together give the corner order 2, 3, 0, 1, which is a half
            // turn.
            std::swap(d.Points[0], d.Points[3]);
            std::swap(d.Points[1], d.Points[2]);
        }
        if (m_FlipFlags & FlipHorizontal)
        {
            std::swap(d.Points[0], d.Points[1]);
            std::swap(d.Points[3], d.Points[2]);
        }
        m_Destination = d;
        m_Dirty = false;
    }
    if (m_Additive)
    {
        renderer->PushBlendMode();
        renderer->SetBlendMode(graphics::BlendAdditive);
    }
    // A texture with several frames is drawn by elapsed time; a single one needs no lookup and
    // uses its whole surface rectangle.
    if (texture->GetFrameCount() > 1)
        renderer->RenderTexture(texture, m_Destination, texture->GetFrameByTime(m_AnimationTime), m_Color);
    else
        renderer->RenderTexture(texture, m_Destination, texture->GetSurfaceRect(), m_Color);
    if (m_Additive)
        renderer->PopBlendMode();
}
} // namespace anim
} // namespace misc
} // namespace bw
