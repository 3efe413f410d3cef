/*
 * Runs quest XML through CQuest and CLevel in both directions and compares the results. The
 * fixture puts kQuestXml into the data folder and loads it into m_Quest before each test. The full
 * form goes out with CQuest::Save to a temporary folder, and its bytes are copied to
 * "properties/quest.xml", because CQuest::Load takes no path and reads the data folder. The
 * state-only form never touches the data folder: SaveState writes one level with CXmlWriter, and
 * LoadState reads that text into a new CLevel through CSettings.
 */
#include "quest/questxml.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/settings.h"
#include "core/xmlwriter.h"
#include "quest/clipobject.h"
#include "quest/quest.h"
#include "tests/core/logcapture.h"
#include "tests/quest/questtest.h"
#include "tests/support/testsupport.h"

using namespace qe;

namespace
{
class QuestXmlTest : public ::testing::Test
{
protected:
    // Both quest files are removed before the XML is written, so a binary form left by another
    // test cannot lie beside it. Load comes last because it reads what was just written.
    void SetUp() override
    {
        questtest::RemoveQuestFiles();
        questtest::WriteDataFile("properties/quest.xml", questtest::kQuestXml);
        m_Quest.Load();
    }
    void TearDown() override { questtest::RemoveQuestFiles(); }

    // House() and Hall() dereference what they look up, so they may only be called while m_Quest
    // holds the quest of kQuestXml. They look it up anew on each call, so changes made through one
    // call are seen by the next.
    CLevel& House() { return *m_Quest.GetLevelById(ObjectId("house")); }
    CScene& Hall() { return *House().GetSceneById(ObjectId("hall")); }
    // The search goes down into groups: "open", a state of the group "door", is found through it.
    // An unknown id gives null, which the callers test before use.
    CBaseSceneObject* Find(CScene& scene, const char* id)
    {
        return scene.FindObjectById(ObjectId(id), true, true);
    }
    // The level written in the state-only form, as the file's bytes.
    std::string SaveState(CLevel& level)
    {
        bw::misc::CXmlWriter writer(true);
        // The level is wrapped in a "Quest" element because LoadState looks for Quest/level.
        bw::misc::CXmlElement root(writer, "Quest");
        level.Save(root, true);
        // root is still open when the file is saved, since its scope ends with the function, so it
        // is flushed by hand first.
        root.Flush();
        const std::string path = m_Dir.File("state.xml");
        EXPECT_TRUE(writer.SaveToFile(bwtest::Wide(path).c_str()));
        return bwtest::ReadFile(path);
    }
    // A new level read from the state-only text.
    LevelPtrT LoadState(const std::string& text)
    {
        // settings owns the nodes that Load walks, so it has to live until Load has returned. The
        // level handed back keeps its own data.
        bw::core::CSettings settings;
        EXPECT_TRUE(settings.MergeXml(text.data(), text.size(), "state"));
        LevelPtrT level(new CLevel());
        level->Load(settings.GetChild(bw::Identifier("Quest")).GetChildRef(bw::Identifier("level")), true);
        return level;
    }

    CQuest m_Quest;
    bwtest::TempDir m_Dir;
};
} // namespace

