/*
 * Tests the thin layer over the operating system's files, folders and processes against the real
 * system. File tests work in a temporary folder of their own and check results by reading the
 * bytes back or by the errno value that CSystemFile keeps. Folder tests pin down how symbolic
 * links are treated, which differs from call to call. Process tests start real programs and change
 * the current folder, a state the whole process shares.
 */
#include "platform/system/folders.h"
#include "platform/system/process.h"
#include "platform/system/systemfile.h"

#include "tests/support/secondprocess.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using bw::platform::CSystemFile;

TEST(SystemFileTest, CreateNewRefusesATakenNameAndLeavesItsBytes)
{
    bwtest::TempDir dir;
    const std::string path = dir.File("taken");
    bwtest::WriteFile(path, "old");
    CSystemFile file;
    // The name must be refused in the same step that would create the file, or another process
    // could take it between a check and the creation.
    EXPECT_FALSE(file.CreateNew(path));
    EXPECT_EQ(file.Error(), EEXIST);
    EXPECT_EQ(bwtest::ReadFile(path), "old");

    const std::string fresh = dir.File("fresh");
    // The same object can be used again after a failed attempt.
    ASSERT_TRUE(file.CreateNew(fresh));
    EXPECT_TRUE(file.WriteAll("new bytes", 9));
    EXPECT_TRUE(file.Sync());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(bwtest::ReadFile(fresh), "new bytes");
}

TEST(SystemFileTest, ReadsWholeRegularFilesOnly)
{
    bwtest::TempDir dir;
    const std::string path = dir.File("data");
    bwtest::WriteFile(path, "abcdef");
    CSystemFile file;
    ASSERT_TRUE(file.OpenForReading(path));
    ASSERT_EQ(file.RegularFileSize(), 6u);
    char buffer[8] = {};
    ASSERT_TRUE(file.ReadAll(buffer, 6));
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
    // All six bytes have been read, so not even one more can be had. ReadAll counts a short read
    // as a failure and reports EIO, since the system itself signals no error at the end of a file.
    EXPECT_FALSE(file.ReadAll(buffer, 1)); // past the end
    EXPECT_EQ(file.Error(), EIO);

    CSystemFile folder;
    // Opening a folder for reading succeeds on POSIX systems, so the open alone does not tell it
    // from a file; the size of 0 does not either say why.
    ASSERT_TRUE(folder.OpenForReading(dir.Path()));
    EXPECT_EQ(folder.RegularFileSize(), 0u);
    CSystemFile missing;
    EXPECT_FALSE(missing.OpenForReading(dir.File("missing")));
    EXPECT_EQ(missing.Error(), ENOENT);
}

// The lock belongs to the open file and not to the process, so a second open within the same
// process is refused too. Closing the first frees it without an explicit unlock.
TEST(SystemFileTest, ExclusiveLockHoldsAgainstASecondOpenUntilClosed)
{
    bwtest::TempDir dir;
    const std::string path = dir.File("log");
    CSystemFile first, second;
    // The folder is fresh, so OpenForWriting also creates a file that is missing.
    ASSERT_TRUE(first.OpenForWriting(path));
    ASSERT_TRUE(first.TryLockExclusive());
    ASSERT_TRUE(second.OpenForWriting(path));
    EXPECT_FALSE(second.TryLockExclusive());
    EXPECT_TRUE(first.Close());
    EXPECT_TRUE(second.TryLockExclusive());
}

TEST(SystemFileTest, StreamOwnsTheFileAfterRelease)
{
    bwtest::TempDir dir;
    const std::string path = dir.File("stream");
    bwtest::WriteFile(path, "a longer old text");
    CSystemFile file;
    ASSERT_TRUE(file.OpenForWriting(path));
    // A stream put on an open descriptor with mode "w" does not cut the file. Had the old bytes
    // stayed, the four new ones would have left "linenger old text".
    ASSERT_TRUE(file.Truncate());
    FILE* stream = file.ReleaseToStream("w");
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(file.IsOpen());
    std::fputs("line", stream);
    // Closes the descriptor as well, since the stream owns it now; the CSystemFile has let go and
    // must not close it a second time.
    std::fclose(stream);
    EXPECT_EQ(bwtest::ReadFile(path), "line");
}

