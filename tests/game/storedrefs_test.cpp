// In the running game: what its objects keep of a script's textures and
// timers goes cleanly when the script lets them go, while the game draws on
// (under ASan these were uses of freed memory).
#include "game/app.h"
#include "gui/cursor.h"
#include "script/lua.h"
#include "tests/game/gameinprocess.h"

#include <gtest/gtest.h>

namespace
{
class GameStoredReferenceTest : public bwtest::GameInProcessTest
{
protected:
    void TearDown() override
    {
        bw::gui::CCursor::Instance()->SetCursor(bw::gui::CCursor::CursorPointer);
        bw::gui::CCursor::Instance()->EnableCustomCursors(m_CustomCursors);
        GameInProcessTest::TearDown();
    }
    bool m_CustomCursors = bw::gui::CCursor::Instance()->IsCustomCursorsEnabled();
    static bool Run(const std::string& code)
    {
        bw::lua::CLua* lua = bw::lua::CLua::GetLua("main");
        return lua && lua->Run(code);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Play.FrameAt(m_Play.time + 16);
    }
};

TEST_F(GameStoredReferenceTest, TexturesAndTimersAScriptLetGoOfLeaveTheGameDrawing)
{
    ASSERT_NO_FATAL_FAILURE(StartToTheMenu());
    // The cursor, a widget's image in the main window and an effect on it
    // keep what the script made; a coroutine holds an image across a yield.
    ASSERT_TRUE(
        Run("local app = bw.core.g_Application\n"
            "local cursor = bw.gui.g_Cursor.Instance()\n"
            "cursor.EnableCustomCursors(true)\n"
            "cursor.SetCustomCursor(bw.graphics.CTexture())\n"
            "kept = bw.gui.CImageWidget(bw.graphics.CImage(bw.graphics.CTexture()), 'kept', 0, 0)\n"
            "app.GetMainWindow().AddWidget(kept)\n"
            "local group = app.GetTimeManager().AttachGroupTimer('kept', nil)\n"
            "kept.AddEffect(bw.gui.CColorChangeEffect(bw.graphics.Color(10, 20, 30), 1000, 0, group))\n"
            "waiting = coroutine.create(function()\n"
            "  local image = bw.graphics.CImage(nil)\n"
            "  image.SetTexture(bw.graphics.CTexture(), false)\n"
            "  coroutine.yield()\n"
            "  coroutine.yield(image.GetTextureSize().X, image.GetTexture())\n"
            "end)\n"
            "assert(coroutine.resume(waiting))\n"
            "app.GetTimeManager().RemoveGroupTimer(group)"));
    bw::gui::CCursor::Instance()->SetCursor(bw::gui::CCursor::CursorCustom);
    ASSERT_TRUE(Run("for _ = 1, 8 do collectgarbage() end"));
    Frames(3);
    EXPECT_TRUE(m_Play.Holds("main", "kept.GetImage().GetTexture() == nil"));
    EXPECT_TRUE(m_Play.Holds("main", "kept.GetColor().Red == 10 and kept.GetColor().Blue == 30"));
    EXPECT_TRUE(m_Play.Holds(
        "main", "(function() local ok, x, t = coroutine.resume(waiting); return ok and x == 0 and "
                "t == nil end)()"));
    const bw::graphics::CImage* shown = bw::gui::CCursor::Instance()->GetCurrentImage();
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ(nullptr, shown->GetTexture());
    // The game goes on.
    Frames(2);
    EXPECT_TRUE(m_Play.Holds("main", "bw.core.g_Application.GetRenderer() ~= nil"));
}
// The engine's own timer groups are found by their ids: a script that
// removes them leaves the sounds' fades and the game without their timers,
// and the game plays and draws on.
TEST_F(GameStoredReferenceTest, TheEnginesTimerGroupsRemovedByAScriptLeaveTheGameRunning)
{
    ASSERT_NO_FATAL_FAILURE(StartToTheMenu());
    ASSERT_TRUE(Run("local time = bw.core.g_Application.GetTimeManager()\n"
                    "local audio = bw.core.g_Application.GetAudioManager()\n"
                    "audio.Play('click', 1, 0, 1, 0, 1)\n"
                    "time.RemoveGroupTimer(time.GetTimer('AudioManager'))\n"
                    "time.RemoveGroupTimer(time.GetTimer('main'))\n"
                    "assert(time.GetTimer('AudioManager') == nil and time.GetTimer('main') == nil)\n"
                    "played = audio.Play('click', 1, 0, 1, 0, 1)\n"
                    "audio.SetGlobalVolume(50)\n"
                    "audio.StopAll(100)"));
    Frames(5);
    EXPECT_TRUE(m_Play.Holds("main", "played ~= nil"));
    EXPECT_EQ(nullptr, m_Play.App().GetMainTimer());
    EXPECT_TRUE(m_Play.Holds("main", "bw.core.g_Application.GetRenderer() ~= nil"));
}
} // namespace
