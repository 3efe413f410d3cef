/*
 * Checks how CStringTable finds, reads, refuses and writes its strings, and how text with $
 * markers is expanded from them. Each test writes sources into a temporary folder that is also the
 * working folder, loads the table through a CGamePack, and compares the strings, the captured log
 * and the recorded message boxes. Sources are either XML text or binary cache blocks built byte by
 * byte, so the expected layout is written down here independently of the table's own writer. The
 * test of local strings uses the shared table instead of the fixture's.
 */
#include "core/stringtable.h"

#include "core/fsutils.h"
#include "core/littleendian.h"
#include "core/messagebox.h"
#include "core/textconvert.h"
#include "tests/core/logcapture.h"
#include "tests/core/packwriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using bw::diag::message::CMessageBoxRecorder;
using bw::misc::CLocalString;
using bw::misc::CStringTable;
using bwtest::U32;

const char* const Corrupt = "strings.bindump is corrupted or contains wrong encoding.";

std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>" + body + "</strings>";
}

// A cache block of 16-bit texts.
std::string Block(uint32_t magic, const std::vector<std::pair<int32_t, std::wstring>>& strings)
{
    // The head is the magic and the count, 4 bytes each, then 8 bytes for each string: its id and
    // the offset of its text. Offsets are in bytes from the start of the block. One string "abc"
    // gives a text at 8 + 8 * 1 = 16 and a block of 16 + 6 + 2 = 24 bytes.
    std::string head = U32(magic) + U32(static_cast<uint32_t>(strings.size()));
    std::string texts;
    const size_t start = 8 + 8 * strings.size();
    for (const auto& s : strings)
    {
        head += U32(static_cast<uint32_t>(s.first)) + U32(static_cast<uint32_t>(start + texts.size()));
        // Only the low 16 bits of each unit are kept, low byte first, so characters beyond the BMP
        // must be passed as surrogate pairs.
        for (wchar_t unit : s.second)
            texts += std::string{static_cast<char>(unit & 0xFF), static_cast<char>((unit >> 8) & 0xFF)};
        // Two zero bytes end each text; the block stores no lengths.
        texts += std::string(2, '\0');
    }
    return head + texts;
}

// Gives each test its own folder, log capture, message box recorder and table. The table's source
// paths are relative, so the working folder must be changed before anything is loaded.
class StringTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bw::core::GetWorkingDirectory(m_Previous));
        ASSERT_TRUE(bw::core::SetWorkingDirectory(bw::misc::Utf8ToWide(m_Dir.Path())));
        bw::core::CreateDirectoryTree(bw::misc::Utf8ToWide(m_Dir.File("properties")));
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time m_Dir goes.
    void TearDown() override { bw::core::SetWorkingDirectory(m_Previous); }

    void Write(const char* name, const std::string& bytes) { bwtest::WriteFile(m_Dir.File(name), bytes); }
    // Loads the loose files (and game.pack when one was written).
    void Load()
    {
        // A new pack object for every load, so a test can change its files and load again.
        m_Pack = std::make_unique<bw::core::CGamePack>("game.pack");
        m_Table.Load(*m_Pack);
    }
    std::wstring Get(int id) const { return m_Table.GetString(id); }

    bwtest::TempDir m_Dir;
    bwtest::LogCapture m_Log;
    CMessageBoxRecorder m_Boxes;
    std::wstring m_Previous;
    std::unique_ptr<bw::core::CGamePack> m_Pack;
    CStringTable m_Table;
};

TEST_F(StringTableTest, CompilesTheXmlSource)
{
    // The ids are out of order and their attribute is spelled id, ID and Id, all of which are
    // accepted. "12abc" is read as 12, from its leading digits.
    Write("properties/strings.xml",
          Xml("<s id=\"2\">World</s><s ID=\"1\">Hello</s><s Id=\"3\">caf\xC3\xA9 &amp; co</s>"
              "<s id=\"12abc\">twelve</s><s id=\"4\"></s>"));
    Load();
    ASSERT_TRUE(m_Table.IsLoaded());
    EXPECT_EQ(m_Table.GetCount(), 5u);
    EXPECT_EQ(Get(1), L"Hello");
    EXPECT_EQ(Get(2), L"World");
    EXPECT_EQ(Get(3), (std::wstring{L'c', L'a', L'f', 0x00E9, L' ', L'&', L' ', L'c', L'o'}));
    EXPECT_EQ(Get(12), L"twelve");
    // An empty text is a string of its own and is included in the count of 5; only an id without
    // an entry, such as 5, gives the "not found" text.
    EXPECT_EQ(Get(4), L"");
    EXPECT_EQ(Get(5), L"String \"$5\" has not found!");
    EXPECT_TRUE(m_Boxes.Boxes().empty());
}

