/*
 * Checks a fixed-capacity string that holds its length, its capacity, a cached 16-bit hash and its
 * characters in one record. A cached hash of 0 means that none is computed; GetHash and the
 * comparison for equality fill it in, and a change of the text sets it back to 0. Text that does
 * not fit is cut, and the call that cut it returns false. WriteImage turns a record into bytes of
 * a fixed layout, and ReadImage checks such bytes before it accepts them.
 */
#include "core/bwstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The capacity includes the terminator, so an Id holds at most 87 characters.
typedef bw::String<char, 88> Id;
typedef bw::String<wchar_t, 28> WideName;

TEST(String, RecordSizesFollowTheCapacity)
{
    EXPECT_EQ(sizeof(bw::String<char, 88>), 96u);
    EXPECT_EQ(sizeof(bw::String<char, 112>), 120u);
    // An image has 8 header bytes and 2 bytes per wide unit, 8 + 28 * 2 = 64, whatever the size of
    // wchar_t is.
    EXPECT_EQ(WideName::ImageSize, 64u);
    EXPECT_EQ(Id().CapacityField(), 88);
}

TEST(String, HashesOfKnownTexts)
{
    // The empty text gives 1 and not 0, so its hash differs from the mark of a missing one.
    EXPECT_EQ(Id("").GetHash(), 1);
    // Narrow text is taken two bytes at a time, low byte first: 0x6261 rotated right by one bit is
    // 0xB130, and the odd last byte 0x63 makes it 0xB193.
    EXPECT_EQ(Id("abc").GetHash(), 0xB193);
    // Wide text takes one unit per step: 0x61 rotates to 0x8030, plus 0x62 is 0x8092, which
    // rotates to 0x4049, plus 0x63 is 0x40AC.
    EXPECT_EQ(WideName(L"abc").GetHash(), 0x40AC);
    EXPECT_EQ(bw::ComputeStringHash("ab", 2), 0x6261);
}

TEST(String, EqualityComputesMissingHashesIntoBothRecords)
{
    Id a("texture_1"), b("texture_1");
    a.GetHash();
    EXPECT_EQ(b.CachedHash(), 0);
    // Only a has a hash at this point. The comparison needs both, so it stores one in b: == is not
    // a pure read of its operands.
    EXPECT_TRUE(a == b);
    EXPECT_NE(b.CachedHash(), 0);
    EXPECT_EQ(a.CachedHash(), b.CachedHash());
}

TEST(String, DifferentLengthsAreUnequalWithoutHashing)
{
    Id a("abc"), b("abcd");
    // The lengths 3 and 4 already decide the result, so both caches stay at 0.
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.CachedHash(), 0);
    EXPECT_EQ(b.CachedHash(), 0);
}

TEST(String, EqualLengthsAndHashesStillCompareCharacters)
{
    // ror16(0x6161) + 0x6161 == ror16(0x6363) + 0x6060: a hash collision.
    Id a("aaaa"), b("cc``");
    ASSERT_EQ(a.GetHash(), b.GetHash());
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == Id("aaaa"));
}

TEST(String, CompareOrdersByUnsignedUnits)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"", "a", -1}, {"a", "ab", -1}, {"ab", "a", 1}, {"abc", "abc", 0}, {"\x80", "z", 1}, {"Z", "a", -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Id(c.a).Compare(Id(c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Id(c.a).CompareChars(c.b), c.expected) << c.a << " vs " << c.b;
    }
    // 0xFFFF would be negative in a signed 16-bit type and sort before L'a'; as an unsigned unit
    // it sorts after it.
    EXPECT_EQ(WideName(L"\xFFFF").Compare(WideName(L"a")), 1);
}

TEST(String, FindCountsFromTheBeginning)
{
    Id s("abcb");
    EXPECT_EQ(s.Find("b", 0), 1);
    // The search starts at index 2, but the result is still an index into the whole text: 3, not
    // 1.
    EXPECT_EQ(s.Find("b", 2), 3);
    EXPECT_EQ(s.Find("x", 0), -1);
    EXPECT_EQ(s.Find("cb", 0), 2);
    // A start beyond the end or below zero finds nothing.
    EXPECT_EQ(s.Find("b", 5), -1);
    EXPECT_EQ(s.Find("b", -1), -1);
    EXPECT_EQ(WideName(L"abcb").Find(L"b", 2), 3);
}

TEST(String, ClearKeepsTheRestOfTheBuffer)
{
    Id s("abc");
    s.GetHash();
    s.Clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.CachedHash(), 0);
    // Only the first unit is overwritten, so code that reads past the terminator still finds the
    // old characters.
    EXPECT_EQ(s.c_str()[0], '\0');
    EXPECT_EQ(s.c_str()[1], 'b');
    EXPECT_EQ(s.c_str()[2], 'c');
}

