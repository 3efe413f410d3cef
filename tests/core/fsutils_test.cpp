/*
 * Checks the file and path helpers: wide formatting, joining and testing paths, listing folders,
 * the temporary text conversions and a few small tools. Paths may use either separator and drive
 * letters, also on a system whose own separator is the slash. Most failures appear as false, null
 * or an empty text, so the tests check these results beside the normal ones. Tests that change the
 * working folder or the environment put the old state back, because both belong to the whole
 * process.
 */
#include "core/fsutils.h"

#include "core/textconvert.h"
#include "tests/support/isolation.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <list>
#include <regex>
#include <set>
#include <string>

namespace
{
using bwtest::ScopedEnv;
using namespace bw::core;
using bw::misc::Utf8ToWide;

std::wstring Format(size_t capacity, const wchar_t* format, ...)
{
    // The '#' fill makes a missing terminator visible: the length found would then include the
    // fill and differ from the returned count.
    std::wstring buffer(capacity + 1, L'#');
    va_list args;
    va_start(args, format);
    const int written = WideVSprintf(&buffer[0], capacity, format, args);
    va_end(args);
    EXPECT_EQ(static_cast<size_t>(written), std::wcslen(buffer.c_str())) << format;
    // Goes through the pointer so that the result ends at the terminator and not at the size of
    // the buffer.
    return buffer.c_str();
}

TEST(WideSprintf, Conversions)
{
    EXPECT_EQ(Format(64, L"%d", 42), L"42");
    EXPECT_EQ(Format(64, L"%i|%d", -7, INT_MIN), L"-7|-2147483648");
    EXPECT_EQ(Format(64, L"%05d", 42), L"00042");
    EXPECT_EQ(Format(64, L"%5d", 42), L"   42");
    // The sign counts towards the width, so two zeros fill the five places.
    EXPECT_EQ(Format(64, L"%05d", -42), L"-0042");
    EXPECT_EQ(Format(64, L"%3s", L"ab"), L" ab");
    EXPECT_EQ(Format(64, L"%ls and %s", L"one", L"two"), L"one and two");
    // A precision has no effect on whole numbers; it does not pad with zeros.
    EXPECT_EQ(Format(64, L"%.3d", 5), L"5");
    EXPECT_EQ(Format(64, L"100%%"), L"100%");
    // %x is not a known conversion: its letter is printed and no argument is taken, so the 2 goes
    // to the second %d.
    EXPECT_EQ(Format(64, L"%d %x %d", 1, 2), L"1 x 2");
    // 2.25 lies exactly between 2.2 and 2.3 and is rounded to the even digit; the width of 6 then
    // adds three blanks.
    EXPECT_EQ(Format(64, L"%f|%.2f|%6.1f", 1.5, 1.5, 2.25), L"1.500000|1.50|   2.2");
    EXPECT_EQ(Format(64, L"%s", static_cast<const wchar_t*>(nullptr)), L"");
    EXPECT_EQ(Format(64, L"String \"$%i\" has not found!", 7), L"String \"$7\" has not found!");
}

TEST(WideSprintf, WritesAtMostCapacityMinusOne)
{
    wchar_t buffer[8];
    // The result is the number of units written, 4, and not the 6 that the full text needs as
    // snprintf would report.
    EXPECT_EQ(WideSprintf(buffer, 5, L"%d", 123456), 4);
    EXPECT_EQ(std::wstring(buffer), L"1234");
    EXPECT_EQ(WideSprintf(buffer, 5, L"%20s", L"x"), 4);
    EXPECT_EQ(std::wstring(buffer), L"    ");
    // The finished text 3.250000 is cut after three units; it is not rounded to fit.
    EXPECT_EQ(WideSprintf(buffer, 4, L"%f", 3.25), 3);
    EXPECT_EQ(std::wstring(buffer), L"3.2");
    buffer[0] = L'#';
    // With no capacity there is no room even for a terminator, so the buffer must stay untouched.
    EXPECT_EQ(WideSprintf(buffer, 0, L"%d", 1), 0);
    EXPECT_EQ(buffer[0], L'#');
    EXPECT_EQ(WideSprintf(buffer, 1, L"abc"), 0);
    EXPECT_EQ(buffer[0], L'\0');
}

class WorkingFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old folder is read before the change, because TearDown needs it to go back.
        ASSERT_TRUE(GetWorkingDirectory(m_Previous));
        ASSERT_TRUE(SetWorkingDirectory(Utf8ToWide(m_Dir.Path())));
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time m_Dir goes away.
    void TearDown() override { SetWorkingDirectory(m_Previous); }

    bwtest::TempDir m_Dir;
    std::wstring m_Previous;
};

