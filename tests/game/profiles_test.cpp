#include "game/profiles.h"

#include "core/atomicfile.h"
#include "core/textutils.h"
#include "tests/core/logcapture.h"
#include "tests/support/secondprocess.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using game::CProfile;
using game::CProfileManager;

std::vector<std::wstring> g_Selected;

void RecordSelection(const std::wstring& guid)
{
    g_Selected.push_back(guid);
}

// A manager over the saves folder, as the game starts one.
std::unique_ptr<CProfileManager> StartManager(const std::string& folder)
{
    std::unique_ptr<CProfileManager> manager(new CProfileManager);
    manager->SetOptionsSelector(&RecordSelection);
    manager->SetSavesFolder(bwtest::Wide(folder));
    manager->Load();
    return manager;
}

class ProfilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Selected.clear();
        m_Folder = m_Dir.File("saves");
    }
    std::unique_ptr<CProfileManager> Start() { return StartManager(m_Folder); }
    std::string File(const std::string& name) const { return m_Folder + "/" + name; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string GuidOf(CProfile* profile) const { return bw::misc::WideToUtf8(profile->GetGUID()); }

    bwtest::TempDir m_Dir;
    std::string m_Folder;
};

TEST_F(ProfilesTest, NamesWithMarkupAndNonAsciiTextRoundTripWithEverythingElse)
{
    // Wide text holds UTF-16 units: the emoji is a surrogate pair.
    const std::wstring names[] = {L"Ann & <Bob> \"Q\" 'x'", L"J\u00fcrgen \u65e5\u672c \xD83D\xDE00",
                                  L"plain"};
    std::string guids[3];
    {
        auto manager = Start();
        for (int i = 0; i < 3; ++i)
            guids[i] = GuidOf(manager->CreateProfile(names[i], false));
        CProfile* first = manager->GetProfile(0u);
        first->SetGameGUID(L"game-1");
        first->SetPointsCount(120);
        first->SetHintsCount(-3);
        first->SetThermometerPoints(7);
        first->SetAlphaThermometerPoints(8);
        first->SetHintsUseCount(9);
        first->SetHintsUseFlag(1);
        first->SetStep(L"\u00e9tape <1>");
        first->SetStepType(CProfile::GameStepTypeComics);
        first->SetLevelState(CProfile::LevelStateTypeInGame);
        first->SetVariableValue("a&b<c>\"", 5);
        first->SetVariableValue("zz", -2147483647 - 1);
        first->SetComicsStepAvailable("intro");
        first->SetLevelStepAvailable("lvl&1");
        first->GetAchievementsStats().RightClicksInSuccess = 11;
        first->GetAchievementsStats().HogTime = 44;
        first->GetAchievementsStats().AddEasyLevel("e1");
        first->GetAchievementsStats().AddHardLevel("h<1>");
        first->SetSaveGameType(CProfile::SaveGameTypeBonus);
        first->SetStep(L"bonus step");
        first->SetLevelState(CProfile::LevelStateTypeFinished);
        manager->SetCurrentProfile(names[1]);
        ASSERT_TRUE(manager->Save());
    }
    auto manager = Start();
    EXPECT_FALSE(manager->GetCorruptFlag());
    ASSERT_EQ(manager->EnumProfiles(), 3u);
    for (unsigned i = 0; i < 3; ++i)
    {
        EXPECT_EQ(manager->GetProfile(i)->GetName(), names[i]);
        EXPECT_EQ(GuidOf(manager->GetProfile(i)), guids[i]);
    }
    ASSERT_NE(manager->GetCurrentProfile(), nullptr);
    EXPECT_EQ(manager->GetCurrentProfile()->GetName(), names[1]);
    CProfile* first = manager->GetProfile(0u);
    EXPECT_EQ(first->GetGameGUID(), L"game-1");
    EXPECT_EQ(first->GetPointsCount(), 120);
    EXPECT_EQ(first->GetHintsCount(), -3);
    EXPECT_EQ(first->GetThermometerPoints(), 7);
    EXPECT_EQ(first->GetAlphaThermometerPoints(), 8);
    EXPECT_EQ(first->GetHintsUseCount(), 9);
    EXPECT_EQ(first->GetHintsUseFlag(), 1);
    EXPECT_EQ(first->GetStep(), L"\u00e9tape <1>");
    EXPECT_EQ(first->GetStepType(), CProfile::GameStepTypeComics);
    EXPECT_EQ(first->GetLevelState(), CProfile::LevelStateTypeInGame);
    EXPECT_EQ(first->GetVariableValue("a&b<c>\""), 5);
    EXPECT_EQ(first->GetVariableValue("zz"), -2147483647 - 1);
    EXPECT_EQ(first->GetVariableValue("never set"), 0);
    EXPECT_TRUE(first->IsComicsStepAvailable("intro"));
    EXPECT_FALSE(first->IsLevelStepAvailable("intro"));
    EXPECT_TRUE(first->IsLevelStepAvailable("lvl&1"));
    EXPECT_EQ(first->GetAchievementsStats().RightClicksInSuccess, 11);
    EXPECT_EQ(first->GetAchievementsStats().HogTime, 44);
    EXPECT_EQ(first->GetAchievementsStats().EnumEasyLevels(), 1u);
    EXPECT_EQ(first->GetAchievementsStats().HardLevels.count("h<1>"), 1u);
    const CProfile::SaveSlot& bonus = first->GetSlot(CProfile::SaveGameTypeBonus);
    EXPECT_TRUE(bonus.used);
    EXPECT_EQ(bonus.step, L"bonus step");
    EXPECT_EQ(bonus.levelState, CProfile::LevelStateTypeFinished);
    EXPECT_EQ(bonus.stepType, -1);
    // The load starts on the base slot.
    EXPECT_EQ(first->GetSaveGameType(), CProfile::SaveGameTypeBase);
}

