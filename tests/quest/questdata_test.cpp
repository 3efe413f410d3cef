/*
 * Compiles quest XML into a binary image, builds levels from that image, and checks that both
 * forms agree and that damage is refused with a log line naming the byte offset. The fixture works
 * on files under properties/: Compile writes the XML and loads it, Image copies the resulting
 * bytes, and CreateLevel turns them into a level. The damage tests patch such a copy at offsets
 * found by RecordOf and DataOf and hand it to LoadFromMemory, which leaves the files alone. Load
 * goes by the files instead: it takes an acceptable quest.bindump first and falls back on
 * quest.xml, and SaveBindump then writes the image if it was compiled from there.
 */
#include "quest/questdata.h"

#include <gtest/gtest.h>

#include "core/datareport.h"
#include "core/littleendian.h"
#include "core/messagebox.h"
#include "quest/quest.h"
#include "tests/core/logcapture.h"
#include "tests/quest/questtest.h"
#include "tests/support/testsupport.h"

using namespace qe;
using namespace qe::questimage;

namespace
{
// The first level record lies directly behind the four bytes of the magic.
const size_t FirstLevel = 4;

class QuestDataTest : public ::testing::Test
{
protected:
    // Files are removed before and after each test, because a quest.bindump left behind would be
    // loaded in place of the XML that the next test writes.
    void SetUp() override { questtest::RemoveQuestFiles(); }
    void TearDown() override
    {
        questtest::RemoveQuestFiles();
        m_Data.LoadFromMemory(nullptr, 0);
    }
    // Relies on no usable cache lying beside the XML, since Load prefers the cache; the assertion
    // reports a test that breaks this. A fatal assertion leaves just this helper, so the calling
    // test still runs on.
    void Compile(const std::string& xml)
    {
        questtest::WriteDataFile("properties/quest.xml", xml);
        m_Data.Load();
        ASSERT_TRUE(m_Data.IsCompiled());
    }
    // Copies the bytes, because the next load may replace what GetData points to. Tests patch the
    // copy and compare later images with it.
    std::vector<uint8_t> Image() const
    {
        return std::vector<uint8_t>(m_Data.GetData(), m_Data.GetData() + m_Data.GetSize());
    }
    // Builds a fresh level on each call. The false matches the one that tests pass to XmlDescribe,
    // so that the texts of both forms can be compared directly.
    std::string Describe(const char* id)
    {
        LevelPtrT level(m_Data.CreateLevel(id));
        return level ? questtest::Describe(*level, false) : "none";
    }

    // Present in each test of the fixture, so a message box that nobody expected shows up as an
    // entry here.
    bw::diag::message::CMessageBoxRecorder m_Boxes;
    CQuestData m_Data;
};

// Goes through CQuest and not through the binary image, which makes it the measure for the
// compiled form. It reads the XML from disk, so the file has to be there when this is called.
std::string XmlDescribe(const char* id, bool editor)
{
    CQuest quest;
    quest.Load();
    CLevel* level = quest.GetLevelById(ObjectId(id));
    return level ? questtest::Describe(*level, editor) : "none";
}
} // namespace

TEST_F(QuestDataTest, TheCompiledImageGivesTheLevelsOfTheXml)
{
    Compile(questtest::kQuestXml);
    for (const char* id : {"house", "garden"})
        EXPECT_EQ(Describe(id), XmlDescribe(id, false)) << id;
    // Unknown and empty ids both end in a null level, without a message box.
    EXPECT_EQ(Describe("attic"), "none");
    EXPECT_EQ(Describe(""), "none");
    EXPECT_TRUE(m_Boxes.Boxes().empty());
}

TEST_F(QuestDataTest, WhatTheBinaryFormLeavesOut)
{
    Compile(questtest::kQuestXml);
    LevelPtrT level(m_Data.CreateLevel("house"));
    ASSERT_TRUE(level);
    CScene* hall = level->GetSceneById(ObjectId("hall"));
    ASSERT_NE(hall, nullptr);
    // The group id of a scene, and the user data and flags of its objects, are not carried by the
    // binary form and come back empty or zero.
    EXPECT_TRUE(hall->GetGroupId().empty());
    for (const SceneObjectPtrT& object : hall->GetChilds())
    {
        EXPECT_EQ(object->GetUserData(), "") << object->GetId().c_str();
        EXPECT_EQ(object->GetFlags(), 0) << object->GetId().c_str();
    }
    // Scenes in the order of the file, as the XML form has them.
    ASSERT_EQ(level->EnumScenes(), 2u);
    EXPECT_EQ(level->GetScenes().front()->GetId().CompareChars("hall"), 0);
    // No "color": opaque white, as the XML loader reads it.
    EXPECT_EQ(hall->FindObjectById(ObjectId("plain"), false, false)->GetColor(), Color());
}

// The hit test walks the child list: every scene of a built level has it,
// its objects in order with each group replaced by its states.
TEST_F(QuestDataTest, EveryBuiltSceneHasItsChildList)
{
    Compile(questtest::kQuestXml);
    LevelPtrT level(m_Data.CreateLevel("house"));
    ASSERT_TRUE(level);
    // Guards against a hollow pass: if no scene had any object, all the comparisons of empty lists
    // would succeed.
    size_t total = 0;
    for (const ScenePtrT& scene : level->GetScenes())
    {
        // Pointers are compared, not ids, so the child list has to hold the very objects of the
        // scene and its groups, in order.
        std::vector<CBaseSceneObject*> expected, listed;
        for (const SceneObjectPtrT& object : scene->GetObjects())
            if (object->GetType() == CBaseSceneObject::GroupType)
                for (const SceneObjectPtrT& state : static_cast<CSceneGroup&>(*object).GetChilds())
                    expected.push_back(state.get());
            else
                expected.push_back(object.get());
        for (const SceneObjectPtrT& object : scene->GetChilds())
            listed.push_back(object.get());
        EXPECT_EQ(listed, expected) << scene->GetId().c_str();
        total += listed.size();
    }
    EXPECT_GT(total, 0u);
}

