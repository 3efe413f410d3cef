// bw.gui from scripts: the declaration tree, widgets and windows built and
// walked, pointers and their ownership, effects on a test clock, the cursor.
#include "core/timemanager.h"
#include "gui/basewindow.h"
#include "gui/cursor.h"
#include "gui/widget.h"
#include "tests/bindings/boundlua.h"
#include "tests/support/testsupport.h"

#include <memory>

namespace
{
using bw::core::CGroupTimer;
using bw::core::CTimeManager;

// Borrowed from the time manager of the current test and set again by each SetUp.
CGroupTimer* g_Group = nullptr;
// A counting pointer, unlike g_Group: it keeps the window for the test while scripts hold handles
// of their own.
bw::gui::BaseWindowPtr g_Window;

CGroupTimer* Group()
{
    return g_Group;
}
bw::gui::CBaseWindow* Window()
{
    return g_Window.get();
}
// Hands back the widget it was given, with nothing changed but the const in its type, so that the
// binding picks const methods for it.
const bw::gui::CWidget* ReadOnlyWidget(bw::gui::CWidget* widget)
{
    return widget;
}

// A time manager on a clock that the test sets. It outlives the Lua state,
// whose effects hold its timers.
class TestClock
{
protected:
    // The manager calls the lambda for each reading, so it sees the current value of m_Now and not
    // a copy. The first Update sets the manager to time 0 before a test attaches timers.
    TestClock() : m_Manager(new CTimeManager([this] { return m_Now; })) { m_Manager->Update(); }

    // Moves the clock to t ms and updates the timers.
    void At(double t)
    {
        // The new time has to be stored before Update, which reads it through the lambda. t is an
        // absolute time: At(500) and then At(1000) ends at 1000, not 1500.
        m_Now = t;
        m_Manager->Update();
    }

