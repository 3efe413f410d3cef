/*
 * Maps small files from a temporary folder and compares the bytes, the size and the number of
 * mappings in use. MapFile and UnmapFile share one table of limited size, so the tests compare
 * counts with the one they started from and give back what they map. CFileMapping is tested as an
 * object that owns its view.
 */
#include "core/mappedfile.h"

#include "core/textconvert.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace bw::core;

TEST(MapFile, WholeFileAndSize)
{
    bwtest::TempDir dir;
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    bwtest::WriteFile(dir.File("a.bin"), std::string("ab\0cd", 5));
    const size_t before = CountMappedFiles();
    uint32_t size = 0;
    const void* view = MapFile(dir.File("a.bin").c_str(), &size);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(view, "ab\0cd", 5), 0);
    EXPECT_EQ(CountMappedFiles(), before + 1);
    UnmapFile(view);
    EXPECT_EQ(CountMappedFiles(), before);
}

TEST(MapFile, BackslashesAndWidePaths)
{
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("w.bin"), "wide");
    std::string backslashed = dir.File("w.bin");
    // On Linux a backslash is an ordinary character in a file name, so the file is found only if
    // the path is converted.
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    const void* narrow = MapFile(backslashed.c_str(), nullptr);
    ASSERT_NE(narrow, nullptr);
    uint32_t size = 0;
    const void* wide = MapFileW(bw::misc::Utf8ToWide(backslashed), &size);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(size, 4u);
    UnmapFile(narrow);
    UnmapFile(wide);
}

TEST(MapFile, MissingEmptyAndFolderGiveNull)
{
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("empty"), "");
    // A value no call here would give: it must still be there at the end, as failures leave the
    // size alone.
    uint32_t size = 99;
    EXPECT_EQ(MapFile(dir.File("missing").c_str(), &size), nullptr);
    EXPECT_EQ(MapFile(dir.File("empty").c_str(), &size), nullptr);
    EXPECT_EQ(MapFile(dir.Path().c_str(), &size), nullptr);
    EXPECT_EQ(MapFile(nullptr, &size), nullptr);
    EXPECT_EQ(size, 99u);
}

TEST(MapFile, The257thSimultaneousFileFails)
{
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("f"), "x");
    std::vector<const void*> views;
    // Fills whatever slots are free; the same file takes a new one each time.
    while (CountMappedFiles() < MappingSlotCount)
    {
        const void* view = MapFile(dir.File("f").c_str(), nullptr);
        ASSERT_NE(view, nullptr);
        views.push_back(view);
    }
    EXPECT_EQ(MapFile(dir.File("f").c_str(), nullptr), nullptr);
    // One slot given back is enough for the next mapping to succeed.
    UnmapFile(views.back());
    views.back() = MapFile(dir.File("f").c_str(), nullptr);
    EXPECT_NE(views.back(), nullptr);
    for (const void* view : views)
        UnmapFile(view);
}

TEST(MapFile, UnknownPointersAreIgnored)
{
    const size_t before = CountMappedFiles();
    int local = 0;
    UnmapFile(&local);
    UnmapFile(nullptr);
    EXPECT_EQ(CountMappedFiles(), before);
}

TEST(FileMapping, ReadOnlyView)
{
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("p"), "packed");
    CFileMapping mapping;
    ASSERT_TRUE(mapping.Open(dir.File("p")));
    ASSERT_EQ(mapping.Size(), 6u);
    EXPECT_EQ(std::memcmp(mapping.Data(), "packed", 6), 0);
    // The write runs in a child process, which dies of it; the mapping here stays usable.
    EXPECT_DEATH(const_cast<unsigned char*>(mapping.Data())[0] = 'P', "");
    mapping.Close();
    EXPECT_EQ(mapping.Data(), nullptr);

    bwtest::WriteFile(dir.File("empty"), "");
    EXPECT_FALSE(mapping.Open(dir.File("empty")));
    EXPECT_FALSE(mapping.Open(dir.File("missing")));
}
} // namespace
