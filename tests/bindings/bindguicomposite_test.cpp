// bw.gui's composite widgets and the time line from scripts: lists, combo
// boxes, tabs and tables built and filled, their actions heard by a script
// widget, a script widget drawing into a frame, the time line's bars.
#include "bindings/holders.h"
#include "core/settings.h"
#include "gui/labelwidget.h"
#include "gui/scrollwidget.h"
#include "gui/widgetfactory.h"
#include "script/raderero.h"
#include "tests/bindings/boundlua.h"
#include "tests/graphics/fontfixture.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/support/testsupport.h"

#include <string>

namespace
{
using bw::Identifier;
using bw::gui::CWidget;

// The font belongs to the fixture's m_Font; this pointer only borrows it. Expose takes a plain
// function, which can't reach a fixture member, so the getter reads the pointer from here each
// time a script calls test.Font().
bw::graphics::CFont* g_CompositeFont = nullptr;
bw::graphics::CFont* CompositeFont()
{
    return g_CompositeFont;
}
// Borrowed from the frame fixture's m_Renderer, and set only between its SetUp and TearDown.
// Outside that time the getter gives null.
bw::graphics::CRenderer* g_CompositeRenderer = nullptr;
bw::graphics::CRenderer* CompositeRenderer()
{
    return g_CompositeRenderer;
}
// Set and cleared together by the frame fixture. Scripts get them through test.Red() and
// test.Green() to wrap them in a CImage.
bw::graphics::CTexture* g_Red = nullptr;
bw::graphics::CTexture* g_Green = nullptr;
bw::graphics::CTexture* RedTexture()
{
    return g_Red;
}
bw::graphics::CTexture* GreenTexture()
{
    return g_Green;
}

// A panel of the size its element gives ("width", "height").
struct CompositePanel : CWidget
{
    CompositePanel() : CWidget(Identifier(), 0, 0) {}
    void Load(const bw::core::CSettingsGroup& element, const bw::core::CSettingsGroup& templates) override
    {
        CWidget::Load(element, templates);
        // This comes after the base has loaded the element, so the size given here is the one that
        // stays. std::stof throws on text that doesn't start with a number, which is why the
        // composite_panel elements in the layouts below give both width and height.
        SetSize(std::stof(element.GetValue("width").c_str()), std::stof(element.GetValue("height").c_str()));
    }
};

// Until bw.gui declares the scroll bar and label holders, the tests declare
// bare ones under the same names.
void DeclareMissingHolders(bw::lua::CLua& lua)
{
    using namespace bw::gui;
    // Lives to the end of the function, so that the namespace is built and also declared while the
    // registration is open.
    raderero::Registration scope(lua);
    raderero::NamespaceDeclaration& ns = raderero::NamespaceDeclaration::Create("bw.gui");
    bool missing = false;
    // The question is asked by C++ type and not by script name: once bw.gui has a holder for this
    // type, nothing is added here and the class isn't declared twice. Class and holder go in as a
    // pair, on the strength of the holder missing.
    if (!lua.FindGenericClassByType(raderero::KeyOf<ScrollWidgetPtr>()))
    {
        ns.AddClass(raderero::Class<CScrollWidget>("CScrollWidget").Base<CWidget>())
            .AddClass(bw::bindings::Holder<CScrollWidget>("CScrollWidgetPtrT"));
        missing = true;
    }
    if (!lua.FindGenericClassByType(raderero::KeyOf<LabelWidgetPtr>()))
    {
        ns.AddClass(raderero::Class<CLabelWidget>("CLabelWidget").Base<CWidget>())
            .AddClass(bw::bindings::Holder<CLabelWidget>("CLabelWidgetPtrT"));
        missing = true;
    }
    // With both holders already known the namespace object got no classes, and there is nothing to
    // declare.
    if (missing)
        lua.Declare(ns);
}

// A script widget that writes down the actions of its children, as
// "action:sender", in the global log.
const char* const kRecorder =
    "log = {}\n"
    "Recorder = {\n"
    "  __CreateInstance = function() end,\n"
    "  OnChildAction = function(w, action, sender)\n"
    "    assert(type(action) == 'string')\n"
    "    log[#log + 1] = action .. ':' .. (sender and sender.GetId().c_str() or 'nil')\n"
    "    return true\n"
    "  end\n"
    "}\n"
    "function Heard() local t = table.concat(log, ' ') log = {} return t end\n"
    "function Parent()\n"
    "  local p = bw.gui.CLuaWidget('parent', 0, 0)\n"
    "  p.SetLua('main'); p.SetOverloadTable('Recorder')\n"
    "  return p\n"
    "end\n";

// Base of the tests that need no drawing surface. Scripts see the font as test.Font(), settings as
// the global layout, and the actions sent to a parent as text from Heard(). Heard() empties the
// log as it reads it, so a check sees just the actions since the last call, and a test can drop
// unwanted ones by calling it and ignoring the answer.
class GuiCompositeApiTest : public bwtest::BoundApiTest
{
protected:
    // Everything a script may name has to be in place before the test body runs its first chunk:
    // the factory's widgets, the holders, the font and the recorder. A failed assert here makes
    // gtest skip the body.
    void SetUp() override
    {
        bw::gui::RegisterGuiWidgets();
        // The name is the element's tag in the XML. Without this entry the factory has no maker
        // for the composite_panel elements that the layouts put inside tabs, cells and the time
        // line.
        bw::gui::CWidgetFactory::Instance()->Register(Identifier("composite_panel"),
                                                      &bw::gui::CreateWidget<CompositePanel>);
        DeclareMissingHolders(lua);
        g_CompositeFont = &m_Font.Font();
        Expose("Font", &CompositeFont);
        // Defines the globals log, Recorder, Heard and Parent. Parent() calls SetLua before
        // SetOverloadTable; the other order leaves a widget whose handlers don't run, as the
        // script widget test below shows.
        ASSERT_TRUE(RunLua(kRecorder));
    }
    // m_Font dies with the fixture after this, so the borrowed pointer is dropped first.
    void TearDown() override { g_CompositeFont = nullptr; }

    // Loads the XML into the global layout (a bw.core.CSettings).
    void Layout(const std::string& xml)
    {
        bwtest::WriteFile(m_Dir.File("layout.xml"), "<?xml version=\"1.0\"?>\n" + xml);
        // layout is a Lua global on purpose: the tests walk it from later chunks, where a local of
        // this one would be gone. The assert leaves only this helper when it fails, not the test
        // that called it. No widget is made yet; that happens when a script passes an element to
        // Load.
        ASSERT_TRUE(RunLua("layout = bw.core.CSettings()\n"
                           "assert(layout.LoadXmlDirect('" +
                           m_Dir.File("layout.xml") + "'))"));
    }

