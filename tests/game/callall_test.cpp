// The call-all suite in the game's own "main" state, the sample game running
// at its menu: the application, its renderer, textures, fonts, widgets and
// managers live, so that drawing and device calls are reached as well. The
// script goes on through every call, the sanitizers of the debug build see
// nothing undefined, every refusal is reported, and the game draws its next
// frame.
#include "core/messagebox.h"
#include "core/replay.h"
#include "gui/cursor.h"
#include "quest/threadmanager.h"
#include "script/lua.h"
#include "tests/bindings/callall.h"
#include "tests/game/gameinprocess.h"

#include <gtest/gtest.h>

#include <iostream>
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
// game's), the managers and what they hold.
const char* const Seeds =
    "local app = bw.core.g_Application\n"
    "local renderer = app.GetRenderer()\n"
    "local seeds = {app, renderer, app.GetSettings(), app.GetResourceDeclarations(), app.GetTimeManager(),\n"
    "  app.GetTextureManager(), app.GetFontManager(), app.GetAudioManager(), app.GetWidgetManager(),\n"
    "  app.GetMainWindow(), app.GetTopWindow(), app.GetFontManager().GetItem('sans16'),\n"
    "  app.GetTextureManager().GetItem('font_sans16'), sample.app}\n"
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
    }
    bw::diag::message::CMessageBoxRecorder m_Boxes;
};

TEST_F(GameCallAllTest, EveryCallableTakesEveryKindOfArgumentInTheRunningGame)
{
    ASSERT_NO_FATAL_FAILURE(StartToTheMenu());
    bw::lua::CLua* lua = bw::lua::CLua::GetLua("main");
    ASSERT_NE(lua, nullptr);
    const bwtest::CallAllCounts counts = bwtest::RunCallAll(*lua, Skipped, Seeds);
    std::cout << "calls " << counts.calls << ", objects " << counts.objects << ", calls out of memory "
              << counts.outOfMemory << "\n";
    EXPECT_GT(counts.calls, 10000);
    EXPECT_GT(counts.objects, 50);
    // Every refusal reaches the player as a "Lua Error" box.
    EXPECT_GT(m_Boxes.Boxes().size(), 1000u);
    // The game goes on.
    m_Play.FrameAt(m_Play.time + 16);
    EXPECT_TRUE(lua->Run("assert(bw.core.g_Application.GetRenderer())"));
}
} // namespace