TEST(String, AssignmentsTruncateToTheCapacity)
{
    bw::String<char, 4> s;
    EXPECT_FALSE(s.Assign("abcdef"));
    EXPECT_STREQ(s.c_str(), "abc");
    EXPECT_EQ(s.Length(), 3u);
    EXPECT_TRUE(s.Assign("xyz"));
    // Five characters are asked for and three fit beside the terminator, so "012" remains.
    EXPECT_FALSE(s.AssignRange("0123456", 5));
    EXPECT_STREQ(s.c_str(), "012");

    s.Assign("ab");
    EXPECT_FALSE(s.Append(bw::String<char, 8>("cdef")));
    EXPECT_STREQ(s.c_str(), "abc");
    // The record is already full, so nothing is added and the text stays as it was.
    EXPECT_FALSE(s.Append(bw::String<char, 8>("g")));
    EXPECT_STREQ(s.c_str(), "abc");

    bw::String<wchar_t, 3> w(L"wide");
    EXPECT_EQ(w.Length(), 2u);
    EXPECT_EQ(w.c_str()[2], L'\0');
}

TEST(String, AWideCutNeverSplitsASurrogatePair)
{
    // U+1F600 as UTF-16: a high and a low half.
    const wchar_t High = 0xD83D, Low = 0xDE00;
    // The cut normally falls after the third unit. If that would leave a high half there and its
    // low half outside, the high half is dropped too, which keeps two units.
    const struct
    {
        std::wstring text;
        std::wstring kept; // in a record of 4 (3 units)
    } cases[] = {
        {{L'a', L'b', High, Low}, L"ab"},
        {{L'a', High, Low, L'b'}, {L'a', High, Low}},
        {{L'a', L'b', L'c', High, Low}, L"abc"},
        {{L'a', L'b', High, L'c'}, {L'a', L'b', High}}, // a lone half is cut like any unit
        {{L'a', L'b', Low, Low}, {L'a', L'b', Low}},
    };
    for (const auto& c : cases)
    {
        bw::String<wchar_t, 4> s;
        EXPECT_FALSE(s.AssignRange(c.text.data(), c.text.size()));
        EXPECT_EQ(std::wstring(s.c_str()), c.kept);
        EXPECT_EQ(s.Length(), c.kept.size());
        EXPECT_FALSE(s.Assign(c.text.c_str()));
        EXPECT_EQ(std::wstring(s.c_str()), c.kept);
    }
    bw::String<wchar_t, 4> appended(L"ab");
    const wchar_t pair[] = {High, Low, 0};
    // One unit is free and the pair needs two, so neither half is added.
    EXPECT_FALSE(appended.Append(bw::String<wchar_t, 8>(pair)));
    EXPECT_EQ(std::wstring(appended.c_str()), L"ab");
    EXPECT_EQ(appended.Length(), 2u);
}

TEST(String, ChangesResetTheHash)
{
    Id s("abc");
    s.GetHash();
    s.Append(Id("d"));
    EXPECT_EQ(s.CachedHash(), 0);
    EXPECT_STREQ(s.c_str(), "abcd");
    s.GetHash();
    s.AssignRange("xyz", 2);
    EXPECT_EQ(s.CachedHash(), 0);
    EXPECT_STREQ(s.c_str(), "xy");
}

TEST(String, ImageIsTheLittleEndianRecord)
{
    Id s("abc");
    s.GetHash();
    // The 0xEE fill shows that WriteImage also writes the unused tail: the last byte must become
    // 0.
    std::vector<uint8_t> image(Id::ImageSize, 0xEE);
    s.WriteImage(image.data());
    const uint8_t header[8] = {3, 0, 88, 0, 0x93, 0xB1, 0, 0};
    EXPECT_EQ(std::memcmp(image.data(), header, 8), 0);
    EXPECT_EQ(std::memcmp(image.data() + 8, "abc\0\0", 5), 0);
    EXPECT_EQ(image[95], 0);

    Id back;
    ASSERT_TRUE(back.ReadImage(image.data()));
    EXPECT_STREQ(back.c_str(), "abc");
    // The hash travels in the image and is available after reading without being computed again.
    EXPECT_EQ(back.CachedHash(), 0xB193);

    WideName w(L"\x0416z");
    std::vector<uint8_t> wide(WideName::ImageSize);
    w.WriteImage(wide.data());
    const uint8_t units[6] = {0x16, 0x04, 'z', 0, 0, 0};
    EXPECT_EQ(std::memcmp(wide.data() + 8, units, 6), 0);
}

TEST(String, CorruptImagesAreRefused)
{
    std::vector<uint8_t> image(Id::ImageSize, 'x');
    image[0] = 88; // no room for the terminator
    image[1] = 0;
    Id s("old");
    EXPECT_FALSE(s.ReadImage(image.data()));
    // A refused image leaves the record empty; the earlier text "old" is not kept.
    EXPECT_TRUE(s.empty());
    image[0] = 5; // not terminated at its length
    EXPECT_FALSE(s.ReadImage(image.data()));
    // The characters begin after the 8 header bytes, so a text of length 5 needs its zero at byte
    // 13.
    image[8 + 5] = 0;
    EXPECT_TRUE(s.ReadImage(image.data()));
    EXPECT_STREQ(s.c_str(), "xxxxx");
}
} // namespace
