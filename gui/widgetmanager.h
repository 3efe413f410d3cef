// The widget manager: the main window (switched at the tick after it is set),
// the GUI viewport and scale, mouse capture, and the translation of window
// messages into the main window's input handlers (hit pass, then broadcast
// pass for the mouse). Input that reaches it is recorded while a replay
// recording runs; a running playback replaces it.
//
// A click that opens a window (the window the mouse reaches changes while a
// press or release is handled, or a new main window is set) belongs to that
// opening: the rest of it reaches no window, and neither does a second click
// at the same spot (the second half of a double click, however late it
// comes). Moving the pointer away ends that.
#pragma once

#include "core/geometry.h"
#include "core/replay.h"
#include "gui/basewindow.h"
#include "platform/win32/winmessages.h"

namespace bw
{
namespace gui
{
class CWidgetManager : public replay::IReplayInput
{
public:
    CWidgetManager();

    BaseWindowPtr GetMainWindow() const { return m_MainWindow; }
    void SetMainWindow(const BaseWindowPtr& window) { m_PendingWindow = window; }
    void Update();
    void Clear();
    // Draws the main window unless it is disabled or dead.
    void Draw(graphics::CRenderer* renderer);

    void ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam);
    void SetViewTransform(const misc::Rect<float>& view, const misc::Vector<float>& scale);
    const misc::Rect<float>& GetViewRect() const { return m_View; }
    const misc::Vector<float>& GetScale() const { return m_Scale; }
    misc::Vector<int> ScreenToGui(const misc::Vector<int>& point) const;
    int GetMouseModifiers(WPARAM wparam) const;
    static int GetKeyboardState();

    // A release without a counted press leaves the count at 0.
    void UpdateCapture(bool pressed);
    void ReleaseCapture();
    int GetCaptureCount() const { return m_CaptureCount; }

    void SendMouseDown(const misc::Vector<int>& point, int button, int modifiers) override;
    void SendMouseUp(const misc::Vector<int>& point, int button, int modifiers) override;
    void SendMouseMove(const misc::Vector<int>& point, int modifiers) override;
    void SendDoubleClick(const misc::Vector<int>& point, int modifiers) override;
    void SendMouseWheel(const misc::Vector<int>& point, int value, int modifiers) override;
    void SendKeyDown(int key, int modifiers, int parameter) override;
    void SendKeyUp(int key, int modifiers, int parameter) override;
    void SendChar(int character, int modifiers, int parameter) override;

private:
    bool MainWindowTakesInput() const;
    // A window point in game coordinates (the viewport's origin and scale).
    misc::Vector<int> WindowToGame(const misc::Vector<int>& point) const;
    void MouseMove(WPARAM wparam, LPARAM lparam);
    // Runs the handler with broadcast false, then, if the window still takes
    // input, with broadcast true.
    template <typename Handler> void SendTwice(Handler handler);
    // A press, release or double click: SendTwice unless held back as the
    // rest of an opening click; the broadcast pass is left out when the hit
    // pass opened a window.
    template <typename Handler> void SendButton(const misc::Vector<int>& point, bool press, Handler handler);
    // The innermost child window of the main window: the one the mouse reaches.
    CBaseWindow* MouseWindow() const;
    // True when the button event at the point is part of an opening click.
    bool HoldsBack(const misc::Vector<int>& point, bool press);
    bool NearOpening(const misc::Vector<int>& point) const;

    BaseWindowPtr m_PendingWindow;
    BaseWindowPtr m_MainWindow;
    misc::Rect<float> m_View;
    misc::Vector<float> m_Scale;
    int m_CaptureCount;
    // The opening click: where it was, and whether a second press came.
    bool m_Opening;
    bool m_OpeningPressed;
    misc::Vector<int> m_OpeningPoint;
};
} // namespace gui
} // namespace bw