TEST_F(QuestXmlTest, LoadsLevelsScenesObjectsGroupsAndAreas)
{
    ASSERT_EQ(m_Quest.EnumLevels(), 2u);
    EXPECT_EQ(House().GetLuaScript(CLevel::ScriptLevel), "if a < b then x = 1 end");
    EXPECT_EQ(House().EnumScenes(), 2u);
    EXPECT_EQ(Hall().GetGroupId().CompareChars("rooms"), 0);
    EXPECT_EQ(Hall().GetFlags(), CScene::FlagMainScene);
    EXPECT_EQ(Hall().GetOffset(), FloatVector(10, 20));
    // "Image" with a capital I is no type: four objects remain.
    EXPECT_EQ(Hall().EnumObjects(), 4u);
    EXPECT_EQ(Find(Hall(), "skipped"), nullptr);
    // The four objects are "key", "plain", "spinner" and "door"; the area "exit" makes five.
    // "open" belongs to its group and is not counted among the scene's children.
    EXPECT_EQ(Hall().EnumChilds(), 5u);
    CBaseSceneObject* key = Find(Hall(), "key");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetHint(), L"\x041A\x043B\x044E\x0447");
    // The literal is cut in two because a hex escape takes every hex digit that follows: without
    // the cut, the "e" would become part of \x9F.
    EXPECT_EQ(key->GetUserData(), "Gr\xC3\xBC\xC3\x9F"
                                  "e & <x>");
    EXPECT_EQ(key->GetFlags(), CBaseSceneObject::FlagNoDrag); // loaded unselected
    EXPECT_EQ(key->GetColor(), Color(10, 20, 30, 255));
    EXPECT_FLOAT_EQ(key->GetAngle(), 0.5f);
    EXPECT_EQ(key->GetParentScene(), &Hall());
    CBaseSceneObject* open = Find(Hall(), "open");
    ASSERT_NE(open, nullptr);
    // A state knows both its group and the scene the group stands in.
    EXPECT_EQ(open->GetParentGroup(), Find(Hall(), "door"));
    EXPECT_EQ(open->GetParentScene(), &Hall());
    EXPECT_EQ(Find(Hall(), "plain")->GetColor(), Color());
    EXPECT_TRUE(static_cast<CClipObject*>(Find(Hall(), "spinner"))->IsUsingAlpha());
    const CArea* exit = static_cast<const CArea*>(Find(Hall(), "exit"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->EnumPoints(), 3u);
    CScene* cellar = House().GetSceneById(ObjectId("cellar"));
    ASSERT_NE(cellar, nullptr);
    // Counts cannot be negative, so a sum of zero means that both are zero.
    EXPECT_EQ(cellar->EnumObjects() + cellar->EnumAreas(), 0u);
}

TEST_F(QuestXmlTest, SaveAndLoadGiveTheSameQuest)
{
    // The description is taken with the editor data, since the full XML form has to keep that too.
    const std::string before = questtest::Describe(House(), true);
    const std::string path = m_Dir.File("quest.xml");
    ASSERT_TRUE(m_Quest.Save(bwtest::Wide(path)));
    const std::string text = bwtest::ReadFile(path);
    // Scripts and user data stay escaped in the file.
    EXPECT_NE(text.find("s1=\"if a &lt; b then x = 1 end\""), std::string::npos);
    EXPECT_NE(text.find("ud=\"Gr\xC3\xBC\xC3\x9F"
                        "e &amp; &lt;x&gt;\""),
              std::string::npos);
    // The colour is written as a signed 32-bit number. Color(10, 20, 30, 255) is 0xFF0A141E as
    // ARGB, and 0xFF0A141E - 2^32 = -16116706.
    EXPECT_NE(text.find("color=\"-16116706\""), std::string::npos);
    EXPECT_NE(text.find("editor_flags=\"2\""), std::string::npos);
    questtest::WriteDataFile("properties/quest.xml", text);
    CQuest again;
    again.Load();
    ASSERT_EQ(again.EnumLevels(), 2u);
    EXPECT_EQ(questtest::Describe(*again.GetLevelById(ObjectId("house")), true), before);
}

TEST_F(QuestXmlTest, IdentifiersWithMarkupCharactersAreEscaped)
{
    // The id is written inside a quoted attribute. A raw quote would end the attribute early and a
    // raw "&" or "<" would make the file ill-formed, so finding the object by the same id again
    // proves both the escaping and the unescaping.
    Find(Hall(), "plain")->SetId(ObjectId("a \"quoted\" & <odd> id"));
    const std::string path = m_Dir.File("quest.xml");
    ASSERT_TRUE(m_Quest.Save(bwtest::Wide(path)));
    questtest::WriteDataFile("properties/quest.xml", bwtest::ReadFile(path));
    CQuest again;
    again.Load();
    ASSERT_EQ(again.EnumLevels(), 2u);
    CScene* hall = again.GetLevelById(ObjectId("house"))->GetSceneById(ObjectId("hall"));
    EXPECT_NE(hall->FindObjectById(ObjectId("a \"quoted\" & <odd> id"), false, false), nullptr);
}