    // Declared before m_Manager, so it is initialised before the manager can read it and is still
    // there while the manager is destroyed.
    double m_Now = 0;
    std::unique_ptr<CTimeManager> m_Manager;
};

// The order of the base classes matters: TestClock comes first, so it is built before the Lua
// state and destroyed after it. With the two swapped, effects still held by the state would lose
// their timers' manager too early.
class GuiApiTest : public TestClock, public bwtest::BoundApiTest
{
protected:
    void SetUp() override
    {
        g_Group = m_Manager->AttachGroupTimer(bw::core::TimerGroupId(), nullptr);
        g_Window = new bw::gui::CBaseWindow("main");
        Expose("Group", &Group);
        Expose("Window", &Window);
        Expose("ReadOnly", &ReadOnlyWidget);
        // The cursor is a single object for the whole program, so each test sets it back to the
        // pointer; otherwise it would start with the kind left by the test before.
        bw::gui::CCursor::Instance()->SetCursor(bw::gui::CCursor::CursorPointer);
    }
    // Drops the test's own hold on the window, so that the next SetUp starts with a new one that
    // has no children from earlier scripts.
    void TearDown() override { g_Window.reset(); }
};

TEST_F(GuiApiTest, TheDeclarationTreeAndItsConstants)
{
    // The checks cover names that must exist and names that must not: the letter and digit keys
    // BW_A and BW_0 have no constants, and CCursor and CWidgetManager have no pointer type.
    // CBaseWidget is both a class and the scope of its iterators and constants, and CWidget must
    // show those constants too, as FlagDead does.
    EXPECT_TRUE(
        RunLua("local g = bw.gui\n"
               "assert(g.CBaseWidget.WidgetIteratorT and g.CBaseWidget.ConstWidgetIteratorT)\n"
               "assert(g.CBaseWidget.FlagHidden == 1, 'the scope keeps the class usable')\n"
               "for _, n in ipairs{'FloatInsets', 'IntInsets', 'CCursor', 'CEffect', 'CEffectPtrT',\n"
               "    'CPositionChangeEffect', 'CPositionChangeEffectPtrT', 'CColorChangeEffect',\n"
               "    'CColorChangeEffectPtrT', 'CWidgetManager', 'CBaseWidget', 'CBaseWidgetPtrT',\n"
               "    'CWidget', 'CWidgetPtrT', 'CBaseWindow', 'CBaseWindowPtrT'} do\n"
               "  assert(g[n], n)\n"
               "end\n"
               "assert(g.CCursorPtrT == nil and g.CWidgetManagerPtrT == nil)\n"
               "local want = {JustifyLeft = -1, JustifyCenterH = 0, JustifyRight = 1, JustifyTop = -1,\n"
               "  JustifyCenterV = 0, JustifyBottom = 1, BW_NONE = 0, BW_LEFT = 10000, BW_ESC = 10014,\n"
               "  BW_F1 = 10015, BW_F12 = 10026, BW_OEM_2 = 10027}\n"
               "for n, v in pairs(want) do assert(g[n] == v, n) end\n"
               "assert(g.BW_A == nil and g.BW_0 == nil)\n"
               "assert(g.CWidget.LayerAlwaysOnTop == -1 and g.CWidget.LayerTop == 0)\n"
               "assert(g.CWidget.BroadcastOnMouseWheel == 256 and g.CWidget.AnchorBottom == 8)\n"
               "assert(g.CBaseWidget.ShiftPressed == 1 and g.CBaseWidget.AltPressed == 4)\n"
               "assert(g.CBaseWidget.FlagDrawFloatRect == 16 and g.CBaseWidget.MiddleButton == 2)\n"
               "assert(g.CWidget.FlagDead == 8, 'the base constants show in the derived table')\n"
               "assert(g.CCursor.CursorNone == 5 and g.CCursor.CursorHand == 1)"));
}

TEST_F(GuiApiTest, ClassesWithoutConstructorsCannotBeCalled)
{
    // These names are tables that hold methods and constants, so calling one as a constructor must
    // raise an error, which pcall turns into false.
    EXPECT_TRUE(RunLua("for _, n in ipairs{'CBaseWidget', 'CWidgetManager', 'CCursor'} do\n"
                       "  assert(not pcall(bw.gui[n]), n)\n"
                       "end\n"
                       "assert(not pcall(bw.gui.CBaseWidget.WidgetIteratorT))"));
}

TEST_F(GuiApiTest, TheCursorIsOneObjectAndRefusesUnknownKinds)
{
    // g_Cursor is just a scope with Instance in it; the methods belong to the object that Instance
    // returns. Two separate calls of Instance must reach the same cursor for the hand to be seen.
    EXPECT_TRUE(RunLua("local c = bw.gui.CCursor\n"
                       "bw.gui.g_Cursor.Instance().SetCursor(c.CursorHand)\n"
                       "assert(bw.gui.g_Cursor.Instance().GetCursor() == c.CursorHand)\n"
                       "assert(bw.gui.g_Cursor.GetCursor == nil, 'the scope holds Instance only')"));
    // CursorNone is 5, so 6 lies just past it. The argument is a valid number, so the call is
    // matched and the refusal comes from the method as a C++ exception.
    EXPECT_FALSE(RunLua("bw.gui.g_Cursor.Instance().SetCursor(6)"));
    EXPECT_EQ("SetCursor: C++ exception: 6 is no cursor kind\n", LastError());
    EXPECT_FALSE(RunLua("bw.gui.g_Cursor.Instance().SetCursor(-1)"));
    // Neither refused call may change the cursor; the hand set by the first script is still in
    // place.
    EXPECT_EQ(bw::gui::CCursor::CursorHand, bw::gui::CCursor::Instance()->GetCursor());
    // Changing X on the returned position must not move the cursor, so a script gets a copy here,
    // unlike the colour of an image, which is a live reference.
    EXPECT_TRUE(RunLua("local c = bw.gui.g_Cursor.Instance()\n"
                       "c.HideCursor(true); assert(c.IsHidden()); c.HideCursor(false)\n"
                       "local p = c.GetPosition(); p.X = 99\n"
                       "assert(c.GetPosition().X ~= 99, 'the position is a copy')"));
}

TEST_F(GuiApiTest, ScriptsBuildAndWalkAWidgetTree)
{
    // w gets a, b and a again, and deep goes under a. The walk gives direct children alone, so it
    // finds 2. GetWidget looks at direct children too unless its second argument is true, which is
    // why 'deep' is first not found and then found. After the script drops its variables and
    // collects, deep is held just by its parent a, and a by the window.
    EXPECT_TRUE(
        RunLua("local g = bw.gui\n"
               "local w = test.Window()\n"
               "local a = g.CWidget('a', 0, 0)\n"
               "local b = g.CWidget('b', 0, 0)\n"
               "local deep = g.CWidget('deep', 0, 0)\n"
               "w.AddWidget(a); w.AddWidget(b); w.AddWidget(a)\n"
               "a.AddWidget(deep)\n"
               "local seen = {}\n"
               "local it = w.GetWidgets()\n"
               "while not it.IsEnd() do seen[#seen + 1] = it.Get().GetId().c_str(); it.Next() end\n"
               "assert(#seen == 2, 'a child is added once: ' .. #seen)\n"
               "assert(w.GetWidget('deep').get() == nil)\n"
               "assert(w.GetWidget('deep', true).GetId().c_str() == 'deep')\n"
               "assert(deep.GetParentWidget().GetId().c_str() == 'a')\n"
               "assert(a.GetChildrenBroadcastMask() == 0)\n"
               "assert(a.GetWidgets().IsEnd() == false and deep.GetWidgets().IsEnd())\n"
               "a = nil; b = nil; deep = nil\n"
               "collectgarbage(); collectgarbage()\n"
               "assert(w.GetWidget('deep', true).GetId().c_str() == 'deep', 'the tree keeps its widgets')"));
    // Read from C++ after the script has ended, this shows that adding a twice left one entry and
    // that deep did not end up directly in the window.
    EXPECT_EQ(2u, g_Window->GetWidgets().size());
}

// Widgets are counted: what a script holds of one (the widget, its image,
// its colour) keeps it when the engine drops it from its parent.
TEST_F(GuiApiTest, HandlesOfWidgetsAndTheirPartsOutliveTheirParentsSafely)
{
    // The cases build on each other through globals: the second uses walk from the first, and the
    // third uses w. In the third, RemoveWidget only marks p, and it takes the Update to drop it
    // from the window; parent is then the last handle that keeps p.
    const bwtest::LifetimeCase cases[] = {
        {"w = test.Window(); w.AddWidget(bw.gui.CImageWidget('no such texture', 'i', 0, 0))\n"
         "i = w.GetWidget('i').get(); image = __cast(i, bw.gui.CImageWidget).GetImage()\n"
         "offset = i.GetOffset(); walk = w.GetWidgets()",
         "w.RemoveAllWidgets()",
         "assert(image.GetTexture() == nil and offset.X == 0 and i.GetId().c_str() == 'i')", ""},
        // A walk over children the parent let go of is refused.
        {"", "", "walk.Get()", "Get: C++ exception: the iterator is at the end\n"},
        {"w.AddWidget(bw.gui.CWidget('p', 0, 0)); p = w.GetWidget('p').get(); "
         "p.AddWidget(bw.gui.CWidget('c', 0, 0))\n"
         "c = p.GetWidget('c').get(); parent = c.GetParentWidget()",
         "w.RemoveWidget(p); w.Update(); p = nil", "assert(parent.GetId().c_str() == 'p')", ""},
    };
    bwtest::ExpectSafeAfterRelease(lua, cases);
}

// Holders by value show their plain class; a const widget draws and gives
// const pointers to its children.
TEST_F(GuiApiTest, MismatchReportsNameTheParameterTypes)
{
    // An empty table fits none of the parameter types, so each call fails and lists its
    // candidates. A method with a default argument appears once for each number of arguments, and
    // const and non-const versions are listed apart, which makes four entries for GetWidget.
    const bwtest::CandidatesCase cases[] = {
        {"test.Window().RemoveWidget({})",
         "RemoveWidget(bw.gui.CWidget*)\nRemoveWidget(bw.gui.CWidgetPtrT)\n"},
        {"test.Window().DoModal({})", "DoModal(bw.gui.CBaseWindowPtrT)\n"},
        {"test.Window().AddChildWindow({})", "AddChildWindow(bw.gui.CBaseWindowPtrT)\n"},
        {"test.Window().AddWidget({})", "AddWidget(const bw.gui.CWidgetPtrT&)\n"},
        {"test.Window().Draw({})", "Draw(bw.graphics.CRenderer*) const\n"},
        {"test.Window().GetWidget({})",
         "GetWidget(const bw.StringA88&, bool)\nGetWidget(const bw.StringA88&, bool) const\n"
         "GetWidget(const bw.StringA88&)\nGetWidget(const bw.StringA88&) const\n"},
        {"test.Window().GetChildWindow({})", "GetChildWindow()\nGetChildWindow() const\n"},
    };
    bwtest::ExpectCandidates(lua, cases);
    // GetWidget returns a pointer object by value, so the script owns it. Reached through a const
    // window, the pointer type becomes const as well.
    EXPECT_TRUE(
        RunLua("local w = test.Window(); w.AddWidget(bw.gui.CWidget('c', 0, 0))\n"
               "assert(__get_typeex(w.GetWidget('c', false)) == 'bw.gui.CWidgetPtrT owned')\n"
               "assert(__get_typeex(__const(w).GetWidget('c', false)) == 'bw.gui.CWidgetPtrT const owned')\n"
               "assert(__get_typeex(w.GetWidget('c')) == 'bw.gui.CWidgetPtrT owned')\n"
               "__const(w, false)"));
}

// Updates, drawing and input walk down the trees: a widget or window that
// would hold itself is refused.
TEST_F(GuiApiTest, NoWidgetOrWindowHoldsItself)
{
    const char* const Widgets = "AddWidget: C++ exception: a widget can't hold itself or one that holds it\n";
    const struct
    {
        const char* call;
        const char* report;
    } cases[] = {
        {"a.AddWidget(a)", Widgets},
        {"b.AddWidget(a)", Widgets},
        {"w.AddChildWindow(w)",
         "AddChildWindow: C++ exception: a widget can't hold itself or one that holds it\n"},
        {"child.AddChildWindow(w)",
         "AddChildWindow: C++ exception: a widget can't hold itself or one that holds it\n"},
        {"child.DoModal(w)", "DoModal: C++ exception: a widget can't hold itself or one that holds it\n"},
    };
    // An ASSERT, because the cases need these globals; without them they would fail with other
    // reports. a already holds b, and w already holds child.
    ASSERT_TRUE(RunLua("a = bw.gui.CWidget('a', 0, 0); b = bw.gui.CWidget('b', 0, 0); a.AddWidget(b)\n"
                       "w = test.Window(); child = bw.gui.CBaseWindow('child'); w.AddChildWindow(child)"));
    for (const auto& c : cases)
    {
        EXPECT_FALSE(RunLua(c.call)) << c.call;
        EXPECT_EQ(c.report, LastError()) << c.call;
    }
    // Update goes down through children, so it would not end if a refused call had still made a
    // loop. The window must also have kept its child.
    EXPECT_TRUE(RunLua("a.Update(); w.Update(); assert(w.GetChildWindow().get() ~= nil)"));
}

TEST_F(GuiApiTest, RemovedWidgetsStayUntilTheNextUpdate)
{
    // RemoveWidget marks the widget as dead and returns true; until Update it can still be found
    // by its id. A stranger or nil gives false and no error. After Update the widget is out of the
    // tree and has no parent, while the script's pointer a keeps the object itself alive.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "local w = test.Window()\n"
                       "local a = g.CWidgetPtrT(g.CWidget('a', 0, 0))\n"
                       "w.AddWidget(a)\n"
                       "assert(w.RemoveWidget(a) == true)\n"
                       "assert(w.RemoveWidget(g.CWidget('stranger', 0, 0)) == false)\n"
                       "assert(w.RemoveWidget(nil) == false)\n"
                       "assert(w.GetWidget('a').get() ~= nil)\n"
                       "assert(a.GetFlags() == g.CBaseWidget.FlagDead)\n"
                       "w.Update()\n"
                       "assert(w.GetWidget('a').get() == nil and w.GetWidgets().IsEnd())\n"
                       "assert(a.GetParentWidget() == nil)"));
}