// A text is stored with its terminator and filled up to a multiple of four bytes. "abcde" needs 6
// bytes and "abcd" needs 5, so both take 8, which makes 16 bytes of scripts behind the level
// header.
TEST_F(QuestDataTest, TextsArePaddedToWholeWords)
{
    Compile("<?xml version=\"1.0\"?>\n<Quest><level id=\"l\" s1=\"abcde\" s2=\"abcd\"><scene id=\"s\"/>"
            "</level></Quest>");
    const std::vector<uint8_t> image = Image();
    // The checks below index as far as the scene header, so the size is asserted before they touch
    // the bytes.
    ASSERT_GE(image.size(), FirstLevel + LevelHeader + 16 + SceneHeader);
    EXPECT_EQ(bw::core::ReadU32LE(image.data()), Magic);
    // In a level record, offsets 96 and 98 hold the stored lengths of the two scripts, 100 the
    // number of scenes and 104 the size of the record. With a single level, that record reaches to
    // the end of the image.
    EXPECT_EQ(bw::core::ReadU16LE(&image[FirstLevel + 96]), 8);
    EXPECT_EQ(bw::core::ReadU16LE(&image[FirstLevel + 98]), 8);
    EXPECT_EQ(bw::core::ReadU32LE(&image[FirstLevel + 100]), 1u);
    EXPECT_EQ(bw::core::ReadU32LE(&image[FirstLevel + 104]), image.size() - FirstLevel);
    // The length 16 is given explicitly because the literal contains null characters, at the first
    // of which the string would otherwise end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[FirstLevel + LevelHeader]), 8),
              std::string("abcde\0\0\0abcd\0\0\0\0", 16).substr(0, 8));
    // 8 bytes of the first text plus the 4 letters of the second lead to byte 12, the terminator
    // of "abcd".
    EXPECT_EQ(image[FirstLevel + LevelHeader + 12], 0);
    const size_t scene = FirstLevel + LevelHeader + 16;
    EXPECT_EQ(bw::core::ReadU32LE(&image[scene + 116]), 0u); // an empty script takes no bytes
    // A scene with no script, objects or areas is nothing but its header, and its stored size
    // counts that header.
    EXPECT_EQ(bw::core::ReadU32LE(&image[scene + 120]), SceneHeader);
    // The stored identifier carries its hash.
    EXPECT_NE(bw::core::ReadU16LE(&image[FirstLevel + 4]), 0);
    // Zero characters take no bytes, not even a terminator. Otherwise one is added and the sum
    // rounded up to a multiple of four: 4 becomes 5 and then 8, 8 becomes 9 and then 12.
    EXPECT_EQ(StoredLength(0), 0u);
    EXPECT_EQ(StoredLength(4), 8u);
    EXPECT_EQ(StoredLength(5), 8u);
    EXPECT_EQ(StoredLength(8), 12u);
    LevelPtrT level(m_Data.CreateLevel("l"));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->GetLuaScript(0), "abcde");
    EXPECT_EQ(level->GetLuaScript(1), "abcd");
}

// SaveBindump writes an image that was compiled and refuses one that was read from the cache, even
// though the bytes are the same.
TEST_F(QuestDataTest, SavedImageIsReadBackAndNotSavedAgain)
{
    Compile(questtest::kQuestXml);
    const std::vector<uint8_t> image = Image();
    ASSERT_TRUE(m_Data.SaveBindump());
    const std::string file = bwtest::ReadFile("properties/quest.bindump");
    EXPECT_EQ(file, std::string(image.begin(), image.end()));
    // With the XML gone, the next Load can have its bytes from the cache alone.
    std::remove("properties/quest.xml");
    m_Data.Load();
    EXPECT_FALSE(m_Data.IsCompiled());
    EXPECT_EQ(Image(), image);
    EXPECT_FALSE(m_Data.SaveBindump());
    // Put back for XmlDescribe, which reads the file; m_Data keeps the image it has already
    // loaded.
    questtest::WriteDataFile("properties/quest.xml", questtest::kQuestXml);
    EXPECT_EQ(Describe("house"), XmlDescribe("house", false));
}

// A refused cache gives way to the XML beside it; the image compiled from
// it is written over the refused cache.
TEST_F(QuestDataTest, AnotherMagicIsRefusedWithAMessageAndTheXmlCompiledInstead)
{
    bwtest::LogCapture log;
    // The first four bytes differ from Magic, which is enough to refuse the file whatever follows.
    // The explicit length keeps the string at exactly eight bytes.
    questtest::WriteDataFile("properties/quest.bindump", std::string("\x01\xA6\xBC\xE8rest", 8));
    questtest::WriteDataFile("properties/quest.xml", questtest::kQuestXml);
    m_Data.Load();
    // A wrong magic is shown in a box as well as logged. Caches with the right magic but damaged
    // records are refused with log lines alone, as later tests check.
    ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_Boxes.Boxes()[0].caption, "Error");
    EXPECT_EQ(m_Boxes.Boxes()[0].text, "quest.bindump has incompatible version.");
    EXPECT_EQ(
        log.CountLines("quest", 3,
                       "properties/quest.bindump refused: quest compiled from properties/quest.xml instead"),
        1u);
    EXPECT_TRUE(m_Data.IsCompiled());
    EXPECT_EQ(Describe("house"), XmlDescribe("house", false));
    const std::vector<uint8_t> image = Image();
    ASSERT_TRUE(m_Data.SaveBindump());
    EXPECT_EQ(bwtest::ReadFile("properties/quest.bindump"), std::string(image.begin(), image.end()));
}

