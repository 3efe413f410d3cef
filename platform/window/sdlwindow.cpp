/*
 * Wraps one SDL window and the desktop, pointer and cursor calls around it. InitVideo has to
 * succeed before a window can be created; Create then makes it hidden and Restyle changes it in
 * place. Restyle goes through EnterFullscreen and LeaveFullscreen, which undo each other's border
 * change. The window methods do nothing or give zeros while no window exists.
 */
#include "platform/window/sdlwindow.h"

#include <SDL.h>

#include <algorithm>

namespace bw
{
namespace platform
{
namespace
{
// Full screen wins over resizable: a placement with both set gets only the full-screen flag.
Uint32 StyleFlags(const WindowPlacement& placement)
{
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (placement.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    else if (placement.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    return flags;
}

// Each cursor is made at its first use and kept for later calls. A shape SDL cannot make leaves
// its slot null, so the next call tries again.
SDL_Cursor* SystemCursor(int type)
{
    static const SDL_SystemCursor kinds[4] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND,
                                              SDL_SYSTEM_CURSOR_IBEAM, SDL_SYSTEM_CURSOR_WAIT};
    static SDL_Cursor* cursors[4] = {nullptr, nullptr, nullptr, nullptr};
    if (type < 0 || type > 3)
        return nullptr;
    if (!cursors[type])
        cursors[type] = SDL_CreateSystemCursor(kinds[type]);
    return cursors[type];
}
} // namespace

// The hints come before SDL_InitSubSystem because SDL decides about its signal handlers while it
// starts.
bool InitVideo()
{
    // One close message per close: SDL_QUIT then only means "terminate".
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Termination signals are the program's (quitrequest.h): SDL would only
    // see them once its queue is read, which a running script holds up.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Button releases outside the window still arrive.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    // A full-screen window stays up when it loses the focus instead of being minimized.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return false;
    // Loaded once for the process: windows come and go, the GL driver stays.
    static bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)glLoaded;
    // A GL library that did not load does not change the result, which speaks for video and events
    // alone.
    return true;
}

bool CSdlWindow::Create(const char* titleUtf8, const WindowPlacement& placement)
{
    // An earlier window goes first, so that the object never owns two.
    Destroy();
    m_Window = SDL_CreateWindow(titleUtf8 ? titleUtf8 : "", placement.x, placement.y, placement.width,
                                placement.height, StyleFlags(placement));
    // With text input on, SDL sends typed characters as text events besides the key events.
    if (m_Window)
        SDL_StartTextInput();
    return m_Window != nullptr;
}

bool CSdlWindow::Restyle(const WindowPlacement& placement, bool move)
{
    if (!m_Window)
        return false;
    // Full screen ignores move and the placement's position: EnterFullscreen lays the window at
    // its display's origin.
    if (placement.fullscreen)
    {
        SDL_SetWindowResizable(m_Window, SDL_FALSE);
        return EnterFullscreen(m_Window, placement.width, placement.height);
    }
    // Comes before the size, because a full-screen window takes its size from the display mode and
    // not from SDL_SetWindowSize.
    if (!LeaveFullscreen(m_Window))
        return false;
    SDL_SetWindowResizable(m_Window, placement.resizable ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(m_Window, placement.width, placement.height);
    if (move)
        SDL_SetWindowPosition(m_Window, placement.x, placement.y);
    return true;
}

void CSdlWindow::Destroy()
{
    if (!m_Window)
        return;
    SDL_DestroyWindow(m_Window);
    // Nulling the pointer lets a later call, such as the destructor's, find nothing to destroy.
    m_Window = nullptr;
}

uint32_t CSdlWindow::GetId() const
{
    // SDL gives no window the id 0, so it can stand for "no window".
    return m_Window ? SDL_GetWindowID(m_Window) : 0;
}

void CSdlWindow::Show()
{
    if (m_Window)
        SDL_ShowWindow(m_Window);
}

void CSdlWindow::Hide()
{
    if (m_Window)
        SDL_HideWindow(m_Window);
}

void CSdlWindow::Restore()
{
    if (m_Window)
        SDL_RestoreWindow(m_Window);
}

void CSdlWindow::Raise()
{
    if (m_Window)
        SDL_RaiseWindow(m_Window);
}

bool CSdlWindow::IsMinimized() const
{
    return m_Window && (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_MINIMIZED) != 0;
}

// Either pointer may be null; without a window the size is 0 x 0.
void CSdlWindow::GetClientSize(int* width, int* height) const
{
    int w = 0, h = 0;
    if (m_Window)
        SDL_GetWindowSize(m_Window, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void CSdlWindow::GetClientOrigin(int* x, int* y) const
{
    int px = 0, py = 0;
    if (m_Window)
        SDL_GetWindowPosition(m_Window, &px, &py);
    if (x)
        *x = px;
    if (y)
        *y = py;
}

void CSdlWindow::GetBorders(int* left, int* right, int* top, int* bottom) const
{
    // SDL reports top, left, bottom, right, which is not the order of this method's parameters.
    int t = 0, l = 0, b = 0, r = 0;
    // Clears all four on failure, so that the caller never gets a partly filled answer.
    if (!m_Window || SDL_GetWindowBordersSize(m_Window, &t, &l, &b, &r) != 0)
        t = l = b = r = 0;
    if (left)
        *left = l;
    if (right)
        *right = r;
    if (top)
        *top = t;
    if (bottom)
        *bottom = b;
}

bool EnterFullscreen(SDL_Window* window, int width, int height)
{
    if (!window)
        return false;
    // SDL gives a negative index when it cannot tell the display; the first display is taken then.
    const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    SDL_DisplayMode wanted{0, width, height, 0, nullptr}, mode;
    // Format and refresh rate 0 leave both to the desktop's. SDL picks no mode smaller than asked:
    // 800 x 600 among 640 x 480 and 1024 x 768 gives 1024 x 768, and the call fails when every
    // mode is too small.
    if (!SDL_GetClosestDisplayMode(display, &wanted, &mode))
        return false;
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_DisplayMode current;
    // Compares with the mode found, not the size asked for, so repeating a request for 800 x 600
    // that was met by 1024 x 768 still changes nothing.
    if (fullscreen && SDL_GetWindowDisplayMode(window, &current) == 0 && current.w == mode.w &&
        current.h == mode.h)
        return true;
    // SDL only asks the window manager to make a full-screen window cover
    // the display, and changes nothing of a full-screen window's own place:
    // the window goes back to a window to be laid over the display.
    if (fullscreen && SDL_SetWindowFullscreen(window, 0) != 0)
        return false;
    // Set while the window is still windowed, so that the switch at the end goes straight to this
    // mode.
    if (SDL_SetWindowDisplayMode(window, &mode) != 0)
        return false;
    // Starts at zero, so a failed query puts the window at 0, 0.
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_GetDisplayBounds(display, &bounds);
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowSize(window, mode.w, mode.h);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}

bool LeaveFullscreen(SDL_Window* window)
{
    if (!window)
        return false;
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) && SDL_SetWindowFullscreen(window, 0) != 0)
        return false;
    // Gives back the border that EnterFullscreen took away, also when the window was not full
    // screen.
    SDL_SetWindowBordered(window, SDL_TRUE);
    return true;
}

// Reads the first display; the outputs stay untouched on failure, and neither pointer may be null.
bool GetDesktopSize(int* width, int* height)
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

bool GetWorkArea(int* x, int* y, int* width, int* height)
{
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) != 0)
        return false;
    *x = area.x;
    *y = area.y;
    *width = area.w;
    *height = area.h;
    return true;
}

void GetGlobalMousePosition(int* x, int* y)
{
    SDL_GetGlobalMouseState(x, y);
}

void WarpMouseGlobal(int x, int y)
{
    SDL_WarpMouseGlobal(x, y);
}

void SetMouseCapture(bool capture)
{
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void SetSystemCursor(int type)
{
    if (type < 0 || type > 3)
    {
        HideSystemCursor();
        return;
    }
    // A desktop without that shape keeps its current cursor.
    if (SDL_Cursor* cursor = SystemCursor(type))
        SDL_SetCursor(cursor);
    // Shows the pointer again after an earlier HideSystemCursor, even when the shape could not be
    // made.
    SDL_ShowCursor(SDL_ENABLE);
}

void HideSystemCursor()
{
    SDL_ShowCursor(SDL_DISABLE);
}
} // namespace platform
} // namespace bw
