/*
 * Checks how a game pack is opened, validated, searched and listed, and how loose files stand in
 * when it is absent or refused. The fixture makes a temporary folder the working directory and
 * installs a fake language query; tests then write loose files or a pack image there and open
 * "game.pack" by its relative name. The pack asks for the language while it is constructed, so
 * g_Language must be set before that. Lookups try the packed overlay under !langs, the packed
 * file, the loose overlay and the loose file, in that order. The last test runs the default
 * language query against chosen environment variables.
 */
#include "core/gamepack.h"

#include "core/mappedfile.h"
#include "core/textconvert.h"
#include "tests/core/logcapture.h"
#include "tests/core/packwriter.h"
#include "tests/support/isolation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using bw::core::CGamePack;

// The answer TestLanguage gives; "<fail>" makes the query report failure instead of a name. SetUp
// puts it back to "de", so a change made by one fixture test does not reach the next.
std::string g_Language;
bool TestLanguage(char* out)
{
    if (g_Language == "<fail>")
        return false;
    // No buffer size is passed in, so a name set by a test has to fit the caller's buffer together
    // with its terminator.
    std::strcpy(out, g_Language.c_str());
    return true;
}

// Copies the bytes out before FreeFile, because for a loose file that call removes the mapping the
// pointer leads into. The copy goes by size, not by a terminator, so data with zero bytes in it
// compares correctly.
std::string Contents(const CGamePack& pack, const char* path)
{
    uint32_t size = 0;
    const void* data = pack.LoadFile(path, &size);
    if (!data)
        return "<missing>";
    std::string bytes(static_cast<const char*>(data), size);
    pack.FreeFile(data);
    return bytes;
}

// The context must be the address of a std::vector<std::string>, as the cast has no way to check
// it. Names are kept in the order they are reported, and the comparisons in the tests depend on
// that order.
void Collect(void* context, const char* name)
{
    static_cast<std::vector<std::string>*>(context)->push_back(name);
}

// Runs each test in a fresh working folder with a chosen language.
class GamePackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old folder is saved before the switch, since TearDown needs it to leave the
        // temporary one.
        ASSERT_TRUE(bw::core::GetWorkingDirectory(m_Previous));
        ASSERT_TRUE(bw::core::SetWorkingDirectory(bw::misc::Utf8ToWide(m_Dir.Path())));
        g_Language = "de";
        bw::core::SetUserLanguageQuery(&TestLanguage);
    }
    void TearDown() override
    {
        bw::core::SetUserLanguageQuery(nullptr);
        // TearDown runs before the members are destroyed, so the process has left the temporary
        // folder by the time m_Dir goes away.
        bw::core::SetWorkingDirectory(m_Previous);
    }

    void WriteLoose(const std::string& path, const std::string& bytes)
    {
        const std::string full = m_Dir.File(path);
        // The part before the last slash is the folder: for "data/a.txt" that is the data folder,
        // which has to exist before the file can be written.
        bw::core::CreateDirectoryTree(bw::misc::Utf8ToWide(full.substr(0, full.rfind('/'))));
        bwtest::WriteFile(full, bytes);
    }
    std::unique_ptr<CGamePack> OpenPack(const std::string& image)
    {
        // Each call replaces the same file. The relative name below resolves to it only because
        // SetUp changed the working directory, and that name is also what the log lines begin
        // with.
        bwtest::WriteFile(m_Dir.File("game.pack"), image);
        return std::make_unique<CGamePack>("game.pack");
    }

    bwtest::TempDir m_Dir;
    bwtest::LogCapture m_Log;
    std::wstring m_Previous;
};