// Without the XML a refused cache leaves no image.
TEST_F(QuestDataTest, AnotherMagicWithoutTheXmlLeavesNoImage)
{
    bwtest::LogCapture log;
    questtest::WriteDataFile("properties/quest.bindump", std::string("\x01\xA6\xBC\xE8rest", 8));
    m_Data.Load();
    ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
    // Here there is no image at all, so the data is null and there is nothing to save. With
    // neither file present, by contrast, Load makes an image that consists of the magic.
    EXPECT_EQ(m_Data.GetData(), nullptr);
    EXPECT_EQ(Describe("house"), "none");
    EXPECT_FALSE(m_Data.SaveBindump());
    EXPECT_EQ(log.CountLines("quest", 3,
                             "properties/quest.bindump refused and no quest could be compiled from "
                             "properties/quest.xml"),
              1u);
}

TEST_F(QuestDataTest, NeitherFileGivesOnlyTheMagic)
{
    m_Data.Load();
    // The bare magic is a valid image without levels, so a search in it ends at once with null.
    EXPECT_EQ(m_Data.GetSize(), 4u);
    EXPECT_EQ(Describe("house"), "none");
}

// Loads each prefix of the image that still has its magic. A level is made when its record lies
// completely inside the prefix and is null otherwise, never built from a part.
TEST_F(QuestDataTest, EveryCutOfTheImageIsRefusedOrRead)
{
    bwtest::LogCapture log;
    Compile(questtest::kQuestXml);
    const std::vector<uint8_t> image = Image();
    const std::string whole = Describe("garden");
    // "house" comes first: it is read whole once the cut lies behind it.
    const size_t houseEnd = FirstLevel + bw::core::ReadU32LE(&image[FirstLevel + 104]);
    size_t gardens = 0;
    for (size_t size = 4; size < image.size(); ++size)
    {
        m_Data.LoadFromMemory(image.data(), size);
        LevelPtrT house(m_Data.CreateLevel("house"));
        LevelPtrT garden(m_Data.CreateLevel("garden"));
        EXPECT_EQ(bool(house), size >= houseEnd) << size;
        // "garden" is the last record of the image, so each shorter prefix cuts into it and the
        // count has to stay at 0.
        gardens += garden != nullptr;
    }
    EXPECT_EQ(gardens, 0u);
    m_Data.LoadFromMemory(image.data(), image.size());
    EXPECT_EQ(Describe("garden"), whole);
    EXPECT_TRUE(log.HasLine("quest", 3, "quest.bindump: level record at byte 4 does not fit the image"));
}

namespace
{
// The byte offset of the record whose id is id (its first occurrence).
size_t RecordOf(const std::vector<uint8_t>& image, const std::string& id)
{
    const std::string text(image.begin(), image.end());
    // The terminator is part of the search, so "gate" does not match the start of "gate_one". A
    // text that merely ends in the id would still match, so ids in the test XML must not be the
    // tail of an earlier text.
    const size_t found = text.find(std::string(id.c_str(), id.size() + 1));
    EXPECT_NE(found, std::string::npos) << id;
    // The characters of an id begin 8 bytes into its record, and its stored hash lies at offset 4.
    return found - 8;
}

// Where the type data of the record at offset starts: behind its texts.
size_t DataOf(const std::vector<uint8_t>& image, size_t offset)
{
    // An object record is its header, five texts and then the data of its type. The stored lengths
    // of the texts are 16-bit fields at 100, 102, 104, 106 and 108, the last being that of the
    // hint; adding them to the header skips the texts.
    size_t data = offset + ObjectHeader;
    for (int i = 0; i < 5; ++i)
        data += bw::core::ReadU16LE(&image[offset + 100 + 2 * i]);
    return data;
}

// Composes the reader's message: At("level", 4, "does not fit the image") gives "quest.bindump:
// level record at byte 4 does not fit the image".
std::string At(const char* record, size_t offset, const std::string& problem)
{
    return std::string("quest.bindump: ") + record + " record at byte " + std::to_string(offset) + " " +
           problem;
}

// The ending of a message when the damage costs one scene. Where the whole level is lost, the
// tests append a text about the level instead.
std::string LeftOut(const char* scene, size_t offset)
{
    return std::string("; scene \"") + scene + "\" at byte " + std::to_string(offset) + " is left out";
}

// A value written over the image at a byte, what the reader then logs, and
// the scenes of the level it still makes.
struct Corruption
{
    const char* what;
    // An absolute offset, correct just for the image that it was worked out from.
    size_t at;
    uint32_t value;
    // Chooses the width of the write. The records mix 16-bit and 32-bit fields, and a wide write
    // to a narrow field would damage its neighbour as well, so that another check could fail
    // first.
    bool u16;
    std::string line;
    const char* scenes; // null when the level is refused

    std::vector<uint8_t> Applied(const std::vector<uint8_t>& image) const
    {
        // Patches a copy, so that each case starts from the same undamaged bytes.
        std::vector<uint8_t> bad = image;
        if (u16)
            bw::core::WriteU16LE(&bad[at], static_cast<uint16_t>(value));
        else
            bw::core::WriteU32LE(&bad[at], value);
        return bad;
    }
};

// Puts a space behind each id, the last one too, so expected texts read "cellar ". A level without
// scenes gives an empty text, which stays distinct from the "refused" of a null level.
std::string SceneIds(const CLevel& level)
{
    std::string ids;
    for (const ScenePtrT& scene : level.GetScenes())
        ids += std::string(scene->GetId().c_str()) + " ";
    return ids;
}
} // namespace

