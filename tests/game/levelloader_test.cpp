/*
 * Checks how CGameQuest turns a quest description on disk into level objects. SetUp() writes the
 * same small properties/quest.xml for each test, which then asks for levels by id and looks at the
 * pointers it gets back: a repeated request must give the same object, a reload a new one, and an
 * unknown id or a missing file none.
 */
#include "game/levelloader.h"

#include "tests/core/logcapture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using bw::Identifier;
using game::CGameQuest;

// Three level elements and one of another name: the count of 3 expected below includes the level
// with the empty id, although a request for an empty id gives nothing.
const char* const Quest = R"(<?xml version="1.0" encoding="UTF-8"?>
<quest>
  <level id="one" s1="level script">
    <scene id="hall"/>
    <scene id="garden"/>
  </level>
  <other id="two"/>
  <level id="two"><scene id="cellar"/></level>
  <level id=""/>
</quest>
)";

class GameQuestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("properties");
        bwtest::WriteFile("properties/quest.xml", Quest);
    }

    bwtest::WorkingDir m_Dir;
};

TEST_F(GameQuestTest, LevelsAreBuiltOnceOnFirstRequest)
{
    // Captured from before the quest is made, so the load's lines are seen whichever call starts
    // the load.
    bwtest::LogCapture log;
    CGameQuest quest;
    qe::CLevel* one = quest.GetLevelById(Identifier("one"));
    EXPECT_TRUE(log.HasLine("app", 0, "CGameQuest::Load(): start"));
    EXPECT_TRUE(log.HasLine("app", 0, "CGameQuest::Load(): done"));
    EXPECT_EQ(quest.GetLevelCount(), 3);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->EnumScenes(), 2u);
    EXPECT_NE(one->GetSceneById(qe::ObjectId("garden")), nullptr);
    // The same object, not read again.
    EXPECT_EQ(quest.GetLevelById(Identifier("one")), one);
    EXPECT_EQ(one->EnumScenes(), 2u);
    // No such level, or an empty id: nothing, and no level object is used.
    EXPECT_EQ(quest.GetLevelById(Identifier("three")), nullptr);
    EXPECT_EQ(quest.GetLevelById(Identifier("")), nullptr);
    // An element named other comes first with the same id; the single scene shows that the level
    // was taken.
    qe::CLevel* two = quest.GetLevelById(Identifier("two"));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->EnumScenes(), 1u);
    EXPECT_NE(two, one);
}

TEST_F(GameQuestTest, ALevelHeldAcrossAReloadStaysWhole)
{
    CGameQuest quest;
    qe::LevelPtrT held(quest.GetLevelById(Identifier("one")));
    ASSERT_TRUE(held);
    quest.Load();
    EXPECT_EQ(held->GetId(), qe::ObjectId("one"));
    EXPECT_EQ(held->EnumScenes(), 2u);
    // The loader builds a new one.
    qe::CLevel* again = quest.GetLevelById(Identifier("one"));
    // held keeps the old level alive, so the new one cannot land on the same address and differing
    // pointers mean differing levels.
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, held.get());
}

TEST_F(GameQuestTest, WithoutTheDescriptionThereAreNoLevels)
{
    std::filesystem::remove("properties/quest.xml");
    bwtest::LogCapture log;
    CGameQuest quest;
    EXPECT_EQ(quest.GetLevelById(Identifier("one")), nullptr);
    EXPECT_EQ(quest.GetLevelCount(), 0);
}
} // namespace