    bwtest::TempDir m_Dir;
    // Built before SetUp takes its address and destroyed after TearDown has cleared the pointer,
    // so g_CompositeFont is valid for the whole test body.
    bwtest::TestFont m_Font{bwtest::LayoutFontSpec()};
};

// Pins down which names scripts can see. A class that moves to another scope, a holder that
// appears or vanishes, or a constant that changes its number breaks scripts without breaking the
// C++ build, and is caught here.
TEST_F(GuiCompositeApiTest, TheClassesTheirScopeAndConstants)
{
    // The first loop wants the names present in bw.gui, the second wants them absent, and the
    // third looks inside CTimeLineWidget, where the bar, segment, key point and iterator classes
    // live. The pcall loop shows that six of the classes can't be made by a call without
    // arguments. CTransformationWidget can: its id is then empty.
    EXPECT_TRUE(RunLua(
        "local g = bw.gui\n"
        "for _, n in ipairs{'CListWidget', 'CListWidgetPtrT', 'CComboBoxWidget', 'CComboBoxWidgetPtrT',\n"
        "    'CTabWidget', 'CTabWidgetPtrT', 'CTableWidget', 'CTableWidgetPtrT',\n"
        "    'CTransformationWidget', 'CToolbarWidget', 'CLuaWidget', 'CTimeLineWidget'} do\n"
        "  assert(g[n], n)\n"
        "end\n"
        "for _, n in ipairs{'CLuaWidgetPtrT', 'CToolbarWidgetPtrT', 'CTimeLineWidgetPtrT',\n"
        "    'CTransformationWidgetPtrT', 'CImageBoxWidget'} do\n"
        "  assert(g[n] == nil, n)\n"
        "end\n"
        "local t = g.CTimeLineWidget\n"
        "for _, n in ipairs{'CAnimationBarWidget', 'CAnimationWidget', 'CKeyPointWidget',\n"
        "    'CAnimationBarWidgetPtrT', 'CKeyPointWidgetPtrT', 'CAnimationWidgetPtrT',\n"
        "    'KeyPointIteratorT', 'ConstKeyPointIteratorT', 'AnimationIteratorT',\n"
        "    'ConstAnimationIteratorT', 'AnimationBarIteratorT', 'ConstAnimationBarIteratorT'} do\n"
        "  assert(t[n], n)\n"
        "end\n"
        "local l, x = g.CListWidget, g.CTransformationWidget\n"
        "assert(l.ListColorTextNormal == 0 and l.ListColorTextOver == 2 and l.ListColorSelection == 3)\n"
        "assert(x.FlagCanResize == 1 and x.FlagCanDistort == 4 and x.FlagMaintainRatio == 8)\n"
        "assert(x.NoDrag == 0 and x.DragPivotPoint == 3 and x.DragAll == 4)\n"
        "assert(l.LayerAlwaysOnTop == -1 and g.CTimeLineWidget.FlagHidden == 1)\n"
        "for _, c in ipairs{g.CToolbarWidget, g.CTimeLineWidget, t.CAnimationBarWidget,\n"
        "    t.CAnimationWidget, t.CKeyPointWidget, t.KeyPointIteratorT} do\n"
        "  assert(not pcall(c))\n"
        "end\n"
        "assert(x().GetId().c_str() == '' and x('frame').GetId().c_str() == 'frame')"));
}

// Follows one list through filling, selection and removal, with the recording parent showing which
// steps send an action. Selection is an index from 0, with -1 for none, and an index past the end
// is ignored without a word to the parent.
TEST_F(GuiCompositeApiTest, ListsFillSelectAndTellTheirParent)
{
    EXPECT_TRUE(RunLua(
        "local g = bw.gui\n"
        "local p = Parent()\n"
        "local list = g.CListWidget(bw.graphics.CImage(''), g.CScrollWidgetPtrT(nil), test.Font(),\n"
        "  'list', 0, 0)\n"
        "p.AddWidget(list)\n"
        "for _, s in ipairs{'a', 'b', 'c', 'd', 'e'} do list.AddLine(s) end\n"
        "assert(list.EnumLines() == 5)\n"
        "assert(tostring(list.GetLine(1)) == 'b' and tostring(list.GetLine(9)) == '')\n"
        "local copy = list.GetLine(0); copy.append('!')\n"
        "assert(tostring(list.GetLine(0)) == 'a', 'a line is given as a copy')\n"
        "assert(list.FindLine('d') == 3 and list.FindLine('zz') == 4294967295)\n"
        "assert(list.GetScrollWidth() == 0)\n"
        "assert(list.CalcHeightToFitLines(2) > 0)\n"
        "list.SelectLine(5, true)\n"
        "assert(list.GetSelectedLine() == -1 and Heard() == '', 'past the end is ignored')\n"
        "list.SelectLine(2, true)\n"
        "assert(list.GetSelectedLine() == 2 and Heard() == 'line_selected:list')\n"
        "list.RemoveLine(0)\n"
        "assert(list.GetSelectedLine() == 1 and Heard() == 'line_selected:list')\n"
        "list.RemoveLine(3)\n"
        "assert(list.GetSelectedLine() == 1 and Heard() == '')\n"
        "list.SetLine(1, 'C'); list.SetLine(40, 'x')\n"
        "assert(tostring(list.GetLine(1)) == 'C' and list.EnumLines() == 3)\n"
        "list.SetListColors(g.CListWidget.ListColorTextSelected, bw.graphics.Color(1, 2, 3, 4))\n"
        "list.SetLineJustifications(g.JustifyRight, g.JustifyTop)\n"
        "list.ClearLines()\n"
        "assert(list.EnumLines() == 0 and list.GetSelectedLine() == -1, 'no line, no selection')\n"
        "list.SelectLine(-1, false)\n"
        "assert(list.GetSelectedLine() == -1 and Heard() == '')\n"
        "local plain = g.CListWidget(bw.graphics.CImage(''), g.CScrollWidgetPtrT(nil), nil, 'x', 0, 0)\n"
        "plain.AddLine('lost')\n"
        "assert(plain.EnumLines() == 0 and plain.CalcHeightToFitLines(3) == 0, 'no font, no lines')"));
}

// A combo box takes its list's font from its template: one made by a script
// and not loaded has a list without font, which keeps no lines.
TEST_F(GuiCompositeApiTest, AComboBoxOpensClosesAndTellsItsParent)
{
    // With no lines kept, index 0 is already past the end, so selecting, setting and removing it
    // do nothing and send nothing. Opening the list sends list_showed, while closing it is silent.
    // ClearLines sends line_selected even though nothing was selected before. At the end the
    // holder answers the combo box's own methods directly, and get() gives the widget behind it.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "local p = Parent()\n"
                       "local combo = g.CComboBoxWidget('combo', 0, 0)\n"
                       "p.AddWidget(combo)\n"
                       "combo.AddLine('one')\n"
                       "assert(combo.EnumLines() == 0 and tostring(combo.GetLine(0)) == '')\n"
                       "assert(combo.FindLine('one') == 4294967295 and combo.GetSelectedLine() == -1)\n"
                       "combo.SelectLine(0, true); combo.SetLine(0, 'x'); combo.RemoveLine(0)\n"
                       "assert(Heard() == '' and combo.GetSelectedLine() == -1)\n"
                       "combo.ShowList(true)\n"
                       "assert(Heard() == 'list_showed:combo')\n"
                       "combo.ShowList(false)\n"
                       "assert(Heard() == '')\n"
                       "combo.ClearLines()\n"
                       "assert(Heard() == 'line_selected:combo')\n"
                       "local held = g.CComboBoxWidgetPtrT(combo)\n"
                       "assert(held.EnumLines() == 0 and held.get().GetId().c_str() == 'combo')"));
}

