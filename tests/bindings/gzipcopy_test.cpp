/*
 * Sends generated bytes through Compress and Uncompress by way of files in a temporary folder and
 * checks what comes out. One test goes from source to archive and back to a copy; the other makes
 * the calls fail through missing sources, target folders that do not exist and an archive cut in
 * half. The calls take wide paths, so file names pass through Utf8ToWide first.
 */
#include "bindings/gzipcopy.h"

#include "core/textconvert.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
using bw::bindings::Compress;
using bw::bindings::Uncompress;
using bw::misc::Utf8ToWide;

std::string SampleBytes(size_t size)
{
    std::string bytes(size, '\0');
    uint32_t seed = 7;
    for (char& c : bytes)
    {
        // Unsigned overflow wraps, so the bytes are the same in each run: 7 * 16807 is 117649,
        // shifted by 16 it is 1, which picks 'b'.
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
    // The lost half includes the end of the stream with gzip's checksum and length.
    bwtest::WriteFile(dir.File("cut.gz"), whole.substr(0, whole.size() / 2));
    EXPECT_FALSE(Uncompress(Utf8ToWide(dir.File("cut.gz")), Utf8ToWide(dir.File("out"))));
}
} // namespace
