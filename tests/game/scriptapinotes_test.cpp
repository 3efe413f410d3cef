// What docs/scriptapi.md says of enumeration arguments and of the limits on
// what scripts make, tried in the sample game's state "main", which has the
// engine's, the quest's and the game's APIs: each checked enumeration takes
// its values and refuses a number beyond them as a call that matches no
// candidate; a stretch type takes any whole number of its type; a cursor
// kind beyond its constants is reported by the call; a step type and a
// level state are plain numbers; each state has its own limit on what one
// container or string of a script holds. And what docs/making-a-game.md
// says of trust: a game's scripts reach files as the player can.
#include "game/app.h"
#include "graphics/renderer.h"
#include "gui/cursor.h"
#include "script/lua.h"
#include "tests/game/gameinprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
class ScriptApiNotesTest : public bwtest::GameInProcessTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameInProcessTest::SetUp());
        ASSERT_TRUE(m_Play.StartApp());
        m_Play.FrameAt(0);
    }
    void TearDown() override
    {
        // The renderer's blend mode and the pointer go back as the game set them.
        Run("bw.core.g_Application.GetRenderer().SetBlendMode(bw.graphics.BlendNormal)\n"
            "bw.gui.g_Cursor.Instance().SetCursor(bw.gui.CCursor.CursorPointer)");
        GameInProcessTest::TearDown();
    }
    bool Run(const std::string& code) { return m_Play.App().GetLua()->Run(code); }
    // The call with each "%s" of the text replaced by the value.
    static std::string Call(std::string text, const std::string& value)
    {
        for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + value.size()))
            text.replace(at, 2, value);
        return text;
    }
    // The last script error the log tells, up to its next line.
    std::string LastError() const
    {
        const std::string log = Log();
        const size_t at = log.rfind("[lua][3]: ");
        return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
    }
    size_t Count(const std::string& text) const
    {
        const std::string log = Log();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
};

// Each checked enumeration: the objects the calls use, the call, the values
// it takes (a number truncated toward zero, a boolean as 0 or 1) and the
// numbers it refuses.
struct CheckedEnumeration
{
    const char* what;
    const char* call;
    // How a mismatch names the call.
    const char* mismatch;
    std::vector<std::string> taken, refused;
};
const char* const kObjects =
    "local g = bw.gui\n"
    "colour = bw.graphics.Color(1, 2, 3, 4)\n"
    "window = g.CBaseWindow('w')\n"
    "button = g.CButtonWidget(bw.graphics.CImage('menu_button'), g.CLabelWidgetPtrT(nil), 'b', 0, 0)\n"
    "edit = g.CEditWidget(bw.graphics.CImage(''), bw.graphics.CImage(''), 'text', nil,\n"
    "  g.FloatInsets(0, 0, 0, 0), 'e', 0, 0)\n"
    "list = g.CListWidget(bw.graphics.CImage(''), g.CScrollWidgetPtrT(nil), nil, 'l', 0, 0)\n"
    "label = g.CLabelWidget()\n"
    "group = qe.CSceneGroup()\n"
    "scene = qe.CScene()\n"
    "profile = game.CProfile()\n";
