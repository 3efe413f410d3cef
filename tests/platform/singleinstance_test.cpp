/*
 * Tests the guard that keeps a second instance of a product from running and lets it notify the
 * first. The first instance lives in the test process, while second starts run as child processes
 * whose exit codes tell how far they came. Both sides meet in one folder, named by XDG_RUNTIME_DIR
 * or made under TMPDIR, which holds a lock file and a notification socket for each product. The
 * fixture points this at a fresh temporary folder, so tests meet neither each other nor a program
 * that is really running.
 */
#include "platform/window/singleinstance.h"

#include "tests/support/isolation.h"
#include "tests/support/secondprocess.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using bw::platform::CSingleInstance;
using bw::platform::InstanceAcquired;
using bw::platform::InstanceHeldElsewhere;
using bw::platform::InstanceUnguarded;

// A second start in its own process: 0 when it found the first one and
// notified it, 1 when it got the lock itself, 2 when nobody listened, 3 when
// it could make no lock.
int SecondStartInChild(const std::vector<std::string>& arguments)
{
    CSingleInstance second;
    const std::string& product = arguments.at(0);
    const bw::platform::AcquireResult result = second.Acquire(product);
    // Only a lock held elsewhere leaves somebody to notify; the other two results end here without
    // a message.
    if (result != InstanceHeldElsewhere)
        return result == InstanceAcquired ? 1 : 3;
    return CSingleInstance::NotifyRunning(product) ? 0 : 2;
}
// The constant exists for its initialiser, which registers the action before main runs. The name
// is the one SecondStart passes to StartChild.
const bool g_SecondStart = bwtest::RegisterChildAction("second-start", &SecondStartInChild);

class SingleInstanceTest : public ::testing::Test
{
protected:
    // Runs SecondStartInChild in its own process; the first instance
    // (when given) takes notices meanwhile, as its message loop does; they
    // add up in m_Notices.
    int SecondStart(const std::string& product, CSingleInstance* first = nullptr)
    {
        // The polling goes on while the child is awaited, and its counts add up over several
        // starts. Without a first instance nothing is polled and m_Notices keeps its value.
        return bwtest::WaitForExit(bwtest::StartChild("second-start", {product}), 60,
                                   [&]
                                   {
                                       if (first)
                                           m_Notices += first->PollNotifications();
                                   });
    }

    int m_Notices = 0;
    // Must stay ahead of m_Runtime, whose initialiser reads this path; members are initialised in
    // the order of their declaration.
    bwtest::TempDir m_Dir;
    bwtest::ScopedEnv m_Runtime{"XDG_RUNTIME_DIR", m_Dir.Path().c_str()};
};