// Tabs and table are loaded from the widget element. The rows element stands beside it, not in it,
// so the table starts without these rows and the script adds them one by one through LoadRow.
TEST_F(GuiCompositeApiTest, TabsAndTablesFromALayout)
{
    // The three rows have 2, 3 and 1 cells, unequal so that the table's width has to come from the
    // widest one. page_b has no content, which shows that an empty tab still counts as a panel and
    // can be found by its id.
    Layout("<root><templates/>"
           "<widget id=\"host\">"
           "<tab_widget id=\"tabs\"><tabs>"
           "<tab id=\"page_a\" caption=\"A\"><composite_panel id=\"in_a\" width=\"10\" height=\"10\"/></tab>"
           "<tab id=\"page_b\" caption=\"B\"/>"
           "</tabs></tab_widget>"
           "<table_widget id=\"table\" has_title=\"true\" enable_selection=\"true\"/>"
           "</widget>"
           "<rows><row><cell><composite_panel id=\"t1\" width=\"5\" height=\"5\"/></cell><cell/></row>"
           "<row><cell/><cell/><cell/></row><row><cell/></row></rows>"
           "</root>");
    // A script widget takes its state and table from its element when loaded, and the host element
    // names neither, so both are set again after Load. Heard() then drops whatever loading logged.
    // Two tabs make 0 and 1 the valid panels. With has_title, row 0 can't be selected; row 3 is
    // past the end, and row 2 is the last of three. ClearTable drops the selection without sending
    // an action.
    EXPECT_TRUE(RunLua(
        "local g = bw.gui\n"
        "local root = layout.GetFirstChild()\n"
        "local templates = root.GetChild('templates', false)\n"
        "local p = Parent()\n"
        "p.Load(root.GetChild('widget', false), templates)\n"
        "p.SetLua('main'); p.SetOverloadTable('Recorder')\n"

        "local tabs = __cast(p.GetWidget('tabs', true).get(), 'bw.gui.CTabWidget')\n"
        "assert(tabs and tabs.EnumPanels() == 2, 'panels: ' .. tostring(tabs and tabs.EnumPanels()))\n"
        "Heard()\n"
        "tabs.SelectPanel(1)\n"
        "assert(tabs.GetSelectedPanel() == 1 and Heard() == 'panel_selected:tabs')\n"
        "tabs.SelectPanel(1); tabs.SelectPanel(2); tabs.SelectPanel(-1)\n"
        "assert(Heard() == '', 'the selected one and past the ends send nothing')\n"
        "assert(tabs.GetPanelContent(0).GetWidget('in_a').get() ~= nil)\n"
        "assert(tabs.GetPanelContent('page_b').GetId().c_str() == 'page_b')\n"
        "assert(tabs.GetPanelContent(2) == nil and tabs.GetPanelContent('none') == nil)\n"
        "local table = __cast(p.GetWidget('table', true).get(), 'bw.gui.CTableWidget')\n"
        "local it = root.GetChild('rows', false).GetFirstChildRef()\n"
        "while it do table.LoadRow(it, templates); it = it.GetNextSiblingRef() end\n"
        "local count = table.GetCellsCount()\n"
        "assert(count.X == 3 and count.Y == 3, count.X .. ' x ' .. count.Y)\n"
        "assert(table.GetCell(0, 0).GetWidget('t1').get() ~= nil)\n"
        "assert(table.GetCell(0, 3) == nil and table.GetCell(-1, 0) == nil and table.GetCell(3, 0) == nil)\n"
        "table.SelectRow(0); table.SelectRow(3)\n"
        "assert(table.GetSelectedRow() == -1 and Heard() == '', 'the title row is no row to select')\n"
        "table.SelectRow(2)\n"
        "assert(table.GetSelectedRow() == 2 and Heard() == 'row_selected:table')\n"
        "table.FitCells()\n"
        "table.ClearTable()\n"
        "count = table.GetCellsCount()\n"
        "assert(count.X == 0 and count.Y == 0 and table.GetSelectedRow() == -1 and Heard() == '')"));
}

