/*
 * Sends window messages to a widget manager and compares the events that reach test windows, which
 * write each one as a line of text. On the way, positions are converted from window pixels to GUI
 * units, keys to engine codes and held keys to modifier bits. A main window that is set becomes
 * current at the next update, so the fixtures update once before sending input. The later tests
 * cover a click that opens a window: what remains of that double click must not reach the new
 * window.
 */
#include "gui/widgetmanager.h"

#include "core/replay.h"
#include "gui/keycodes.h"
#include "platform/window/keystate.h"
#include "tests/gui/guitestsupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace bw::gui;
using bw::misc::Vector;

// Turns the callbacks into lines of a log owned by the test. The log is held by reference and has
// to outlive the window.
class TestWindow : public CBaseWindow
{
public:
    explicit TestWindow(std::vector<std::string>& log) : m_Log(log) {}
    void OnOpen() override { m_Log.push_back("open"); }
    bool OnClose() override
    {
        m_Log.push_back("close");
        return true;
    }
    void DoUpdate() override { m_Log.push_back("update"); }
    bool OnMouseDown(const Vector<int>& p, MouseButtons b, int m, bool broadcast) override
    {
        return Add("down", p, b, m, broadcast);
    }
    bool OnMouseUp(const Vector<int>& p, MouseButtons b, int m, bool broadcast) override
    {
        return Add("up", p, b, m, broadcast);
    }
    bool OnMouseMove(const Vector<int>& p, int m, bool broadcast) override
    {
        // Moves and double clicks carry no button, so 0 fills its place and the mouse lines share
        // one shape, such as "move 0,150 0 m0".
        return Add("move", p, 0, m, broadcast);
    }
    bool OnDoubleClick(const Vector<int>& p, int m, bool broadcast) override
    {
        return Add("dbl", p, 0, m, broadcast);
    }
    bool OnMouseWheel(const Vector<int>& p, int steps, int m, bool broadcast) override
    {
        return Add("wheel", p, steps, m, broadcast);
    }
    bool OnKeyDown(int key, int m, int data, bool) override { return AddKey("keydown", key, m, data); }
    bool OnKeyUp(int key, int m, int data, bool) override { return AddKey("keyup", key, m, data); }
    bool OnChar(int ch, int m, int data, bool) override { return AddKey("char", ch, m, data); }

private:
    bool Add(const char* what, const Vector<int>& p, int v, int m, bool broadcast)
    {
        if (broadcast)
            return false; // each event arrives twice; the first pass is enough here
        std::ostringstream s;
        s << what << " " << p.X << "," << p.Y << " " << v << " m" << m;
        m_Log.push_back(s.str());
        return true;
    }
    bool AddKey(const char* what, int key, int m, int data)
    {
        std::ostringstream s;
        // Only the data is written in hex, since the switch comes after the key and the modifiers:
        // 0x001E0001 becomes "1e0001".
        s << what << " " << key << " m" << m << " " << std::hex << data;
        m_Log.push_back(s.str());
        return true;
    }
    std::vector<std::string>& m_Log;
};

class WidgetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The key state is global, and a test that leaves shift set would otherwise change the
        // modifiers seen by the next one.
        bw::platform::CKeyState::Global().Clear();
        m_Manager.SetMainWindow(new TestWindow(m_Log));
        // Makes the window current, which logs "open" and "update"; the log is cleared afterwards
        // so that tests see only their own events.
        m_Manager.Update();
        m_Log.clear();
        // Letterboxed: 100 pixels of border on the left, two window pixels per GUI unit.
        m_Manager.SetViewTransform(bw::misc::Rect<float>(100, 0, 800, 600), Vector<float>(2, 2));
    }

    // Declared before the manager, so it is still there when the manager is destroyed with its
    // window.
    std::vector<std::string> m_Log;
    CWidgetManager m_Manager;
};

