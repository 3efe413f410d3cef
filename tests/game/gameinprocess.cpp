#include "tests/game/gameinprocess.h"

#include "core/log.h"

#include <unistd.h>

namespace bwtest
{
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
} // namespace bwtest