TEST_F(StringTableTest, AReferenceToUPlus0000IsLeftOutWithAWarningAndTheRestKept)
{
    Write("properties/strings.xml", Xml("<s id=\"1\">before&#0;after</s>\n<s id=\"2\">Tom & Jerry</s>"));
    Load();
    EXPECT_EQ(Get(1), L"beforeafter");
    EXPECT_EQ(Get(2), L"Tom & Jerry");
    const std::string text = m_Log.Text();
    EXPECT_NE(
        text.find(
            "[xml][2]: warning in \"properties/strings.xml\" at line 2: character reference \"&#0;\" to "
            "U+0000 is left out\n"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find(
            "[xml][2]: warning in \"properties/strings.xml\" at line 3: \"&\" starts no reference and is "
            "read as itself\n"),
        std::string::npos)
        << text;
}

TEST_F(StringTableTest, AnIdWithoutTextDoesNotNameALaterText)
{
    // Neither the text after the empty element 3 nor the one after element 4 has an id, so both
    // are dropped instead of going to the id before them. Text in a nested element does belong to
    // the id around it, which leaves one string.
    Write("properties/strings.xml", Xml("<s id=\"3\"/><s>orphan</s><s id=\"4\"><b>inner</b></s><s>late</s>"));
    Load();
    EXPECT_EQ(Get(3), L"String \"$3\" has not found!");
    EXPECT_EQ(Get(4), L"inner");
    EXPECT_EQ(m_Table.GetCount(), 1u);
}

// An id the table takes as the C library reads it, a text it cannot hold
// and an id without a text are each told with their element; the strings
// are what they always were.
TEST_F(StringTableTest, AWrongIdOrTextIsToldWithItsElement)
{
    // Each element has one fault, except the last, which has none. "nan" and the empty id are both
    // read as 0, so the empty one is also a duplicate and appears in two of the messages below,
    // while "nan" keeps id 0.
    Write("properties/strings.xml",
          Xml("<s id=\"99999999999\">big</s><s id=\"-1\">minus</s><s id=\"nan\">nan</s><s id=\"\">empty</s>"
              "<s id=\"7\">first</s><s id=\"7\">second</s><s id=\"8\"/><s id=\"9\">\xC3(</s><s id=\"10\">" +
              std::string(70000, 'a') + "</s><s id=\"11\">fine</s>"));
    Load();
    EXPECT_EQ(Get(2147483647), L"big");
    EXPECT_EQ(Get(-1), L"minus");
    EXPECT_EQ(Get(0), L"nan");
    EXPECT_EQ(Get(7), L"first");
    EXPECT_EQ(Get(8), L"String \"$8\" has not found!");
    EXPECT_EQ(Get(9), L"\xFFFD(");
    EXPECT_EQ(Get(10), L"");
    const char* const lines[] = {
        "strings/s[99999999999]: attribute \"id\" is out of range: \"99999999999\", 2147483647 is used",
        "strings/s[-1]: attribute \"id\" is negative, no \"$\" marker can name it: \"-1\"",
        "strings/s[nan]: attribute \"id\" is not a number: \"nan\", 0 is used",
        "strings/s: attribute \"id\" is not a number: \"\", 0 is used",
        "strings/s: attribute \"id\" is a duplicate: \"\", the first string is used",
        "strings/s[7]: attribute \"id\" is a duplicate: \"7\", the first string is used",
        "strings/s[8]: attribute \"id\" is ignored, its element has no text: \"8\"",
        "strings/s[9]: has a text that is not UTF-8: \"2 bytes\", U+FFFD for each broken sequence is used",
        "strings/s[10]: has a text longer than 65534 characters: \"70000 bytes\", an empty text is used",
    };
    m_Log.ExpectEachOnce("StringTable", 2, "properties/strings.xml: ", lines);
    // The string without a fault must not be mentioned at all.
    EXPECT_EQ(m_Log.Text().find("s[11]"), std::string::npos);
}

TEST_F(StringTableTest, ADuplicateIdOfACacheIsToldWithTheCache)
{
    // Both entries are in the block; the lookup takes the first, as it does for XML, but the
    // message names the cache file instead of the XML.
    Write("properties/strings.xml.bin_utf16le", Block(CStringTable::MagicS16L, {{5, L"one"}, {5, L"two"}}));
    Load();
    EXPECT_EQ(Get(5), L"one");
    EXPECT_TRUE(
        m_Log.HasLine("StringTable", 2,
                      "properties/strings.xml.bin_utf16le: string[5]: attribute \"id\" is a duplicate: "
                      "\"5\", the first string is used"))
        << m_Log.Text();
}

TEST_F(StringTableTest, FormatByStringsIdExpandsMarkers)
{
    Write("properties/strings.xml", Xml("<s id=\"1\">Hello</s><s id=\"2\">World</s><s id=\"0\">zero</s>"
                                        "<s id=\"9\">$1 stays</s>"));
    Load();
    // A marker is "$" with all the digits after it. Without digits it means id 0, so "$x" gives
    // "zero" and then "x". "$$" gives a plain "$", so "$$1" ends as "$1". Inserted text is not
    // expanded again: "$9" gives "$1 stays".
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"$1, $2!", L"Hello, World!"},
        {L"100$$", L"100$"},
        {L"$7x", L"String \"$7\" has not found!x"},
        {L"$x", L"zerox"},
        {L"end $", L"end zero"},
        {L"$9", L"$1 stays"},
        {L"$$1", L"$1"},
        {L"", L""},
        // Ids beyond int range are no string's, shown as written (not wrapped
        // round to 1215752191, or to string 1).
        {L"$99999999999", L"String \"$99999999999\" has not found!"},
        {L"$4294967297.", L"String \"$4294967297\" has not found!."},
        {L"$2147483647", L"String \"$2147483647\" has not found!"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(m_Table.FormatByStringsID(std::wstring(c.first)), c.second) << c.first;
        // Every marker named a string unless the text says one was not found.
        bool allFound = false;
        EXPECT_EQ(m_Table.FormatByStringsID(std::wstring(c.first), &allFound), c.second) << c.first;
        EXPECT_EQ(allFound, std::wstring(c.second).find(L"has not found!") == std::wstring::npos) << c.first;
    }
    // Narrow input is read as UTF-8: the two bytes become the one character U+00E9.
    EXPECT_EQ(m_Table.FormatByStringsID(std::string("$1 \xC3\xA9")),
              (std::wstring{L'H', L'e', L'l', L'l', L'o', L' ', 0x00E9}));
    EXPECT_EQ(m_Table.FormatByStringsID("$2"), L"World");
    EXPECT_EQ(m_Table.FormatByStringsID(static_cast<const char*>(nullptr)), L"");
    // The length is that of the expanded text: "Hello, World!" has 13 characters, the input only
    // 7.
    EXPECT_EQ(m_Table.GetStringLen(L"$1, $2!"), 13);
}