TEST_F(GamePackTest, WithoutAPackLooseFilesAreRead)
{
    WriteLoose("data/a.txt", "loose a");
    CGamePack pack("game.pack");
    EXPECT_FALSE(pack.HasPack());
    // Counted after the pack object is made, so the difference below comes from LoadFile alone: a
    // loose file costs one mapping until FreeFile gives it back.
    const size_t before = bw::core::CountMappedFiles();
    uint32_t size = 0;
    const void* data = pack.LoadFile("data/a.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "loose a");
    EXPECT_EQ(bw::core::CountMappedFiles(), before + 1);
    pack.FreeFile(data);
    EXPECT_EQ(bw::core::CountMappedFiles(), before);
    EXPECT_EQ(pack.LoadFile("data/missing.txt", &size), nullptr);
    EXPECT_TRUE(pack.IsFileExist("data/a.txt"));
    EXPECT_FALSE(pack.IsFileExist("data/missing.txt"));
    // A pack that does not exist is a normal state and must not be logged as an invalid one.
    EXPECT_FALSE(m_Log.HasLine("gamepack", 3, "game.pack is invalid"));
}

TEST_F(GamePackTest, PackFilesArePointersIntoTheMapping)
{
    // A loose file of the same name shows that the packed one is preferred.
    WriteLoose("a.txt", "loose a");
    auto pack = OpenPack(
        bwtest::PackWriter().Add("a.txt", "packed a").Add("dir/b.bin", std::string("\0\1\2", 3)).Build());
    ASSERT_TRUE(pack->HasPack());
    const size_t before = bw::core::CountMappedFiles();
    uint32_t size = 0;
    const unsigned char* data = static_cast<const unsigned char*>(pack->LoadFile("a.txt", &size));
    ASSERT_NE(data, nullptr);
    EXPECT_GE(data, pack->GetPackView());
    EXPECT_LE(data + size, pack->GetPackView() + pack->GetPackSize());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "packed a");
    pack->FreeFile(data);
    // Freeing a packed file must leave the pack mapped, as the loads that follow still read from
    // it.
    EXPECT_EQ(bw::core::CountMappedFiles(), before);
    EXPECT_EQ(Contents(*pack, "dir/b.bin"), std::string("\0\1\2", 3));
    // A backslash in a requested path finds the entry stored with a forward slash.
    EXPECT_EQ(Contents(*pack, "dir\\b.bin"), std::string("\0\1\2", 3));
    EXPECT_EQ(Contents(*pack, "dir/c.bin"), "<missing>");
    EXPECT_TRUE(pack->IsFileExist("dir/b.bin"));
    // Only whole entry names count: "dir" is just the leading part of one.
    EXPECT_FALSE(pack->IsFileExist("dir"));
}

TEST_F(GamePackTest, APackWithEveryEntryNameLengthFindsEach)
{
    bwtest::PackWriter writer;
    std::vector<std::string> names;
    // Lengths go 1, 11, 21 and so on, which need not land on the limit itself; the name added
    // after the loop covers exactly MaxNameLength.
    for (size_t length = 1; length <= CGamePack::MaxNameLength; length += 10)
        names.push_back(std::string(length, static_cast<char>('a' + length % 26)));
    names.push_back(std::string(CGamePack::MaxNameLength, 'z'));
    for (const std::string& name : names)
        writer.Add(name, "data of " + name);
    auto pack = OpenPack(writer.Build());
    ASSERT_TRUE(pack->HasPack());
    for (const std::string& name : names)
        EXPECT_EQ(Contents(*pack, name.c_str()), "data of " + name);
    // A name beyond an entry's room cannot be in the pack.
    WriteLoose(std::string(CGamePack::MaxNameLength + 1, 'z'), "loose");
    EXPECT_EQ(Contents(*pack, std::string(CGamePack::MaxNameLength + 1, 'z').c_str()), "loose");
}

// One way to spoil a good two-entry image, with the error line expected for it.
struct DamageCase
{
    const char* what;
    void (*damage)(std::string& image);
    const char* detail; // null: only the header is at fault
};

