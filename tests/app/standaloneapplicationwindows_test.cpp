/*
 * Runs the SDL-backed main window object through real windows and message loops, with a recording
 * host in the application's place. The fixture publishes that host through g_ApplicationHost
 * before Init; the platform then hands it messages, ticks and renders, which it turns into text
 * lines, so a test can compare the order of calls with one expected list. Hooks on the host let a
 * test act from inside a running loop, for instance to stop it. The lock of the single-instance
 * guard lies in a temporary runtime folder. One test starts a child process that plays the second
 * start of the game.
 */
#include "app/standaloneapplicationwindows.h"

#include "app/applicationhost.h"
#include "core/log.h"
#include "platform/window/framemapping.h"
#include "tests/core/logcapture.h"
#include "tests/support/isolation.h"
#include "tests/support/secondprocess.h"
#include "tests/support/testsupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using bw::core::CStandaloneApplicationWindows;

// Logs what the platform window object asks of the application.
class TestHost : public bw::core::IApplicationHost
{
public:
    std::vector<std::string> log;
    // Called after the "tick" line is logged, so a line the hook adds stands behind its own tick.
    std::function<void()> onTick;
    std::function<void(const MessageRecord&)> onMessage;
    // Not owned. The fixture sets it before Init because OnWindowMessage uses it unchecked; the
    // host of the child process leaves it null and makes no window.
    CStandaloneApplicationWindows* platform = nullptr;
    // Part of the lock file's name ("Shell TestMutexBW"); an empty name turns the single-instance
    // guard off.
    std::wstring product = L"Shell Test";
    bool fullscreen = false;

    std::wstring GetProductName() const override { return product; }
    // The letter U+0418 lies outside ASCII, so the title shows whether wide text reaches SDL as
    // UTF-8, where it is the bytes D0 98.
    std::wstring GetWindowTitle() const override { return L"Sample \u0418gra 1.5"; }
    bool IsFullscreenMode() const override { return fullscreen; }
    void GetScreenMode(int* w, int* h, bool* bpp32) const override
    {
        *w = 800;
        *h = 600;
        *bpp32 = true;
    }
    void RequestDisplayChange(bool bpp32) override
    {
        log.push_back(bpp32 ? "display change 32" : "display change");
    }
    void Tick() override
    {
        log.push_back("tick");
        if (onTick)
            onTick();
    }
    void Render() override { log.push_back("render"); }
    void OnWindowMessage() override
    {
        const MessageRecord& m = platform->GetCurrentMessage();
        std::ostringstream s;
        // std::hex stays in force for the rest of the stream, so wparam is written in hex too:
        // VK_F4 gives "73", SC_CLOSE gives "f060".
        s << "msg 0x" << std::hex << m.message << " " << m.wparam;
        log.push_back(s.str());
        if (onMessage)
            onMessage(m);
        // Default handling happens because the host asks for it here. Without this call a close
        // would not hide the window and Alt+F4 would not grow into a system command and a close.
        platform->CallDefaultWindowProc();
    }
};

class PlatformWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bw::core::g_ApplicationHost = &m_Host;
        m_Host.platform = &m_Platform;
        ASSERT_TRUE(m_Platform.Init());
    }
    void TearDown() override
    {
        // The platform shuts down while the global host is still set; the pointer is cleared
        // afterwards because m_Host dies with the fixture.
        m_Platform.Shutdown();
        bw::core::g_ApplicationHost = nullptr;
    }
    void StopAfterTicks(int ticks)
    {
        // The count is the lambda's own copy, which is why it is mutable. The hook replaces the
        // one set before, and the turn in which it stops the loop still renders: one tick gives
        // "tick", "render".
        m_Host.onTick = [this, ticks]() mutable
        {
            if (--ticks <= 0)
                m_Platform.Stop();
        };
    }
    void PushSdl(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    // Takes the ID of the live window, so CreateMainWindow has to come first.
    SDL_Event WindowEvent(SDL_WindowEventID id)
    {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(m_Platform.GetWindow().GetSdlWindow());
        e.window.event = static_cast<Uint8>(id);
        return e;
    }

    bwtest::TempDir m_Dir;
    // Declared after m_Dir, whose path it reads, and before m_Platform, so the variable is set for
    // the platform's whole life. The lock then cannot meet that of another test or of a real game.
    bwtest::ScopedEnv m_Runtime{"XDG_RUNTIME_DIR", m_Dir.Path().c_str()};
    TestHost m_Host;
    CStandaloneApplicationWindows m_Platform{false};
};

