// Input injected into a window loaded from a layout reaches the widgets that
// scripts built into it, and their actions reach the window's Lua table.
#include "gui/widgetfactory.h"
#include "gui/window.h"
#include "tests/bindings/boundlua.h"
#include "tests/graphics/fontfixture.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/gui/guitestsupport.h"
#include "tests/support/testsupport.h"

#include <memory>
#include <string>

namespace
{
using bw::gui::CBaseWidget;
using bw::misc::Vector;

// The functions handed to Expose are plain functions with no fixture pointer, so the objects they
// return live in this one global. SetUp fills it for a test, and TearDown overwrites it with an
// empty one.
struct InputExposed
{
    // The window is held by a counted pointer, so this struct keeps it alive. The pointers below
    // are plain: the font, for one, belongs to the fixture's m_Font and must not be used after the
    // fixture is gone.
    boost::intrusive_ptr<bw::gui::CWindow> window;
    bw::graphics::CTexture* red = nullptr;
    bw::graphics::CTexture* wide = nullptr;
    const bw::graphics::CFont* font = nullptr;
};
InputExposed g_Input;

// Scripts call this as test.Window(). It reads the global at each call, so no script depends on
// which window a former test had.
bw::gui::CWindow* InputWindow()
{
    return g_Input.window.get();
}
bw::graphics::CTexture* InputRed()
{
    return g_Input.red;
}
bw::graphics::CTexture* InputWide()
{
    return g_Input.wide;
}
const bw::graphics::CFont* InputFont()
{
    return g_Input.font;
}

// The window's Lua table writes down every action as "action sender".
const char* const kMenuTable = "Menu = {heard = {}}\n"
                               "function Menu.OnChildAction(w, action, sender)\n"
                               "  assert(w == nil or w.GetId().c_str() == 'menu')\n"
                               "  Menu.heard[#Menu.heard + 1] = action .. ' ' .. sender.GetId().c_str()\n"
                               "end\n"
                               "function Heard()\n"
                               "  local t = table.concat(Menu.heard, ', ') Menu.heard = {} return t\n"
                               "end\n";

// A table of three rows of one cell 20 wide and 30 high.
std::string Rows()
{
    std::string rows;
    for (int i = 0; i < 3; ++i)
        rows += "<row><cell><image_widget width=\"20\" height=\"30\"/></cell></row>";
    // The rows stack to 3 x 30 = 90 high. The second test relies on that: with the table moved to
    // y 120, the third row starts at 120 + 60 = 180.
    return "<table_widget id=\"table\" enable_selection=\"true\"><rows>" + rows + "</rows></table_widget>";
}

// Scripts build widgets into the window of g_Input, the C++ side injects input into that same
// window, and the Lua table Menu records what the widgets report. Heard then brings the record
// back for comparison.
class GuiInputApiTest : public bwtest::RendererTest, public bwtest::BoundLua
{
protected:
    void SetUp() override
    {
        Open(64, 64, 64, 64);
        g_Input.red = MakeTexture(8, 8, bwtest::Solid(8, 8, 0xFFFF0000));
        g_Input.wide = MakeTexture(32, 16, bwtest::Solid(32, 16, 0xFF00FF00));
        g_Input.font = &m_Font.Font();
        Expose("Window", &InputWindow);
        Expose("Red", &InputRed);
        Expose("Wide", &InputWide);
        Expose("Font", &InputFont);
        // Menu has to exist before the window is loaded, since the layout below names it in
        // lua_overload_table.
        ASSERT_TRUE(RunLua(kMenuTable));
        // The layout holds table_widget and image_widget elements, so the widget kinds are
        // registered before Load has to build them.
        bw::gui::RegisterGuiWidgets();
        m_Layout = bwtest::ParseXml("<window id=\"menu\" lua=\"main\" lua_overload_table=\"Menu\">" + Rows() +
                                    "</window>");
        m_Templates = bwtest::ParseXml("<GUITemplates/>");
        g_Input.window = new bw::gui::CWindow();
        g_Input.window->Load(m_Layout->GetFirstChild(), m_Templates->GetFirstChild());
        // The window is larger than the 64 x 64 opened for the renderer. This fixture draws no
        // frame; the size matters for hits alone, as points such as (110, 30) and (5, 185) must
        // lie inside.
        g_Input.window->SetSize(200, 200);
    }
    void TearDown() override
    {
        // Widgets that scripts no longer refer to are collected first, then the global drops the
        // window, and the base class comes last. That way the widgets let go of their textures
        // before the renderer's own teardown.
        lua.Run("collectgarbage()");
        g_Input = InputExposed();
        bwtest::RendererTest::TearDown();
    }

    // A left click at (x, y) of the window, as the widget manager gives it.
    void Click(int x, int y)
    {
        const Vector<int> point(x, y);
        // The move comes first because hovering is reported too: a click on the button gives
        // "overed button" and then "pressed button". The last argument false marks the hit pass.
        // No broadcast pass is sent, which is why the next click's text holds no "lost_over
        // button".
        g_Input.window->OnMouseMove(point, 0, false);
        g_Input.window->OnMouseDown(point, CBaseWidget::LeftButton, 0, false);
        g_Input.window->OnMouseUp(point, CBaseWidget::LeftButton, 0, false);
    }
    std::string Heard()
    {
        // RunLua gives back success or failure, not a value, so the text travels through the Lua
        // global heard. The Lua function Heard also empties its list, so a second call in a row
        // returns "".
        EXPECT_TRUE(RunLua("heard = Heard()"));
        lua_State* L = lua.GetState();
        lua_getglobal(L, "heard");
        // lua_tostring gives null when the global is nil, as after a failed script, and a
        // std::string must not be built from null. The text is copied before the pop, because Lua
        // may free the string once it is off the stack.
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }

    bwtest::TestFont m_Font{bwtest::LayoutFontSpec(), 512, 32};
    bwtest::FakeGuiHost m_Host;
    std::unique_ptr<bw::core::CSettings> m_Layout, m_Templates;
};

TEST_F(GuiInputApiTest, ClicksAndKeysOnScriptBuiltWidgetsReachTheWindowsTable)
{
    ASSERT_TRUE(
        RunLua("local g, red = bw.gui, bw.graphics.CImage(test.Red())\n"
               "local w = test.Window()\n"
               "local function place(widget, x, y, width, height)\n"
               "  widget.SetOffset(x, y); widget.SetSize(width, height); w.AddWidget(widget)\n"
               "end\n"
               "place(g.CButtonWidget(red, g.CLabelWidgetPtrT(nil), 'button', 0, 0), 0, 0, 8, 8)\n"
               "place(g.CCheckboxWidget(red, red, nil, '', 'box', 0, 0), 20, 0, 8, 8)\n"
               "place(g.CSliderWidget(bw.graphics.CImage(test.Wide()), red, 'slider', 0, 0), 0, 40, 40, 16)\n"
               "place(g.CEditWidget(bw.graphics.CImage(test.Wide()), red, '', test.Font(),\n"
               "  g.FloatInsets(0, 0, 0, 0), 'edit', 0, 0), 0, 80, 60, 30)\n"
               "local list = g.CListWidget(bw.graphics.CImage(''), g.CScrollWidgetPtrT(nil), test.Font(),\n"
               "  'list', 0, 0)\n"
               "place(list, 100, 0, 80, 150)\n"
               "for _, s in ipairs{'a', 'b', 'c'} do list.AddLine(s) end"));
    // The clicks run in this order on one window. The slider's thumb is 8 wide and starts at the
    // left, so x 30 lands on the track. The point (90, 190) is right of the edit, left of the list
    // at x 100 and below the slider, so it hits no widget.
    const struct
    {
        const char* what;
        int x, y;
        const char* heard;
    } clicks[] = {
        {"the button", 2, 2, "overed button, pressed button"},
        {"the check box", 22, 2, "overed box, check_changed box"},
        {"the slider's track", 30, 48, "value_changed slider"},
        {"nothing", 90, 190, ""},
    };
    for (const auto& click : clicks)
    {
        Click(click.x, click.y);
        EXPECT_EQ(click.heard, Heard()) << click.what;
    }
    EXPECT_TRUE(RunLua("local w = test.Window()\n"
                       "assert(__cast(w.GetWidget('box').get(), 'bw.gui.CCheckboxWidget').IsChecked())\n"
                       "assert(__cast(w.GetWidget('slider').get(), 'bw.gui.CSliderWidget').GetValue() > 0)"));

    // The click picks the edit, which covers y 80 to 110, as the receiver of the characters sent
    // to the window. Its own actions are thrown away by Heard, so the next comparison sees just
    // the typing: two characters, two text_changed.
    Click(5, 85);
    Heard();
    for (char c : std::string("hi"))
        g_Input.window->OnChar(c, 0, 0, false);
    EXPECT_EQ("text_changed edit, text_changed edit", Heard());
    EXPECT_TRUE(RunLua("local e = __cast(test.Window().GetWidget('edit').get(), 'bw.gui.CEditWidget')\n"
                       "assert(tostring(e.GetText()) == 'hi', tostring(e.GetText()))"));

    Click(110, 30);
    EXPECT_EQ("line_selected list", Heard());
    EXPECT_TRUE(RunLua("local l = __cast(test.Window().GetWidget('list').get(), 'bw.gui.CListWidget')\n"
                       "assert(l.GetSelectedLine() == 1, l.GetSelectedLine())"));
}
TEST_F(GuiInputApiTest, ClicksOnLoadedAndScriptBuiltPartsReachTheWindowsTable)
{
    // The closing Heard() drops whatever the setup itself reported. The table was loaded from the
    // layout and is fetched by its id, while the scroll bar is built here.
    ASSERT_TRUE(RunLua("local g, red = bw.gui, bw.graphics.CImage(test.Red())\n"
                       "local s = g.CScrollWidget(red, red, red, red, true, 'scroll', 0, 0)\n"
                       "s.SetOffset(150, 0); s.SetSize(8, 60); s.SetMaxValue(100); s.SetPageSize(10)\n"
                       "s.SetButtonValue(5)\n"
                       "test.Window().AddWidget(s)\n"
                       "local t = __cast(test.Window().GetWidget('table').get(), 'bw.gui.CTableWidget')\n"
                       "t.FitCells(); t.SetOffset(0, 120)\n"
                       "Heard()"));
    // The bar is 60 high and its arrow image 8 x 8, so the far arrow covers y 52 to 60. One press
    // adds the button value 5, which stays under the limit of 100 - 10 = 90.
    Click(154, 56);
    // The arrow's own actions pass through the scroll bar: it has no id of its own.
    EXPECT_EQ("overed , pressed , value_changed scroll", Heard()) << "the far arrow";
    // The table begins at y 120 and its rows are 30 high, so y 185 is in the row from 180 to 210.
    // Rows count from 0, which makes it row 2 in the check below.
    Click(5, 185);
    EXPECT_EQ("row_selected table", Heard()) << "the third row";
    EXPECT_TRUE(RunLua("local w = test.Window()\n"
                       "local s = __cast(w.GetWidget('scroll').get(), 'bw.gui.CScrollWidget')\n"
                       "assert(s.GetValue() == 5, s.GetValue())\n"
                       "local t = __cast(w.GetWidget('table').get(), 'bw.gui.CTableWidget')\n"
                       "assert(t.GetSelectedRow() == 2, t.GetSelectedRow())"));
}
} // namespace