// Checks the numbers the frame derives from a single location, then the drag state, then the
// action sent on a move. The parent is added only after the drag checks, so the log holds nothing
// but the move.
TEST_F(GuiCompositeApiTest, TheTransformationFrameFitsItsLocations)
{
    // The rectangle runs from 0,0 to 30,40, so its middle is 15,20. Added to the position 10,20
    // this gives the pivot 25,40, and the location is read back about that point and not about its
    // corner. FlagCanRotate has the value 2. Moving by 5 takes the frame from x 10 to 15 and sends
    // changed. Resetting the locations makes GetFirstTransformingLocation answer false again, as
    // it did before any was added.
    EXPECT_TRUE(RunLua(
        "local g, m = bw.gui, bw.misc\n"
        "local x = g.CTransformationWidget('frame')\n"
        "local out = m.Location()\n"
        "assert(x.GetFirstTransformingLocation(out) == false)\n"
        "local one = m.Location(m.FloatVector(10, 20), m.Poly4FromRect(m.FloatRect(0, 0, 30, 40)), 0)\n"
        "x.AddTransformingLocation(one)\n"
        "x.FitLocation(false)\n"
        "assert(x.GetLocation().Pos.X == 10 and x.GetLocation().Pos.Y == 20)\n"
        "assert(x.GetPivot().X == 25 and x.GetPivot().Y == 40, x.GetPivot().X .. ',' .. x.GetPivot().Y)\n"
        "assert(x.GetFirstTransformingLocation(out))\n"
        "assert(out.Pos.X == 25 and out.Pos.Y == 40, 'a single location reads back about its centre')\n"
        "assert(x.GetNextTransformingLocation(out) == false)\n"
        "x.SetTransformFlags(g.CTransformationWidget.FlagCanRotate)\n"
        "assert(x.GetTransformFlags() == 2 and x.GetDragType() == g.CTransformationWidget.NoDrag)\n"
        "x.BeginMoving(m.FloatVector(1, 1))\n"
        "assert(x.GetDragType() == g.CTransformationWidget.DragAll)\n"
        "x.EndMoving()\n"
        "assert(x.GetDragType() == 0)\n"
        "local p = Parent(); p.AddWidget(x)\n"
        "x.Move(m.FloatVector(5, 0))\n"
        "assert(x.GetLocation().Pos.X == 15 and Heard() == 'changed:frame')\n"
        "x.ResetTransformingLocations()\n"
        "assert(x.GetFirstTransformingLocation(out) == false)"));
}

// A script widget needs both a state and a table name before its handlers run. When both are
// there, SetOverloadTable calls the table's __CreateInstance: a string it returns becomes the new
// table name, and a function that returns nothing leaves the name as it was.
TEST_F(GuiCompositeApiTest, AScriptWidgetRunsItsHandlersAndItsBase)
{
    // The first OnMouseDown comes before SetLua, so it leaves no entry in calls and the base
    // answers false. Later entries show the arguments arriving intact, with RightButton as 1 and
    // LeftButton as 0. OnChildAction returns the number 1, which is accepted as an answer.
    // DoUpdate is reached through Update, so it calls BaseDoUpdate to run the base; calling Update
    // there would lead back into the handler.
    EXPECT_TRUE(RunLua(
        "local g = bw.gui\n"
        "calls = {}\n"
        "Clicks = { __CreateInstance = function() return 'ClicksInstance' end }\n"
        "ClicksInstance = {\n"
        "  OnMouseDown = function(w, p, button, mods, broadcast)\n"
        "    calls[#calls + 1] = w.GetOverloadTable() .. ' ' .. p.X .. ',' .. p.Y .. ' ' .. button ..\n"
        "      ' ' .. tostring(broadcast)\n"
        "    return button == g.CBaseWidget.RightButton\n"
        "  end,\n"
        "  OnChildAction = function(w, action, sender) calls[#calls + 1] = action return 1 end,\n"
        "  DoUpdate = function(w) calls[#calls + 1] = 'update'; w.BaseDoUpdate(); return true end,\n"
        "}\n"
        "local w = g.CLuaWidget('clicks', 0, 0)\n"
        "w.SetSize(10, 10)\n"
        "local p = bw.misc.IntVector(3, 4)\n"
        "w.SetOverloadTable('Clicks')\n"
        "assert(w.GetOverloadTable() == 'Clicks' and w.OnMouseDown(p, 1, 0, false) == false,\n"
        "  'without a state only the base runs')\n"
        "w.SetLua('main'); w.SetOverloadTable('Clicks')\n"
        "assert(w.GetOverloadTable() == 'ClicksInstance')\n"
        "assert(w.OnMouseDown(p, g.CBaseWidget.RightButton, 0, true) == true)\n"
        "assert(w.OnMouseDown(p, g.CBaseWidget.LeftButton, 0, false) == false)\n"
        "w.OnChildAction('pressed', nil)\n"
        "w.Update()\n"
        "local all = table.concat(calls, ';')\n"
        "assert(all == 'ClicksInstance 3,4 1 true;ClicksInstance 3,4 0 false;pressed;update', all)"));
    // A table without __CreateInstance is reported and keeps its name.
    EXPECT_FALSE(RunLua("local w = bw.gui.CLuaWidget('w', 0, 0); w.SetLua('main')\n"
                        "w.SetOverloadTable('Nowhere')\n"
                        "assert(w.GetOverloadTable() == 'Nowhere')"));
    // The chunk holds an assert of its own, so a false RunLua alone doesn't tell which of the two
    // failed. Comparing the text shows that it was the missing function.
    EXPECT_EQ("CallLuaFunction: error - can't find function Nowhere.__CreateInstance.", LastError());
}

// The widget remembers that a handler was missing and doesn't look it up again on later calls. A
// script that adds a handler afterwards must call SetOverloadTable again, even with the same name,
// to have it found.
TEST_F(GuiCompositeApiTest, AHandlerFoundMissingIsNotAskedForAgainUntilAReset)
{
    // The first OnMouseDown finds no handler and falls back to the base, which answers false. The
    // handler added next would return true, so the second false can only come from the remembered
    // answer, and the true after the reset from a new lookup.
    EXPECT_TRUE(RunLua("Late = { __CreateInstance = function() end }\n"
                       "local w = bw.gui.CLuaWidget('w', 0, 0)\n"
                       "w.SetSize(10, 10)\n"
                       "w.SetLua('main'); w.SetOverloadTable('Late')\n"
                       "local p = bw.misc.IntVector(1, 1)\n"
                       "assert(w.OnMouseDown(p, 0, 0, false) == false)\n"
                       "Late.OnMouseDown = function() return true end\n"
                       "assert(w.OnMouseDown(p, 0, 0, false) == false, 'the answer is kept')\n"
                       "w.SetOverloadTable('Late')\n"
                       "assert(w.OnMouseDown(p, 0, 0, false) == true)"));
}

