/*
 * Saves files in a temporary folder and judges the result by the names and contents found there.
 * Open creates a temporary beside the target, Write fills it and Commit puts it in the target's
 * place; Save does all three in one call. Saves killed midway supply the stale temporaries that a
 * later save or a sweep must remove, while those of live saves must stay.
 */
#include "core/atomicfile.h"

#include "tests/core/killedsaves.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using bw::core::CAtomicFile;

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that can't be opened gives an empty list, the same as an empty folder.
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(dir);
    }
    // readdir promises no order, so the names are sorted to be comparable with fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

class AtomicFileTest : public ::testing::Test
{
protected:
    // The fixture is built anew for each test, so the counts of names include only what that test
    // made.
    bwtest::TempDir m_Dir;
};

TEST_F(AtomicFileTest, ALongTargetNameIsSavedThroughAShortTemporaryInTheSameFolder)
{
    // The name has 254 characters, just under the usual limit of 255, so a temporary named by
    // adding a suffix to it could not be created.
    const std::string target = m_Dir.File(std::string(250, 'n') + ".xml");
    CAtomicFile file;
    ASSERT_TRUE(file.Open(target)) << file.LastError();
    // Listed between Open and Commit, when the temporary is the only file there.
    std::vector<std::string> during = Names(m_Dir.Path());
    ASSERT_EQ(during.size(), 1u);
    EXPECT_LE(during[0].size(), 32u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(during[0].rfind(".~bw", 0), 0u) << during[0];
    ASSERT_TRUE(file.Write("whole", 5));
    ASSERT_TRUE(file.Commit()) << file.LastError();
    EXPECT_EQ(bwtest::ReadFile(target), "whole");
    EXPECT_EQ(Names(m_Dir.Path()), std::vector<std::string>{std::string(250, 'n') + ".xml"});
}

TEST_F(AtomicFileTest, TheNextSaveOfTheTargetRemovesItsStaleTemporaries)
{
    const std::string target = m_Dir.File("settings.xml");
    const std::string other = m_Dir.File("other.xml");
    bwtest::KillSavesMidWrite({target, target, other});
    // Two for the target and one for the other file; no target exists yet.
    ASSERT_EQ(Names(m_Dir.Path()).size(), 3u);
    // A save in progress in a live process is not stale.
    CAtomicFile running;
    ASSERT_TRUE(running.Open(target));

    CAtomicFile file;
    // Of the four temporaries present, this removes the two stale ones of its own target and adds
    // the target: 4 - 2 + 1 = 3.
    ASSERT_TRUE(file.Save(target, "new", 3));
    EXPECT_EQ(bwtest::ReadFile(target), "new");
    // Left: the other target's stale temporary, the running save's and the target.
    EXPECT_EQ(Names(m_Dir.Path()).size(), 3u);
    // The save opened first commits last, and its text wins. Its temporary turns into the target,
    // so one name fewer remains.
    ASSERT_TRUE(running.Write("newer", 5) && running.Commit());
    EXPECT_EQ(bwtest::ReadFile(target), "newer");
    EXPECT_EQ(Names(m_Dir.Path()).size(), 2u);
}

TEST_F(AtomicFileTest, TheSweepRemovesStaleTemporariesInTheFoldersBelowAndNothingElse)
{
    mkdir(m_Dir.File("saves").c_str(), 0700);
    mkdir(m_Dir.File("saves/slot1").c_str(), 0700);
    bwtest::KillSavesMidWrite(
        {m_Dir.File("log.bwlog"), m_Dir.File("saves/profile.xml"), m_Dir.File("saves/slot1/game.sav")});
    // Look-alikes that are not ours, and a live save.
    bwtest::WriteFile(m_Dir.File(".~bwnothex1.1.0"), "keep");
    // The prefix alone is not enough for the sweep to take a file as a temporary.
    bwtest::WriteFile(m_Dir.File("saves/.~bw"), "keep");
    bwtest::WriteFile(m_Dir.File("saves/slot1/game.sav"), "keep");
    CAtomicFile running;
    ASSERT_TRUE(running.Open(m_Dir.File("saves/options.xml")));

    // The result is the number of files removed, one from each of the three folder levels.
    EXPECT_EQ(CAtomicFile::RemoveStaleTemporaries(m_Dir.Path()), 3);
    EXPECT_EQ(Names(m_Dir.Path()), (std::vector<std::string>{".~bwnothex1.1.0", "saves"}));
    EXPECT_EQ(Names(m_Dir.File("saves")).size(), 3u); // ".~bw", the live temporary, "slot1"
    EXPECT_EQ(Names(m_Dir.File("saves/slot1")), std::vector<std::string>{"game.sav"});
    // A folder that does not exist counts as nothing to remove.
    EXPECT_EQ(CAtomicFile::RemoveStaleTemporaries(m_Dir.File("missing")), 0);
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsPermissionsAndAFailedOpenSaysWhy)
{
    const std::string target = m_Dir.File("private.xml");
    bwtest::WriteFile(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    CAtomicFile file;
    ASSERT_TRUE(file.Save(target, "new", 3));
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Save does not create the folder it needs, so it fails and LastError holds the system's text.
    EXPECT_FALSE(file.Save(m_Dir.File("missing/x.xml"), "x", 1));
    EXPECT_EQ(file.LastError(), "No such file or directory");
}
std::vector<std::string> g_HookedTargets;
// Holds the target's text as read while the hook ran, not a list of names.
std::string g_FolderAtHook;

// A plain function has no access to the test's locals, so it leaves its findings in the two
// globals, which the test clears first.
void RecordCommit(const std::string& target)
{
    g_HookedTargets.push_back(target);
    g_FolderAtHook = bwtest::ReadFile(target);
}

TEST_F(AtomicFileTest, TheCommitHookRunsBeforeTheTargetIsReplaced)
{
    g_HookedTargets.clear();
    g_FolderAtHook.clear();
    const std::string target = m_Dir.File("saves.xml");
    bwtest::WriteFile(target, "old");
    g_HookedTargets.clear();
    CAtomicFile::SetCommitHook(&RecordCommit);
    CAtomicFile file;
    const bool saved = file.Save(target, "new", 3);
    // The hook is removed before any ASSERT, because a failing one leaves the test at once and the
    // hook would then stay set for later saves.
    CAtomicFile::SetCommitHook(nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(g_HookedTargets, std::vector<std::string>{target});
    // The old text proves that the hook ran while the target was still untouched.
    EXPECT_EQ(g_FolderAtHook, "old");
    EXPECT_EQ(bwtest::ReadFile(target), "new");
}
} // namespace