// Header fields are the entry count at byte 4 and the total size at byte 8. Within an entry, the
// name length is at 0, the hash at 4, the data size at 120 and the data offset at 124. In the
// "name not terminated" row the length of "b.txt" becomes 3, where the name has an 'x' instead of
// a zero byte.
const DamageCase g_Damage[] = {
    {"magic", [](std::string& p) { p[3] = 2; }, nullptr},
    {"total size one byte short",
     [](std::string& p) { bwtest::PackWriter::SetHeaderU32(p, 8, static_cast<uint32_t>(p.size() - 1)); },
     nullptr},
    {"negative count", [](std::string& p) { bwtest::PackWriter::SetHeaderU32(p, 4, 0xFFFFFFFFu); }, nullptr},
    {"count beyond the file", [](std::string& p) { bwtest::PackWriter::SetHeaderU32(p, 4, 1000); }, nullptr},
    {"offset beyond the file",
     [](std::string& p) { bwtest::PackWriter::SetEntryU32(p, 1, 124, 0x7FFFFFF0u); },
     "game.pack entry 1 is damaged: its data lies outside the file"},
    {"size beyond the file", [](std::string& p) { bwtest::PackWriter::SetEntryU32(p, 0, 120, 0xFFFFFFFFu); },
     "game.pack entry 0 is damaged: its data lies outside the file"},
    {"name length beyond the record", [](std::string& p) { bwtest::PackWriter::SetEntryU16(p, 0, 0, 200); },
     "game.pack entry 0 is damaged: its name is not terminated where its length says"},
    {"name not terminated", [](std::string& p) { bwtest::PackWriter::SetEntryU16(p, 1, 0, 3); },
     "game.pack entry 1 is damaged: its name is not terminated where its length says"},
    {"zero hash", [](std::string& p) { bwtest::PackWriter::SetEntryU16(p, 0, 4, 0); },
     "game.pack entry 0 is damaged: its name hash is wrong"},
};

TEST_F(GamePackTest, ADamagedPackIsRefusedAndLooseFilesStandIn)
{
    WriteLoose("a.txt", "loose a");
    for (const DamageCase& c : g_Damage)
    {
        std::string image = bwtest::PackWriter().Add("a.txt", "packed a").Add("b.txt", "packed b").Build();
        c.damage(image);
        auto pack = OpenPack(image);
        EXPECT_FALSE(pack->HasPack()) << c.what;
        EXPECT_EQ(Contents(*pack, "a.txt"), "loose a") << c.what;
        // No loose b.txt exists, so this shows that a refused pack serves nothing, not even an
        // entry that was left undamaged.
        EXPECT_EQ(Contents(*pack, "b.txt"), "<missing>") << c.what;
        if (c.detail)
        {
            // The log gathers lines over the whole loop, but no two rows share a detail text, so
            // an earlier row cannot satisfy this check for a later one.
            EXPECT_TRUE(m_Log.HasLine("gamepack", 3, c.detail)) << c.what;
        }
    }
    // One line per row, whether the header or an entry was at fault; the count follows the table
    // when rows are added.
    EXPECT_EQ(m_Log.CountLines("gamepack", 3, "game.pack is invalid"), sizeof g_Damage / sizeof g_Damage[0]);
}

TEST_F(GamePackTest, NamesOutOfOrderAreRefused)
{
    std::string image = bwtest::PackWriter().Add("a.txt", "1").Add("b.txt", "2").Build();
    // Swap the two 120-byte name images (hashes stay right for their names).
    std::string first = image.substr(12, 120);
    // Entries are 128 bytes apart after a 12-byte header, so the names start at 12 and 140. The
    // size and offset in the last 8 bytes of each entry stay put. Entry 1 now holds "a.txt" after
    // "b.txt", which is why the error names entry 1.
    image.replace(12, 120, image.substr(12 + 128, 120));
    image.replace(12 + 128, 120, first);
    auto pack = OpenPack(image);
    EXPECT_FALSE(pack->HasPack());
    EXPECT_TRUE(m_Log.HasLine("gamepack", 3, "game.pack entry 1 is damaged: the names are not in order"));
}

// Zero entries is a legal count: the pack is accepted and lookups simply find nothing in it.
TEST_F(GamePackTest, AnEmptyPackIsValid)
{
    auto pack = OpenPack(bwtest::PackWriter().Build());
    EXPECT_TRUE(pack->HasPack());
    EXPECT_EQ(Contents(*pack, "a.txt"), "<missing>");
}