TEST_F(StringTableTest, WithoutAnySourceTheTableStaysEmpty)
{
    Load();
    EXPECT_TRUE(m_Log.HasLine("StringTable", 3, "Failed to load StringTable data"));
    EXPECT_FALSE(m_Table.IsLoaded());
    EXPECT_EQ(Get(1), L"String \"$1\" has not found!");
    // With nothing loaded there is nothing to write, and the call reports that as a failure.
    EXPECT_FALSE(m_Table.SaveDumps());
}

TEST_F(StringTableTest, TheCacheInThePackComesFirst)
{
    // Both files hold id 1 with different texts, so the result shows which was read.
    Write("game.pack",
          bwtest::PackWriter()
              .Add("properties/strings.bindump", Block(CStringTable::MagicS16, {{1, L"cached"}, {2, L"two"}}))
              .Add("properties/strings.xml", Xml("<s id=\"1\">from xml</s>"))
              .Build());
    Load();
    ASSERT_TRUE(m_Pack->HasPack());
    EXPECT_EQ(Get(1), L"cached");
    EXPECT_EQ(Get(2), L"two");
    EXPECT_TRUE(m_Boxes.Boxes().empty());
}

TEST_F(StringTableTest, TheUtf16DumpIsReadWhenThereIsNoBindump)
{
    Write("properties/strings.xml.bin_utf16le", Block(CStringTable::MagicS16L, {{7, L"dumped"}}));
    Write("properties/strings.xml", Xml("<s id=\"7\">from xml</s>"));
    Load();
    EXPECT_EQ(Get(7), L"dumped");
}