TEST_F(QuestXmlTest, StateOnlyFormKeepsTheRunTimeState)
{
    CBaseSceneObject* key = Find(Hall(), "key");
    // The text mixes quotes, UTF-8 bytes and markup characters, so an error in either escaping or
    // encoding changes it.
    key->SetUserData("{ name = \"\xD0\x9A\xD0\xBB\xD1\x8E\xD1\x87\", count = 3 } <&>");
    // This flag makes the position part of the state; "plain" does not get it and serves as the
    // counter-example below. 7.25 and -3 are exact as floats, so the positions can be compared
    // with ==.
    key->RaiseObjectFlag(CBaseSceneObject::ObjectFlagSavePos);
    key->SetPos(FloatVector(7.25f, -3));
    Find(Hall(), "open")->ClearObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    const std::string text = SaveState(House());
    // Defaults leave only the id and the type.
    EXPECT_NE(text.find("<object id=\"plain\" type=\"image\" />"), std::string::npos) << text;
    // Scripts and sizes belong to the full form only. That is why the object read back below has
    // an empty script, a size of 0 x 0 and no texture.
    EXPECT_EQ(text.find("s1="), std::string::npos);
    EXPECT_EQ(text.find("size="), std::string::npos);

    LevelPtrT state = LoadState(text);
    CScene* hall = state->GetSceneById(ObjectId("hall"));
    ASSERT_NE(hall, nullptr);
    CBaseSceneObject* loaded = hall->FindObjectById(ObjectId("key"), false, false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetUserData(), key->GetUserData());
    EXPECT_EQ(loaded->GetHint(), key->GetHint());
    EXPECT_EQ(loaded->GetColor(), Color(10, 20, 30, 255));
    EXPECT_EQ(loaded->GetObjectFlags(), key->GetObjectFlags());
    EXPECT_EQ(loaded->GetPos(), FloatVector(7.25f, -3));
    EXPECT_EQ(loaded->GetLuaScript(0), "");
    EXPECT_EQ(loaded->GetSize(), FloatVector(0, 0));
    EXPECT_EQ(static_cast<CImageObject*>(loaded)->GetTexture(), nullptr);
    // Without ObjectFlagSavePos the position is not part of the state.
    EXPECT_EQ(hall->FindObjectById(ObjectId("plain"), false, false)->GetPos(), FloatVector(0, 0));
    EXPECT_EQ(hall->FindObjectById(ObjectId("open"), true, false)->GetObjectFlags(), 0);

    // Saved again and again, the user data does not change.
    std::string again = SaveState(*state);
    // An escaping error may not show after one trip but grows with each: "&" would become "&amp;"
    // and then "&amp;amp;". Several rounds of loading and saving bring it out.
    for (int round = 0; round < 3; ++round)
        again = SaveState(*LoadState(again));
    LevelPtrT last = LoadState(again);
    EXPECT_EQ(
        last->GetSceneById(ObjectId("hall"))->FindObjectById(ObjectId("key"), false, false)->GetUserData(),
        key->GetUserData());
}

