// bw.gui.CWindow from scripts: a window loaded from a layout hands its
// handlers to a script table, the Super calls reach the window base, actions
// reach the table or the action function, modal runs, pointers and reports.
#include "graphics/image.h"
#include "gui/window.h"
#include "script/callluafunction.h"
#include "tests/bindings/boundlua.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/gui/guitestsupport.h"

#include <functional>
#include <memory>
#include <string>

namespace
{
using bw::gui::CWindow;
using bw::gui::WindowPtr;
using bwtest::EventLog;
using bwtest::LogWidget;

// A plain pointer that owns nothing: Load() sets it once the window is built, and TearDown()
// clears it before the window goes. The pointer must follow the window, because scripts reach
// whatever it names at the moment they ask.
CWindow* g_ScriptWindow = nullptr;
// Exposed as a function rather than a value, so test.Window() looks the pointer up at every call.
// A test may call Load() again and its scripts find the new window without a second Expose().
CWindow* ScriptWindow()
{
    return g_ScriptWindow;
}

// The handlers of the table menu note what they are given in heard and
// answer the global answer; TakeHeard() gives the notes and clears them.
const char* const MenuTable =
    "heard = ''\n"
    "answer = true\n"
    "function TakeHeard() local h = heard; heard = ''; return h end\n"
    "local function note(text) heard = heard .. (heard == '' and '' or ';') .. text end\n"
    "local function id(w) return w.GetId().c_str() end\n"
    "local function at(p) return p.X .. ',' .. p.Y end\n"
    "local function keys(name)\n"
    "  return function(w, code, mods, data, b)\n"
    "    note(name .. ' ' .. id(w) .. ' ' .. code .. ' ' .. mods .. ' ' .. data .. ' ' .. tostring(b))\n"
    "    return answer\n"
    "  end\n"
    "end\n"
    "local function moves(name)\n"
    "  return function(w, p, mods, b)\n"
    "    note(name .. ' ' .. id(w) .. ' ' .. at(p) .. ' ' .. mods .. ' ' .. tostring(b))\n"
    "    return answer\n"
    "  end\n"
    "end\n"
    "local function presses(name)\n"
    "  return function(w, p, n, mods, b)\n"
    "    note(name .. ' ' .. id(w) .. ' ' .. at(p) .. ' ' .. n .. ' ' .. mods .. ' ' .. tostring(b))\n"
    "    return answer\n"
    "  end\n"
    "end\n"
    "menu = {OnChar = keys('char'), OnKeyDown = keys('keydown'), OnKeyUp = keys('keyup'),\n"
    "  OnMouseMove = moves('move'), OnDoubleClick = moves('dbl'), OnMouseDown = presses('down'),\n"
    "  OnMouseUp = presses('up'), OnMouseWheel = presses('wheel')}\n"
    "function menu.OnChildAction(w, action, sender)\n"
    "  note('action ' .. id(w) .. ' ' .. type(action) .. ' ' .. action .. ' ' .. id(sender))\n"
    "end\n"
    "function menu.DoUpdate(w) note('update ' .. id(w)) end\n";

// A window "dialog" of 200 x 100 loaded from a layout element with the
// given attributes, a logging child "child" of 20 x 20 at (0, 0), reached by
// scripts as test.Window().
class GuiWindowApiTest : public bwtest::BoundApiTest
{
protected:
    // The menu table is defined before the window gets its first event, since a handler missing at
    // its first lookup stays missing until the window loads again. A test that wants other
    // attributes calls Load() itself and so replaces this window.
    void SetUp() override
    {
        Expose("Window", &ScriptWindow);
        ASSERT_TRUE(RunLua(MenuTable));
        Load("lua=\"main\" lua_overload_table=\"menu\"");
    }
    // The pointer is cleared first, so ScriptWindow() never names a window that m_Window has
    // already let go.
    void TearDown() override
    {
        g_ScriptWindow = nullptr;
        m_Window.reset();
    }
    // Builds a fresh window and child on each call and drops the fixture's hold on the former
    // ones. The attributes go into the XML as they stand, so they must be well-formed there, with
    // their quotes.
    void Load(const std::string& attributes)
    {
        m_Layout = bwtest::ParseXml("<gui><window id=\"dialog\" " + attributes + "/></gui>");
        m_Window.reset(new CWindow());
        Reload();
        // The layout element names no size, so it is given here, after loading. With the child in
        // the corner, a point such as (5, 5) lies over the child and (150, 50) over the bare
        // window; the tests choose their points by this.
        m_Window->SetSize(200, 100);
        // The child writes its events through a pointer into m_Events, and m_Child keeps a count
        // of its own, so tests can use the child directly beside the window that holds it.
        m_Child = new LogWidget(&m_Events, "child", 20, 20, 0, 0, false);
        m_Window->AddWidget(m_Child);
        g_ScriptWindow = m_Window.get();
    }
    // Loads the same window object again from the layout that m_Layout still holds. The whole gui
    // group goes along as the second argument, because templates stand there as siblings of the
    // window element.
    void Reload()
    {
        const bw::core::CSettingsGroup& gui = m_Layout->GetChild(bw::Identifier("gui"));
        m_Window->Load(gui.GetChild(bw::Identifier("window")), gui);
    }
    // Reading clears the notes: a second call in a row gives an empty string. A test that skips a
    // reading finds the older notes in front of the next ones, joined by semicolons.
    std::string Heard() { return lua.CallLuaFunction<std::string>("TakeHeard"); }
    // Swapping empties m_Events and leaves the object itself in place, which matters because the
    // child keeps its address.
    EventLog TakeEvents()
    {
        EventLog events;
        events.swap(m_Events);
        return events;
    }

