/*
 * Drives CProfileManager against real files in a temporary folder, checking what a list of
 * profiles becomes on disk and what a later start reads back from it. Most tests follow one path:
 * a manager is started over the saves folder, profiles are made or changed, Save writes saves.xml
 * and its CRC companion, and a second manager loads the result. Others plant a damaged, hostile or
 * oddly written list first, then check the profiles read, the name the refused list is kept under
 * and the lines logged. The fixture owns the folder and the helpers, while the option switches of
 * a started manager land in one file-wide vector that is cleared before each test.
 */
#include "game/profiles.h"

#include "core/crc.h"
#include "core/fsutils.h"
#include "core/textconvert.h"
#include "tests/core/logcapture.h"
#include "tests/game/savewalker.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace
{
using game::CProfile;
using game::CProfileManager;

// GUIDs handed to the options selector, oldest first. It stands outside the fixture because the
// selector is passed as a plain function, which has no test object to write to.
std::vector<std::wstring> g_Selected;

void RecordSelection(const std::wstring& guid)
{
    g_Selected.push_back(guid);
}

// Gives each test its own saves folder inside a fresh temporary one. GoogleTest builds a new
// fixture per test, so no file carries over from one test to the next.
class ProfilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Selected.clear();
        // Only the path is settled here. Tests that put files in place before a manager has run
        // call create_directories themselves.
        m_Folder = m_Dir.File("saves");
    }
    // A manager over the test's saves folder, as the game starts one.
    std::unique_ptr<CProfileManager> Start()
    {
        // The selector and the folder are set before Load, because Load needs the folder to find
        // the list. The returned manager belongs to the caller, and destroying it ends that run of
        // the game.
        std::unique_ptr<CProfileManager> manager(new CProfileManager);
        manager->SetOptionsSelector(&RecordSelection);
        manager->SetSavesFolder(bwtest::Wide(m_Folder));
        manager->Load();
        return manager;
    }
    std::string File(const std::string& name) const { return m_Folder + "/" + name; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // Lists one level only, and sub-folders count as names too. directory_iterator throws if
        // the folder does not exist.
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified, so the names are sorted to let tests compare them with a
        // fixed vector.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Narrow text, because the tests build file names such as GUID + ".sav" from it.
    std::string GuidOf(CProfile* profile) const { return bw::misc::WideToUtf8(profile->GetGUID()); }
    // A list with its matching companion, as a save writes them.
    void WriteList(const std::string& xml)
    {
        // Needed because tests call this before any manager has been started.
        std::filesystem::create_directories(m_Folder);
        bwtest::WriteFile(File("saves.xml"), xml);
        int32_t crc = 0;
        // The CRC is taken from the file on disk, so the companion matches whatever bytes were
        // written. A failing ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(bw::misc::CalcFileCRC(bwtest::Wide(File("saves.xml")), crc));
        bwtest::WriteFile(File("saves.xml.crc"), std::to_string(crc));
    }

    // A warning naming a file of the saves folder: the folder, a separator
    // (of either kind: the folder is joined as the engine joins paths), then
    // the text from the file's name on.
    bool HasListLine(const bwtest::LogCapture& log, const std::string& text) const
    {
        // The level is fixed at 2, so a line logged at any other level is not found.
        const std::string head = "[game][2]: " + m_Folder;
        std::istringstream lines(log.Text());
        for (std::string line; std::getline(lines, line);)
        {
            const size_t at = line.find(head);
            // The length is compared first: compare throws std::out_of_range when its start lies
            // past the end of the line. The + 1 steps over the single separator without looking at
            // it, and equal lengths mean nothing may follow the text.
            if (at != std::string::npos && line.size() == at + head.size() + 1 + text.size() &&
                line.compare(at + head.size() + 1, std::string::npos, text) == 0)
                return true;
        }
        return false;
    }

    bwtest::TempDir m_Dir;
    std::string m_Folder;
};

