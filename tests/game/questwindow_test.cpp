// The quest window: the broadcast switch on mouse input, the hidden and
// disabled "tutorial_widget" after each load, and the window from a level's
// scripts as game.CQuestWindow.
#include "game/questwindow.h"

#include "core/settings.h"
#include "game/bindgame.h"
#include "gui/widgetfactory.h"
#include "tests/bindings/boundlua.h"
#include "tests/game/windowstandin.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

namespace
{
using bw::Identifier;
using bw::gui::CBaseWidget;
using bw::gui::CWidget;
using bw::misc::Vector;
using game::CQuestWindow;

// Shared by the probes and the tests because the factory makes the probes and a test holds no
// pointer to them. Events append in order, so one string comparison checks which events arrived,
// how often and in what sequence.
std::string g_Heard;

// A child that takes every broadcast mouse event and writes down what it heard.
class QuestProbe : public CWidget
{
public:
    // The constructor sets the flags to a known value, so the tests can compare a widget's whole
    // flag word and not just single bits.
    QuestProbe() : CWidget(Identifier(""), 0, 0x1FF) { SetFlags(FlagClipDraw); }
    bool OnMouseMove(const Vector<int>&, int, bool) override { return Heard("move"); }
    bool OnMouseDown(const Vector<int>&, MouseButtons, int, bool) override { return Heard("down"); }
    bool OnMouseUp(const Vector<int>&, MouseButtons, int, bool) override { return Heard("up"); }
    bool OnDoubleClick(const Vector<int>&, int, bool) override { return Heard("double"); }
    bool OnMouseWheel(const Vector<int>&, int, int, bool) override { return Heard("wheel"); }

private:
    // Returning true lets a handler record and claim the event in one expression. A false from the
    // window therefore means that the event never got to the probe.
    static bool Heard(const char* what)
    {
        g_Heard += what;
        g_Heard += ';';
        return true;
    }
};
// Registered during static initialisation, before a test loads a layout; the name is the element
// name that the layouts use.
const bw::gui::CWidgetRegistration g_ProbeKind("quest_probe", &bw::gui::CreateWidget<QuestProbe>);

// "quest" has the tutorial widget twice, directly and inside the box; "nested" has it only inside
// the box; "plain" has none. The lua attribute matches the name of the fixture's Lua state, and
// the overload table is a global that the last test's script fills.
const char* const Layouts = R"(<?xml version="1.0"?>
<root><GUITemplates/>
  <window id="quest" lua="qe_level" lua_overload_table="handlers">
    <quest_probe id="tutorial_widget"/>
    <quest_probe id="box"><quest_probe id="tutorial_widget"/></quest_probe>
  </window>
  <window id="nested"><quest_probe id="box"><quest_probe id="tutorial_widget"/></quest_probe></window>
  <window id="plain"><quest_probe id="ok"/></window>
</root>)";

class QuestWindowTest : public ::testing::Test, public bwtest::BoundLua
{
protected:
    QuestWindowTest() : level("qe_level", false) {}
    void SetUp() override
    {
        // The string outlives each test, so what an earlier one heard must go first.
        g_Heard.clear();
        bwtest::WriteFile(m_Dir.File("gui.xml"), Layouts);
        // A failed load ends the set-up here, and GoogleTest then skips the test body.
        ASSERT_TRUE(m_Layouts.LoadXmlDirect(bwtest::Wide(m_Dir.File("gui.xml"))));
        bw::lua::CLua::BindBW(level);
        bwtest::DeclareWindowStandIn(level);
        game::QEBindGame(level);
    }
    const bw::core::CSettingsGroup& Root() const { return m_Layouts.GetChild(Identifier("root")); }
    const bw::core::CSettingsGroup& Layout(const char* id) const
    {
        return Root().GetChildByAttribute(Identifier("window"), Identifier("id"), id);
    }
    game::QuestWindowPtr Load(const char* id)
    {
        game::QuestWindowPtr window(new CQuestWindow());
        window->Load(Layout(id), Root().GetChild(Identifier("GUITemplates")));
        return window;
    }
    // A script passes only if it ran and raised no message box. The count is compared with the one
    // before the run, so a box from an earlier run does not fail this one.
    bool RunLevel(const std::string& code)
    {
        const size_t before = boxes.Boxes().size();
        const bool ran = level.Run(code) && boxes.Boxes().size() == before;
        if (!ran)
            std::cerr << "level reported: " << LastError() << "\n";
        return ran;
    }

    // Members are destroyed in reverse order: the Lua state, which is handed pointers into the
    // layouts, goes before the layouts do.
    bwtest::TempDir m_Dir;
    bw::core::CSettings m_Layouts;
    bw::lua::CLua level;
};