TEST_F(QuestDataTest, CorruptSizesAndCountsRefuseTheirSceneOrLevelWithTheOffset)
{
    Compile(questtest::kQuestXml);
    const std::vector<uint8_t> image = Image();
    // "hall" is the first scene of the first level: it starts behind the level header and the two
    // stored scripts, whose lengths are at offsets 96 and 98.
    const size_t level = FirstLevel, scene = FirstLevel + LevelHeader +
                                             bw::core::ReadU16LE(&image[level + 96]) +
                                             bw::core::ReadU16LE(&image[level + 98]);
    // All offsets are taken from the undamaged image; a search in a patched one could miss its
    // record.
    const size_t key = RecordOf(image, "key"), door = RecordOf(image, "door"), open = RecordOf(image, "open"),
                 exit = RecordOf(image, "exit"), cellar = RecordOf(image, "cellar");
    // For damage that costs the whole level. The reader steps from scene to scene by their sizes,
    // so a wrong scene size or a scene count that is too high leaves it without a next record.
    // With 50 scenes counted, it looks for one behind "cellar", which is just a header, and so
    // reports the byte at cellar + SceneHeader.
    const std::string houseOut = "; level \"house\" is left out";
    // For damage inside a scene whose own size is sound: the reader can step over it, and "cellar"
    // survives. The offset in the message is that of the record where reading failed, not of the
    // altered field. With 0xFFFF objects counted, the reader runs past the last object into the
    // area "exit" and reports that record's type; with 0xFFFF areas, it reaches the end of the
    // scene, where "cellar" begins.
    const std::string hallOut = LeftOut("hall", scene);
    // The scenes of "house".
    const Corruption cases[] = {
        {"level record size 0", level + 104, 0, false, At("level", level, "does not fit the image"), nullptr},
        {"level record size beyond the end", level + 104, 0x7FFFFFFF, false,
         At("level", level, "does not fit the image"), nullptr},
        {"scene count beyond the records", level + 100, 50, false,
         At("scene", cellar + SceneHeader, "does not fit its level") + houseOut, nullptr},
        {"scene count that wraps", level + 100, 0xFFFFFFFF, false,
         At("scene", cellar + SceneHeader, "does not fit its level") + houseOut, nullptr},
        {"scene record size 0", scene + 120, 0, false,
         At("scene", scene, "does not fit its level") + houseOut, nullptr},
        {"scene record size beyond its level", scene + 120, 0x10000000, false,
         At("scene", scene, "does not fit its level") + houseOut, nullptr},
        {"scene script beyond its record", scene + 116, 0x100000, false,
         At("scene", scene, "does not fit its script") + hallOut, "cellar "},
        {"scene id that cannot be read", scene, 200, true,
         At("scene", scene, "has an id that cannot be read") + "; scene \"\" at byte " +
             std::to_string(scene) + " is left out",
         "cellar "},
        {"object count beyond the records", scene + 124, 0xFFFF, true,
         At("object", exit, "is of a type that does not belong there") + hallOut, "cellar "},
        {"area count beyond the records", scene + 126, 0xFFFF, true,
         At("area", cellar, "does not fit the record that holds it") + hallOut, "cellar "},
        {"hint length of the first record", key + 108, 0xFFF0, true,
         At("object", key, "does not fit its texts") + hallOut, "cellar "},
        // The last record of a scene has no record behind it to fail on.
        {"hint length of the last record", exit + 108, 0xFFF0, true,
         At("area", exit, "does not fit its texts") + hallOut, "cellar "},
        {"point count of the last record", DataOf(image, exit) + 20, 0x1000, false,
         At("area", exit, "does not fit its points") + hallOut, "cellar "},
        {"group size beyond the scene", DataOf(image, door), 0x100000, false,
         At("group", door, "does not fit the record that holds it") + hallOut, "cellar "},
        {"hint length of a group's last state", open + 108, 0xFFF0, true,
         At("object", open, "does not fit its texts") + hallOut, "cellar "},
        {"an angle that is no number", DataOf(image, key) + 120, 0x7FC00000, false,
         At("object", key, "holds a number that is no finite float") + hallOut, "cellar "},
        {"a scene size that is infinite", scene + 100, 0x7F800000, false,
         At("scene", scene, "holds a number that is no finite float") + hallOut, "cellar "},
        {"a point of the last record that is infinite", DataOf(image, exit) + AreaData + 12, 0xFF800000,
         false, At("area", exit, "holds a number that is no finite float") + hallOut, "cellar "},
        {"object id that cannot be read", key, 88, true,
         At("object", key, "has an id that cannot be read") + hallOut, "cellar "},
        {"unknown record type", key + 110, 9, true,
         At("object", key, "is of a type that does not belong there") + hallOut, "cellar "},
        {"area where an object belongs", key + 110, RecordArea, true,
         At("object", key, "is of a type that does not belong there") + hallOut, "cellar "},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so that a line logged by an earlier one cannot satisfy this
        // one.
        bwtest::LogCapture log;
        const std::vector<uint8_t> bad = c.Applied(image);
        m_Data.LoadFromMemory(bad.data(), bad.size());
        LevelPtrT house(m_Data.CreateLevel("house"));
        // A null scenes text stands for a refused level, so both outcomes are compared as strings
        // and a failure shows what was made.
        EXPECT_EQ(house ? SceneIds(*house) : "refused", c.scenes ? c.scenes : "refused") << c.what;
        EXPECT_TRUE(log.HasLine("quest", 3, c.line)) << c.what << "\n" << log.Text();
        // The level behind is reached while the level's own size holds.
        EXPECT_EQ(bool(LevelPtrT(m_Data.CreateLevel("garden"))), c.at != level + 104) << c.what;
    }
    // A record size that ends exactly at the image's end ends the search.
    m_Data.LoadFromMemory(image.data(), image.size());
    EXPECT_TRUE(LevelPtrT(m_Data.CreateLevel("garden")));
    EXPECT_FALSE(LevelPtrT(m_Data.CreateLevel("nowhere")));
}

