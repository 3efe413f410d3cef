// The call-all suite in the running sample game: in its own "main" state at
// the menu and in the level, and in the level's state: the application, its
// renderer, textures, fonts, widgets, managers, quest and scenes live, so
// that drawing and device calls are reached as well. The
// script goes on through every call, the sanitizers of the debug build see
// nothing undefined, every refusal is reported, and the game draws its next
// frame.
#include "core/messagebox.h"
#include "core/replay.h"
#include "core/timemanager.h"
#include "gui/cursor.h"
#include "quest/cursor.h"
#include "quest/threadmanager.h"
#include "script/lua.h"
#include "sound/audiomanager.h"
#include "tests/bindings/callall.h"
#include "tests/game/gameinprocess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace
{
// What must not run in any state.
const std::string Skipped =
    std::string("return function(row)\n  return ") + bwtest::CallAllMustNotRun + "\nend\n";

// The game's own objects: its application (as the engine's and as the
// game's), the managers and what they hold; in a level, its quest, level,
// scenes and window too. A state without the engine's API gives none.
const std::string Seeds =
    std::string("if not (bw and bw.core) then return {} end\n"
                "local app = bw.core.g_Application\n"
                "local time = app.GetTimeManager()\n"
                "local seeds = {app, app.GetRenderer(), app.GetSettings(), "
                "app.GetResourceDeclarations(),\n"
                "  time, app.GetTextureManager(), app.GetFontManager(), app.GetAudioManager(),\n"
                "  app.GetWidgetManager(), app.GetMainWindow(), app.GetTopWindow(),\n"
                "  app.GetFontManager().GetItem('sans16'), "
                "app.GetTextureManager().GetItem('font_sans16'),\n"
                "  time.AttachGroupTimer('callall', nil), time.AttachTimer(nil)}\n"
                "seeds[#seeds + 1] = seeds[#seeds - 1].AttachTimer()\n"
                "-- The application as the game's, where the game's API is bound.\n"
                "seeds[#seeds + 1] = game and game.CApp and __cast(app, 'game.CApp') or nil\n"
                "for _, value in ipairs({sample and sample.app, sample and sample.level_window, "
                "sample_quest,\n"
                "                        current_level}) do\n"
                "  seeds[#seeds + 1] = value\n"
                "end\n") +
    bwtest::CallAllSeeds + "return seeds\n";

// What no script of the game's states can reach, and why.
std::vector<bwtest::ListedRows> NotCallableInTheGame(bool levelState = false)
{
    std::vector<bwtest::ListedRows> listed = bwtest::CallAllListedInEveryState();
    // The game's own application object reaches only the main state (as
    // sample.app); game.CApp declares no base that a cast could take.
    if (levelState)
        listed.push_back({"game.CApp.", "nothing hands the game's application to this state"});
    return listed;
}

class GameCallAllTest : public bwtest::GameInProcessTest
{
protected:
    void SetUp() override
    {
        GameInProcessTest::SetUp();
        bwtest::WriteFile("timeline.xml", bwtest::CallAllTimeLineLayout);
    }
    void TearDown() override
    {
        // What the script was told last, when the suite did not run through.
        const std::vector<bw::diag::message::CMessageBoxRecorder::Box>& boxes = m_Boxes.Boxes();
        if (HasFailure())
            for (size_t i = boxes.size() > 3 ? boxes.size() - 3 : 0; i < boxes.size(); ++i)
                std::cout << boxes[i].text << "\n";
        // What the calls changed of the process's singletons goes back.
        bw::replay::CRecord::CreateInstance()->Stop();
        bw::replay::CPlayback::CreateInstance()->Stop();
        bw::diag::message::Supress(false);
        bw::gui::CCursor::Instance()->SetCursor(bw::gui::CCursor::CursorPointer);
        qe::CLuaThreadManager::Instance()->Clear();
        GameInProcessTest::TearDown();
        // The quest's cursor as a new process finds it (its hint offset and
        // switches are the process's, not the game's).
        *qe::CCursor::Instance() = qe::CCursor();
        ForgetTheCallsTimers();
    }
    // The calls attach groups and timers to the root of the process's time
    // manager that nothing removes. Those in the root before the calls are
    // the game's and the process's singletons'.
    void NoteTheTimersBeforeTheCalls()
    {
        m_Noted = true;
        const bw::core::CGroupTimer* root = bw::core::CTimeManager::GetInstance()->GetRootGroup();
        for (const bw::core::CGroupTimer* group : root->GetChildGroups())
            m_Before.insert(group->GetLiveSerial());
        for (const bw::core::CTimer* timer : root->GetTimers())
            m_Before.insert(timer->GetLiveSerial());
    }
    // Once the game's have gone with it, and the audio manager's with it (the
    // next test that uses one makes it again), those the calls made go too.
    // A test that stopped before its calls noted none and made none: the
    // process's singletons keep theirs.
    void ForgetTheCallsTimers()
    {
        bw::core::CAudioManager::DestroyInstance();
        if (!m_Noted)
            return;
        bw::core::CTimeManager* time = bw::core::CTimeManager::GetInstance();
        const std::set<bw::core::CGroupTimer*> groups = time->GetRootGroup()->GetChildGroups();
        for (bw::core::CGroupTimer* group : groups)
            if (!m_Before.count(group->GetLiveSerial()))
                time->RemoveGroupTimer(group);
        const std::set<bw::core::CTimer*> timers = time->GetRootGroup()->GetTimers();
        for (bw::core::CTimer* timer : timers)
            if (!m_Before.count(timer->GetLiveSerial()))
                time->RemoveTimer(timer);
    }
    // The script errors in the log (a box each too, unless the calls
    // suppressed them).
    size_t Reports() const
    {
        const std::string log = Log();
        size_t count = 0;
        for (size_t at = log.find("[lua][3]"); at != std::string::npos; at = log.find("[lua][3]", at + 1))
            ++count;
        return count;
    }
    // The suite in the state: every row called or listed; then the game draws on.
    void RunIn(const char* state, const std::vector<bwtest::ListedRows>& listed)
    {
        bw::lua::CLua* lua = bw::lua::CLua::GetLua(state);
        ASSERT_NE(lua, nullptr);
        NoteTheTimersBeforeTheCalls();
        const bwtest::CallAllResult result =
            bwtest::RunCallAll(*lua, Skipped, Seeds, [lua] { return double(lua->GetReportCount()); });
        std::cout << "calls " << result.calls << ", objects " << result.objects << ", calls out of memory "
                  << result.outOfMemory << ", reports " << Reports() << "\n";
        bwtest::ExpectEveryRowCalledOrListed(
            result, [](const bwtest::CallAllRow&) { return true; }, listed);
        m_Play.FrameAt(m_Play.time + 16);
        EXPECT_TRUE(m_Play.Holds("main", "bw.core.g_Application.GetRenderer()"));
    }
    bw::diag::message::CMessageBoxRecorder m_Boxes;
    // The serials of the groups and timers in the root before the calls.
    std::set<uint64_t> m_Before;
    bool m_Noted = false;
};

TEST_F(GameCallAllTest, EveryCallableTakesEveryKindOfArgumentAtTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(StartToTheMenu());
    RunIn("main", NotCallableInTheGame());
}

TEST_F(GameCallAllTest, EveryCallableTakesEveryKindOfArgumentInTheLevel)
{
    ASSERT_TRUE(m_Play.StartApp());
    ASSERT_TRUE(m_Play.Holds("main", "StartGame(OpenLevelWindow()) == 1"));
    m_Play.FrameAt(m_Play.time + 16);
    RunIn("main", NotCallableInTheGame());
}

TEST_F(GameCallAllTest, EveryCallableOfTheLevelsStateTakesEveryKindOfArgument)
{
    ASSERT_TRUE(m_Play.StartApp());
    ASSERT_TRUE(m_Play.Holds("main", "StartGame(OpenLevelWindow()) == 1"));
    m_Play.FrameAt(m_Play.time + 16);
    RunIn("qe_level", NotCallableInTheGame(true));
}
} // namespace