    // Declared before the window, so it is built earlier and destroyed later than the members that
    // may need it. The modal test hangs its step on it.
    bwtest::FakeGuiHost m_GuiHost;
    // Kept beyond Load() because Reload() reads the elements again.
    std::unique_ptr<bw::core::CSettings> m_Layout;
    WindowPtr m_Window;
    boost::intrusive_ptr<LogWidget> m_Child;
    EventLog m_Events;
};

const bw::misc::Vector<int> At(int x, int y)
{
    return bw::misc::Vector<int>(x, y);
}

// The eight input handlers as the widget manager calls them.
const struct InputCase
{
    const char* what;
    // Calls the C++ method straight on the window and passes on its answer, so the test can
    // compare it with what the script returned.
    std::function<bool(CWindow&)> feed;
    // The exact note the table must leave: handler, window id, then the arguments in order.
    // OnChar('a', 1, 77, false) becomes "char dialog 97 1 77 false", since the character reaches
    // Lua as its number; buttons arrive as numbers too, RightButton as 1 and MiddleButton as 2.
    const char* heard;
} InputCases[] = {
    {"char", [](CWindow& w) { return w.OnChar('a', 1, 77, false); }, "char dialog 97 1 77 false"},
    {"key down", [](CWindow& w) { return w.OnKeyDown(10014, 2, 5, true); }, "keydown dialog 10014 2 5 true"},
    {"key up", [](CWindow& w) { return w.OnKeyUp(10012, 0, 6, false); }, "keyup dialog 10012 0 6 false"},
    {"move", [](CWindow& w) { return w.OnMouseMove(At(5, 6), 4, false); }, "move dialog 5,6 4 false"},
    {"double click", [](CWindow& w) { return w.OnDoubleClick(At(7, 8), 0, true); }, "dbl dialog 7,8 0 true"},
    {"press", [](CWindow& w) { return w.OnMouseDown(At(3, 4), CWindow::RightButton, 1, true); },
     "down dialog 3,4 1 1 true"},
    {"release", [](CWindow& w) { return w.OnMouseUp(At(9, 9), CWindow::MiddleButton, 0, false); },
     "up dialog 9,9 2 0 false"},
    {"wheel", [](CWindow& w) { return w.OnMouseWheel(At(1, 2), -3, 2, false); },
     "wheel dialog 1,2 -3 2 false"},
};

TEST_F(GuiWindowApiTest, AScriptTableTakesOverTheEightInputHandlers)
{
    // Both answers are tried, so a window that ignored the script's result and returned a constant
    // would fail in one of the rounds.
    for (bool answer : {true, false})
    {
        ASSERT_TRUE(RunLua(std::string("answer = ") + (answer ? "true" : "false")));
        for (const InputCase& input : InputCases)
        {
            EXPECT_EQ(input.feed(*m_Window), answer) << input.what;
            // This also clears the notes for the next input. Without it the second case would
            // compare against two notes joined by a semicolon.
            EXPECT_EQ(Heard(), input.heard) << input.what;
        }
    }
    // Several of the points, such as (5, 6), lie over the child, so the empty log shows that the
    // override replaces the passing on to children and does not merely run before it.
    EXPECT_EQ(TakeEvents(), EventLog()) << "the children get nothing the handler does not pass on";
}

TEST_F(GuiWindowApiTest, SuperCallsReachTheWindowBaseAndNeverTheOverride)
{
    // The child now takes what it gets, so the base answers true. The wheel handler below relies
    // on this: it joins four Super calls with "and", and a false from one would keep the later
    // ones from running.
    m_Child->m_Handles = true;
    ASSERT_TRUE(RunLua("function menu.OnMouseDown(w, p, n, mods, b)\n"
                       "  heard = heard .. 'down;'\n"
                       "  return w.SuperOnMouseDown(p, n, mods, b)\n"
                       "end\n"
                       "function menu.OnKeyDown(w, key, mods, data, b)\n"
                       "  heard = heard .. 'key;'\n"
                       "  return w.SuperOnKeyDown(key, mods, data, b)\n"
                       "end\n"
                       "function menu.OnMouseWheel(w, p, steps, mods, b)\n"
                       "  return w.SuperOnMouseWheel(p, steps, mods, b) and w.SuperOnMouseMove(p, mods, b)\n"
                       "    and w.SuperOnDoubleClick(p, mods, b) and w.SuperOnMouseUp(p, 0, mods, b)\n"
                       "end"));
    EXPECT_TRUE(m_Window->OnMouseDown(At(5, 5), CWindow::LeftButton, 0, false));
    // Had SuperOnMouseDown come back through the table, the note would stand here more than once.
    EXPECT_EQ(Heard(), "down;") << "the Super call runs no override again";
    EXPECT_TRUE(m_Window->OnMouseWheel(At(6, 6), 1, 0, false));
    // One wheel event yields four entries in the order in which the script makes its Super calls;
    // the press from before comes first.
    EXPECT_EQ(TakeEvents(), (EventLog{"child down 5,5", "child wheel 6,6", "child move 6,6", "child dbl 6,6",
                                      "child up 6,6"}));

    // Nothing takes a press outside the child: the base answers false, and
    // a Super press starts no drag.
    EXPECT_TRUE(RunLua("local w = test.Window()\n"
                       "assert(w.SuperOnMouseDown(bw.misc.IntVector(150, 50), 0, 0, false) == false)\n"
                       "assert(w.SuperOnMouseMove(bw.misc.IntVector(160, 60), 0, false) == false)\n"
                       "assert(w.GetOffset().X == 0 and w.GetOffset().Y == 0)"));
    // The base alone never starts the drag: that belongs to the full OnMouseDown, which the next
    // test calls with the same kind of press.
    EXPECT_FALSE(m_Window->IsDragging());

    // A window with a child window gives it every key and reports it handled.
    m_Child->m_Handles = false;
    // The override passes the key to the base, and neither the child widget nor the window takes
    // it, so the answer is false. This is the baseline for the same call after a child window is
    // added.
    EXPECT_FALSE(m_Window->OnKeyDown(65, 0, 0, false));
    m_Window->AddChildWindow(new bw::gui::CBaseWindow(bw::Identifier("modal")));
    EXPECT_TRUE(m_Window->OnKeyDown(65, 0, 0, false));
    // Two notes for two key presses: the override ran for both, also while the child window was
    // there.
    EXPECT_EQ(Heard(), "key;key;");
    // Besides the key, this shows that SuperOnChildAction gives scripts no result and accepts nil
    // for both the action and the sender.
    EXPECT_TRUE(RunLua("assert(test.Window().SuperOnKeyUp(65, 0, 0, false) == true)\n"
                       "assert(test.Window().SuperOnChildAction('pressed', test.Window().GetWidget('child')."
                       "get()) == nil)\n"
                       "test.Window().SuperOnChildAction(nil, nil)"));
}

TEST_F(GuiWindowApiTest, CallsFromScriptsRunTheWholeHandlerOverrideIncluded)
{
    // The script refuses the press at (150, 50), so the window takes it and starts a drag. The
    // move to (160, 55) then shifts the offset by the difference, 10 and 5. The release ends the
    // drag, yet answers what the script answered, false.
    EXPECT_TRUE(RunLua("answer = false\n"
                       "local w = test.Window()\n"
                       "local p = bw.misc.IntVector(150, 50)\n"
                       "assert(w.OnMouseDown(p, 0, 0, false) == true, 'a refused press starts a drag')\n"
                       "assert(w.OnMouseMove(bw.misc.IntVector(160, 55), 0, false) == true)\n"
                       "assert(w.GetOffset().X == 10 and w.GetOffset().Y == 5)\n"
                       "assert(w.OnMouseUp(p, 0, 0, false) == false)"));
    EXPECT_EQ(Heard(), "down dialog 150,50 0 0 false;up dialog 150,50 0 0 false")
        << "no move reaches the script while the window is dragged";
    EXPECT_FALSE(m_Window->IsDragging());
    EXPECT_TRUE(
        RunLua("test.Window().SetCanDrag(false)\n"
               "assert(not test.Window().IsCanDrag())\n"
               "assert(test.Window().OnMouseDown(bw.misc.IntVector(150, 50), 0, 0, false) == false)"));
    EXPECT_TRUE(RunLua("assert(test.Window().OnMouseDown(bw.misc.IntVector(150, 50), 0, 0, true) == false, "
                       "'the broadcast pass starts no drag')"));
}

TEST_F(GuiWindowApiTest, HandlersAreLookedUpOnceUntilTheWindowLoadsAgain)
{
    // Removed before the first key event, so the lookup made by that event finds nothing and the
    // window remembers that.
    ASSERT_TRUE(RunLua("menu.OnKeyDown = nil"));
    EXPECT_FALSE(m_Window->OnKeyDown(65, 0, 0, false));
    ASSERT_TRUE(RunLua("function menu.OnKeyDown() heard = 'late' return true end"));
    EXPECT_FALSE(m_Window->OnKeyDown(65, 0, 0, false)) << "defined after the lookup";
    EXPECT_EQ(Heard(), "");
    // The window object stays the same; loading it again is what drops the remembered lookup, so
    // the next key finds the function defined above.
    Reload();
    EXPECT_TRUE(m_Window->OnKeyDown(65, 0, 0, false));
    EXPECT_EQ(Heard(), "late");
}

TEST_F(GuiWindowApiTest, UpdatesReachTheTableBeforeTheWindowsOwn)
{
    ASSERT_TRUE(RunLua("test.Window().Update()"));
    EXPECT_EQ(Heard(), "update dialog");
    // DoUpdate has already run once here, and its replacement still takes effect without a reload:
    // a handler that was found may be redefined. The new one removes the child window in the
    // middle of the update, so the window's own part must cope with the child being gone.
    ASSERT_TRUE(RunLua("function menu.DoUpdate(w) w.RemoveChildWindow() end\n"
                       "test.Window().AddChildWindow(bw.gui.CWindow())"));
    EXPECT_TRUE(RunLua("local w = test.Window()\n"
                       "w.Update()\n"
                       "assert(w.GetChildWindow().get() == nil)"));
}

TEST_F(GuiWindowApiTest, ActionsGoToTheTableOrElseToTheActionFunction)
{
    // The action is raised on the child and climbs to the window that has the table. The handler
    // gets that window first and the child as the sender.
    EXPECT_TRUE(RunLua("local child = test.Window().GetWidget('child')\n"
                       "child.OnChildAction('pressed', child.get())"));
    EXPECT_EQ(Heard(), "action dialog string pressed child");

    // This window has no table, so the action goes to the named global function. It may be defined
    // after loading, as long as it exists when the action comes.
    Load("lua=\"main\" on_action_script=\"dialog_action\"");
    ASSERT_TRUE(
        RunLua("function dialog_action(w, action, sender) heard = type(action) .. ' ' .. action .. ' ' .. "
               "w.GetId().c_str() .. ' ' .. sender.GetId().c_str() end"));
    m_Window->OnChildAction("value_changed", m_Child.get());
    EXPECT_EQ(Heard(), "string value_changed dialog child");

    Load("lua=\"main\" on_action_script=\"missing_action\"");
    // The count is taken after loading, so the difference below covers the two actions alone.
    const size_t before = ErrorCount();
    m_Window->OnChildAction("pressed", m_Child.get());
    m_Window->OnChildAction("pressed", m_Child.get());
    EXPECT_EQ(ErrorCount(), before + 2) << "reported at every action";
    EXPECT_EQ(LastError(), "CallLuaFunction: error - can't find function missing_action.");

    // The menu table exists in the test's state, but the window asks for a state by a name nobody
    // has. It must not fall back to another state that happens to hold the table.
    Load("lua=\"elsewhere\" lua_overload_table=\"menu\"");
    EXPECT_FALSE(m_Window->OnKeyDown(65, 0, 0, false)) << "no such state: the built-in handling";
    m_Window->OnChildAction("pressed", m_Child.get());
    EXPECT_EQ(Heard(), "");
}

TEST_F(GuiWindowApiTest, AFailingHandlerIsReportedAndCountsAsNotHandled)
{
    ASSERT_TRUE(RunLua("function menu.OnKeyDown() error('broken handler') end\n"
                       "function menu.OnKeyUp() return 'yes' end"));
    EXPECT_FALSE(m_Window->OnKeyDown(65, 0, 0, false));
    // Searched for rather than compared whole, because Lua puts the place of the error in front of
    // the message.
    EXPECT_NE(LastError().find("broken handler"), std::string::npos) << LastError();
    // A string is not taken for true, although Lua itself would treat it so: the result must be a
    // boolean, and anything refused here counts as false.
    EXPECT_FALSE(m_Window->OnKeyUp(65, 0, 0, false));
    EXPECT_EQ(LastError(), "CallLuaFunction: return value can't be converted to desired type.");
    EXPECT_TRUE(m_Window->OnChar('a', 0, 0, false)) << "the other handlers go on";
}

// The handler's path is built whatever its length; a fixed buffer of 128
// characters cut it and called another function.
TEST_F(GuiWindowApiTest, ATableNameOfAnyLengthReachesItsHandlers)
{
    // With a dot and OnKeyDown the path comes to 200 + 1 + 9 = 210 characters.
    const std::string name(200, 'm');
    ASSERT_TRUE(RunLua(name + " = {OnKeyDown = function() heard = 'long' return true end}"));
    Load("lua=\"main\" lua_overload_table=\"" + name + "\"");
    EXPECT_TRUE(m_Window->OnKeyDown(65, 0, 0, false));
    EXPECT_EQ(Heard(), "long");
}

// A name part beyond 255 characters reaches nothing: that is said once for
// the window's eleven handlers, which then run the window's own handling.
TEST_F(GuiWindowApiTest, ATableNameThatCannotBeUsedIsReportedOnce)
{
    const std::string name(300, 'm');
    ASSERT_TRUE(RunLua(name + " = {OnKeyDown = function() heard = 'long' return true end}"));
    // Taken before Load(), so a report counts whether it is made while loading or at the first
    // handler call. The three different handlers called below must not add to it.
    const size_t before = ErrorCount();
    Load("lua=\"main\" lua_overload_table=\"" + name + "\"");
    EXPECT_FALSE(m_Window->OnKeyDown(65, 0, 0, false));
    EXPECT_FALSE(m_Window->OnChar('a', 0, 0, false));
    m_Window->Update();
    EXPECT_EQ(Heard(), "");
    ASSERT_EQ(before + 1, ErrorCount());
    // A find() result of 0 means that the report starts with this text; the long name itself is
    // not spelled out.
    EXPECT_EQ(0u, LastError().find("CHost: error - the script name mmmm")) << LastError();
    EXPECT_NE(std::string::npos, LastError().find("has a part of 300 characters, longer than 255"))
        << LastError();
}

TEST_F(GuiWindowApiTest, TheTableSeesCharactersAs16BitCodesTheSuperCallAsGiven)
{
    // The code 0x1F600 is 128512. Its low 16 bits, 0xF600, are the 62976 that the script sees.
    // Adding 65536 gives 128512 again, and the Super call must hand that on uncut.
    ASSERT_TRUE(RunLua("function menu.OnChar(w, c, mods, data, b)\n"
                       "  heard = tostring(c)\n"
                       "  return w.SuperOnChar(c + 65536, mods, data, b)\n"
                       "end"));
    m_Child->m_Handles = true;
    // Characters go to the focused child, so without the focus the log would stay empty. Whatever
    // the change of focus logs is thrown away on the next line.
    m_Window->SetChildFocused(m_Child.get());
    TakeEvents();
    EXPECT_TRUE(m_Window->OnChar(0x1F600, 0, 0, false));
    EXPECT_EQ(Heard(), "62976");
    EXPECT_EQ(TakeEvents(), EventLog{"child char 128512"});
}

TEST_F(GuiWindowApiTest, ScriptsBuildWindowsAndHoldThemThroughPointers)
{
    // Ownership moves step by step. After the swap q alone holds the window, so it survives the
    // loss of w. Once it is added to the parent, q may go as well. Collecting twice gives objects
    // with finalizers the second cycle they need to be really freed.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "local w = g.CWindow()\n"
                       "assert(w.GetId().c_str() == '' and w.GetPreferredSize().X == 0)\n"
                       "assert(w.IsCanDrag() and w.GetChildWindow().get() == nil)\n"
                       "w.HideToolTip()\n"
                       "local p = g.CWindowPtrT(w)\n"
                       "local q = g.CWindowPtrT(nil)\n"
                       "q.swap(p)\n"
                       "assert(p.get() == nil and q.get() ~= nil)\n"
                       "w = nil\n"
                       "collectgarbage(); collectgarbage()\n"
                       "q.SetOffset(4, 2)\n"
                       "test.Window().AddChildWindow(q.get())\n"
                       "q = nil\n"
                       "collectgarbage(); collectgarbage()\n"
                       "local child = test.Window().GetChildWindow()\n"
                       "assert(child.GetOffset().X == 4, 'the parent window holds it')\n"
                       "assert(child.GetParentWindow().GetId().c_str() == 'dialog')"));
    EXPECT_EQ(m_Window->GetChildWindow()->GetOffset(), bw::misc::Vector<float>(4, 2));
}

