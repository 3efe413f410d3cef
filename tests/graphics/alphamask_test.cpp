/*
 * Tests the lookup of opaque pixels in a mask file, which stores each texture as alternating runs
 * of transparent and opaque pixels or as one uniform value. Most tests build the file byte by byte
 * with MaskBytes, write it into a temporary data folder and load it through LoadedMasks, so the
 * folder and the file must exist before the masks are constructed. Damaged copies of the same file
 * check what the loader refuses and logs. The last two tests take their files from the tool's
 * writer instead, which ties the writer and the reader to one layout.
 */
#include "graphics/alphamask.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/littleendian.h"
#include "graphics/imagedecoder.h"
#include "graphics/texture.h"
#include "tests/graphics/datafolder.h"
#include "tools/alphamask/maskwriter.h"

using namespace bw::graphics;
using namespace bw::graphics::masklayout;
using bwtest::DataFolder;

namespace
{
const char* const kMaskFile = "properties/texturesalpha.bindump";
// The text stops before the revision number, so a test can append the number it expects or accept
// any.
const char* const kCorrupt =
    "[textures_alpha][3]: Textures alpha bindump is corrupted or has another version. "
    "Current revision: 1, bindump's revision";

// One texture's entry as MaskBytes writes it. A uniform entry gives its single answer in value and
// has no runs; the others describe their pixels by runs alone.
struct Entry
{
    std::string id;
    uint16_t width, height;
    // 0 means that the pixels are counted down the columns.
    uint8_t order; // 1 rows
    bool uniform;
    uint8_t value;
    std::vector<uint16_t> runs;
    // When false, a hash of 0 is stored and the lookup has to compute it from the id.
    bool storeHash;
};

// The flag shares the 16 bits with the length, so a length must stay below the flag's bit.
uint16_t Run(bool opaque, uint16_t length)
{
    return uint16_t(length | (opaque ? RunOpaque : 0));
}

// A mask file laid out by hand; entries must be given sorted by id.
std::string MaskBytes(const std::vector<Entry>& entries)
{
    // The header and all entries are laid out first as zeros, and the runs are appended behind
    // them. Appending may move the buffer, so the entries are addressed by index and no pointer
    // into it is kept.
    std::vector<uint8_t> file(HeaderSize + EntrySize * entries.size(), 0);
    bw::core::WriteU32LE(&file[0], Magic);
    bw::core::WriteU32LE(&file[4], uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const Entry& e = entries[i];
        const size_t at = HeaderSize + EntrySize * i;
        ImageId id(e.id.c_str());
        WriteStringImage(&file[at], 88, e.id.c_str(), uint16_t(e.id.size()), e.storeHash ? id.GetHash() : 0);
        bw::core::WriteU16LE(&file[at + EntryWidth], e.width);
        bw::core::WriteU16LE(&file[at + EntryHeight], e.height);
        // The offset counts from the start of the file and is the file's present end, so it must
        // be taken before this entry's runs are appended.
        bw::core::WriteU32LE(&file[at + EntryRunOffset], uint32_t(file.size()));
        // The size is in bytes, two for each run; the three runs of kRuns give 6.
        bw::core::WriteU32LE(&file[at + EntryRunSize], uint32_t(2 * e.runs.size()));
        file[at + EntryUniform] = e.uniform;
        file[at + EntryUniformValue] = e.value;
        file[at + EntryOrder] = e.order;
        for (uint16_t run : e.runs)
            file.insert(file.end(), {uint8_t(run), uint8_t(run >> 8)});
    }
    return std::string(file.begin(), file.end());
}

// The 4 by 2 mask: two transparent, three opaque, three transparent.
const std::vector<uint16_t> kRuns = {Run(false, 2), Run(true, 3), Run(false, 3)};

// The ids are in sorted order, so the entries' indexes are 0 for cols, 1 for full, 2 for nohash
// and 3 for rows; other tests rely on these numbers and on rows having the last runs in the file.
std::string SampleMasks()
{
    return MaskBytes({
        {"cols", 4, 2, 0, false, 0, kRuns, true},
        {"full", 3, 3, 1, true, 1, {}, true},
        {"nohash", 4, 2, 1, false, 0, kRuns, false},
        {"rows", 4, 2, 1, false, 0, kRuns, true},
    });
}

// The masks must be declared before loaded, since members are initialised in that order and loaded
// takes the result of loading them.
struct LoadedMasks
{
    CTexturesAlpha masks;
    bool loaded;
    LoadedMasks() : loaded(masks.Load(kMaskFile)) {}
    bool At(const char* id, int x, int y) const { return masks.IsOpaque(ImageId(id), x, y); }
};
} // namespace

