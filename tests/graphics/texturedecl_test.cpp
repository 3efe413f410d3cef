/*
 * Exercises the texture table from its XML declarations to its binary cache. Tests write a
 * resources.xml and pictures into a DataFolder, load a CTexturesBindump and read back surfaces,
 * groups and image records; the log is searched for the exact text where a value is dropped or
 * replaced. Load takes the cache if it passes its check and compiles the XML otherwise, and Save
 * writes the built bytes unchanged, so a built table can stand in for a cache file. The folder and
 * its files have to be in place before a table loads. The corruption tests patch such bytes at
 * fixed offsets and therefore depend on the record layout.
 */
#include "graphics/texturedecl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/littleendian.h"
#include "tests/graphics/datafolder.h"

using namespace bw::graphics;
using bwtest::DataFolder;

namespace
{
// The text stops before the revision number that the log adds. A test that knows the number
// appends it, as with "2\n" for a cache of revision 2.
const char* const kCorrupt =
    "Textures bindump is corrupted or has another version. Current revision: 1, bindump's revision";

std::string Xml(const std::string& body)
{
    // The declaration line comes first in the text; XmlWithoutDeclarationBuildsNothing covers XML
    // that lacks it.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n" + body + "</resources>\n";
}

// One surface of the given size declared and drawn as a real picture.
std::string SurfaceXml(const DataFolder& data, const std::string& path, int width, int height)
{
    // The picture is written as a side effect while the caller is still composing its XML, so it
    // is on disk before the table loads. Its real size equals the declared one; tests that need
    // the two to differ draw and declare by hand.
    data.Picture(path, width, height, {10, 20, 30, 255});
    return "<surfaces><surface path=\"" + path + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"/></surfaces>\n";
}

// Delays are listed by frame number, not in playing order. As unsigned values they compare
// directly with the literal lists in the tests.
std::vector<unsigned> Delays(const ImageRecord& image)
{
    std::vector<unsigned> out;
    for (unsigned i = 0; i < image.DelayCount(); ++i)
        out.push_back(image.Delay(i));
    return out;
}

// The entries are frame numbers in playing order, so a frame can occur more than once and the list
// can be longer than that of Delays.
std::vector<unsigned> Sequence(const ImageRecord& image)
{
    std::vector<unsigned> out;
    for (unsigned i = 0; i < image.SequenceLength(); ++i)
        out.push_back(image.SequenceEntry(i));
    return out;
}

// Flattens the rectangles to four floats each, in the order u1, v1, u2, v2, so two frames give
// eight numbers.
std::vector<float> Rects(const ImageRecord& image)
{
    std::vector<float> out;
    for (unsigned i = 0; i < image.RectCount(); ++i)
    {
        const UVRect r = image.Rect(i);
        out.insert(out.end(), {r.u1, r.v1, r.u2, r.v2});
    }
    return out;
}

// Gives the entry in the index, not the image record, or null when the id is absent. GetImage
// leads from the entry to the record.
const uint8_t* Find(const CTexturesBindump& table, const char* id)
{
    return table.FindImage(ImageId(id));
}

// Loads a table from the folder's resources.xml and returns the named image.
struct LoadedTable
{
    // Has to stay above loaded: members are initialised in the order of declaration, and the
    // initialiser of loaded calls table.Load().
    CTexturesBindump table;
    bool loaded;

    explicit LoadedTable() : loaded(table.Load()) {}
    ImageRecord Image(const char* id) const
    {
        const uint8_t* index = Find(table, id);
        // The ASSERT macros leave with a plain return and cannot be used in a function that
        // returns a value, hence EXPECT.
        EXPECT_NE(index, nullptr) << id;
        return table.GetImage(index);
    }
    // A 16-bit field of a surface's record (texlayout::SurfaceRecord...).
    uint16_t Surface(uint32_t surface, size_t field) const
    {
        // The field is an offset in bytes from the start of the record, not a count of 16-bit
        // values.
        return bw::core::ReadU16LE(table.GetSurface(surface) + field);
    }
};

// The bytes of the table built from one surface "a.png" of side by side
// pixels and the given images in group "g"; empty when the build fails.
std::string BuiltCache(int side, const std::string& images)
{
    // This folder lasts only as long as the call, so callers can open their own afterwards. The
    // result is a copy of the bytes and outlives both the table and the folder.
    DataFolder data;
    data.Write("properties/resources.xml",
               Xml(SurfaceXml(data, "a.png", side, side) + "<group id=\"g\">" + images + "</group>"));
    CTexturesBindump built;
    if (!built.Load())
        return std::string();
    return std::string(reinterpret_cast<const char*>(built.GetTable()), built.GetTableSize());
}

// A cache that Load refuses with the corruption message (and the reason, when
// given), leaving the table empty: there is no XML to compile instead.
void ExpectCacheRefused(const std::string& bytes, const char* what, const char* reason = nullptr)
{
    DataFolder data;
    data.Write("properties/resources.bindump", bytes);
    CTexturesBindump table;
    EXPECT_FALSE(table.Load()) << what;
    EXPECT_TRUE(table.IsEmpty()) << what;
    EXPECT_NE(data.LogText().find(std::string("[texman][3]: ") + kCorrupt), std::string::npos) << what;
    EXPECT_NE(
        data.LogText().find("[texman][3]: properties/resources.bindump refused and no textures could be "
                            "compiled from properties/resources.xml\n"),
        std::string::npos)
        << what;
    // Without a reason any refusal will do; with one, the log must name that very check, so the
    // bytes cannot be refused for something else unnoticed.
    if (reason)
    {
        EXPECT_NE(data.LogText().find(std::string("[texman][3]: Textures bindump refused: ") + reason + "\n"),
                  std::string::npos)
            << what << data.LogText();
    }
    // The checker is also run on the bytes directly. It returns a reason, or null for a valid
    // table, so this ties the refusal by Load to the check itself.
    EXPECT_NE(CheckTextureTable(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), nullptr)
        << what;
}
} // namespace