// Table and function name are looked up together, as in Nowhere.__CreateInstance above, so the
// full name here is well over 200 characters. It must reach the lookup uncut, both when the
// instance is made and when the mouse handler is called.
TEST_F(GuiCompositeApiTest, LongTableNamesReachTheirHandlers)
{
    // The handler's answer depends on the point: true for X 7, false for X 8. The true can't come
    // from the base, which answers false here, and the false shows that the handler's result is
    // passed on and not a fixed one.
    const std::string name(200, 'T');
    EXPECT_TRUE(RunLua(name +
                       " = { __CreateInstance = function() end,\n"
                       "  OnMouseDown = function(w, p) return p.X == 7 end }\n"
                       "local w = bw.gui.CLuaWidget('w', 0, 0)\n"
                       "w.SetSize(10, 10)\n"
                       "w.SetLua('main'); w.SetOverloadTable('" +
                       name +
                       "')\n"
                       "assert(w.OnMouseDown(bw.misc.IntVector(7, 1), 0, 0, false) == true)\n"
                       "assert(w.OnMouseDown(bw.misc.IntVector(8, 1), 0, 0, false) == false)"));
}

// A script widget can be set up wholly from XML: its element names the state and the table, and
// the table's Load handler then gets the same element and may read attributes of its own, such as
// extra.
TEST_F(GuiCompositeApiTest, AScriptWidgetLoadsFromItsElement)
{
    Layout("<root><templates/><widget id=\"host\">"
           "<lua_widget id=\"lw\" lua=\"main\" lua_overload_table=\"Loaded\" extra=\"yes\"/>"
           "<toolbar_widget id=\"bar\" x=\"7\"/>"
           "</widget></root>");
    // Loaded has to exist before host.Load, since loading the lua_widget element makes the
    // instance and calls its Load handler. By then the widget already has its id, which the
    // handler writes into the global loaded. The handler returns nothing and that is fine here,
    // unlike for DoDraw.
    EXPECT_TRUE(RunLua("Loaded = { __CreateInstance = function() end,\n"
                       "  Load = function(w, element, templates)\n"
                       "    loaded = w.GetId().c_str() .. ' ' .. tostring(element.GetValue('extra'))\n"
                       "  end }\n"
                       "local root = layout.GetFirstChild()\n"
                       "local host = bw.gui.CWidget('', 0, 0)\n"
                       "host.Load(root.GetChild('widget', false), root.GetChild('templates', false))\n"
                       "assert(loaded == 'lw yes', loaded)\n"
                       "local lw = __cast(host.GetWidget('lw').get(), 'bw.gui.CLuaWidget')\n"
                       "assert(lw.GetOverloadTable() == 'Loaded')\n"
                       "local bar = __cast(host.GetWidget('bar').get(), 'bw.gui.CToolbarWidget')\n"
                       "assert(bar and bar.GetOffset().X == 7, 'a tool bar answers the widget methods')"));
}

// Ownership is shared between scripts and parents. A widget stays alive as long as a parent or a
// holder has it, even when the script's own variable for it is gone.
TEST_F(GuiCompositeApiTest, AWidgetGivenToAParentOutlivesTheScriptsHold)
{
    // The list's only script variable ends with the do block, so after collecting, just the parent
    // keeps it. The line read back shows it is the same widget and not a new one. The tab widget
    // has no parent and no variable: the holder alone keeps it. Setting that to nil and collecting
    // releases the last hold while the test is still running. The scroll bar is given as a plain
    // nil here, which the constructor takes as well as an empty holder.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "local p = Parent()\n"
                       "do\n"
                       "  local l = g.CListWidget(bw.graphics.CImage(''), nil, test.Font(), 'kept', 0, 0)\n"
                       "  l.AddLine('line')\n"
                       "  p.AddWidget(l)\n"
                       "end\n"
                       "collectgarbage(); collectgarbage()\n"
                       "local back = __cast(p.GetWidget('kept').get(), 'bw.gui.CListWidget')\n"
                       "assert(back and tostring(back.GetLine(0)) == 'line')\n"
                       "local held = g.CTabWidgetPtrT(g.CTabWidget('tabs', 0, 0))\n"
                       "collectgarbage()\n"
                       "assert(held.EnumPanels() == 0 and held.GetSelectedPanel() == -1)\n"
                       "held = nil; collectgarbage()"));
}

// The reports are what a script writer sees, so they are compared whole: the method's full name,
// the candidates in order, and the types that were passed.
TEST_F(GuiCompositeApiTest, WrongCallsAreReportedWithTheirCandidates)
{
    // Two arguments fit neither the index nor the id overload, so both are listed as candidates.
    EXPECT_FALSE(RunLua("bw.gui.CTabWidget('t', 0, 0).GetPanelContent(true, 1)"));
    EXPECT_EQ("Can't match method to call 'bw.gui.CTabWidget.GetPanelContent', candidates are:\n"
              "GetPanelContent(int) const\n"
              "GetPanelContent(const bw.StringA88&) const\n"
              "Parameters are:\n* boolean\n* number\nCaused by: no one can be used.\n",
              LastError());
    // The enum parameters take any number, even ones that name no colour or justification, so the
    // calls with 7 and with 9, -7 go through. Only the last call, with a string, is refused.
    EXPECT_FALSE(
        RunLua("local l = bw.gui.CListWidget(bw.graphics.CImage(''), bw.gui.CScrollWidgetPtrT(nil),\n"
               "  nil, 'x', 0, 0)\n"
               "l.SetListColors(7, bw.graphics.Color())\n"
               "l.SetLineJustifications(9, -7)\n"
               "l.SetListColors('x', 1)"));
    // The reported parameters, a string and a number, are those of the third call, which shows
    // that the chunk got past the first two.
    EXPECT_EQ("Can't match method to call 'bw.gui.CListWidget.SetListColors', candidates are:\n"
              "SetListColors(enum bw::gui::CListWidget::ListColors, const bw.graphics.Color&)\n"
              "Parameters are:\n* string\n* number\nCaused by: no one can be used.\n",
              LastError());
    // Both justifications must be given: there is no default for the vertical one, and a single
    // number finds no match.
    EXPECT_FALSE(
        RunLua("local l = bw.gui.CListWidget(bw.graphics.CImage(''), bw.gui.CScrollWidgetPtrT(nil),\n"
               "  nil, 'x', 0, 0)\n"
               "l.SetLineJustifications(0)"));
    EXPECT_EQ("Can't match method to call 'bw.gui.CListWidget.SetLineJustifications', candidates are:\n"
              "SetLineJustifications(enum bw::gui::JustificationH, enum bw::gui::JustificationV)\n"
              "Parameters are:\n* number\nCaused by: no one can be used.\n",
              LastError());
    EXPECT_FALSE(RunLua("bw.gui.CLuaWidget('w', 0, 0).BaseDoDraw(nil)"));
    // Here the arguments match and it is the value that is refused, so the report is not a
    // candidate list. Only the part that gives the reason is searched for.
    EXPECT_NE(std::string::npos, LastError().find("a drawing method needs a renderer, not nil"));
}