TEST_F(QuestXmlTest, AMalformedNumberIsLoggedAndLoadingGoesOn)
{
    // The capture has to exist before Load, which writes the lines checked at the end.
    bwtest::LogCapture log;
    questtest::WriteDataFile(
        "properties/quest.xml",
        "<?xml version=\"1.0\"?>\n<Quest><level id=\"l\"><scene id=\"s\" flags=\"one\"><objects>"
        "<object type=\"image\" id=\"a\" object_flags=\"2x\" angle=\"fast\" size=\"8 wide\" "
        "image_id=\"red\"/>"
        "<object type=\"image\" id=\"b\" object_flags=\"99999999999\" angle=\"-1e39\" offset=\"nan 2\" "
        "image_id=\"red\"/>"
        "</objects></scene></level></Quest>");
    CQuest quest;
    quest.Load();
    ASSERT_EQ(quest.EnumLevels(), 1u);
    CScene* scene = quest.GetLevels().front()->GetSceneById(ObjectId("s"));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetFlags(), 0);
    CBaseSceneObject* a = scene->FindObjectById(ObjectId("a"), false, true);
    ASSERT_NE(a, nullptr);
    // The digits that can be read are kept: "2x" gives 2, while "one" and "fast" have none and
    // give 0.
    EXPECT_EQ(a->GetObjectFlags(), 2);
    EXPECT_EQ(a->GetAngle(), 0.0f);
    // The components of a pair are read one by one: "8 wide" gives 8 and 0.
    EXPECT_EQ(a->GetSize(), FloatVector(8, 0));
    // The bad values do not stop the rest of the object from loading: its image_id is still
    // resolved.
    EXPECT_NE(static_cast<CImageObject*>(a)->GetTexture(), nullptr);
    // A value out of range goes to the nearest limit: 99999999999 becomes 2147483647, the largest
    // 32-bit int, and -1e39 becomes the lowest float, about -3.4e38.
    EXPECT_EQ(scene->FindObjectById(ObjectId("b"), false, true)->GetObjectFlags(), 2147483647);
    const CBaseSceneObject* b = scene->FindObjectById(ObjectId("b"), false, true);
    EXPECT_EQ(b->GetAngle(), -std::numeric_limits<float>::max());
    // "nan" counts as no number and becomes 0, but the 2 after it is kept.
    EXPECT_EQ(b->GetPos(), FloatVector(0, 2));
    const char* const lines[] = {
        "scene[s]: attribute \"flags\" is not a number: \"one\", 0 is used",
        "scene[s]/objects/object[a]: attribute \"object_flags\" is not a number: \"2x\", 2 is used",
        "scene[s]/objects/object[a]: attribute \"angle\" is not a number: \"fast\", 0 is used",
        "scene[s]/objects/object[b]: attribute \"object_flags\" is out of range: \"99999999999\", "
        "2147483647 is used",
        "scene[s]/objects/object[b]: attribute \"angle\" is out of range: \"-1e39\", "
        "-3.40282347e+38 is used",
        "scene[s]/objects/object[b]: attribute \"offset\" is not a number: \"nan 2\", 0 2 is used",
    };
    // Each line names the file and then the path of the node, with the id in brackets where the
    // node has one, so the place can be found in a large quest.
    for (const char* line : lines)
        EXPECT_TRUE(log.HasLine("quest", 2, std::string("properties/quest.xml: Quest/level[l]/") + line))
            << line << "\n"
            << log.Text();
}

TEST_F(QuestXmlTest, AMissingFileLeavesNoLevels)
{
    questtest::RemoveQuestFiles();
    // m_Quest still holds the two levels from SetUp. Loading again drops them even though there is
    // no file to replace them.
    m_Quest.Load();
    EXPECT_EQ(m_Quest.EnumLevels(), 0u);
}

TEST_F(QuestXmlTest, LoadingAddsToWhatALevelHas)
{
    bw::core::CSettings settings;
    const std::string text = questtest::kQuestXml;
    ASSERT_TRUE(settings.MergeXml(text.data(), text.size(), "quest"));
    const CSettingsGroup* node =
        settings.GetChild(bw::Identifier("Quest")).GetChildRef(bw::Identifier("level"));
    // Unlike CQuest::Load, loading a level does not clear it first: the two scenes of the node
    // join the two already there, 2 + 2 = 4, and scenes with the same id are not merged.
    House().Load(node, false);
    EXPECT_EQ(House().EnumScenes(), 4u);
    // A null node is allowed and changes nothing.
    House().Load(nullptr, false);
    EXPECT_EQ(House().EnumScenes(), 4u);
}