TEST_F(WidgetManagerTest, MainWindowChangesAtTheNextUpdate)
{
    std::vector<std::string> second, third;
    m_Manager.SetMainWindow(new TestWindow(second));
    // Replaces the window still waiting from the line before, which therefore never opens and logs
    // nothing.
    m_Manager.SetMainWindow(new TestWindow(third));
    EXPECT_TRUE(m_Log.empty());
    m_Manager.Update();
    // The outgoing window is closed without another update, while the incoming one is opened and
    // updated within the same call.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"close"}));
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(third, (std::vector<std::string>{"open", "update"}));
    // A main window marked dead is dropped at the next update, leaving none.
    m_Manager.GetMainWindow()->AddFlags(CBaseWidget::FlagDead);
    m_Manager.Update();
    EXPECT_EQ(m_Manager.GetMainWindow(), nullptr);
}

TEST_F(WidgetManagerTest, DoubleClickSequenceAndCapture)
{
    // The left border is taken off and the rest divided by the scale: (300 - 100) / 2 = 100 and 40
    // / 2 = 20.
    m_Manager.ProcessMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 40));
    m_Manager.ProcessMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 40));
    m_Manager.ProcessMessage(WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, MAKELPARAM(300, 40));
    // The double click counts as a press of its own. The first pair has brought the count back to
    // 0, so it is 1 here.
    EXPECT_EQ(m_Manager.GetCaptureCount(), 1);
    // A release outside the viewport is converted but not clamped: (-50 - 100) / 2 = -75 and 2000
    // / 2 = 1000.
    m_Manager.ProcessMessage(WM_LBUTTONUP, 0, MAKELPARAM(-50, 2000));
    // Only the left button has a double click event. The right one arrives as a plain press, and
    // the middle one leaves no line.
    m_Manager.ProcessMessage(WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(102, 0));
    m_Manager.ProcessMessage(WM_MBUTTONDBLCLK, MK_MBUTTON, MAKELPARAM(102, 0));
    EXPECT_EQ(m_Log, (std::vector<std::string>{"down 100,20 0 m0", "up 100,20 0 m0", "dbl 100,20 0 m1",
                                               "up -75,1000 0 m0", "down 1,0 1 m0"}));
    // The right press had no release, so the count is still 1 until this call clears it.
    m_Manager.ReleaseCapture();
    EXPECT_EQ(m_Manager.GetCaptureCount(), 0);
}

TEST_F(WidgetManagerTest, WheelStepsAndKeys)
{
    bwtest::FakeGuiHost host;
    // Wheel messages carry screen positions, unlike the other mouse messages. Taking off this
    // origin turns 1300,540 into 300,40, which is 100,20 in GUI units.
    host.m_ClientOrigin = Vector<int>(1000, 500);
    m_Manager.ProcessMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), MAKELPARAM(1300, 540));
    // One step is 120, so 60 is sent on as 0 steps. Nothing is carried over either: with a
    // remainder of 60 the next message would make -180 and give -1 step, not -2.
    m_Manager.ProcessMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 60), MAKELPARAM(1300, 540));
    m_Manager.ProcessMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -240), MAKELPARAM(1300, 540));
    // Key messages hold no modifiers themselves, so they are taken from the key state; this is
    // where the m1 in the three key lines comes from.
    bw::platform::CKeyState::Global().Set(VK_SHIFT, true);
    m_Manager.ProcessMessage(WM_KEYDOWN, 'A', 0x001E0001);
    m_Manager.ProcessMessage(WM_CHAR, 'A', 0x001E0001);
    // System key messages take the same path as plain ones. F1 is translated to an engine code,
    // 'A' keeps its value 65, and the dead character below is dropped.
    m_Manager.ProcessMessage(WM_SYSKEYUP, VK_F1, 0xC03B0001);
    m_Manager.ProcessMessage(WM_DEADCHAR, 'x', 0);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"wheel 100,20 1 m2", "wheel 100,20 0 m0", "wheel 100,20 -2 m0",
                                               "keydown 65 m1 1e0001", "char 65 m1 1e0001",
                                               "keyup 10015 m1 c03b0001"}));
}