// Goes from XML to image, to levels and back to an image. Equal bytes mean that the built objects
// keep everything the binary form holds.
TEST_F(QuestDataTest, BuiltLevelsWriteBackTheCompiledImage)
{
    Compile(questtest::kQuestXml);
    const std::vector<uint8_t> image = Image();
    LevelPtrT house(m_Data.CreateLevel("house")), garden(m_Data.CreateLevel("garden"));
    ASSERT_TRUE(house && garden);
    // The levels are passed in the order of the XML, since the records follow one another and
    // another order would give other bytes.
    const std::vector<uint8_t> written = WriteQuestImage({house.get(), garden.get()});
    // Has to come before the loop, which indexes both vectors up to the size of the first.
    ASSERT_EQ(written.size(), image.size());
    // Compares byte by byte so that a failure names the first differing offset, which leads to the
    // record concerned.
    for (size_t i = 0; i < image.size(); ++i)
        ASSERT_EQ(written[i], image[i]) << "byte " << i;
    m_Data.LoadFromMemory(written.data(), written.size());
    EXPECT_EQ(Describe("house"), questtest::Describe(*house, false));
}

// The object and area counts of a scene are 16-bit fields, so 65535 is the most they can express.
// A scene with more is dropped as a whole and not shortened, and the scenes before and after it
// stay.
TEST_F(QuestDataTest, ASceneTheBinaryFormCannotCountIsLeftOutWhenCompiled)
{
    bwtest::LogCapture log;
    std::string full, over;
    for (int i = 0; i < 0xFFFF; ++i)
        full += "<group/>";
    // One group more makes 65536, which a 16-bit field would hold as 0.
    over = full + "<group/>";
    Compile("<?xml version=\"1.0\"?>\n<Quest><level id=\"l\"><scene id=\"full\"><objects>" + full +
            "</objects></scene><scene id=\"over\"><objects>" + over +
            "</objects></scene><scene id=\"after\"/></level></Quest>");
    EXPECT_TRUE(
        log.HasLine("quest", 3,
                    "properties/quest.xml: scene \"over\" of level \"l\" holds 65536 objects and 0 areas, "
                    "more than the 65535 of each that the binary form counts: the scene is left out"));
    LevelPtrT level(m_Data.CreateLevel("l"));
    ASSERT_TRUE(level);
    EXPECT_EQ(SceneIds(*level), "full after ");
    EXPECT_EQ(level->GetSceneById(ObjectId("full"))->EnumObjects(), 0xFFFFu);
}

// The unknown "sprite" goes, which leaves "g" and "after" as the two objects. Inside "g", the
// inner group and the text go, which leaves one state. The corner is no point and the stray object
// is no area, so one area with one point remains.
TEST_F(QuestDataTest, GroupsInGroupsAndUnknownTypesAreLeftOut)
{
    Compile("<?xml version=\"1.0\"?>\n<Quest><level id=\"l\"><scene id=\"s\"><objects>"
            "<object type=\"sprite\" id=\"odd\"/>"
            "<group id=\"g\"><object type=\"image\" id=\"a\" image_id=\"red\"/><group id=\"inner\"/>"
            "<object type=\"text\" id=\"b\"/></group>"
            "<object type=\"image\" id=\"after\" image_id=\"red\"/>"
            "</objects><areas><area id=\"x\"><point offset=\"1 2\"/><corner offset=\"9 9\"/></area>"
            "<object type=\"image\" id=\"stray\"/></areas></scene></level></Quest>");
    LevelPtrT level(m_Data.CreateLevel("l"));
    ASSERT_TRUE(level);
    CScene* scene = level->GetSceneById(ObjectId("s"));
    EXPECT_EQ(scene->EnumObjects(), 2u);
    EXPECT_EQ(scene->EnumAreas(), 1u);
    const CSceneGroup* group =
        static_cast<const CSceneGroup*>(scene->FindObjectById(ObjectId("g"), false, false));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->EnumChilds(), 1u);
    EXPECT_NE(scene->FindObjectById(ObjectId("after"), false, false), nullptr);
    EXPECT_EQ(static_cast<const CArea*>(scene->FindObjectById(ObjectId("x"), false, false))->EnumPoints(),
              1u);
}

namespace
{
// One scene for each kind of counted record, and a scene behind them.
const char* const kCountsXml =
    "<?xml version=\"1.0\"?>\n<Quest><level id=\"l\">"
    "<scene id=\"pictures\"><objects><object type=\"image\" id=\"pic_one\" image_id=\"red\"/>"
    "<object type=\"image\" id=\"pic_two\" image_id=\"red\"/></objects></scene>"
    "<scene id=\"states\"><objects><group id=\"gate\"><object type=\"image\" id=\"gate_one\" "
    "image_id=\"red\"/><object type=\"image\" id=\"gate_two\" image_id=\"red\"/></group></objects></scene>"
    "<scene id=\"shapes\"><areas><area id=\"zone_one\"><point offset=\"1 1\"/></area>"
    "<area id=\"zone_two\"><point offset=\"1 1\"/><point offset=\"2 2\"/><point offset=\"3 3\"/></area>"
    "</areas></scene>"
    "<scene id=\"last\"/>"
    "</level></Quest>";

// The size at offset 120 counts from the start of the scene record, header included, so the sum is
// the first byte behind the scene.
size_t EndOf(const std::vector<uint8_t>& image, size_t scene)
{
    return scene + bw::core::ReadU32LE(&image[scene + 120]);
}

const char* const kRefusedCache =
    "properties/quest.bindump refused: quest compiled from properties/quest.xml instead";
} // namespace