TEST(SystemFileTest, MappingShowsTheBytesAfterTheFileCloses)
{
    bwtest::TempDir dir;
    const std::string path = dir.File("pack");
    bwtest::WriteFile(path, "mapped bytes");
    CSystemFile file;
    ASSERT_TRUE(file.OpenForReading(path));
    const size_t size = file.RegularFileSize();
    const unsigned char* view = file.MapReadOnly(size);
    ASSERT_NE(view, nullptr);
    // A mapping keeps its own hold on the file's content, so the view stays valid until it is
    // unmapped with the same size.
    file.Close();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view), size), "mapped bytes");
    bw::platform::UnmapReadOnly(view, size);
    EXPECT_EQ(file.MapReadOnly(size), nullptr); // closed
}

TEST(FoldersTest, ListsEntriesWithLinksNotCountedAsFolders)
{
    bwtest::TempDir dir;
    fs::create_directory(dir.File("sub"));
    bwtest::WriteFile(dir.File("file"), "x");
    fs::create_directory_symlink(dir.File("sub"), dir.File("link"));
    std::vector<bw::platform::FolderEntry> entries = bw::platform::ListFolderEntries(dir.Path());
    // The system lists a folder in no fixed order, so the entries are sorted before they are
    // compared by index.
    std::sort(entries.begin(), entries.end(),
              [](const bw::platform::FolderEntry& a, const bw::platform::FolderEntry& b)
              { return a.name < b.name; });
    // Three entries also means that "." and ".." are left out.
    ASSERT_EQ(entries.size(), 3u);
    const struct
    {
        const char* name;
        bool isFolder;
    } expected[] = {{"file", false}, {"link", false}, {"sub", true}};
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].isFolder, expected[i].isFolder) << expected[i].name;
    }
    // A missing folder gives an empty list and no error, so a caller cannot tell it from an empty
    // folder by the result.
    EXPECT_TRUE(bw::platform::ListFolderEntries(dir.File("missing")).empty());
}

TEST(FoldersTest, KindsAndAccessOfNames)
{
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("file"), "x");
    fs::create_symlink(dir.File("file"), dir.File("link"));
    fs::create_directory(dir.File("sub"));
    bwtest::WriteFile(dir.File("readonly"), "x");
    fs::permissions(dir.File("readonly"), fs::perms::owner_read);
    // The system lets root write in spite of the mode, so the expected value for "readonly"
    // depends on who runs the test.
    const bool root = geteuid() == 0; // root writes anything
    const struct
    {
        const char* name;
        // The link is not a regular file of its own, yet it can be read and written:
        // IsOwnRegularFile looks at the name itself, CanAccess at what it leads to.
        bool ownRegular, exists, readable, writable;
    } rows[] = {
        {"file", true, true, true, true},        {"link", false, true, true, true},
        {"sub", false, true, true, true},        {"readonly", true, true, true, root},
        {"missing", false, false, false, false},
    };
    for (const auto& row : rows)
    {
        const std::string path = dir.File(row.name);
        EXPECT_EQ(bw::platform::IsOwnRegularFile(path), row.ownRegular) << row.name;
        // With both flags false the call asks only whether the name exists.
        EXPECT_EQ(bw::platform::CanAccess(path, false, false), row.exists) << row.name;
        EXPECT_EQ(bw::platform::CanAccess(path, true, false), row.readable) << row.name;
        EXPECT_EQ(bw::platform::CanAccess(path, false, true), row.writable) << row.name;
    }
    // A folder is refused even when empty. For a link only the name goes and its target stays.
    EXPECT_FALSE(bw::platform::RemoveFileName(dir.File("sub")));
    EXPECT_TRUE(bw::platform::RemoveFileName(dir.File("link")));
    EXPECT_TRUE(fs::exists(dir.File("file")));
}

