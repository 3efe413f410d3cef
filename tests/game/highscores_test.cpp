#include "game/highscores.h"

#include "core/settings.h"
#include "game/profiles.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace
{
using game::CProfile;
using game::CProfileManager;
using game::CRecordTable;

const bw::core::CSettingsGroup& Constants(bw::core::CSettings& settings, const char* xml)
{
    EXPECT_TRUE(settings.MergeXml(xml, std::strlen(xml), "constants"));
    return settings.GetChild("Constants");
}

class RecordTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Table.reset(new CRecordTable(Constants(
            m_Settings,
            R"(<?xml version="1.0"?><Constants><records_window def_player_name="Nobody"/></Constants>)")));
    }
    CProfile* Player(const wchar_t* name, const wchar_t* game)
    {
        CProfile* profile = m_Profiles.CreateProfile(name, false);
        profile->SetGameGUID(game);
        return profile;
    }
    // "name score" per entry, top down.
    std::vector<std::string> Table() const
    {
        std::vector<std::string> rows;
        for (const game::RecordInfo& record : m_Table->GetRecords())
            rows.push_back(std::string(record.Name.begin(), record.Name.end()) + " " +
                           std::to_string(record.Score));
        return rows;
    }

    bw::core::CSettings m_Settings;
    CProfileManager m_Profiles;
    std::unique_ptr<CRecordTable> m_Table;
};

TEST_F(RecordTableTest, TheDefaultNameComesFromTheConstants)
{
    EXPECT_EQ(m_Table->GetDefaultPlayerName(), L"Nobody");
    bw::core::CSettings empty;
    EXPECT_EQ(
        CRecordTable(Constants(empty, R"(<?xml version="1.0"?><Constants><records_window/></Constants>)"))
            .GetDefaultPlayerName(),
        L"Player");
    bw::core::CSettings none;
    EXPECT_EQ(CRecordTable(Constants(none, R"(<?xml version="1.0"?><Constants/>)")).GetDefaultPlayerName(),
              L"");
}

TEST_F(RecordTableTest, ScoresEnterByRankAndTheTableKeepsTen)
{
    // Nothing to beat before Clear.
    EXPECT_EQ(m_Table->AddRecord(*Player(L"A", L"ga"), 100), -1);
    EXPECT_TRUE(m_Table->GetRecords().empty());

    m_Table->Clear();
    EXPECT_EQ(m_Table->GetRecords().size(), 10u);
    EXPECT_EQ(m_Table->GetLastRecordPos(), -1);
    CProfile* a = Player(L"A", L"ga");
    CProfile* b = Player(L"B", L"gb");
    EXPECT_EQ(m_Table->AddRecord(*a, 100), 1);
    EXPECT_EQ(m_Table->GetRecords().size(), 10u);
    // Equal to another game's score: after it.
    EXPECT_EQ(m_Table->AddRecord(*b, 100), 2);
    EXPECT_EQ(m_Table->GetLastRecordPos(), 2);
    // A lower score for the same game beats the zeros: a further entry.
    EXPECT_EQ(m_Table->AddRecord(*a, 50), 3);
    // Higher than the game's first entry: that one takes the score and name.
    a->SetName(L"A2");
    EXPECT_EQ(m_Table->AddRecord(*a, 120), 1);
    EXPECT_EQ(Table(),
              (std::vector<std::string>{"A2 120", "B 100", "A 50", "Nobody 0", "Nobody 0", "Nobody 0",
                                        "Nobody 0", "Nobody 0", "Nobody 0", "Nobody 0"}));
    // A zero beats nothing.
    EXPECT_EQ(m_Table->AddRecord(*Player(L"C", L"gc"), 0), -1);
    EXPECT_EQ(m_Table->GetLastRecordPos(), 1);
    for (int i = 1; i <= 8; ++i)
        m_Table->AddRecord(*Player(L"X", (L"gx" + std::to_wstring(i)).c_str()), 10 * i);
    EXPECT_EQ(m_Table->GetRecords().size(), 10u);
    // 50 of another game goes after the equal 50; 10 drops out.
    EXPECT_EQ(Table(), (std::vector<std::string>{"A2 120", "B 100", "X 80", "X 70", "X 60", "A 50", "X 50",
                                                 "X 40", "X 30", "X 20"}));
    m_Table->Save();
    m_Table->Clear();
    EXPECT_EQ(Table().front(), "Nobody 0");
}

// New profiles share the empty game GUID, as do the entries of Clear: the
// result is the row where the score went, not the first row of that GUID.
TEST_F(RecordTableTest, TheResultIsTheRowWhereTheScoreWasStored)
{
    m_Table->Clear();
    EXPECT_EQ(m_Table->AddRecord(*Player(L"A", L""), 100), 1);
    EXPECT_EQ(m_Table->AddRecord(*Player(L"B", L""), 50), 2);
    EXPECT_EQ(m_Table->GetLastRecordPos(), 2);
    // The first entry of the GUID that it beats takes the score: B's 50.
    EXPECT_EQ(m_Table->AddRecord(*Player(L"C", L""), 70), 2);
    EXPECT_EQ(m_Table->AddRecord(*Player(L"D", L""), 60), 3);
    EXPECT_EQ(Table(), (std::vector<std::string>{"A 100", "C 70", "D 60", "Nobody 0", "Nobody 0", "Nobody 0",
                                                 "Nobody 0", "Nobody 0", "Nobody 0", "Nobody 0"}));
}

TEST_F(RecordTableTest, TheFolderIsCreated)
{
    bwtest::TempDir dir;
    m_Table->SetFolder(bwtest::Wide(dir.File("a/b")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("a/b")));
}
} // namespace