TEST_F(PlatformWindowTest, WindowOpensAtTheAskedSizeWithTheTitle)
{
    ASSERT_TRUE(m_Platform.CreateMainWindow(false, true, 800, 600));
    bw::misc::Rect<int> client;
    m_Platform.GetClientRect(&client);
    EXPECT_EQ(client.Width, 800);
    EXPECT_EQ(client.Height, 600);
    SDL_Window* window = m_Platform.GetWindow().GetSdlWindow();
    ASSERT_NE(window, nullptr);
    // The window handle is the SDL_Window pointer itself under another type.
    EXPECT_EQ(reinterpret_cast<HWND>(window), m_Platform.GetMainWindowHandle());
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Sample \xD0\x98gra 1.5");
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
    ASSERT_TRUE(m_Platform.CreateMainWindow(false, true, 640, 480));
    m_Platform.GetClientRect(&client);
    EXPECT_EQ(client.Width, 640);
    // The second CreateMainWindow resized the window it had: the old pointer is still the one SDL
    // knows under that ID.
    EXPECT_EQ(SDL_GetWindowFromID(SDL_GetWindowID(window)), window);
}

TEST_F(PlatformWindowTest, ClientPointsAreThePixelsOfTheFramesTheWindowShows)
{
    ASSERT_TRUE(m_Platform.CreateMainWindow(false, true, 1024, 768));
    SDL_Window* window = m_Platform.GetWindow().GetSdlWindow();
    int originX = 0, originY = 0;
    SDL_GetWindowPosition(window, &originX, &originY);
    // Frames of 800 x 600 stretched over the window, as a device shows them.
    bw::platform::SetFrameSize(window, 800, 600);
    // Across, 512 * 800 / 1024 = 400. Down, 767 * 600 / 768 = 599.2, which gives 599. On the way
    // back 599 * 768 / 600 = 766.72 has to come out as 767, so simply cutting off the fraction
    // would miss the starting point by a pixel.
    bw::misc::Vector<int> point(originX + 512, originY + 767);
    m_Platform.ScreenToClient(&point);
    EXPECT_EQ(point.X, 400);
    EXPECT_EQ(point.Y, 599);
    m_Platform.ClientToScreen(&point);
    EXPECT_EQ(point.X, originX + 512);
    EXPECT_EQ(point.Y, originY + 767);
    // The window's own pixels without a frame size.
    bw::platform::SetFrameSize(window, 0, 0);
    point = bw::misc::Vector<int>(originX + 512, originY + 767);
    m_Platform.ScreenToClient(&point);
    EXPECT_EQ(point.X, 512);
    EXPECT_EQ(point.Y, 767);
}