// Grid animations: the sequences and delays the builder derives.
TEST(TextureTable, AnimationSequencesAndDelays)
{
    // On the way back a ping-pong leaves out both end frames: 4 cells give 0 1 2 3 2 1, and 2
    // cells only 0 1. Repeating the sequence supplies the missing end. A short frame_delay list
    // goes on with its last value, so "100, 50" over 4 cells becomes 100 50 50 50.
    struct Case
    {
        const char* attributes;
        std::vector<unsigned> delays, sequence;
        unsigned total;
    } cases[] = {
        {"cols=\"4\" rows=\"1\" anim_type=\"pingpong\"", {0, 0, 0, 0}, {0, 1, 2, 3, 2, 1}, 0},
        {"cols=\"4\" rows=\"1\" anim_type=\"backward pingpong\"", {0, 0, 0, 0}, {3, 2, 1, 0, 1, 2}, 0},
        {"cols=\"2\" rows=\"2\" anim_type=\"loop\" frame_delay=\"100, 50\"",
         {100, 50, 50, 50},
         {0, 1, 2, 3},
         250},
        {"cols=\"2\" rows=\"2\" anim_type=\"loop\"", {0, 0, 0, 0}, {0, 1, 2, 3}, 0},
        {"cols=\"3\" rows=\"1\" anim_type=\"back\" frame_delay=\"10 20 30\"", {10, 20, 30}, {2, 1, 0}, 60},
        {"cols=\"2\" rows=\"1\" anim_type=\"pingpong\" frame_delay=\"7,9\"", {7, 9}, {0, 1}, 16},
        {"cols=\"3\" rows=\"1\" anim_type=\"once\" frame_map=\"2 2 0\" frame_delay=\"1 2 4\"",
         {1, 2, 4},
         {2, 2, 0},
         9},
    };
    for (const Case& c : cases)
    {
        DataFolder data;
        data.Write("properties/resources.xml",
                   Xml(SurfaceXml(data, "t/a.png", 64, 64) +
                       "<group id=\"g\"><image id=\"a\" path=\"t/a.png\" " + c.attributes + "/></group>"));
        LoadedTable t;
        ASSERT_TRUE(t.loaded) << c.attributes;
        const ImageRecord image = t.Image("a");
        EXPECT_EQ(Delays(image), c.delays) << c.attributes;
        EXPECT_EQ(Sequence(image), c.sequence) << c.attributes;
        // The total adds the delay of each sequence entry, looked up by frame. With the map 2 2 0
        // and the delays 1 2 4 that is 4 + 4 + 1 = 9, not the 7 that the delays alone add up to.
        EXPECT_EQ(image.TotalTime(), c.total) << c.attributes;
    }
}

TEST(TextureTable, AnimTypeKeywordsIgnoreCaseAndMatchPrefixes)
{
    // The value has to be the beginning of a keyword: "back" is enough for the backward loop,
    // while "backward p" reaches the backward ping-pong. Empty text gives AnimOnce. "loops" is
    // longer than its keyword and so matches nothing.
    const struct
    {
        const char* value;
        uint32_t type;
    } cases[] = {{"Loop", AnimLoop},         {"back", AnimBackwardLoop},           {"", AnimOnce},
                 {"PINGPONG", AnimPingPong}, {"backward p", AnimBackwardPingPong}, {"loops", AnimNone},
                 {"spin", AnimNone}};
    for (const auto& c : cases)
    {
        DataFolder data;
        data.Write("properties/resources.xml",
                   Xml(SurfaceXml(data, "a.png", 8, 8) +
                       "<group id=\"g\"><image id=\"a\" path=\"a.png\" cols=\"1\" "
                       "rows=\"1\" anim_type=\"" +
                       c.value + "\"/></group>"));
        LoadedTable t;
        // One cell is enough because only the stored type is read. The record keeps the type even
        // though a grid of one cell is built as a still image.
        EXPECT_EQ(t.Image("a").AnimType(), c.type) << c.value;
    }
}