TEST_F(GuiApiTest, LayersReadUnsignedAndNewChildrenTakeTheirPlace)
{
    // The layer is unsigned, so -1 reads as 4294967295, which is 2^32 - 1. A widget added with
    // layer 0 comes to lie at 1, and b, laid in front of a, takes layer 1 in place of its 5.
    // LayInFront without a parent has no siblings to order and leaves 3. Laying a in front of top,
    // which is always on top, gives a that same layer.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "local w = test.Window()\n"
                       "local top = g.CWidget('top', -1, 0)\n"
                       "assert(top.GetLayer() == 4294967295)\n"
                       "w.AddWidget(top)\n"
                       "local a = g.CWidget('a', 0, 0)\n"
                       "w.AddWidget(a)\n"
                       "assert(a.GetLayer() == 1, a.GetLayer())\n"
                       "local b = g.CWidget('b', 5, 0)\n"
                       "w.AddWidget(b)\n"
                       "b.LayInFront(a)\n"
                       "assert(b.GetLayer() == 1)\n"
                       "local loose = g.CWidget('loose', 3, 0)\n"
                       "loose.LayInFront(a)\n"
                       "assert(loose.GetLayer() == 3, 'a widget without parent stays as it is')\n"
                       "w.LayChildWidgetInFront(a, top)\n"
                       "assert(a.GetLayer() == 4294967295)"));
}

