#include "core/textutils.h"

#include "core/fsutils.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
using namespace bw::misc;

struct ConversionCase
{
    const char* utf8;
    std::wstring wide;
};

TEST(TextConversion, Utf8AndUtf16RoundTrip)
{
    const ConversionCase cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {"\xC3\xA9t\xC3\xA9", std::wstring{0x00E9, L't', 0x00E9}},
        {"\xE2\x82\xAC", std::wstring{0x20AC}},
        // Beyond the BMP: one surrogate pair.
        {"\xF0\x9D\x84\x9E", std::wstring{0xD834, 0xDD1E}},
    };
    for (const ConversionCase& c : cases)
    {
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8) << c.utf8;
        EXPECT_EQ(AnsiToWide(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(WideToAnsi(c.wide), c.utf8) << c.utf8;
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.utf8) << c.utf8;
    }
}

TEST(TextConversion, MalformedInputBecomesReplacementCharacters)
{
    const std::wstring fffd(1, static_cast<wchar_t>(0xFFFD));
    EXPECT_EQ(Utf8ToWide("a\xC3"), L"a" + fffd);
    EXPECT_EQ(Utf8ToWide("\xC0\xAF"), fffd + fffd);            // overlong '/'
    EXPECT_EQ(Utf8ToWide("\xED\xA0\x80"), fffd + fffd + fffd); // encoded surrogate
    EXPECT_EQ(Utf8ToWide("\xE2\x82x"), fffd + L"x");
    EXPECT_EQ(WideToUtf8(std::wstring{0xD800, L'a'}), "\xEF\xBF\xBD"
                                                      "a");
    EXPECT_EQ(WideToUtf8(std::wstring{0xDC00}), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToAnsi("\xFF"), "\xEF\xBF\xBD");
}

TEST(TextConversion, ResultsMustFitTheConversionBuffer)
{
    const std::string fits(ConversionBufferUnits - 1, 'a');
    const std::string tooLong(ConversionBufferUnits, 'a');
    EXPECT_EQ(Utf8ToWide(fits).size(), fits.size());
    EXPECT_TRUE(Utf8ToWide(tooLong).empty());
    EXPECT_EQ(WideToUtf8(std::wstring(fits.size(), L'a')).size(), fits.size());
    EXPECT_TRUE(WideToUtf8(std::wstring(tooLong.size(), L'a')).empty());
    // The narrow limit counts bytes: 40000 two-byte characters do not fit.
    EXPECT_TRUE(WideToUtf8(std::wstring(40000, static_cast<wchar_t>(0xE9))).empty());
    EXPECT_TRUE(Utf8ToAnsi(tooLong).empty());
}

struct EscapeCase
{
    std::string in;
    std::string out;
};

TEST(EqualsIgnoringCase, WholeWordsOfEitherCase)
{
    struct Case
    {
        const char* text;
        const char* word;
        bool equal;
    };
    const Case cases[] = {
        {"Pressed", "pressed", true},
        {"VALUE_CHANGED", "value_changed", true},
        {"press", "pressed", false},
        {"pressed!", "pressed", false},
        {"", "", true},
        {"", "a", false},
        {nullptr, "pressed", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bw::misc::EqualsIgnoringCase(c.text, c.word), c.equal) << (c.text ? c.text : "null");
    EXPECT_TRUE(bw::misc::EqualsIgnoringCase("TAGtail", 3, "tag"));
}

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
        EXPECT_EQ(EscapeXml(c.in), c.out) << c.in;
}

TEST(EscapeXml, WideAndAnsiFormsConvertFirst)
{
    EXPECT_EQ(EscapeXmlW(std::wstring{L'<', 0x00E9, L'>'}), "&lt;\xC3\xA9&gt;");
    EXPECT_EQ(EscapeXmlAnsi("\xC3\xA9&"), "\xC3\xA9&amp;");
}

struct JoinCase
{
    const wchar_t* dir;
    const wchar_t* name;
    const wchar_t* joined;
};

TEST(AppendPath, JoinsWithOneSeparatorAndResolvesDots)
{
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
    for (const auto& c : cases)
        EXPECT_EQ(bw::misc::IsPlainFolderName(c.name), c.plain) << c.name;
}

TEST(AppendPath, AJoinBeyondThePathLimitFails)
{
    const std::wstring dir = L"C:\\" + std::wstring(250, L'd');
    EXPECT_EQ(AppendPath(dir, L"abcde").size(), bw::core::MaxPath - 1);
    EXPECT_EQ(AppendPath(dir, L"abcdef"), L"");
}