TEST_F(GuiWindowApiTest, AModalRunFromAScriptReturnsWhatTheDialogEndsWith)
{
    ASSERT_TRUE(RunLua("dialog = bw.gui.CWindow()"));
    // Runs while the script is still inside DoModal(), which by then has made the dialog the child
    // window. The nested chunk enters the same Lua state again, and so the dialog has to be a
    // global: a local of the outer chunk would be out of its reach.
    m_GuiHost.m_ModalStep = [this](int)
    {
        m_Window->GetChildWindow()->OnKeyDown(65, 0, 0, false);
        EXPECT_TRUE(RunLua("dialog.EndModal(5)"));
    };
    EXPECT_TRUE(RunLua("local w = test.Window()\n"
                       "assert(w.DoModal(dialog) == 5)\n"
                       "assert(w.GetChildWindow().get() == nil)"));
    EXPECT_EQ(m_GuiHost.m_ModalDepth, 0);
}

TEST_F(GuiWindowApiTest, AToolTipHelperTakesTheWidgetsSize)
{
    // The size is set before the tip is added, and the helper child must take over those 40 x 30
    // at offset 0, so that it covers the whole widget.
    EXPECT_TRUE(RunLua("local w = bw.gui.CWidget('tipped', 0, 0)\n"
                       "w.SetSize(40, 30)\n"
                       "w.AddToolTip('Hello')\n"
                       "local tip = w.GetWidget('ToolTipHelperWidget')\n"
                       "assert(tip.get(), 'a helper child')\n"
                       "assert(tip.GetSize().X == 40 and tip.GetSize().Y == 30)\n"
                       "assert(tip.GetOffset().X == 0)"));
}