// Saves three profiles with awkward names and one full set of values, then reads them with a
// second manager, so each value checked has passed through the file.
TEST_F(ProfilesTest, NamesWithMarkupAndNonAsciiTextRoundTripWithEverythingElse)
{
    // Wide text holds UTF-16 units: the emoji is a surrogate pair.
    std::wstring controls = L"tab\tline\nreturn\r";
    // Adds the characters 0x01 to 0x1F, so tab, line feed and carriage return occur a second time.
    // XML 1.0 forbids most of these as plain characters, and parsers normalise the line breaks, so
    // the names survive only if the writer and the reader agree on an escape.
    for (wchar_t c = 1; c < 0x20; ++c)
        controls += c;
    // 0x7F and two characters from the range 0x80 to 0x9F cover the controls above plain ASCII
    // text.
    controls += L"\x7f\x85\x9f end";
    const std::wstring names[] = {L"Ann & <Bob> \"Q\" 'x'", L"J\u00fcrgen \u65e5\u672c \xD83D\xDE00",
                                  controls};
    // Declared outside the block so that the GUIDs outlive the first manager and can be compared
    // with those read back.
    std::string guids[3];
    {
        auto manager = Start();
        for (int i = 0; i < 3; ++i)
            guids[i] = GuidOf(manager->CreateProfile(names[i], false));
        // The u suffix selects the overload that takes an index. A plain 0 could also be taken as
        // a null pointer for the overload that takes a name.
        CProfile* first = manager->GetProfile(0u);
        first->SetGameGUID(L"game-1");
        first->SetPointsCount(120);
        // A negative count has to come back unchanged, not clamped to zero.
        first->SetHintsCount(-3);
        first->SetThermometerPoints(7);
        first->SetAlphaThermometerPoints(8);
        first->SetHintsUseCount(9);
        first->SetHintsUseFlag(1);
        // Step, step type and level state belong to the selected slot, which is still the base one
        // here.
        first->SetStep(L"\u00e9tape <1>");
        first->SetStepType(CProfile::GameStepTypeComics);
        first->SetLevelState(CProfile::LevelStateTypeInGame);
        first->SetVariableValue("a&b<c>\"", 5);
        // The smallest 32-bit integer. It is written as a subtraction because 2147483648 does not
        // fit an int, so negating that literal would not give an int.
        first->SetVariableValue("zz", -2147483647 - 1);
        first->SetComicsStepAvailable("intro");
        first->SetLevelStepAvailable("lvl&1");
        first->GetAchievementsStats().RightClicksInSuccess = 11;
        first->GetAchievementsStats().HogTime = 44;
        first->GetAchievementsStats().AddEasyLevel("e1");
        first->GetAchievementsStats().AddHardLevel("h<1>");
        // From here on the step and level state go to the bonus slot. The base slot has to keep
        // its own values, and the checks after the reload tell the two apart.
        first->SetSaveGameType(CProfile::SaveGameTypeBonus);
        first->SetStep(L"bonus step");
        first->SetLevelState(CProfile::LevelStateTypeFinished);
        // Each profile was created with false, so this call is what makes the third one current
        // and gives the list a name to record.
        manager->SetCurrentProfile(names[2]);
        ASSERT_TRUE(manager->Save());
    }
    auto manager = Start();
    EXPECT_FALSE(manager->GetCorruptFlag());
    // ASSERT, because the loop below would otherwise ask for profiles that are not there.
    ASSERT_EQ(manager->EnumProfiles(), 3u);
    for (unsigned i = 0; i < 3; ++i)
    {
        // Profiles come back in the order they were created, so an index means the same profile
        // before and after a save.
        EXPECT_EQ(manager->GetProfile(i)->GetName(), names[i]);
        EXPECT_EQ(GuidOf(manager->GetProfile(i)), guids[i]);
    }
    ASSERT_NE(manager->GetCurrentProfile(), nullptr);
    EXPECT_EQ(manager->GetCurrentProfile()->GetName(), names[2]);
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
    // A variable that was never set reads as 0, the same as one set to 0.
    EXPECT_EQ(first->GetVariableValue("never set"), 0);
    EXPECT_TRUE(first->IsComicsStepAvailable("intro"));
    // Comics steps and level steps are separate sets: "intro" was made available as a comics step
    // only.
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
    // The bonus slot's step type was never set, and -1 stands for that. The base slot's type did
    // not leak into it.
    EXPECT_EQ(bonus.stepType, -1);
    // The load starts on the base slot.
    EXPECT_EQ(first->GetSaveGameType(), CProfile::SaveGameTypeBase);
}

// Pins the file byte for byte, including attribute order, spaces and line breaks. A change to the
// writer that alters the text fails here even if the reader still copes with it.
TEST_F(ProfilesTest, TheListIsWrittenInItsDocumentedForm)
{
    auto manager = Start();
    CProfile* profile = manager->CreateProfile(L"A", true);
    // Selecting the bonus slot without setting anything in it is enough to get an
    // aditional_levels_info element, filled with defaults, in the expected text.
    profile->SetSaveGameType(CProfile::SaveGameTypeBonus);
    profile->SetVariableValue("v", 3);
    // The level step is added before the comics step, yet the expected text has comics first: the
    // order in the file does not follow the order of the calls.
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
    // The companion holds the CRC as signed decimal text and nothing else, not even a line break.
    EXPECT_EQ(bwtest::ReadFile(File("saves.xml.crc")), std::to_string(crc));
    // Nothing else is left behind, and nobody else may write the files.
    EXPECT_EQ(Names(), (std::vector<std::string>{"saves.xml", "saves.xml.crc"}));
    struct stat info;
    ASSERT_EQ(stat(File("saves.xml").c_str(), &info), 0);
    // 0002 is the POSIX permission bit that lets users other than the owner and the group write
    // the file.
    EXPECT_EQ(info.st_mode & 0002, 0u);
    // A GUID is 32 hexadecimal digits, whatever its parts' values.
    EXPECT_EQ(guid.size(), 32u);
}

