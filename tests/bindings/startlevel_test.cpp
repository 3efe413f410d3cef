// qe.StartLevel and qe.OnClose as the main state's scripts use them: a second
// state is prepared step by step and handed to its quest script, whose
// answer comes back as a number; every failure on the way is reported and
// the start goes on.
#include "bindings/bindings.h"
#include "bindings/bindquest.h"

#include "core/messagebox.h"
#include "gui/window.h"
#include "script/lua.h"
#include "script/raderero.h"
#include "tests/bindings/boundlua.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using bw::lua::CLua;

namespace
{
std::vector<std::string> g_HookedStates;

// A level-state API of the test's own: it notes the state it was given and
// what that state had by then.
void NoteLevelState(CLua& lua)
{
    lua.Run("hook_saw_qe = qe ~= nil and qe.StartLevel ~= nil");
    g_HookedStates.push_back(lua.GetId());
}

class StartLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("scripts/game_engine");
        bw::bindings::InstallScriptApi();
        CLua::BindBW(m_Main);
        bw::bindings::BindQE(m_Main);
        CLua::BindBW(m_Level);
        DeclareWindowWhenMissing(m_Main);
        DeclareWindowWhenMissing(m_Level);
        g_HookedStates.clear();
    }
    void TearDown() override
    {
        bw::bindings::SetLevelStateApi(nullptr);
        CLua::SetScriptApi(CLua::ScriptApi());
    }

    // The GUI's window class, or a stand-in where bw.gui does not declare it.
    static void DeclareWindowWhenMissing(CLua& lua)
    {
        using namespace raderero;
        if (IsClassDeclared(lua, KeyOf<bw::gui::CWindow>()))
            return;
        Registration scope(lua);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("bw.gui");
        ns.AddClass(Class<bw::gui::CWindow>("CWindow").Base<bw::gui::CBaseWindow>().Constructor<>());
        lua.Declare(ns);
    }

    static void WriteQuestScript(const std::string& text)
    {
        bwtest::WriteFile("scripts/game_engine/quest.lua", text);
    }

    // Runs the chunk in "main" to its end and gives what was reported on the way.
    std::vector<std::string> Reported(const std::string& code) { return bwtest::ReportedBy(m_Main, code); }
    void Expect(const std::string& code) { bwtest::ExpectQuiet(m_Main, code); }
    // A global of the level state as text.
    std::string LevelGlobal(const char* name)
    {
        lua_State* L = m_Level.GetState();
        lua_getglobal(L, name);
        std::string text = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return text;
    }

    bwtest::WorkingDir m_Dir;
    CLua m_Main{"main", false};
    CLua m_Level{"qe_level", false};
};

// Texts reach a script as strings or as std.string objects: T reads both.
const char kPrelude[] = "function T(v) if type(v) == 'userdata' then return v.c_str() end return v end\n";
} // namespace

TEST_F(StartLevelTest, TheLevelStateIsPreparedThenItsQuestScriptAnswers)
{
    bw::bindings::SetLevelStateApi(&NoteLevelState);
    WriteQuestScript(
        std::string(kPrelude) +
        "quest = {}\n"
        "loaded_with = {qe = qe ~= nil, init = __g_InitScript ~= nil, hooked = hook_saw_qe}\n"
        "function quest.StartLevel(window, level, id, settings, first, second, flag)\n"
        "  got = table.concat({__get_typeex(window), T(level.GetId()), T(id),\n"
        "                      __get_typeex(settings), T(first), T(second), tostring(flag)}, ' | ')\n"
        "  return 2.9\n"
        "end\n");
    Expect("local window = bw.gui.CWindow()\n"
           "local level = qe.CLevel(); level.SetId('sample_level')\n"
           "result = qe.StartLevel(bw.lua.CLua.GetLua('qe_level'), window, level, 'hall',\n"
           "                       bw.core.CSettings(), 'started = (started or 0) + 1', 'first', 'second', "
           "true)\n"
           "assert(result == 2, tostring(result))\n"
           "assert(bminigames == nil and hook_saw_qe == nil)\n");
    EXPECT_EQ("bw.gui.CWindow | sample_level | hall | bw.core.CSettings const | first | second | true",
              LevelGlobal("got"));
    // qe and the program's level API come before the quest script; the init
    // script is defined there, not run.
    ASSERT_TRUE(m_Level.Run("assert(loaded_with.qe and loaded_with.init and loaded_with.hooked)\n"
                            "assert(started == nil); __g_InitScript(); assert(started == 1)"));
    EXPECT_EQ(std::vector<std::string>{"qe_level"}, g_HookedStates);
}