TEST_F(WidgetManagerTest, MovesOverTheBorderGoToTheViewportEdge)
{
    // Left of the viewport, x is clamped to its edge and becomes 0, while y is 300 / 2 = 150.
    m_Manager.ProcessMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 300));
    // Clamped to the right and bottom edges at 900 and 600: (900 - 100) / 2 = 400 and 600 / 2 =
    // 300.
    m_Manager.ProcessMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1000, 700));
    EXPECT_EQ(m_Log, (std::vector<std::string>{"move 0,150 0 m0", "move 400,300 0 m0"}));
}

TEST_F(WidgetManagerTest, AnUnmatchedReleaseLeavesTheCaptureCountAtZero)
{
    m_Manager.ProcessMessage(WM_MBUTTONDBLCLK, MK_MBUTTON, MAKELPARAM(102, 0)); // ignored, not counted
    m_Manager.ProcessMessage(WM_MBUTTONUP, 0, MAKELPARAM(102, 0));
    // If the count fell to -1 here, the next press would only bring it to 0 and the check for 1
    // below would fail.
    EXPECT_EQ(m_Manager.GetCaptureCount(), 0);
    m_Manager.ProcessMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 40));
    EXPECT_EQ(m_Manager.GetCaptureCount(), 1);
    m_Manager.ProcessMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 40));
    EXPECT_EQ(m_Manager.GetCaptureCount(), 0);
    // The up of the ignored double click still arrives as a release.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"up 1,0 2 m0", "down 100,20 0 m0", "up 100,20 0 m0"}));
}

TEST(EngineKeyCodes, MapVirtualKeys)
{
    // Letters and digits keep their values; shift and F13 have no engine code and give BW_NONE.
    const int cases[][2] = {
        {VK_LEFT, BW_LEFT}, {VK_F12, BW_F12},    {VK_OEM_2, BW_OEM_2}, {'7', '7'},
        {'Q', 'Q'},         {VK_SHIFT, BW_NONE}, {VK_F13, BW_NONE},    {VK_RETURN, BW_RETURN}};
    for (const auto& c : cases)
        EXPECT_EQ(EngineKeyCode(c[0]), c[1]) << c[0];
}

TEST_F(WidgetManagerTest, InputIsRecordedWhileRecordingAndIgnoredDuringPlayback)
{
    bw::replay::CRecord* record = bw::replay::CRecord::CreateInstance();
    int now = 500;
    // The clock reads the local variable by reference, so assigning to it moves the time. Events
    // are stamped relative to the start: 520 - 500 = 20.
    record->SetAppTime([&] { return now; });
    record->Start();
    now = 520;
    m_Manager.ProcessMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 40));
    m_Manager.ProcessMessage(WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    record->Stop();
    ASSERT_EQ(record->GetEvents().size(), 2u);
    EXPECT_EQ(record->GetEvents()[0].time, 20);
    EXPECT_EQ(record->GetEvents()[0].Type(), bw::replay::ReplayMouseDown);
    // Recorded after conversion, in GUI units and engine key codes, so a recording does not depend
    // on the view transform it was made with.
    EXPECT_EQ(record->GetEvents()[0].X(), 100);
    EXPECT_EQ(record->GetEvents()[0].Y(), 20);
    EXPECT_EQ(record->GetEvents()[1].code, BW_ESC);
    EXPECT_EQ(record->GetEvents()[1].parameter, 0x00010001u);

    bw::replay::CPlayback* playback = bw::replay::CPlayback::CreateInstance();
    playback->SetAppTime([&] { return now; });
    playback->Start();
    m_Log.clear();
    // The same press as before, now dropped because real input must not mix with the events being
    // played back.
    m_Manager.ProcessMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 40));
    EXPECT_TRUE(m_Log.empty());
    playback->Stop();
}
} // namespace