TEST(CheckExistPath, FilesAndFolders)
{
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("f.txt"), "x");
    const std::wstring root = Utf8ToWide(dir.Path());
    EXPECT_TRUE(CheckExistPath(root));
    EXPECT_TRUE(CheckExistPath(root + L"\\f.txt"));
    EXPECT_FALSE(CheckExistPath(root + L"/missing.txt"));
    EXPECT_FALSE(CheckExistPath(L""));
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name)
    {
        const char* old = std::getenv(name);
        m_HadValue = old != nullptr;
        if (old)
            m_Old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_HadValue)
            setenv(m_Name.c_str(), m_Old.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name;
    std::string m_Old;
    bool m_HadValue;
};

TEST(GetAppDataPath, XdgDataHomeThenHome)
{
    ScopedEnv home("HOME", "/home/tester");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(GetAppDataPath(), L"/data/home");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(GetAppDataPath(), L"/home/tester/.local/share");
    }
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(GetAppDataPath(), L"/home/tester/.local/share");
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(GetAppDataPath(), L"");
}

struct CrcCase
{
    const char* name;
    std::string bytes;
    uint32_t start;
    uint32_t crc;
};

std::string EveryByte()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

std::string Pattern(size_t size)
{
    std::string bytes;
    for (size_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>(i * 31 + 7));
    return bytes;
}

// Register starting at 0, no inversion on either side: zero bytes leave it at
// 0, and a running value carries over from one call to the next.
TEST(Crc32, KnownValues)
{
    const CrcCase cases[] = {
        {"empty", "", 0, 0u},
        {"one zero byte", std::string(1, '\0'), 0, 0u},
        {"zero bytes", std::string(4096, '\0'), 0, 0u},
        {"check string", "123456789", 0, 0x2DFD2D88u},
        {"abc", "abc", 0, 0xCA6598D0u},
        {"every byte", EveryByte(), 0, 0x2493092Bu},
        {"all bits set", std::string(1000, '\xff'), 0, 0xE65825B0u},
        {"long", Pattern(100000), 0, 0x46941D7Du},
        {"continued from \"123\"", "456789", 0x7709BAC0u, 0x2DFD2D88u},
        {"start all bits set", "abc", 0xFFFFFFFFu, 0xCADBBE3Du},
        {"start in between", "hello", 0x12345678u, 0x8C609774u},
    };
    for (const CrcCase& c : cases)
        EXPECT_EQ(Crc32(c.bytes.data(), c.bytes.size(), c.start), c.crc) << c.name;
    EXPECT_EQ(Crc32("123", 3), 0x7709BAC0u);
}

struct FileCrcCase
{
    std::string bytes;
    int32_t crc;
};

TEST(CalcFileCRC, ReportsTheStatusApartFromTheValue)
{
    bwtest::TempDir dir;
    const FileCrcCase cases[] = {
        {"123456789", 771566984},
        {"abc", -899311408},
        // A file whose CRC is all bits set: a valid result, not a failure.
        {std::string("x\x6c\x0c\xf8\xcc"), -1},
    };
    for (const FileCrcCase& c : cases)
    {
        bwtest::WriteFile(dir.File("f.bin"), c.bytes);
        int32_t crc = 12345;
        EXPECT_TRUE(CalcFileCRC(Utf8ToWide(dir.File("f.bin")), crc)) << c.bytes;
        EXPECT_EQ(crc, c.crc) << c.bytes;
    }
}

TEST(CalcFileCRC, MissingAndEmptyFilesFailWithoutAValue)
{
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("empty"), "");
    int32_t crc = 12345;
    EXPECT_FALSE(CalcFileCRC(Utf8ToWide(dir.File("missing")), crc));
    EXPECT_FALSE(CalcFileCRC(Utf8ToWide(dir.File("empty")), crc));
    EXPECT_EQ(crc, 12345);
}

TEST(CalcFileCRC, TheScriptFormGivesMinusOneForAnUnreadableFile)
{
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("empty"), "");
    bwtest::WriteFile(dir.File("abc"), "abc");
    EXPECT_EQ(CalcFileCRC(Utf8ToWide(dir.File("abc")).c_str()), -899311408L);
    EXPECT_EQ(CalcFileCRC(Utf8ToWide(dir.File("missing")).c_str()), -1L);
    EXPECT_EQ(CalcFileCRC(Utf8ToWide(dir.File("empty")).c_str()), -1L);
    EXPECT_EQ(CalcFileCRC(static_cast<const wchar_t*>(nullptr)), -1L);
}

std::string SampleBytes(size_t size)
{
    std::string bytes(size, '\0');
    uint32_t seed = 7;
    for (char& c : bytes)
    {
        seed = seed * 16807u;
        c = static_cast<char>("abcdefgh\n\x01\xFF"[(seed >> 16) % 11]);
    }
    return bytes;
}