TEST_F(StartLevelTest, TheAnswerIsTruncatedOrReportedAsZero)
{
    // The answer the quest script gives, what the start returns and what is reported.
    const struct
    {
        const char* answer;
        int result;
        const char* report;
    } rows[] = {
        {"return 2.9", 2, nullptr},
        {"return -2.9", -2, nullptr},
        {"return true", 1, nullptr},
        {"return false", 0, nullptr},
        {"return nil", 0, "CallLuaFunction: return value can't be converted to desired type."},
        {"return {}", 0, "CallLuaFunction: return value can't be converted to desired type."},
        {"error('no such level')", 0, "no such level"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.answer);
        WriteQuestScript(std::string("quest = {StartLevel = function() ") + row.answer + " end}\n");
        const std::vector<std::string> reports =
            Reported("result = qe.StartLevel(bw.lua.CLua.GetLua('qe_level'), nil, nil, '', nil, '', '', '', "
                     "false)\n"
                     "assert(result == " +
                     std::to_string(row.result) + ", tostring(result))");
        if (!row.report)
            EXPECT_TRUE(reports.empty()) << reports.front();
        else
        {
            ASSERT_EQ(1u, reports.size());
            EXPECT_NE(std::string::npos, reports[0].find(row.report)) << reports[0];
        }
    }
}

TEST_F(StartLevelTest, AQuestScriptThatFailsToLoadStillHasItsStartCalled)
{
    // No quest script at all: the call finds nothing, reports it once and gives 0.
    std::vector<std::string> reports = Reported(
        "assert(qe.StartLevel(bw.lua.CLua.GetLua('qe_level'), nil, nil, '', nil, '', '', '', false) == 0)");
    EXPECT_EQ(std::vector<std::string>{"CallLuaFunction: error - can't find function quest.StartLevel."},
              reports);

    // A script that does not compile: the start defined before it is the one called.
    ASSERT_TRUE(m_Level.Run("quest = {StartLevel = function() return 7 end}"));
    WriteQuestScript("quest = {StartLevel = function() return 8 end\n");
    reports = Reported("assert(qe.StartLevel(bw.lua.CLua.GetLua('qe_level'), nil, nil, '', nil, '', '', '', "
                       "false) == 7)");
    // The loader's box names the file, the state's report the fault.
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ("failed to load lua file: scripts/game_engine/quest.lua (LUA_ERRSYNTAX)", reports[0]);
    EXPECT_NE(std::string::npos, reports[1].find("'}' expected")) << reports[1];

    // An init script that does not compile is reported; the start goes on.
    ASSERT_TRUE(m_Level.Run("__g_InitScript = nil"));
    WriteQuestScript("quest = {StartLevel = function() return __g_InitScript and 1 or 2 end}\n");
    reports =
        Reported("assert(qe.StartLevel(bw.lua.CLua.GetLua('qe_level'), nil, nil, '', nil, 'end end', '', "
                 "'', false) == 2)");
    EXPECT_EQ(1u, reports.size());
}

