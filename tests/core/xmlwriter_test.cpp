/*
 * Checks the XML writer by saving its text into a temporary folder and comparing the bytes, the
 * log lines and the names left in the folder. Elements write into a shared CXmlWriter: a start tag
 * takes attributes until a flushed child or the element's own flush closes it, and SaveToFile then
 * puts the gathered text on disk. Further tests call the escaping and formatting functions
 * directly. The last ones make a save fail and look at what remains.
 */
#include "core/xmlwriter.h"

#include "core/crc.h"
#include "core/xml.h"
#include "tests/core/logcapture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
using bw::misc::CXmlElement;
using bw::misc::CXmlWriter;

class XmlWriterTest : public ::testing::Test
{
protected:
    // Saves into the temporary folder and returns the file's bytes.
    std::string Saved(const CXmlWriter& writer)
    {
        // A fatal ASSERT cannot stand in a function that returns a value, so a failed save is
        // recorded here and the read still follows.
        EXPECT_TRUE(writer.SaveToFile(bwtest::Wide(m_Dir.File("out.xml")).c_str()));
        return bwtest::ReadFile(m_Dir.File("out.xml"));
    }
    // The last log line without its time prefix.
    std::string LastLogLine()
    {
        std::string text = m_Log.Text();
        // Needs at least one logged line. Without the final newline, rfind finds the one before
        // the last line; for a single line it gives npos, and npos + 1 is 0, the whole text.
        text.pop_back();
        std::string line = text.substr(text.rfind('\n') + 1);
        // The first "][" ends the time prefix. Adding one skips the "]" and keeps the "[" that
        // opens the next field.
        return line.substr(line.find("][") + 1);
    }
    // Names in the folder.
    std::vector<std::string> Files()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path()))
            names.push_back(entry.path().filename().string());
        // The directory iterator promises no order, so the names are sorted to be comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    bwtest::TempDir m_Dir;
    bwtest::LogCapture m_Log;
};

// An element without children ends in " />", one with children gets a closing tag on its own line.
// Attr writes its value as given: the "&amp;" is not escaped a second time, unlike text passed to
// AttrW.
TEST_F(XmlWriterTest, ElementsEndTheirOwnLines)
{
    CXmlWriter writer(false);
    CXmlElement empty(writer, "empty");
    empty.Flush();
    CXmlElement a(writer, "a");
    a.Attr("x", "1");
    CXmlElement b(a, "b");
    b.Flush();
    CXmlElement c(a, "c");
    c.Attr("y", "&amp;");
    c.Flush();
    a.Flush();
    a.Flush(); // a second flush writes nothing
    EXPECT_EQ(Saved(writer), "<empty />\n<a x=\"1\" >\n<b />\n<c y=\"&amp;\" />\n</a>\n");
}

// The caller's string changes while outer is still open. An element that kept only the pointer
// would take its closing tag from changed or freed memory.
TEST_F(XmlWriterTest, ElementsKeepTheirOwnName)
{
    CXmlWriter writer(false);
    std::string name = "outer";
    CXmlElement outer(writer, name.c_str());
    CXmlElement inner(outer, "inner");
    inner.Flush();
    name.assign("changed, and longer than before");
    outer.Flush();
    EXPECT_EQ(Saved(writer), "<outer >\n<inner />\n</outer>\n");
}

