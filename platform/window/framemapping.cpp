/*
 * Converts points between window units and the pixels of the frames shown in it, scaling each axis
 * on its own. SetFrameSize stores the frame size in the SDL window, and GetFrameMapping combines
 * it with the current window size.
 */
#include "platform/window/framemapping.h"

#include <SDL.h>

#include <cstdint>

namespace bw
{
namespace platform
{
namespace
{
// The frame size rides on the window as its data, 16 bits a side, so that
// it goes when the window goes.
const char* const FrameSizeKey = "bw.frame";

// Pixel centres map onto pixel centres: floor((v + 1/2) * to / from).
int Scale(int value, int from, int to)
{
    // The 64-bit product cannot overflow. Pixel 1 scaled from 4 to 8 gives 3 * 8 / 8 = 3.
    const int64_t twice = (2 * static_cast<int64_t>(value) + 1) * to;
    const int64_t divisor = 2 * static_cast<int64_t>(from);
    const int64_t quotient = twice / divisor;
    // Division truncates toward zero, so a negative remainder needs one less: -1 scaled from 2 to
    // 1 stays -1, outside the frame.
    return static_cast<int>(twice % divisor < 0 ? quotient - 1 : quotient);
}
} // namespace

CFrameMapping::CFrameMapping(int frameWidth, int frameHeight, int windowWidth, int windowHeight)
    : m_FrameWidth(frameWidth > 0 ? frameWidth : windowWidth),
      m_FrameHeight(frameHeight > 0 ? frameHeight : windowHeight),
      m_WindowWidth(windowWidth > 0 ? windowWidth : m_FrameWidth),
      m_WindowHeight(windowHeight > 0 ? windowHeight : m_FrameHeight)
{
    // With neither size known, equal sides of 1 leave points unchanged and keep Scale from
    // dividing by zero.
    if (m_FrameWidth <= 0 || m_WindowWidth <= 0)
        m_FrameWidth = m_WindowWidth = 1;
    if (m_FrameHeight <= 0 || m_WindowHeight <= 0)
        m_FrameHeight = m_WindowHeight = 1;
}

void CFrameMapping::ToFrame(int* x, int* y) const
{
    if (m_FrameWidth != m_WindowWidth)
        *x = Scale(*x, m_WindowWidth, m_FrameWidth);
    if (m_FrameHeight != m_WindowHeight)
        *y = Scale(*y, m_WindowHeight, m_FrameHeight);
}

void CFrameMapping::ToWindow(int* x, int* y) const
{
    if (m_FrameWidth != m_WindowWidth)
        *x = Scale(*x, m_FrameWidth, m_WindowWidth);
    if (m_FrameHeight != m_WindowHeight)
        *y = Scale(*y, m_FrameHeight, m_WindowHeight);
}

FrameArea CFrameMapping::AreaIn(int drawableWidth, int drawableHeight) const
{
    return FrameArea{0, 0, drawableWidth, drawableHeight};
}

void SetFrameSize(SDL_Window* window, int width, int height)
{
    if (!window)
        return;
    uintptr_t packed = 0;
    // 1280 by 720 packs to 0x050002D0; otherwise 0 is stored, which reads back as no frame size.
    if (width > 0 && height > 0)
        packed = static_cast<uintptr_t>(width & 0xFFFF) << 16 | static_cast<uintptr_t>(height & 0xFFFF);
    SDL_SetWindowData(window, FrameSizeKey, reinterpret_cast<void*>(packed));
}

CFrameMapping GetFrameMapping(SDL_Window* window)
{
    if (!window)
        return CFrameMapping();
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const uintptr_t packed = reinterpret_cast<uintptr_t>(SDL_GetWindowData(window, FrameSizeKey));
    return CFrameMapping(static_cast<int>(packed >> 16 & 0xFFFF), static_cast<int>(packed & 0xFFFF), width,
                         height);
}
} // namespace platform
} // namespace bw