// Each refusal keeps its files under the next free name; no save and no
// later refusal touches them, and the saved games stay.
TEST_F(ProfilesTest, ARefusedListIsKeptUnderANameThatSaysSoAndNothingReplacesIt)
{
    {
        // This run only produces a good list and companion, from which the cases below derive
        // their damaged versions.
        auto manager = Start();
        manager->CreateProfile(L"A", true);
        ASSERT_TRUE(manager->Save());
    }
    const std::string xml = bwtest::ReadFile(File("saves.xml"));
    const std::string crc = bwtest::ReadFile(File("saves.xml.crc"));
    // Saved games and options that no list mentions. They have to be unchanged after each refusal
    // and each save.
    bwtest::WriteFile(File("x.sav"), "save");
    bwtest::WriteFile(File("x_bonus.sav"), "bonus");
    bwtest::WriteFile(File("options.xml"), "<Options/>");

    // The order of the cases matters. The refused files pile up in one folder, so the expected
    // suffix rises by one with each case. The flipped byte is the A of current_profile_name, the
    // first place where A stands before a quote.
    const struct
    {
        const char* what;
        const char* kept; // the name the list (or its companion) is kept as
        std::string xml;  // "-": no list
        std::string crc;  // empty: no companion
    } cases[] = {
        {"one flipped byte", "saves.xml.refused", std::string(xml).replace(xml.find("A\""), 1, "B"), crc},
        {"a cut list", "saves.xml.refused-2", xml.substr(0, xml.size() / 2), crc},
        {"another companion", "saves.xml.refused-3", xml, "12345"},
        {"no companion", "saves.xml.refused-4", xml, ""},
        {"a companion that is no number", "saves.xml.refused-5", xml, "garbage"},
        {"a companion without its list", "saves.xml.refused-6.crc", "-", crc},
    };
    // Each refused file so far with the content it must still have. The whole map is checked again
    // after each case, which shows that later refusals and saves leave earlier ones alone.
    std::map<std::string, std::string> kept;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears away the good list that the previous case saved, while the refused files stay.
        std::filesystem::remove(File("saves.xml"));
        std::filesystem::remove(File("saves.xml.crc"));
        if (c.xml != "-")
            bwtest::WriteFile(File("saves.xml"), c.xml);
        if (!c.crc.empty())
            bwtest::WriteFile(File("saves.xml.crc"), c.crc);
        // The name of the kept pair without ".crc". For "saves.xml.refused-6.crc" this gives
        // "saves.xml.refused-6". For "saves.xml.refused" rfind finds nothing and returns npos, so
        // substr keeps the whole name.
        const std::string set = std::string(c.kept).substr(0, std::string(c.kept).rfind(".crc"));
        {
            bwtest::LogCapture log;
            auto manager = Start();
            EXPECT_TRUE(manager->GetCorruptFlag());
            EXPECT_EQ(manager->EnumProfiles(), 0u);
            // Normally this is the list's new name. When only a companion was there, it is the
            // companion's.
            EXPECT_EQ(manager->GetRefusedFileName(), bwtest::Wide(File(c.kept)));
            EXPECT_NE(log.Text().find("does not match its CRC"), std::string::npos);
            if (c.xml != "-")
            {
                EXPECT_TRUE(log.HasLine(
                    "game", 2, "The refused \"" + File("saves.xml") + "\" is kept as \"" + File(set) + "\""))
                    << log.Text();
                kept[set] = c.xml;
            }
            // A companion moves under the same number as its list, so a kept pair can still be
            // matched up.
            if (!c.crc.empty())
                kept[set + ".crc"] = c.crc;
            // The game goes on with a new profile.
            manager->CreateProfile(L"New", true);
            EXPECT_TRUE(manager->Save());
        }
        // A separate start after the save: the new list has to read cleanly although refused ones
        // lie beside it.
        auto manager = Start();
        EXPECT_FALSE(manager->GetCorruptFlag());
        ASSERT_EQ(manager->EnumProfiles(), 1u);
        EXPECT_EQ(manager->GetProfile(0u)->GetName(), L"New");
        for (const auto& file : kept)
            EXPECT_EQ(bwtest::ReadFile(File(file.first)), file.second) << file.first;
        EXPECT_EQ(bwtest::ReadFile(File("x.sav")), "save");
        EXPECT_EQ(bwtest::ReadFile(File("x_bonus.sav")), "bonus");
        EXPECT_EQ(bwtest::ReadFile(File("options.xml")), "<Options/>");
    }
    // The five are saves.xml, its companion, x.sav, x_bonus.sav and options.xml. Four cases keep
    // two files and two keep one, so kept holds 10 entries and the folder 15 names.
    EXPECT_EQ(Names().size(), kept.size() + 5);
}