TEST_F(WorkingFolderTest, WorkingFolderAndAbsolutePaths)
{
    std::wstring current;
    ASSERT_TRUE(GetWorkingDirectory(current));
    EXPECT_EQ(current, Utf8ToWide(m_Dir.Path()));
    EXPECT_EQ(MakeAbsolutePath(L"data"), current + L"\\data");
    // A path with a drive letter or a leading slash is absolute and comes back unchanged.
    EXPECT_EQ(MakeAbsolutePath(L"C:\\data"), L"C:\\data");
    EXPECT_EQ(MakeAbsolutePath(L"/srv/data"), L"/srv/data");
    EXPECT_FALSE(SetWorkingDirectory(L"no-such-folder"));
}

TEST(IsPathRelative, RootsAndDrives)
{
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"data", true},   {L"./data", true},  {L"..\\x", true},  {L"", true},
        {L"/data", false}, {L"\\data", false}, {L"C:\\x", false}, {L"c:", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPathRelative(c.first), c.second) << c.first;
}

TEST(CombinePath, AbsoluteFileWinsElseJoins)
{
    std::wstring out = L"unchanged";
    EXPECT_TRUE(CombinePath(out, L"C:\\a", L"b\\c"));
    EXPECT_EQ(out, L"C:\\a\\b\\c");
    // The second path is absolute, so the folder is ignored; the "." in it is still resolved.
    EXPECT_TRUE(CombinePath(out, L"C:\\a", L"/x/./y"));
    EXPECT_EQ(out, L"/x/y");
    out = L"unchanged";
    EXPECT_FALSE(CombinePath(out, std::wstring(300, L'a'), L"b"));
    // A failed call leaves the output as it was, so a caller must look at the result and not at
    // the text.
    EXPECT_EQ(out, L"unchanged");
}

struct JoinCase
{
    const wchar_t* dir;
    const wchar_t* name;
    const wchar_t* joined;
};

TEST(AppendPath, JoinsWithOneSeparatorAndResolvesDots)
{
    // A name with a leading separator is still placed below the folder, unlike in CombinePath.
    // ".." removes a folder, stops at the root of a drive and stays when a relative path has
    // nothing left: rel with ..\..\b gives ..\b.
    const JoinCase cases[] = {
        {L"C:\\a", L"b", L"C:\\a\\b"},
        {L"C:\\a\\", L"b", L"C:\\a\\b"},
        {L"C:\\a", L"\\b", L"C:\\a\\b"},
        {L"/home/u/", L"x", L"/home/u/x"},
        {L"/home/u", L"x/y", L"/home/u\\x/y"},
        {L"C:\\a\\b", L"..\\c", L"C:\\a\\c"},
        {L"C:\\a", L".\\b", L"C:\\a\\b"},
        {L"C:\\", L"..\\b", L"C:\\b"},
        {L"rel", L"..\\..\\b", L"..\\b"},
        {L"", L"b", L"b"},
        {L"C:\\a", L"", L"C:\\a"},
    };
    for (const JoinCase& c : cases)
        EXPECT_EQ(AppendPath(c.dir, c.name), c.joined) << c.dir << L" + " << c.name;
}

TEST(IsPlainFolderName, RefusesSeparatorsAndDotNames)
{
    const struct
    {
        const wchar_t* name;
        bool plain;
    } cases[] = {
        {L"BWEngine", true}, {L"Sample Game", true}, {L"", true},   {L"...", true},
        {L"..x", true},      {L"..", false},         {L".", false}, {L"../../../../x", false},
        {L"a/b", false},     {L"a\\b", false},       {L"/", false}, {L"x/..", false},
    };
    // Separators are refused anywhere, but dots only when the whole name is "." or "..". So "..x"
    // and "..." are plain, and so is the empty name.
    for (const auto& c : cases)
        EXPECT_EQ(IsPlainFolderName(c.name), c.plain) << c.name;
}

TEST(AppendPath, AJoinBeyondThePathLimitFails)
{
    // The folder has 3 + 250 = 253 units. A separator and five letters make 259, the longest path
    // allowed; a sixth letter reaches MaxPath, and the result is empty.
    const std::wstring dir = L"C:\\" + std::wstring(250, L'd');
    EXPECT_EQ(AppendPath(dir, L"abcde").size(), MaxPath - 1);
    EXPECT_EQ(AppendPath(dir, L"abcdef"), L"");
}

TEST(IsPathExists, FilesAndFolders)
{
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("f.txt"), "x");
    const std::wstring root = Utf8ToWide(dir.Path());
    EXPECT_TRUE(IsPathExists(root));
    // The backslash is understood as a separator, not as part of a file name.
    EXPECT_TRUE(IsPathExists(root + L"\\f.txt"));
    EXPECT_FALSE(IsPathExists(root + L"/missing.txt"));
    EXPECT_FALSE(IsPathExists(L""));
}