TEST(TextureTable, FramesFromGridOrParts)
{
    DataFolder data;
    data.Write("properties/resources.xml",
               Xml(SurfaceXml(data, "s.png", 256, 128) +
                   "<group id=\"g\">"
                   "<image id=\"grid\" path=\"s.png\" cols=\"2\" rows=\"1\" anim_type=\"loop\"/>"
                   "<image id=\"still\" path=\"s.png\" cols=\"2\" rows=\"1\"/>"
                   "<image id=\"parts\" path=\"s.png\"><part rect_x=\"64\" rect_y=\"32\" rect_w=\"32\" "
                   "rect_h=\"64\"/>"
                   "<part rect_x=\"0\" rect_y=\"0\" rect_w=\"128\" rect_h=\"128\"/></image>"
                   "</group>"));
    LoadedTable t;
    ASSERT_TRUE(t.loaded);
    const ImageRecord grid = t.Image("grid");
    EXPECT_EQ(grid.FrameWidth(), 128);
    EXPECT_EQ(grid.FrameHeight(), 128);
    // Two columns split the 256 pixels in half, so the second rectangle starts at u 0.5 and both
    // run the full height.
    EXPECT_EQ(Rects(grid), (std::vector<float>{0, 0, 0.5f, 1, 0.5f, 0, 1, 1}));
    const ImageRecord still = t.Image("still");
    // Without an anim_type the grid sets only the frame size. The frame is still 256 / 2 = 128
    // wide, but there is one rectangle and it covers the whole surface.
    EXPECT_EQ(still.FrameWidth(), 128);
    EXPECT_EQ(Rects(still), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(Delays(still), std::vector<unsigned>{0});
    EXPECT_EQ(Sequence(still), std::vector<unsigned>{0});
    const ImageRecord parts = t.Image("parts");
    // The frame size comes from the first part, 32 by 64; the second, 128 by 128, does not change
    // it. The first rectangle is 64/256, 32/128, (64 + 32)/256 and (32 + 64)/128.
    EXPECT_EQ(parts.FrameWidth(), 32);
    EXPECT_EQ(parts.FrameHeight(), 64);
    EXPECT_EQ(Rects(parts), (std::vector<float>{0.25f, 0.25f, 0.375f, 0.75f, 0, 0, 0.5f, 1}));
}

TEST(TextureTable, RecordsLinkSurfacesGroupsAndFlags)
{
    DataFolder data;
    data.Picture("b.png", 4, 4, {1, 2, 3, 255});
    data.Picture("a!nearest.png", 16, 8, {1, 2, 3, 255});
    // Several special cases meet here: the surfaces are listed out of path order, one is declared
    // 1 by 1 for a picture of 16 by 8, the flags hold an unknown word before the known one, and
    // one image names a path that no surface has.
    data.Write(
        "properties/resources.xml",
        Xml("<surfaces><surface path=\"b.png\" width=\"4\" height=\"4\"/>"
            "<surface path=\"a!nearest.png\" width=\"1\" height=\"1\"/></surfaces>"
            "<group id=\"outer\" flags=\"x load_on_demand\"><group id=\"inner\">"
            "<image id=\"n\" path=\"a!nearest.png\" cols=\"1\" rows=\"1\"/></group>"
            "<image id=\"m\" path=\"b.png\" cols=\"1\" rows=\"1\"/><image id=\"lost\" path=\"none.png\" "
            "cols=\"1\" rows=\"1\"/></group>"));
    LoadedTable t;
    ASSERT_TRUE(t.loaded);
    ASSERT_EQ(t.table.GetSurfaceCount(), 2u);
    // Sorted by path; measured from the picture, flagged by "!nearest".
    const uint8_t* first = t.table.GetSurface(0);
    EXPECT_STREQ(StringImageChars(first), "a!nearest.png");
    EXPECT_EQ(t.Surface(0, texlayout::SurfaceRecordWidth), 16);
    EXPECT_EQ(t.Surface(0, texlayout::SurfaceRecordHeight), 8);
    EXPECT_EQ(t.Surface(0, texlayout::SurfaceRecordFormat), 1);
    EXPECT_EQ(t.Surface(0, texlayout::SurfaceRecordFlags), texlayout::SurfaceRecordNearest);
    EXPECT_EQ(t.Surface(1, texlayout::SurfaceRecordFlags), 0);

    ASSERT_EQ(t.table.GetGroupCount(), 2u);
    const uint8_t* outer = t.table.GetGroup(0);
    const uint8_t* inner = t.table.GetGroup(1);
    EXPECT_STREQ(StringImageChars(inner), "inner");
    // The flags are taken word by word: x is passed over and load_on_demand gives 1. The nested
    // group does not inherit it and stays at 0.
    EXPECT_EQ(bw::core::ReadU32LE(outer + texlayout::GroupFlags), 1u);
    EXPECT_EQ(bw::core::ReadU32LE(inner + texlayout::GroupFlags), 0u);
    // Links between records are byte offsets from the start of the table, so the base address is
    // added before comparing with a pointer.
    EXPECT_EQ(t.table.GetTable() + bw::core::ReadU32LE(inner + texlayout::GroupParent), outer);

    const ImageRecord n = t.Image("n");
    EXPECT_EQ(n.SurfaceOffset(), t.table.SurfaceOffset(0));
    EXPECT_EQ(t.table.GetTable() + n.GroupOffset(), inner);
    // An image has the flags of the group directly around it: n sits in inner and gets 0, m sits
    // in outer and gets 1.
    EXPECT_EQ(n.Flags(), 0u);
    EXPECT_EQ(t.Image("m").SurfaceOffset(), t.table.SurfaceOffset(1));
    EXPECT_EQ(t.Image("m").Flags(), 1u);
    // 0 stands for no surface. It cannot be the offset of a real one, because the header takes up
    // the start of the table.
    EXPECT_EQ(t.Image("lost").SurfaceOffset(), 0u);
}

TEST(TextureTable, LaterImageWinsAndLookUpsBisect)
{
    DataFolder data;
    std::string images;
    // The ids leave gaps, so the misses below can fall before, between and after them.
    for (const char* id : {"b", "d", "f", "h", "j"})
        images += std::string("<image id=\"") + id + "\" path=\"a.png\" cols=\"1\" rows=\"1\"/>";
    // A second d with another column count. The total stays at 5 and Cols reads 2, which shows
    // that the later declaration replaced the earlier one.
    images += "<image id=\"d\" path=\"a.png\" cols=\"2\" rows=\"1\"/>";
    data.Write("properties/resources.xml",
               Xml(SurfaceXml(data, "a.png", 32, 16) + "<group id=\"g\">" + images + "</group>"));
    LoadedTable t;
    ASSERT_TRUE(t.loaded);
    EXPECT_EQ(t.table.GetImageCount(), 5u);
    EXPECT_EQ(t.Image("d").Cols(), 2);
    for (const char* id : {"b", "d", "f", "h", "j"})
        EXPECT_NE(Find(t.table, id), nullptr) << id;
    // a and k lie before the first and after the last id, and c, e and i between neighbours. The
    // empty id and bb check that whole ids are compared, not just a common beginning.
    for (const char* id : {"a", "c", "e", "i", "k", "", "bb"})
        EXPECT_EQ(Find(t.table, id), nullptr) << id;
}

TEST(TextureTable, OneImageIsFound)
{
    DataFolder data;
    data.Write("properties/resources.xml", Xml(SurfaceXml(data, "a.png", 2, 2) +
                                               "<group id=\"g\"><image id=\"only\" path=\"a.png\" cols=\"1\" "
                                               "rows=\"1\"/></group>"));
    LoadedTable t;
    EXPECT_NE(Find(t.table, "only"), nullptr);
    // The beginning of an id must not be taken for the id, even when the index has a single entry
    // and there is nothing to bisect.
    EXPECT_EQ(Find(t.table, "onl"), nullptr);
}

// XML, table, cache, table again: the same bytes.
TEST(TextureTable, CacheRoundTripGivesTheSameTable)
{
    DataFolder data;
    // z is declared before a, and one image uses a grid while the other uses a part, so the
    // compared bytes cover an index that had to be sorted and both ways of giving frames.
    data.Write(
        "properties/resources.xml",
        Xml(SurfaceXml(data, "s.png", 64, 32) +
            "<group id=\"g\" flags=\"load_on_demand\"><image id=\"z\" path=\"s.png\" cols=\"2\" rows=\"1\" "
            "anim_type=\"loop\" frame_delay=\"40\"/><image id=\"a\" path=\"s.png\"><part rect_x=\"1\" "
            "rect_y=\"2\" rect_w=\"3\" rect_h=\"4\"/></image></group>"));
    CTexturesBindump built;
    ASSERT_TRUE(built.Load());
    EXPECT_TRUE(built.IsOwned());
    ASSERT_TRUE(built.Save());
    const std::string cache = bwtest::ReadFile("properties/resources.bindump");
    const std::string bytes(reinterpret_cast<const char*>(built.GetTable()), built.GetTableSize());
    // The file is the table itself with nothing around it. This works because the records refer to
    // each other by offsets and not by pointers, so the bytes hold wherever they are loaded.
    EXPECT_EQ(cache, bytes);

    CTexturesBindump reloaded;
    ASSERT_TRUE(reloaded.Load());
    // The XML is still there, so a table that is not owned shows that Load preferred the cache.
    EXPECT_FALSE(reloaded.IsOwned());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reloaded.GetTable()), reloaded.GetTableSize()),
              bytes);
    EXPECT_NE(Find(reloaded, "z"), nullptr);
    // Only a table built from XML is written.
    EXPECT_FALSE(reloaded.Save());
}