namespace
{
// Logs every mouse event of both passes.
class PassLogWindow : public CBaseWindow
{
public:
    explicit PassLogWindow(std::vector<std::string>& log) : m_Log(log) {}
    bool OnMouseDown(const Vector<int>& p, MouseButtons, int, bool broadcast) override
    {
        return Add("down", p, broadcast);
    }
    bool OnMouseUp(const Vector<int>& p, MouseButtons, int, bool broadcast) override
    {
        return Add("up", p, broadcast);
    }
    bool OnDoubleClick(const Vector<int>& p, int, bool broadcast) override
    {
        return Add("dbl", p, broadcast);
    }

private:
    // Both passes are logged, the direct one first. Returning true from it does not keep the
    // broadcast pass from following.
    bool Add(const char* what, const Vector<int>& p, bool broadcast)
    {
        std::ostringstream s;
        s << what << (broadcast ? " broadcast " : " ") << p.X << "," << p.Y;
        m_Log.push_back(s.str());
        return true;
    }
    std::vector<std::string>& m_Log;
};

// A menu whose "button" (its own area) opens the child window once, at a
// press or at a release, after handing the event on.
class OpenerWindow : public CBaseWindow
{
public:
    OpenerWindow(bool atPress, std::vector<std::string>& childLog) : m_AtPress(atPress), m_ChildLog(childLog)
    {
    }
    bool OnMouseDown(const Vector<int>& p, MouseButtons b, int m, bool broadcast) override
    {
        // Runs before the child exists, so this call cannot hand it the opening event. The
        // broadcast pass comes after the opening, though, and the manager has to keep that one
        // from the child.
        const bool handled = CBaseWindow::OnMouseDown(p, b, m, broadcast);
        if (m_AtPress && !broadcast)
            OpenOnce();
        return handled;
    }
    bool OnMouseUp(const Vector<int>& p, MouseButtons b, int m, bool broadcast) override
    {
        const bool handled = CBaseWindow::OnMouseUp(p, b, m, broadcast);
        if (!m_AtPress && !broadcast)
            OpenOnce();
        return handled;
    }

private:
    // The check keeps later clicks, which also pass through this window, from adding another
    // child.
    void OpenOnce()
    {
        if (!GetChildWindow())
            AddChildWindow(new PassLogWindow(m_ChildLog));
    }
    bool m_AtPress;
    std::vector<std::string>& m_ChildLog;
};

struct OpeningCase
{
    const char* name;
    bool atPress;
    // The second press of the double click: as the window sends a quick one,
    // or a plain press (a slow frame between the clicks).
    UINT secondPress;
};

// Found by the test library through the type's namespace; without it a failing case would be shown
// as raw bytes.
void PrintTo(const OpeningCase& c, std::ostream* out)
{
    *out << c.name;
}

class OpeningClickTest : public ::testing::TestWithParam<OpeningCase>
{
protected:
    void SetUp() override
    {
        // No view transform is set here, and the tests expect positions to come through unchanged.
        m_Manager.SetMainWindow(new OpenerWindow(GetParam().atPress, m_Child));
        m_Manager.Update();
    }
    void Send(UINT message, int x, int y)
    {
        // The parameter tells which buttons are held after the event, so a release of the left
        // button carries none.
        const WPARAM keys = message == WM_LBUTTONUP ? 0 : WPARAM(MK_LBUTTON);
        m_Manager.ProcessMessage(message, keys, MAKELPARAM(x, y));
    }
    // A double click at the point: the first click opens the child window.
    void DoubleClick(int x, int y)
    {
        Send(WM_LBUTTONDOWN, x, y);
        Send(WM_LBUTTONUP, x, y);
        Send(GetParam().secondPress, x, y);
        Send(WM_LBUTTONUP, x, y);
    }