TEST(GetAppDataPath, XdgDataHomeThenHome)
{
    // Set for the whole test, so the cases below show when XDG_DATA_HOME is preferred and when
    // HOME is used.
    ScopedEnv home("HOME", "/home/tester");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(GetAppDataPath(), L"/data/home");
    }
    {
        // A relative value is passed over as if the variable were not set.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(GetAppDataPath(), L"/home/tester/.local/share");
    }
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(GetAppDataPath(), L"/home/tester/.local/share");
    ScopedEnv noHome("HOME", nullptr);
    // With neither variable there is no folder to name, and the caller gets an empty text instead
    // of a guess.
    EXPECT_EQ(GetAppDataPath(), L"");
}

TEST(FileWrappers, AccessRemoveAndOpen)
{
    bwtest::TempDir dir;
    const std::wstring file = Utf8ToWide(dir.File("f.txt"));
    FILE* out = OpenFileW(file, "wt");
    ASSERT_NE(out, nullptr);
    std::fputs("one\ntwo\n", out);
    std::fclose(out);
    // Text mode keeps LF line ends.
    EXPECT_EQ(bwtest::ReadFile(dir.File("f.txt")), "one\ntwo\n");
    // As with the POSIX access function, 0 means success; mode 0 asks whether the file exists and
    // mode 4 whether it can be read.
    EXPECT_EQ(CheckFileAccessW(file, 0), 0);
    EXPECT_EQ(CheckFileAccess(dir.File("f.txt").c_str(), 4), 0);
    EXPECT_NE(CheckFileAccessW(file + L"x", 0), 0);
    EXPECT_EQ(OpenFile(dir.File("missing").c_str(), "rb"), nullptr);
    EXPECT_TRUE(RemoveFile(file));
    // The file is already gone, so removing it again fails.
    EXPECT_FALSE(RemoveFile(file));
    // A folder is refused and stays.
    EXPECT_FALSE(RemoveFile(Utf8ToWide(dir.Path())));
}

TEST(CreateDirectoryTree, CreatesParentsAndReportsAnExistingFolderAsFalse)
{
    bwtest::TempDir dir;
    const std::wstring tree = Utf8ToWide(dir.Path()) + L"\\a\\b/c";
    EXPECT_TRUE(CreateDirectoryTree(tree));
    EXPECT_TRUE(IsPathExists(tree));
    // False does not have to mean failure: the folder may already be there. A caller that needs to
    // know asks IsPathExists afterwards.
    EXPECT_FALSE(CreateDirectoryTree(tree));
    EXPECT_FALSE(CreateDirectoryTree(L""));
}

class ListingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"b.xml", "a.XML", "c.txt", "noext", "z.xml"})
            bwtest::WriteFile(m_Dir.File(name), "x");
        // A folder whose name looks like a file shows which functions report folders, and the file
        // inside it shows that they do not descend.
        ASSERT_TRUE(CreateDirectoryTree(Utf8ToWide(m_Dir.File("d.xml"))));
        bwtest::WriteFile(m_Dir.File("d.xml/inner.xml"), "x");
    }
    bwtest::TempDir m_Dir;
};

TEST_F(ListingTest, ListFilesByMaskMatchesSortedWithBackslashes)
{
    // The entry already present must survive, since matches are added to the list.
    std::vector<std::wstring> list{L"kept"};
    ListFilesByMask(list, Utf8ToWide(m_Dir.Path()) + L"/*.xml");
    std::wstring folder = Utf8ToWide(m_Dir.Path());
    // Results use backslashes throughout, whichever separator the mask had, so the expected folder
    // is converted too.
    std::replace(folder.begin(), folder.end(), L'/', L'\\');
    const std::vector<std::wstring> expected{L"kept", folder + L"\\a.XML", folder + L"\\b.xml",
                                             folder + L"\\d.xml", folder + L"\\z.xml"};
    EXPECT_EQ(list, expected);

    std::vector<std::wstring> all;
    ListFilesByMask(all, Utf8ToWide(m_Dir.Path()) + L"\\*.*");
    // The mask *.* also matches a name without a dot: five files and the folder d.xml make six.
    EXPECT_EQ(all.size(), 6u);
    std::vector<std::wstring> one;
    ListFilesByMask(one, Utf8ToWide(m_Dir.Path()) + L"/?.txt");
    EXPECT_EQ(one, std::vector<std::wstring>{folder + L"\\c.txt"});
}