TEST(FoldersTest, AMoveNeverReplacesAName)
{
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("a"), "a");
    bwtest::WriteFile(dir.File("b"), "b");
    // A plain rename would replace b silently; here both files must keep their bytes.
    EXPECT_FALSE(bw::platform::MoveFileNameNoReplace(dir.File("a"), dir.File("b")));
    EXPECT_EQ(bwtest::ReadFile(dir.File("a")), "a");
    EXPECT_EQ(bwtest::ReadFile(dir.File("b")), "b");
    EXPECT_TRUE(bw::platform::MoveFileNameNoReplace(dir.File("a"), dir.File("c")));
    EXPECT_FALSE(fs::exists(dir.File("a")));
    EXPECT_EQ(bwtest::ReadFile(dir.File("c")), "a");
    EXPECT_FALSE(bw::platform::MoveFileNameNoReplace(dir.File("missing"), dir.File("d")));
}

TEST(ProcessTest, AReapedChildIsGoneAndThisProcessIsNot)
{
    const pid_t child = bwtest::Spawn("/bin/true", {"true"});
    ASSERT_GT(child, 0);
    ASSERT_EQ(bwtest::WaitForExit(child), 0);
    // The child has to be waited for first, because an ended process keeps its id until its parent
    // collects it.
    EXPECT_TRUE(bw::platform::IsProcessGone(static_cast<int>(child)));
    EXPECT_FALSE(bw::platform::IsProcessGone(bw::platform::CurrentProcessId()));
    EXPECT_EQ(bw::platform::CurrentProcessId(), static_cast<int>(getpid()));
}
// The program's own path is this test binary's; a limit below its length
// gives nothing rather than a cut path.
TEST(ProcessTest, TheProgramPathIsWholeOrNothing)
{
    const std::string path = bw::platform::ProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(fs::path(path).filename(), "tests_platform");
    // A limit equal to the length is enough, so no extra place is counted for a terminating NUL;
    // one less gives the empty string.
    EXPECT_EQ(bw::platform::ProgramPath(path.size()), path);
    EXPECT_EQ(bw::platform::ProgramPath(path.size() - 1), "");
}

TEST(ProcessTest, TheCurrentFolderChangesAndReadsBack)
{
    bwtest::TempDir dir;
    const std::string before = bw::platform::CurrentFolder();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(bw::platform::SetCurrentFolder(dir.Path()));
    // Compared in canonical form, because the system may report the folder with links resolved
    // while the temporary path still contains one.
    EXPECT_EQ(fs::canonical(bw::platform::CurrentFolder()), fs::canonical(dir.Path()));
    EXPECT_FALSE(bw::platform::SetCurrentFolder(dir.File("missing")));
    EXPECT_EQ(fs::canonical(bw::platform::CurrentFolder()), fs::canonical(dir.Path()));
    // Put back because later tests in this process share the current folder, and the temporary one
    // goes away with dir.
    ASSERT_TRUE(bw::platform::SetCurrentFolder(before));
}

// A started program runs with its arguments; one that does not exist is not
// started.
TEST(ProcessTest, AStartedProgramRunsWithItsArguments)
{
    bwtest::TempDir dir;
    const std::string mark = dir.File("started");
    // The bare name has to be looked up in the search path, and the arguments do not repeat the
    // program's name.
    ASSERT_TRUE(bw::platform::StartProgram("touch", {mark}));
    // StartProgram does not promise that the program has finished, so the file is awaited for up
    // to 500 times 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && !fs::exists(mark); ++i)
        usleep(10000);
    EXPECT_TRUE(fs::exists(mark));
    EXPECT_FALSE(bw::platform::StartProgram("no-such-program-here", {}));
}
} // namespace