const CheckedEnumeration kChecked[] = {
    {"mouse buttons",
     "window.OnMouseDown(bw.misc.IntVector(1, 1), %s, 0, false)",
     "method to call 'bw.gui.CBaseWidget.OnMouseDown',",
     {"bw.gui.CBaseWidget.LeftButton", "bw.gui.CBaseWidget.MiddleButton", "true", "1.9"},
     {"3", "-1", "0/0", "1e30"}},
    {"button states",
     "button.SetLabelColor(%s, colour)",
     "method to call 'bw.gui.CButtonWidget.SetLabelColor',",
     {"bw.gui.CButtonWidget.StateNormal", "bw.gui.CButtonWidget.StateDisabled",
      "bw.gui.CButtonWidget.StateDisabled + 1"},
     {"bw.gui.CButtonWidget.StateDisabled + 2", "-1"}},
    {"edit colours",
     "edit.SetEditColors(%s, colour)",
     "method to call 'bw.gui.CEditWidget.SetEditColors',",
     {"0", "3"},
     {"4", "-1"}},
    {"list colours",
     "list.SetListColors(%s, colour)",
     "method to call 'bw.gui.CListWidget.SetListColors',",
     {"bw.gui.CListWidget.ListColorTextNormal", "bw.gui.CListWidget.ListColorSelection"},
     {"bw.gui.CListWidget.ListColorSelection + 1", "-1"}},
    {"justifications",
     "label.SetJustifications(%s, %s)",
     "method to call 'bw.gui.CLabelWidget.SetJustifications',",
     {"bw.gui.JustifyLeft", "bw.gui.JustifyCenterH", "bw.gui.JustifyRight", "bw.gui.JustifyBottom"},
     {"2", "-2"}},
    {"blend modes",
     "bw.core.g_Application.GetRenderer().SetBlendMode(%s)",
     "method to call 'bw.graphics.CRenderer.SetBlendMode',",
     {"1", "bw.graphics.BlendNormal", "bw.graphics.BlendAdditive"},
     {"0", "4"}},
    {"log levels",
     "bw.diag.LogA('notes', %s, 'a level')",
     "function to call bw.diag.LogA,",
     {"bw.diag.LogTrace", "bw.diag.LogError", "3.7"},
     {"4", "-1"}},
    {"scene objects' flags",
     "group.RaiseFlag(%s)",
     "method to call 'qe.CSceneGroup.RaiseFlag',",
     {"0", "qe.CBaseSceneObject.FlagSelected + qe.CBaseSceneObject.FlagNoDrag + "
           "qe.CBaseSceneObject.FlagInvisible + qe.CBaseSceneObject.FlagExpanded"},
     {"16", "-1"}},
    {"scene objects' object flags",
     "group.RaiseObjectFlag(%s)",
     "method to call 'qe.CBaseSceneObject.RaiseObjectFlag',",
     {"0", "qe.CBaseSceneObject.ObjectFlagSavePos * 2 - 1"},
     {"qe.CBaseSceneObject.ObjectFlagSavePos * 2", "-1"}},
    {"scene objects' scripts",
     "group.GetLuaScript(%s)",
     "method to call 'qe.CBaseSceneObject.GetLuaScript',",
     {"qe.CBaseSceneObject.ScriptMouseClick", "qe.CBaseSceneObject.ScriptCount"},
     {"qe.CBaseSceneObject.ScriptCount + 1", "-1"}},
    {"scene flags",
     "scene.RaiseFlag(%s)",
     "method to call 'qe.CScene.RaiseFlag',",
     {"0", "qe.CScene.FlagMainScene + qe.CScene.FlagSceneInNewWindow"},
     {"qe.CScene.FlagMainScene + qe.CScene.FlagSceneInNewWindow + 1", "-1"}},
    {"save game types",
     "profile.SetSaveGameType(%s)",
     "method to call 'game.CProfile.SetSaveGameType',",
     {"game.CProfile.SaveGameTypeBase", "game.CProfile.SaveGameTypeBonus"},
     {"2", "-1"}},
};
} // namespace

// A refused call is reported and the script goes on after it.
TEST_F(ScriptApiNotesTest, EachCheckedEnumerationTakesItsValuesAndRefusesOtherNumbers)
{
    ASSERT_TRUE(Run(kObjects)) << LastError();
    for (const CheckedEnumeration& checked : kChecked)
    {
        const std::string mismatch =
            std::string("[lua][3]: Can't match ") + checked.mismatch + " candidates are:\n";
        for (const std::string& value : checked.taken)
        {
            const size_t before = Count("[lua][3]");
            EXPECT_TRUE(Run(Call(checked.call, value) + "\ntaken = true")) << checked.what << ": " << value;
            EXPECT_EQ(Count("[lua][3]"), before) << checked.what << ": " << value << "\n" << LastError();
        }
        for (const std::string& value : checked.refused)
        {
            const size_t before = Count(mismatch);
            EXPECT_TRUE(Run("went_on = false\n" + Call(checked.call, value) + "\nwent_on = true"));
            EXPECT_EQ(Count(mismatch), before + 1) << checked.what << ": " << value << "\n" << LastError();
            EXPECT_TRUE(m_Play.Holds("main", "went_on")) << checked.what << ": " << value;
        }
    }
    // What was refused changed nothing: the three levels taken wrote their
    // line, the refused ones none; the profile's slot is the bonus one set last.
    EXPECT_EQ(Count("[notes]["), 3u);
    EXPECT_TRUE(m_Play.Holds("main", "profile.GetSaveGameType() == game.CProfile.SaveGameTypeBonus"));
}

// A stretch type is open: any whole number of its 32-bit type is taken and
// kept; beyond the type, the call matches no candidate.
TEST_F(ScriptApiNotesTest, AStretchTypeTakesAnyWholeNumberOfItsType)
{
    ASSERT_TRUE(Run("image = bw.gui.CImageWidget('', 'i', 0, 0)"));
    for (const char* value : {"7", "2^31 - 1", "-2^31", "bw.gui.CImageWidget.StretchNo"})
        EXPECT_TRUE(m_Play.Holds("main", std::string("(function() image.SetStretchType(") + value +
                                             ") return image.GetStretchType() == " + value + " end)()"))
            << value << "\n"
            << LastError();
    const std::string mismatch =
        "[lua][3]: Can't match method to call 'bw.gui.CImageWidget.SetStretchType', candidates are:\n";
    EXPECT_TRUE(Run("image.SetStretchType(2^31)"));
    EXPECT_EQ(Count(mismatch), 1u) << LastError();
}

