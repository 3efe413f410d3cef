// The table game from scripts: the names of the main state and of a state
// bound through __QEBindGame, profiles and their saves, options, high
// scores, the free functions and the reports of wrong calls.
#include "game/bindgame.h"

#include "bindings/bindquest.h"

#include "core/crc.h"
#include "core/textconvert.h"
#include "game/ambient.h"
#include "game/highscores.h"
#include "game/options.h"
#include "game/profiles.h"
#include "tests/bindings/boundlua.h"
#include "tests/core/logcapture.h"
#include "tests/game/windowstandin.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using game::CGameOptions;
using game::CProfileManager;

// The sorted names of a table, joined by blanks (the class tables' tag left out).
const char* const NamesOf = R"(
    function names(t)
      local all = {}
      for k in pairs(t) do
        if k ~= '__RADERERO_LUANAMESPACEDESCRIPTIONTAG' then all[#all + 1] = k end
      end
      table.sort(all)
      return table.concat(all, ' ')
    end
    function same(a, b) if a ~= b then error(tostring(a) .. ' ~= ' .. tostring(b), 2) end end
)";

// Two Lua states are at play: the main one, which the base class holds as lua, and a level's one
// that Level() makes on demand. Profiles, options and the record table are objects of the process,
// so SetUp empties or redirects them and TearDown does so again. Otherwise one test's leftovers
// would show in the next one's counts and files.
class GameApiTest : public bwtest::BoundApiTest
{
protected:
    void SetUp() override
    {
        bwtest::DeclareWindowStandIn(lua);
        game::BindGame(lua);
        ASSERT_TRUE(RunLua(NamesOf));
        // Only a path so far. Saving makes the folder when it is needed; a test that writes files
        // there by hand has to create it first.
        m_Saves = m_Dir.File("saves");
        CProfileManager& profiles = *CProfileManager::Instance();
        // The list is emptied before the folder is set, so each test starts from EnumProfiles() ==
        // 0 whatever ran earlier in the process.
        profiles.Clear();
        profiles.SetSavesFolder(bwtest::Wide(m_Saves));
        CGameOptions::Instance()->SetOptionsFolder(bwtest::Wide(m_Saves));
        // Kept for TearDown, because the options test switches the mode to a width of 800 while
        // its script expects to find 1024.
        m_ScreenMode = CGameOptions::Instance()->GetScreenMode();
        game::CRecordTable::Instance()->Clear();
    }
    // The folders go back to none, as a game's end leaves them.
    void TearDown() override
    {
        CProfileManager::Instance()->Clear();
        CProfileManager::Instance()->SetSavesFolder(std::wstring());
        CGameOptions::Instance()->SetOptionsFolder(std::wstring());
        CGameOptions::Instance()->SetScreenMode(m_ScreenMode);
        game::CRecordTable::Instance()->Clear();
    }

    // A state "qe_level" with the engine's API, given the game's by a script of main.
    bw::lua::CLua& Level()
    {
        // Made on first use and then kept, so tests that stay in the main state build no second
        // one, and scripts run later in the same test see the globals of earlier ones.
        if (!m_Level)
        {
            // The name given here is the key by which the script below finds the state through
            // bw.lua.CLua.GetLua, so the two must agree.
            m_Level.reset(new bw::lua::CLua("qe_level", false));
            bw::lua::CLua::BindBW(*m_Level);
            bwtest::DeclareWindowStandIn(*m_Level);
            // EXPECT and not ASSERT: an ASSERT returns without a value, which does not compile in
            // a function that returns a reference.
            EXPECT_TRUE(RunLua("__QEBindGame(bw.lua.CLua.GetLua('qe_level'))"));
            // RunLevel calls Level() again. That ends at once because m_Level is already set; were
            // it assigned only at the end of this block, the two would call each other without
            // end.
            EXPECT_TRUE(RunLevel(NamesOf));
        }
        return *m_Level;
    }
    // Runs code in the level's state and holds it to two conditions: the script finished, and no
    // message box was added meanwhile. An error that is only reported in a box thus counts as a
    // failure too.
    bool RunLevel(const std::string& code)
    {
        // Counted before Level() is called, so a box raised while the state is being made and
        // bound fails the script as well.
        const size_t before = boxes.Boxes().size();
        const bool ran = Level().Run(code) && boxes.Boxes().size() == before;
        // Printed for scripts that are meant to fail too, so this output alone does not mean that
        // a test failed.
        if (!ran)
            std::cerr << "level reported: " << LastError() << "\n" << m_Log.Text() << "\n";
        return ran;
    }
    // The text of a file in the test's saves folder, for comparison with the exact text expected.
    std::string Saved(const char* name) const { return bwtest::ReadFile(m_Saves + "/" + name); }

