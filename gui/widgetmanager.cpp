/*
 * Turns window messages into calls on the main window. ProcessMessage converts points from window
 * to GUI coordinates, gathers the modifiers and calls a Send method, which records the event and
 * then dispatches it; the Send methods are also the replay interface, so replayed input joins the
 * path there. Mouse events go out in a hit pass and a broadcast pass, keys in one pass. Handlers
 * can change the window tree while they run, so windows are held by smart pointers and their state
 * is tested again between passes.
 */
#include "gui/widgetmanager.h"

#include "core/numbers.h"
#include "graphics/renderer.h"
#include "gui/cursor.h"
#include "gui/guihost.h"
#include "gui/keycodes.h"
#include "platform/window/eventtranslator.h"
#include "platform/window/keystate.h"
#include "platform/window/sdlwindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bw
{
namespace gui
{
namespace
{
using misc::Vector;

// One row per handled button message. ProcessMessage takes press for the capture count, and looks
// at doubleClick before press when it picks the Send method, so a double click is both a press and
// a call of its own.
struct ButtonMessage
{
    UINT message;
    CBaseWidget::MouseButtons button;
    bool press;
    bool doubleClick;
};

// Mouse-button messages; WM_MBUTTONDBLCLK is not among them (ignored).
const ButtonMessage g_ButtonMessages[] = {
    {WM_LBUTTONDOWN, CBaseWidget::LeftButton, true, false},
    {WM_RBUTTONDOWN, CBaseWidget::RightButton, true, false},
    {WM_MBUTTONDOWN, CBaseWidget::MiddleButton, true, false},
    {WM_LBUTTONUP, CBaseWidget::LeftButton, false, false},
    {WM_RBUTTONUP, CBaseWidget::RightButton, false, false},
    {WM_MBUTTONUP, CBaseWidget::MiddleButton, false, false},
    {WM_LBUTTONDBLCLK, CBaseWidget::LeftButton, true, true},
    // A right double click counts as a second press.
    {WM_RBUTTONDBLCLK, CBaseWidget::RightButton, true, false},
};

// The macros keep the sign of each half, which matters while the mouse is captured: a pointer left
// of the client area has a negative X.
Vector<int> LparamPoint(LPARAM lparam)
{
    return Vector<int>(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
}

CBaseWidget::MouseButtons ToButton(int button)
{
    return static_cast<CBaseWidget::MouseButtons>(button);
}

replay::CRecord* Recorder()
{
    return replay::CRecord::CreateInstance();
}
} // namespace

// The scale starts at 1 because WindowToGame divides by it and may run before SetViewTransform.
CWidgetManager::CWidgetManager()
    : m_Scale(1.0f, 1.0f), m_CaptureCount(0), m_Opening(false), m_OpeningPressed(false)
{
}

void CWidgetManager::Update()
{
    // The switch waits for the tick so that a handler that sets a new main window is not replaced
    // while it runs. The old window closes before the new one opens, and the pending pointer is
    // cleared before OnOpen, so a window that OnOpen itself sets is kept for the next tick.
    if (m_PendingWindow)
    {
        if (m_MainWindow)
            m_MainWindow->OnClose();
        m_MainWindow = m_PendingWindow;
        m_PendingWindow.reset();
        m_MainWindow->OnOpen();
    }
    if (!m_MainWindow)
        return;
    // A dead window is dropped here without OnClose. A disabled one stays the main window but gets
    // no update.
    if (m_MainWindow->HasFlag(CBaseWidget::FlagDead))
        m_MainWindow.reset();
    else if (!m_MainWindow->HasFlag(CBaseWidget::FlagDisabled))
        m_MainWindow->Update();
}

void CWidgetManager::Clear()
{
    // Neither window hears OnClose here; the manager just lets go of both.
    m_MainWindow.reset();
    m_PendingWindow.reset();
    m_Opening = false;
}

void CWidgetManager::Draw(graphics::CRenderer* renderer)
{
    if (MainWindowTakesInput())
        m_MainWindow->Draw(renderer);
}

bool CWidgetManager::MainWindowTakesInput() const
{
    return m_MainWindow && !m_MainWindow->HasFlag(CBaseWidget::FlagDisabled) &&
           !m_MainWindow->HasFlag(CBaseWidget::FlagDead);
}

void CWidgetManager::SetViewTransform(const misc::Rect<float>& view, const misc::Vector<float>& scale)
{
    m_View = view;
    m_Scale = scale;
}

Vector<int> CWidgetManager::WindowToGame(const Vector<int>& point) const
{
    // The origin is cut to whole pixels before the division. With a view at X 100.5 and a scale of
    // 2, window X 300 becomes (300 - 100) / 2 = 100.
    return Vector<int>(misc::SaturateToInt((point.X - std::trunc(m_View.X)) / m_Scale.X),
                       misc::SaturateToInt((point.Y - std::trunc(m_View.Y)) / m_Scale.Y));
}

Vector<int> CWidgetManager::ScreenToGui(const Vector<int>& point) const
{
    // Without a main window the point comes back as it was, with neither the view's origin nor the
    // scale applied.
    if (!m_MainWindow)
        return point;
    return m_MainWindow->AdaptPos(WindowToGame(point));
}

// Mouse messages carry Shift and Control in wparam but not Alt, so Alt is asked from the keyboard.
// The 0x8000 bit means the key is down now.
int CWidgetManager::GetMouseModifiers(WPARAM wparam) const
{
    int modifiers = 0;
    if (wparam & MK_SHIFT)
        modifiers |= ShiftPressed;
    if (wparam & MK_CONTROL)
        modifiers |= ControlPressed;
    if (GetAsyncKeyState(VK_MENU) & 0x8000)
        modifiers |= AltPressed;
    return modifiers;
}

// In key messages wparam holds the key or character, so all three modifiers have to be asked from
// the keyboard.
int CWidgetManager::GetKeyboardState()
{
    int modifiers = 0;
    if (GetAsyncKeyState(VK_SHIFT) & 0x8000)
        modifiers |= ShiftPressed;
    if (GetAsyncKeyState(VK_CONTROL) & 0x8000)
        modifiers |= ControlPressed;
    if (GetAsyncKeyState(VK_MENU) & 0x8000)
        modifiers |= AltPressed;
    return modifiers;
}

// Counts the buttons held, so that the capture lasts until the last one is released. Left down,
// right down, left up, right up gives 1, 2, 1, 0: the capture starts at the first step and ends at
// the fourth.
void CWidgetManager::UpdateCapture(bool pressed)
{
    if (!pressed && m_CaptureCount == 0)
        return;
    m_CaptureCount += pressed ? 1 : -1;
    if (pressed && m_CaptureCount == 1)
        platform::SetMouseCapture(true);
    else if (!pressed && m_CaptureCount == 0)
        platform::SetMouseCapture(false);
}

// The count is cleared along with the capture, so releases that arrive later are ignored by
// UpdateCapture and do not take it below 0.
void CWidgetManager::ReleaseCapture()
{
    m_CaptureCount = 0;
    platform::SetMouseCapture(false);
}

void CWidgetManager::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam)
{
    // Tested here and not in the Send methods, since those must stay open to the playback.
    if (replay::CPlayback::CreateInstance()->IsPlaying())
        return;
    int key = static_cast<int>(wparam);
    int data = static_cast<int>(lparam);
    switch (message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        SendKeyDown(EngineKeyCode(key), GetKeyboardState(), data);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        SendKeyUp(EngineKeyCode(key), GetKeyboardState(), data);
        return;
    case WM_CHAR:
        SendChar(key, GetKeyboardState(), data);
        return;
    case WM_MOUSEMOVE:
        MouseMove(wparam, lparam);
        return;
    case WM_MOUSEWHEEL:
    {
        // The wheel message gives its point in screen coordinates, unlike the other mouse
        // messages, so it is converted to client coordinates first.
        Vector<int> point = LparamPoint(lparam);
        if (IGuiHost* host = GuiHost::Get())
            host->ScreenToClient(&point);
        // The high word of wparam is the wheel delta and the low word the key flags. A delta of
        // 240 makes 2 steps, and -120 makes -1.
        SendMouseWheel(ScreenToGui(point), GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA,
                       GetMouseModifiers(LOWORD(wparam)));
        return;
    }
    default:
        break;
    }
    for (const ButtonMessage& b : g_ButtonMessages)
    {
        if (b.message != message)
            continue;
        // Counted before the event is dispatched, so that presses and releases stay paired even
        // when SendButton holds the event back. Windows sends a double click in place of the
        // second press: down, up, double click, up counts 1, 0, 1, 0.
        UpdateCapture(b.press);
        Vector<int> point = ScreenToGui(LparamPoint(lparam));
        int modifiers = GetMouseModifiers(wparam);
        if (b.doubleClick)
            SendDoubleClick(point, modifiers);
        else if (b.press)
            SendMouseDown(point, b.button, modifiers);
        else
            SendMouseUp(point, b.button, modifiers);
        return;
    }
}

void CWidgetManager::MouseMove(WPARAM wparam, LPARAM lparam)
{
    Vector<int> point = LparamPoint(lparam);
    const float x = static_cast<float>(point.X), y = static_cast<float>(point.Y);
    // Before the renderer reports a viewport, points pass unchanged.
    const bool known = m_View.Width > 0 && m_View.Height > 0;
    // Both edges belong to the view: with X 0 and width 800, 800 is inside and 801 outside.
    // Outside full screen, such a point goes on clamped to the nearest edge.
    const bool outside = known && (x < m_View.X || x > m_View.X + m_View.Width || y < m_View.Y ||
                                   y > m_View.Y + m_View.Height);
    if (known)
        point = Vector<int>(misc::SaturateToInt(std::min(std::max(x, m_View.X), m_View.X + m_View.Width)),
                            misc::SaturateToInt(std::min(std::max(y, m_View.Y), m_View.Y + m_View.Height)));
    IGuiHost* host = GuiHost::Get();
    graphics::CRenderer* renderer = host ? host->GetRenderer() : nullptr;
    if (outside && renderer && renderer->IsFullscreen())
    {
        // In full screen the pointer stays on the picture.
        host->ClientToScreen(&point);
        // The pointer is put back at the clamped point and this move reaches neither the cursor
        // nor a window.
        host->SetCursorPos(&point);
        return;
    }
    // The cursor takes game coordinates, while widgets get the point as the main window adapts it.
    // The position is set before the handlers run, so they already find the cursor at its new
    // place.
    CCursor::Instance()->SetPosition(WindowToGame(point));
    SendMouseMove(ScreenToGui(point), GetMouseModifiers(wparam));
    CCursor::Instance()->Update();
}

template <typename Handler> void CWidgetManager::SendTwice(Handler handler)
{
    if (!MainWindowTakesInput())
        return;
    // Held: a handler may replace the main window.
    BaseWindowPtr window = m_MainWindow;
    handler(*window, false);
    // Tested again, as the hit pass may have killed, disabled or cleared the window.
    if (MainWindowTakesInput())
        handler(*m_MainWindow, true);
}

// Follows the chain of child windows to its end; null when there is no main window.
CBaseWindow* CWidgetManager::MouseWindow() const
{
    CBaseWindow* window = m_MainWindow.get();
    while (window && window->GetChildWindow())
        window = window->GetChildWindow().get();
    return window;
}

// The area is a square around the opening point, edges included: with a distance of 4, a point off
// by (4, 4) is near and one off by (5, 0) is not.
bool CWidgetManager::NearOpening(const Vector<int>& point) const
{
    const int distance = platform::CEventTranslator::DoubleClickDistance;
    return std::abs(point.X - m_OpeningPoint.X) <= distance &&
           std::abs(point.Y - m_OpeningPoint.Y) <= distance;
}

// Changes the state it tests, so it must run once per button event. After an opening press, its
// release is held while m_OpeningPressed is false; the second press sets the flag, and the second
// release is held too but ends the hold, so the third press passes.
bool CWidgetManager::HoldsBack(const Vector<int>& point, bool press)
{
    if (!m_Opening)
        return false;
    if (!NearOpening(point))
    {
        m_Opening = false;
        return false;
    }
    // The second click ends with its release.
    if (press)
        m_OpeningPressed = true;
    else if (m_OpeningPressed)
        m_Opening = false;
    return true;
}

template <typename Handler>
void CWidgetManager::SendButton(const Vector<int>& point, bool press, Handler handler)
{
    // HoldsBack stands first so that the hold advances even while the main window takes no input.
    if (HoldsBack(point, press) || !MainWindowTakesInput())
        return;
    // Held: the window must not go (and its address be reused) before the comparison.
    const BaseWindowPtr before(MouseWindow());
    // SetMainWindow changes just the pending pointer until the next tick, so a copy is needed to
    // notice that the handler called it.
    const BaseWindowPtr pending = m_PendingWindow;
    BaseWindowPtr window = m_MainWindow;
    handler(*window, false);
    if (MouseWindow() != before.get() || m_PendingWindow != pending)
    {
        // The event that opened the window is not the second press, so that mark starts as false.
        // Returning here keeps the broadcast pass of the same click from the new window.
        m_Opening = true;
        m_OpeningPressed = false;
        m_OpeningPoint = point;
        return;
    }
    if (MainWindowTakesInput())
        handler(*m_MainWindow, true);
}

void CWidgetManager::SendMouseDown(const Vector<int>& point, int button, int modifiers)
{
    // Recorded before the hold is tested, so a recording also contains the events that were held
    // back, and a replay goes through the same tests.
    Recorder()->AddMouseEvent(replay::ReplayMouseDown, point, button, modifiers);
    SendButton(point, true,
               [&](CBaseWindow& w, bool broadcast)
               { w.OnMouseDown(point, ToButton(button), modifiers, broadcast); });
}

void CWidgetManager::SendMouseUp(const Vector<int>& point, int button, int modifiers)
{
    Recorder()->AddMouseEvent(replay::ReplayMouseUp, point, button, modifiers);
    SendButton(point, false,
               [&](CBaseWindow& w, bool broadcast)
               { w.OnMouseUp(point, ToButton(button), modifiers, broadcast); });
}

void CWidgetManager::SendMouseMove(const Vector<int>& point, int modifiers)
{
    Recorder()->AddMouseEvent(replay::ReplayMouseMove, point, 0, modifiers);
    // The hold ends before the window hears the move, so coming back to the spot does not renew
    // it.
    if (m_Opening && !NearOpening(point))
        m_Opening = false;
    SendTwice([&](CBaseWindow& w, bool broadcast) { w.OnMouseMove(point, modifiers, broadcast); });
}

void CWidgetManager::SendDoubleClick(const Vector<int>& point, int modifiers)
{
    Recorder()->AddMouseEvent(replay::ReplayDoubleClick, point, 0, modifiers);
    // Passed as a press, so a double click right after an opening counts as the second press and
    // is held back.
    SendButton(point, true,
               [&](CBaseWindow& w, bool broadcast) { w.OnDoubleClick(point, modifiers, broadcast); });
}

void CWidgetManager::SendMouseWheel(const Vector<int>& point, int value, int modifiers)
{
    // The record has one number beside the point and the modifiers; for the wheel it is the step
    // count, where presses put the button.
    Recorder()->AddMouseEvent(replay::ReplayMouseWheel, point, value, modifiers);
    SendTwice([&](CBaseWindow& w, bool broadcast) { w.OnMouseWheel(point, value, modifiers, broadcast); });
}

void CWidgetManager::SendKeyDown(int key, int modifiers, int parameter)
{
    Recorder()->AddKeyEvent(replay::ReplayKeyDown, key, modifiers, parameter);
    // The temporary pointer keeps the window alive until the handler returns, even if the handler
    // clears the manager. Keys get the hit pass alone and are not subject to the opening hold.
    if (MainWindowTakesInput())
        BaseWindowPtr(m_MainWindow)->OnKeyDown(key, modifiers, parameter, false);
}

void CWidgetManager::SendKeyUp(int key, int modifiers, int parameter)
{
    Recorder()->AddKeyEvent(replay::ReplayKeyUp, key, modifiers, parameter);
    if (MainWindowTakesInput())
        BaseWindowPtr(m_MainWindow)->OnKeyUp(key, modifiers, parameter, false);
}

void CWidgetManager::SendChar(int character, int modifiers, int parameter)
{
    Recorder()->AddKeyEvent(replay::ReplayChar, character, modifiers, parameter);
    if (MainWindowTakesInput())
        BaseWindowPtr(m_MainWindow)->OnChar(character, modifiers, parameter, false);
}
} // namespace gui
} // namespace bw