// A count below the truth leaves records the reader would never reach, and a
// stored hash that is not its id's text an object no search finds: the
// record that holds them is refused with its offset when a level is made,
// and a cache that holds one is refused whole, its XML compiled instead.
TEST_F(QuestDataTest, ACountBelowTheTruthOrAWrongHashRefusesItsRecord)
{
    Compile(kCountsXml);
    const std::vector<uint8_t> image = Image();
    // The undamaged image has to pass first, or the false expected in each case below would prove
    // nothing.
    ASSERT_TRUE(m_Data.IsWhole());
    const size_t level = FirstLevel, pictures = RecordOf(image, "pictures"),
                 states = RecordOf(image, "states"), shapes = RecordOf(image, "shapes"),
                 gate = RecordOf(image, "gate"), picOne = RecordOf(image, "pic_one");
    // The data of a group starts with a 32-bit size that counts from this very field and covers
    // the states, followed by the number of states at gateData + 4.
    const size_t gateData = DataOf(image, gate), gateEnd = gateData + bw::core::ReadU32LE(&image[gateData]);
    // The bytes left over run from the first record that is no longer counted to the end of its
    // holder: with the count of "pictures" lowered from 2 to 1, they begin at "pic_two". An area
    // has no size of its own to compare with, so a point too few is reported by its scene, as
    // PointSize bytes.
    const auto after = [](size_t bytes, const char* records)
    { return "has " + std::to_string(bytes) + " bytes after its counted " + records; };
    // The hash cases write to the 16-bit field at offset 4 of an id and leave the text alone. The
    // texture id is the first part of an image's type data and is built the same way, so its hash
    // lies 4 bytes into that data.
    const char* const wrongHash = "has an id whose stored hash is not its text's";
    // The scenes of "l".
    const Corruption cases[] = {
        {"one object too few", pictures + 124, 1, true,
         At("scene", pictures,
            after(EndOf(image, pictures) - RecordOf(image, "pic_two"), "objects and areas")) +
             LeftOut("pictures", pictures),
         "states shapes last "},
        {"one group state too few", gateData + 4, 1, false,
         At("group", gate, after(gateEnd - RecordOf(image, "gate_two"), "states")) +
             LeftOut("states", states),
         "pictures shapes last "},
        {"one area point too few", DataOf(image, RecordOf(image, "zone_two")) + 20, 2, false,
         At("scene", shapes, after(PointSize, "objects and areas")) + LeftOut("shapes", shapes),
         "pictures states last "},
        {"one area too few", shapes + 126, 1, true,
         At("scene", shapes, after(EndOf(image, shapes) - RecordOf(image, "zone_two"), "objects and areas")) +
             LeftOut("shapes", shapes),
         "pictures states last "},
        {"one scene too few", level + 100, 3, false,
         At("level", level, after(SceneHeader, "scenes")) + "; level \"l\" is left out", nullptr},
        {"a level's hash", level + 4, uint32_t(bw::core::ReadU16LE(&image[level + 4]) + 1), true,
         At("level", level, wrongHash), nullptr},
        {"a scene's hash", pictures + 4, uint32_t(bw::core::ReadU16LE(&image[pictures + 4]) ^ 0x100), true,
         At("scene", pictures, wrongHash) + LeftOut("pictures", pictures), "states shapes last "},
        {"an object's hash", picOne + 4, 0, true,
         At("object", picOne, wrongHash) + LeftOut("pictures", pictures), "states shapes last "},
        {"a state's hash", RecordOf(image, "gate_two") + 4, 1, true,
         At("object", RecordOf(image, "gate_two"), wrongHash) + LeftOut("states", states),
         "pictures shapes last "},
        {"an area's hash", RecordOf(image, "zone_one") + 4, 7, true,
         At("area", RecordOf(image, "zone_one"), wrongHash) + LeftOut("shapes", shapes),
         "pictures states last "},
        {"a texture id's hash", DataOf(image, picOne) + 4, 2, true,
         At("object", picOne, "names a resource whose stored hash is not its text's") +
             LeftOut("pictures", pictures),
         "states shapes last "},
    };
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> bad = c.Applied(image);
        // Some cases write a fixed value as the hash. Should it happen to equal the stored one,
        // the image would be unchanged and the case would test nothing.
        ASSERT_NE(bad, image) << c.what;
        {
            bwtest::LogCapture log;
            m_Data.LoadFromMemory(bad.data(), bad.size());
            LevelPtrT made(m_Data.CreateLevel("l"));
            EXPECT_EQ(made ? SceneIds(*made) : "refused", c.scenes ? c.scenes : "refused") << c.what;
            EXPECT_TRUE(log.HasLine("quest", 3, c.line)) << c.what << "\n" << log.Text();
            // IsWhole judges the entire image: one bad record makes it false, even where
            // CreateLevel still makes a level from the remaining scenes.
            EXPECT_FALSE(m_Data.IsWhole()) << c.what;
        }
        // The same image as the cache beside its XML: refused whole.
        bwtest::LogCapture log;
        questtest::WriteDataFile("properties/quest.bindump", std::string(bad.begin(), bad.end()));
        // The XML written by Compile is still on disk, so Load falls back on it and has to arrive
        // at the same bytes as before.
        m_Data.Load();
        EXPECT_TRUE(log.HasLine("quest", 3, kRefusedCache)) << c.what << "\n" << log.Text();
        EXPECT_FALSE(log.HasLine("quest", 1, "quest read from properties/quest.bindump")) << c.what;
        EXPECT_TRUE(m_Data.IsCompiled()) << c.what;
        EXPECT_EQ(Image(), image) << c.what;
        EXPECT_TRUE(m_Boxes.Boxes().empty()) << c.what;
    }
}

