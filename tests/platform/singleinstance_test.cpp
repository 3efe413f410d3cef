#include "platform/window/singleinstance.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using bw::platform::CSingleInstance;

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", m_Dir.Path().c_str(), 1); }

    // Runs a second start in its own process: 0 when it found the first one
    // and notified it, 1 when it got the lock itself, 2 when nobody listened.
    // The first instance (when given) takes notices meanwhile, as its message
    // loop does; they add up in m_Notices.
    int SecondStart(const std::string& product, CSingleInstance* first = nullptr)
    {
        pid_t pid = fork();
        if (pid == 0)
        {
            CSingleInstance second;
            if (second.Acquire(product))
                _exit(1);
            _exit(CSingleInstance::NotifyRunning(product) ? 0 : 2);
        }
        int status = -1;
        while (waitpid(pid, &status, WNOHANG) == 0)
            if (first)
                m_Notices += first->PollNotifications();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int m_Notices = 0;
    bwtest::TempDir m_Dir;
};

TEST_F(SingleInstanceTest, SecondStartNotifiesTheFirstAndIsRefused)
{
    CSingleInstance first;
    ASSERT_TRUE(first.Acquire("Sample Game"));
    EXPECT_EQ(first.PollNotifications(), 0);
    EXPECT_EQ(SecondStart("Sample Game", &first), 0);
    EXPECT_EQ(SecondStart("Sample Game", &first), 0);
    EXPECT_EQ(m_Notices, 2);
    EXPECT_EQ(first.PollNotifications(), 0);
    struct stat info;
    ASSERT_EQ(stat(m_Dir.File("Sample GameMutexBW").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(m_Dir.File("NotifySample Game").c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0077, 0u);
}

TEST_F(SingleInstanceTest, OtherProductsAndReleasedLocksDoNotBlock)
{
    CSingleInstance first;
    ASSERT_TRUE(first.Acquire("A"));
    EXPECT_EQ(SecondStart("B"), 1);
    first.Release();
    EXPECT_EQ(SecondStart("A"), 1);
    EXPECT_FALSE(CSingleInstance::NotifyRunning("A"));
}

TEST_F(SingleInstanceTest, StaleSocketOfACrashedInstanceIsReplaced)
{
    bwtest::WriteFile(m_Dir.File("NotifyC"), "stale");
    CSingleInstance first;
    ASSERT_TRUE(first.Acquire("C"));
    EXPECT_EQ(SecondStart("C", &first), 0);
    EXPECT_EQ(m_Notices, 1);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderAPrivateTemporaryFolderIsUsed)
{
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", m_Dir.Path().c_str(), 1);
    std::string folder = bw::platform::InstanceFolder();
    EXPECT_EQ(folder, m_Dir.Path() + "/bw-" + std::to_string(getuid()));
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}
} // namespace
