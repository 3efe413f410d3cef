// The game's one SDL window (created for OpenGL), and the desktop, pointer and
// cursor services around it. Coordinates: client pixels, or screen pixels
// where named.
#pragma once

#include "platform/win32/winmessages.h"

#include <cstdint>

struct SDL_Window;

namespace bw
{
namespace platform
{
// Starts SDL's video and events; false when no video driver works.
bool InitVideo();

struct WindowPlacement
{
    int x, y;          // screen position of the client area
    int width, height; // client size
    bool fullscreen;
    bool resizable;
};

class CSdlWindow
{
public:
    CSdlWindow() : m_Window(nullptr) {}
    ~CSdlWindow() { Destroy(); }
    CSdlWindow(const CSdlWindow&) = delete;
    CSdlWindow& operator=(const CSdlWindow&) = delete;

    // Created hidden; Show makes it visible.
    bool Create(const char* titleUtf8, const WindowPlacement& placement);
    // Applies new style and size to the existing window; moves it when asked.
    bool Restyle(const WindowPlacement& placement, bool move);
    void Destroy();

    bool Exists() const { return m_Window != nullptr; }
    HWND GetHandle() const { return reinterpret_cast<HWND>(m_Window); }
    SDL_Window* GetSdlWindow() const { return m_Window; }
    uint32_t GetId() const;

    void Show();
    void Hide();
    void Restore();
    // Brings the window to the front and gives it the input focus.
    void Raise();
    bool IsMinimized() const;

    void GetClientSize(int* width, int* height) const;
    // Screen position of the client area's origin.
    void GetClientOrigin(int* x, int* y) const;
    // Decoration around the client area (0 when the desktop does not say).
    void GetBorders(int* left, int* right, int* top, int* bottom) const;

private:
    SDL_Window* m_Window;
};

// Full screen at the display mode closest to width x height. The window is
// laid over the display first (borderless, at the display's origin, at the
// mode's size), so that it covers the display also where no window manager
// acts on the request: the window is then where the engine draws it and
// takes its clicks. Nothing changes when it is full screen at that mode.
bool EnterFullscreen(SDL_Window* window, int width, int height);
// A window again, with its border; its size and place are the caller's.
bool LeaveFullscreen(SDL_Window* window);

// The desktop's current mode size; false without a display.
bool GetDesktopSize(int* width, int* height);
// The usable part of the desktop (without panels), screen pixels.
bool GetWorkArea(int* x, int* y, int* width, int* height);

// The pointer in screen pixels.
void GetGlobalMousePosition(int* x, int* y);
void WarpMouseGlobal(int x, int y);
// Keeps mouse events coming while the pointer is outside the window.
void SetMouseCapture(bool capture);

// System cursor kinds: 0 arrow, 1 hand, 2 I-beam, 3 wait; any other hides it.
void SetSystemCursor(int type);
void HideSystemCursor();
} // namespace platform
} // namespace bw