// One damaged cache: what names the case in failure messages, path says where the bytes are
// written.
struct BadCache
{
    const char* what;
    const char* path;
    std::string bytes;
};

TEST_F(StringTableTest, ADamagedCacheIsReportedAndTheXmlIsRead)
{
    std::string unterminated = Block(CStringTable::MagicS16L, {{1, L"abc"}});
    // Cuts off the two zero bytes that end the only text.
    unterminated.resize(unterminated.size() - 2);
    std::string outside = Block(CStringTable::MagicS16, {{1, L"abc"}});
    // Byte 12 is the text offset of the first entry, after 8 bytes of head and 4 of id; 5000 lies
    // far beyond the 24-byte block.
    bw::core::WriteU32LE(reinterpret_cast<unsigned char*>(&outside[12]), 5000);
    std::string tooMany = Block(CStringTable::MagicS16, {{1, L"abc"}});
    // Byte 4 is the count. 1000 entries would need 8 + 8 * 1000 = 8008 bytes.
    bw::core::WriteU32LE(reinterpret_cast<unsigned char*>(&tooMany[4]), 1000);
    std::string intoEntries = Block(CStringTable::MagicS16, {{1, L"abc"}});
    // Offset 4 is inside the block but before the texts, which start at 16.
    bw::core::WriteU32LE(reinterpret_cast<unsigned char*>(&intoEntries[12]), 4);
    const BadCache cases[] = {
        {"bindump of the dump's magic", "properties/strings.bindump",
         Block(CStringTable::MagicS16L, {{1, L"x"}})},
        {"dump of the bindump's magic", "properties/strings.xml.bin_utf16le",
         Block(CStringTable::MagicS16, {{1, L"x"}})},
        {"too short", "properties/strings.bindump", "S1"},
        {"text outside the block", "properties/strings.bindump", outside},
        {"text inside the entries", "properties/strings.bindump", intoEntries},
        {"count beyond the block", "properties/strings.bindump", tooMany},
        {"unterminated text", "properties/strings.xml.bin_utf16le", unterminated},
    };
    Write("properties/strings.xml", Xml("<s id=\"1\">from xml</s>"));
    for (const BadCache& c : cases)
    {
        // Both caches go before each case, so that only the damaged one of this case is present. A
        // file that does not exist is no error here.
        std::remove(m_Dir.File("properties/strings.bindump").c_str());
        std::remove(m_Dir.File("properties/strings.xml.bin_utf16le").c_str());
        Write(c.path, c.bytes);
        // The recorder keeps the boxes of earlier cases, so exactly one more is expected each
        // time.
        const size_t boxes = m_Boxes.Boxes().size();
        Load();
        // Asserted, because back() below needs at least one box.
        ASSERT_EQ(m_Boxes.Boxes().size(), boxes + 1) << c.what;
        EXPECT_EQ(m_Boxes.Boxes().back().caption, "Error") << c.what;
        EXPECT_EQ(m_Boxes.Boxes().back().text, Corrupt) << c.what;
        EXPECT_EQ(Get(1), L"from xml") << c.what;
        EXPECT_EQ(m_Table.GetCount(), 1u) << c.what;
        EXPECT_TRUE(m_Log.HasLine("StringTable", 3,
                                  std::string(c.path) +
                                      " refused: strings compiled from properties/strings.xml instead"))
            << c.what;
        // The strings came from the XML, so no cache path is reported.
        EXPECT_EQ(m_Table.GetCachePath(), nullptr) << c.what;
    }
}

TEST_F(StringTableTest, ABadBindumpSkipsTheDumpToo)
{
    // Eight bytes are enough for the head, so this is refused for its content, not its length. The
    // dump beside it is well formed and is still passed over for the XML.
    Write("properties/strings.bindump", "garbage!");
    Write("properties/strings.xml.bin_utf16le", Block(CStringTable::MagicS16L, {{1, L"dumped"}}));
    Write("properties/strings.xml", Xml("<s id=\"1\">from xml</s>"));
    Load();
    EXPECT_EQ(Get(1), L"from xml");
    EXPECT_EQ(m_Boxes.Boxes().size(), 1u);
}