TEST(TextureTable, MissingXmlLeavesTheTableEmpty)
{
    DataFolder data;
    CTexturesBindump table;
    EXPECT_FALSE(table.Load());
    EXPECT_TRUE(table.IsEmpty());
    // A search in an empty table has to end in null instead of reading an index that does not
    // exist.
    EXPECT_EQ(Find(table, "a"), nullptr);
}

// A save that fails (here a folder stands where the cache goes) says why.
TEST(TextureTable, AFailedSaveIsLogged)
{
    DataFolder data;
    data.Write("properties/resources.xml",
               Xml(SurfaceXml(data, "a.png", 2, 2) +
                   "<group id=\"g\"><image id=\"a\" path=\"a.png\" cols=\"1\" rows=\"1\"/></group>"));
    // A folder with the cache's own name keeps a file from being put there, so the save fails
    // without any change of access rights.
    std::filesystem::create_directories("properties/resources.bindump");
    CTexturesBindump table;
    ASSERT_TRUE(table.Load()); // the folder is no cache: built from the XML
    ASSERT_TRUE(table.IsOwned());
    EXPECT_FALSE(table.Save());
    // The search stops at the colon: the reason after it is not compared, only printed if the test
    // fails.
    EXPECT_NE(
        data.LogText().find("[texman][3]: Cannot save textures bindump \"properties/resources.bindump\": "),
        std::string::npos)
        << data.LogText();
}

// A refused cache gives way to the XML beside it, and the table compiled
// from it is saved over the refused cache.
TEST(TextureTable, CacheOfAnotherRevisionIsReportedAndTheXmlCompiledInstead)
{
    DataFolder data;
    data.Write("properties/resources.xml", Xml(SurfaceXml(data, "a.png", 2, 2) +
                                               "<group id=\"g\"><image id=\"a\" path=\"a.png\" cols=\"1\" "
                                               "rows=\"1\"/></group>"));
    // The fourth byte is the revision, here 2 where 1 is current. Twelve zero bytes complete the
    // 16-byte header, so the file is not refused for being shorter than that.
    data.Write("properties/resources.bindump", std::string("TEX\x02", 4) + std::string(12, '\0'));
    CTexturesBindump table;
    ASSERT_TRUE(table.Load());
    EXPECT_TRUE(table.IsOwned());
    EXPECT_NE(Find(table, "a"), nullptr);
    const std::string log = data.LogText();
    EXPECT_NE(log.find(std::string("[texman][3]: ") + kCorrupt + "2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[texman][3]: properties/resources.bindump refused: textures compiled from "
                       "properties/resources.xml instead\n"),
              std::string::npos)
        << log;
    // Saving is allowed here because the table was compiled from the XML. Had it come from a
    // cache, Save would return false, as CacheRoundTripGivesTheSameTable shows.
    ASSERT_TRUE(table.Save());
    EXPECT_EQ(bwtest::ReadFile("properties/resources.bindump"),
              std::string(reinterpret_cast<const char*>(table.GetTable()), table.GetTableSize()));
    // A second load proves the replacement: this table is not owned, and the log names the cache
    // as its source instead of refusing it.
    CTexturesBindump again;
    ASSERT_TRUE(again.Load());
    EXPECT_FALSE(again.IsOwned());
    EXPECT_NE(data.LogText().find("[texman][1]: textures read from properties/resources.bindump\n"),
              std::string::npos);
}

