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
// What must not run here: a modal loop waits for a window that nobody
// closes; a state made by the thousand (each with the whole API bound)
// leaves no script memory to the calls under test; a level started runs
// a quest of its own.
const char* const Skipped =
    "return function(row)\n"
    "  return row.name == 'DoModal' or row.owner == 'bw.lua.CLua' or row.name == 'qe.StartLevel'\n"
    "end\n";

// The game's own objects: its application (as the engine's and as the
// game's), the managers and what they hold; in a level, its quest, level,
// scenes and window too. A state without the engine's API gives none.
const char* const Seeds =
    "if not (bw and bw.core) then return {} end\n"
    "local app = bw.core.g_Application\n"
    "local seeds = {app, app.GetRenderer(), app.GetSettings(), app.GetResourceDeclarations(),\n"
    "  app.GetTimeManager(), app.GetTextureManager(), app.GetFontManager(), app.GetAudioManager(),\n"
    "  app.GetWidgetManager(), app.GetMainWindow(), app.GetTopWindow(),\n"
    "  app.GetFontManager().GetItem('sans16'), app.GetTextureManager().GetItem('font_sans16')}\n"
    "for _, value in ipairs({sample and sample.app, sample and sample.level_window, sample_quest,\n"
    "                        current_level}) do\n"
    "  seeds[#seeds + 1] = value\n"
    "end\n"
    "return seeds\n";

class GameCallAllTest : public bwtest::GameInProcessTest
{
protected:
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
        const bw::core::CGroupTimer* root = bw::core::CTimeManager::GetInstance()->GetRootGroup();
        for (const bw::core::CGroupTimer* group : root->GetChildGroups())
            m_Before.insert(group->GetLiveSerial());
        for (const bw::core::CTimer* timer : root->GetTimers())
            m_Before.insert(timer->GetLiveSerial());
    }
    // Once the game's have gone with it, and the audio manager's with it (the
    // next test that uses one makes it again), those the calls made go too.
    void ForgetTheCallsTimers()
    {
        bw::core::CAudioManager::DestroyInstance();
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
    // The suite in the state; then the game draws on.
    void RunIn(const char* state)
    {
        bw::lua::CLua* lua = bw::lua::CLua::GetLua(state);
        ASSERT_NE(lua, nullptr);
        NoteTheTimersBeforeTheCalls();
        const bwtest::CallAllCounts counts = bwtest::RunCallAll(*lua, Skipped, Seeds);
        const size_t reports = Reports();
        std::cout << "calls " << counts.calls << ", exercised " << counts.exercised << ", objects "
                  << counts.objects << ", calls out of memory " << counts.outOfMemory << ", reports "
                  << reports << "\n";
        EXPECT_GT(counts.calls, 10000);
        EXPECT_GT(counts.objects, 50);
        EXPECT_GT(reports, 1000u);
        m_Play.FrameAt(m_Play.time + 16);
        EXPECT_TRUE(m_Play.Holds("main", "bw.core.g_Application.GetRenderer()"));
    }
    bw::diag::message::CMessageBoxRecorder m_Boxes;
    // The serials of the groups and timers in the root before the calls.
    std::set<uint64_t> m_Before;
};

TEST_F(GameCallAllTest, EveryCallableTakesEveryKindOfArgumentAtTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(StartToTheMenu());
    RunIn("main");
}

TEST_F(GameCallAllTest, EveryCallableTakesEveryKindOfArgumentInTheLevel)
{
    ASSERT_TRUE(m_Play.StartApp());
    ASSERT_TRUE(m_Play.Holds("main", "StartGame(OpenLevelWindow()) == 1"));
    m_Play.FrameAt(m_Play.time + 16);
    RunIn("main");
}

TEST_F(GameCallAllTest, EveryCallableOfTheLevelsStateTakesEveryKindOfArgument)
{
    ASSERT_TRUE(m_Play.StartApp());
    ASSERT_TRUE(m_Play.Holds("main", "StartGame(OpenLevelWindow()) == 1"));
    m_Play.FrameAt(m_Play.time + 16);
    RunIn("qe_level");
}
} // namespace