// 65,536 objects wrap the 16-bit count to 0: the compiler leaves such a
// scene out, and the reader refuses the records behind the count as well.
TEST_F(QuestDataTest, ACountThatWrappedIsRefusedByTheReaderAsByTheCompiler)
{
    std::string groups;
    for (int i = 0; i < 0xFFFF; ++i)
        groups += "<group/>";
    Compile("<?xml version=\"1.0\"?>\n<Quest><level id=\"l\"><scene id=\"big\"><objects>" + groups +
            "</objects></scene><scene id=\"after\"/></level></Quest>");
    std::vector<uint8_t> image = Image();
    // "big" has no script, so its first object starts directly behind the scene header.
    const size_t big = RecordOf(image, "big"), first = big + SceneHeader, end = EndOf(image, big);
    ASSERT_EQ(bw::core::ReadU16LE(&image[big + 124]), 0xFFFF);
    // The 65,536th group, as a compiler that let the count wrap wrote it.
    const size_t record = ObjectHeader + GroupData;
    // Copied into a vector of its own first, because a vector must not be given a range of its own
    // elements to insert.
    const std::vector<uint8_t> group(image.begin() + first, image.begin() + first + record);
    image.insert(image.begin() + end, group.begin(), group.end());
    // 0 is what 65536 leaves in 16 bits. The sizes of the scene and of the level grow by one
    // record along with it, so that the size checks still hold, "after" is still found, and the
    // count is the one thing that is wrong.
    bw::core::WriteU16LE(&image[big + 124], 0);
    bw::core::WriteU32LE(&image[big + 120], bw::core::ReadU32LE(&image[big + 120]) + record);
    bw::core::WriteU32LE(&image[FirstLevel + 104], bw::core::ReadU32LE(&image[FirstLevel + 104]) + record);

    bwtest::LogCapture log;
    m_Data.LoadFromMemory(image.data(), image.size());
    LevelPtrT level(m_Data.CreateLevel("l"));
    ASSERT_TRUE(level);
    EXPECT_EQ(SceneIds(*level), "after ");
    // With 0 objects counted, reading stops right behind the scene header, so all 0x10000 group
    // records are reported as left over.
    EXPECT_TRUE(log.HasLine(
        "quest", 3,
        At("scene", big,
           "has " + std::to_string(0x10000 * record) + " bytes after its counted objects and areas") +
            LeftOut("big", big)))
        << log.Text().substr(0, 2000);
    EXPECT_FALSE(m_Data.IsWhole());
}

// A cache cut in half, and one with every seventh byte changed, beside the
// XML: neither is read; the XML is compiled and written over it.
TEST_F(QuestDataTest, ADamagedCacheIsRefusedWholeAndTheXmlCompiledAndWrittenInstead)
{
    Compile(questtest::kQuestXml);
    const std::vector<uint8_t> image = Image();
    std::vector<uint8_t> half(image.begin(), image.begin() + image.size() / 2), changed = image;
    // Starting at 6 leaves the magic as it is, so the refusal has to come from the check of the
    // records. An exclusive or with a value other than zero is certain to change each byte it
    // touches.
    for (size_t i = 6; i < changed.size(); i += 7)
        changed[i] ^= 0x5A;
    for (const std::vector<uint8_t>* damaged : {&half, &changed})
    {
        bwtest::LogCapture log;
        questtest::WriteDataFile("properties/quest.bindump", std::string(damaged->begin(), damaged->end()));
        m_Data.Load();
        EXPECT_TRUE(log.HasLine("quest", 3, kRefusedCache)) << log.Text();
        EXPECT_FALSE(log.HasLine("quest", 1, "quest read from properties/quest.bindump")) << log.Text();
        EXPECT_EQ(Describe("house"), XmlDescribe("house", false));
        // The compiled image may be saved, and this replaces the damaged file. Equal bytes on disk
        // show that nothing of the old content is left.
        ASSERT_TRUE(m_Data.SaveBindump());
        EXPECT_EQ(bwtest::ReadFile("properties/quest.bindump"), std::string(image.begin(), image.end()));
    }
    // What was written is read whole.
    bwtest::LogCapture log;
    m_Data.Load();
    EXPECT_TRUE(log.HasLine("quest", 1, "quest read from properties/quest.bindump")) << log.Text();
    // The XML still lies beside the cache, so a false here shows that a good cache is preferred to
    // compiling again.
    EXPECT_FALSE(m_Data.IsCompiled());
}

// Without the XML a damaged cache leaves no image, as another magic does.
TEST_F(QuestDataTest, ADamagedCacheWithoutTheXmlLeavesNoImage)
{
    Compile(questtest::kQuestXml);
    const std::vector<uint8_t> image = Image();
    // Removed before the load, so that there is nothing to fall back on.
    std::remove("properties/quest.xml");
    // One byte less at the end is enough. "house" still lies complete in the file, but Load does
    // not use a cache in part, so not even that level is made.
    questtest::WriteDataFile("properties/quest.bindump", std::string(image.begin(), image.end() - 1));
    bwtest::LogCapture log;
    m_Data.Load();
    EXPECT_EQ(m_Data.GetData(), nullptr);
    EXPECT_EQ(Describe("house"), "none");
    EXPECT_FALSE(m_Data.SaveBindump());
    EXPECT_TRUE(log.HasLine("quest", 3,
                            "properties/quest.bindump refused and no quest could be compiled from "
                            "properties/quest.xml"))
        << log.Text();
    EXPECT_TRUE(m_Boxes.Boxes().empty());
}

// Without the XML there is nothing to compile: the bare magic is no cache.
TEST_F(QuestDataTest, NeitherFileCompilesNothingFromXml)
{
    m_Data.Load();
    // IsCompiled is true for the bare magic too, so it does not tell whether a quest was found.
    // IsCompiledFromXml does: it turns true once there is an XML to compile.
    EXPECT_TRUE(m_Data.IsCompiled());
    EXPECT_FALSE(m_Data.IsCompiledFromXml());
    Compile(questtest::kQuestXml);
    EXPECT_TRUE(m_Data.IsCompiledFromXml());
}

