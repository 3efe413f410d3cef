#include "quest/questdata.h"

#include <gtest/gtest.h>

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
const size_t FirstLevel = 4;

class QuestDataTest : public ::testing::Test
{
protected:
    void SetUp() override { questtest::RemoveQuestFiles(); }
    void TearDown() override
    {
        questtest::RemoveQuestFiles();
        m_Data.LoadFromMemory(nullptr, 0);
    }
    void Compile(const std::string& xml)
    {
        questtest::WriteDataFile("properties/quest.xml", xml);
        m_Data.Load();
        ASSERT_TRUE(m_Data.IsCompiled());
    }
    std::vector<uint8_t> Image() const
    {
        return std::vector<uint8_t>(m_Data.GetData(), m_Data.GetData() + m_Data.GetSize());
    }
    std::string Describe(const char* id)
    {
        LevelPtrT level(m_Data.CreateLevel(id));
        return level ? questtest::Describe(*level, false) : "none";
    }

    bw::diag::message::CMessageBoxRecorder m_Boxes;
    CQuestData m_Data;
};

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

TEST_F(QuestDataTest, TextsArePaddedToWholeWords)
{
    Compile("<?xml version=\"1.0\"?>\n<Quest><level id=\"l\" s1=\"abcde\" s2=\"abcd\"><scene id=\"s\"/>"
            "</level></Quest>");
    const std::vector<uint8_t> image = Image();
    ASSERT_GE(image.size(), FirstLevel + LevelHeader + 16 + SceneHeader);
    EXPECT_EQ(bw::core::ReadU32LE(image.data()), Magic);
    EXPECT_EQ(bw::core::ReadU16LE(&image[FirstLevel + 96]), 8);
    EXPECT_EQ(bw::core::ReadU16LE(&image[FirstLevel + 98]), 8);
    EXPECT_EQ(bw::core::ReadU32LE(&image[FirstLevel + 100]), 1u);
    EXPECT_EQ(bw::core::ReadU32LE(&image[FirstLevel + 104]), image.size() - FirstLevel);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[FirstLevel + LevelHeader]), 8),
              std::string("abcde\0\0\0abcd\0\0\0\0", 16).substr(0, 8));
    EXPECT_EQ(image[FirstLevel + LevelHeader + 12], 0);
    const size_t scene = FirstLevel + LevelHeader + 16;
    EXPECT_EQ(bw::core::ReadU32LE(&image[scene + 116]), 0u); // an empty script takes no bytes
    EXPECT_EQ(bw::core::ReadU32LE(&image[scene + 120]), SceneHeader);
    // The stored identifier carries its hash.
    EXPECT_NE(bw::core::ReadU16LE(&image[FirstLevel + 4]), 0);
    EXPECT_EQ(StoredLength(0), 0u);
    EXPECT_EQ(StoredLength(4), 8u);
    EXPECT_EQ(StoredLength(5), 8u);
    EXPECT_EQ(StoredLength(8), 12u);
    LevelPtrT level(m_Data.CreateLevel("l"));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->GetLuaScript(0), "abcde");
    EXPECT_EQ(level->GetLuaScript(1), "abcd");
}

TEST_F(QuestDataTest, SavedImageIsReadBackAndNotSavedAgain)
{
    Compile(questtest::kQuestXml);
    const std::vector<uint8_t> image = Image();
    ASSERT_TRUE(m_Data.SaveBindump());
    const std::string file = bwtest::ReadFile("properties/quest.bindump");
    EXPECT_EQ(file, std::string(image.begin(), image.end()));
    std::remove("properties/quest.xml");
    m_Data.Load();
    EXPECT_FALSE(m_Data.IsCompiled());
    EXPECT_EQ(Image(), image);
    EXPECT_FALSE(m_Data.SaveBindump());
    questtest::WriteDataFile("properties/quest.xml", questtest::kQuestXml);
    EXPECT_EQ(Describe("house"), XmlDescribe("house", false));
}

// A refused cache gives way to the XML beside it; the image compiled from
// it is written over the refused cache.
TEST_F(QuestDataTest, AnotherMagicIsRefusedWithAMessageAndTheXmlCompiledInstead)
{
    bwtest::LogCapture log;
    questtest::WriteDataFile("properties/quest.bindump", std::string("\x01\xA6\xBC\xE8rest", 8));
    questtest::WriteDataFile("properties/quest.xml", questtest::kQuestXml);
    m_Data.Load();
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
    EXPECT_EQ(m_Data.GetSize(), 4u);
    EXPECT_EQ(Describe("house"), "none");
}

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
        gardens += garden != nullptr;
    }
    EXPECT_EQ(gardens, 0u);
    m_Data.LoadFromMemory(image.data(), image.size());
    EXPECT_EQ(Describe("garden"), whole);
    EXPECT_TRUE(log.HasLine("quest", 3, "quest.bindump: level record at byte 4 does not fit the image"));
}

TEST_F(QuestDataTest, CorruptSizesAndCountsAreRefused)
{
    bwtest::LogCapture log;
    Compile(questtest::kQuestXml);
    const std::vector<uint8_t> image = Image();
    const size_t level = FirstLevel, scene = FirstLevel + LevelHeader +
                                             bw::core::ReadU16LE(&image[level + 96]) +
                                             bw::core::ReadU16LE(&image[level + 98]);
    const size_t object = scene + SceneHeader + bw::core::ReadU32LE(&image[scene + 116]);
    const struct
    {
        const char* what;
        size_t at;
        uint32_t value;
        bool u16;
    } cases[] = {
        {"level record size 0", level + 104, 0, false},
        {"level record size beyond the end", level + 104, 0x7FFFFFFF, false},
        {"scene count beyond the records", level + 100, 50, false},
        {"scene count that wraps", level + 100, 0xFFFFFFFF, false},
        {"scene record size 0", scene + 120, 0, false},
        {"scene record size beyond its level", scene + 120, 0x10000000, false},
        {"scene script beyond its record", scene + 116, 0x100000, false},
        {"object count beyond the records", scene + 124, 0xFFFF, true},
        {"area count beyond the records", scene + 126, 0xFFFF, true},
        {"hint length beyond the record", object + 108, 0xFFF0, true},
        {"unknown record type", object + 110, 9, true},
        {"area where an object belongs", object + 110, RecordArea, true},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bad = image;
        if (c.u16)
            bw::core::WriteU16LE(&bad[c.at], static_cast<uint16_t>(c.value));
        else
            bw::core::WriteU32LE(&bad[c.at], c.value);
        m_Data.LoadFromMemory(bad.data(), bad.size());
        LevelPtrT house(m_Data.CreateLevel("house"));
        EXPECT_FALSE(house) << c.what;
    }
    // A record size that ends exactly at the image's end ends the search.
    m_Data.LoadFromMemory(image.data(), image.size());
    EXPECT_TRUE(LevelPtrT(m_Data.CreateLevel("garden")));
    EXPECT_FALSE(LevelPtrT(m_Data.CreateLevel("nowhere")));
}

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