TEST_F(ProfilesTest, TheListIsWrittenInItsDocumentedForm)
{
    auto manager = Start();
    CProfile* profile = manager->CreateProfile(L"A", true);
    profile->SetSaveGameType(CProfile::SaveGameTypeBonus);
    profile->SetVariableValue("v", 3);
    profile->SetLevelStepAvailable("l1");
    profile->SetComicsStepAvailable("c1");
    ASSERT_TRUE(manager->Save());
    const std::string guid = GuidOf(profile);
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Profiles current_profile_name=\"A\" >\n"
        "<profile name=\"A\" guid=\"" +
        guid +
        "\" save_game_CRC=\"-1\" game_guid=\"\" step=\"\" points_count=\"0\" "
        "hints_count=\"0\" thermometer_points=\"0\" alpha_thermometer_points=\"0\" step_type=\"-1\" "
        "level_state=\"0\" "
        "hints_use_count=\"0\" hints_use_flag=\"0\" >\n"
        "<aditional_levels_info index=\"1\" step=\"\" level_state=\"0\" step_type=\"-1\" "
        "save_game_CRC=\"-1\" />\n"
        "<var name=\"v\" value=\"3\" />\n"
        "<step id=\"c1\" type=\"comics\" />\n"
        "<step id=\"l1\" type=\"level\" />\n"
        "<ach_stats right_clicks=\"0\" hog_objects=\"0\" game_time=\"0\" hog_time=\"0\" >\n"
        "<easy />\n"
        "<hard />\n"
        "</ach_stats>\n"
        "</profile>\n"
        "</Profiles>\n";
    const std::string text = bwtest::ReadFile(File("saves.xml"));
    EXPECT_EQ(text, expected);
    int32_t crc = 0;
    ASSERT_TRUE(bw::misc::CalcFileCRC(bwtest::Wide(File("saves.xml")), crc));
    EXPECT_EQ(bwtest::ReadFile(File("saves.xml.crc")), std::to_string(crc));
    // Nothing else is left behind, and nobody else may write the files.
    EXPECT_EQ(Names(), (std::vector<std::string>{"saves.xml", "saves.xml.crc"}));
    struct stat info;
    ASSERT_EQ(stat(File("saves.xml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0002, 0u);
    // A GUID is 32 hexadecimal digits, whatever its parts' values.
    EXPECT_EQ(guid.size(), 32u);
}

TEST_F(ProfilesTest, ACorruptListOrCompanionIsRefusedBeforeAnyParseAndNoSaveIsDeleted)
{
    {
        auto manager = Start();
        manager->CreateProfile(L"A", true);
        ASSERT_TRUE(manager->Save());
    }
    const std::string xml = bwtest::ReadFile(File("saves.xml"));
    const std::string crc = bwtest::ReadFile(File("saves.xml.crc"));
    bwtest::WriteFile(File("x.sav"), "save");
    bwtest::WriteFile(File("x_bonus.sav"), "bonus");
    bwtest::WriteFile(File("notes.savings"), "kept");
    bwtest::WriteFile(File("options.xml"), "<Options/>");

    const struct
    {
        const char* what;
        std::string xml;
        std::string crc; // empty: no companion
    } cases[] = {
        {"one flipped byte", std::string(xml).replace(xml.find("A\""), 1, "B"), crc},
        {"a cut list", xml.substr(0, xml.size() / 2), crc},
        {"another companion", xml, "12345"},
        {"no companion", xml, ""},
        {"a companion that is no number", xml, "garbage"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        bwtest::WriteFile(File("saves.xml"), c.xml);
        std::filesystem::remove(File("saves.xml.crc"));
        if (!c.crc.empty())
            bwtest::WriteFile(File("saves.xml.crc"), c.crc);
        bwtest::LogCapture log;
        auto manager = Start();
        EXPECT_TRUE(manager->GetCorruptFlag());
        EXPECT_EQ(manager->EnumProfiles(), 0u);
        EXPECT_NE(log.Text().find("does not match its CRC"), std::string::npos);
        std::vector<std::string> expected{"notes.savings", "options.xml", "saves.xml", "x.sav",
                                          "x_bonus.sav"};
        if (!c.crc.empty())
            expected.insert(expected.begin() + 3, "saves.xml.crc");
        EXPECT_EQ(Names(), expected);
    }
}

TEST_F(ProfilesTest, AFirstStartReadsNothingAndDeletesNothing)
{
    std::filesystem::create_directories(m_Folder);
    bwtest::WriteFile(File("old.sav"), "save");
    auto manager = Start();
    EXPECT_FALSE(manager->GetCorruptFlag());
    EXPECT_EQ(manager->EnumProfiles(), 0u);
    EXPECT_EQ(manager->GetCurrentProfile(), nullptr);
    EXPECT_EQ(Names(), std::vector<std::string>{"old.sav"});
}

// A manager that was given no saves folder (the scripts disabled saving)
// writes nothing, not even into the current folder.
TEST_F(ProfilesTest, WithoutASavesFolderNothingIsWritten)
{
    bwtest::LogCapture log;
    std::filesystem::create_directories(m_Folder);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_Folder);
    CProfileManager manager;
    manager.SetOptionsSelector(nullptr);
    manager.CreateProfile(L"Player", true);
    EXPECT_FALSE(manager.Save());
    std::filesystem::current_path(previous);
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(log.HasLine("game", 3, "the profiles are not saved: there is no saves folder")) << log.Text();
}

// A second process saves a second profile in the folder and ends just before
// the commit that the hook counts to (exit code 0); 1 when the save finished.
int g_StopAt = -1;
int g_Commits = 0;

void StopAtCommit(const std::string&)
{
    if (g_Commits++ == g_StopAt)
        _exit(0);
}

int StoppedSaveInChild(const std::vector<std::string>& arguments)
{
    g_StopAt = std::stoi(arguments.at(1));
    bw::core::CAtomicFile::SetCommitHook(&StopAtCommit);
    auto manager = StartManager(arguments.at(0));
    manager->CreateProfile(L"second", true);
    manager->Save();
    _exit(1);
}
const bool g_StoppedSave = bwtest::RegisterChildAction("stopped-profiles-save", &StoppedSaveInChild);

TEST_F(ProfilesTest, ASaveStoppedAtAnyWriteLosesNoEarlierSave)
{
    {
        auto manager = Start();
        manager->CreateProfile(L"first", true);
        ASSERT_TRUE(manager->Save());
    }
    const std::string before = bwtest::ReadFile(File("saves.xml"));
    bwtest::WriteFile(File("game.sav"), "the game");
    for (int stop = 0; stop <= 3; ++stop)
    {
        SCOPED_TRACE("stopped before commit " + std::to_string(stop));
        bwtest::WriteFile(File("saves.xml"), before);
        int32_t crc = 0;
        ASSERT_TRUE(bw::misc::CalcFileCRC(bwtest::Wide(File("saves.xml")), crc));
        bwtest::WriteFile(File("saves.xml.crc"), std::to_string(crc));
        std::filesystem::remove(File("saves.xml.crc.new"));

        const int exitCode = bwtest::RunChild("stopped-profiles-save", {m_Folder, std::to_string(stop)});
        ASSERT_TRUE(exitCode == 0 || exitCode == 1) << exitCode;
        EXPECT_EQ(exitCode == 1, stop == 3);

        auto manager = Start();
        EXPECT_FALSE(manager->GetCorruptFlag());
        // Stopped before the list was replaced: the first profile alone;
        // after: both.
        const unsigned expected = stop == 0 || stop == 1 ? 1u : 2u;
        EXPECT_EQ(manager->EnumProfiles(), expected);
        EXPECT_EQ(manager->GetProfile(0u)->GetName(), L"first");
        EXPECT_EQ(bwtest::ReadFile(File("game.sav")), "the game");
    }
}

TEST_F(ProfilesTest, NamesMatchWithoutRegardToCase)
{
    auto manager = Start();
    manager->CreateProfile(L"Anna", false);
    manager->CreateProfile(L"Bert", false);
    ASSERT_NE(manager->GetProfile(L"anna"), nullptr);
    EXPECT_EQ(manager->GetProfile(L"anna")->GetName(), L"Anna");
    EXPECT_EQ(manager->GetProfile(L"ann"), nullptr);

    manager->SetCurrentProfile(L"ANNA");
    ASSERT_EQ(manager->GetCurrentProfile(), manager->GetProfile(0u));
    EXPECT_EQ(g_Selected, std::vector<std::wstring>{manager->GetProfile(0u)->GetGUID()});
    // An unknown name falls back to the first profile without switching the
    // options.
    manager->SetCurrentProfile(L"Nobody");
    EXPECT_EQ(manager->GetCurrentProfile(), manager->GetProfile(0u));
    EXPECT_EQ(g_Selected.size(), 1u);

    manager->Rename(L"bert", L"Berta");
    EXPECT_EQ(manager->GetProfile(1u)->GetName(), L"Berta");
    manager->SetCurrentProfile(5u);
    EXPECT_EQ(manager->GetCurrentProfile(), manager->GetProfile(0u));
    manager->SetCurrentProfile(1u);
    EXPECT_EQ(manager->GetCurrentProfile()->GetName(), L"Berta");
    manager->DeleteProfile(L"BERTA");
    EXPECT_EQ(manager->EnumProfiles(), 1u);
    EXPECT_EQ(manager->GetCurrentProfile(), nullptr);
}

TEST_F(ProfilesTest, DeletingAProfileRemovesBothItsSaveFilesAndNothingElse)
{
    auto manager = Start();
    CProfile* gone = manager->CreateProfile(L"Gone", false);
    CProfile* kept = manager->CreateProfile(L"Kept", true);
    const std::string goneGuid = GuidOf(gone);
    const std::string keptGuid = GuidOf(kept);
    for (const std::string& guid : {goneGuid, keptGuid})
    {
        bwtest::WriteFile(File(guid + ".sav"), "base");
        bwtest::WriteFile(File(guid + "_bonus.sav"), "bonus");
    }
    bwtest::WriteFile(File(goneGuid + ".txt"), "not a save");
    manager->DeleteProfile(L"gone");
    EXPECT_EQ(manager->EnumProfiles(), 1u);
    EXPECT_EQ(manager->GetCurrentProfile(), kept);
    std::vector<std::string> expected{goneGuid + ".txt", keptGuid + ".sav", keptGuid + "_bonus.sav"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
}

TEST_F(ProfilesTest, AGuidFromTheListThatIsNoFileNameDeletesNothing)
{
    std::filesystem::create_directories(m_Dir.File("other"));
    bwtest::WriteFile(m_Dir.File("other.sav"), "outside");
    std::filesystem::create_directories(m_Folder);
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profiles current_profile_name=\"\" >\n"
        "<profile name=\"Evil\" guid=\"../other\" />\n</Profiles>\n";
    bwtest::WriteFile(File("saves.xml"), xml);
    int32_t crc = 0;
    ASSERT_TRUE(bw::misc::CalcFileCRC(bwtest::Wide(File("saves.xml")), crc));
    bwtest::WriteFile(File("saves.xml.crc"), std::to_string(crc));
    auto manager = Start();
    ASSERT_EQ(manager->EnumProfiles(), 1u);
    manager->DeleteProfile(L"Evil");
    EXPECT_EQ(manager->EnumProfiles(), 0u);
    EXPECT_EQ(bwtest::ReadFile(m_Dir.File("other.sav")), "outside");
}

TEST_F(ProfilesTest, SaveFileCrcsAreCheckedAndRecordedPerSlot)
{
    auto manager = Start();
    CProfile* profile = manager->CreateProfile(L"P", true);
    const std::string base = File(GuidOf(profile) + ".sav");
    EXPECT_EQ(profile->GetSaveFileName(),
              bw::misc::AppendPath(bwtest::Wide(m_Folder), profile->GetGUID() + L".sav"));
    // No file and no CRC yet: both -1.
    EXPECT_TRUE(profile->CheckSaveFileCRC());
    bwtest::WriteFile(base, "abc");
    EXPECT_FALSE(profile->CheckSaveFileCRC());
    profile->UpdateSaveFileCRC();
    EXPECT_TRUE(profile->CheckSaveFileCRC());
    EXPECT_EQ(profile->GetSlot(CProfile::SaveGameTypeBase).saveCrc, -899311408);
    bwtest::WriteFile(base, "abd");
    EXPECT_FALSE(profile->CheckSaveFileCRC());

    profile->SetSaveGameType(CProfile::SaveGameTypeBonus);
    EXPECT_EQ(profile->GetSaveFileName(),
              bw::misc::AppendPath(bwtest::Wide(m_Folder), profile->GetGUID() + L"_bonus.sav"));
    EXPECT_TRUE(profile->CheckSaveFileCRC());
    profile->SetSaveGameType(7);
    EXPECT_EQ(profile->GetSaveGameType(), CProfile::SaveGameTypeBonus);

    // The CRC's "%d" text reads back as written.
    profile->SetSaveGameType(CProfile::SaveGameTypeBase);
    profile->UpdateSaveFileCRC();
    const int32_t crc = profile->GetSlot(CProfile::SaveGameTypeBase).saveCrc;
    ASSERT_TRUE(manager->Save());
    auto again = Start();
    EXPECT_EQ(again->GetProfile(0u)->GetSlot(CProfile::SaveGameTypeBase).saveCrc, crc);
    EXPECT_TRUE(again->GetProfile(0u)->CheckSaveFileCRC());
}

TEST_F(ProfilesTest, ElementsAreReadAsTheyCome)
{
    std::filesystem::create_directories(m_Folder);
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profiles current_profile_name=\"two\">\n"
        "<profile name=\"one\" guid=\"g1\" points_count=\"\" hints_count=\"12abc\" "
        "save_game_CRC=\"3395655888\">\n"
        "<var name=\"x\" value=\"1\"/><var name=\"x\" value=\"2\"/>\n"
        "<step id=\"s\" type=\"Comics\"/>\n"
        "<aditional_levels_info index=\"2\" step=\"ignored\"/>\n"
        "<aditional_levels_info index=\"1\" step=\"b\" save_game_CRC=\"-5\"/>\n"
        "<ach_stats game_time=\"9\"><easy><anything id=\"e\"/></easy></ach_stats>\n"
        "</profile>\n"
        "<other name=\"not a profile\"/>\n"
        "<profile name=\"two\"/>\n"
        "</Profiles>\n";
    bwtest::WriteFile(File("saves.xml"), xml);
    int32_t crc = 0;
    ASSERT_TRUE(bw::misc::CalcFileCRC(bwtest::Wide(File("saves.xml")), crc));
    bwtest::WriteFile(File("saves.xml.crc"), std::to_string(crc));
    auto manager = Start();
    ASSERT_EQ(manager->EnumProfiles(), 2u);
    CProfile* one = manager->GetProfile(0u);
    EXPECT_EQ(one->GetGUID(), L"g1");
    EXPECT_EQ(one->GetPointsCount(), 0);
    EXPECT_EQ(one->GetHintsCount(), 12);
    EXPECT_EQ(one->GetSlot(0).saveCrc, static_cast<int32_t>(3395655888u));
    EXPECT_EQ(one->GetVariableValue("x"), 2);
    EXPECT_TRUE(one->IsLevelStepAvailable("s"));
    EXPECT_FALSE(one->IsComicsStepAvailable("s"));
    EXPECT_EQ(one->GetSlot(1).step, L"b");
    EXPECT_EQ(one->GetSlot(1).saveCrc, -5);
    EXPECT_TRUE(one->GetSlot(1).used);
    EXPECT_EQ(one->GetAchievementsStats().GameTime, 9);
    EXPECT_EQ(one->GetAchievementsStats().EasyLevels.count("e"), 1u);
    EXPECT_EQ(manager->GetCurrentProfile(), manager->GetProfile(1u));
    // A profile without a GUID keeps the fresh one it was made with.
    EXPECT_EQ(manager->GetProfile(1u)->GetGUID().size(), 32u);
}

TEST_F(ProfilesTest, AMalformedListWithAMatchingCrcIsReadAsFarAsItGoes)
{
    std::filesystem::create_directories(m_Folder);
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profiles current_profile_name=\"a\">\n"
        "<profile name=\"a\" points_count=\"99999999999\"/>\n<profile name=\"b\" <<<";
    bwtest::WriteFile(File("saves.xml"), xml);
    int32_t crc = 0;
    ASSERT_TRUE(bw::misc::CalcFileCRC(bwtest::Wide(File("saves.xml")), crc));
    bwtest::WriteFile(File("saves.xml.crc"), std::to_string(crc));
    bwtest::LogCapture log;
    auto manager = Start();
    EXPECT_FALSE(manager->GetCorruptFlag());
    EXPECT_NE(log.Text().find("CSettings::LoadXml failed"), std::string::npos);
    ASSERT_GE(manager->EnumProfiles(), 1u);
    // Numbers out of range saturate.
    EXPECT_EQ(manager->GetProfile(0u)->GetPointsCount(), 2147483647);
}
} // namespace