TEST_F(PlatformWindowTest, LoopDrainsEveryMessageThenTicksAndRenders)
{
    ASSERT_TRUE(m_Platform.CreateMainWindow(false, true, 320, 240));
    // Making the window queues SDL events of its own; they are pumped in and thrown away so that
    // the log holds just the three messages queued below.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    m_Platform.PostMessage(WM_USER, 1, 0);
    m_Platform.PostMessage(WM_USER, 2, 0);
    PushSdl(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    int ticks = 0;
    m_Host.onTick = [&]
    {
        // Posted during the first tick, message 3 waits for the next turn: the first turn renders
        // before it is delivered.
        if (++ticks == 1)
            m_Platform.PostMessage(WM_USER, 3, 0);
        else
            m_Platform.Stop();
    };
    m_Platform.Run();
    EXPECT_EQ(m_Host.log, (std::vector<std::string>{"msg 0x400 1", "msg 0x400 2", "msg 0x10 0", "tick",
                                                    "render", "msg 0x400 3", "tick", "render"}));
    // The default handling of a close hides the window.
    EXPECT_FALSE(SDL_GetWindowFlags(m_Platform.GetWindow().GetSdlWindow()) & SDL_WINDOW_SHOWN);
    // The quit flag stays: a later loop ends at once.
    m_Host.log.clear();
    m_Platform.RunModalLoop();
    EXPECT_TRUE(m_Host.log.empty());
}

TEST_F(PlatformWindowTest, NestedMessageKeepsTheOuterRecord)
{
    ASSERT_TRUE(m_Platform.CreateMainWindow(false, true, 320, 240));
    HWND window = m_Platform.GetMainWindowHandle();
    UINT seenAfter = 0;
    m_Host.onMessage = [&](const MessageRecord& m)
    {
        if (m.message == WM_USER)
        {
            // Enters the hook again with WM_USER + 1, which fails the test above, so the nesting
            // ends one level down. The outer record must be back when this call returns.
            m_Platform.WindowProc(window, WM_USER + 1, 9, 0);
            seenAfter = m_Platform.GetCurrentMessage().message;
        }
    };
    m_Platform.WindowProc(window, WM_USER, 0, 0);
    EXPECT_EQ(seenAfter, static_cast<UINT>(WM_USER));
}

TEST_F(PlatformWindowTest, OwnMessagesAndDefaultHandling)
{
    ASSERT_TRUE(m_Platform.CreateMainWindow(false, true, 320, 240));
    HWND window = m_Platform.GetMainWindowHandle();
    EXPECT_EQ(m_Platform.WindowProc(window, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
    EXPECT_EQ(m_Platform.WindowProc(window, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(m_Platform.WindowProc(window, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(m_Platform.WindowProc(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600)), 1);
    EXPECT_EQ(m_Platform.WindowProc(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080)), 1);
    EXPECT_EQ(m_Platform.WindowProc(window, WM_SETTINGCHANGE, 0, 0), 1);
    m_Platform.WindowProc(nullptr, WM_USER, 0, 0);
    // The key menu, the erase, the setting change and the message for a null window left no line:
    // the platform answered them without the host. Wparam 32 of a display change is the colour
    // depth, passed on as bpp32, and the request comes whether or not the size equals the host's
    // 800 x 600.
    EXPECT_EQ(m_Host.log, (std::vector<std::string>{"render", "display change 32", "display change 32"}));

    // Alt+F4 closes through the system command.
    m_Host.log.clear();
    m_Platform.WindowProc(window, WM_SYSKEYDOWN, VK_F4, 0x203E0001);
    StopAfterTicks(1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    m_Platform.Run();
    EXPECT_EQ(m_Host.log,
              (std::vector<std::string>{"msg 0x104 73", "msg 0x112 f060", "msg 0x10 0", "tick", "render"}));
}

TEST_F(PlatformWindowTest, ModalLoopsNestAndEndOnce)
{
    // An end asked for with no modal loop running is kept: the next RunModalLoop returns without a
    // tick and uses it up, so the nested loop below runs normally.
    m_Platform.EndModalLoop();
    m_Platform.RunModalLoop();
    EXPECT_TRUE(m_Host.log.empty());
    int ticks = 0;
    m_Host.onTick = [&]
    {
        ++ticks;
        if (ticks == 1)
        {
            m_Platform.RunModalLoop();
            m_Host.log.push_back("modal returned");
        }
        else if (ticks == 3)
            m_Platform.EndModalLoop();
        else if (ticks == 5)
            m_Platform.Stop();
    };
    // Tick 1 opens the modal loop, which takes ticks 2 and 3 and still renders after its end was
    // asked for. Then the outer turn finishes with its own render, and ticks 4 and 5 belong to the
    // outer loop again.
    m_Platform.Run();
    EXPECT_EQ(m_Host.log,
              (std::vector<std::string>{"tick", "tick", "render", "tick", "render", "modal returned",
                                        "render", "tick", "render", "tick", "render"}));
}

TEST_F(PlatformWindowTest, CursorKindsBeyondTheSystemOnesShowNoCursor)
{
    ASSERT_TRUE(m_Platform.CreateMainWindow(false, true, 320, 240));
    m_Platform.SetCursorType(1, true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    m_Platform.SetCursorType(4, false);
    // The wish to show the cursor is remembered, yet kind 4 has no system cursor, so SDL keeps it
    // hidden. SDL_QUERY reads the state without changing it.
    m_Platform.ShowSystemCursor(true);
    EXPECT_TRUE(m_Platform.IsSystemCursorShown());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(m_Platform.GetCursorType(), 4);
}

// A second start of the game in its own process, its log in the file named:
// 0 when it gave way to the first, 1 when it would run.
int SecondStartInChild(const std::vector<std::string>& arguments)
{
    TestHost host;
    bw::core::g_ApplicationHost = &host;
    bw::diag::CLog::GetInstance()->Open(bwtest::Wide(arguments.at(0)).c_str());
    CStandaloneApplicationWindows second(false);
    const bool runs = second.CheckSingleInstance();
    // _exit runs no destructors and flushes no streams, so the log is written out before it.
    bw::diag::CLog::GetInstance()->Flush();
    _exit(runs ? 1 : 0);
}
// The initializer runs before main, so the action is registered by its name by the time a process
// of this program looks for it.
const bool g_SecondStart = bwtest::RegisterChildAction("second-start", &SecondStartInChild);

TEST_F(PlatformWindowTest, SecondStartIsRefusedAndTheFirstHearsOfIt)
{
    // The first start must hold the lock before the child is launched, or the child could win it
    // and report that it would run.
    ASSERT_TRUE(m_Platform.CheckSingleInstance());
    ASSERT_TRUE(m_Platform.CreateMainWindow(false, true, 320, 240));
    UINT notify = m_Platform.GetNotifyMessage();
    EXPECT_GE(notify, FirstRegisteredMessage);
    const pid_t second = bwtest::StartChild("second-start", {m_Dir.File("second.bwlog")});
    // The loop runs meanwhile: the second start waits until its notice is
    // taken. A minute at most, should the second start never end.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    bool notified = false, ended = false;
    int exitCode = -1, ticksAfterExit = 0;
    m_Host.onMessage = [&](const MessageRecord& m) { notified = notified || m.message == notify; };
    m_Host.onTick = [&]
    {
        // Once the child's exit has been seen, ended short-circuits the call, so a process already
        // collected is not asked about again.
        if (ended || (ended = bwtest::Exited(second, &exitCode)))
            ++ticksAfterExit;
        // The notice may arrive after the child has gone: about a hundred more ticks are allowed
        // for it, then the loop stops and the checks below report it missing.
        if ((ended && (notified || ticksAfterExit > 100)) || std::chrono::steady_clock::now() > end)
            m_Platform.Stop();
    };
    m_Platform.Run();
    if (!ended)
        exitCode = bwtest::WaitForExit(second, 0);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(notified);
    EXPECT_NE(bwtest::ReadFile(m_Dir.File("second.bwlog"))
                  .find("[app][1]: another copy of the game runs: this start gives way to it\n"),
              std::string::npos);
}

TEST_F(PlatformWindowTest, ALockThatCannotBeMadeIsLoggedAndTheGameRuns)
{
    bwtest::LogCapture log;
    // This folder is not created, so making the lock file fails with ENOENT. The variable returns
    // to the fixture's folder at the end of the test.
    const bwtest::ScopedEnv stale("XDG_RUNTIME_DIR", m_Dir.File("stale").c_str());
    EXPECT_TRUE(m_Platform.CheckSingleInstance());
    EXPECT_TRUE(log.HasLine("app", 2,
                            "single-instance guard unavailable (lock file " +
                                m_Dir.File("stale/Shell TestMutexBW") +
                                " cannot be made: No such file or directory): the game runs without it"));
}

TEST_F(PlatformWindowTest, EmptyProductNameHasNoGuard)
{
    m_Host.product.clear();
    EXPECT_TRUE(m_Platform.CheckSingleInstance());
    // With no name there is nothing to lock on: two objects may both run, and no notify message is
    // registered.
    CStandaloneApplicationWindows second(false);
    EXPECT_TRUE(second.CheckSingleInstance());
    EXPECT_EQ(m_Platform.GetNotifyMessage(), 0u);
}
} // namespace