// Caches cut short or with counts and offsets pointing outside: refused with
// the corruption message, never read past their end.
TEST(TextureTable, TruncatedAndCorruptCachesAreRefused)
{
    const std::string valid =
        BuiltCache(8, "<image id=\"a\" path=\"a.png\" cols=\"2\" rows=\"1\" anim_type=\"loop\"/>");
    ASSERT_FALSE(valid.empty());
    // The offsets hold for a table of one surface, one group and one image. The 16-byte header, a
    // surface record of 136 bytes and a group record of 104 put the index at 256, and its single
    // entry of 104 bytes puts the image record at 360. Another surface or group in BuiltCache, or
    // a change in a record's size, would move both.
    const size_t index = 16 + 136 + 104;
    const size_t image = index + 104;
    // Both helpers start from a new copy of the valid bytes, so a case differs from a good cache
    // only at the patched spot.
    auto patch32 = [&](size_t at, uint32_t v)
    {
        std::string s = valid;
        bw::core::WriteU32LE(reinterpret_cast<uint8_t*>(&s[at]), v);
        return s;
    };
    auto patch8 = [&](size_t at, uint8_t v)
    {
        std::string s = valid;
        s[at] = char(v);
        return s;
    };
    // 0x40000000 surfaces of 136 bytes make a multiple of 2 to the power of 32, so a size worked
    // out in 32 bits would wrap to 0 and seem to fit. Offsets 17 and 20 lie inside the table but
    // not where a record starts. The rectangle count has two bytes while patch32 writes four; the
    // other two fall on u1 of the first rectangle, which is 0 already. 0x7FC00000 is the bit
    // pattern of a float NaN.
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"three bytes", valid.substr(0, 3)},
        {"header only", valid.substr(0, 16)},
        {"cut inside the image record", valid.substr(0, valid.size() - 20)},
        {"cut inside the frame rectangles", valid.substr(0, valid.size() - 1)},
        {"surface count too large", patch32(4, 0x40000000)},
        {"image count too large", patch32(12, 1000)},
        {"image offset beyond the end", patch32(index + 96, 0xFFFFFF00)},
        {"image offset inside the header", patch32(index + 96, 4)},
        {"group offset not a record", patch32(index + 100, 17)},
        {"surface offset not a record", patch32(image + 208, 20)},
        {"rectangle count beyond the end", patch32(image + 218, 0xFFFF)},
        {"delay count above 32", patch8(image + 214, 33)},
        {"sequence entry above 31", patch8(image + 172, 200)},
        {"frame rectangle not a number", patch32(image + 220, 0x7FC00000)},
        {"id without terminator", patch32(index, 0x00580000 | 200)},
    };
    for (const auto& c : cases)
        ExpectCacheRefused(c.bytes, c.what);
    // The unchanged bytes pass, so the refusals above come from the changes made and not from the
    // way the cache was built.
    EXPECT_EQ(CheckTextureTable(reinterpret_cast<const uint8_t*>(valid.data()), valid.size()), nullptr);
}

// The index is bisected: a cache whose ids are out of order (or repeated)
// would miss some of them, so it is refused.
TEST(TextureTable, CacheWithTheIndexOutOfOrderIsRefused)
{
    const std::string valid = BuiltCache(2, "<image id=\"a\" path=\"a.png\" cols=\"1\" rows=\"1\"/>"
                                            "<image id=\"b\" path=\"a.png\" cols=\"1\" rows=\"1\"/>");
    ASSERT_FALSE(valid.empty());
    const size_t index = 16 + 136 + 104;
    std::string swapped = valid;
    // Both replacements read from valid and not from swapped, so the first does not spoil the
    // source of the second.
    swapped.replace(index, 104, valid, index + 104, 104);
    swapped.replace(index + 104, 104, valid, index, 104);
    std::string repeated = valid;
    // Only the first 96 bytes of the entry are copied, which hold the id. The offsets at 96 and
    // 100 still lead to the second image's own record and group, so the repeated id is all that
    // can be objected to.
    repeated.replace(index + 104, 96, valid, index, 96);
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {{"swapped", swapped}, {"repeated", repeated}};
    for (const auto& c : cases)
        ExpectCacheRefused(c.bytes, c.what, "the image index is not in ascending order of ids");
    // The same bytes with the index untouched load without any XML, and both ids are found.
    DataFolder data;
    data.Write("properties/resources.bindump", valid);
    CTexturesBindump table;
    ASSERT_TRUE(table.Load());
    EXPECT_NE(Find(table, "a"), nullptr);
    EXPECT_NE(Find(table, "b"), nullptr);
}

