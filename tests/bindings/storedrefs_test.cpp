// What engine objects keep of the objects scripts give them: the holder is
// made, the script lets the object's owner go, the collector runs, the
// holder is used. Each use ends in a clean result (the holder without what
// went) or a report, never in a use of freed memory.
#include "tests/bindings/boundlua.h"

#include "bindings/bindquest.h"
#include "core/timemanager.h"
#include "quest/threadmanager.h"

namespace
{
bw::core::CTimeManager* ProcessTime()
{
    return bw::core::CTimeManager::GetInstance();
}

class StoredReferenceTest : public bwtest::BoundApiTest
{
protected:
    void SetUp() override
    {
        bw::bindings::BindQE(lua);
        Expose("Time", &ProcessTime);
    }
    void TearDown() override { qe::CLuaThreadManager::Instance()->SetTimer(nullptr); }
};

// The texture in an image: given to the constructor, set with and without
// reset, copied into a widget's image; the exact uses of the issue.
TEST_F(StoredReferenceTest, AnImageWhoseTextureWentHasNone)
{
    const bwtest::LifetimeCase cases[] = {
        {"t = bw.graphics.CTexture(); i = bw.graphics.CImage(t)", "t = nil",
         "assert(i.GetTextureSize().X == 0 and i.GetTextureSize().Y == 0)\n"
         "assert(i.GetTexture() == nil and i.IsAnimated() == false and i.GetFrameCount() == 0)",
         ""},
        {"t = bw.graphics.CTexture(); i = bw.graphics.CImage(nil); i.SetTexture(t, false)", "t = nil",
         "assert(i.IsAnimated() == false and i.GetTexture() == nil)", ""},
        {"t = bw.graphics.CTexture(); i = bw.graphics.CImage(nil); i.SetTexture(t, true)", "t = nil",
         "i.Init(); i.SetFrame(1); i.SetRect(bw.misc.FloatRect(0, 0, 0, 0))\n"
         "assert(i.GetRect().Width == 0 and i.GetSourceRect().Width == 0 and i.GetTime() == 0)",
         ""},
        {"w = bw.gui.CImageWidget(bw.graphics.CImage(bw.graphics.CTexture()), 'w', 0, 0)", "",
         "assert(w.GetImage().GetTextureSize().X == 0 and w.GetImage().GetTexture() == nil)", ""},
        {"w = bw.gui.CImageWidget(bw.graphics.CImage(nil), 'w', 0, 0)\n"
         "w.SetImage(bw.graphics.CImage(bw.graphics.CTexture()))",
         "", "assert(w.GetImage().IsAnimated() == false)", ""},
        // A handle the script took while the texture lived says it is gone.
        {"t = bw.graphics.CTexture(); i = bw.graphics.CImage(t); got = i.GetTexture()", "t = nil",
         "got.GetWidth()",
         "GenericClass::LuaMethodCallProxieFunction: error - the object of GetWidth no longer exists.\n"},
    };
    bwtest::ExpectSafeAfterRelease(lua, cases);
}

// The same held by a coroutine across its yield: the texture goes while the
// coroutine waits.
TEST_F(StoredReferenceTest, AnImageHeldAcrossAYieldLosesItsTextureCleanly)
{
    const bwtest::LifetimeCase cases[] = {
        {"co = coroutine.create(function()\n"
         "  local i = bw.graphics.CImage(bw.graphics.CTexture())\n"
         "  coroutine.yield()\n"
         "  coroutine.yield(i.GetTextureSize().X, i.GetTexture(), i.IsAnimated())\n"
         "end)\n"
         "assert(coroutine.resume(co))",
         "",
         "local ok, x, t, animated = coroutine.resume(co)\n"
         "assert(ok and x == 0 and t == nil and animated == false)",
         ""},
        {"co = coroutine.wrap(function()\n"
         "  local t = bw.graphics.CTexture()\n"
         "  local i = bw.graphics.CImage(nil)\n"
         "  i.SetTexture(t, false)\n"
         "  t = nil\n"
         "  coroutine.yield()\n"
         "  return i.GetTexture(), i.IsAnimated()\n"
         "end)\n"
         "co()",
         "", "local t, animated = co()\nassert(t == nil and animated == false)", ""},
    };
    bwtest::ExpectSafeAfterRelease(lua, cases);
}

// The texture of a quest image object.
TEST_F(StoredReferenceTest, ASceneImageWhoseTextureWentHasNone)
{
    const bwtest::LifetimeCase cases[] = {
        {"o = qe.CImageObject(); o.SetTexture(bw.graphics.CTexture())", "",
         "assert(o.GetTotalTime() == 0)\no.PlayFromStart()\no.Update()\n"
         "assert(o.IsContains(bw.misc.FloatVector(0, 0)) == false)",
         ""},
    };
    bwtest::ExpectSafeAfterRelease(lua, cases);
}

// Timers that engine objects make in a script's group, and a group the
// thread manager keeps: the script removes the group.
TEST_F(StoredReferenceTest, HoldersOfTimersInARemovedGroupGoOnWithoutThem)
{
    const bwtest::LifetimeCase cases[] = {
        // The video player's own timer goes with its group; then the player.
        {"g = test.Time().AttachGroupTimer('stored', nil); v = bw.graphics.CVideoPlayer(g)",
         "test.Time().RemoveGroupTimer(g)", "v.Update()\nassert(v.GetTime() == 0)\nv = nil\ncollectgarbage()",
         ""},
        // A colour change whose timer went runs to its end.
        {"g = test.Time().AttachGroupTimer('stored', nil)\n"
         "e = bw.gui.CColorChangeEffect(bw.graphics.Color(10, 20, 30), 1000, 0, g)\n"
         "w = bw.gui.CWidget('w', 0, 0)",
         "test.Time().RemoveGroupTimer(g)",
         "e.InitWidget(w)\ne.UpdateWidget(w)\nlocal c = w.GetColor()\n"
         "assert(c.Red == 10 and c.Green == 20 and c.Blue == 30)\ne = nil\ncollectgarbage()",
         ""},
        {"g = test.Time().AttachGroupTimer('stored', nil)\n"
         "e = bw.gui.CPositionChangeEffect(bw.misc.FloatVector(5, 6), 1000, 0, g)\n"
         "w = bw.gui.CWidget('w', 0, 0)",
         "g.Destroy()",
         "e.InitWidget(w)\ne.UpdateWidget(w)\nassert(w.GetOffset().X == 5 and w.GetOffset().Y == 6)\n"
         "e = nil\ncollectgarbage()",
         ""},
        // A fade whose timer went ends.
        {"g = test.Time().AttachGroupTimer('stored', nil)\n"
         "o = qe.CBaseSceneObjectPtrT(qe.CImageObject())\n"
         "effects = qe.CEffectsList()\n"
         "effects.AddEffect(qe.CAlphaEffect(o, true, false, 1000, g))",
         "test.Time().RemoveGroupTimer(g)",
         "effects.Update()\nassert(o.get().GetTransparency() == -1)\neffects = nil\ncollectgarbage()", ""},
        // The thread manager's group, and a new group made where it lay.
        {"g = test.Time().AttachGroupTimer('stored', nil)\nqe.g_LuaThreadManager.Instance().SetTimer(g)",
         "test.Time().RemoveGroupTimer(g)\ng = test.Time().AttachGroupTimer('stored', nil)",
         "assert(qe.g_LuaThreadManager.Instance().GetElapsedTime() == 0)\ntest.Time().RemoveGroupTimer(g)",
         ""},
    };
    bwtest::ExpectSafeAfterRelease(lua, cases);
}
} // namespace