// With "de" chosen, a.txt exists as a packed overlay, a loose overlay and a packed file, and the
// packed overlay wins. The French overlay of b.txt is ignored, so b.txt comes from its main entry.
TEST_F(GamePackTest, TheLanguageOverlayComesFirst)
{
    WriteLoose("!langs/de/a.txt", "loose de a");
    WriteLoose("!langs/de/c.txt", "loose de c");
    WriteLoose("c.txt", "loose c");
    auto pack = OpenPack(bwtest::PackWriter()
                             .Add("a.txt", "packed a")
                             .Add("!langs/de/a.txt", "packed de a")
                             .Add("b.txt", "packed b")
                             .Add("!langs/fr/b.txt", "packed fr b")
                             .Build());
    EXPECT_TRUE(m_Log.HasLine("gamepack", 1, "User preferred language: de"));
    EXPECT_EQ(Contents(*pack, "a.txt"), "packed de a");
    EXPECT_EQ(Contents(*pack, "b.txt"), "packed b");
    // Neither form in the pack: the loose overlay, then the loose file.
    EXPECT_EQ(Contents(*pack, "c.txt"), "loose de c");
    // The answer matches what a load would deliver: true for a.txt from the packed overlay and for
    // c.txt from the loose one, false for d.txt, which exists nowhere.
    EXPECT_TRUE(pack->IsLocalizedFile("a.txt"));
    EXPECT_FALSE(pack->IsLocalizedFile("b.txt"));
    EXPECT_TRUE(pack->IsLocalizedFile("c.txt"));
    EXPECT_FALSE(pack->IsLocalizedFile("d.txt"));
    EXPECT_TRUE(pack->IsFileExist("c.txt"));
}

// A loose overlay is consulted only when the pack has neither form of the file. Since a.txt is
// packed, the load takes the main entry and the file does not count as localized.
TEST_F(GamePackTest, TheMainEntryWinsOverALooseOverlay)
{
    WriteLoose("!langs/de/a.txt", "loose de a");
    auto pack = OpenPack(bwtest::PackWriter().Add("a.txt", "packed a").Build());
    EXPECT_EQ(Contents(*pack, "a.txt"), "packed a");
    EXPECT_FALSE(pack->IsLocalizedFile("a.txt"));
}

TEST_F(GamePackTest, ARegionQualifiedLanguageFallsBackToTheBareOne)
{
    g_Language = "en-US";
    auto pack =
        OpenPack(bwtest::PackWriter().Add("!langs/en/a.txt", "packed en a").Add("a.txt", "packed a").Build());
    // The pack has entries under !langs/en but none under !langs/en-US, so the region is dropped.
    // The second pack has the regional folder and keeps the full name.
    EXPECT_STREQ(pack->GetLanguage(), "en");
    EXPECT_EQ(Contents(*pack, "a.txt"), "packed en a");

    auto regional = OpenPack(
        bwtest::PackWriter().Add("!langs/en-US/a.txt", "packed en-US a").Add("a.txt", "packed a").Build());
    EXPECT_STREQ(regional->GetLanguage(), "en-US");
    EXPECT_EQ(Contents(*regional, "a.txt"), "packed en-US a");
}

TEST_F(GamePackTest, WithoutALanguageNoOverlayIsUsed)
{
    g_Language = "<fail>";
    WriteLoose("!langs/de/c.txt", "loose de c");
    auto pack =
        OpenPack(bwtest::PackWriter().Add("!langs/de/a.txt", "packed de a").Add("a.txt", "packed a").Build());
    EXPECT_TRUE(m_Log.HasLine("gamepack", 1, "GetCurrentUserPreferredLanguage() returned false"));
    EXPECT_FALSE(pack->IsLanguageValid());
    EXPECT_EQ(Contents(*pack, "a.txt"), "packed a");
    // The loose German overlay exists, yet without a language no overlay path is tried, packed or
    // loose.
    EXPECT_EQ(Contents(*pack, "c.txt"), "<missing>");
    EXPECT_FALSE(pack->IsLocalizedFile("a.txt"));

    g_Language = "";
    CGamePack empty("game.pack");
    EXPECT_FALSE(empty.IsLanguageValid());
}