    std::vector<std::string> m_Child;
    CWidgetManager m_Manager;
};

TEST_P(OpeningClickTest, TheDoubleClickThatOpensAWindowNeverReachesIt)
{
    DoubleClick(300, 40);
    // The message is built only when the check fails, and then the log has a first entry to show.
    EXPECT_TRUE(m_Child.empty()) << m_Child.front();
    // Within the double click's distance, a click after it reaches the window.
    Send(WM_LBUTTONDOWN, 302, 38);
    Send(WM_LBUTTONUP, 302, 38);
    EXPECT_EQ(m_Child, (std::vector<std::string>{"down 302,38", "down broadcast 302,38", "up 302,38",
                                                 "up broadcast 302,38"}));
}

TEST_P(OpeningClickTest, MovingAwayEndsTheOpeningClick)
{
    Send(WM_LBUTTONDOWN, 300, 40);
    Send(WM_LBUTTONUP, 300, 40);
    // Three pixels are enough to end the opening click, so the press that follows belongs to the
    // child although the double click was never completed.
    m_Manager.ProcessMessage(WM_MOUSEMOVE, 0, MAKELPARAM(303, 40));
    Send(GetParam().secondPress, 303, 40);
    ASSERT_FALSE(m_Child.empty());
    // Moves are not logged by the child, so its first line is the press, in the form in which it
    // was sent.
    EXPECT_EQ(m_Child.front(), GetParam().secondPress == WM_LBUTTONDBLCLK ? "dbl 303,40" : "down 303,40");
}

TEST_P(OpeningClickTest, AClickFarFromTheOpeningOneReachesTheWindow)
{
    Send(WM_LBUTTONDOWN, 300, 40);
    Send(WM_LBUTTONUP, 300, 40);
    // No move comes in between: the position of the press alone shows that it is not part of the
    // opening click.
    Send(WM_LBUTTONDOWN, 600, 400);
    EXPECT_EQ(m_Child, (std::vector<std::string>{"down 600,400", "down broadcast 600,400"}));
}

// Combines both moments of opening with both kinds of second press. The names become part of the
// test names, so they have to be unique and free of spaces.
const OpeningCase kOpeningCases[] = {
    {"OpenedAtTheRelease", false, WM_LBUTTONDBLCLK},
    {"OpenedAtTheReleaseSlowSecondClick", false, WM_LBUTTONDOWN},
    {"OpenedAtThePress", true, WM_LBUTTONDBLCLK},
    {"OpenedAtThePressSlowSecondClick", true, WM_LBUTTONDOWN},
};
INSTANTIATE_TEST_SUITE_P(Openings, OpeningClickTest, ::testing::ValuesIn(kOpeningCases),
                         [](const ::testing::TestParamInfo<OpeningCase>& param) { return param.param.name; });

TEST(OpeningClick, ANewMainWindowSetByAClickIsAnOpeningToo)
{
    std::vector<std::string> log;
    CWidgetManager manager;
    struct Switcher : CBaseWindow
    {
        Switcher(CWidgetManager& m, std::vector<std::string>& l) : manager(m), next(l) {}
        bool OnMouseUp(const Vector<int>&, MouseButtons, int, bool broadcast) override
        {
            // Asked for in one pass only, as the broadcast pass would set another window. The
            // switch waits for the next update, so this window is not replaced while its handler
            // runs.
            if (!broadcast)
                manager.SetMainWindow(new PassLogWindow(next));
            return true;
        }
        CWidgetManager& manager;
        std::vector<std::string>& next;
    };
    manager.SetMainWindow(new Switcher(manager, log));
    manager.Update();
    manager.ProcessMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    manager.ProcessMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    // The new window becomes current between the two clicks, so the second click would land on it
    // if the manager did not hold it back.
    manager.Update();
    manager.ProcessMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    manager.ProcessMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(log.empty()) << log.front();
    // The held back click ended with its release, so a third press at the very same point gets
    // through in both passes.
    manager.ProcessMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"down 10,10", "down broadcast 10,10"}));
}
} // namespace
