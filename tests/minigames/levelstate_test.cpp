// A level started from "main" through qe.StartLevel gets the mini-game API
// in its own state; "main" never does. Linking the mini-games installs it.
#include "bindings/bindings.h"
#include "bindings/bindquest.h"
#include "core/messagebox.h"
#include "script/lua.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using bw::lua::CLua;

class LevelStateApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("scripts/game_engine");
        bwtest::WriteFile("scripts/game_engine/quest.lua",
                          "quest = {StartLevel = function() return bminigames and 1 or 0 end}\n");
        bw::bindings::InstallScriptApi();
        CLua::BindBW(m_Main);
        bw::bindings::BindQE(m_Main);
        CLua::BindBW(m_Level);
    }
    void TearDown() override { CLua::SetScriptApi(CLua::ScriptApi()); }

    bwtest::WorkingDir m_Dir;
    bw::diag::message::CMessageBoxRecorder m_Boxes;
    CLua m_Main{"main", false};
    CLua m_Level{"qe_level", false};
};
} // namespace

TEST_F(LevelStateApiTest, TheLevelStateGetsTheMiniGamesAndMainDoesNot)
{
    ASSERT_TRUE(
        m_Main.Run("started = qe.StartLevel(bw.lua.CLua.GetLua('qe_level'), nil, nil, 'hall', nil, '', "
                   "'', '', false)\n"
                   "assert(started == 1, tostring(started))\n"
                   "assert(bminigames == nil)"));
    // g_MainLua is the level's own state, looked up when the level started.
    ASSERT_TRUE(
        m_Level.Run("assert(bminigames.CMiniGameWidget ~= nil and bminigames.CMiniGameWidgetPtrT ~= nil)\n"
                    "local id = bminigames.g_MainLua.GetId()\n"
                    "assert((type(id) == 'userdata' and id.c_str() or id) == 'qe_level')\n"
                    "assert(qe.CSceneWidget ~= nil)"));
    EXPECT_TRUE(m_Boxes.Boxes().empty()) << m_Boxes.Boxes().front().text;
}

// A second level started in the same state finds each name of qe and of the
// mini-games once: a second batch of declarations would make every call
// ambiguous.
TEST_F(LevelStateApiTest, ALevelStartedAgainInItsStateCallsItsApiAsBefore)
{
    for (int start = 0; start < 2; ++start)
        ASSERT_TRUE(
            m_Main.Run("assert(qe.StartLevel(bw.lua.CLua.GetLua('qe_level'), nil, nil, 'hall', nil, '', "
                       "'', '', false) == 1)"));
    ASSERT_TRUE(m_Level.Run("assert(qe.g_LuaThreadManager.Instance() ~= nil)\n"
                            "assert(qe.StringFormat('%s!', 'found') ~= nil)\n"
                            "assert(bminigames.CMiniGameWidget() ~= nil)\n"
                            "assert(bminigames.g_MainLua ~= nil)"));
    // "main" has qe bound once and keeps it when qe.StartLevel is given it.
    ASSERT_TRUE(m_Main.Run("assert(qe.StartLevel(bw.lua.CLua.GetLua('main'), nil, nil, 'hall', nil, '', "
                           "'', '', false) == 1)\n"
                           "assert(qe.g_QuestData.Instance() ~= nil)"));
    EXPECT_TRUE(m_Boxes.Boxes().empty()) << m_Boxes.Boxes().front().text;
}
