// The sample game's "properties/quest.xml": a level of its own with two
// scenes, hidden objects and areas, over the sample's textures and clips.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/settings.h"
#include "quest/questdata.h"
#include "tests/core/logcapture.h"
#include "tests/quest/questtest.h"
#include "tests/support/testsupport.h"

using namespace qe;

namespace
{
// Read from the source tree, not from the data folder, so the tests check the files the sample
// really has.
std::string SampleFile(const char* name)
{
    return bwtest::ReadFile(bwtest::SourceDir() + "/sample/properties/" + name);
}

// Every value of the attribute below the group, at any depth.
void CollectValues(const CSettingsGroup& group, const char* name, std::set<std::string>& values)
{
    // The walk starts at the children, so the attributes of the group passed in are not read. The
    // set keeps a value once, however many nodes carry it.
    for (const CSettingsGroup* child = group.GetFirstChildRef(); child; child = child->GetNextSiblingRef())
    {
        // Nodes without the attribute are skipped, so they do not add an empty value.
        if (child->IsValue(bw::Identifier(name)))
            values.insert(child->GetValue(bw::Identifier(name)));
        CollectValues(*child, name, values);
    }
}

std::set<std::string> Values(const std::string& xml, const char* name)
{
    bw::core::CSettings settings;
    EXPECT_TRUE(settings.MergeXml(xml.data(), xml.size(), name));
    std::set<std::string> values;
    CollectValues(settings, name, values);
    return values;
}
} // namespace

TEST(SampleQuest, ItsPicturesAndClipsAreTheSamples)
{
    const std::string quest = SampleFile("quest.xml");
    const std::set<std::string> textures = Values(SampleFile("resources.xml"), "id");
    const std::set<std::string> images = Values(quest, "image_id");
    // The loop below would pass on an empty set, so the number of distinct images is checked
    // first. The clip ids get the same guard.
    EXPECT_GE(images.size(), 6u);
    for (const std::string& image : images)
        EXPECT_EQ(textures.count(image), 1u) << image;
    const std::set<std::string> clips = Values(SampleFile("clips.xml"), "id");
    const std::set<std::string> used = Values(quest, "clip_id");
    EXPECT_EQ(used.size(), 1u);
    for (const std::string& clip : used)
        EXPECT_EQ(clips.count(clip), 1u) << clip;
}

TEST(SampleQuest, ALevelOfTwoScenesWithHiddenObjectsAndAreasInBothForms)
{
    // Only the sample's XML is left in the folder, so CQuest and CQuestData below both start from
    // it and not from an older binary file.
    questtest::RemoveQuestFiles();
    questtest::WriteDataFile("properties/quest.xml", SampleFile("quest.xml"));
    CQuest quest;
    quest.Load();
    ASSERT_EQ(quest.EnumLevels(), 1u);
    CLevel* level = quest.GetLevelById(ObjectId("sample_level"));
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->EnumScenes(), 2u);
    CScene* hall = level->GetSceneById(ObjectId("hall"));
    ASSERT_NE(hall, nullptr);
    EXPECT_TRUE(hall->ReadFlag(CScene::FlagMainScene));
    EXPECT_GE(hall->EnumObjects(), 4u);
    EXPECT_EQ(hall->EnumAreas(), 1u);
    // The replay test clicks this point to get to the garden, so the area has to keep covering it.
    EXPECT_TRUE(hall->FindObjectById(ObjectId("to_garden"), false, false)->IsContains(FloatVector(970, 400)));
    // Casting a null pointer gives null, so the check after the cast still catches a chest that is
    // not found.
    const CSceneGroup* chest =
        static_cast<const CSceneGroup*>(hall->FindObjectById(ObjectId("chest"), false, false));
    ASSERT_NE(chest, nullptr);
    // The chest starts closed; the replay test's script switches it to "open".
    EXPECT_TRUE(chest->IsCurrent(ObjectId("closed")));
    CScene* garden = level->GetSceneById(ObjectId("garden"));
    ASSERT_NE(garden, nullptr);
    EXPECT_EQ(garden->EnumAreas(), 1u);

    // The same level is made a second time through CQuestData and compared field by field. Editor
    // data is left out of both descriptions, because only the XML form keeps it.
    CQuestData data;
    data.Load();
    LevelPtrT binary(data.CreateLevel("sample_level"));
    ASSERT_TRUE(binary);
    EXPECT_EQ(questtest::Describe(*binary, false), questtest::Describe(*level, false));
    questtest::RemoveQuestFiles();
}