// The layout for the time line tests. tl gets its panels as children with ids and has ordinary
// numbers: length 10 at 30 frames per second makes 300 frames. odd has no panels, a negative frame
// rate and a step of 0, to show what the time line does with numbers it can't divide by or count
// with.
const char* const kTimeLine =
    "<root><templates/><widget id=\"host\">"
    "<time_line_widget id=\"tl\" length=\"10\" frames_per_second=\"30\" step_line=\"5\">"
    "<composite_panel id=\"button_close\" width=\"10\" height=\"10\" abs_pos=\"true\"/>"
    "<composite_panel id=\"panel_labels\" width=\"50\" height=\"10\" abs_pos=\"true\"/>"
    "<composite_panel id=\"panel_main\" x=\"50\" width=\"10\" height=\"10\" abs_pos=\"true\">"
    "<composite_panel id=\"panel_scale\" width=\"10\" height=\"20\" abs_pos=\"true\"/>"
    "<composite_panel id=\"panel_animations\" width=\"10\" height=\"10\" abs_pos=\"true\"/>"
    "</composite_panel>"
    "<composite_panel id=\"panel_animation_bar\" width=\"10\" height=\"12\" abs_pos=\"true\"/>"
    "</time_line_widget>"
    "<time_line_widget id=\"odd\" length=\"2\" frames_per_second=\"-4\" step_line=\"0\"/>"
    "</widget></root>";

// The time line of the layout above, as the global tl, in a recording parent.
const char* const kFindTimeLine =
    "local root = layout.GetFirstChild()\n"
    "host = Parent()\n"
    "host.Load(root.GetChild('widget', false), root.GetChild('templates', false))\n"
    "host.SetLua('main'); host.SetOverloadTable('Recorder')\n"
    "tl = __cast(host.GetWidget('tl', true).get(), 'bw.gui.CTimeLineWidget')\n"
    "odd = __cast(host.GetWidget('odd', true).get(), 'bw.gui.CTimeLineWidget')\n"
    "assert(tl and odd, tostring(host.GetWidget('tl', true).get()))\n"
    "Heard()\n";

// Covers the conversions between frames, times and positions, the current frame, and the scroll
// value, on the ordinary time line and on the odd one.
TEST_F(GuiCompositeApiTest, TheTimeLinesFramesAndTimes)
{
    Layout(kTimeLine);
    // An assert and not an expectation, because the next chunk uses the globals host, tl and odd
    // made here; without them its failures would say nothing. The chunk ends with Heard(), so
    // actions sent while loading don't show up in later checks.
    ASSERT_TRUE(RunLua(kFindTimeLine));
    // Times are in whole steps: 1000 / 30 gives 33 for a frame, so frame 30 is at 990 and not at
    // 1000. Positions fit a scale that starts at 20 with 5 to a frame: frame 2 is at 20 + 2 * 5 =
    // 30, position 34 is still frame 2, and position 0 is frame -4. The current frame isn't held
    // to the range, so -7 stays. The second argument of SetCurrentFrame decides whether the parent
    // is told.
    EXPECT_TRUE(RunLua("assert(tl.GetFramesPerSecond() == 30 and tl.GetTotalFrames() == 300)\n"
                       "assert(tl.FrameToTime(30) == 990 and tl.TimeToFrame(1000) == 30)\n"
                       "assert(tl.GetPosByFrame(2) == 30 and tl.GetFrameByPos(34) == 2)\n"
                       "assert(tl.GetFrameByPos(0) == -4, 'left of the scale the frames are negative')\n"
                       "assert(tl.GetCurrentFrame() == 0 and tl.IsDraggable())\n"
                       "tl.SetDraggable(false); assert(not tl.IsDraggable())\n"
                       "tl.SetCurrentFrame(-7, false)\n"
                       "assert(tl.GetCurrentFrame() == -7 and Heard() == '')\n"
                       "tl.SetCurrentFrame(12, true)\n"
                       "assert(Heard() == 'value_changed:tl')\n"
                       "assert(odd.FrameToTime(10) == 0, 'no frame rate, no time')\n"
                       "assert(odd.GetFrameByPos(30) == 2, 'a step of nothing is replaced')\n"
                       "assert(tl.GetScrollValue(true) == 0 and tl.GetScrollValue(false) == 0)\n"
                       "tl.SetScrollValue(false, -50)\n"
                       "assert(tl.GetScrollValue(false) == 0, 'the scroll bar keeps its range')"));
}