TEST_F(StringTableTest, DumpsAreWrittenWhereTheLoaderReadsThem)
{
    // Same ids keep document order; a surrogate pair is widened unit by unit.
    Write("properties/strings.xml", Xml("<s id=\"5\">first</s><s id=\"2\">b</s><s id=\"5\">second</s>"
                                        "<s id=\"3\">\xF0\x9D\x84\x9E</s>"));
    Load();
    ASSERT_TRUE(m_Table.SaveDumps());
    const std::string utf16 = bwtest::ReadFile(m_Dir.File("properties/strings.xml.bin_utf16le"));
    // The dump is ordered by id, with the two strings of id 5 in the order of the XML.
    const std::string expected16 =
        Block(CStringTable::MagicS16L,
              {{2, L"b"}, {3, std::wstring{0xD834, 0xDD1E}}, {5, L"first"}, {5, L"second"}});
    EXPECT_EQ(utf16, expected16);

    const std::string utf32 = bwtest::ReadFile(m_Dir.File("properties/strings.xml.bin_utf32le"));
    const std::string start = U32(CStringTable::MagicS32L) + U32(4);
    ASSERT_EQ(utf32.substr(0, 8), start);
    const size_t texts = 8 + 8 * 4;
    // The same layout with 4 bytes for each text unit. The texts start at 8 + 8 * 4 = 40; "b" and
    // its zero take 8 bytes, so the text of id 3 starts at 48.
    EXPECT_EQ(utf32.substr(8, 16), U32(2) + U32(texts) + U32(3) + U32(texts + 8));
    EXPECT_EQ(utf32.substr(texts, 8 + 12), U32('b') + U32(0) + U32(0xD834) + U32(0xDD1E) + U32(0));
    // Units with their ending zeros: "b" 2, the surrogate pair 3, "first" 6 and "second" 7, which
    // is 18 units or 72 bytes after the 40 of the head.
    EXPECT_EQ(utf32.size(), texts + 4 * (2 + 3 + 6 + 7));

    // The next start reads the dump, not the XML.
    std::remove(m_Dir.File("properties/strings.xml").c_str());
    CStringTable reloaded;
    bw::core::CGamePack pack("game.pack");
    reloaded.Load(pack);
    EXPECT_EQ(reloaded.GetCount(), 4u);
    EXPECT_EQ(std::wstring(reloaded.GetString(2)), L"b");
    EXPECT_EQ(std::wstring(reloaded.GetString(3)), (std::wstring{0xD834, 0xDD1E}));
    EXPECT_EQ(std::wstring(reloaded.GetString(5)), std::wstring(m_Table.GetString(5)));
    EXPECT_TRUE(m_Boxes.Boxes().empty());
}

TEST_F(StringTableTest, AFailedDumpIsReportedAsAFailure)
{
    Write("properties/strings.xml", Xml("<s id=\"1\">x</s>"));
    Load();
    // A folder with the dump's name keeps a file from being opened there for writing.
    bw::core::CreateDirectoryTree(bw::misc::Utf8ToWide(m_Dir.File("properties/strings.xml.bin_utf16le")));
    EXPECT_FALSE(m_Table.SaveDumps());
    EXPECT_TRUE(m_Log.HasLine("StringTable", 3, "Cannot write properties/strings.xml.bin_utf16le"));
    // The other dump is still written.
    EXPECT_FALSE(bwtest::ReadFile(m_Dir.File("properties/strings.xml.bin_utf32le")).empty());
}

TEST_F(StringTableTest, LocalStringsResolveOnceUntilUpdated)
{
    Write("properties/strings.xml", Xml("<s id=\"1\">Hello</s>"));
    bw::core::CGamePack pack("game.pack");
    // A CLocalString is given no table; it looks its markers up in the shared one, so that is
    // loaded here instead of m_Table.
    CStringTable::Instance()->Load(pack);
    CLocalString text(L"$1!");
    EXPECT_EQ(std::wstring(text.c_str()), L"Hello!");
    CLocalString copy = text;

    Write("properties/strings.xml", Xml("<s id=\"1\">Hi</s>"));
    // Reloading the table does not reach texts already resolved; they change only through Update
    // or a new assignment.
    CStringTable::Instance()->Load(pack);
    EXPECT_EQ(std::wstring(text.c_str()), L"Hello!");
    text.Update();
    EXPECT_EQ(std::wstring(text.c_str()), L"Hi!");
    // The copy holds its own text, so updating the original leaves it alone.
    EXPECT_EQ(std::wstring(copy.c_str()), L"Hello!");
    copy = L"[$1]";
    EXPECT_EQ(std::wstring(copy.c_str()), L"[Hi]");
    EXPECT_EQ(std::wstring(CLocalString().c_str()), L"");
}
} // namespace
