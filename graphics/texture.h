// A texture: a named region of a surface with its frames. (The part the
// renderer needs: a surface and the frame rectangles; records of the texture
// table come with it.)
#pragma once

#include "graphics/texturedecl.h"

#include <vector>

namespace bw
{
namespace graphics
{
class CSurface;

class CTexture
{
public:
    CTexture();
    // One frame over the whole surface; the frame size is width and height
    // when positive, else the surface's.
    CTexture(CSurface* surface, int width, int height);
    // These frames of the surface, each width by height pixels.
    CTexture(CSurface* surface, int width, int height, const std::vector<UVRect>& frames);
    CTexture(const CTexture& other);
    CTexture& operator=(const CTexture& other);
    ~CTexture();

    void SetSurface(CSurface* surface);
    CSurface* GetSurface() const { return m_Surface; }
    // The frame size.
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    unsigned GetFrameCount() const { return static_cast<unsigned>(m_Frames.size()); }
    // Frame 0, or all zeros without frames.
    UVRect GetSurfaceRect() const;
    // Frame i; an index out of range gives frame 0.
    UVRect GetFrameSurfaceRect(unsigned i) const;

private:
    CSurface* m_Surface;
    int m_Width, m_Height;
    std::vector<UVRect> m_Frames;
};
} // namespace graphics
} // namespace bw
