// How a window shows the frames drawn for it, and how its pointer maps back
// into them. A frame (the device's back buffer: the engine's client pixels)
// is stretched over the whole window. The device that presents into a
// window says the size of its frames; the present, the window's mouse
// messages and its screen-to-client conversions all read this one mapping,
// so that a point is clicked where it is drawn in every screen mode.
#pragma once

struct SDL_Window;

namespace bw
{
namespace platform
{
struct FrameArea
{
    int x, y, width, height;
};

class CFrameMapping
{
public:
    // Frame and window of the same size: nothing moves.
    CFrameMapping() : m_FrameWidth(1), m_FrameHeight(1), m_WindowWidth(1), m_WindowHeight(1) {}
    // Sizes of 0 or less count as the other side's.
    CFrameMapping(int frameWidth, int frameHeight, int windowWidth, int windowHeight);

    // A window point (in the units of its events) in frame pixels, and
    // back; points outside the window map outside the frame.
    void ToFrame(int* x, int* y) const;
    void ToWindow(int* x, int* y) const;
    // Where the frame goes in a drawable of this size, in its pixels.
    FrameArea AreaIn(int drawableWidth, int drawableHeight) const;

    int FrameWidth() const { return m_FrameWidth; }
    int FrameHeight() const { return m_FrameHeight; }

private:
    int m_FrameWidth, m_FrameHeight;
    int m_WindowWidth, m_WindowHeight;
};

// From now on the window shows frames of this size; 0 x 0: frames of the
// window's own size. The size lives with the window.
void SetFrameSize(SDL_Window* window, int width, int height);
// The window's mapping now (null: nothing moves).
CFrameMapping GetFrameMapping(SDL_Window* window);
} // namespace platform
} // namespace bw
