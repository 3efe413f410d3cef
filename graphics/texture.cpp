#include "graphics/texture.h"

#include "graphics/surface.h"

namespace bw
{
namespace graphics
{
CTexture::CTexture() : m_Surface(nullptr), m_Width(0), m_Height(0) {}

CTexture::CTexture(CSurface* surface, int width, int height)
    : CTexture(surface, width, height, std::vector<UVRect>{UVRect{0, 0, 1, 1}})
{
}

CTexture::CTexture(CSurface* surface, int width, int height, const std::vector<UVRect>& frames)
    : m_Surface(nullptr), m_Width(width), m_Height(height), m_Frames(frames)
{
    SetSurface(surface);
    if (surface && width <= 0)
        m_Width = static_cast<int>(surface->GetWidth());
    if (surface && height <= 0)
        m_Height = static_cast<int>(surface->GetHeight());
}

CTexture::CTexture(const CTexture& other) : m_Surface(nullptr), m_Width(0), m_Height(0)
{
    *this = other;
}

CTexture& CTexture::operator=(const CTexture& other)
{
    if (this == &other)
        return *this;
    SetSurface(other.m_Surface);
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_Frames = other.m_Frames;
    return *this;
}

CTexture::~CTexture()
{
    SetSurface(nullptr);
}

void CTexture::SetSurface(CSurface* surface)
{
    if (surface)
        surface->AddUse();
    if (m_Surface)
        m_Surface->DropUse();
    m_Surface = surface;
}

UVRect CTexture::GetSurfaceRect() const
{
    return m_Frames.empty() ? UVRect{0, 0, 0, 0} : m_Frames[0];
}

UVRect CTexture::GetFrameSurfaceRect(unsigned i) const
{
    return i < m_Frames.size() ? m_Frames[i] : GetSurfaceRect();
}
} // namespace graphics
} // namespace bw