// A list that matches its CRC but is no list of profiles, or that cannot be
// read at all, is refused as a mismatch is: moved aside, never replaced by
// the fresh list the next save writes.
TEST_F(ProfilesTest, AMatchingListThatIsNoListOfProfilesIsRefusedAndKept)
{
    // WriteList gives each of these texts a matching companion, so the content alone has to cause
    // the refusal.
    const struct
    {
        const char* what;
        std::string xml; // empty: a folder in the list's place
        const char* line;
    } cases[] = {
        {"a cut list", "<?xml version=\"1.0\"?>\n<Profiles current_profile_name=\"A\">\n<profile name=",
         "matches its CRC but is no list of profiles: no profile is read"},
        {"no XML", "progress of a player", "matches its CRC but is no list of profiles: no profile is read"},
        {"another document", "<?xml version=\"1.0\"?>\n<Options/>\n",
         "matches its CRC but is no list of profiles: no profile is read"},
        {"a folder", "", "cannot be read (it is a folder): no profile is read"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starting from an empty folder each time keeps the expected name at the plain
        // "saves.xml.refused", with no number.
        std::filesystem::remove_all(m_Folder);
        if (c.xml.empty())
            std::filesystem::create_directories(File("saves.xml"));
        else
            WriteList(c.xml);
        {
            bwtest::LogCapture log;
            auto manager = Start();
            EXPECT_TRUE(manager->GetCorruptFlag());
            EXPECT_EQ(manager->EnumProfiles(), 0u);
            EXPECT_EQ(manager->GetRefusedFileName(), bwtest::Wide(File("saves.xml.refused")));
            EXPECT_TRUE(log.HasLine("game", 3, "\"" + File("saves.xml") + "\" " + c.line)) << log.Text();
            // The log must give the real reason: a list with a matching CRC may not be reported as
            // a mismatch.
            EXPECT_EQ(log.Text().find("does not match its CRC"), std::string::npos) << log.Text();
            manager->CreateProfile(L"New", true);
            EXPECT_TRUE(manager->Save());
        }
        if (!c.xml.empty())
        {
            EXPECT_EQ(bwtest::ReadFile(File("saves.xml.refused")), c.xml);
            // The companion moves along with the list even though it was correct. Left behind, it
            // would stand beside a list it does not describe.
            EXPECT_TRUE(std::filesystem::exists(File("saves.xml.refused.crc")));
        }
        else
            EXPECT_TRUE(std::filesystem::is_directory(File("saves.xml.refused")));
        // The fresh list has to load normally, also where a folder had stood in its place.
        auto manager = Start();
        EXPECT_FALSE(manager->GetCorruptFlag());
        ASSERT_EQ(manager->EnumProfiles(), 1u);
        EXPECT_EQ(manager->GetProfile(0u)->GetName(), L"New");
    }
}

// A list that went bad after it was read is not replaced by the next save:
// the save moves it aside first.
TEST_F(ProfilesTest, ASaveMovesAListItWouldRefuseAsideBeforeWriting)
{
    auto manager = Start();
    manager->CreateProfile(L"A", true);
    ASSERT_TRUE(manager->Save());
    // Only the list is overwritten. The companion from the first save stays, so the two no longer
    // match when the next Save looks at them.
    bwtest::WriteFile(File("saves.xml"), "damaged");
    EXPECT_TRUE(manager->Save());
    // The corrupt flag is raised by Save as well as by Load, so it can change while the game runs.
    EXPECT_TRUE(manager->GetCorruptFlag());
    EXPECT_EQ(manager->GetRefusedFileName(), bwtest::Wide(File("saves.xml.refused")));
    EXPECT_EQ(bwtest::ReadFile(File("saves.xml.refused")), "damaged");
    EXPECT_EQ(Names(), (std::vector<std::string>{"saves.xml", "saves.xml.crc", "saves.xml.refused",
                                                 "saves.xml.refused.crc"}));
    // The new list holds the profile that was in memory, so the damage on disk costs no progress.
    EXPECT_EQ(Start()->EnumProfiles(), 1u);
}

// A missing list is a first start and not a corrupt one, and a saved game without a profile is
// left where it is.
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
    // Making the test's folder current means that a file written under a bare relative name would
    // show up in Names.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_Folder);
    CProfileManager manager;
    // A null selector is accepted, even though the next line makes a profile current.
    manager.SetOptionsSelector(nullptr);
    manager.CreateProfile(L"Player", true);
    EXPECT_FALSE(manager.Save());
    EXPECT_EQ(manager.GetCurrentProfile()->GetSaveFileName(), L"");
    // Restored before the folder is examined. The checks since the switch are EXPECTs because a
    // failing ASSERT would return early and leave the process in a folder about to be removed.
    std::filesystem::current_path(previous);
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(log.HasLine("game", 3, "the profiles are not saved: there is no saves folder")) << log.Text();
}

// List n of a walk: the profiles p0 .. pn, pn current.
void MakeList(CProfileManager& manager, int n)
{
    // A manager that loaded a list already holds profiles, and without this they would add to the
    // count that identifies list n.
    manager.Clear();
    for (int i = 0; i <= n; ++i)
        manager.CreateProfile(L"p" + std::to_wstring(i), i == n);
}

std::string Describe(const bwtest::SaveSequence& sequence)
{
    // Used as the trace text of a walk, so that a failure names the exact sequence that led to it.
    // A negative stoppedAt marks a save that ran to its end.
    std::string text;
    for (const bwtest::WalkedSave& save : sequence)
        text += "save " + std::to_string(save.number) +
                (save.stoppedAt < 0 ? std::string(" completed")
                                    : " stopped at commit " + std::to_string(save.stoppedAt)) +
                "; ";
    return text;
}