// A cursor kind is a number to the binding; the call itself reports one
// beyond CursorPointer .. CursorNone and keeps the pointer it has.
TEST_F(ScriptApiNotesTest, ACursorKindBeyondItsConstantsIsReportedByTheCall)
{
    const auto before = bw::gui::CCursor::Instance()->GetCursor();
    for (const char* kind : {"6", "-1"})
    {
        const std::string report =
            std::string("[lua][3]: SetCursor: C++ exception: ") + kind + " is no cursor kind\n";
        EXPECT_TRUE(Run(std::string("bw.gui.g_Cursor.Instance().SetCursor(") + kind + ")"));
        EXPECT_EQ(Count(report), 1u) << kind << "\n" << LastError();
        EXPECT_EQ(bw::gui::CCursor::Instance()->GetCursor(), before) << kind;
    }
    EXPECT_TRUE(Run("bw.gui.g_Cursor.Instance().SetCursor(bw.gui.CCursor.CursorNone)"));
    EXPECT_EQ(bw::gui::CCursor::Instance()->GetCursor(), bw::gui::CCursor::CursorNone);
}

// A profile's step type and level state are plain numbers, kept as given.
TEST_F(ScriptApiNotesTest, AStepTypeAndALevelStateAreNumbersAsTheyStand)
{
    EXPECT_TRUE(m_Play.Holds("main", "(function() local p = game.CProfile()\n"
                                     "p.SetStepType(7); p.SetLevelState(-3)\n"
                                     "return p.GetStepType() == 7 and p.GetLevelState() == -3 end)()"))
        << LastError();
}

// What one container or string of a script holds is bounded by the limit of
// the state that calls: 64 MiB of elements unless the state is given
// another. A smaller limit in one state leaves the others theirs.
TEST_F(ScriptApiNotesTest, EachStateBoundsWhatItsContainersAndStringsHold)
{
    bw::lua::CLua limited("limited", false);
    bw::lua::CLua::BindBW(limited);
    limited.SetContainerByteLimit(64 << 10);
    const size_t inLimited = (64 << 10) / sizeof(bw::graphics::Resolution);
    const size_t byDefault = (size_t(64) << 20) / sizeof(bw::graphics::Resolution);
    const std::string list = "bw.graphics.CRenderer.ResolutionsT";
    const auto most = [&](size_t count)
    {
        return "[lua][3]: " + list + ": C++ exception: a container of a script holds at most " +
               std::to_string(count) + " elements\n";
    };

    // Twice the smaller limit: refused in "limited", taken in "main".
    const std::string twice = std::to_string(2 * inLimited);
    EXPECT_TRUE(limited.Run("l = " + list + "(" + twice + ")"));
    EXPECT_EQ(Count(most(inLimited)), 1u) << LastError();
    EXPECT_TRUE(m_Play.Holds("main", list + "(" + twice + ").size() == " + twice)) << LastError();
    // The default: one element more is refused.
    EXPECT_TRUE(Run("l = " + list + "(" + std::to_string(byDefault + 1) + ")"));
    EXPECT_EQ(Count(most(byDefault)), 1u) << LastError();

    // A string beyond the state's limit is too long.
    EXPECT_TRUE(limited.Run("s = std.string(70000, 'x')"));
    EXPECT_EQ(Count("[lua][3]: std.string: C++ exception: string too long\n"), 1u) << LastError();
    EXPECT_TRUE(m_Play.Holds("main", "std.string(70000, 'x').size() == 70000")) << LastError();
}

// A game's scripts are its code: in "main" and in a level's state they read,
// write, rename and remove files anywhere the player may, walk folders with
// LuaFileSystem, and have Lua's ways to run programs and load native
// libraries.
TEST_F(ScriptApiNotesTest, AGamesScriptsReachFilesAsThePlayerCan)
{
    bwtest::TempDir outside;
    const std::string folder = outside.File("");
    const bw::lua::CLua level("qe_level", false);
    for (const char* state : {"main", "qe_level"})
    {
        const std::string made = outside.File(std::string(state) + " made");
        EXPECT_TRUE(m_Play.Holds(
            state, "(function()\n"
                   "local path = '" +
                       folder +
                       "written.txt'\n"
                       "local f = assert(io.open(path, 'w')); f:write('by a script'); f:close()\n"
                       "local r = assert(io.open(path)); local text = r:read('*a'); r:close()\n"
                       "local listed = false\n"
                       "for name in lfs.dir('" +
                       folder +
                       "') do listed = listed or name == 'written.txt' end\n"
                       "assert(lfs.mkdir('" +
                       made +
                       "'))\n"
                       "assert(os.rename(path, '" +
                       made + "/moved.txt'))\n" + "assert(io.open('" + made +
                       "/left.txt', 'w')):close()\n"
                       "assert(os.remove('" +
                       made +
                       "/left.txt'))\n"
                       "return text == 'by a script' and listed and type(os.execute) == 'function' and\n"
                       "  type(io.popen) == 'function' and type(package.loadlib) == 'function' and\n"
                       "  package.cpath ~= nil\n"
                       "end)()"))
            << state << "\n"
            << LastError();
        EXPECT_EQ(bwtest::ReadFile(made + "/moved.txt"), "by a script") << state;
        EXPECT_FALSE(std::filesystem::exists(made + "/left.txt")) << state;
    }
}