TEST_F(GuiApiTest, PointersHoldWhatTheScriptLetsGo)
{
    // swap moves the widget from p to q, so q alone holds it when the collector runs. A name that
    // the pointer class doesn't have is looked up on the widget it points to, so q.GetId() works
    // without get(). A base pointer made from q.get() refers to the same widget, as the offset of
    // 4 shows.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "assert(g.CWidgetPtrT(nil).get() == nil)\n"
                       "local p = g.CWidgetPtrT(g.CWidget('held', 0, 0))\n"
                       "local q = g.CWidgetPtrT(nil)\n"
                       "q.swap(p)\n"
                       "assert(p.get() == nil and q.get().GetId().c_str() == 'held')\n"
                       "collectgarbage(); collectgarbage()\n"
                       "assert(q.GetId().c_str() == 'held', 'names the pointer lacks are the pointee\\'s')\n"
                       "q.SetOffset(3, 4)\n"
                       "assert(q.get().GetOffset().X == 3)\n"
                       "local base = g.CBaseWidgetPtrT(q.get())\n"
                       "assert(base.GetOffset().Y == 4)"));
}

TEST_F(GuiApiTest, WindowsHoldOneChildWindow)
{
    // The absolute position adds the offsets up the tree. With false it stops inside the window
    // that holds the widget and gives 5; with true it goes on through the child window and the
    // main one: 5 + 1 + 10 = 16 and 5 + 2 + 20 = 27.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "local w = test.Window()\n"
                       "w.SetOffset(10, 20)\n"
                       "local child = g.CBaseWindow('child')\n"
                       "child.SetOffset(1, 2)\n"
                       "local inner = g.CWidget('inner', 0, 0)\n"
                       "inner.SetOffset(5, 5)\n"
                       "child.AddWidget(inner)\n"
                       "w.AddChildWindow(child)\n"
                       "assert(w.GetChildWindow().GetId().c_str() == 'child')\n"
                       "assert(child.GetParentWindow().GetId().c_str() == 'main')\n"
                       "assert(inner.GetAbsPos(false).X == 5)\n"
                       "assert(inner.GetAbsPos(true).X == 16 and inner.GetAbsPos(true).Y == 27)\n"
                       "w.AddChildWindow(nil)\n"
                       "assert(w.GetChildWindow().get() ~= nil, 'nil is ignored')\n"
                       "w.RemoveChildWindow()\n"
                       "assert(w.GetChildWindow().get() == nil and w.GetParentWindow() == nil)"));
}