TEST(Gzip, CompressAndUncompressRoundTripAcrossBlocks)
{
    bwtest::TempDir dir;
    const std::string original = SampleBytes(100000);
    bwtest::WriteFile(dir.File("a.bin"), original);
    ASSERT_TRUE(Compress(Utf8ToWide(dir.File("a.bin")), Utf8ToWide(dir.File("a.gz"))));
    const std::string packed = bwtest::ReadFile(dir.File("a.gz"));
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed.substr(0, 2), "\x1F\x8B");
    EXPECT_LT(packed.size(), original.size());
    ASSERT_TRUE(Uncompress(Utf8ToWide(dir.File("a.gz")), Utf8ToWide(dir.File("b.bin"))));
    EXPECT_EQ(bwtest::ReadFile(dir.File("b.bin")), original);
}

TEST(Gzip, OpenFailuresAndTruncatedInputFail)
{
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("a.bin"), SampleBytes(50000));
    const std::wstring source = Utf8ToWide(dir.File("a.bin"));
    const std::wstring packed = Utf8ToWide(dir.File("a.gz"));
    EXPECT_FALSE(Compress(Utf8ToWide(dir.File("missing")), packed));
    EXPECT_FALSE(Compress(source, Utf8ToWide(dir.File("no/such/folder/a.gz"))));
    ASSERT_TRUE(Compress(source, packed));
    EXPECT_FALSE(Uncompress(Utf8ToWide(dir.File("missing.gz")), Utf8ToWide(dir.File("out"))));
    EXPECT_FALSE(Uncompress(packed, Utf8ToWide(dir.File("no/such/folder/out"))));

    const std::string whole = bwtest::ReadFile(dir.File("a.gz"));
    bwtest::WriteFile(dir.File("cut.gz"), whole.substr(0, whole.size() / 2));
    EXPECT_FALSE(Uncompress(Utf8ToWide(dir.File("cut.gz")), Utf8ToWide(dir.File("out"))));
}
} // namespace

TEST(SaturatedNumbers, ConversionsAndArithmeticStopAtTheIntegerRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double value;
        int32_t expected;
    } conversions[] = {{0.0, 0},          {-0.9, 0},
                       {2.9, 2},          {-2147483648.0, INT32_MIN},
                       {1e30, INT32_MAX}, {-1e30, INT32_MIN},
                       {inf, INT32_MAX},  {-inf, INT32_MIN},
                       {std::nan(""), 0}, {2147483647.5, INT32_MAX}};
    for (const auto& c : conversions)
        EXPECT_EQ(bw::misc::SaturateToInt(c.value), c.expected) << c.value;
    EXPECT_EQ(bw::misc::SaturatedAdd(INT32_MAX, INT32_MAX), INT32_MAX);
    EXPECT_EQ(bw::misc::SaturatedAdd(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(bw::misc::SaturatedAdd(INT32_MAX, INT32_MIN), -1);
    EXPECT_EQ(bw::misc::SaturatedSub(0, INT32_MIN), INT32_MAX);
    EXPECT_EQ(bw::misc::SaturatedSub(INT32_MIN, 1), INT32_MIN);
    EXPECT_EQ(bw::misc::SaturatedMul(100000000, 100000), INT32_MAX);
    EXPECT_EQ(bw::misc::SaturatedMul(-65536, 65536), INT32_MIN);
    EXPECT_EQ(bw::misc::SaturatedMul(-46341, -46341), INT32_MAX);
    EXPECT_EQ(bw::misc::SaturatedMul(-46340, 46340), -2147395600);
    EXPECT_EQ(bw::misc::ClampToInt(4294967295LL), INT32_MAX);
}

TEST(SaturatedNumbers, TextsSayWhenTheirNumberIsClamped)
{
    const struct
    {
        const char* text;
        int32_t expected;
        bool clamped;
    } cases[] = {{"2147483647", INT32_MAX, false},
                 {"-2147483648", INT32_MIN, false},
                 {"2147483648", INT32_MAX, true},
                 {"4294967295", INT32_MAX, true},
                 {"-99999999999999999999", INT32_MIN, true},
                 {" 12abc", 12, false},
                 {"nan", 0, false}};
    for (const auto& c : cases)
    {
        bool clamped = !c.clamped;
        EXPECT_EQ(bw::misc::ParseSaturatedInt(c.text, &clamped), c.expected) << c.text;
        EXPECT_EQ(clamped, c.clamped) << c.text;
        EXPECT_EQ(bw::misc::ParseSaturatedInt(c.text), c.expected) << c.text;
    }
}