// Follows two bars through inserting, finding, moving and removing key points, then through
// removal of the bars themselves. Key points are kept in order of their frames, and a segment
// joins two neighbours, so three points give two segments and one point less gives one segment
// less.
TEST_F(GuiCompositeApiTest, ScriptsEditTheTimeLinesBars)
{
    Layout(kTimeLine);
    ASSERT_TRUE(RunLua(kFindTimeLine));
    // "Nearest" looks only backwards: with points at 10, 20 and 30, frame 25 gives 20 and frame 5
    // gives nil. With 20 gone, 25 gives 10 although 30 is closer. Inserting at a taken frame gives
    // back a point there and adds none. When two bars share the user data 5, the one added first
    // is found. A moved key point reports through the time line, as key_point_changed:tl, and a
    // locked one neither moves nor reports. Clear empties the bars too, even one a script still
    // holds.
    EXPECT_TRUE(RunLua(
        "local T = bw.gui.CTimeLineWidget\n"
        "local function frames(bar)\n"
        "  local t, it = {}, bar.GetKeyPoints()\n"
        "  while not it.IsEnd() do t[#t + 1] = it.Get().GetFrame(); it.Next() end\n"
        "  return table.concat(t, ',')\n"
        "end\n"
        "local function segments(bar)\n"
        "  local t, it = {}, bar.GetAnimations()\n"
        "  while not it.IsEnd() do\n"
        "    local s = it.Get(); t[#t + 1] = s.GetLeft().GetFrame() .. '-' .. s.GetRight().GetFrame()\n"
        "    it.Next()\n"
        "  end\n"
        "  return table.concat(t, ',')\n"
        "end\n"
        "local a = tl.AddAnimationBar('walk', 5)\n"
        "local b = tl.AddAnimationBar('run', 5)\n"
        "assert(tl.EnumAnimationBars() == 2 and a.GetUserData() == 5)\n"
        "for _, f in ipairs{10, 30, 20} do a.InsertKeyPoint(f, false, 0) end\n"
        "assert(frames(a) == '10,20,30' and segments(a) == '10-20,20-30', segments(a))\n"
        "assert(tl.GetAnimationBarByUserData(5).EnumKeyPoints() == 3, 'the earlier bar answers')\n"
        "assert(tl.GetAnimationBarByUserData(6) == nil)\n"
        "assert(a.InsertKeyPoint(20, true, 9).GetFrame() == 20 and a.EnumKeyPoints() == 3)\n"
        "assert(a.GetNearestKeyPointByFrame(25).GetFrame() == 20)\n"
        "assert(a.GetNearestKeyPointByFrame(5) == nil and a.GetKeyPointByFrame(11) == nil)\n"
        "assert(a.RemoveKeyPoint(a.GetKeyPointByFrame(20)) and segments(a) == '10-30')\n"
        "assert(b.RemoveKeyPoint(a.GetKeyPointByFrame(10)) == false, 'not on that bar')\n"
        "assert(a.GetNearestKeyPointByFrame(25).GetFrame() == 10)\n"
        "local k = T.CKeyPointWidgetPtrT(a.GetKeyPointByFrame(30))\n"
        "k.SetLock(true); k.SetFrame(50, true)\n"
        "assert(k.GetFrame() == 30 and k.IsLock() and Heard() == '', 'a locked key point stays')\n"
        "k.SetLock(false); k.SetFrame(40, true)\n"
        "local heard = Heard()\n"
        "assert(k.GetFrame() == 40 and heard == 'key_point_changed:tl', heard)\n"
        "k.SetState(2); k.AddStateImage(2, 'no such texture'); k.ClearStates()\n"
        "assert(not k.IsSelected() and not a.IsKeyPointSelected())\n"
        "local s = a.GetAnimations().Get()\n"
        "s.SetAssigned(true)\n"
        "assert(s.GetLeft().IsInterpolate() and not s.GetRight().IsInterpolate())\n"
        "assert(tl.GetSelectedKeyPoint() == nil and tl.GetSelectedAnimation() == nil)\n"
        "assert(a.GetSelectedKeyPoint() == nil and a.GetSelectedAnimation() == nil)\n"
        "local seen, it = {}, tl.GetAnimationBars()\n"
        "while not it.IsEnd() do\n"
        "  local pair = it.Get()\n"
        "  seen[#seen + 1] = pair.first.EnumKeyPoints() .. (pair.second.get() and '+label' or '')\n"
        "  it.Next()\n"
        "end\n"
        "assert(table.concat(seen, ' ') == '2+label 0+label', table.concat(seen, ' '))\n"
        "local copy = tl.GetAnimationBars().Get()\n"
        "copy.first = T.CAnimationBarWidgetPtrT(nil)\n"
        "assert(copy.first.get() == nil and tl.GetAnimationBars().Get().first.get() ~= nil,\n"
        "  'a pair is given as a copy')\n"
        "assert(tl.RemoveAnimationBar(b) and not tl.RemoveAnimationBar(b))\n"
        "assert(tl.EnumAnimationBars() == 1)\n"
        "tl.Clear()\n"
        "assert(tl.EnumAnimationBars() == 0 and tl.GetAnimationBars().IsEnd())\n"
        "assert(a.EnumKeyPoints() == 0 and a.InsertKeyPoint(1, false, 0) == nil,\n"
        "  'a bar out of its time line takes no key points')"));
}

// Key points, bars and segments are not handed to scripts as ordinary widgets. Passing one where a
// widget or another part is expected must be refused with a report, and must leave the time line
// as it was.
TEST_F(GuiCompositeApiTest, TimeLinePartsAnswerOnlyTheirOwnMethods)
{
    Layout(kTimeLine);
    ASSERT_TRUE(RunLua(kFindTimeLine));
    // bar, point and segment are globals because the calls below run as separate chunks, where
    // locals of this one would be gone. Two key points are the fewest that give a segment, here
    // from frame 1 to frame 2.
    ASSERT_TRUE(RunLua("bar = tl.AddAnimationBar('b', 1)\n"
                       "bar.InsertKeyPoint(1, false, 0); bar.InsertKeyPoint(2, false, 0)\n"
                       "point = bar.GetKeyPointByFrame(1)\n"
                       "segment = bar.GetAnimations().Get()"));
    // Taking a key point into another parent would pull it out of its bar, so it must not convert
    // to the widget holder that AddWidget wants.
    EXPECT_FALSE(RunLua("host.AddWidget(point)"));
    EXPECT_EQ("Can't match method to call 'bw.gui.CBaseWidget.AddWidget', candidates are:\n"
              "AddWidget(const bw.gui.CWidgetPtrT&)\n"
              "Parameters are:\n* custom class: bw.gui.CTimeLineWidget.CKeyPointWidget\n"
              "Caused by: no one can be used.\n",
              LastError());
    // GetOffset is a method that other widgets answer, such as the tool bar above. A key point
    // doesn't pass it on.
    EXPECT_FALSE(RunLua("point.GetOffset()"));
    EXPECT_NE(std::string::npos, LastError().find("GetOffset")) << LastError();
    // A segment gives its end points as const. SetFrame changes the point, so it can't be called
    // through GetLeft(), while GetFrame can. The same point taken from the bar with
    // GetKeyPointByFrame may be moved.
    EXPECT_FALSE(RunLua("segment.GetLeft().SetFrame(5, false)"));
    // Finding the text at position 0 means that the report starts with it; the candidates after it
    // are left open. The "const" behind the method's name marks the call as made on a const
    // object.
    EXPECT_EQ(0u, LastError().find("Can't match method to call "
                                   "'bw.gui.CTimeLineWidget.CKeyPointWidget.SetFrame const'"))
        << LastError();
    // The parameter is a reference to a bar, and a key point doesn't convert to one, although both
    // are parts of the same time line.
    EXPECT_FALSE(RunLua("tl.RemoveAnimationBar(point)"));
    EXPECT_EQ("Can't match method to call 'bw.gui.CTimeLineWidget.RemoveAnimationBar', candidates are:\n"
              "RemoveAnimationBar(bw.gui.CTimeLineWidget.CAnimationBarWidget&)\n"
              "Parameters are:\n* custom class: bw.gui.CTimeLineWidget.CKeyPointWidget\n"
              "Caused by: no one can be used.\n",
              LastError());
    EXPECT_FALSE(RunLua("host.AddWidget(tl.GetAnimationBars().Get())"));
    // The bar and label pair has no name of its own: reports give the type's.
    EXPECT_EQ("Can't match method to call 'bw.gui.CBaseWidget.AddWidget', candidates are:\n"
              "AddWidget(const bw.gui.CWidgetPtrT&)\n"
              "Parameters are:\n"
              "* custom class: bw.gui.CTimeLineWidget.raderero::i::CCl<bw::gui::CTimeLineWidget::Bar>\n"
              "Caused by: no one can be used.\n",
              LastError());
    // After five refused calls the bar still has its two key points and the segment still ends at
    // frame 2, so none of them had a partial effect. The parts held from the earlier chunk are
    // also still usable.
    EXPECT_TRUE(RunLua("assert(bar.EnumKeyPoints() == 2 and segment.GetRight().GetFrame() == 2)"));
}

