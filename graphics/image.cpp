/*
 * Draws a texture into a destination rectangle and keeps the state that goes with it. The drawing
 * overloads end in one DrawTransformed, which scales the rectangle, applies the matrix and picks
 * the part of the texture to show: the source rectangle if set, else the frame for the timer's
 * time or the whole texture. The timer exists only for animated textures, so the time and speed
 * methods do nothing, or give defaults, without one. The texture handle can become empty between
 * calls and is checked again at each use.
 */
#include "graphics/image.h"

#include <cmath>

#include "core/timemanager.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texturemanager.h"

namespace bw
{
namespace graphics
{
namespace
{
// Truncated toward zero into the 16-bit range.
short ToShort(float value)
{
    // The negated comparison also catches NaN, which compares false with everything and becomes 0.
    if (!(value > -32768.0f))
        return value != value ? 0 : -32768;
    // The range is settled before the cast, because converting a float that does not fit a short
    // is undefined. So -1.7 gives -1 and 40000 gives 32767.
    return value < 32767.0f ? short(std::trunc(value)) : short(32767);
}
} // namespace

misc::FloatMatrix MatrixIdentity()
{
    return misc::FloatMatrix();
}

CImage::CImage(const String<char, 88>& id) : CImage(core::CTextureManager::Instance()->GetItem(id.c_str())) {}

// Defined here because the header only forward-declares CTimer.
void CImage::TimerRelease::operator()(core::CTimer* timer) const
{
    timer->Destroy();
}

// Each image owns its timer alone, so a copy needs a clone; an image without a timer gives a copy
// without one.
CImage::TimerPtr CImage::CloneTimer(const TimerPtr& timer)
{
    return TimerPtr(timer ? timer->Clone(nullptr) : nullptr);
}

// Scale and flags are set here because Init returns early without a texture and would leave them
// uninitialised.
CImage::CImage(misc::CLiveRef<const CTexture> texture) : m_Texture(texture), m_Scale(1), m_Flags(0)
{
    Init();
}

CImage::CImage(const CImage& other)
    : CLiveObject(other), m_Timer(CloneTimer(other.m_Timer)), m_Texture(other.m_Texture),
      m_Rect(other.m_Rect), m_SourceRect(other.m_SourceRect), m_Matrix(other.m_Matrix),
      m_Scale(other.m_Scale), m_Color(other.m_Color), m_Flags(other.m_Flags)
{
}

CImage& CImage::operator=(const CImage& other)
{
    // Without this check a self-assignment would replace the timer by its own clone.
    if (this == &other)
        return *this;
    m_Timer = CloneTimer(other.m_Timer);
    m_Texture = other.m_Texture;
    m_Rect = other.m_Rect;
    m_SourceRect = other.m_SourceRect;
    m_Matrix = other.m_Matrix;
    m_Scale = other.m_Scale;
    m_Color = other.m_Color;
    m_Flags = other.m_Flags;
    return *this;
}

CImage::~CImage() = default;

void CImage::AttachTimer()
{
    core::CTimeManager* time = core::CTimeManager::GetInstance();
    m_Timer.reset(time->AttachTimer(time->GetRootGroup()));
}

// The timer is settled first, even without a texture: IsAnimated is then false and the timer is
// released. The source rectangle is not among the things reset.
void CImage::Init()
{
    if (IsAnimated())
    {
        if (m_Timer)
        {
            m_Timer->SetTime(0);
            m_Timer->SetK(1);
        }
        else
            AttachTimer();
    }
    else
        m_Timer.reset();
    // Without a texture there is no size to take, so the rectangle and the other drawing state
    // stay as they were.
    const CTexture* texture = m_Texture.Get();
    if (!texture)
        return;
    m_Matrix = MatrixIdentity();
    m_Color = Color();
    m_Rect = misc::Rect<float>(0, 0, float(texture->GetWidth()), float(texture->GetHeight()));
    m_Scale = 1;
    m_Flags = 0;
}

void CImage::SetTexture(const String<char, 88>& id, bool reset)
{
    SetTexture(core::CTextureManager::Instance()->GetItem(id.c_str()), reset);
}

// Without reset, the rectangle, colour, matrix and a running timer carry over to the new texture;
// a timer is added only if the new texture needs one and there is none.
void CImage::SetTexture(misc::CLiveRef<const CTexture> texture, bool reset)
{
    m_Texture = texture;
    if (reset)
        Init();
    else if (IsAnimated() && !m_Timer)
        AttachTimer();
}

misc::Vector<int> CImage::GetTextureSize() const
{
    const CTexture* texture = m_Texture.Get();
    return texture ? misc::Vector<int>(texture->GetWidth(), texture->GetHeight()) : misc::Vector<int>(0, 0);
}

// A zero width or height stands for the texture's own: (10, 10, 0, 0) on a 64 by 32 texture
// becomes (10, 10, 64, 32). Without a texture the zeros stay, and DrawTransformed skips such a
// rectangle.
void CImage::SetRect(const misc::Rect<float>& rect)
{
    m_Rect = rect;
    const CTexture* texture = m_Texture.Get();
    if (!texture)
        return;
    if (m_Rect.Width == 0)
        m_Rect.Width = float(texture->GetWidth());
    if (m_Rect.Height == 0)
        m_Rect.Height = float(texture->GetHeight());
}

void CImage::SetSourceRect(const misc::Rect<int>& rect)
{
    // DrawTransformed prefers a source rectangle to the current frame, so setting one here would
    // hold an animation still.
    if (IsAnimated())
        return;
    if (rect.Width == -1 || rect.Height == -1)
        m_SourceRect.reset();
    else
        m_SourceRect = misc::Rect<short>(rect);
}

// Without an explicit rectangle, the texture's UVs are turned into surface pixels: u1 0.25 and u2
// 0.5 on a surface 256 wide give X 64 and width 64. The result is empty when there is no texture
// or surface.
misc::Rect<short> CImage::GetSourceRect() const
{
    if (m_SourceRect)
        return *m_SourceRect;
    const CTexture* texture = m_Texture.Get();
    if (!texture || !texture->GetSurface())
        return misc::Rect<short>();
    const UVRect uv = texture->GetSurfaceRect();
    const float w = texture->GetSurface()->GetWidth(), h = texture->GetSurface()->GetHeight();
    return misc::Rect<short>(ToShort(w * uv.u1), ToShort(h * uv.v1), ToShort((uv.u2 - uv.u1) * w),
                             ToShort((uv.v2 - uv.v1) * h));
}

bool CImage::IsAnimated() const
{
    const CTexture* texture = m_Texture.Get();
    return texture && texture->IsAnimated();
}

unsigned CImage::GetFrameCount() const
{
    const CTexture* texture = m_Texture.Get();
    return texture ? texture->EnumFrames() : 0;
}

void CImage::SetTime(int ms)
{
    if (m_Timer)
        m_Timer->SetTime(ms);
}

int CImage::GetTime() const
{
    return m_Timer ? m_Timer->GetTime() : 0;
}

// The frame is not stored; the timer is moved to that frame's time, and drawing finds the frame
// again from it.
void CImage::SetFrame(unsigned step)
{
    const CTexture* texture = m_Texture.Get();
    if (m_Timer && texture)
        m_Timer->SetTime(texture->GetTimeByFrame(step));
}

void CImage::PauseAnimation(bool pause)
{
    if (m_Timer)
        m_Timer->Pause(pause);
}

void CImage::SetAnimationK(float k)
{
    if (m_Timer)
        m_Timer->SetK(k);
}

float CImage::GetAnimationK() const
{
    return m_Timer ? m_Timer->GetK() : 1.0f;
}

void CImage::Draw(CRenderer* renderer) const
{
    DrawTransformed(renderer, m_Rect, m_Matrix);
}

void CImage::Draw(CRenderer* renderer, const misc::Rect<float>& rect) const
{
    DrawTransformed(renderer, rect, m_Matrix);
}

// Takes the size from the texture, not from the stored rectangle; the scale still applies.
void CImage::Draw(CRenderer* renderer, float x, float y) const
{
    const misc::Vector<int> size = GetTextureSize();
    DrawTransformed(renderer, misc::Rect<float>(x, y, float(size.X), float(size.Y)), m_Matrix);
}

void CImage::DrawTransformed(CRenderer* renderer, const misc::FloatMatrix& matrix) const
{
    DrawTransformed(renderer, m_Rect, matrix);
}

void CImage::DrawTransformed(CRenderer* renderer, const misc::Rect<float>& rect,
                             const misc::FloatMatrix& matrix) const
{
    const CTexture* texture = m_Texture.Get();
    if (!texture || !renderer)
        return;
    // The scale changes width and height only, so the image grows from its X, Y corner.
    misc::Rect<float> dest = rect;
    dest.Width *= m_Scale;
    dest.Height *= m_Scale;
    if (dest.Width == 0 || dest.Height == 0)
        return;
    // The early returns all come before this push, so that it is always matched by the pop at the
    // end.
    renderer->PushMatrix();
    renderer->ApplyMatrix(matrix);
    // Truncation follows scaling: a width of 15 at scale 0.5 is 7.5 and is drawn as 7.
    if (m_Flags & FlagIntDest)
        dest = misc::Rect<float>(std::trunc(dest.X), std::trunc(dest.Y), std::trunc(dest.Width),
                                 std::trunc(dest.Height));
    const bool box = (m_Flags & FlagBoxImage) != 0;
    // A source rectangle is passed in pixels, the other branch passes UVs; the renderer has an
    // overload for each.
    if (m_SourceRect)
    {
        if (box)
            renderer->RenderTextureBox(texture, dest, *m_SourceRect, m_Color);
        else
            renderer->RenderTexture(texture, dest, *m_SourceRect, m_Color);
    }
    else
    {
        // GetTime gives 0 without a timer, so an animated texture then shows the frame at time 0.
        const UVRect uv = texture->IsAnimated()
                              ? texture->GetFrameSurfaceRect(texture->GetFrameByTime(GetTime()))
                              : texture->GetSurfaceRect();
        if (box)
            renderer->RenderTextureBox(texture, dest, uv, m_Color);
        else
            renderer->RenderTexture(texture, dest, uv, m_Color);
    }
    renderer->PopMatrix();
}
} // namespace graphics
} // namespace bw