void Collect(void* context, const char* path)
{
    // Stores a copy of the text, so the path needs to be valid only during the call.
    static_cast<std::vector<std::string>*>(context)->push_back(path);
}

TEST_F(ListingTest, EnumDiskFilesReportsFilesOnly)
{
    std::vector<std::string> found;
    EnumDiskFiles(m_Dir.Path().c_str(), &Collect, &found);
    const std::string p = m_Dir.Path() + "/";
    // Unlike the mask listing, this one leaves out the folder d.xml and joins with slashes.
    EXPECT_EQ(found,
              (std::vector<std::string>{p + "a.XML", p + "b.xml", p + "c.txt", p + "noext", p + "z.xml"}));

    std::vector<std::string> slashed;
    EnumDiskFiles((m_Dir.Path() + "/").c_str(), &Collect, &slashed);
    // A slash at the end of the folder is not doubled in the reported paths.
    EXPECT_EQ(slashed, found);

    std::vector<std::string> none;
    EnumDiskFiles("", &Collect, &none);
    // An empty or missing folder simply leads to no calls.
    EnumDiskFiles((m_Dir.Path() + "/missing").c_str(), &Collect, &none);
    EXPECT_TRUE(none.empty());
}

TEST(TempConversions, RotateThroughEightBuffers)
{
    const wchar_t* first = AnsiToWideTemp("first");
    EXPECT_EQ(std::wstring(first), L"first");
    // The first call and these seven use all eight buffers, so the next one gets the first buffer
    // again. A returned pointer is therefore good for seven further conversions; text needed
    // longer must be copied.
    for (int i = 0; i < 7; ++i)
        AnsiToWideTemp("other");
    const wchar_t* ninth = AnsiToWideTemp("ninth");
    EXPECT_EQ(ninth, first);
    EXPECT_EQ(std::wstring(first), L"ninth");

    EXPECT_STREQ(WideToAnsiTemp(std::wstring{L'a', 0x00E9}.c_str()), "a\xC3\xA9");
    // Null is passed through and does not become an empty text.
    EXPECT_EQ(AnsiToWideTemp(nullptr), nullptr);
    EXPECT_EQ(WideToAnsiTemp(nullptr), nullptr);
}

TEST(TempConversions, LongTextsAreCutAtACharacterBoundary)
{
    // The last unit of a buffer is kept for the terminator.
    EXPECT_EQ(std::wcslen(AnsiToWideTemp(std::string(600, 'a').c_str())), TempBufferUnits - 1);
    // 510 ASCII bytes and a two-byte character: the character does not fit.
    std::wstring wide(510, L'a');
    wide.push_back(0x00E9);
    EXPECT_EQ(std::string(WideToAnsiTemp(wide.c_str())), std::string(510, 'a'));
    // A surrogate pair is not split either.
    std::string utf8(510, 'a');
    // This one character takes four bytes in UTF-8 and two units in UTF-16. Both must fit behind
    // the 510 letters, or neither is written.
    utf8 += "\xF0\x9D\x84\x9E";
    EXPECT_EQ(std::wstring(AnsiToWideTemp(utf8.c_str())), std::wstring(510, L'a'));
}

TEST(GenerateGuidString, LowerCaseHexOfFixedWidth)
{
    // Each part keeps its leading zeros, so the text tells its parts apart.
    const std::regex form("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i)
    {
        // The form has 12 + 1 + 3 + 1 + 15 = 32 digits without dashes. The fixed 4 and the digit
        // from 8 to b are the version and variant marks of a random GUID.
        const std::string guid = GenerateGuidString();
        EXPECT_TRUE(std::regex_match(guid, form)) << guid;
        seen.insert(guid);
    }
    // A set drops duplicates, so 50 entries mean that no two texts were equal.
    EXPECT_EQ(seen.size(), 50u);
}

TEST(EngineVersion, Banner)
{
    // The whole text is compared, so a new version number has to be entered here as well.
    EXPECT_EQ(GetEngineVersionString(), L"Brimwell Framework Library 1.0.0:10000 (branches)");
}

TEST(ContainerIterator, EndTest)
{
    std::vector<int> values{1};
    // The iterator carries its container, because a position alone cannot tell where the end is.
    ContainerIterator<std::vector<int>> at{&values, values.begin()};
    EXPECT_FALSE(IsEnd(at));
    ++at.position;
    EXPECT_TRUE(IsEnd(at));
    std::list<int> list;
    EXPECT_TRUE(IsEnd(ContainerIterator<std::list<int>>{&list, list.begin()}));
    // Without a container the iterator counts as finished, so a loop over it does not start.
    EXPECT_TRUE(IsEnd(ContainerIterator<std::list<int>>{nullptr, list.begin()}));
}
} // namespace