TEST_F(GuiApiTest, InsetsTakeLeftTopRightBottom)
{
    // Four different numbers are used so that two swapped sides would show. 0.5 survives the trip
    // through SetInsets, so the window's insets are not cut to whole numbers.
    EXPECT_TRUE(RunLua("local i = bw.gui.IntInsets(1, 2, 3, 4)\n"
                       "assert(i.Left == 1 and i.Top == 2 and i.Right == 3 and i.Bottom == 4)\n"
                       "local f = bw.gui.FloatInsets()\n"
                       "assert(f.Left == 0 and f.Right == 0 and f.Top == 0 and f.Bottom == 0)\n"
                       "local w = test.Window()\n"
                       "w.SetInsets(bw.gui.FloatInsets(0.5, 1, 2, 3))\n"
                       "assert(w.GetInsets().Left == 0.5 and w.GetInsets().Right == 2)"));
}

TEST_F(GuiApiTest, APositionEffectRunsOnItsGroupsClock)
{
    // e and a are globals because the later chunks of this test need them. The effect moves by
    // (100, 50) within 1000 ms, counted on the clock of the group.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "e = g.CPositionChangeEffectPtrT(\n"
                       "  g.CPositionChangeEffect(bw.misc.FloatVector(100, 50), 1000, 0, test.Group()))\n"
                       "a = g.CWidget('a', 0, 0)\n"
                       "a.AddEffect(e)"));
    // Moving the clock alone changes no widget; the widget takes its new offset in a.Update().
    // Half of the time gives half of the way, (50, 25).
    At(500);
    EXPECT_TRUE(RunLua("a.Update()\n"
                       "assert(a.GetOffset().X == 50 and a.GetOffset().Y == 25, a.GetOffset().X)\n"
                       "assert(not e.IsDead())"));
    // At the full duration the offset is exactly the target, and the effect marks itself as dead.
    At(1000);
    EXPECT_TRUE(RunLua("a.Update()\n"
                       "assert(a.GetOffset().X == 100 and a.GetOffset().Y == 50)\n"
                       "assert(e.IsDead())"));
}

