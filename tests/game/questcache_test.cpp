// A damaged quest cache beside its XML, as a copy of a game may hold one: the
// start refuses it whole, the quest comes from the XML and the level plays.
#include "quest/quest.h"
#include "quest/questdata.h"
#include "tests/game/gameinprocess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using bwtest::SamplePlay;

enum Damage
{
    CutInHalf,
    EverySeventhByteChanged
};

std::string Damaged(const std::vector<uint8_t>& image, Damage damage)
{
    std::string bytes(image.begin(), image.end());
    if (damage == CutInHalf)
        return bytes.substr(0, bytes.size() / 2);
    for (size_t i = 6; i < bytes.size(); i += 7)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    return bytes;
}

class DamagedQuestCacheTest : public bwtest::GameInProcessTest, public ::testing::WithParamInterface<Damage>
{
};

TEST_P(DamagedQuestCacheTest, TheStartRefusesItAndTheLevelPlaysFromTheXml)
{
    const std::vector<uint8_t> fresh = qe::CompileQuestImage();
    ASSERT_GT(fresh.size(), 4u);
    bwtest::WriteFile(m_Folder.Game("properties/quest.bindump"), Damaged(fresh, GetParam()));
    StartToTheMenu();
    EXPECT_NE(Log().find("[quest][3]: properties/quest.bindump refused: quest compiled from "
                         "properties/quest.xml instead\n"),
              std::string::npos)
        << Log();
    EXPECT_EQ(Log().find("quest read from properties/quest.bindump"), std::string::npos) << Log();
    // The one level of the sample is the first record, and half of it is gone.
    if (GetParam() == CutInHalf)
    {
        EXPECT_NE(Log().find("[quest][3]: quest.bindump: level record at byte 4 does not fit the image\n"),
                  std::string::npos)
            << Log();
    }
    // The quest data hold the XML's level, record for record.
    qe::CQuestData& data = *qe::CQuestData::Instance();
    EXPECT_TRUE(data.IsCompiledFromXml());
    qe::LevelPtrT level(data.CreateLevel("sample_level"));
    ASSERT_TRUE(level);
    EXPECT_TRUE(qe::WriteQuestImage({level.get()}) == fresh);

    m_Play.DoubleClick(bwtest::kMenuPlay);
    Settle();
    EXPECT_TRUE(SamplePlay::Holds("qe_level", "quest.scene_id == 'hall' and quest.misses == 0"));
    FindEverything();
    EXPECT_TRUE(SamplePlay::Holds("main", "level_result.found == 6 and level_result.misses == 0"));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedQuestCacheTest,
                         ::testing::Values(CutInHalf, EverySeventhByteChanged));
} // namespace