TEST_F(GuiWindowApiTest, WrongCallsAreReportedWithTheirTypes)
{
    EXPECT_FALSE(RunLua("test.Window().SuperOnMouseDown('x')"));
    EXPECT_EQ(
        "Can't match method to call 'bw.gui.CWindow.SuperOnMouseDown', candidates are:\n"
        "SuperOnMouseDown(const bw.misc.IntVector&, enum bw::gui::CBaseWidget::MouseButtons, int, bool)\n"
        "Parameters are:\n* string\nCaused by: no one can be used.\n",
        LastError());
    // The value 4 is refused although it is a number, as it names no mouse button. The report then
    // lists the plain Lua types of what was passed.
    EXPECT_FALSE(RunLua("test.Window().SuperOnMouseUp(bw.misc.IntVector(1, 1), 4, 0, false)"));
    EXPECT_EQ("Can't match method to call 'bw.gui.CWindow.SuperOnMouseUp', candidates are:\n"
              "SuperOnMouseUp(const bw.misc.IntVector&, enum bw::gui::CBaseWidget::MouseButtons, int, bool)\n"
              "Parameters are:\n* custom class: bw.misc.IntVector\n* number\n* number\n* boolean\n"
              "Caused by: no one can be used.\n",
              LastError());
    EXPECT_FALSE(RunLua("bw.gui.CBaseWindow('w').SuperOnChar(1, 0, 0, false)"));
    EXPECT_TRUE(RunLua("assert(test.Window().OnMouseMove(bw.misc.IntVector(1, 1), 0, false) ~= nil)"));
}

