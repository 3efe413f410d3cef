#include "tests/game/gameinprocess.h"

#include "core/log.h"
#include "game/app.h"
#include "game/gameclock.h"
#include "game/profiles.h"
#include "graphics/renderdevice.h"
#include "platform/d3d9/d3d9seam.h"

#include <unistd.h>

namespace bwtest
{
void GameInProcessTest::SetUp()
{
    d3d9seam::KeepLastFrame(true);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    m_OldCwd = cwd;
    ASSERT_EQ(chdir(m_Folder.Game("").c_str()), 0);
    game::SetTimeSource([this] { return m_Time; });
}

void GameInProcessTest::TearDown()
{
    if (m_App)
    {
        m_App->DoShutdown();
        delete m_App;
        m_App = nullptr;
    }
    game::SetTimeSource(nullptr);
    game::CProfileManager::Instance()->Clear();
    bw::diag::CLog::GetInstance()->Close();
    ASSERT_EQ(chdir(m_OldCwd.c_str()), 0);
}

void GameInProcessTest::StartGame()
{
    m_App = new game::CApp();
    m_App->SetCommandLine({"bwgame"});
    ASSERT_TRUE(m_App->Init());
    m_App->LimitFPS(0);
}

void GameInProcessTest::FrameAt(int time)
{
    m_Time = time;
    m_App->Tick();
    m_App->Render();
    m_Width = m_Height = 0;
    if (!d3d9seam::ReadLastFrame(bw::graphics::CRenderDevice::Instance().m_Device, &m_Pixels, &m_Width,
                                 &m_Height))
        m_Pixels.clear();
}

std::string GameInProcessTest::Log() const
{
    bw::diag::CLog::GetInstance()->Flush();
    return m_Folder.Log();
}
} // namespace bwtest
