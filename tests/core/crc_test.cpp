/*
 * Checks a CRC-32 over memory and over whole files. The memory form takes a start value, so a long
 * input can be fed in pieces. The file form returns success apart from the value, while the form
 * for scripts has only its return value and uses -1 for failure.
 */
#include "core/crc.h"

#include "core/textconvert.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
using namespace bw::misc;

struct CrcCase
{
    const char* name;
    std::string bytes;
    uint32_t start;
    uint32_t crc;
};

std::string EveryByte()
{
    // Bytes are appended one by one because the first is zero, which would end a text literal at
    // once.
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

std::string Pattern(size_t size)
{
    std::string bytes;
    // Gives byte i the value i * 31 + 7 modulo 256: 7, 38, 69 and so on, repeating after 256
    // bytes.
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
    // This value is the start of the "continued" case above: "123" and then "456789" give the same
    // CRC as "123456789" in one call.
    EXPECT_EQ(Crc32("123", 3), 0x7709BAC0u);
}

struct FileCrcCase
{
    std::string bytes;
    // The same 32 bits as from Crc32, read as signed: 0xCA6598D0 for "abc" becomes -899311408.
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
        // A start value that no case expects, so a call that stored nothing would be noticed.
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
    // Both failures leave the caller's variable as it was, so only the returned bool tells whether
    // it holds a CRC.
    EXPECT_EQ(crc, 12345);
}

TEST(CalcFileCRC, TheScriptFormGivesMinusOneForAnUnreadableFile)
{
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("empty"), "");
    bwtest::WriteFile(dir.File("abc"), "abc");
    EXPECT_EQ(CalcFileCRC(Utf8ToWide(dir.File("abc")).c_str()), -899311408L);
    // Here -1 can mean a failure or a file whose CRC is all bits set; a caller that must know
    // needs the form with the bool.
    EXPECT_EQ(CalcFileCRC(Utf8ToWide(dir.File("missing")).c_str()), -1L);
    EXPECT_EQ(CalcFileCRC(Utf8ToWide(dir.File("empty")).c_str()), -1L);
    EXPECT_EQ(CalcFileCRC(static_cast<const wchar_t*>(nullptr)), -1L);
}
} // namespace
