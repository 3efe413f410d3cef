/*
 * Records a short run of window messages fed to a small scene, saves it, plays it back into a
 * second scene built the same way and checks that the widgets of both log the same events. Record
 * and playback read the time from one local counter, so the test decides how much time passes. The
 * steps run in order: start, feed, stop and save, then load, start and step.
 */
#include "core/replay.h"
#include "gui/widgetmanager.h"
#include "platform/window/keystate.h"
#include "tests/gui/guitestsupport.h"
#include "tests/support/testsupport.h"

namespace
{
using namespace bwtest;

// A window with a focused field, a button under it and a subscriber to
// releases, driven by one manager.
struct Scene
{
    // Focuses the field before the manager takes the window. The log is emptied last, which drops
    // the focus line, so a test sees only the events of its own messages.
    Scene()
    {
        window = new CBaseWindow(Identifier("w"));
        window->SetSize(400, 300);
        LogWidget* button = new LogWidget(&log, "button", 100, 40, 1);
        button->SetOffset(50, 50);
        window->AddWidget(button);
        LogWidget* field = new LogWidget(&log, "field", 100, 20, 1, CWidget::BroadcastOnMouseUp);
        field->SetOffset(50, 150);
        window->AddWidget(field);
        field->SetChildFocused(field);
        manager.SetMainWindow(window);
        manager.Update();
        // Client points become window points by subtracting the view's corner and dividing by the
        // scale: (300, 120) gives (100, 60), which is (50, 10) inside the button at (50, 50).
        manager.SetViewTransform(bw::misc::Rect<float>(100, 0, 800, 600), Vector<float>(2, 2));
        log.clear();
    }
    // Declared before the manager and so destroyed after it: widgets that the manager still holds
    // keep a valid log pointer.
    EventLog log;
    CBaseWindow* window;
    CWidgetManager manager;
};

TEST(GuiReplay, APlayedBackSessionGivesTheSameWidgetEvents)
{
    bw::platform::CKeyState::Global().Clear();
    int now = 1000;
    bw::replay::CRecord* record = bw::replay::CRecord::CreateInstance();
    record->SetAppTime([&] { return now; });
    Scene recorded;
    record->Start();
    const struct
    {
        UINT message;
        WPARAM wparam;
        LPARAM lparam;
    } session[] = {
        {WM_MOUSEMOVE, 0, MAKELPARAM(300, 120)},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 120)},
        {WM_LBUTTONUP, 0, MAKELPARAM(300, 120)},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, 120)},
        {WM_LBUTTONUP, 0, MAKELPARAM(700, 500)},
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(260, 310)},
        {WM_RBUTTONUP, 0, MAKELPARAM(260, 310)},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 240), MAKELPARAM(300, 120)},
        {WM_KEYDOWN, 'Q', 0x00100001},
        {WM_CHAR, 'q', 0x00100001},
        {WM_KEYUP, 'Q', 0xC0100001},
    };
    for (const auto& m : session)
    {
        now += 16;
        recorded.manager.ProcessMessage(m.message, m.wparam, m.lparam);
    }
    record->Stop();
    TempDir dir;
    const std::wstring file = Wide(dir.File("session.bwreplay"));
    ASSERT_TRUE(record->SaveEvents(file));
    ASSERT_FALSE(recorded.log.empty());

    Scene played;
    bw::replay::CPlayback* playback = bw::replay::CPlayback::CreateInstance();
    playback->SetAppTime([&] { return now; });
    ASSERT_TRUE(playback->LoadEvents(file));
    playback->Start();
    // Real input during playback has no effect.
    played.manager.ProcessMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 120));
    EXPECT_TRUE(played.log.empty());
    // The session has 11 messages 16 ms apart, 176 ms in all, so after 1000 ms a single step
    // delivers the lot and playback ends.
    now += 1000;
    playback->Step(played.manager);
    EXPECT_FALSE(playback->IsPlaying());
    EXPECT_EQ(played.log, recorded.log);
    // Spelled out as well, so that two equally wrong logs do not pass.
    EXPECT_EQ(recorded.log,
              (EventLog{"button move 50,10", "button down 50,10", "button up 50,10", "field up 50,-90 b",
                        "button dbl 50,10", "field up 250,100 b", "field down 30,5", "field up 30,5",
                        "field up 30,5 b", "button wheel 50,10", "field keydown 81", "field char 113"}));
}
} // namespace