TEST(AlphaMask, RunsInRowAndColumnOrder)
{
    DataFolder data;
    data.Write(kMaskFile, SampleMasks());
    LoadedMasks m;
    ASSERT_TRUE(m.loaded);
    ASSERT_TRUE(m.masks.IsLoaded());
    // Pixels 2, 3 and 4 in counting order are opaque. By rows the index is y * 4 + x, so (0, 1) is
    // 4 and opaque while (1, 1) is 5 and not. By columns it is x * 2 + y, so (1, 0) is 2 and
    // opaque while (0, 1) is 1 and not. An unknown id is nowhere opaque.
    const struct
    {
        const char* id;
        int x, y;
        bool opaque;
    } cases[] = {
        {"rows", 2, 0, true}, {"rows", 0, 1, true},  {"rows", 1, 0, false},    {"rows", 1, 1, false},
        {"rows", 3, 0, true}, {"rows", 3, 1, false}, {"nohash", 2, 0, true},   {"nohash", 1, 1, false},
        {"cols", 1, 0, true}, {"cols", 0, 1, false}, {"cols", 2, 0, true},     {"cols", 2, 1, false},
        {"full", 0, 0, true}, {"full", 2, 2, true},  {"missing", 0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.At(c.id, c.x, c.y), c.opaque) << c.id << " " << c.x << "," << c.y;
}

TEST(AlphaMask, TexturesAreLookedUpByTheirImageId)
{
    DataFolder data;
    data.Write(kMaskFile, SampleMasks());
    LoadedMasks m;
    ASSERT_TRUE(m.loaded);
    uint8_t* record = new uint8_t[texlayout::ImageHeaderSize]();
    // The record holds just the id, with a hash of 0, so the texture is found by its name although
    // none was stored.
    WriteStringImage(record, 88, "rows", 4, 0);
    CTexture texture;
    texture.SetPrivateRecord(record);
    EXPECT_TRUE(m.masks.IsOpaque(&texture, 2, 0));
    EXPECT_FALSE(m.masks.IsOpaque(&texture, 1, 0));
    // A texture without a record has no id to look up and counts as not opaque, like a null
    // pointer.
    const CTexture none;
    EXPECT_FALSE(m.masks.IsOpaque(&none, 2, 0));
    EXPECT_FALSE(m.masks.IsOpaque(static_cast<const CTexture*>(nullptr), 2, 0));
}

// Outside the mask nothing is opaque, also where the index formula would
// reach an opaque pixel of the next row or column.
TEST(AlphaMask, OutsideTheMaskIsNeverOpaque)
{
    DataFolder data;
    data.Write(kMaskFile, SampleMasks());
    LoadedMasks m;
    ASSERT_TRUE(m.loaded);
    // Without a range check (-2, 1) by rows would give index 2, (4, 0) by rows 4, and (0, 2) by
    // columns 2, all opaque pixels. The uniform mask needs the check as well, since its value
    // would answer for any position.
    const struct
    {
        const char* id;
        int x, y;
    } cases[] = {
        {"rows", -1, 0},
        {"rows", 0, -1},
        {"rows", 4, 0},
        {"rows", -2, 1},
        {"rows", 0, 2},
        {"cols", 0, 2},
        {"cols", 4, 0},
        {"full", 3, 0},
        {"full", -1, -1},
        {"full", 0, 3},
        {"rows", 1 << 20, 1 << 20},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(m.At(c.id, c.x, c.y)) << c.id << " " << c.x << "," << c.y;
}

// The entries may lie in read-only memory: a stored hash of 0 is computed
// without writing into them.
TEST(AlphaMask, LookUpNeverWritesIntoTheFile)
{
    const std::string bytes = SampleMasks();
    // 64 KB is a multiple of the usual page sizes, as mprotect needs, and has room for the small
    // sample.
    const size_t page = 1 << 16;
    void* memory = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    std::memcpy(memory, bytes.data(), bytes.size());
    // From here on a write into the entries would end the test with a memory fault.
    ASSERT_EQ(mprotect(memory, page, PROT_READ), 0);
    const uint8_t* entries = static_cast<const uint8_t*>(memory) + HeaderSize;
    // The result is the entry's index, or -1 when no id matches; the last id differs from a stored
    // one in its final letter only.
    EXPECT_EQ(FindStringRecord(entries, 4, EntrySize, ImageId("nohash")), 2);
    EXPECT_EQ(FindStringRecord(entries, 4, EntrySize, ImageId("rows")), 3);
    EXPECT_EQ(FindStringRecord(entries, 4, EntrySize, ImageId("nohasi")), -1);
    // The stored hash, 4 bytes into the entry, is still 0 after the lookups.
    EXPECT_EQ(bw::core::ReadU16LE(entries + 2 * EntrySize + 4), 0);
    munmap(memory, page);
}

// Unloading twice does no harm, and the same object can load the file again afterwards.
TEST(AlphaMask, UnloadForgetsTheMasks)
{
    DataFolder data;
    data.Write(kMaskFile, SampleMasks());
    LoadedMasks m;
    ASSERT_TRUE(m.loaded);
    ASSERT_TRUE(m.At("rows", 2, 0));
    m.masks.Unload();
    EXPECT_FALSE(m.masks.IsLoaded());
    EXPECT_FALSE(m.At("rows", 2, 0));
    m.masks.Unload();
    EXPECT_TRUE(m.masks.Load(kMaskFile));
}

TEST(AlphaMask, MissingFileIsSilent)
{
    DataFolder data;
    CTexturesAlpha masks;
    EXPECT_FALSE(masks.Load(kMaskFile));
    EXPECT_FALSE(masks.IsLoaded());
    EXPECT_FALSE(masks.IsOpaque(ImageId("rows"), 0, 0));
    EXPECT_EQ(data.LogText().find("textures_alpha"), std::string::npos);
}

TEST(AlphaMask, OtherRevisionIsReported)
{
    DataFolder data;
    std::string bytes = SampleMasks();
    // The first four bytes are Magic, lowest byte first. Its top byte is the revision, which the
    // message then reports as 2.
    bytes[3] = 2;
    data.Write(kMaskFile, bytes);
    LoadedMasks m;
    EXPECT_FALSE(m.loaded);
    EXPECT_FALSE(m.masks.IsLoaded());
    EXPECT_NE(data.LogText().find(std::string(kCorrupt) + "2\n"), std::string::npos) << data.LogText();
}

TEST(AlphaMask, CorruptFilesAreRefused)
{
    const std::string valid = SampleMasks();
    // Each call patches a new copy, so every case has exactly one fault.
    auto patch32 = [&](size_t at, uint32_t v)
    {
        std::string s = valid;
        bw::core::WriteU32LE(reinterpret_cast<uint8_t*>(&s[at]), v);
        return s;
    };
    const size_t rows = HeaderSize + 3 * EntrySize;
    // The entry count times the entry size exceeds 32 bits, so a product taken in 32 bits would
    // wrap and could pass a size check. The last case gives the id a length of 300, more than its
    // field of 88 can hold.
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut in the header", valid.substr(0, 6)},
        {"cut in the entries", valid.substr(0, HeaderSize + EntrySize * 4 - 1)},
        {"cut in the runs", valid.substr(0, valid.size() - 1)},
        {"entry count too large", patch32(4, 0x10000000)},
        {"run offset beyond the end", patch32(rows + EntryRunOffset, 0xFFFFFFF0)},
        {"run size beyond the end", patch32(rows + EntryRunSize, 0x7FFFFFFF)},
        {"id without terminator", patch32(rows, 0x00580000 | 300)},
    };
    for (const auto& c : cases)
    {
        // A new folder for each case keeps an earlier case's message from satisfying the search of
        // the log.
        DataFolder data;
        data.Write(kMaskFile, c.bytes);
        LoadedMasks m;
        EXPECT_FALSE(m.masks.IsLoaded()) << c.what;
        EXPECT_NE(data.LogText().find(kCorrupt), std::string::npos) << c.what;
    }
}

// The sample's ring with holes, masked by the tool's writer: every pixel of
// the mask is the picture's alpha, and the holes and the outside are not opaque.
TEST(AlphaMask, PictureWithHoles)
{
    DataFolder data;
    data.Write("textures/donut.png", bwtest::ReadFile(bwtest::SourceDir() + "/sample/textures/donut.png"));
    bw::misc::imagelib::CImageBuffer picture;
    ASSERT_TRUE(bw::misc::imagelib::LoadImage("textures/donut.png", &picture));
    ASSERT_EQ(picture.m_Width, 128);
    ASSERT_EQ(picture.m_Height, 128);
    bw::tools::MaskPicture mask;
    mask.id = "donut";
    mask.width = picture.m_Width;
    mask.height = picture.m_Height;
    // The top byte of a pixel is its alpha, and any value but 0 counts as opaque, however faint.
    for (int i = 0; i < picture.m_Width * picture.m_Height; ++i)
        mask.opaque.push_back((picture.m_Pixels[i] >> 24) != 0);
    const std::vector<uint8_t> file = bw::tools::WriteAlphaMaskFile({mask}, nullptr);
    data.Write(kMaskFile, std::string(file.begin(), file.end()));

    LoadedMasks m;
    ASSERT_TRUE(m.loaded);
    // Counting the differences gives one result for all 16384 pixels instead of a message for
    // each.
    int differences = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            differences += m.At("donut", x, y) != mask.opaque[size_t(y) * 128 + size_t(x)];
    EXPECT_EQ(differences, 0);
    // These points are fixed by hand, so they would also catch a mistake in the picture's loading
    // that the comparison above shares with the mask.
    const struct
    {
        int x, y;
        bool opaque;
    } points[] = {
        {64, 64, false},  // the centre hole
        {64, 20, false},  // the hole at the top of the ring
        {108, 64, false}, // the hole at the right of the ring
        {64, 32, true},   // the ring between the centre and the top hole
        {20, 64, true},   // the left of the ring
        {0, 0, false},    // outside the ring
        {4, 64, true},    // the ring's left edge (radius 60 from 64)
        {3, 64, false},   // just outside it
        {64, 92, true},   // the centre hole's lower edge
        {64, 91, false},  // just inside the hole
        {128, 64, false}, {-1, 64, false}, {64, 128, false}, {64, -1, false},
    };
    for (const auto& p : points)
        EXPECT_EQ(m.At("donut", p.x, p.y), p.opaque) << p.x << "," << p.y;
}

TEST(AlphaMask, WriterStoresUniformPicturesWithoutRuns)
{
    bw::tools::MaskPicture clear{"clear", 2, 2, {false, false, false, false}};
    bw::tools::MaskPicture solid{"solid", 2, 1, {true, true}};
    // One flag for four pixels does not fit the size, so the writer leaves this picture out and
    // reports its id.
    bw::tools::MaskPicture wrong{"wrong", 2, 2, {true}};
    std::vector<std::string> skipped;
    const std::vector<uint8_t> file = bw::tools::WriteAlphaMaskFile({solid, wrong, clear}, &skipped);
    EXPECT_EQ(skipped, std::vector<std::string>{"wrong"});
    // The file ends right after the two entries, so no runs were written. The writer has also
    // sorted them by id: clear comes first although solid was passed first.
    ASSERT_EQ(file.size(), HeaderSize + 2 * EntrySize);
    EXPECT_EQ(StringImageChars(&file[HeaderSize]), std::string("clear"));
    EXPECT_EQ(file[HeaderSize + EntryUniform], 1);
    EXPECT_EQ(file[HeaderSize + EntryUniformValue], 0);
    EXPECT_EQ(file[HeaderSize + EntrySize + EntryUniformValue], 1);
}