// A window drawn by the application: the script's DoDraw lies under the
// window's children.
class GuiWindowFrameTest : public bwtest::RendererTest, public bwtest::BoundLua
{
protected:
    // Open() comes before the renderer is copied to the static, since that is what fills
    // m_Renderer. Exposing the accessor earlier does no harm: it reads the static when called.
    void SetUp() override
    {
        Open(64, 64, 64, 64);
        Expose("Window", &ScriptWindow);
        Expose("Renderer", &Renderer);
        s_Renderer = m_Renderer.get();
    }
    void TearDown() override
    {
        g_ScriptWindow = nullptr;
        s_Renderer = nullptr;
        RendererTest::TearDown();
    }
    // Static, so that its address is a plain function pointer, as Expose() gets for ScriptWindow
    // too.
    static bw::graphics::CRenderer* Renderer() { return s_Renderer; }
    static bw::graphics::CRenderer* s_Renderer;
};
bw::graphics::CRenderer* GuiWindowFrameTest::s_Renderer = nullptr;

TEST_F(GuiWindowFrameTest, TheTablesDrawingLiesUnderTheChildren)
{
    bw::graphics::CTexture* green = MakeTexture(16, 16, bwtest::Solid(16, 16, 0xFF00FF00));
    bw::graphics::CImage greenImage(green);
    auto layout =
        bwtest::ParseXml("<gui><window id=\"w\" lua=\"main\" lua_overload_table=\"painter\"/></gui>");
    WindowPtr window(new CWindow(greenImage, bw::Identifier("framed")));
    EXPECT_EQ(window->GetSize(), bw::misc::Vector<float>(16, 16)) << "the background's size";
    // The first window served just to check the size taken from its image. The one drawn has no
    // background, so the red below can come from nowhere but the script.
    window.reset(new CWindow());
    const bw::core::CSettingsGroup& gui = layout->GetChild(bw::Identifier("gui"));
    window->Load(gui.GetChild(bw::Identifier("window")), gui);
    window->SetSize(64, 64);
    WindowPtr child(new CWindow(greenImage, bw::Identifier("inner")));
    window->AddChildWindow(child);
    g_ScriptWindow = window.get();
    ASSERT_TRUE(RunLua("painter = {}\n"
                       "function painter.DoDraw(w, r)\n"
                       "  drawn = r.GetSourceResolution().X\n"
                       "  r.RenderFilledPoly4(w.GetPoly(), bw.graphics.Color(255, 255, 0, 0))\n"
                       "end"));
    ASSERT_TRUE(m_Renderer->BeginScene());
    window->Draw(m_Renderer.get());
    const bwtest::Frame frame = Present();
    EXPECT_TRUE(RunLua("assert(drawn == 64)"));
    // The child covers 16 x 16 at the origin, so (40, 40) shows what the script painted. At (8, 8)
    // both have drawn and green wins, which proves the order.
    EXPECT_EQ(frame.At(40, 40), 0xFFFF0000u) << "the script's drawing";
    EXPECT_EQ(frame.At(8, 8), 0xFF00FF00u) << "the child window over it";
}
} // namespace