TEST_F(StartLevelTest, EachLevelStateHasAQeTableOfItsOwn)
{
    WriteQuestScript(
        "quest = {StartLevel = function(window, level) kept = qe.CLevelPtrT(level); return 1 end}\n");
    Expect(
        "qe.CScene = nil\n"
        "local level = qe.CLevel(); level.SetId('kept')\n"
        "assert(qe.StartLevel(bw.lua.CLua.GetLua('qe_level'), nil, level, '', nil, '', '', '', false) == 1)\n"
        "level = nil; collectgarbage(); collectgarbage()");
    ASSERT_TRUE(m_Level.Run("assert(qe.CScene ~= nil and qe.CScene.ObjectIteratorT ~= nil)\n"
                            "assert(kept.get().GetId() == 'kept' or kept.get().GetId().c_str() == 'kept')"));
    // Started again, the state's own objects stay whole.
    Expect("assert(qe.StartLevel(bw.lua.CLua.GetLua('qe_level'), nil, qe.CLevel(), '', nil, '', '', '', "
           "false) == 1)");
    ASSERT_TRUE(m_Level.Run("collectgarbage(); assert(kept.get().EnumScenes() == 0)"));
}

TEST_F(StartLevelTest, WithoutAStateNothingStartsAndTheScriptGoesOn)
{
    WriteQuestScript("quest = {StartLevel = function() started = true; return 1 end}\n");
    const std::vector<std::string> reports =
        Reported("result = qe.StartLevel(nil, nil, nil, '', nil, '', '', '', false)\n"
                 "assert(not result)\n"
                 "assert(qe.OnClose(nil) == false)\n"
                 "went_on = true");
    ASSERT_EQ(1u, reports.size());
    EXPECT_NE(std::string::npos,
              reports[0].find("qe.StartLevel: C++ exception: there is no Lua state to start"))
        << reports[0];
    EXPECT_EQ("nil", LevelGlobal("started"));
}

TEST_F(StartLevelTest, OnCloseAsksTheQuestScriptOfTheStateGiven)
{
    const struct
    {
        const char* answer;
        bool closes;
        bool reported;
    } rows[] = {
        {"return true", true, false}, {"return false", false, false}, {"return 1", true, false},
        {"return 0.5", false, false}, {"return 'yes'", false, true},  {"error('busy')", false, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.answer);
        ASSERT_TRUE(m_Level.Run(std::string("quest = {OnClose = function() ") + row.answer + " end}"));
        const std::vector<std::string> reports =
            Reported(std::string("assert(qe.OnClose(bw.lua.CLua.GetLua('qe_level')) == ") +
                     (row.closes ? "true" : "false") + ")");
        EXPECT_EQ(row.reported, !reports.empty());
    }
    ASSERT_TRUE(m_Level.Run("quest = nil"));
    EXPECT_EQ(std::vector<std::string>{"CallLuaFunction: error - can't find function quest.OnClose."},
              Reported("assert(qe.OnClose(bw.lua.CLua.GetLua('qe_level')) == false)"));
}

TEST_F(StartLevelTest, MismatchesShowTheStartsParameters)
{
    const std::vector<std::string> reports = Reported("qe.StartLevel(1, 2)");
    ASSERT_EQ(1u, reports.size());
    EXPECT_NE(std::string::npos, reports[0].find("StartLevel(bw.lua.CLua*, bw.gui.CWindow*, qe.CLevel*, "))
        << reports[0];
    // Seven of the nine values: no start, whatever the two left out would be.
    const std::vector<std::string> shortOfTwo = Reported("qe.StartLevel(nil, nil, nil, '', nil, '', '')");
    ASSERT_EQ(1u, shortOfTwo.size());
    EXPECT_EQ(0u, shortOfTwo[0].find("Can't match function to call qe.StartLevel, candidates are:\n"))
        << shortOfTwo[0];
}

TEST_F(StartLevelTest, AStateStartedAsItsOwnLevelKeepsWhatItHolds)
{
    WriteQuestScript("quest = {StartLevel = function(window, level) return level.EnumScenes() + 1 end}\n");
    Expect("local level = qe.CLevel(); level.InsertScene(qe.CScene(), nil)\n"
           "local walk = level.GetScenes()\n"
           "assert(qe.StartLevel(bw.lua.CLua.GetLua('main'), nil, level, '', nil, '', '', '', false) == 2)\n"
           "collectgarbage(); collectgarbage()\n"
           "assert(not walk.IsEnd() and walk.Get().get().EnumObjects() == 0)\n"
           "assert(qe.StartLevel ~= nil and level.EnumScenes() == 1)");
}