TEST_F(GuiApiTest, ADeadColourEffectLeavesTheWidgetAsItIs)
{
    // The target colour has alpha 0, and the widget starts with alpha 255, so the fading can be
    // followed in one channel.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "e = g.CColorChangeEffectPtrT(\n"
                       "  g.CColorChangeEffect(bw.graphics.Color(0, 0, 0, 0), 1000, 0, test.Group()))\n"
                       "a = g.CWidget('a', 0, 0)\n"
                       "a.AddEffect(e)"));
    At(500);
    // After half the time alpha is 255 / 2, cut from 127.5 to 127. The effect is then ended
    // through a second pointer of the base type, which refers to the same effect as e.
    EXPECT_TRUE(RunLua("a.Update()\n"
                       "assert(a.GetColor().Alpha == 127, a.GetColor().Alpha)\n"
                       "bw.gui.CEffectPtrT(e.get()).SetDead(true)"));
    // The duration is now over. A living effect would set alpha to 0 at this point, while one that
    // was ended early must leave 127.
    At(1000);
    EXPECT_TRUE(RunLua("a.Update()\n"
                       "assert(a.GetColor().Alpha == 127, 'the target is not put in place')"));
}

TEST_F(GuiApiTest, AnEffectWithoutGroupRunsOnTheRootGroup)
{
    // With a duration of 0 the effect is finished by the first Update, so no clock has to move and
    // there is no division of time into steps. Alpha comes first in Color(1, 2, 3, 4), which gives
    // alpha 1 and blue 4.
    EXPECT_TRUE(RunLua(
        "local g = bw.gui\n"
        "local e = g.CColorChangeEffectPtrT(g.CColorChangeEffect(bw.graphics.Color(1, 2, 3, 4), 0, 0, nil))\n"
        "local a = g.CWidget('a', 0, 0)\n"
        "a.AddEffect(e)\n"
        "a.Update()\n"
        "assert(e.IsDead() and a.GetColor().Alpha == 1 and a.GetColor().Blue == 4)"));
}