// A window that outlives its state (a level's, say) goes on without it; it
// called into the freed state before.
TEST_F(GuiWindowApiTest, AWindowWhoseStateGoesKeepsItsOwnHandling)
{
    // The window finds this state by its name, so it must exist before Load(). It is held by
    // pointer so that the test can destroy it while the window lives on.
    std::unique_ptr<bw::lua::CLua> level(new bw::lua::CLua("level", false));
    ASSERT_TRUE(level->Run("table = {OnKeyDown = function() return true end, DoUpdate = function() end}"));
    Load("lua=\"level\" lua_overload_table=\"table\"");
    EXPECT_TRUE(m_Window->OnKeyDown(65, 0, 0, false));
    level.reset();
    // The window must drop its link when the state dies. The calls after this one then run the
    // built-in handling, for the key, the update and the action alike.
    EXPECT_EQ(m_Window->GetLua(), nullptr);
    EXPECT_FALSE(m_Window->OnKeyDown(65, 0, 0, false));
    m_Window->Update();
    m_Window->OnChildAction("pressed", m_Child.get());
}

TEST_F(GuiWindowApiTest, HideToolTipHidesTheWindowsToolTip)
{
    // The window names a window template, and that names a label template. Reload() passes the
    // whole gui group, which is how both are found.
    m_Layout = bwtest::ParseXml("<gui><window id=\"tipped\" window_template=\"look\"/>"
                                "<window_template id=\"look\" label_template=\"tip\"/>"
                                "<label_template id=\"tip\"/></gui>");
    Reload();
    // An assertion that ends the test, because the lines below use the label through this pointer.
    ASSERT_TRUE(m_Window->GetToolTipLabel());
    m_Window->ShowToolTip(At(10, 10), L"Hello");
    EXPECT_FALSE(m_Window->GetToolTipLabel()->HasFlag(bw::gui::CBaseWidget::FlagHidden));
    EXPECT_TRUE(RunLua("test.Window().HideToolTip()"));
    EXPECT_TRUE(m_Window->GetToolTipLabel()->HasFlag(bw::gui::CBaseWidget::FlagHidden));
}

// A handler that calls its own window's handler again recurses until Lua's
// call depth ends it with a report; the engine goes on.
TEST_F(GuiWindowApiTest, AHandlerThatCallsItselfEndsInAReport)
{
    ASSERT_TRUE(RunLua("depth = 0\n"
                       "function menu.OnMouseMove(w, p, mods, b)\n"
                       "  depth = depth + 1\n"
                       "  return w.OnMouseMove(p, mods, b)\n"
                       "end"));
    const size_t before = ErrorCount();
    // The innermost call fails, and a failed handler counts as not handled, so false comes back
    // through all the levels.
    EXPECT_FALSE(m_Window->OnMouseMove(At(1, 1), 0, false));
    EXPECT_GT(ErrorCount(), before);
    // More than one call proves that the recursion really happened, and the upper bound that it
    // was cut off early. The depth is passed as the message, so a failure prints it.
    EXPECT_TRUE(RunLua("assert(depth > 1 and depth < 1000, depth)"));
    EXPECT_TRUE(m_Window->OnChar('a', 0, 0, false)) << "the window goes on";
}