// What the binary form cannot hold is told in both forms, naming the file,
// the element and the attribute: a text cut to its 16-bit field at every
// length, a text the conversion cannot hold, an id cut to 87 characters and a
// group inside a group.
TEST_F(QuestDataTest, WhatTheFormsCannotHoldIsLogged)
{
    const std::string longId(100, 'i'), cutId(87, 'i');
    // 65532 is the shortest length that no longer fits: with its terminator it makes 65533 bytes,
    // padded to 65536, one more than a 16-bit length can express. 65531 characters make exactly
    // 65532 bytes and fit. 70000 is also beyond what the conversion takes, so the two forms treat
    // it differently.
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<Quest><level id=\"l\"><scene id=\"s\"><objects>"
        "<object type=\"image\" id=\"short\" image_id=\"red\" hint=\"" +
        std::string(65532, 'h') + "\" s1=\"" + std::string(65532, 'x') +
        "\"/>"
        "<object type=\"image\" id=\"long\" image_id=\"red\" hint=\"" +
        std::string(70000, 'h') + "\" s2=\"" + std::string(70000, 'x') +
        "\"/>"
        "<object type=\"image\" id=\"" +
        longId +
        "\" image_id=\"red\"/>"
        "<group id=\"outer\"><object type=\"image\" id=\"state\" image_id=\"red\"/>"
        "<group id=\"inner\"><object type=\"image\" id=\"deep\" image_id=\"red\"/></group></group>"
        "</objects></scene></level></Quest>";
    // Messages name an element by its path, with the id in brackets behind the tag, so the
    // expected lines share this beginning.
    const std::string objects = "properties/quest.xml: Quest/level[l]/scene[s]/objects/";
    const std::string cut = "is too long for the binary form: ";
    const std::string nested = objects + "group[outer]: holds a group, which a group cannot hold: \"inner\", "
                                         "nothing of it is used";
    // The path and the quoted value show the id at its full length of 100, while the object itself
    // goes by the cut one.
    const std::string idLine = objects + "object[" + longId +
                               "]: attribute \"id\" is longer than 87 characters: \"" + longId + "\", \"" +
                               cutId + "\" is used";
    {
        bwtest::LogCapture log;
        // The lines are logged during the load inside Compile, so the capture has to exist before
        // it.
        Compile(xml);
        for (const std::string& line : {objects + "object[short]: attribute \"hint\" " + cut +
                                            "\"65532 bytes\", the text cut to 65531 bytes "
                                            "is used",
                                        objects + "object[short]: attribute \"s1\" " + cut +
                                            "\"65532 bytes\", the text cut to 65531 bytes "
                                            "is used",
                                        objects + "object[long]: attribute \"hint\" " + cut +
                                            "\"70000 bytes\", the text cut to 65531 bytes "
                                            "is used",
                                        objects + "object[long]: attribute \"s2\" " + cut +
                                            "\"70000 bytes\", the text cut to 65531 bytes "
                                            "is used",
                                        idLine, nested})
            EXPECT_TRUE(log.HasLine("quest", 2, line)) << line.substr(0, 300);
        // The line that names element and attribute is to be the one report of a cut text; a
        // second message about cutting must not follow it.
        EXPECT_FALSE(log.HasLine("quest", 3, "is cut to fit"));
        LevelPtrT level(m_Data.CreateLevel("l"));
        ASSERT_TRUE(level);
        const CScene& scene = *level->GetScenes().front();
        for (const char* id : {"short", "long"})
        {
            const CBaseSceneObject* object = scene.FindObjectById(ObjectId(id), false, false);
            ASSERT_NE(object, nullptr) << id;
            EXPECT_EQ(object->GetHint(), std::wstring(65531, L'h')) << id;
            // The object "short" has its long script in s1 and "long" has it in s2, which are the
            // slots 0 and 1. The first letter of the id tells them apart.
            EXPECT_EQ(object->GetLuaScript(id[0] == 's' ? 0 : 1), std::string(65531, 'x')) << id;
        }
        EXPECT_NE(scene.FindObjectById(ObjectId(cutId.c_str()), false, false), nullptr);
        const CBaseSceneObject* outer = scene.FindObjectById(ObjectId("outer"), false, false);
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(static_cast<const CSceneGroup*>(outer)->EnumChilds(), 1u);
        // A nested group goes with everything in it: its image is not found even when the search
        // enters groups, nor is it moved up into "outer".
        EXPECT_EQ(scene.FindObjectById(ObjectId("deep"), true, false), nullptr);
    }
    // The XML form holds what the binary form cuts; a text too long to
    // convert is empty in both.
    bw::diag::ForgetDataReports();
    bwtest::LogCapture log;
    CQuest quest;
    quest.Load();
    for (const std::string& line :
         {objects + "object[long]: attribute \"hint\" is too long to convert: \"70000 bytes\", an empty text "
                    "is used",
          objects +
              "object[long]: attribute \"s2\" is too long to convert: \"70000 bytes\", an empty text is used",
          idLine, nested})
        EXPECT_TRUE(log.HasLine("quest", 2, line)) << line.substr(0, 300) << "\n"
                                                   << log.Text().substr(0, 3000);
    // 65532 characters are too many for the binary length field but not for the conversion, so
    // this loader keeps the text in full and has nothing to report about "short".
    EXPECT_FALSE(log.HasLine("quest", 2, objects + "object[short]"));
    CScene* scene = quest.GetLevelById(ObjectId("l"))->GetSceneById(ObjectId("s"));
    EXPECT_EQ(scene->FindObjectById(ObjectId("short"), false, false)->GetHint().size(), 65532u);
    EXPECT_EQ(scene->FindObjectById(ObjectId("long"), false, false)->GetHint(), L"");
    EXPECT_NE(scene->FindObjectById(ObjectId(cutId.c_str()), false, false), nullptr);
    EXPECT_EQ(
        static_cast<const CSceneGroup*>(scene->FindObjectById(ObjectId("outer"), false, false))->EnumChilds(),
        1u);
}