// Every sequence of up to three saves, each completed or stopped before any
// of its commits, by a game that read the list first or one that did not:
// the next start reads the newest list written whole, or the one before,
// and never finds the list damaged.
TEST_F(ProfilesTest, AfterAnySequenceOfInterruptedSavesTheNewestWholeListOrTheOneBeforeIsRead)
{
    {
        // List 0 is saved whole before the walk, so there is a good list to fall back on even if
        // the first save is stopped.
        auto manager = Start();
        MakeList(*manager, 0);
        ASSERT_TRUE(manager->Save());
    }
    bwtest::WriteFile(File("game.sav"), "the game");
    for (bool readFirst : {false, true})
    {
        SCOPED_TRACE(readFirst ? "each save after a start" : "saves without a start");
        // One save as a run of the game of its own: a new manager each time, so nothing is
        // remembered between saves except what is on disk.
        const auto save = [&](int n)
        {
            CProfileManager manager;
            manager.SetOptionsSelector(nullptr);
            manager.SetSavesFolder(bwtest::Wide(m_Folder));
            // Both variants matter, because Save meets the files on disk either after this manager
            // has read them or without it having seen them.
            if (readFirst)
                manager.Load();
            MakeList(manager, n);
            return manager.Save();
        };
        // Runs for the sequences the walker produces and judges the folder as an interrupted save
        // left it, using a real start.
        const auto check = [&](const bwtest::SaveSequence& sequence)
        {
            SCOPED_TRACE(Describe(sequence));
            const int newest = bwtest::SaveWalker::NewestWhole(sequence);
            const int before = bwtest::SaveWalker::WholeBefore(sequence, newest);
            auto manager = Start();
            EXPECT_FALSE(manager->GetCorruptFlag());
            EXPECT_EQ(manager->GetRefusedFileName(), L"");
            // List n holds n + 1 profiles, so the count gives the number of the list: p0, p1 and
            // p2 mean list 2.
            const int read = static_cast<int>(manager->EnumProfiles()) - 1;
            EXPECT_TRUE(read == newest || read == before) << "read list " << read << ", newest " << newest;
            ASSERT_NE(manager->GetCurrentProfile(), nullptr);
            // The current name is stored apart from the profiles, so this shows that both come
            // from the same list.
            EXPECT_EQ(manager->GetCurrentProfile()->GetName(), L"p" + std::to_wstring(read));
            EXPECT_EQ(bwtest::ReadFile(File("game.sav")), "the game");
        };
        bwtest::SaveWalker walker(m_Folder, "saves.xml");
        // Each save has at least three commits: four ends, at each of three saves.
        EXPECT_GE(walker.Walk(3, save, check), 4 + 4 * 4 + 4 * 4 * 4);
    }
}

TEST_F(ProfilesTest, NamesMatchWithoutRegardToCase)
{
    auto manager = Start();
    manager->CreateProfile(L"Anna", false);
    manager->CreateProfile(L"Bert", false);
    ASSERT_NE(manager->GetProfile(L"anna"), nullptr);
    EXPECT_EQ(manager->GetProfile(L"anna")->GetName(), L"Anna");
    // Only the case is ignored: a name that is merely the start of another does not match.
    EXPECT_EQ(manager->GetProfile(L"ann"), nullptr);

    manager->SetCurrentProfile(L"ANNA");
    ASSERT_EQ(manager->GetCurrentProfile(), manager->GetProfile(0u));
    // The selector receives the GUID, not the name, and is called once. Creating the two profiles
    // as not current did not call it.
    EXPECT_EQ(g_Selected, std::vector<std::wstring>{manager->GetProfile(0u)->GetGUID()});
    // An unknown name falls back to the first profile without switching the
    // options.
    manager->SetCurrentProfile(L"Nobody");
    EXPECT_EQ(manager->GetCurrentProfile(), manager->GetProfile(0u));
    EXPECT_EQ(g_Selected.size(), 1u);

    manager->Rename(L"bert", L"Berta");
    EXPECT_EQ(manager->GetProfile(1u)->GetName(), L"Berta");
    // An index past the end behaves like an unknown name: with two profiles, 5 selects the first.
    manager->SetCurrentProfile(5u);
    EXPECT_EQ(manager->GetCurrentProfile(), manager->GetProfile(0u));
    manager->SetCurrentProfile(1u);
    EXPECT_EQ(manager->GetCurrentProfile()->GetName(), L"Berta");
    manager->DeleteProfile(L"BERTA");
    EXPECT_EQ(manager->EnumProfiles(), 1u);
    // Deleting the current profile leaves none current. It does not fall back to the first one, so
    // callers must expect a null pointer afterwards.
    EXPECT_EQ(manager->GetCurrentProfile(), nullptr);
}