// Script widgets drawing into a real frame.
class GuiCompositeFrameTest : public bwtest::RendererTest, public bwtest::BoundLua
{
protected:
    // Opens the renderer first, since the pointer to it and the textures depend on it. The three
    // getters are exposed before the chunk that defines the drawing tables and Make, which the
    // tests use to build a script widget of 64 by 64.
    void SetUp() override
    {
        Open(64, 64, 64, 64);
        g_CompositeRenderer = m_Renderer.get();
        // Solid opaque colours in alpha, red, green, blue order. An 8 by 8 image drawn unscaled
        // therefore covers exactly 64 pixels, the number the tests count.
        g_Red = MakeTexture(8, 8, bwtest::Solid(8, 8, 0xFFFF0000));
        g_Green = MakeTexture(8, 8, bwtest::Solid(8, 8, 0xFF00FF00));
        Expose("Renderer", &CompositeRenderer);
        Expose("Red", &RedTexture);
        Expose("Green", &GreenTexture);
        // The three tables differ in what DoDraw answers. Painter calls BaseDoDraw itself and
        // returns true, so the base has nothing left to do. Child returns false, which leaves the
        // base to draw as well. Silent returns nothing, which can't be turned into a yes or no.
        ASSERT_TRUE(RunLua("Painter = { __CreateInstance = function() end, DoDraw = function(w, r)\n"
                           "  bw.graphics.CImage(test.Red()).Draw(r, 4, 4)\n"
                           "  w.BaseDoDraw(r)\n"
                           "  return true\n"
                           "end }\n"
                           "Child = { __CreateInstance = function() end, DoDraw = function(w, r)\n"
                           "  bw.graphics.CImage(test.Green()).Draw(r, 40, 40)\n"
                           "  return false\n"
                           "end }\n"
                           "Silent = { __CreateInstance = function() end, DoDraw = function(w, r) end }\n"
                           "function Make(id, table)\n"
                           "  local w = bw.gui.CLuaWidget(id, 0, 0)\n"
                           "  w.SetLua('main'); w.SetOverloadTable(table); w.SetSize(64, 64)\n"
                           "  return w\n"
                           "end"));
    }
    // The pointers are cleared before the base tears the renderer down, so that the getters don't
    // give out objects that are already gone.
    void TearDown() override
    {
        g_CompositeRenderer = nullptr;
        g_Red = g_Green = nullptr;
        bwtest::RendererTest::TearDown();
    }
};

// The child hangs under Painter, so its green square can reach the frame only through Painter's
// own call to BaseDoDraw, made from inside the handler with the renderer it was given.
TEST_F(GuiCompositeFrameTest, AScriptWidgetDrawsThroughItsHandler)
{
    // The scene must be open before a script draws into it. It is an assert because without a
    // scene the pixel counts below mean nothing.
    ASSERT_TRUE(m_Renderer->BeginScene());
    EXPECT_TRUE(RunLua("local p = Make('p', 'Painter')\n"
                       "p.AddWidget(Make('c', 'Child'))\n"
                       "p.Draw(test.Renderer())"));
    bwtest::Frame frame = Present();
    EXPECT_EQ(64u, frame.Count(0xFFFF0000, 4, 4, 8, 8));
    EXPECT_EQ(64u, frame.Count(0xFF00FF00, 40, 40, 8, 8));
    // The whole frame has 64 * 64 = 4096 pixels. Less the two squares of 64 this leaves 3968 black
    // ones, so neither square is drawn a second time elsewhere or larger than it should be.
    EXPECT_EQ(64u * 64 - 128, frame.Count(0xFF000000, 0, 0, 64, 64));
}

// The widgets are turned round here: the outer one uses Child, which doesn't call BaseDoDraw. Its
// false answer alone makes the base draw, and the red square of the inner Painter shows that this
// happened.
TEST_F(GuiCompositeFrameTest, AHandlerAnsweringFalseIsDrawnByTheBaseAsWell)
{
    ASSERT_TRUE(m_Renderer->BeginScene());
    EXPECT_TRUE(RunLua("local f = Make('f', 'Child')\n"
                       "f.AddWidget(Make('c', 'Painter'))\n"
                       "f.Draw(test.Renderer())"));
    bwtest::Frame frame = Present();
    EXPECT_EQ(64u, frame.Count(0xFF00FF00, 40, 40, 8, 8));
    EXPECT_EQ(64u, frame.Count(0xFFFF0000, 4, 4, 8, 8));
}

// An answer that can't be converted counts as not handled, much like false, but is also reported.
// A script that forgets its return value thus still gets its children drawn.
TEST_F(GuiCompositeFrameTest, AHandlerAnsweringNothingIsReportedAndTheBaseDraws)
{
    ASSERT_TRUE(m_Renderer->BeginScene());
    // Silent draws nothing itself, so whatever shows in the frame comes from the base drawing the
    // inner widget. The chunk fails because of the report, yet the drawing isn't cut short by it,
    // which is why the frame is still worth counting.
    EXPECT_FALSE(RunLua("local s = Make('s', 'Silent')\n"
                        "s.AddWidget(Make('c', 'Child'))\n"
                        "s.Draw(test.Renderer())"));
    EXPECT_EQ("CallLuaFunction: return value can't be converted to desired type.", LastError());
    bwtest::Frame frame = Present();
    // No red is expected, since no Painter is in this tree. Together with the green square below
    // it shows that only the child was drawn.
    EXPECT_EQ(0u, frame.Count(0xFFFF0000, 0, 0, 64, 64));
    EXPECT_EQ(64u, frame.Count(0xFF00FF00, 40, 40, 8, 8));
}
} // namespace