// Declarations the records have no room for are left out, each with one line
// naming the file, the image and the attribute; the rest of the table is
// built.
TEST(TextureTable, DeclarationsThatDoNotFitAreLeftOut)
{
    // Each list is one longer than a record can take: 33 delays against 32, and 513 parts against
    // 512.
    std::string delays33, parts513;
    for (int i = 0; i < 33; ++i)
        delays33 += "10 ";
    for (int i = 0; i < 513; ++i)
        parts513 += "<part rect_x=\"0\" rect_y=\"0\" rect_w=\"1\" rect_h=\"1\"/>";
    const std::string image = "properties/resources.xml: resources/group[g]/image[bad]: ";
    // A ping-pong over n cells plays 2n - 2 frames: 18 cells give 34, above the limit, while 17
    // would give just 32. The grid of 11 by 3 has 33 cells. Long values are quoted up to 64
    // characters, followed by three dots. The text of 1100 digits is refused for its length alone,
    // although an image of one cell has no use for delays.
    const struct
    {
        std::string image;
        std::string line;
    } cases[] = {
        {"<image id=\"bad\" path=\"a.png\" rows=\"1\"/>",
         "attribute \"cols\" must be at least 1 for an image without parts: \"\""},
        {"<image id=\"bad\" path=\"a.png\" cols=\"0\" rows=\"0\" anim_type=\"loop\"/>",
         "attribute \"cols\" must be at least 1 for an image without parts: \"0\""},
        {"<image id=\"bad\" path=\"a.png\" cols=\"3\" rows=\"1\" anim_type=\"loop\" frame_delay=\"" +
             delays33 + "\"/>",
         "attribute \"frame_delay\" has more entries than 32: \"" + delays33.substr(0, 64) + "...\""},
        {"<image id=\"bad\" path=\"a.png\">" + parts513 + "</image>", "has more parts than 512: \"513\""},
        {"<image id=\"bad\" path=\"a.png\" cols=\"11\" rows=\"3\" anim_type=\"loop\"/>",
         "has more frames in its animation than 32: \"11 x 3 cells\""},
        {"<image id=\"bad\" path=\"a.png\" cols=\"18\" rows=\"1\" anim_type=\"pingpong\"/>",
         "has more frames in its animation than 32: \"18 x 1 cells, back and forth\""},
        {"<image id=\"bad\" path=\"a.png\" cols=\"2\" rows=\"1\" anim_type=\"loop\" frame_map=\"0 1 40\"/>",
         "attribute \"frame_map\" names a frame above 31: \"40\""},
        {"<image id=\"bad\" path=\"a.png\" cols=\"300\" rows=\"1\"/>",
         "attribute \"cols\" is out of range: \"300\""},
        {"<image id=\"bad\" path=\"a.png\" cols=\"1\" rows=\"1\" frame_delay=\"" + std::string(1100, '1') +
             "\"/>",
         "attribute \"frame_delay\" is 1024 characters or longer: \"" + std::string(64, '1') + "...\""},
    };
    for (const auto& c : cases)
    {
        // A new folder for each case keeps the log to that case, which the count of warnings at
        // the end relies on.
        DataFolder data;
        data.Write("properties/resources.xml",
                   Xml(SurfaceXml(data, "a.png", 64, 64) + "<group id=\"g\">" + c.image +
                       "<image id=\"good\" path=\"a.png\" cols=\"1\" rows=\"1\"/></group>"));
        LoadedTable t;
        ASSERT_TRUE(t.loaded) << c.line;
        EXPECT_EQ(Find(t.table, "bad"), nullptr) << c.line;
        // The good image stands after the bad one, so finding it shows that the build went on past
        // the declaration it left out.
        EXPECT_NE(Find(t.table, "good"), nullptr) << c.line;
        const std::string log = data.LogText();
        EXPECT_NE(log.find("[texman][2]: " + image + c.line + ", no image is used\n"), std::string::npos)
            << log;
        // If the first and the last match are at the same place, there is just one warning. The
        // check before this one has made sure that there is a match at all.
        EXPECT_EQ(log.find("[texman][2]: "), log.rfind("[texman][2]: ")) << "one line\n" << log;
    }
}

TEST(TextureTable, OverlongIdsAndMisplacedSurfacesAreLeftOut)
{
    DataFolder data;
    // One character too many: the id field has 88 bytes and the terminator needs one of them,
    // which leaves 87.
    const std::string longId(88, 'x');
    // The picture exists, so nothing but the late place of its declaration can keep the surface
    // b.png out of the table.
    data.Picture("b.png", 2, 2, {0, 0, 0, 255});
    data.Write(
        "properties/resources.xml",
        Xml(SurfaceXml(data, "a.png", 4, 4) + "<group id=\"" + longId + "\"><image id=\"" + longId +
            "\" path=\"a.png\" cols=\"1\" rows=\"1\"/><image id=\"ok\" path=\"b.png\" cols=\"1\" rows=\"1\"/>"
            "</group><surfaces><surface width=\"2\" path=\"b.png\" height=\"2\"/></surfaces>"));
    LoadedTable t;
    ASSERT_TRUE(t.loaded);
    EXPECT_EQ(t.table.GetSurfaceCount(), 1u);
    // The group with the overlong id stays, under an empty id, and ok stays with it. The image
    // with the same overlong id is dropped, so one image is left.
    EXPECT_EQ(t.table.GetGroupCount(), 1u);
    EXPECT_STREQ(StringImageChars(t.table.GetGroup(0)), "");
    EXPECT_EQ(t.table.GetImageCount(), 1u);
    const std::string log = data.LogText();
    // The id appears in the log at its full 88 characters, both in the element's path and as the
    // quoted value, unlike a long frame_delay, which is cut at 64.
    const std::string group = "[texman][2]: properties/resources.xml: resources/group[" + longId + "]";
    EXPECT_NE(log.find(group + ": attribute \"id\" is longer than 87 characters: \"" + longId +
                       "\", an empty id is used\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(group + "/image[" + longId + "]: attribute \"id\" is longer than 87 characters: \"" +
                       longId + "\", no image is used\n"),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("[texman][2]: properties/resources.xml: resources/surfaces/surface[b.png]: comes after "
                 "the first group: \"b.png\", no surface is used\n"),
        std::string::npos)
        << log;
}