TEST_F(GuiApiTest, WrongCallsAreReportedAndTheEngineGoesOn)
{
    // nil fits a pointer parameter, so the call is matched and Draw itself raises the error. That
    // is why the text is looked for inside the report and no list of candidates is expected.
    EXPECT_FALSE(RunLua("test.Window().Draw(nil)"));
    EXPECT_NE(std::string::npos, LastError().find("a drawing method needs a renderer, not nil"));
    // One text in place of two numbers. The report names CBaseWidget, the class that declares the
    // method, though the object is a window.
    EXPECT_FALSE(RunLua("test.Window().SetOffset('x')"));
    EXPECT_EQ("Can't match method to call 'bw.gui.CBaseWidget.SetOffset', candidates are:\n"
              "SetOffset(float, float)\n"
              "Parameters are:\n* string\nCaused by: no one can be used.\n",
              LastError());
    // An effect is a bound class too, but not a widget, so it doesn't convert to a widget pointer.
    EXPECT_FALSE(RunLua("bw.gui.CWidget('a', 0, 0).AddWidget(bw.gui.CEffect())"));
    EXPECT_EQ("Can't match method to call 'bw.gui.CBaseWidget.AddWidget', candidates are:\n"
              "AddWidget(const bw.gui.CWidgetPtrT&)\n"
              "Parameters are:\n* custom class: bw.gui.CEffect\nCaused by: no one can be used.\n",
              LastError());
    // Texts don't stand for enum values; the button has to be given as a number or as one of the
    // class constants.
    EXPECT_FALSE(RunLua("test.Window().OnMouseDown(bw.misc.IntVector(1, 1), 'left', 0, false)"));
    EXPECT_EQ("Can't match method to call 'bw.gui.CBaseWidget.OnMouseDown', candidates are:\n"
              "OnMouseDown(const bw.misc.IntVector&, enum bw::gui::CBaseWidget::MouseButtons, int, bool)\n"
              "Parameters are:\n* custom class: bw.misc.IntVector\n* string\n* number\n* boolean\n"
              "Caused by: no one can be used.\n",
              LastError());
}
TEST_F(GuiApiTest, InputFedFromScriptsGoesToTheChildWindow)
{
    // Without a child window nothing in the empty window takes the input, and the result is false.
    // Once a child window is there, moves and button releases are reported as taken, even though
    // the child has no widgets.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "local w = test.Window()\n"
                       "local p = bw.misc.IntVector(3, 4)\n"
                       "assert(w.OnMouseMove(p, 0, false) == false, 'nothing takes a move')\n"
                       "assert(w.OnMouseDown(p, g.CBaseWidget.RightButton, 0, false) == false)\n"
                       "w.AddChildWindow(g.CBaseWindow('modal'))\n"
                       "assert(w.OnMouseMove(p, 0, false) == true, 'a child window takes all input')\n"
                       "assert(w.OnMouseUp(p, g.CBaseWidget.LeftButton, 0, false) == true)"));
    // MiddleButton is 2, so 3 is the first value past the buttons. Such numbers are refused while
    // the call is matched, with the list of candidates, so OnMouseDown itself doesn't run.
    for (const char* button : {"3", "-1", "7"})
    {
        EXPECT_FALSE(RunLua(std::string("test.Window().OnMouseDown(bw.misc.IntVector(1, 1), ") + button +
                            ", 0, false)"));
        EXPECT_EQ(
            "Can't match method to call 'bw.gui.CBaseWidget.OnMouseDown', candidates are:\n"
            "OnMouseDown(const bw.misc.IntVector&, enum bw::gui::CBaseWidget::MouseButtons, int, bool)\n"
            "Parameters are:\n* custom class: bw.misc.IntVector\n* number\n* number\n* boolean\n"
            "Caused by: no one can be used.\n",
            LastError());
    }
}
TEST_F(GuiApiTest, WidgetsLoadFromALayoutElement)
{
    // Both the directory and the file have to exist until the script has loaded the layout, so dir
    // lives as long as the test body.
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("layout.xml"), "<?xml version=\"1.0\"?>\n"
                                              "<widget id=\"ok_button\" x=\"12\" y=\"34.5\" layer=\"3\"/>\n");
    // The file's path is pasted into the Lua source between single quotes. The widget is made with
    // an empty id and layer 0, so each value checked afterwards must come from the element; 34.5
    // also shows that offsets keep their fraction.
    EXPECT_TRUE(RunLua("local layout = bw.core.CSettings()\n"
                       "assert(layout.LoadXmlDirect('" +
                       dir.File("layout.xml") +
                       "'))\n"
                       "local w = bw.gui.CWidget('', 0, 0)\n"
                       "w.Load(layout.GetFirstChild(), layout)\n"
                       "assert(w.GetId().c_str() == 'ok_button', w.GetId().c_str())\n"
                       "assert(w.GetOffset().X == 12 and w.GetOffset().Y == 34.5)\n"
                       "assert(w.GetLayer() == 3)\n"
                       "test.Window().AddWidget(w)"));
    // An ASSERT, because the next line reads element 0 and must not run when the list is empty.
    // The widget was a local of the script, so the window is what holds it now.
    ASSERT_EQ(1u, g_Window->GetWidgets().size());
    EXPECT_STREQ("ok_button", g_Window->GetWidgets()[0]->GetId().c_str());
}
} // namespace