TEST_F(ProfilesTest, DeletingAProfileRemovesBothItsSaveFilesAndNothingElse)
{
    auto manager = Start();
    // These pointers are used after another profile is created, and kept also after one is
    // deleted, so the manager has to leave the remaining profile objects at their addresses.
    CProfile* gone = manager->CreateProfile(L"Gone", false);
    CProfile* kept = manager->CreateProfile(L"Kept", true);
    // Copied before the deletion, after which gone may no longer be used.
    const std::string goneGuid = GuidOf(gone);
    const std::string keptGuid = GuidOf(kept);
    for (const std::string& guid : {goneGuid, keptGuid})
    {
        bwtest::WriteFile(File(guid + ".sav"), "base");
        bwtest::WriteFile(File(guid + "_bonus.sav"), "bonus");
    }
    // Shares the deleted profile's GUID but not a save file's ending, so removing files by their
    // GUID prefix alone would fail the test.
    bwtest::WriteFile(File(goneGuid + ".txt"), "not a save");
    manager->DeleteProfile(L"gone");
    EXPECT_EQ(manager->EnumProfiles(), 1u);
    EXPECT_EQ(manager->GetCurrentProfile(), kept);
    // The GUIDs differ from run to run, so the order of the names is not known in advance and they
    // are sorted as Names sorts them.
    std::vector<std::string> expected{goneGuid + ".txt", keptGuid + ".sav", keptGuid + "_bonus.sav"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
}

// Every regular file below folder but the one named skipped, by its path.
std::map<std::string, std::string> FilesBelow(const std::string& folder, const std::string& skipped)
{
    std::map<std::string, std::string> files;
    // An explicit iterator instead of a range-based loop, because skipping a folder needs a call
    // on the iterator itself.
    for (auto at = std::filesystem::recursive_directory_iterator(folder);
         at != std::filesystem::recursive_directory_iterator(); ++at)
    {
        // For a folder, this stops the iterator from descending into it at the next step, so
        // nothing below it is listed.
        if (at->path().filename() == skipped)
            at.disable_recursion_pending();
        else if (at->is_regular_file())
            files[at->path().string()] = bwtest::ReadFile(at->path().string());
    }
    return files;
}

// Lists whose data would steer files out of the saves folder, or whose text
// is hostile: a profile with a GUID that names no plain file is refused (the
// list is copied aside), the others read; whatever the scripts then do with
// the save files, nothing outside the saves folder is read or written and no
// refused file is replaced.
TEST_F(ProfilesTest, HostileListsReachNothingOutsideTheSavesFolder)
{
    // A sibling of the saves folder, so the GUID "../outside/x", joined to that folder, would lead
    // to the files planted here.
    const std::string outside = m_Dir.File("outside");
    const struct
    {
        const char* what;
        // Character references such as &#x0A; become real characters only when the XML is read, so
        // the check has to apply to the decoded GUID.
        std::string guid; // as written in the list
        std::string name;
        std::wstring readName;
        bool refused;        // the profile
        bool companionWrong; // the list
    } rows[] = {
        {"a parent folder", "../outside/x", "Evil", L"Evil", true, false},
        {"back slashes", "..\\outside\\x", "Evil", L"Evil", true, false},
        {"an absolute path", outside + "/x", "Evil", L"Evil", true, false},
        {"a sub-folder", "sub/x", "Evil", L"Evil", true, false},
        {"a dot", ".", "Evil", L"Evil", true, false},
        {"two dots", "..", "Evil", L"Evil", true, false},
        {"a leading dot", ".x", "Evil", L"Evil", true, false},
        {"the empty text", "", "Evil", L"Evil", true, false},
        {"200 characters", std::string(200, 'a'), "Evil", L"Evil", true, false},
        {"a control character", "x&#x01;y", "Evil", L"Evil", true, false},
        {"a line break", "x&#x0A;y", "Evil", L"Evil", true, false},
        {"a name with controls", "c0ffee", "a&#x01;b&#x09;c&#x1F;d&#x7F;",
         L"a\x01"
         L"b\tc\x1f"
         L"d\x7f",
         false, false},
        {"a refused list", "../outside/x", "Evil", L"Evil", false, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(m_Folder);
        std::filesystem::remove_all(outside);
        std::filesystem::create_directories(outside);
        // The names that a save file of the hostile GUID would have, with and without its endings.
        // A stray write or deletion would change one of them.
        for (const char* name : {"x", "x.sav", "x_bonus.sav"})
            bwtest::WriteFile(outside + "/" + name, name);
        // The second profile is harmless in each row, which shows whether a bad neighbour costs
        // more than itself.
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Profiles current_profile_name=\"" +
            row.name + "\" >\n<profile name=\"" + row.name + "\" guid=\"" + row.guid +
            "\" points_count=\"7\" />\n<profile name=\"Good\" guid=\"good\" />\n</Profiles>\n";
        WriteList(xml);
        if (row.companionWrong)
            bwtest::WriteFile(File("saves.xml.crc"), "1");
        // Taken before the manager starts, leaving out the saves folder, whose files are expected
        // to change.
        const auto before = FilesBelow(m_Dir.Path(), "saves");

        bwtest::LogCapture log;
        auto manager = Start();
        // A wrong companion refuses the whole list, so 0 are read. A bad GUID drops one profile
        // and leaves 1, as for "sub/x". The name with controls is acceptable and leaves 2.
        const unsigned read = row.companionWrong ? 0u : row.refused ? 1u : 2u;
        ASSERT_EQ(manager->EnumProfiles(), read);
        // Refusing a single profile does not mark the list as corrupt, although a copy of the list
        // is kept.
        EXPECT_EQ(manager->GetCorruptFlag(), row.companionWrong);
        if (row.refused)
        {
            EXPECT_NE(log.Text().find("saves.xml\" is refused: its guid \""), std::string::npos)
                << log.Text();
        }
        if (read == 2)
        {
            EXPECT_EQ(manager->GetProfile(0u)->GetName(), row.readName);
        }
        const bool keepsList = row.refused || row.companionWrong;
        EXPECT_EQ(manager->GetRefusedFileName(), keepsList ? bwtest::Wide(File("saves.xml.refused")) : L"");
        // A second start before any save keeps no second copy.
        if (row.refused)
        {
            // The list itself is still in place, so this start refuses the same profile again and
            // has to recognise the copy it already has.
            EXPECT_EQ(Start()->GetRefusedFileName(), bwtest::Wide(File("saves.xml.refused")));
            EXPECT_FALSE(std::filesystem::exists(File("saves.xml.refused-2")));
        }

        // What the scripts do with the save files of each profile.
        for (unsigned i = 0; i < manager->EnumProfiles(); ++i)
        {
            CProfile* profile = manager->GetProfile(i);
            for (int slot : {CProfile::SaveGameTypeBase, CProfile::SaveGameTypeBonus})
            {
                profile->SetSaveGameType(slot);
                const std::filesystem::path file = bw::core::ToSystemPath(profile->GetSaveFileName());
                // Comparing the parent folder shows that the file lies directly in the saves
                // folder, neither above it nor in a sub-folder.
                EXPECT_EQ(file.parent_path().string(), m_Folder);
                bwtest::WriteFile(file.string(), "saved by a script");
                // The slot has no CRC recorded for a file that now exists, so the check fails
                // until UpdateSaveFileCRC records one.
                EXPECT_FALSE(profile->CheckSaveFileCRC());
                profile->UpdateSaveFileCRC();
                EXPECT_TRUE(profile->CheckSaveFileCRC());
            }
        }
        manager->CreateProfile(L"New", true);
        EXPECT_TRUE(manager->Save());
        // Takes the first profile anew each round, because a deletion shifts the others and ends
        // the life of the one deleted.
        while (manager->EnumProfiles() > 0)
            manager->DeleteProfile(manager->GetProfile(0u)->GetName());
        // An empty list can be saved too. After this second save the copy checked below must still
        // be the original text.
        EXPECT_TRUE(manager->Save());

        // Compares paths and contents, so a file added, removed or changed outside the saves
        // folder is noticed.
        EXPECT_EQ(FilesBelow(m_Dir.Path(), "saves"), before);
        if (keepsList)
        {
            EXPECT_EQ(bwtest::ReadFile(File("saves.xml.refused")), xml);
        }
        // Catches a folder created by mistake, such as a "sub" made for the GUID "sub/x".
        for (const std::string& name : Names())
            EXPECT_TRUE(std::filesystem::is_regular_file(File(name))) << name;
    }
}

// Follows one save file through the states missing, new, recorded and changed, then shows that the
// other slot keeps a record of its own.
TEST_F(ProfilesTest, SaveFileCrcsAreCheckedAndRecordedPerSlot)
{
    auto manager = Start();
    CProfile* profile = manager->CreateProfile(L"P", true);
    const std::string base = File(GuidOf(profile) + ".sav");
    EXPECT_EQ(profile->GetSaveFileName(),
              bw::core::AppendPath(bwtest::Wide(m_Folder), profile->GetGUID() + L".sav"));
    // No file and no CRC yet: both -1.
    EXPECT_TRUE(profile->CheckSaveFileCRC());
    bwtest::WriteFile(base, "abc");
    EXPECT_FALSE(profile->CheckSaveFileCRC());
    profile->UpdateSaveFileCRC();
    EXPECT_TRUE(profile->CheckSaveFileCRC());
    // Fixes the CRC of "abc" as a signed number. Added to 4294967296 it gives 3395655888, the
    // unsigned form that ElementsAreReadAsTheyCome reads.
    EXPECT_EQ(profile->GetSlot(CProfile::SaveGameTypeBase).saveCrc, -899311408);
    bwtest::WriteFile(base, "abd");
    EXPECT_FALSE(profile->CheckSaveFileCRC());

    profile->SetSaveGameType(CProfile::SaveGameTypeBonus);
    EXPECT_EQ(profile->GetSaveFileName(),
              bw::core::AppendPath(bwtest::Wide(m_Folder), profile->GetGUID() + L"_bonus.sav"));
    // The base slot fails its check at this point, but the bonus slot has neither a file nor a CRC
    // and passes.
    EXPECT_TRUE(profile->CheckSaveFileCRC());
    // A slot number that does not exist is ignored and the selected slot stays as it was.
    profile->SetSaveGameType(7);
    EXPECT_EQ(profile->GetSaveGameType(), CProfile::SaveGameTypeBonus);

    // The CRC's "%d" text reads back as written.
    profile->SetSaveGameType(CProfile::SaveGameTypeBase);
    // Records the CRC of the changed file, "abd", so the reload below has a matching pair to
    // check.
    profile->UpdateSaveFileCRC();
    const int32_t crc = profile->GetSlot(CProfile::SaveGameTypeBase).saveCrc;
    ASSERT_TRUE(manager->Save());
    auto again = Start();
    EXPECT_EQ(again->GetProfile(0u)->GetSlot(CProfile::SaveGameTypeBase).saveCrc, crc);
    EXPECT_TRUE(again->GetProfile(0u)->CheckSaveFileCRC());
}

// Reads a hand-written list with repeated, odd and absent parts. What the reader makes of them is
// relied on here, so a stricter reader would fail.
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
    // Written without WriteList, so a failing CRC calculation ends the test itself and not just a
    // helper.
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
    // An unsigned CRC is accepted as well: 3395655888 is above the signed maximum and wraps to
    // -899311408 instead of saturating as the counts do.
    EXPECT_EQ(one->GetSlot(0).saveCrc, static_cast<int32_t>(3395655888u));
    // When a variable occurs twice, the later element wins.
    EXPECT_EQ(one->GetVariableValue("x"), 2);
    // The type is compared with regard to case: "Comics" is not "comics", so the step is filed as
    // a level step.
    EXPECT_TRUE(one->IsLevelStepAvailable("s"));
    EXPECT_FALSE(one->IsComicsStepAvailable("s"));
    EXPECT_EQ(one->GetSlot(1).step, L"b");
    EXPECT_EQ(one->GetSlot(1).saveCrc, -5);
    EXPECT_TRUE(one->GetSlot(1).used);
    EXPECT_EQ(one->GetAchievementsStats().GameTime, 9);
    // Levels inside easy are taken by their id, whatever the element is called.
    EXPECT_EQ(one->GetAchievementsStats().EasyLevels.count("e"), 1u);
    // The current profile is found by its name, which here is the second one and not the first.
    EXPECT_EQ(manager->GetCurrentProfile(), manager->GetProfile(1u));
    // A profile without a GUID keeps the fresh one it was made with.
    EXPECT_EQ(manager->GetProfile(1u)->GetGUID().size(), 32u);
}

// Numbers beyond the 32-bit range saturate, and the log says so.
TEST_F(ProfilesTest, ANumberBeyondTheRangeSaturatesAndIsLogged)
{
    WriteList("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profiles current_profile_name=\"a\">\n"
              "<profile name=\"a\" points_count=\"99999999999\" hints_count=\"-99999999999\"/>\n"
              "</Profiles>\n");
    // Opened before the start, because the lines looked for are logged during the load.
    bwtest::LogCapture log;
    auto manager = Start();
    // An odd number alone does not make the list corrupt, so the profile is kept with the nearest
    // value that fits.
    EXPECT_FALSE(manager->GetCorruptFlag());
    ASSERT_EQ(manager->EnumProfiles(), 1u);
    EXPECT_EQ(manager->GetProfile(0u)->GetPointsCount(), 2147483647);
    EXPECT_EQ(manager->GetProfile(0u)->GetHintsCount(), -2147483647 - 1);
    // The log gives the path of elements down to the attribute, so a bad value can be found in a
    // long list.
    const std::string where = "saves.xml: Profiles/profile: attribute ";
    EXPECT_TRUE(
        HasListLine(log, where + "\"points_count\" is out of range: \"99999999999\", 2147483647 is used"))
        << log.Text();
    EXPECT_TRUE(
        HasListLine(log, where + "\"hints_count\" is out of range: \"-99999999999\", -2147483648 is used"))
        << log.Text();
}

// A number written wrong is read as far as it goes (0 when nothing is a
// number), and the log says so.
TEST_F(ProfilesTest, ANumberThatIsNotOneIsReadAsFarAsItGoesAndLogged)
{
    bwtest::LogCapture log;
    WriteList("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profiles current_profile_name=\"a\">\n"
              "<profile name=\"a\" points_count=\"12abc\" hints_count=\"\">\n"
              "<var name=\"x\" value=\"7 apples\"/><var name=\"y\" value=\"many\"/>\n"
              "</profile>\n</Profiles>\n");
    const std::unique_ptr<CProfileManager> manager = Start();
    // Fetched by way of the current profile, which also shows that a malformed number does not
    // keep the profile from being selected.
    CProfile* profile = manager->GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetName(), L"a");
    EXPECT_EQ(profile->GetPointsCount(), 12);
    // An empty attribute reads as 0 just as "many" does, and it is logged too, not taken as
    // absent.
    EXPECT_EQ(profile->GetHintsCount(), 0);
    EXPECT_EQ(profile->GetVariableValue("x"), 7);
    EXPECT_EQ(profile->GetVariableValue("y"), 0);
    const std::string where = "saves.xml: Profiles/profile: attribute ";
    const char* const lines[] = {
        "\"points_count\" is not a number: \"12abc\", 12 is used",
        "\"hints_count\" is not a number: \"\", 0 is used",
    };
    // The line is printed next to the log on failure, as the loop would otherwise not show which
    // text was missing.
    for (const char* line : lines)
        EXPECT_TRUE(HasListLine(log, where + line)) << line << "\n" << log.Text();
    EXPECT_TRUE(HasListLine(log, "saves.xml: Profiles/profile/var: attribute \"value\" is not a number: "
                                 "\"7 apples\", 7 is used"))
        << log.Text();
    EXPECT_TRUE(HasListLine(log, "saves.xml: Profiles/profile/var: attribute \"value\" is not a number: "
                                 "\"many\", 0 is used"))
        << log.Text();
}
} // namespace

namespace
{
// The saves folder as the game joins it ("...\saves"): the log names its
// files with the system's separator.
TEST_F(ProfilesTest, TheLogNamesTheListWithTheSystemsSeparator)
{
    // The content does not matter: the companion written next does not match, and the mismatch is
    // what gets logged.
    WriteList("<profiles/>");
    bwtest::WriteFile(File("saves.xml.crc"), "1");
    bwtest::LogCapture log;
    // Built by hand, because Start would pass the folder with the separator the system uses, and
    // the back slash is the point here.
    std::unique_ptr<CProfileManager> manager(new CProfileManager);
    manager->SetOptionsSelector(&RecordSelection);
    // The path has to lead to the same folder as m_Folder, or the list planted above would not be
    // found and nothing would be logged.
    manager->SetSavesFolder(bwtest::Wide(m_Dir.Path() + "\\saves"));
    manager->Load();
    const std::string text = log.Text();
    EXPECT_NE(text.find("[game][3]: \"" + File("saves.xml") + "\" does not match its CRC"), std::string::npos)
        << text;
    // Looks at the whole log, so no other line of the load may show the path as it was passed in
    // either.
    EXPECT_EQ(text.find('\\'), std::string::npos) << text;
}
} // namespace
