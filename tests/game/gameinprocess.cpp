#include "tests/game/gameinprocess.h"
#include "tests/game/samplespots.h"

#include "core/log.h"
#include "game/app.h"
#include "gui/basewindow.h"
#include "script/scriptpool.h"

#include <cstring>

#include <unistd.h>

namespace bwtest
{
namespace
{
// Every Lua state of the test binary shares one arena, made by the first
// state at the size set then: sized as the game sizes it, so that a test
// that makes a state before any game has started leaves the games of later
// tests the arena they have when run alone.
struct ArenaSize
{
    ArenaSize() { raderero::ScriptPoolSetSize(static_cast<size_t>(game::CApp::DefaultLuaMemory) << 20); }
} g_ArenaSize;
} // namespace

void GameInProcessTest::SetUp()
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    m_OldCwd = cwd;
    ASSERT_EQ(chdir(m_Folder.Game("").c_str()), 0);
}

void GameInProcessTest::TearDown()
{
    m_Play.Finish(false);
    ASSERT_EQ(chdir(m_OldCwd.c_str()), 0);
}

std::string GameInProcessTest::Log() const
{
    bw::diag::CLog::GetInstance()->Flush();
    return m_Folder.Log();
}

void GameInProcessTest::StartToTheMenu()
{
    ASSERT_TRUE(m_Play.Start());
    m_Play.FrameAt(0);
    m_Play.Click({100, 100});
    m_Play.Click({100, 100});
    m_Play.FrameAt(16);
    m_Play.FrameAt(16 + 3000);
    ASSERT_TRUE(m_Play.LoadingWindow().IsGameStarted());
    m_Play.FrameAt(m_Play.time + 16);
    m_Play.FrameAt(m_Play.time + 300);
}

void GameInProcessTest::Press(const Spot& spot)
{
    m_Play.Click(spot);
    m_Play.FrameAt(m_Play.time + 16);
}

void GameInProcessTest::Settle()
{
    m_Play.FrameAt(m_Play.time + 300);
}

void GameInProcessTest::FindEverything(const std::function<void()>& wait)
{
    for (const Spot& spot : kEveryFind)
    {
        Press(spot);
        if (wait)
            wait();
        else
            Settle();
    }
}

bool GameInProcessTest::TopWindowIs(const char* id)
{
    const bw::gui::BaseWindowPtr top = m_Play.App().GetTopWindow();
    return top && std::strcmp(top->GetId().c_str(), id) == 0;
}
} // namespace bwtest