    // Members are destroyed from the last to the first: the level's state goes before the
    // temporary folder and the log capture, and all of them go before the base's main state.
    bwtest::LogCapture m_Log;
    bwtest::TempDir m_Dir;
    std::string m_Saves;
    game::ScreenModeInfo m_ScreenMode;
    std::unique_ptr<bw::lua::CLua> m_Level;
};

// names() joins every key of a table, so one comparison finds a name that is missing as well as
// one too many. A new binding has to be added to these lists.
TEST_F(GameApiTest, TheMainStateHasTheMainNamesAndNoneOfTheLevelsOnes)
{
    // The lists are in sorted order, capitals before small letters, which is why CTrackManager
    // stands before CharToInt and the g_ names come near the end. StateNormal is checked only for
    // being a number, so its value may change without failing this test.
    EXPECT_TRUE(RunLua(R"(
        same(type(__QEBindGame), 'function')
        same(names(game), 'CApp CGameOptions CGameQuest CProfile CProfileAchievementsStats CProfileManager ' ..
             'CRecordTable CTrackManager CharToInt GetNextClipPhraseTime IsValidProfileName RecordInfo ' ..
             'ScreenModeInfo g_GameOptions g_ProfileManager g_RecordTable g_TrackManager misc')
        same(names(game.misc), 'CalcTextDrawRect CreateGUIDString ReplaceTextInClipW')
        same(names(game.CRecordTable), 'RecordsIteratorT')
        for _, s in ipairs{'g_GameOptions', 'g_ProfileManager', 'g_RecordTable', 'g_TrackManager'} do
          same(names(game[s]), 'Instance')
        end
        same(names(game.CGameOptions), 'DificultyLevelHard DificultyLevelNoirmal')
        same(game.CGameOptions.DificultyLevelHard, 1)
        same(names(game.CProfile), 'GameStepTypeComics GameStepTypeLevel LevelStateTypeFinished ' ..
             'LevelStateTypeInGame LevelStateTypeNew SaveGameTypeBase SaveGameTypeBonus')
        same(game.CProfile.LevelStateTypeFinished, 2)
        same(game.CProfile.SaveGameTypeBonus, 1)
        same(game.CApp.StatePlayback, 2)
        same(game.CApp.StateRecord, 1)
        same(type(game.CApp.StateNormal), 'number')
        same(names(game.CApp), 'StateNormal StatePlayback StateRecord')
    )"));
}

TEST_F(GameApiTest, AStateGivenToQEBindGameHasExactlyTheBoundNames)
{
    Level();
    // The level's state gets no __QEBindGame of its own, and neither g_GameOptions nor
    // CRecordTable: it reaches the options through free functions such as GetSoundVolume.
    // InsertSound returns the index of the new sound, 0 for the first, and AddSceneInfoToSound
    // takes that index.
    EXPECT_TRUE(RunLevel(std::string(R"(
        same(__QEBindGame, nil)
        same(names(game), 'AddEffectToWidget AddRemoveEffectToWidget CApp CBackgroundSounds CGameOptions ' ..
             'CGameQuest CProfile CProfileAchievementsStats ' ..
             'CProfileManager CQuestWindow CTrackManager GetDificultyLevel GetMusicVolume ' ..
             'GetNextClipPhraseTime GetSoundVolume IsValidProfileName MyStringFormatW SetDificultyLevel ' ..
             'g_BackgroundSounds g_ProfileManager g_TrackManager misc')
        same(names(game.misc), 'RenderBorderedClip ReplaceTextInClipW')
        same(names(game.CGameOptions), 'DificultyLevelHard DificultyLevelNoirmal')
        same(game.CGameOptions.DificultyLevelNoirmal, 0)
        same(game.CProfile.LevelStateTypeFinished, 2)
        local ambient = game.g_BackgroundSounds.Instance()
        ambient.Init()
        same(ambient.InsertSound('wind', 0, 100, 200, true), 0)
        ambient.AddSceneInfoToSound(0, 'beach', 0.5)
    )")));
    // Every state reaches the one object of the process.
    game::CBackgroundSounds& ambient = *game::CBackgroundSounds::Instance();
    // Read from C++ after a script of the level inserted the sound, so a count of 1 shows that the
    // script worked on the same object.
    EXPECT_EQ(ambient.GetCount(), 1);
    EXPECT_STREQ(ambient.GetSound(0).c_str(), "wind");
    // TearDown does not touch the background sounds, so this test calls Init itself once it has
    // read them.
    ambient.Init();
    // The main state is left as it was.
    EXPECT_TRUE(RunLua("same(game.CQuestWindow, nil); same(game.CBackgroundSounds, nil)\n"
                       "same(game.MyStringFormatW, nil); same(game.misc.RenderBorderedClip, nil)"));
    // Binding again changes nothing: the level's functions stay unambiguous.
    EXPECT_TRUE(RunLua("__QEBindGame(bw.lua.CLua.GetLua('qe_level'))"));
    // A call picks its function among the candidates, so a second registration by the repeated
    // binding would show here and not in the list of names.
    EXPECT_TRUE(RunLevel("game.SetDificultyLevel(1); same(game.GetDificultyLevel(), 1)"));
}

TEST_F(GameApiTest, QEBindGameTakesALuaStateOtherThanMain)
{
    EXPECT_FALSE(RunLua("__QEBindGame(bw.lua.CLua.GetLua('main'))"));
    // The function's name stands twice: the binding puts it before any C++ exception, and the
    // exception's own text begins with it too.
    EXPECT_EQ("__QEBindGame: C++ exception: __QEBindGame: the state \"main\" has the main game API\n",
              LastError());
    // The refusal comes before anything is bound, so the main state has gained none of the level's
    // names.
    EXPECT_TRUE(RunLua("same(game.CQuestWindow, nil)"));
    // The name of a state is not enough: the argument must be the state object, and a string is
    // turned down while candidates are matched, before the function runs.
    EXPECT_FALSE(RunLua("__QEBindGame('qe_level')"));
    EXPECT_EQ("Can't match function to call __QEBindGame, candidates are:\n"
              "__QEBindGame(bw.lua.CLua&)\n"
              "Parameters are:\n* string\nCaused by: no one can be used.\n",
              LastError());
}

TEST_F(GameApiTest, ProfilesMadeRenamedAndDeletedByAScriptAreSaved)
{
    // Names are found without regard to case, beyond ASCII too: 'ZO\195\139' is the capital form
    // of 'Zo\195\171' in UTF-8. Deleting Anna, the current profile, leaves no current one and
    // moves the others up to 0 and 1, so GetProfile(2) is nil. After SetSaveGameType the step, its
    // type and the level state go to the bonus game. The tail of the file name is cut by length:
    // '_bonus.sav' has 10 characters and the GUID 32, so the last 42 are compared.
    EXPECT_TRUE(RunLua(R"(
        local pm = game.g_ProfileManager.Instance()
        same(pm.EnumProfiles(), 0)
        same(pm.GetCurrentProfile(), nil)
        local anna = pm.CreateProfile('Anna', true)
        pm.CreateProfile('Bob <&>', false)
        pm.CreateProfile('Zo\195\171', false)
        same(pm.EnumProfiles(), 3)
        same(pm.GetCurrentProfile().GetName().c_str(), 'Anna')
        pm.Rename('bob <&>', 'Bobby')
        pm.DeleteProfile('ANNA')
        same(pm.EnumProfiles(), 2)
        same(pm.GetCurrentProfile(), nil)
        pm.SetCurrentProfile(1)
        same(pm.GetCurrentProfile().GetName().c_str(), 'Zo\195\171')
        pm.SetCurrentProfile('bobby')
        local bob = pm.GetCurrentProfile()
        same(bob.GetName().c_str(), 'Bobby')
        same(pm.GetProfile(0).GetName().c_str(), 'Bobby')
        same(pm.GetProfile('ZO\195\139').GetName().c_str(), 'Zo\195\171')
        same(pm.GetProfile(2), nil)
        same(pm.GetProfile('Anna'), nil)
        bob.SetPointsCount(120)
        bob.SetSaveGameType(game.CProfile.SaveGameTypeBonus)
        bob.SetStep('level <2>')
        bob.SetStepType(game.CProfile.GameStepTypeLevel)
        bob.SetLevelState(game.CProfile.LevelStateTypeInGame)
        bob.SetVariableValue('door', 3)
        same(bob.GetVariableValue('door'), 3)
        bob.SetLevelStepAvailable('l1')
        same(bob.IsLevelStepAvailable('l1'), true)
        same(bob.IsComicsStepAvailable('l1'), false)
        local stats = bob.GetAchievementsStats()
        stats.GameTime = 42
        stats.AddHardLevel('l1')
        same(bob.GetAchievementsStats().GameTime, 42)
        same(stats.EnumHardLevels(), 1)
        guid = bob.GetGUID().c_str()
        same(#guid, 32)
        same(bob.GetSaveFileName().c_str():sub(-10 - #guid), guid .. '_bonus.sav')
        same(pm.Save(), true)
        same(pm.GetCorruptFlag(), false)
    )"));
    // The script made guid a global so that it can be read here. The text is copied into a
    // std::string before the pop, since Lua vouches for the pointer only while the value is on the
    // stack.
    lua_getglobal(lua.GetState(), "guid");
    const std::string guid = lua_tostring(lua.GetState(), -1);
    lua_pop(lua.GetState(), 1);
    const std::string zoe = bw::misc::WideToUtf8(CProfileManager::Instance()->GetProfile(1)->GetGUID());
    // The whole file is compared, so the order of attributes and the blank before each bracket
    // count. Bobby's step was set in the bonus game: the profile's own step stays empty, and
    // aditional_levels_info with index 1 holds it, with < and > escaped. The other profile has no
    // such element. The points stand on the profile itself, although they were set before the
    // change to the bonus game.
    EXPECT_EQ(
        Saved("saves.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Profiles current_profile_name=\"Bobby\" >\n"
        "<profile name=\"Bobby\" guid=\"" +
            guid +
            "\" save_game_CRC=\"-1\" game_guid=\"\" step=\"\" points_count=\"120\" "
            "hints_count=\"0\" thermometer_points=\"0\" alpha_thermometer_points=\"0\" step_type=\"-1\" "
            "level_state=\"0\" hints_use_count=\"0\" hints_use_flag=\"0\" >\n"
            "<aditional_levels_info index=\"1\" step=\"level &lt;2&gt;\" level_state=\"1\" step_type=\"0\" "
            "save_game_CRC=\"-1\" />\n"
            "<var name=\"door\" value=\"3\" />\n"
            "<step id=\"l1\" type=\"level\" />\n"
            "<ach_stats right_clicks=\"0\" hog_objects=\"0\" game_time=\"42\" hog_time=\"0\" >\n"
            "<easy />\n"
            "<hard >\n"
            "<level id=\"l1\" />\n"
            "</hard>\n"
            "</ach_stats>\n"
            "</profile>\n"
            "<profile name=\"Zo\xC3\xAB\" guid=\"" +
            zoe +
            "\" save_game_CRC=\"-1\" game_guid=\"\" step=\"\" points_count=\"0\" "
            "hints_count=\"0\" thermometer_points=\"0\" alpha_thermometer_points=\"0\" step_type=\"-1\" "
            "level_state=\"0\" hints_use_count=\"0\" hints_use_flag=\"0\" >\n"
            "<ach_stats right_clicks=\"0\" hog_objects=\"0\" game_time=\"0\" hog_time=\"0\" >\n"
            "<easy />\n"
            "<hard />\n"
            "</ach_stats>\n"
            "</profile>\n"
            "</Profiles>\n");
    int32_t crc = 0;
    ASSERT_TRUE(bw::misc::CalcFileCRC(bwtest::Wide(m_Saves + "/saves.xml"), crc));
    // The file beside the list holds its CRC as decimal text. The number is a signed 32-bit one,
    // so it may carry a minus sign.
    EXPECT_EQ(Saved("saves.xml.crc"), std::to_string(crc));
}

// What the sample tells the player: the list was refused and kept there; a
// save failed.
TEST_F(GameApiTest, AScriptLearnsThatTheListWasRefusedAndWhereItWasKeptAndThatASaveFailed)
{
    CProfileManager& profiles = *CProfileManager::Instance();
    // Nothing has been saved yet, so the folder has to be made before the two files are written by
    // hand.
    std::filesystem::create_directories(m_Saves);
    bwtest::WriteFile(m_Saves + "/saves.xml", "<Profiles><profile name=\"Lost\"/></Profiles>");
    // This is not the CRC of the list above, which is why Load refuses the list.
    bwtest::WriteFile(m_Saves + "/saves.xml.crc", "1");
    profiles.Load();
    // After the refusal the list is empty and the flag is set, yet profiles can be made and saved
    // as usual. pm is a global because a later script of this test uses it again.
    EXPECT_TRUE(RunLua(R"(
        pm = game.g_ProfileManager.Instance()
        same(pm.GetCorruptFlag(), true)
        same(pm.EnumProfiles(), 0)
        same(pm.GetRefusedFileName().c_str(), ')" +
                       m_Saves + R"(/saves.xml.refused')
        pm.CreateProfile('Player', true)
        same(pm.Save(), true)
    )"));
    // The save that followed wrote a new saves.xml and left the refused text as it was.
    EXPECT_EQ(Saved("saves.xml.refused"), "<Profiles><profile name=\"Lost\"/></Profiles>");

    // A saves folder inside a file cannot be written.
    bwtest::WriteFile(m_Dir.File("file"), "not a folder");
    // The parent of this folder is a regular file, so the failure does not depend on permissions,
    // which would not stop a test run as root.
    profiles.SetSavesFolder(bwtest::Wide(m_Dir.File("file/saves")));
    EXPECT_TRUE(RunLua("same(pm.Save(), false)"));
    EXPECT_TRUE(m_Log.HasLine(
        "game", 3, "Cannot save \"" + m_Dir.File("file/saves") + "/saves.xml.crc.new\": Not a directory"))
        << m_Log.Text();

    // Back to the folder where the script saved a good list, so this Load has nothing to refuse.
    // The flag belongs to the process's manager, and the next test must not find it set.
    profiles.SetSavesFolder(bwtest::Wide(m_Saves));
    profiles.Load();
    profiles.SetCorruptFlag(false);
    EXPECT_EQ(profiles.GetRefusedFileName(), L"");
}

TEST_F(GameApiTest, ListedProfilesAreConstAndAProfileGoneFromTheListIsReported)
{
    // listed and current are the same profile, the first seen as const and the second not, so a
    // name set through current shows through listed. They are globals because the scripts below go
    // on using them after the profile is gone.
    EXPECT_TRUE(RunLua("local pm = game.g_ProfileManager.Instance()\n"
                       "pm.CreateProfile('Anna', true)\n"
                       "listed = pm.GetProfile(0)\n"
                       "current = pm.GetCurrentProfile()\n"
                       "stats = current.GetAchievementsStats()\n"
                       "same(listed.GetName().c_str(), 'Anna')\n"
                       "current.SetName('Ann')\n"
                       "same(listed.GetName().c_str(), 'Ann')"));
    // SetName is not a const method, so it does not match for a profile from GetProfile. The word
    // const after the method's name in the report tells that the object was the reason.
    EXPECT_FALSE(RunLua("listed.SetName('X')"));
    EXPECT_EQ("Can't match method to call 'game.CProfile.SetName const', candidates are:\n"
              "SetName(const std.wstring&)\n"
              "Parameters are:\n* string\nCaused by: no one can be used.\n",
              LastError());
    EXPECT_TRUE(RunLua("game.g_ProfileManager.Instance().DeleteProfile('Ann')"));
    // Lua still holds all three values, but the profile behind them is gone. The stats are part of
    // the profile, so writing their field is reported just as calls on the profile are. Only the
    // common part of the reports is compared.
    for (const char* use : {"current.GetName()", "listed.GetGUID()", "stats.GameTime = 3"})
    {
        EXPECT_FALSE(RunLua(use)) << use;
        EXPECT_NE(std::string::npos, LastError().find("no longer exists")) << use << ": " << LastError();
    }
    // A profile of the script's own is no one's but its own.
    EXPECT_TRUE(RunLua("local p = game.CProfile()\n"
                       "p.SetName('solo')\n"
                       "same(p.GetName().c_str(), 'solo')\n"
                       "same(game.g_ProfileManager.Instance().EnumProfiles(), 0)\n"
                       "same(game.CProfile().GetSaveGameType(), game.CProfile.SaveGameTypeBase)"));
    // The constructor bound for scripts takes no name, and the manager has none at all: scripts
    // get it from g_ProfileManager.Instance().
    EXPECT_FALSE(RunLua("game.CProfile('x')"));
    EXPECT_FALSE(RunLua("game.CProfileManager()"));
}

TEST_F(GameApiTest, OptionsAreReadAndChangedFromScriptsAndSaved)
{
    // Arguments convert as in C++: true becomes a volume of 1, and 0 turns the custom cursors off
    // although Lua itself counts 0 as true. near is used because the volume does not come back
    // exactly as the 75.9 that was given. GetScreenMode hands out a copy, so a width of 800 takes
    // effect only with SetScreenMode.
    EXPECT_TRUE(RunLua(R"(
        local pm = game.g_ProfileManager.Instance()
        guid = pm.CreateProfile('Anna', true).GetGUID().c_str()
        local o = game.g_GameOptions.Instance()
        o.SetSoundVolume(75.9)
        o.SetMusicVolume(0.9)
        o.SetVoiceVolume(true)
        o.SetBrightness(2)
        o.SetCustomCursors(0)
        o.SetDificultyLevel(game.CGameOptions.DificultyLevelHard)
        same(o.GetDificultyLevel(), 1)
        near = function(a, b) assert(math.abs(a - b) < 1e-4, a .. ' !~ ' .. b) end
        near(o.GetSoundVolume(), 75.9)
        near(o.GetVoiceVolume(), 1)
        same(o.IsCustomCursors(), false)
        local mode = o.GetScreenMode()
        same(mode.width, 1024)
        same(mode.fullScreen, false)
        mode.width = 800
        mode.fullScreen = true
        same(o.GetScreenMode().width, 1024)
        same(o.SetScreenMode(mode), true)
        same(o.GetScreenMode().width, 800)
        same(o.GetFullScreenMode(), true)
        o.SetFullScreenMode(false)
        o.SetProportionsMode(false)
        same(o.GetProportionsMode(), false)
        local fresh = game.ScreenModeInfo()
        same(fresh.height, 768)
        same(fresh.saveProportions, true)
        o.UpdateLocalSettings()
        same(o.Save(), true)
    )"));
    // Every profile that was ever selected in the process has its block; this one's is:
    const std::string guid = bw::misc::WideToUtf8(CProfileManager::Instance()->GetProfile(0u)->GetGUID());
    const std::string saved = Saved("options.xml");
    // The first 195 characters are the head up to and including the Profiles_Options line; a
    // change to the head changes this number too. The blocks that follow depend on which tests ran
    // before, so this profile's block is searched for instead.
    EXPECT_EQ(saved.substr(0, 195), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<Options >\n"
                                    "<Common_Options >\n"
                                    "<option id=\"full_screen\" value=\"false\" />\n"
                                    "<option id=\"save_proportions\" value=\"false\" />\n"
                                    "</Common_Options>\n"
                                    "<Profiles_Options >\n");
    // Fractions are written with three decimals, 75.9 as 75.900, and whole values without any, as
    // in 1 and 2.
    EXPECT_NE(std::string::npos, saved.find("<profile_options guid=\"" + guid +
                                            "\" >\n"
                                            "<option id=\"sound_volume\" value=\"75.900\" />\n"
                                            "<option id=\"music_volume\" value=\"0.900\" />\n"
                                            "<option id=\"voice_volume\" value=\"1\" />\n"
                                            "<option id=\"brightness\" value=\"2\" />\n"
                                            "<option id=\"custom_cursors\" value=\"false\" />\n"
                                            "<option id=\"dificulty_level\" value=\"1\" />\n"
                                            "</profile_options>\n"))
        << saved;
    // The level's state reads them through its own functions.
    EXPECT_TRUE(RunLevel("same(game.GetSoundVolume(), 75)\n"
                         "same(game.GetMusicVolume(), 0)\n"
                         "same(game.GetDificultyLevel(), 1)\n"
                         "game.SetDificultyLevel(0)\n"
                         "same(game.g_GameOptions, nil)"));
    // The level's state set 0 over the 1 chosen in the main state, and the process's one options
    // object has it. The volumes it read lost their fractions without rounding: 75.9 gave 75 and
    // 0.9 gave 0.
    EXPECT_EQ(CGameOptions::Instance()->GetDificultyLevel(), 0);
}

TEST_F(GameApiTest, TheLevelReadsVolumesBeyondAWholeNumberSaturated)
{
    // Converting a floating-point number that does not fit an int is undefined in C++, so the ends
    // are checked: 1e30 gives the greatest int, -1e30 the least, and 0/0, which is not a number,
    // gives 0. -7.9 gives -7, cut towards zero and not down to -8.
    const struct
    {
        // Both fields are pasted into scripts as Lua expressions, which is how 0/0 can stand for a
        // value that has no literal.
        const char* volume;
        const char* whole;
    } cases[] = {{"1e30", "2147483647"}, {"-1e30", "-2147483648"}, {"0/0", "0"}, {"-7.9", "-7"}};
    for (const auto& c : cases)
    {
        // Names the volume in any failure below, as all four cases share the same lines.
        SCOPED_TRACE(c.volume);
        ASSERT_TRUE(RunLua(std::string("local o = game.g_GameOptions.Instance()\n"
                                       "o.SetSoundVolume(") +
                           c.volume + ")\no.SetMusicVolume(" + c.volume + ")"));
        EXPECT_TRUE(RunLevel(std::string("same(game.GetSoundVolume(), ") + c.whole +
                             ")\nsame(game.GetMusicVolume(), " + c.whole + ")"));
    }
    // The volumes live in the process's options and TearDown puts back only the screen mode and
    // the folder, so the last case's values are replaced here.
    ASSERT_TRUE(RunLua("local o = game.g_GameOptions.Instance()\no.SetSoundVolume(0)\no.SetMusicVolume(0)"));
}

TEST_F(GameApiTest, HighScoresAreWalkedAndTheirRecordsChangedInPlace)
{
    // The empty rows bear the default name of the first game that made the
    // table in this process (the sample's constants name one).
    const std::string nobody = bw::misc::WideToUtf8(game::CRecordTable::Instance()->GetDefaultPlayerName());
    // Kept in the form in which the walk below writes a row, name=score, so an empty row can be
    // compared directly.
    EXPECT_TRUE(RunLua("nobody = '" + nobody + "=0'"));
    // AddRecord returns the place counted from 1: Anna's 300 is first, then Bob's 500 takes place
    // 1 and pushes her to 2. The table has ten rows, here two scores and eight empty ones. Next at
    // the end stays at the end. Get gives the record itself and not a copy, so the new score and
    // name are in the table at once. Nine steps from the first row lead to the tenth, which walk
    // and kept hold for the scripts below.
    EXPECT_TRUE(RunLua(R"(
        local pm = game.g_ProfileManager.Instance()
        local anna = pm.CreateProfile('Anna', true)
        anna.SetGameGUID('g-anna')
        local bob = game.CProfile()
        bob.SetName('Bob')
        bob.SetGameGUID('g-bob')
        local t = game.g_RecordTable.Instance()
        same(t.GetLastRecordPos(), -1)
        same(t.AddRecord(anna, 300), 1)
        same(t.AddRecord(bob, 500), 1)
        same(t.GetLastRecordPos(), 1)
        t.Save()
        local seen = {}
        local it = t.GetRecords()
        while not it.IsEnd() do
          local r = it.Get()
          seen[#seen + 1] = r.Name.c_str() .. '=' .. r.Score
          it.Next()
        end
        same(table.concat(seen, ' '), 'Bob=500 Anna=300 ' .. string.rep(nobody .. ' ', 7) .. nobody)
        it.Next()
        same(it.IsEnd(), true)
        local first = t.GetRecords().Get()
        first.Score = 900
        first.Name = 'Robert'
        -- The last record, and a walk standing on it.
        walk = t.GetRecords()
        for i = 1, 9 do walk.Next() end
        kept = walk.Get()
        same(kept.Score, 0)
    )"));
    // Read from C++ to show that the script's changes reached the table itself.
    const game::RecordInfo& best = game::CRecordTable::Instance()->GetRecords().front();
    EXPECT_EQ(best.Score, 900);
    EXPECT_EQ(best.Name, L"Robert");
    // A new score pushes the last record out of the table.
    EXPECT_TRUE(RunLua("local p = game.CProfile(); p.SetGameGUID('g-new')\n"
                       "same(game.g_RecordTable.Instance().AddRecord(p, 10), 3)"));
    // The 10 points came third, after 900 and 300, so the tenth row fell out, and kept referred to
    // that row. The access is reported instead of reading a record that is gone.
    EXPECT_FALSE(RunLua("local x = kept.Score"));
    EXPECT_NE(std::string::npos, LastError().find("no longer exists")) << LastError();
    // The walk stood on the same row and is refused too, with a text of its own that speaks of the
    // iterator.
    EXPECT_FALSE(RunLua("walk.Get()"));
    EXPECT_NE(std::string::npos, LastError().find("the iterator's element left its container"))
        << LastError();
}

TEST_F(GameApiTest, FreeFunctionsOfBothStates)
{
    // A char is signed here, so byte 233 comes out as 233 - 256 = -23. A profile name must hold
    // something other than blanks; a tab is enough, and nil counts as no name.
    EXPECT_TRUE(RunLua(R"(
        same(game.CharToInt('A'), 65)
        same(game.CharToInt('\233'), -23)
        same(game.IsValidProfileName(''), false)
        same(game.IsValidProfileName('   '), false)
        same(game.IsValidProfileName('\t'), true)
        same(game.IsValidProfileName(nil), false)
        local g = game.misc.CreateGUIDString().c_str()
        assert(#g == 32 and g:match('^[0-9a-f]+$'), g)
        assert(g ~= game.misc.CreateGUIDString().c_str())
    )"));
    // A char parameter takes a string of exactly one character. Neither a longer string nor the
    // number 65 matches.
    EXPECT_FALSE(RunLua("game.CharToInt('AB')"));
    EXPECT_EQ("Can't match function to call game.CharToInt, candidates are:\n"
              "game.CharToInt(char)\n"
              "Parameters are:\n* string\nCaused by: no one can be used.\n",
              LastError());
    EXPECT_FALSE(RunLua("game.CharToInt(65)"));
    // The one text goes to the first %s. A later %s gives nothing, which leaves two blanks in a
    // row in the third case, and %d and %f give zeros. %n, %p and %x lose their percent sign and
    // stay as letters. The result is cut at 2047 characters, as the 3000 given here show, and nil
    // counts as an empty text.
    EXPECT_TRUE(RunLevel(R"(
        same(game.MyStringFormatW('%s!', 'Hi').c_str(), 'Hi!')
        same(game.MyStringFormatW('[%5s]', 'ab').c_str(), '[   ab]')
        same(game.MyStringFormatW('%d%% %s %s %f', 'x').c_str(), '0% x  0.000000')
        same(game.MyStringFormatW('%n%p%x', 'x').c_str(), 'npx')
        same(#game.MyStringFormatW(string.rep('y', 3000), '').c_str(), 2047)
        same(game.MyStringFormatW(nil, nil).c_str(), '')
        same(game.IsValidProfileName(' a '), true)
    )"));
}
} // namespace

namespace
{
TEST_F(GameApiTest, ALevelOfTheCatalogueOutlivesTheScriptsLoader)
{
    bw::bindings::BindQE(lua);
    const std::filesystem::path previous = std::filesystem::current_path();
    // The quest is loaded from a path relative to the working directory, so the directory is moved
    // to the temporary folder for this test.
    std::filesystem::current_path(m_Dir.Path());
    std::filesystem::create_directories("properties");
    bwtest::WriteFile("properties/quest.xml",
                      "<?xml version=\"1.0\"?>\n<quest><level id=\"one\"><scene id=\"hall\"/>"
                      "</level></quest>\n");
    // level is a global and outlives the script's own quest. Lua frees an object with a finalizer
    // only in the cycle after the one that ran it, hence two collections. The scene is still found
    // afterwards, so the level does not depend on the script's quest object.
    EXPECT_TRUE(RunLua(R"(
        local quest = game.CGameQuest()
        quest.Load()
        level = quest.GetLevelById('one')
        same(quest.GetLevelById('two'), nil)
        same(quest.GetLevelById(nil), nil)
        quest = nil
        collectgarbage()
        collectgarbage()
        assert(level.GetSceneById('hall'))
        same(level.GetSceneById('cellar'), nil)
    )"));
    // The working directory belongs to the whole process, and the temporary folder goes away with
    // this test.
    std::filesystem::current_path(previous);
}

TEST_F(GameApiTest, WrongArgumentsAreReportedWithTheCandidates)
{
    // An enum parameter takes its number, as from game.CProfile.SaveGameTypeBonus, and not a name.
    EXPECT_FALSE(RunLua("game.CProfile().SetSaveGameType('bonus')"));
    EXPECT_EQ("Can't match method to call 'game.CProfile.SetSaveGameType', candidates are:\n"
              "SetSaveGameType(enum game::CProfile::SaveGameType)\n"
              "Parameters are:\n* string\nCaused by: no one can be used.\n",
              LastError());
    // With overloads the report lists every candidate and then the types that were really passed,
    // one line each.
    EXPECT_FALSE(RunLua("game.g_ProfileManager.Instance().GetProfile(true, 1)"));
    EXPECT_EQ("Can't match method to call 'game.CProfileManager.GetProfile', candidates are:\n"
              "GetProfile(unsigned) const\n"
              "GetProfile(const std.wstring&) const\n"
              "Parameters are:\n* boolean\n* number\nCaused by: no one can be used.\n",
              LastError());
    // For an object the report gives its bound class, which tells a wrong object from a wrong kind
    // of value.
    EXPECT_FALSE(RunLua("game.g_RecordTable.Instance().AddRecord(game.CGameQuest(), 3)"));
    EXPECT_EQ("Can't match method to call 'game.CRecordTable.AddRecord', candidates are:\n"
              "AddRecord(const game.CProfile&, int)\n"
              "Parameters are:\n* custom class: game.CGameQuest\n* number\nCaused by: no one can be used.\n",
              LastError());
    // Nothing to draw on or with: refused, and the level goes on.
    EXPECT_FALSE(RunLevel("game.misc.RenderBorderedClip(nil, nil, 0, 0, bw.graphics.Color(0))"));
    // Here the arguments match, nil for the renderer included, and the function itself refuses by
    // an exception. The report therefore has no list of candidates.
    EXPECT_EQ("game.misc.RenderBorderedClip: C++ exception: RenderBorderedClip: the renderer is nil\n",
              LastError());
    EXPECT_TRUE(RunLevel("same(game.IsValidProfileName('x'), true)"));
}
} // namespace
