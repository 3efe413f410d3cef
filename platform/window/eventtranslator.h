// Turns SDL events into window messages by the rules Windows generates them
// with: WM_CHAR after WM_KEYDOWN (control characters too), WM_SYSKEYDOWN for
// Alt combinations but WM_KEYDOWN for Ctrl+Alt, a quick second click as a
// double click in place of the button-down, the wheel in whole steps of 120
// (fractions of smooth-scrolling wheels add up until a step is whole) with the
// pointer in screen coordinates, and lParam packed as Windows packs it. Mouse
// positions are in client pixels: the pixels of the frames the window shows
// (framemapping.h).
#pragma once

#include "platform/win32/winmessages.h"
#include "platform/window/keystate.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace bw
{
namespace platform
{
class CEventTranslator
{
public:
    // Windows' defaults: GetDoubleClickTime and half of SM_CXDOUBLECLK.
    static const uint32_t DoubleClickTimeMs = 500;
    static const int DoubleClickDistance = 2;

    explicit CEventTranslator(CKeyState& keys = CKeyState::Global());

    // The window whose events are translated (other windows' are dropped).
    void SetWindow(HWND window, uint32_t sdlWindowId);
    // Screen position of the client area's origin and its size.
    void SetClientOrigin(int x, int y);
    void SetClientSize(int width, int height);
    // Headless runs stay active: focus loss is not reported.
    void SetIgnoreFocusLoss(bool ignore) { m_IgnoreFocusLoss = ignore; }

    // Appends the messages for one event, in the order they are handled.
    void Translate(const SDL_Event& event, std::vector<MessageRecord>& out);

private:
    void Key(const SDL_KeyboardEvent& key, std::vector<MessageRecord>& out);
    void Text(const SDL_TextInputEvent& text, std::vector<MessageRecord>& out);
    void Motion(const SDL_MouseMotionEvent& motion, std::vector<MessageRecord>& out);
    void Button(const SDL_MouseButtonEvent& button, std::vector<MessageRecord>& out);
    void Wheel(const SDL_MouseWheelEvent& wheel, std::vector<MessageRecord>& out);
    void Window(const SDL_WindowEvent& window, std::vector<MessageRecord>& out);
    bool IsDoubleClick(int button, int x, int y, uint32_t time);
    // A point of the window in client (frame) pixels.
    void ToClient(int* x, int* y) const;
    WPARAM MouseKeys() const;
    void Push(std::vector<MessageRecord>& out, UINT message, WPARAM wparam, LPARAM lparam) const;
    bool OwnWindow(uint32_t windowId) const;

    CKeyState& m_Keys;
    HWND m_Window;
    uint32_t m_WindowId;
    int m_OriginX, m_OriginY;
    int m_Width, m_Height;
    bool m_IgnoreFocusLoss;
    bool m_Minimized;
    uint16_t m_Modifiers; // SDL_Keymod as of the last key event
    LPARAM m_LastKeyData; // lParam of the last key-down, given to its characters
    bool m_LastKeyWasSys;
    // Double-click tracking: the last button-down that could start one.
    int m_ClickButton;
    int m_ClickX, m_ClickY;
    uint32_t m_ClickTime;
    // Wheel turns not yet sent, in 1/120 steps (less than a step either way).
    int m_WheelUnits;
};
} // namespace platform
} // namespace bw