// Values the table cannot take as they stand are told once each, naming the
// file, the element (by its path, with ids) and the attribute, what was found
// and what is used; the declaration is built with what is used.
TEST(TextureTable, ValuesTheTableCannotTakeAreToldWithWhatIsUsed)
{
    const std::string group = "properties/resources.xml: resources/group[g]/";
    const std::string surface = "properties/resources.xml: resources/surfaces/surface[s.png]: ";
    // A number is read up to the first character that does not belong to it: "1e30" and "1x" give
    // 1, "nan" and "x" give 0. A value out of range moves to the nearest limit: 70000 becomes
    // 65535 as a width but 65534 as a delay, and 40000 becomes 32767 in a rectangle. 2147483648 is
    // one more than a 32-bit int can hold, so it must not wrap round and end at the lower limit.
    const struct
    {
        std::string surfaceAttributes, images;
        std::vector<std::string> lines;
    } cases[] = {
        {"width=\"1e30\" height=\"nan\"",
         "<image id=\"a\" path=\"s.png\"><part rect_w=\"8\" rect_h=\"8\"/></image>",
         {surface + "attribute \"width\" is not a number: \"1e30\", 1 is used",
          surface + "attribute \"height\" is not a number: \"nan\", 0 is used"}},
        {"width=\"70000\" height=\"-5\"",
         "<image id=\"a\" path=\"s.png\"><part rect_w=\"8\" rect_h=\"8\"/></image>",
         {surface + "attribute \"width\" is out of range: \"70000\", 65535 is used",
          surface + "attribute \"height\" is out of range: \"-5\", 0 is used"}},
        {"width=\"64\" height=\"64\"",
         "<image id=\"a\" path=\"s.png\"><part rect_x=\"2147483648\" rect_y=\"-2147483648\" rect_w=\"1e30\" "
         "rect_h=\"40000\"/></image>",
         {group + "image[a]/part: attribute \"rect_x\" is out of range: \"2147483648\", 32767 is used",
          group + "image[a]/part: attribute \"rect_y\" is out of range: \"-2147483648\", -32768 is used",
          group + "image[a]/part: attribute \"rect_w\" is not a number: \"1e30\", 1 is used",
          group + "image[a]/part: attribute \"rect_h\" is out of range: \"40000\", 32767 is used"}},
        {"width=\"64\" height=\"64\"",
         "<image id=\"a\" path=\"s.png\" cols=\"1\" rows=\"1\"/><image path=\"s.png\" cols=\"2\" rows=\"1\" "
         "id=\"a\"/>",
         {group + "image[a]: attribute \"id\" is a duplicate: \"a\", this image is used"}},
        {"width=\"64\" height=\"64\"",
         "<image id=\"a\" path=\"s.png\" cols=\"2\" rows=\"1\" anim_type=\"spin\" frame_delay=\"-1 x "
         "70000\"/>",
         {group + "image[a]: attribute \"anim_type\" is ignored: \"spin\", no animation is used",
          group + "image[a]: attribute \"frame_delay\" is out of range: \"-1\", 0 is used",
          group + "image[a]: attribute \"frame_delay\" is not a number: \"x\", 0 is used",
          group + "image[a]: attribute \"frame_delay\" is out of range: \"70000\", 65534 is used",
          group +
              "image[a]: attribute \"frame_delay\" is ignored without an anim_type: \"-1 x 70000\", a still "
              "image is used"}},
        {"width=\"64\" height=\"64\"",
         "<image id=\"a\" path=\"s.png\" cols=\"4\" rows=\"1\" frame_delay=\"100\"/>"
         "<image id=\"b\" path=\"s.png\" cols=\"1\" rows=\"1\" anim_type=\"loop\" frame_map=\"0 0\"/>",
         {group + "image[a]: attribute \"frame_delay\" is ignored without an anim_type: \"100\", a still "
                  "image is used",
          group + "image[b]: attribute \"anim_type\" is ignored for a grid of one cell: \"loop\", a still "
                  "image is used",
          group + "image[b]: attribute \"frame_map\" is ignored for a grid of one cell: \"0 0\", a still "
                  "image is used"}},
        {"width=\"64\" height=\"64\" size=\"3\"",
         "<image id=\"a\" path=\"other.png\" col=\"2\" cols=\"1x\" rows=\"1\"/><sprite id=\"b\"/>"
         "<part rect_w=\"1\"/>",
         {surface + "attribute \"size\" is ignored: \"3\"",
          group + "image[a]: attribute \"path\" names no declared surface: \"other.png\", no surface is used",
          group + "image[a]: attribute \"col\" is ignored: \"2\"",
          group + "image[a]: attribute \"cols\" is not a number: \"1x\", 1 is used",
          group + "sprite[b]: is ignored: \"sprite\"",
          group + "part: is out of its place and ignored: \"part\""}},
    };
    for (const auto& c : cases)
    {
        DataFolder data;
        data.Picture("s.png", 64, 64, {1, 2, 3, 255});
        data.Write("properties/resources.xml",
                   Xml("<surfaces><surface path=\"s.png\" " + c.surfaceAttributes + "/></surfaces>" +
                       "<group id=\"g\" flags=\"load_on_demand\">" + c.images + "</group>"));
        LoadedTable t;
        ASSERT_TRUE(t.loaded) << c.images;
        // Read twice: told once.
        CTexturesBindump again;
        // Nothing was saved, so this load compiles the XML a second time. A single line for two
        // tables means that what has been told is remembered beyond one table.
        ASSERT_TRUE(again.Load());
        const std::string log = data.LogText();
        for (const std::string& line : c.lines)
        {
            const std::string whole = "[texman][2]: " + line + "\n";
            EXPECT_NE(log.find(whole), std::string::npos) << line << "\n" << log;
            EXPECT_EQ(log.find(whole), log.rfind(whole)) << line;
        }
        // Counting all warnings catches a line that the case does not list, which the searches
        // above would let through.
        size_t lines = 0;
        for (size_t at = log.find("[texman][2]: "); at != std::string::npos;
             at = log.find("[texman][2]: ", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.lines.size()) << log;
    }
}

// What is used is what the lines say.
TEST(TextureTable, ClampedValuesAreTheOnesBuilt)
{
    DataFolder data;
    data.Picture("s.png", 64, 64, {1, 2, 3, 255});
    data.Picture("t.png", 64, 64, {1, 2, 3, 255});
    // s.png is used only by an image made of parts, and its declared size is what reaches the
    // record, although the picture is 64 by 64. With a grid, as in
    // RecordsLinkSurfacesGroupsAndFlags, the size measured from the picture replaces the declared
    // one.
    data.Write("properties/resources.xml",
               Xml("<surfaces><surface path=\"s.png\" width=\"70000\" height=\"nan\"/>"
                   "<surface path=\"t.png\"/></surfaces><group id=\"g\">"
                   "<image id=\"a\" path=\"s.png\"><part rect_x=\"-2147483648\" rect_w=\"1e30\" "
                   "rect_h=\"2147483648\"/></image>"
                   "<image id=\"b\" path=\"t.png\" cols=\"2\" rows=\"1\" anim_type=\"loop\" "
                   "frame_delay=\"-1 70000\"/></group>"));
    LoadedTable t;
    ASSERT_TRUE(t.loaded);
    EXPECT_EQ(t.Surface(0, texlayout::SurfaceRecordWidth), 65535);
    EXPECT_EQ(t.Surface(0, texlayout::SurfaceRecordHeight), 0);
    const ImageRecord a = t.Image("a");
    EXPECT_EQ(a.FrameWidth(), 1);
    EXPECT_EQ(a.FrameHeight(), 32767);
    // The part is divided by the clamped width, 65535, and not by the picture's 64. The negative
    // result shows that a part is not clipped to its surface.
    EXPECT_EQ(a.Rect(0).u1, -32768.0f / 65535);
    EXPECT_EQ(Delays(t.Image("b")), (std::vector<unsigned>{0, 65534}));
}

TEST(TextureTable, UnmeasurablePictureIsLoggedAndStillDeclared)
{
    DataFolder data;
    data.Write("properties/resources.xml",
               Xml("<surfaces><surface path=\"gone.png\" width=\"64\" height=\"64\"/></surfaces>"
                   "<group id=\"g\"><image id=\"a\" path=\"gone.png\" cols=\"1\" rows=\"1\"/></group>"));
    LoadedTable t;
    ASSERT_TRUE(t.loaded);
    // The declared 64 by 64 does not stand in for the failed measurement: the surface and the
    // frame get width 0. The load still succeeds and the image keeps its record.
    EXPECT_EQ(t.Image("a").FrameWidth(), 0);
    EXPECT_EQ(t.Surface(0, texlayout::SurfaceRecordWidth), 0);
    EXPECT_NE(data.LogText().find("[graphics][2]: gone.png: cannot be read: \"there is no such file\"\n"),
              std::string::npos)
        << data.LogText();
}

TEST(TextureTable, TableBeyond16MegabytesIsRefused)
{
    DataFolder data;
    std::string images;
    // A rough estimate of the text's length, so that the string seldom has to grow while the
    // images are added.
    images.reserve(80000 * 60);
    // 80,000 records of 236 bytes plus their index exceed 16 MB.
    for (int i = 0; i < 80000; ++i)
        images += "<image id=\"i" + std::to_string(i) +
                  "\" path=\"a.png\"><part rect_w=\"1\" rect_h=\"1\"/></image>";
    data.Write("properties/resources.xml",
               Xml(SurfaceXml(data, "a.png", 2, 2) + "<group id=\"g\">" + images + "</group>"));
    CTexturesBindump table;
    // The table is not cut off at the limit. The records alone take 80,000 x 236 = 18,880,000
    // bytes and the index adds 80,000 x 104 = 8,320,000, so the whole build fails and leaves
    // nothing behind.
    EXPECT_FALSE(table.Load());
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_NE(data.LogText().find("[texman][3]: Textures table would exceed 16777216 bytes"),
              std::string::npos);
}

TEST(TextureTable, XmlWithoutDeclarationBuildsNothing)
{
    CTexturesBindump table;
    const char xml[] = "<resources><surfaces/></resources>";
    // sizeof counts the zero that ends the literal, which is not part of the XML, hence the minus
    // one. The text is passed in directly, so no folder or file is involved.
    EXPECT_FALSE(table.BuildFromXml(xml, sizeof xml - 1));
    EXPECT_TRUE(table.IsEmpty());
}

// PowerVR pictures give their format when declared and their size when measured.
TEST(TextureTable, PowerVrHeadersGiveFormatAndSize)
{
    DataFolder data;
    // A header of 52 bytes and 64 bytes of pixels: 8 x 4 pixels at 2 bytes each, which agrees with
    // the data size written below. Header fields not set here stay 0.
    std::string pvr(52 + 64, '\0');
    uint8_t* header = reinterpret_cast<uint8_t*>(&pvr[0]);
    bw::core::WriteU32LE(header + 4, 4);   // height
    bw::core::WriteU32LE(header + 8, 8);   // width
    bw::core::WriteU32LE(header + 16, 2);  // pixel type: RGB 565
    bw::core::WriteU32LE(header + 20, 64); // data size
    std::memcpy(header + 44, "PVR!", 4);
    data.Write("a.pvr", pvr);
    data.Write(
        "properties/resources.xml",
        Xml("<surfaces><surface path=\"a.pvr\" width=\"1\" height=\"1\"/><surface path=\"b.pvr\" width=\"2\" "
            "height=\"2\"/></surfaces><group id=\"g\"><image id=\"a\" path=\"a.pvr\" cols=\"2\" rows=\"1\"/>"
            "</group>"));
    LoadedTable t;
    ASSERT_TRUE(t.loaded);
    EXPECT_EQ(t.Surface(0, texlayout::SurfaceRecordFormat), 5);
    // The declaration says 1 by 1, but the image that uses this surface has a grid, so the size
    // from the header counts. Its two columns give frames of 8 / 2 = 4.
    EXPECT_EQ(t.Surface(0, texlayout::SurfaceRecordWidth), 8);
    EXPECT_EQ(t.Surface(0, texlayout::SurfaceRecordHeight), 4);
    EXPECT_EQ(t.Image("a").FrameWidth(), 4);
    // A missing PowerVR file keeps format 1 and its declared size.
    EXPECT_EQ(t.Surface(1, texlayout::SurfaceRecordFormat), 1);
    // No image uses b.pvr, so its declared size stays. The missing gone.png in
    // UnmeasurablePictureIsLoggedAndStillDeclared is used with a grid and ends up with width 0.
    EXPECT_EQ(t.Surface(1, texlayout::SurfaceRecordWidth), 2);
}
