// Scripts that never give control back: a quit request unwinds them (a loop,
// a spinning coroutine, a loop of protected calls), the window's close seen
// by the window system does too, and a script that runs for 5 s of the
// engine's clock without returning gets its stack in the log, flushed.
#include "script/interrupt.h"
#include "script/lua.h"
#include "script/raderero.h"

#include "core/log.h"
#include "core/messagebox.h"
#include "core/timemanager.h"
#include "platform/system/process.h"
#include "platform/system/quitrequest.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

using bw::diag::message::CMessageBoxRecorder;
using bw::lua::CLua;

namespace
{
void RequestQuit()
{
    bw::platform::RequestQuit();
}

bool g_CloseWaiting = false;
bool CloseWaiting()
{
    return g_CloseWaiting;
}

class InterruptTest : public ::testing::Test
{
protected:
    InterruptTest() : m_Lua("interrupt", false)
    {
        bw::diag::CLog::GetInstance()->Open(bwtest::Wide(LogPath()).c_str());
        raderero::Registration scope(m_Lua);
        raderero::NamespaceDeclaration& ns = raderero::NamespaceDeclaration::Create("t");
        ns.AddFunction(raderero::Function("RequestQuit", &RequestQuit));
        m_Lua.Declare(ns);
    }
    ~InterruptTest() override
    {
        bw::platform::TakeQuitRequests();
        bw::platform::SetQuitPoller(nullptr);
        g_CloseWaiting = false;
        bw::core::CTimeManager::GetInstance()->SetClock(nullptr);
        bw::diag::CLog::GetInstance()->Close();
    }

    std::string LogPath() const { return m_Dir.File("log.bwlog"); }
    // The log file as it is on disk, unflushed lines left out.
    std::string LogFile() const { return bwtest::ReadFile(LogPath()); }

    bwtest::TempDir m_Dir;
    CMessageBoxRecorder m_Boxes;
    CLua m_Lua;
};

TEST_F(InterruptTest, AQuitRequestUnwindsAScriptThatNeverReturns)
{
    const struct
    {
        const char* kind;
        const char* script;
        const char* stack; // a line of the logged stack
    } cases[] = {
        {"a loop", "function spin() t.RequestQuit() while true do end end spin()", "in function 'spin'"},
        {"a coroutine",
         "co = coroutine.create(function() t.RequestQuit() while true do end end)\n"
         "coroutine.resume(co) while true do end",
         "(the coroutine's resumer)"},
        {"protected calls", "t.RequestQuit() while true do pcall(function() while true do end end) end",
         "in function <"},
    };
    for (const auto& c : cases)
    {
        const size_t logged = LogFile().size();
        EXPECT_FALSE(m_Lua.Run(c.script)) << c.kind;
        const std::string log = LogFile().substr(logged);
        EXPECT_NE(std::string::npos,
                  log.find("[lua][1]: the game is closing: the running script is stopped at"))
            << c.kind << "\n"
            << log;
        EXPECT_NE(std::string::npos, log.find(c.stack)) << c.kind << "\n" << log;
        EXPECT_TRUE(m_Boxes.Boxes().empty()) << c.kind << ": the stop is no script error";
        // Until the main loop takes the request up, every script stops.
        EXPECT_FALSE(m_Lua.Run("for i = 1, 1e6 do end done = true")) << c.kind;
        EXPECT_TRUE(bw::platform::TakeQuitRequests()) << c.kind;
        // Then scripts run as before: those of the game's shutdown, say.
        EXPECT_TRUE(m_Lua.Run("for i = 1, 1e5 do end done = true")) << c.kind;
        EXPECT_TRUE(m_Lua.Run("assert(done) done = nil")) << c.kind;
    }
}

TEST_F(InterruptTest, TheWindowsCloseStopsARunningScript)
{
    bw::platform::SetQuitPoller(&CloseWaiting);
    EXPECT_TRUE(m_Lua.Run("for i = 1, 1e5 do end"));
    g_CloseWaiting = true;
    EXPECT_FALSE(m_Lua.Run("while true do end"));
    EXPECT_NE(std::string::npos, LogFile().find("the game is closing: the running script is stopped at"));
    // The close stays for the main loop: nothing was taken up.
    EXPECT_FALSE(bw::platform::TakeQuitRequests());
}

TEST_F(InterruptTest, AScriptThatRunsFiveSecondsGetsItsStackLogged)
{
    double now = 0;
    bw::core::CTimeManager::GetInstance()->SetClock([&now] { return now += 1; });
    ASSERT_TRUE(m_Lua.Run("function busy(n) for i = 1, n do end end\n"
                          "function level() busy(1e7) end\n"
                          "level()"));
    const std::string log = LogFile();
    const std::string line = "[lua][2]: a script has run for 5 s without returning to the engine:";
    const size_t at = log.find(line);
    ASSERT_NE(std::string::npos, at) << log;
    EXPECT_EQ(std::string::npos, log.find(line, at + 1)) << "once per call";
    const std::string stack = log.substr(at);
    EXPECT_NE(std::string::npos, stack.find("in function 'busy'")) << stack;
    EXPECT_NE(std::string::npos, stack.find("in function 'level'")) << stack;
    EXPECT_NE(std::string::npos, stack.find("in main chunk")) << stack;
    // A call that returns in time logs nothing.
    const size_t before = LogFile().size();
    EXPECT_TRUE(m_Lua.Run("busy(1e5)"));
    EXPECT_EQ(before, LogFile().size());
}

// The window's close comes once the child process has written its id.
std::string g_ChildPid;
bool ChildStarted()
{
    return std::filesystem::exists(g_ChildPid) && !bwtest::ReadFile(g_ChildPid).empty();
}

TEST_F(InterruptTest, OsExecuteGivesTheWaitStatusAndAQuitEndsItsChild)
{
    EXPECT_TRUE(m_Lua.Run("assert(os.execute('exit 3') == 3 * 256)\n"
                          "assert(os.execute('true') == 0)\n"
                          "assert(os.execute() == 1)"));
    g_ChildPid = m_Dir.File("child.pid");
    bw::platform::SetQuitPoller(&ChildStarted);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_FALSE(
        m_Lua.Run("function run() os.execute('echo $$ > " + g_ChildPid + "; exec sleep 60') end run()"));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(30))
        << "the child was not waited for";
    const int child = std::stoi(bwtest::ReadFile(g_ChildPid));
    EXPECT_TRUE(bw::platform::IsProcessGone(child));
    const std::string log = LogFile();
    const size_t stopped = log.find("[lua][1]: the game is closing: the running script is stopped at");
    ASSERT_NE(std::string::npos, stopped) << log;
    EXPECT_NE(std::string::npos, log.find("in function 'run'", stopped)) << log;
    EXPECT_TRUE(m_Boxes.Boxes().empty());
}
} // namespace