TEST_F(SingleInstanceTest, SecondStartNotifiesTheFirstAndIsRefused)
{
    CSingleInstance first;
    ASSERT_EQ(first.Acquire("Sample Game"), InstanceAcquired);
    EXPECT_EQ(first.PollNotifications(), 0);
    EXPECT_EQ(SecondStart("Sample Game", &first), 0);
    EXPECT_EQ(SecondStart("Sample Game", &first), 0);
    EXPECT_EQ(m_Notices, 2);
    // Both notices were taken during the waits, so none may be left to count again.
    EXPECT_EQ(first.PollNotifications(), 0);
    struct stat info;
    // The lock file is the product's name plus "MutexBW", the socket "Notify" plus the name; the
    // blank in the name is kept.
    ASSERT_EQ(stat(m_Dir.File("Sample GameMutexBW").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(m_Dir.File("NotifySample Game").c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // Looks only at the bits for group and others, which must all be clear; the owner's bits are
    // left open.
    EXPECT_EQ(info.st_mode & 0077, 0u);
}

TEST_F(SingleInstanceTest, OtherProductsAndReleasedLocksDoNotBlock)
{
    CSingleInstance first;
    ASSERT_EQ(first.Acquire("A"), InstanceAcquired);
    EXPECT_EQ(SecondStart("B"), 1);
    first.Release();
    // Gets the lock although the first object still exists, since Release gave it up. That child
    // has ended when the next line runs, so nobody is left to notify.
    EXPECT_EQ(SecondStart("A"), 1);
    EXPECT_FALSE(CSingleInstance::NotifyRunning("A"));
}

TEST_F(SingleInstanceTest, StaleSocketOfACrashedInstanceIsReplaced)
{
    // An ordinary file can play the leftover, as any existing name makes binding a socket there
    // fail. The child's 0 and the single notice show that a working socket took its place.
    bwtest::WriteFile(m_Dir.File("NotifyC"), "stale");
    CSingleInstance first;
    ASSERT_EQ(first.Acquire("C"), InstanceAcquired);
    EXPECT_EQ(SecondStart("C", &first), 0);
    EXPECT_EQ(m_Notices, 1);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderAPrivateTemporaryFolderIsUsed)
{
    const bwtest::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr), tmp("TMPDIR", m_Dir.Path().c_str());
    std::string folder, problem;
    ASSERT_TRUE(bw::platform::InstanceFolder(&folder, &problem)) << problem;
    EXPECT_EQ(folder, m_Dir.Path() + "/bw-" + std::to_string(getuid()));
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The folder was not there before the call, so InstanceFolder made it, open to its owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    CSingleInstance first;
    ASSERT_EQ(first.Acquire("T"), InstanceAcquired);
    EXPECT_EQ(SecondStart("T", &first), 0);
}

// A temporary folder made first by someone else, or in a shape the user
// would not have made, is not used: the game runs without a guard.
TEST_F(SingleInstanceTest, ATemporaryFolderThatIsNotTheUsersOwnIsRefused)
{
    const bwtest::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr), tmp("TMPDIR", m_Dir.Path().c_str());
    const std::string folder = m_Dir.File("bw-" + std::to_string(getuid()));
    const std::string elsewhere = m_Dir.File("elsewhere");
    mkdir(elsewhere.c_str(), 0700);
    const struct
    {
        const char* name;
        bool needsRoot; // only root can give a folder away
        std::function<void()> plant;
    } cases[] = {
        {"open to others", false,
         [&]
         {
             // The umask filters the mode given to mkdir but not the one given to chmod: with
             // umask 022, mkdir alone would turn 0777 into 0755.
             mkdir(folder.c_str(), 0700);
             chmod(folder.c_str(), 0777);
         }},
        {"a link", false, [&] { ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0); }},
        {"another owner", true,
         [&]
         {
             // The mode is right here, which leaves the owner as the only reason to refuse.
             mkdir(folder.c_str(), 0700);
             ASSERT_EQ(chown(folder.c_str(), getuid() + 4242, getgid()), 0);
         }},
        {"a file", false, [&] { bwtest::WriteFile(folder, ""); }},
    };
    for (const auto& c : cases)
    {
        if (c.needsRoot && getuid() != 0)
            continue;
        c.plant();
        CSingleInstance instance;
        EXPECT_EQ(instance.Acquire("P"), InstanceUnguarded) << c.name;
        EXPECT_EQ(instance.Problem(), "folder " + folder + " is not this user's own folder with mode 0700")
            << c.name;
        EXPECT_FALSE(CSingleInstance::NotifyRunning("P"));
        struct stat info;
        EXPECT_NE(stat((elsewhere + "/PMutexBW").c_str(), &info), 0) << "no file is created through the link";
        EXPECT_EQ(SecondStart("P"), 3) << c.name;
        // Frees the name for the next case, whose mkdir or symlink would otherwise fail. For the
        // link this removes the link itself, not the folder behind it.
        remove(folder.c_str());
        rmdir(folder.c_str());
    }
}

TEST_F(SingleInstanceTest, ALockThatCannotBeMadeIsToldApartFromAHeldOne)
{
    const std::string target = m_Dir.File("target");
    // The link dangles, so an open that followed it would create the target. Refusing to follow
    // gives ELOOP, whose text ends the message below.
    ASSERT_EQ(symlink(target.c_str(), m_Dir.File("LMutexBW").c_str()), 0);
    CSingleInstance linked;
    EXPECT_EQ(linked.Acquire("L"), InstanceUnguarded);
    EXPECT_EQ(linked.Problem(),
              "lock file " + m_Dir.File("LMutexBW") + " cannot be made: Too many levels of symbolic links");
    struct stat info;
    EXPECT_NE(lstat(target.c_str(), &info), 0) << "the link is not followed";

    // A runtime folder that is named but missing is neither created nor replaced by the temporary
    // one; the lock file's open fails with ENOENT.
    const bwtest::ScopedEnv gone("XDG_RUNTIME_DIR", m_Dir.File("gone").c_str());
    CSingleInstance stale;
    EXPECT_EQ(stale.Acquire("S"), InstanceUnguarded);
    EXPECT_EQ(stale.Problem(),
              "lock file " + m_Dir.File("gone/SMutexBW") + " cannot be made: No such file or directory");
}
} // namespace