// With a pack the first argument is a plain name prefix, which is why "fonts/" reaches into
// fonts/sub but leaves out fontsx.txt. Overlay entries are not mapped to their main names; they
// appear only under their full !langs path. Results come in name order, not in the order of the
// Add calls.
TEST_F(GamePackTest, EnumFilesReportsPackEntriesByPrefixWithoutTheOverlay)
{
    auto pack = OpenPack(bwtest::PackWriter()
                             .Add("fonts/a.fnt", "a")
                             .Add("fonts/sub/b.fnt", "b")
                             .Add("!langs/de/fonts/c.fnt", "c")
                             .Add("fontsx.txt", "x")
                             .Add("scripts/main.lua", "m")
                             .Build());
    std::vector<std::string> fonts;
    pack->EnumFiles("fonts/", &Collect, &fonts);
    EXPECT_EQ(fonts, (std::vector<std::string>{"fonts/a.fnt", "fonts/sub/b.fnt"}));
    std::vector<std::string> all;
    pack->EnumFiles("", &Collect, &all);
    EXPECT_EQ(all, (std::vector<std::string>{"!langs/de/fonts/c.fnt", "fonts/a.fnt", "fonts/sub/b.fnt",
                                             "fontsx.txt", "scripts/main.lua"}));
    std::vector<std::string> none;
    pack->EnumFiles("sounds/", &Collect, &none);
    EXPECT_TRUE(none.empty());
}

// Without a pack the argument is a folder instead of a prefix: only files directly in it are
// listed, sorted by name, so sub/c.lua is left out. An empty argument lists nothing here, whereas
// with a pack it lists every entry.
TEST_F(GamePackTest, EnumFilesWithoutAPackListsTheLooseFolder)
{
    WriteLoose("scripts/b.lua", "b");
    WriteLoose("scripts/a.lua", "a");
    WriteLoose("scripts/sub/c.lua", "c");
    CGamePack pack("game.pack");
    std::vector<std::string> found;
    pack.EnumFiles("scripts", &Collect, &found);
    EXPECT_EQ(found, (std::vector<std::string>{"scripts/a.lua", "scripts/b.lua"}));
    std::vector<std::string> none;
    pack.EnumFiles("", &Collect, &none);
    EXPECT_TRUE(none.empty());
}

TEST(UserLanguage, TheDefaultReadsTheLocaleEnvironment)
{
    struct Case
    {
        const char* lcAll;
        const char* lang;
        const char* expected; // null: no language
    };
    // The name is cut at the first '_', '.' or '@', so "de_DE.UTF-8" gives "de". "C" and "POSIX"
    // mean no language even with a charset or modifier, but only as the whole name: "Ca_ES" still
    // gives "Ca". A "C.utf8" in LC_ALL settles the matter, and LANG is not tried after it.
    const Case cases[] = {
        {nullptr, "de_DE.UTF-8", "de"},
        {"fr_CA", "de_DE.UTF-8", "fr"},
        {nullptr, "C", nullptr},
        {nullptr, "POSIX", nullptr},
        {nullptr, "pt@euro", "pt"},
        {nullptr, nullptr, nullptr},
        {nullptr, "C.UTF-8", nullptr},
        {"C.utf8", "de_DE", nullptr},
        {nullptr, "POSIX.ISO-8859-1", nullptr},
        {nullptr, "C@euro", nullptr},
        {nullptr, "Ca_ES", "Ca"},
    };
    // LC_MESSAGES ranks between LC_ALL and LANG, so a value from the machine running the test
    // would hide the LANG cases.
    const bwtest::ScopedEnv noMessages("LC_MESSAGES", nullptr);
    for (const Case& c : cases)
    {
        const bwtest::ScopedEnv all("LC_ALL", c.lcAll), lang("LANG", c.lang);
        // The starting text shows that a failed query leaves the caller's buffer untouched.
        char language[bw::core::LanguageCapacity] = "unchanged";
        const bool found = bw::core::GetCurrentUserPreferredLanguage(language);
        EXPECT_EQ(found, c.expected != nullptr) << (c.lang ? c.lang : "(none)");
        EXPECT_STREQ(language, c.expected ? c.expected : "unchanged");
    }
}
} // namespace