TEST_F(GuiApiTest, AReadOnlyWidgetGivesItsParentReadOnly)
{
    // The first call of SetFlags goes through a normal widget and is allowed. Through the
    // read-only one the parent can still be asked for its id.
    EXPECT_TRUE(RunLua("local a = bw.gui.CWidget('a', 0, 0)\n"
                       "test.Window().AddWidget(a)\n"
                       "a.GetParentWidget().SetFlags(0)\n"
                       "assert(test.ReadOnly(a).GetParentWidget().GetId().c_str() == 'main')"));
    // The local a of the first chunk is gone, so the widget is fetched again from the window by
    // its id. The const of the widget passes on to its parent, and SetFlags, which is not const,
    // finds no match.
    EXPECT_FALSE(RunLua("local a = test.Window().GetWidget('a').get()\n"
                        "test.ReadOnly(a).GetParentWidget().SetFlags(0)"));
    EXPECT_EQ("Can't match method to call 'bw.gui.CBaseWidget.SetFlags const', candidates are:\n"
              "SetFlags(int)\n"
              "Parameters are:\n* number\nCaused by: no one can be used.\n",
              LastError());
}

TEST_F(GuiApiTest, ExactlyTheTwentySixPointerTypesAndNoConstructorWhereNoneIsDeclared)
{
    // The loop counts from 1 to 26 instead of using ipairs, which would stop at the first nil and
    // hide a pointer type that isn't declared. Each type is also built from nil and must then hold
    // nothing. The second list must have the classes but no pointer type, neither in bw.gui nor
    // inside CTimeLineWidget. The last list holds names that can't be called, among them nested
    // classes and iterators.
    EXPECT_TRUE(RunLua(
        "local g, t = bw.gui, bw.gui.CTimeLineWidget\n"
        "local held = {g.CToolTipHelperWidgetPtrT, t.CAnimationWidgetPtrT, t.CKeyPointWidgetPtrT,\n"
        "  t.CAnimationBarWidgetPtrT, g.CTreeWidgetPtrT, g.CProgressBarWidgetPtrT,\n"
        "  g.CRadioButtonGroupWidgetPtrT, g.CTabWidgetPtrT, g.CTableWidgetPtrT, g.CSliderWidgetPtrT,\n"
        "  g.CScrollWidgetPtrT, g.CListWidgetPtrT, g.CEditWidgetPtrT, g.CComboBoxWidgetPtrT,\n"
        "  g.CCheckboxWidgetPtrT, g.CButtonWidgetPtrT, g.CClipWidgetPtrT, g.CLabelWidgetPtrT,\n"
        "  g.CImageWidgetPtrT, g.CWindowPtrT, g.CBaseWindowPtrT, g.CWidgetPtrT, g.CBaseWidgetPtrT,\n"
        "  g.CColorChangeEffectPtrT, g.CPositionChangeEffectPtrT, g.CEffectPtrT}\n"
        "local count = 0\n"
        "for i = 1, 26 do assert(held[i], i); assert(held[i](nil).get() == nil, i); count = count + 1 end\n"
        "assert(count == 26)\n"
        "for _, n in ipairs{'CLuaWidget', 'CToolbarWidget', 'CTimeLineWidget', 'CTransformationWidget',\n"
        "    'CFlashWidget', 'CWidgetManager', 'CCursor'} do\n"
        "  assert(g[n] and g[n .. 'PtrT'] == nil and t[n .. 'PtrT'] == nil, n)\n"
        "end\n"
        "for _, c in ipairs{g.CBaseWidget, g.CWidgetManager, g.CCursor, g.CToolbarWidget, t,\n"
        "    t.CKeyPointWidget, t.CAnimationWidget, t.CAnimationBarWidget, g.CTreeWidget.CNode,\n"
        "    g.CBaseWidget.WidgetIteratorT, t.KeyPointIteratorT, t.ConstAnimationBarIteratorT} do\n"
        "  assert(not pcall(c))\n"
        "end\n"
        "assert(g.CTreeWidget.EventNodeAdded == 0 and g.CTreeWidget.CNode.FlagGroup == 4)\n"
        "assert(t.CKeyPointWidget and g.CBaseWidget.ConstWidgetIteratorT)"));
}