TEST_F(QuestWindowTest, WithBroadcastOffOnlyTheBroadcastMovesPressesAndReleasesAreTurnedAway)
{
    game::QuestWindowPtr window = Load("plain");
    const Vector<int> p(5, 5);
    EXPECT_TRUE(window->IsBroadcastEnabled());
    EXPECT_TRUE(window->OnMouseMove(p, 0, true));
    EXPECT_TRUE(window->OnMouseDown(p, CBaseWidget::LeftButton, 0, true));
    EXPECT_TRUE(window->OnMouseUp(p, CBaseWidget::LeftButton, 0, true));
    EXPECT_EQ(g_Heard, "move;down;up;");

    // Emptied so that the check below shows the child heard nothing, beyond the window answering
    // false.
    g_Heard.clear();
    window->ToggleBroadcast(false);
    EXPECT_FALSE(window->OnMouseMove(p, 0, true));
    EXPECT_FALSE(window->OnMouseDown(p, CBaseWidget::RightButton, 0, true));
    EXPECT_FALSE(window->OnMouseUp(p, CBaseWidget::RightButton, 0, true));
    EXPECT_EQ(g_Heard, "");
    EXPECT_TRUE(window->OnDoubleClick(p, 0, true));
    EXPECT_TRUE(window->OnMouseWheel(p, 1, 0, true));
    EXPECT_EQ(g_Heard, "double;wheel;");

    // The string is not cleared here: a single "move;" after "double;wheel;" shows that the
    // refused events were dropped, not kept and delivered late.
    window->ToggleBroadcast(true);
    EXPECT_TRUE(window->OnMouseMove(p, 0, true));
    EXPECT_EQ(g_Heard, "double;wheel;move;");
}

TEST_F(QuestWindowTest, EachLoadHidesAndDisablesTheTutorialWidgetWhereverItIs)
{
    game::QuestWindowPtr window = Load("nested");
    // The widget sits one level down, inside the box, so the search has to go deeper than the
    // window's direct children.
    bw::gui::WidgetPtr tutorial = window->GetWidget(Identifier("tutorial_widget"), true);
    ASSERT_TRUE(tutorial);
    // Exact equality: hiding adds two flags and keeps the one the probe set. The box around it
    // stays unchanged.
    EXPECT_EQ(tutorial->GetFlags(),
              CBaseWidget::FlagClipDraw | CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
    EXPECT_EQ(window->GetWidget(Identifier("box"), false)->GetFlags(), CBaseWidget::FlagClipDraw);

    // A layout without one loads as it is.
    game::QuestWindowPtr plain = Load("plain");
    EXPECT_EQ(plain->GetWidget(Identifier("ok"), false)->GetFlags(), CBaseWidget::FlagClipDraw);
}

TEST_F(QuestWindowTest, ALevelScriptMakesLoadsAndSwitchesItsQuestWindow)
{
    // The handlers must exist before the window loads, and they are globals because the next
    // script is a separate chunk. The nested select picks the last argument, the broadcast flag:
    // for a press the extra arguments are button, 0, false, so select(3, ...) gives false and the
    // log gains "down false;".
    ASSERT_TRUE(RunLevel(R"(
        log = ''
        local function heard(what) return function(w, p, ...) log = log .. what .. ' ' ..
            tostring(select(select('#', ...), ...)) .. ';' return true end end
        handlers = {OnMouseMove = heard('move'), OnMouseDown = heard('down'), OnMouseUp = heard('up')}
        function same(a, b) if a ~= b then error(tostring(a) .. ' ~= ' .. tostring(b), 2) end end
    )"));
    lua_State* L = level.GetState();
    // Lua gets the address of a group inside the fixture's layouts, so the layouts must stay
    // loaded while the script uses it. Setting the global pops the value again.
    raderero::PushObjectPointer(level, L, raderero::KeyOf<bw::core::CSettingsGroup>(), &Layout("quest"),
                                true);
    lua_setglobal(L, "layout");
    raderero::PushObjectPointer(level, L, raderero::KeyOf<bw::core::CSettingsGroup>(),
                                &Root().GetChild(Identifier("GUITemplates")), true);
    lua_setglobal(L, "templates");
    // With broadcast off, the refused calls leave the log empty, so the script's handlers are not
    // reached either, while the same calls with a false flag still get through. Switching off
    // through the cast result and seeing w refuse the release shows that both names mean one
    // window.
    EXPECT_TRUE(RunLevel(R"(
        local w = game.CQuestWindow()
        w.Load(layout, templates)
        local g = bw.gui
        local flags = w.GetWidget('tutorial_widget', false).GetFlags()
        same(flags, g.CBaseWidget.FlagClipDraw + g.CBaseWidget.FlagHidden + g.CBaseWidget.FlagDisabled)
        -- The first one found is the one hidden.
        same(w.GetWidget('box', false).GetWidget('tutorial_widget', false).GetFlags(), g.CBaseWidget.FlagClipDraw)
        local p = bw.misc.IntVector(5, 5)
        w.ToggleBroadcast(false)
        same(w.OnMouseMove(p, 0, true), false)
        same(w.OnMouseDown(p, g.CBaseWidget.LeftButton, 0, true), false)
        same(w.OnMouseUp(p, g.CBaseWidget.LeftButton, 0, true), false)
        same(log, '')
        same(w.OnMouseMove(p, 0, false), true)
        same(w.OnMouseDown(p, g.CBaseWidget.LeftButton, 0, false), true)
        same(log, 'move false;down false;')
        w.ToggleBroadcast(true)
        same(w.OnMouseUp(p, g.CBaseWidget.LeftButton, 0, true), true)
        same(log, 'move false;down false;up true;')
        -- The same object through the GUI's classes and back; another window is none.
        same(w.GetId().c_str(), 'quest')
        local asWindow = __cast(w, bw.gui.CWindow)
        __cast(asWindow, game.CQuestWindow).ToggleBroadcast(false)
        same(w.OnMouseUp(p, g.CBaseWidget.LeftButton, 0, true), false)
        same(__cast(bw.gui.CBaseWindow('x'), game.CQuestWindow), nil)
    )"));
}
} // namespace