TEST_F(XmlWriterTest, TheDeclarationComesFirst)
{
    CXmlWriter writer(true);
    CXmlElement root(writer, "saves");
    root.Flush();
    EXPECT_EQ(Saved(writer), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<saves />\n");
}

TEST_F(XmlWriterTest, WideTextIsEscapedUtf8)
{
    CXmlWriter writer(false);
    CXmlElement e(writer, "e");
    // The last two units are a surrogate pair. They must join into one four-byte UTF-8 sequence,
    // F0 9F 98 80, and not become two separate three-byte ones.
    e.AttrW("name", L"a<b>&\"c\" 'd'\t\x00E9\x20AC\xD83D\xDE00");
    e.Flush();
    // Wide text is escaped on writing, so this newline comes out as "&#x0A;", while the narrow
    // calls below write their bytes raw. Length 3 cuts off the "<", and -1 means up to the
    // terminating NUL.
    writer.Write(L"\n");
    writer.Write("raw<", 3);
    writer.Write("\n", -1);
    EXPECT_EQ(Saved(writer), "<e name=\"a&lt;b&gt;&amp;&quot;c&quot; "
                             "&apos;d&apos;&#x09;\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\" />\n"
                             "&#x0A;raw\n");
}

TEST_F(XmlWriterTest, WhatIsWrittenReadsBack)
{
    // CR and LF are the delicate part: an XML reader may normalize them when they stand literally
    // in an attribute, so they survive only as character references.
    const std::wstring value = L"<\"&'>\r\n\x0416\xD83D\xDE00 end";
    CXmlWriter writer(true);
    CXmlElement e(writer, "e");
    e.AttrW("v", value.c_str());
    e.Flush();
    std::string bytes = Saved(writer);
    std::string read;
    auto onAttribute =
        [](void* c, bw::core::XmlLevel*, int, const bw::core::XmlSpan&, const bw::core::XmlSpan& v, bool)
    { static_cast<std::string*>(c)->assign(v.Ptr, static_cast<size_t>(v.Length)); };
    ASSERT_TRUE(bw::core::ParseXml(bytes.data(), bytes.size(), &read, nullptr, onAttribute, nullptr, nullptr,
                                   nullptr));
    EXPECT_EQ(read, "<\"&'>\r\n\xD0\x96\xF0\x9F\x98\x80 end");
}

TEST_F(XmlWriterTest, LongTextsSpanChunksWithoutLoss)
{
    std::string big;
    // The numbered lines differ from one another, so a piece lost, repeated or swapped at a chunk
    // boundary shows in the comparison.
    for (size_t i = 0; big.size() < CXmlWriter::ChunkBytes * 2 + 1000; ++i)
        big += "line " + std::to_string(i) + "\n";
    CXmlWriter writer(false);
    writer.Write(big.substr(0, 1000).c_str());
    // This single call carries at least two chunks' worth of text, so it has to be split across
    // chunks.
    writer.Write(big.c_str() + 1000, static_cast<int>(big.size() - 1000));
    EXPECT_EQ(Saved(writer), big);
    int32_t fileCrc = 0;
    ASSERT_TRUE(bw::misc::CalcFileCRC(bwtest::Wide(m_Dir.File("out.xml")), fileCrc));
    // The writer's checksum must match that of the saved bytes. The file function yields a signed
    // value, hence the cast.
    EXPECT_EQ(writer.TextCrc32(), static_cast<uint32_t>(fileCrc));

    // Wide text far beyond one conversion buffer, a surrogate pair straddling
    // the piece boundary.
    std::wstring wide(100000, L'w');
    // The pair takes units 16383 and 16384, the last of one 16384-unit piece and the first of the
    // next. Converted apart, the halves would not give the four bytes expected between 16383 and
    // 83615 letters.
    wide[16383] = 0xD83D;
    wide[16384] = 0xDE00;
    CXmlWriter wideWriter(false);
    wideWriter.Write(wide.c_str());
    std::string expected = std::string(16383, 'w') + "\xF0\x9F\x98\x80" + std::string(100000 - 16385, 'w');
    EXPECT_EQ(Saved(wideWriter), expected);
}

TEST_F(XmlWriterTest, AttributesAfterTheStartTagAreIgnored)
{
    CXmlWriter writer(false);
    CXmlElement a(writer, "a");
    CXmlElement b(a, "b");
    b.Flush();
    // Flushing b has already written a's start tag, so there is no place left for the attribute:
    // it is dropped with a warning.
    a.Attr("late", "1");
    EXPECT_EQ(LastLogLine(),
              "[xmlwriter][2]: attribute \"late\" of <a> after its start tag was closed is ignored");
    a.Flush();
    b.AttrW("later", L"2");
    EXPECT_EQ(Saved(writer), "<a >\n<b />\n</a>\n");
}

struct EscapeCase
{
    // A std::string, not a char pointer, so that a case can hold a NUL byte.
    std::string in;
    std::string out;
};

// The control bytes below 0x20 become references with two hex digits, such as 1F to "&#x1F;". 0x7F
// and the bytes of UTF-8 sequences pass unchanged.
TEST(EscapeXml, NamedEntitiesControlBytesAndPassThrough)
{
    const EscapeCase cases[] = {
        {"a&b", "a&amp;b"},
        {"<x y=\"1\" z='2'>", "&lt;x y=&quot;1&quot; z=&apos;2&apos;&gt;"},
        {"\t", "&#x09;"},
        {"a\nb", "a&#x0A;b"},
        {std::string(1, '\x1F'), "&#x1F;"},
        {std::string(1, '\0'), "&#x00;"},
        {"\x7F", "\x7F"},
        {"\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
        {"plain", "plain"},
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(bw::misc::EscapeXml(c.in), c.out) << c.in;
}

TEST(EscapeXml, WideAndAnsiFormsConvertFirst)
{
    EXPECT_EQ(bw::misc::EscapeXmlW(std::wstring{L'<', 0x00E9, L'>'}), "&lt;\xC3\xA9&gt;");
    // The bytes C3 A9 stay as they are. Read as Latin-1 they would have grown to four bytes.
    EXPECT_EQ(bw::misc::EscapeXmlAnsi("\xC3\xA9&"), "\xC3\xA9&amp;");
}

// Whole numbers print without decimals, others with three. 1.0004 is not whole, so it gives
// "1.000" and not "1".
TEST(XmlFormat, AttributeTexts)
{
    using namespace bw::misc;
    EXPECT_STREQ(XmlFormatInt(-42), "-42");
    EXPECT_STREQ(XmlFormatFloat(2.0f), "2");
    EXPECT_STREQ(XmlFormatFloat(1.5f), "1.500");
    EXPECT_STREQ(XmlFormatFloat(-0.25f), "-0.250");
    EXPECT_STREQ(XmlFormatFloat(-3.0f), "-3");
    EXPECT_STREQ(XmlFormatFloat(1.0004f), "1.000");
    EXPECT_STREQ(XmlFormatVector(Vector<float>(1.5f, 2.0f)), "1.500 2");
    // Near the float limits each number has 39 digits. With the minus sign and the space that
    // makes 80 characters, 81 bytes with the NUL.
    EXPECT_STREQ(XmlFormatVector(Vector<float>(-3.4e38f, 3.4e38f)),
                 "-339999995214436424907732413799364296704 339999995214436424907732413799364296704");
    EXPECT_STREQ(XmlFormatColor(bw::graphics::Color()), "-1");
    // The colour is printed as a signed 32-bit number with alpha in the top byte: opaque black is
    // 0xFF000000, or -16777216, and red without alpha is 0x00FF0000, or 16711680.
    EXPECT_STREQ(XmlFormatColor(bw::graphics::Color(0, 0, 0, 255)), "-16777216");
    EXPECT_STREQ(XmlFormatColor(bw::graphics::Color(255, 0, 0, 0)), "16711680");
    // Alpha 200 sets the top bit, so the text is negative and reading it back must cope with the
    // sign.
    EXPECT_EQ(bw::graphics::Color::FromString(XmlFormatColor(bw::graphics::Color(1, 2, 3, 200))),
              bw::graphics::Color(1, 2, 3, 200));
    EXPECT_STREQ(XmlFormatBool(true), "true");
    EXPECT_STREQ(XmlFormatBool(false), "false");
}

TEST_F(XmlWriterTest, SavingReplacesTheWholeFileAndKeepsItsPermissions)
{
    std::string path = m_Dir.File("options.xml");
    // Far longer than the 8 new bytes, so that any rest of the old content would show.
    bwtest::WriteFile(path, std::string(5000, 'x'));
    chmod(path.c_str(), 0600);
    CXmlWriter writer(false);
    writer.Write("<new />\n");
    ASSERT_TRUE(writer.SaveToFile(bwtest::Wide(path).c_str()));
    EXPECT_EQ(bwtest::ReadFile(path), "<new />\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Files(), std::vector<std::string>{"options.xml"});
}

// On this system a backslash is an ordinary character in a file name. Unless the writer converts
// it, the text would not land in the saves folder.
TEST_F(XmlWriterTest, BackslashPathsAreSaved)
{
    std::filesystem::create_directory(m_Dir.File("saves"));
    CXmlWriter writer(false);
    writer.Write("x");
    ASSERT_TRUE(writer.SaveToFile(bwtest::Wide(m_Dir.Path() + "\\saves\\saves.xml").c_str()));
    EXPECT_EQ(bwtest::ReadFile(m_Dir.File("saves/saves.xml")), "x");
}

TEST_F(XmlWriterTest, AFolderThatIsMissingFailsToOpen)
{
    CXmlWriter writer(false);
    std::string path = m_Dir.File("missing/saves.xml");
    EXPECT_FALSE(writer.SaveToFile(bwtest::Wide(path).c_str()));
    EXPECT_EQ(LastLogLine(), "[xmlwriter][3]: Cannot open file to save (\"" + path + "\")");
    // A path joined with the engine's separator is logged with the system's.
    EXPECT_FALSE(writer.SaveToFile(bwtest::Wide(m_Dir.Path() + "\\missing\\options.xml").c_str()));
    EXPECT_EQ(LastLogLine(),
              "[xmlwriter][3]: Cannot open file to save (\"" + m_Dir.File("missing/options.xml") + "\")");
}

TEST_F(XmlWriterTest, AFailedRenameIsAFailureAndLeavesNoTemporaryFile)
{
    // A plain file cannot be renamed over a directory, so the save gets as far as the rename and
    // fails there.
    std::filesystem::create_directory(m_Dir.File("target"));
    std::filesystem::create_directory(m_Dir.File("target/inside"));
    CXmlWriter writer(false);
    writer.Write("<x />\n");
    std::string path = m_Dir.File("target");
    EXPECT_FALSE(writer.SaveToFile(bwtest::Wide(path).c_str()));
    EXPECT_EQ(LastLogLine(), "[xmlwriter][3]: Cannot save file (\"" + path + "\"): Is a directory");
    EXPECT_EQ(Files(), std::vector<std::string>{"target"});
}

TEST_F(XmlWriterTest, AFailedWriteKeepsTheOldFile)
{
    std::string path = m_Dir.File("saves.xml");
    bwtest::WriteFile(path, "<old />\n");
    CXmlWriter writer(false);
    writer.Write(std::string(300000, 'n').c_str());

    // Files may grow to 100000 bytes: the write of the whole text fails.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // Only the soft limit is lowered; with the hard limit untouched, the process may raise it
    // again.
    limit.rlim_cur = 100000;
    setrlimit(RLIMIT_FSIZE, &limit);
    bool ok = writer.SaveToFile(bwtest::Wide(path).c_str());
    // The limit holds for the whole process, so it is restored before any check runs. That is why
    // the result waits in ok.
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(ok);
    EXPECT_EQ(LastLogLine(), "[xmlwriter][3]: Cannot save file (\"" + path + "\"): File too large");
    EXPECT_EQ(bwtest::ReadFile(path), "<old />\n");
    EXPECT_EQ(Files(), std::vector<std::string>{"saves.xml"});
}
} // namespace
