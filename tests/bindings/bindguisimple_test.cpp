// The simple widgets of bw.gui from scripts: built by their constructors and
// from XML, driven by calls and by injected input, their actions seen by a
// parent, their drawing seen in real frames.
#include "core/timemanager.h"
#include "gui/basewindow.h"
#include "gui/buttonwidget.h"
#include "gui/cursor.h"
#include "gui/editwidget.h"
#include "gui/keycodes.h"
#include "gui/sliderwidget.h"
#include "gui/tooltiphelperwidget.h"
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
using bw::Identifier;
using bw::graphics::CFont;
using bw::graphics::CRenderer;
using bw::graphics::CTexture;
using bw::gui::CBaseWidget;
using bw::gui::CWidget;

// A parent that writes down its children's actions as "action id".
class SimpleActionLog : public CWidget
{
public:
    // The log is as large as the window and sits at its origin, so a point or pixel of the window
    // has the same coordinates in the log, and children placed in it can be hit and drawn anywhere
    // in the frame.
    SimpleActionLog() : CWidget(Identifier("log"), 0, 0) { SetSize(64, 64); }
    void OnChildAction(const char* action, CWidget* sender) override
    {
        // The separator goes in front of an entry unless the text is empty, so two actions read
        // "overed b, pressed b" with no comma at either end. The order of the entries is the order
        // of the calls, and the tests compare it exactly.
        m_Actions += (m_Actions.empty() ? "" : ", ") + std::string(action) + " " + sender->GetId().c_str();
    }
    std::string m_Actions;
};

// State shared between the fixture and the plain functions exposed to Lua, which have no fixture
// pointer to work with. SetUp fills it and TearDown replaces it with an empty one, so no widget is
// carried into the next test.
struct Exposed
{
    // Held as the base window type, so that the tool-tip fixture can put a CWindow in place of the
    // CBaseWindow and still have test.Window() return it.
    bw::gui::BaseWindowPtr window;
    // A second owner next to the window. The log therefore outlives its removal from the window,
    // as when a test calls RemoveAllWidgets or another window takes the place of the first.
    boost::intrusive_ptr<SimpleActionLog> log;
    CRenderer* renderer = nullptr;
    CTexture* red = nullptr;
    CTexture* strip = nullptr;
    CTexture* wide = nullptr;
    CTexture* ring = nullptr;
    const CFont* font = nullptr;
    // Holds the characters that Actions and Selection point to. Both write here, so a pointer
    // returned by one is good only until the next call of either.
    std::string actions;
};
Exposed g_Simple;

bw::gui::CBaseWindow* Window()
{
    return g_Simple.window.get();
}
CWidget* Log()
{
    return g_Simple.log.get();
}
// The actions since the last call.
const char* Actions()
{
    // The text is copied out before the log is cleared. A pointer into m_Actions itself would show
    // an empty text after the clear. Because reading empties the log, a test that checks for ''
    // proves that nothing was reported since the last check.
    g_Simple.actions = g_Simple.log->m_Actions;
    g_Simple.log->m_Actions.clear();
    return g_Simple.actions.c_str();
}
CRenderer* Renderer()
{
    return g_Simple.renderer;
}
CTexture* Red()
{
    return g_Simple.red;
}
CTexture* Strip()
{
    return g_Simple.strip;
}
CTexture* Wide()
{
    return g_Simple.wide;
}
CTexture* Ring()
{
    return g_Simple.ring;
}
const CFont* Font()
{
    return g_Simple.font;
}
// Gives scripts a const view of a widget they hold. A script casts the result to the concrete
// class with __cast, and the object stays const, so calls to methods not marked const can be shown
// to be refused.
const CWidget* AsConst(CWidget* widget)
{
    return widget;
}
// The selection of an edit as "start end caret".
const char* Selection(const bw::gui::CEditWidget& edit)
{
    // The three numbers go into one string so that a script can compare them at once. After
    // SelectText(5, 2) the result is "2 5 5": the ends are put in order and the caret stands at
    // the larger one.
    g_Simple.actions = std::to_string(edit.GetSelectionStart()) + " " +
                       std::to_string(edit.GetSelectionEnd()) + " " + std::to_string(edit.GetCaret());
    return g_Simple.actions.c_str();
}
// The flags go out as a plain number. Scripts compare two results for equality and attach no
// meaning to single bits.
int TextFlags(const bw::gui::CEditWidget& edit)
{
    return static_cast<int>(edit.GetTextFlags());
}
// The undo history itself is not handed to scripts, just its length, which is enough to see
// whether a call added an entry.
int UndoEntries(const bw::gui::CEditWidget& edit)
{
    return static_cast<int>(edit.GetHistory().GetCount());
}

// Four looks of 8 x 8 side by side: red, green, blue, grey.
std::vector<uint32_t> StripPixels()
{
    // A button takes the quarter of its image that matches its state number, so the order matters:
    // normal 0 is red, over 1 green, pressed 2 blue and disabled 3 grey. The index x / 8 gives 0
    // for x 0 to 7 and 3 for x 24 to 31.
    const uint32_t looks[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080};
    std::vector<uint32_t> pixels(32 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            pixels[y * 32 + x] = looks[x / 8];
    return pixels;
}

// 16 x 16: a green border 2 pixels wide around a clear inside.
std::vector<uint32_t> RingPixels()
{
    // The clear inside is 12 x 12, from 2 up to 13 on both axes, so the border has 256 - 144 = 112
    // pixels. The check box test counts exactly that many.
    std::vector<uint32_t> pixels(16 * 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (x < 2 || y < 2 || x >= 14 || y >= 14)
                pixels[y * 16 + x] = 0xFF00FF00;
    return pixels;
}

// Glyph cells opaque over 14 x 14 pixels each.
std::vector<uint32_t> GlyphPixels(const bwtest::FontSpec& spec)
{
    std::vector<uint32_t> pixels(512 * 32, 0);
    // Cells start 16 pixels apart and the drawn part is one pixel narrower than the advance. With
    // an advance of 15 that is 14 columns by the 14 rows from 2 to 15, or 196 white pixels. The
    // gap keeps neighbouring glyphs from running together.
    for (size_t i = 0; i < spec.glyphs.size(); ++i)
        for (int y = 2; y < 16; ++y)
            for (int x = 0; x < spec.glyphs[i].advance - 1; ++x)
                pixels[y * 512 + i * 16 + x] = 0xFFFFFFFF;
    return pixels;
}

// Scripts build widgets and put them under test.Log() when their actions matter, or straight under
// test.Window() when their look or lookup does. The log is itself a child of the window, so
// widgets in it are drawn and receive the window's mouse input as well.
class SimpleWidgetApiTest : public bwtest::RendererTest, public bwtest::BoundLua
{
protected:
    void SetUp() override
    {
        // Must come first: the textures below are made through the renderer it opens. The target
        // is 64 x 64, the same as the window set up further down, so widget offsets can be read as
        // pixel positions in a frame.
        Open(64, 64, 64, 64);
        g_Simple.renderer = m_Renderer.get();
        g_Simple.red = MakeTexture(8, 8, bwtest::Solid(8, 8, 0xFFFF0000));
        g_Simple.strip = MakeTexture(32, 8, StripPixels());
        g_Simple.wide = MakeTexture(32, 16, bwtest::Solid(32, 16, 0xFF00FF00));
        g_Simple.ring = MakeTexture(16, 16, RingPixels());
        // The font gets a texture whose pixels are known, so that a drawn text can be checked by
        // counting white pixels.
        m_Font.Font().SetTexture(MakeTexture(512, 32, GlyphPixels(m_Spec)));
        g_Simple.font = &m_Font.Font();
        g_Simple.window = new bw::gui::CBaseWindow("main");
        g_Simple.window->SetSize(64, 64);
        g_Simple.log = new SimpleActionLog();
        // The log becomes the window's first child. Tests that count the window's widgets must add
        // one for it: one button added by a script makes two.
        g_Simple.window->AddWidget(g_Simple.log);
        Expose("Window", &Window);
        Expose("Log", &Log);
        Expose("Actions", &Actions);
        Expose("Renderer", &Renderer);
        Expose("Red", &Red);
        Expose("Strip", &Strip);
        Expose("Wide", &Wide);
        Expose("Ring", &Ring);
        Expose("Font", &Font);
        Expose("AsConst", &AsConst);
        Expose("Selection", &Selection);
        Expose("UndoEntries", &UndoEntries);
        Expose("TextFlags", &TextFlags);
        // The cursor is a single instance shared by all tests of the process. Setting it back to
        // the pointer makes the later check for the hand show a change caused by that test's own
        // hover.
        bw::gui::CCursor::Instance()->SetCursor(bw::gui::CCursor::CursorPointer);
        // same(actual, expected) and near(actual, expected) fail with both values; text(s) is the
        // text of a string object; child(parent, id, class) is a child as an object of its class.
        ASSERT_TRUE(RunLua(
            "function same(a, b, why)\n"
            "  if a ~= b then error(tostring(a) .. ' ~= ' .. tostring(b) .. ' ' .. (why or ''), 2) end\n"
            "end\n"
            "function near(a, b) if math.abs(a - b) > 1e-3 then error(a .. ' !~ ' .. b, 2) end end\n"
            "function text(s) return tostring(s) end\n"
            "function child(parent, id, class)\n"
            "  return __cast(parent.GetWidget(id).get(), 'bw.gui.' .. class)\n"
            "end"));
    }
    void TearDown() override
    {
        // The collection runs while the renderer and the shared objects still exist, so that
        // script objects release their widgets and images in time. Then the global lets go of the
        // window and the log, and the base class closes down last. Keep this order.
        lua.Run("collectgarbage()");
        g_Simple = Exposed();
        bwtest::RendererTest::TearDown();
    }
    // The window drawn by the script into a new frame.
    bwtest::Frame Drawn()
    {
        // The drawing happens between BeginScene and Present, and Present gives back the finished
        // frame. The checks are EXPECT and not ASSERT because gtest's ASSERT macros return without
        // a value, which a function returning a Frame cannot do.
        EXPECT_TRUE(m_Renderer->BeginScene());
        EXPECT_TRUE(RunLua("test.Window().Draw(test.Renderer())"));
        return Present();
    }

    // Declared before m_Font because members are initialised in the order of declaration and
    // m_Font is built from it. GlyphPixels reads the same spec, which keeps the font's advances
    // and the drawn cells in step.
    bwtest::FontSpec m_Spec = bwtest::LayoutFontSpec();
    bwtest::TestFont m_Font{m_Spec, 512, 32};
    bwtest::FakeGuiHost m_Host;
};

TEST_F(SimpleWidgetApiTest, TheClassesTheirPointerTypesAndConstants)
{
    // CFlashWidget is the one class here without a pointer type. StateCount is absent too, so
    // scripts have no name for the value after StateDisabled. The last lines show the layer passed
    // through, the parent set by AddWidget, and an absolute y of 4, the button's own offset, as
    // the window is at the origin.
    EXPECT_TRUE(RunLua(
        "local g = bw.gui\n"
        "for _, n in ipairs{'CImageWidget', 'CLabelWidget', 'CClipWidget', 'CButtonWidget',\n"
        "    'CCheckboxWidget', 'CEditWidget', 'CScrollWidget', 'CSliderWidget',\n"
        "    'CRadioButtonGroupWidget', 'CProgressBarWidget', 'CToolTipHelperWidget'} do\n"
        "  assert(type(g[n]) == 'table' and type(g[n .. 'PtrT']) == 'table', n)\n"
        "end\n"
        "assert(type(g.CFlashWidget) == 'table' and g.CFlashWidgetPtrT == nil)\n"
        "local I, B = g.CImageWidget, g.CButtonWidget\n"
        "assert(I.StretchMaximum == 0 and I.StretchProportional == 1)\n"
        "assert(I.StretchOnlyDecrease == 2 and I.StretchNo == 3)\n"
        "assert(B.StateNormal == 0 and B.StateOver == 1 and B.StatePressed == 2)\n"
        "assert(B.StateDisabled == 3 and B.StateCount == nil)\n"
        "assert(B.FlagHidden == 1 and B.AnchorBottom == 8, 'the bases constants are there')\n"
        "local t = g.CToolTipHelperWidget()\n"
        "assert(t.GetId().c_str() == 'ToolTipHelperWidget' and t.GetLayer() == 0)\n"
        "assert(t.GetBroadcastMask() == g.CWidget.BroadcastOnMouseMove)\n"
        "local b = g.CButtonWidget(bw.graphics.CImage(test.Strip()), g.CLabelWidgetPtrT(nil), 'b', 2, 0)\n"
        "b.SetOffset(3, 4); assert(b.GetOffset().X == 3 and b.GetLayer() == 2)\n"
        "test.Window().AddWidget(b)\n"
        "assert(b.GetParentWidget() ~= nil and b.GetAbsPos(false).Y == 4)"));
}

TEST_F(SimpleWidgetApiTest, ConstructorsPassTheirArgumentsOn)
{
    // Arguments that the binding swapped or dropped would show in the getters. Constructors
    // without arguments give an empty id, layer 0 and mask 0. The button's 8 x 8 size comes from
    // its image: the strip is 32 wide and is split into four states. Text set on a button without
    // a label is lost without an error.
    EXPECT_TRUE(RunLua(
        "local g = bw.gui\n"
        "local p = g.CProgressBarWidget()\n"
        "assert(p.GetId().c_str() == '' and p.GetLayer() == 0 and p.GetBroadcastMask() == 0)\n"
        "p = g.CProgressBarWidget('p', 5, 1)\n"
        "assert(p.GetId().c_str() == 'p' and p.GetLayer() == 5 and p.GetBroadcastMask() == 1)\n"
        "local l = g.CLabelWidget()\n"
        "assert(l.GetId().c_str() == '' and text(l.GetText()) == '')\n"
        "l = g.CLabelWidget(nil, 'hi', 'l', 1, 0)\n"
        "assert(l.GetId().c_str() == 'l' and text(l.GetText()) == 'hi' and l.GetLayer() == 1)\n"
        "local r = g.CRadioButtonGroupWidget('one', 'two', test.Font(), 'r', 4, 0)\n"
        "assert(r.GetId().c_str() == 'r' and r.GetLayer() == 4 and r.GetChecked() == -1)\n"
        "local c = g.CClipWidget('c', 0, 0)\n"
        "assert(c.GetId().c_str() == 'c')\n"
        "local i = g.CImageWidget('no such texture', 'i', 0, 0)\n"
        "assert(i.GetImage().GetTexture() == nil)\n"
        "i = g.CImageWidget(bw.graphics.CImage(test.Red()), 'i', 0, 0)\n"
        "assert(i.GetSize().X == 8 and i.GetImage().GetTexture() ~= nil)\n"
        "local s = g.CSliderWidget(bw.graphics.CImage(test.Wide()), bw.graphics.CImage(test.Red()),\n"
        "  's', 0, 0)\n"
        "assert(s.GetValue() == 0)\n"
        "local sc = g.CScrollWidget(bw.graphics.CImage(test.Wide()), bw.graphics.CImage(test.Red()),\n"
        "  bw.graphics.CImage(test.Red()), bw.graphics.CImage(test.Red()), true, 'sc', 0, 0)\n"
        "assert(sc.GetMaxValue() >= 1)\n"
        "local e = g.CEditWidget(bw.graphics.CImage(test.Wide()), bw.graphics.CImage(test.Red()),\n"
        "  'start', test.Font(), g.FloatInsets(1, 2, 3, 4), 'e', 0, 0)\n"
        "assert(text(e.GetText()) == 'start')\n"
        "local k = g.CCheckboxWidget(bw.graphics.CImage(test.Red()), bw.graphics.CImage(test.Red()),\n"
        "  nil, '', 'k', 0, 0)\n"
        "assert(not k.IsChecked())\n"
        "local b = g.CButtonWidget(bw.graphics.CImage(test.Strip()), g.CLabelWidgetPtrT(nil), 'b', 0, 0)\n"
        "b.SetText('ignored')\n"
        "assert(text(b.GetText()) == '', 'a button without a label has no text')\n"
        "assert(b.GetSize().X == 8 and b.GetSize().Y == 8, 'a quarter of the strip')"));
    // The label pointer cannot be left out: with four arguments no constructor fits. A button
    // without a label needs an empty CLabelWidgetPtrT, as in the script above.
    EXPECT_FALSE(RunLua("bw.gui.CButtonWidget(bw.graphics.CImage(test.Strip()), 'b', 0, 0)"));
    EXPECT_NE(std::string::npos, LastError().find("CButtonWidget")) << LastError();
}

TEST_F(SimpleWidgetApiTest, APointerTypeKeepsAScriptsWidgetAndReachesIt)
{
    // Owners drop out one by one: first the script's label variable, then the pointer object,
    // until the button alone keeps the label. Each time the collector runs twice, because the
    // first run calls the finalizers of dropped objects and the second takes what those released.
    // A label freed too early would fail the next GetText.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "local label = g.CLabelWidget(test.Font(), 'ab', 'caption', 0, 0)\n"
                       "local held = g.CLabelWidgetPtrT(label)\n"
                       "label = nil; collectgarbage(); collectgarbage()\n"
                       "assert(text(held.get().GetText()) == 'ab')\n"
                       "local b = g.CButtonWidget(bw.graphics.CImage(test.Strip()), held, 'b', 0, 0)\n"
                       "assert(text(b.GetText()) == 'ab')\n"
                       "b.SetText('ba')\n"
                       "assert(text(held.get().GetText()) == 'ba', 'the button has the same label')\n"
                       "held = nil; collectgarbage(); collectgarbage()\n"
                       "assert(text(b.GetText()) == 'ba')\n"
                       "test.Window().AddWidget(g.CButtonWidgetPtrT(b))"));
    // The log from SetUp and the button just added.
    EXPECT_EQ(2u, g_Simple.window->GetWidgets().size());
}

TEST_F(SimpleWidgetApiTest, ALabelPassedWhereItsPointerIsExpectedIsTheOneTakenOver)
{
    // The label is argument 2: it passes to the button's count, while the image, argument 1, stays
    // the script's.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "local label = g.CLabelWidget(test.Font(), 'ab', 'caption', 0, 0)\n"
                       "local image = bw.graphics.CImage(test.Red())\n"
                       "local b = g.CButtonWidget(image, label, 'b', 0, 0)\n"
                       "label = nil; collectgarbage(); collectgarbage()\n"
                       "same(text(b.GetText()), 'ab')\n"
                       "test.Window().AddWidget(b)\n"
                       "b = nil; collectgarbage(); collectgarbage()\n"
                       "image.SetColor(0xFF00FF00)\n"
                       "same(image.GetColor().Green, 255)"));
    // By now no script variable refers to the button or its label; the window's reference keeps
    // the button and the button keeps the label. The lookup goes by id and still finds the text.
    EXPECT_TRUE(RunLua("same(text(child(test.Window(), 'b', 'CButtonWidget').GetText()), 'ab')"));
    // The window lets go of the button, and with it goes the label that the button had taken over.
    // The collections that follow must run without an error, which they could not be relied on to
    // do if a script object still counted itself as the label's owner.
    g_Simple.window->RemoveAllWidgets();
    EXPECT_TRUE(RunLua("collectgarbage(); collectgarbage()"));
}

// An image smaller or larger than the widget is centred. Unstretched, 32 x 16 in 16 x 16 gives x =
// (16 - 32) / 2 = -8. Reduced by half it is 16 x 8, so y = (16 - 8) / 2 = 4. The 8 x 8 image is
// not enlarged by StretchOnlyDecrease and sits at 4, 4. A type outside the enumeration is kept as
// given, and the image then fills the widget.
TEST_F(SimpleWidgetApiTest, ImageWidgetsPlaceTheirImageByTheStretchType)
{
    // The wide image is 32 x 16, the red one 8 x 8; the widget is 16 x 16.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "local i = g.CImageWidget(bw.graphics.CImage(test.Wide()), 'i', 0, 0)\n"
                       "local function rect() local r = i.GetImage().GetRect()\n"
                       "  return r.X .. ' ' .. r.Y .. ' ' .. r.Width .. ' ' .. r.Height end\n"
                       "same(rect(), '0 0 32 16')\n"
                       "i.SetStretchType(g.CImageWidget.StretchNo)\n"
                       "i.SetSize(16, 16)\n"
                       "same(rect(), '-8 0 32 16')\n"
                       "same(i.GetPreferredSize().X, 32)\n"
                       "i.SetStretchType(g.CImageWidget.StretchOnlyDecrease)\n"
                       "same(rect(), '0 4 16 8')\n"
                       "same(i.GetPreferredSize().X, 0)\n"
                       "i.SetImage(bw.graphics.CImage(test.Red()))\n"
                       "same(rect(), '4 4 8 8')\n"
                       "i.SetStretchType(7)\n"
                       "same(i.GetStretchType(), 7)\n"
                       "same(rect(), '0 0 16 16')\n"
                       "i.SetStretchType(g.CImageWidget.StretchNo)\n"
                       "i.SetOffset(20, 20)\n"
                       "test.Window().AddWidget(i)"));
    // The count is 256 although the type is StretchNo again and the texture is 8 x 8. Type 7 had
    // set the image's rectangle to 16 x 16, and StretchNo keeps the size the rectangle has instead
    // of going back to the texture's.
    bwtest::Frame frame = Drawn();
    EXPECT_EQ(256u, frame.Count(0xFFFF0000, 20, 20, 16, 16));
    // The same count over the whole frame shows that no red falls outside the widget.
    EXPECT_EQ(256u, frame.Count(0xFFFF0000, 0, 0, 64, 64));
    // Through GetImage the widget's own image changes.
    EXPECT_TRUE(RunLua(
        "child(test.Window(), 'i', 'CImageWidget').GetImage().SetRect(bw.misc.FloatRect(0, 0, 8, 8))"));
    // The new rectangle is used as it stands: 8 x 8 at the widget's offset (20, 20) gives 64
    // pixels. Had GetImage returned a copy, the frame would still show 256.
    bwtest::Frame changed = Drawn();
    EXPECT_EQ(64u, changed.Count(0xFFFF0000, 20, 20, 8, 8));
    EXPECT_EQ(64u, changed.Count(0xFFFF0000, 0, 0, 64, 64));
    // A const widget gives a const image, which takes no change; its widget takes no new image.
    EXPECT_FALSE(RunLua("local i = child(test.Window(), 'i', 'CImageWidget')\n"
                        "__cast(test.AsConst(i), 'bw.gui.CImageWidget').GetImage().SetColor(0)"));
    // A find result of 0 means that the report begins with this text. The word const after the
    // method name tells that the object, not an argument, ruled the call out.
    EXPECT_EQ(0u, LastError().find("Can't match method to call 'bw.graphics.CImage.SetColor const'"))
        << LastError();
    EXPECT_FALSE(RunLua("local i = child(test.Window(), 'i', 'CImageWidget')\n"
                        "local c = __cast(test.AsConst(i), 'bw.gui.CImageWidget')\n"
                        "c.SetImage(c.GetImage())"));
    EXPECT_EQ(0u, LastError().find("Can't match method to call 'bw.gui.CImageWidget.SetImage const'"))
        << LastError();
    // The counterpart to the refusals: a const image can still be read, so another widget may take
    // it as the argument of SetImage.
    EXPECT_TRUE(RunLua("local i = child(test.Window(), 'i', 'CImageWidget')\n"
                       "local c = __cast(test.AsConst(i), 'bw.gui.CImageWidget')\n"
                       "bw.gui.CImageWidget('', 'copy', 0, 0).SetImage(c.GetImage())"));
}

// The scale is kept between 0.1 and 100: with a text width of 30, scale 0 gives 3 and scale 1000
// gives 3000. ResizeToFitText(false) leaves the width at 100, and true shrinks it to the text. The
// value named shown was fetched before SetText and reads 'abab' afterwards, so GetText gives the
// label's own string, not a copy.
TEST_F(SimpleWidgetApiTest, LabelsScaleFitAndShowTheirText)
{
    // "ab" is 30 wide and one line 25 high in the test font.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "local l = g.CLabelWidget(test.Font(), 'ab', 'l', 0, 0)\n"
                       "local shown = l.GetText()\n"
                       "l.SetSize(100, 50)\n"
                       "l.ResizeToFitText(false)\n"
                       "same(l.GetSize().X, 100)\n"
                       "l.ResizeToFitText(true)\n"
                       "same(l.GetSize().X, 30); same(l.GetSize().Y, 24)\n"
                       "l.SetFontScale(0)\n"
                       "l.ResizeToFitText(true)\n"
                       "near(l.GetSize().X, 3)\n"
                       "l.SetFontScale(1000)\n"
                       "l.ResizeToFitText(true)\n"
                       "near(l.GetSize().X, 3000)\n"
                       "l.SetFontScale(1)\n"
                       "l.SetText('abab')\n"
                       "same(text(shown), 'abab')\n"
                       "l.SetText('ab')\n"
                       "l.SetSize(64, 24)\n"
                       "l.SetJustifications(bw.gui.JustifyRight, bw.gui.JustifyTop)\n"
                       "test.Window().AddWidget(l)"));
    // The text is 30 wide and set to the right in a label of 64, so it starts at x 34. Two glyphs
    // of 14 x 14 make 392 white pixels in that part.
    bwtest::Frame frame = Drawn();
    EXPECT_EQ(2u * 14 * 14, frame.Count(0xFFFFFFFF, 34, 0, 30, 24));
    // A justification outside the three is refused.
    EXPECT_FALSE(RunLua("local l = child(test.Window(), 'l', 'CLabelWidget')\n"
                        "l.SetJustifications(9, -7)"));
    EXPECT_EQ(0u, LastError().find("Can't match method to call 'bw.gui.CLabelWidget.SetJustifications'"));
}

// The hover follows two passes: a hit inside reports overed, and a broadcast move outside reports
// lost_over. A press is reported on the release, after the state was already StatePressed on mouse
// down. OnButtonPressed called directly reports the action without any mouse input.
TEST_F(SimpleWidgetApiTest, ButtonsHoverPressAndDisable)
{
    // SetLabelColor stores a colour for a state, and the label takes it when the state is next
    // entered. So red 1 appears when the hovered button goes back to normal. Red 7 is stored while
    // the button is already normal, and needs a full disable and enable to show. A disabled button
    // returns false for moves and reports nothing.
    EXPECT_TRUE(RunLua(
        "local g = bw.gui\n"
        "local B = g.CButtonWidget\n"
        "local caption = g.CLabelWidgetPtrT(g.CLabelWidget(test.Font(), 'a', 'caption', 0, 0))\n"
        "local b = B(bw.graphics.CImage(test.Strip()), caption, 'b', 0, 0)\n"
        "test.Log().AddWidget(g.CButtonWidgetPtrT(b))\n"
        "local inside, outside = bw.misc.IntVector(4, 4), bw.misc.IntVector(40, 40)\n"
        "assert(b.OnMouseMove(inside, 0, false) == true)\n"
        "same(b.GetButtonState(), B.StateOver)\n"
        "same(bw.gui.g_Cursor.Instance().GetCursor(), bw.gui.CCursor.CursorHand)\n"
        "same(test.Actions(), 'overed b')\n"
        "assert(b.OnMouseMove(outside, 0, true) == false)\n"
        "same(test.Actions(), 'lost_over b')\n"
        "same(b.GetButtonStateInt(), B.StateNormal)\n"
        "b.OnMouseMove(inside, 0, false)\n"
        "b.OnMouseDown(inside, g.CBaseWidget.LeftButton, 0, false)\n"
        "same(b.GetButtonState(), B.StatePressed)\n"
        "b.OnMouseUp(inside, g.CBaseWidget.LeftButton, 0, false)\n"
        "same(test.Actions(), 'overed b, pressed b')\n"
        "b.OnButtonPressed()\n"
        "same(test.Actions(), 'pressed b')\n"
        "b.SetLabelColor(B.StateNormal, bw.graphics.Color(255, 1, 2, 3))\n"
        "same(caption.get().GetColor().Red, 255, 'the label keeps its colour until the state changes')\n"
        "b.DisableButton(false)\n"
        "same(b.GetButtonState(), B.StateNormal, 'back from over')\n"
        "same(caption.get().GetColor().Red, 1)\n"
        "b.SetLabelColor(B.StateNormal, bw.graphics.Color(255, 7, 2, 3))\n"
        "b.DisableButton(false)\n"
        "same(caption.get().GetColor().Red, 1, 'enabling an enabled button does nothing')\n"
        "b.DisableButton(true)\n"
        "same(b.GetButtonState(), B.StateDisabled)\n"
        "b.DisableButton(true)\n"
        "assert(b.OnMouseMove(inside, 0, false) == false)\n"
        "b.DisableButton(false)\n"
        "same(b.GetButtonState(), B.StateNormal)\n"
        "same(caption.get().GetColor().Red, 7)\n"
        "same(test.Actions(), '')"));
}

TEST_F(SimpleWidgetApiTest, AButtonShowsTheImageOfItsState)
{
    EXPECT_TRUE(
        RunLua("local g = bw.gui\n"
               "local b = g.CButtonWidget(bw.graphics.CImage(test.Strip()), g.CLabelWidgetPtrT(nil),\n"
               "  'b', 0, 0)\n"
               "b.SetOffset(8, 8); b.SetSize(16, 16)\n"
               "test.Window().AddWidget(b)"));
    // The first quarter of the strip, 8 x 8, is stretched over the button's 16 x 16, which gives
    // 256 pixels of red.
    bwtest::Frame normal = Drawn();
    EXPECT_EQ(256u, normal.Count(0xFFFF0000, 8, 8, 16, 16));
    EXPECT_TRUE(RunLua("child(test.Window(), 'b', 'CButtonWidget').DisableButton(true)"));
    // State 3 takes the last quarter, the grey one. The zero count of red over the whole frame
    // shows that the image of the old state is replaced, not drawn beneath.
    bwtest::Frame disabled = Drawn();
    EXPECT_EQ(256u, disabled.Count(0xFF808080, 8, 8, 16, 16));
    EXPECT_EQ(0u, disabled.Count(0xFFFF0000, 0, 0, 64, 64));
}

// The count of the states is one of the enumeration's values, and ignored;
// any other number is refused.
TEST_F(SimpleWidgetApiTest, ALabelColourOutsideTheFourStatesIsIgnoredOrRefused)
{
    // The variables b and caption are globals on purpose, since the scripts in the loop below are
    // separate chunks and still need b. StateDisabled + 1 is 4, the count. The button is then
    // disabled so that a colour stored in the wrong place, or under the last state, would reach
    // the label.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "caption = g.CLabelWidgetPtrT(g.CLabelWidget(test.Font(), 'a', 'c', 0, 0))\n"
                       "b = g.CButtonWidget(bw.graphics.CImage(test.Strip()), caption, 'b', 0, 0)\n"
                       "b.SetLabelColor(g.CButtonWidget.StateDisabled + 1, bw.graphics.Color(9, 9, 9, 9))\n"
                       "b.DisableButton(true)\n"
                       "assert(caption.get().GetColor().Red ~= 9)"));
    // Values above and below the enumeration, one far outside, and 0/0, which is NaN in Lua and so
    // has no integer value at all.
    for (const char* state : {"7", "-1", "1000", "0/0"})
    {
        EXPECT_FALSE(RunLua(std::string("b.SetLabelColor(") + state + ", bw.graphics.Color(9, 9, 9, 9))"));
        EXPECT_EQ(0u, LastError().find("Can't match method to call 'bw.gui.CButtonWidget.SetLabelColor'"))
            << LastError();
    }
}

TEST_F(SimpleWidgetApiTest, CheckboxesNotifyWhenAsked)
{
    // The second argument of Check decides whether the parent hears of the change.
    // SetUnspecifiedState stays silent and reads as not checked. The click at the end starts from
    // that third state and gives checked. It needs the mouse down alone, unlike a button, which
    // reports on the release.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "local image = bw.graphics.CImage(test.Red())\n"
                       "local k = g.CCheckboxWidget(image, image, test.Font(), 'a', 'k', 0, 0)\n"
                       "test.Log().AddWidget(k)\n"
                       "k.Check(true, false)\n"
                       "assert(k.IsChecked()); same(test.Actions(), '')\n"
                       "k.Check(false, true)\n"
                       "assert(not k.IsChecked()); same(test.Actions(), 'check_changed k')\n"
                       "k.SetUnspecifiedState()\n"
                       "assert(not k.IsChecked()); same(test.Actions(), '')\n"
                       "k.OnCheckChanged()\n"
                       "same(test.Actions(), 'check_changed k')\n"
                       "k.OnMouseDown(bw.misc.IntVector(2, 2), g.CBaseWidget.LeftButton, 0, false)\n"
                       "assert(k.IsChecked(), 'a click checks')\n"
                       "same(test.Actions(), 'check_changed k')"));
}

TEST_F(SimpleWidgetApiTest, ARadioGroupFromXmlChecksOneButton)
{
    // The group and its template are read from files here, because the script itself loads them
    // through CSettings, the way a script would outside the tests.
    bwtest::TempDir dir;
    bwtest::WriteFile(
        dir.File("templates.xml"),
        "<?xml version=\"1.0\"?>\n<GUITemplates><checkbox_template id=\"radio\"/></GUITemplates>\n");
    bwtest::WriteFile(
        dir.File("group.xml"),
        "<?xml version=\"1.0\"?>\n<radio_group_widget id=\"g\" checkbox_template=\"radio\"><buttons>"
        "<b caption=\"a\"/><b caption=\"b\"/><b caption=\"c\"/></buttons></radio_group_widget>\n");
    // The group is added with an empty id and gets 'g' from the layout, so the later actions carry
    // the loaded id. The three buttons have the indexes 0 to 2. Check(3) is therefore past the
    // end: it clears the choice to -1 and reports nothing, while Check(1) reports change_checked.
    EXPECT_TRUE(RunLua("local templates, layout = bw.core.CSettings(), bw.core.CSettings()\n"
                       "assert(templates.LoadXmlDirect('" +
                       dir.File("templates.xml") + "'))\nassert(layout.LoadXmlDirect('" +
                       dir.File("group.xml") +
                       "'))\n"
                       "local r = bw.gui.CRadioButtonGroupWidget('', '', nil, '', 0, 0)\n"
                       "test.Log().AddWidget(r)\n"
                       "r.Load(layout.GetFirstChild(), templates.GetFirstChild())\n"
                       "same(r.GetId().c_str(), 'g')\n"
                       "same(r.GetChecked(), -1)\n"
                       "r.Check(1)\n"
                       "same(r.GetChecked(), 1)\n"
                       "same(test.Actions(), 'change_checked g')\n"
                       "r.Check(3)\n"
                       "same(r.GetChecked(), -1)\n"
                       "same(test.Actions(), '')\n"
                       "r.OnChangeChecked()\n"
                       "same(test.Actions(), 'change_checked g')"));
}

TEST_F(SimpleWidgetApiTest, EveryKindLoadsFromALayoutElement)
{
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("templates.xml"), "<?xml version=\"1.0\"?>\n<GUITemplates/>\n");
    bwtest::WriteFile(dir.File("widget.xml"),
                      "<?xml version=\"1.0\"?>\n<widget id=\"loaded\" x=\"3\" y=\"4\"/>\n");
    // The twelve widgets start with other ids, offsets and sizes, and the same plain element is
    // loaded into each. The loop index n goes to same as its third argument, so a failure names
    // the position in the list. They all end up with the id 'loaded' under one parent, which the
    // log accepts.
    EXPECT_TRUE(RunLua(
        "local templates, layout = bw.core.CSettings(), bw.core.CSettings()\n"
        "assert(templates.LoadXmlDirect('" +
        dir.File("templates.xml") + "'))\nassert(layout.LoadXmlDirect('" + dir.File("widget.xml") +
        "'))\n"
        "local g, red = bw.gui, bw.graphics.CImage(test.Red())\n"
        "local made = {\n"
        "  g.CImageWidget(red, '', 0, 0), g.CLabelWidget(), g.CClipWidget('', 0, 0),\n"
        "  g.CButtonWidget(red, g.CLabelWidgetPtrT(nil), '', 0, 0),\n"
        "  g.CCheckboxWidget(red, red, nil, '', '', 0, 0),\n"
        "  g.CEditWidget(red, red, '', nil, g.FloatInsets(), '', 0, 0),\n"
        "  g.CScrollWidget(red, red, red, red, false, '', 0, 0), g.CSliderWidget(red, red, '', 0, 0),\n"
        "  g.CFlashWidget('', 1, 1, '', '', 0, 0), g.CRadioButtonGroupWidget('', '', nil, '', 0, 0),\n"
        "  g.CProgressBarWidget(), g.CToolTipHelperWidget()}\n"
        "for n, w in ipairs(made) do\n"
        "  test.Log().AddWidget(w)\n"
        "  w.Load(layout.GetFirstChild(), templates.GetFirstChild())\n"
        "  same(w.GetId().c_str(), 'loaded', n)\n"
        "  same(w.GetOffset().X, 3, n); same(w.GetOffset().Y, 4, n)\n"
        "end"));
}

TEST_F(SimpleWidgetApiTest, EditsTakeTextSelectionsAndLimits)
{
    // SelectText orders its ends and keeps them within the text, so -3 and 100 become 0 and 10 for
    // ten letters. Setting an equal text again reports a change but adds no undo entry. A limit on
    // the characters acts on the next SetText, not on the text already there: 'sixsix' becomes
    // 'six'. The two final actions come from that SetText and from OnTextChanged.
    EXPECT_TRUE(
        RunLua("local g = bw.gui\n"
               "local e = g.CEditWidget(bw.graphics.CImage(test.Wide()), bw.graphics.CImage(test.Red()),\n"
               "  '', test.Font(), g.FloatInsets(0, 0, 0, 0), 'e', 0, 0)\n"
               "e.SetSize(60, 30)\n"
               "test.Log().AddWidget(e)\n"
               "e.SetText('abcdefghij')\n"
               "same(test.Actions(), 'text_changed e')\n"
               "e.SelectText(5, 2)\n"
               "same(test.Selection(e), '2 5 5')\n"
               "e.SelectText(-3, 100)\n"
               "same(test.Selection(e), '0 10 10')\n"
               "local entries = test.UndoEntries(e)\n"
               "e.SetText('same'); e.SetText('same')\n"
               "same(test.UndoEntries(e), entries + 1)\n"
               "same(test.Actions(), 'text_changed e, text_changed e')\n"
               "e.SetMaxChars(3)\n"
               "same(text(e.GetText()), 'same', 'the limit does not cut the present text')\n"
               "e.SetText('sixsix')\n"
               "same(text(e.GetText()), 'six')\n"
               "e.SetMaxChars(0)\n"
               "same(text(e.GetText()), 'six')\n"
               "e.SetEditColors(3, bw.graphics.Color(1, 2, 3, 4))\n"
               "e.SetTextJustification(bw.gui.JustifyLeft)\n"
               "local left = test.TextFlags(e)\n"
               "e.SetTextJustification(bw.gui.JustifyRight)\n"
               "local right = test.TextFlags(e)\n"
               "assert(left ~= right)\n"
               "edit, rightFlags = e, right\n"
               "e.OnTextChanged()\n"
               "same(test.Actions(), 'text_changed e, text_changed e')"));
    // A justification outside the three is refused.
    EXPECT_FALSE(RunLua("edit.SetTextJustification(5)"));
    EXPECT_EQ(0u, LastError().find("Can't match method to call 'bw.gui.CEditWidget.SetTextJustification'"));
    // The refused call must leave the edit as it was. The globals edit and rightFlags were set by
    // the first script for this purpose, as its locals are gone by now.
    EXPECT_TRUE(RunLua("assert(test.TextFlags(edit) == rightFlags)"));
}

TEST_F(SimpleWidgetApiTest, TypingReachesAScriptsEdit)
{
    EXPECT_TRUE(
        RunLua("local g = bw.gui\n"
               "local e = g.CEditWidget(bw.graphics.CImage(test.Wide()), bw.graphics.CImage(test.Red()),\n"
               "  '', test.Font(), g.FloatInsets(0, 0, 0, 0), 'e', 0, 0)\n"
               "e.SetSize(60, 30)\n"
               "test.Log().AddWidget(e)\n"
               "e.OnMouseDown(bw.misc.IntVector(5, 5), g.CBaseWidget.LeftButton, 0, false)\n"
               "e.OnMouseUp(bw.misc.IntVector(5, 5), g.CBaseWidget.LeftButton, 0, false)"));
    // The returned counted pointer is a temporary, but the plain pointer stays valid since the log
    // goes on owning the edit. The cast gives null if the child were missing or of another class,
    // and the assertion below stops the test before it is used.
    auto* edit = dynamic_cast<bw::gui::CEditWidget*>(g_Simple.log->GetWidget(Identifier("e"), false).get());
    ASSERT_NE(nullptr, edit);
    for (char c : std::string("ab"))
        edit->OnChar(c, 0, 0, false);
    // Traced through: the characters give "ab", the backspace takes away the b, and the c then
    // makes "ac". That result also shows that the caret stays behind the last character typed.
    edit->OnKeyDown(bw::gui::BW_BACK, 0, 0, false);
    edit->OnChar('c', 0, 0, false);
    EXPECT_TRUE(RunLua("local e = child(test.Log(), 'e', 'CEditWidget')\n"
                       "same(text(e.GetText()), 'ac')"));
}

// In the drag the press at x 20 is 4 pixels into the thumb, which starts at 16, and that distance
// is kept. At x 30 the thumb starts at 26, so the value is 26 / 32. The release at x 39 would put
// it at 35, past the end, and gives 1. Move and release report one change each; the press on the
// thumb reports none.
TEST_F(SimpleWidgetApiTest, SlidersClampMoveTheirThumbAndFollowTheMouse)
{
    // A track 40 wide and a thumb 8 wide: the thumb travels 32 pixels.
    EXPECT_TRUE(
        RunLua("local g = bw.gui\n"
               "local s = g.CSliderWidget(bw.graphics.CImage(test.Wide()), bw.graphics.CImage(test.Red()),\n"
               "  's', 0, 0)\n"
               "s.SetSize(40, 16)\n"
               "test.Log().AddWidget(s)\n"
               "s.SetValue(1.5, true)\n"
               "same(s.GetValue(), 1); same(test.Actions(), 'value_changed s')\n"
               "s.SetValue(0.5, false)\n"
               "same(s.GetValue(), 0.5); same(test.Actions(), '')\n"
               "s.SetValue(-1, true)\n"
               "same(s.GetValue(), 0); same(test.Actions(), 'value_changed s')\n"
               "s.OnValueChanged()\n"
               "same(test.Actions(), 'value_changed s')\n"
               "s.SetValue(0.5, false)"));
    // Value 0.5 of 32 pixels puts the thumb at x 16. The image is 8 x 8 in a track 16 high, so the
    // count over the full height is still 64.
    bwtest::Frame frame = Drawn();
    EXPECT_EQ(8u * 8, frame.Count(0xFFFF0000, 16, 0, 8, 16));
    EXPECT_EQ(0u, frame.Count(0xFFFF0000, 0, 0, 16, 16));
    // The window takes the thumb at x 20 and drags it to the far end.
    EXPECT_TRUE(RunLua("local w, left = test.Window(), bw.gui.CBaseWidget.LeftButton\n"
                       "local s = child(test.Log(), 's', 'CSliderWidget')\n"
                       "assert(w.OnMouseDown(bw.misc.IntVector(20, 8), left, 0, false))\n"
                       "w.OnMouseMove(bw.misc.IntVector(30, 8), 0, false)\n"
                       "near(s.GetValue(), 26 / 32)\n"
                       "w.OnMouseUp(bw.misc.IntVector(39, 8), left, 0, false)\n"
                       "same(s.GetValue(), 1)\n"
                       "same(test.Actions(), 'value_changed s, value_changed s')"));
    // At value 1 the thumb starts at x 32, the end of its travel. The count over the whole frame
    // is again 64, so no trace is left at the old place.
    bwtest::Frame dragged = Drawn();
    EXPECT_EQ(8u * 8, dragged.Count(0xFFFF0000, 32, 0, 8, 16));
    EXPECT_EQ(8u * 8, dragged.Count(0xFFFF0000, 0, 0, 64, 64));
}

TEST_F(SimpleWidgetApiTest, ScrollBarsKeepTheirValueInsideThePage)
{
    // The highest value is the maximum less the page: 100 - 20 = 80, so 95 becomes 80. With a
    // maximum of 50 the value scales to 80 x 50 / 100 = 40 and is then cut to 50 - 20 = 30. A page
    // of 70 is cut to 50, which leaves 0 as the one possible value. A maximum of 0 becomes 1.
    EXPECT_TRUE(
        RunLua("local g = bw.gui\n"
               "local red = bw.graphics.CImage(test.Red())\n"
               "local s = g.CScrollWidget(bw.graphics.CImage(test.Wide()), red, red, red, true, 's', 0, 0)\n"
               "s.SetSize(8, 64)\n"
               "test.Log().AddWidget(s)\n"
               "s.SetMaxValue(100); s.SetPageSize(20)\n"
               "same(test.Actions(), '')\n"
               "s.SetValue(95)\n"
               "same(s.GetValue(), 80); same(test.Actions(), 'value_changed s')\n"
               "s.SetValue(80)\n"
               "same(test.Actions(), 'value_changed s', 'also when the value stays')\n"
               "s.SetMaxValue(50)\n"
               "same(s.GetValue(), 30, 'scaled to 40, then kept inside the page')\n"
               "same(s.GetMaxValue(), 50)\n"
               "s.SetPageSize(70)\n"
               "same(s.GetPageSize(), 50); same(s.GetValue(), 0)\n"
               "s.SetMaxValue(0)\n"
               "same(s.GetMaxValue(), 1)\n"
               "s.SetButtonValue(5)\n"
               "s.OnValueChanged()\n"
               "same(test.Actions(), 'value_changed s')"));
}

// SetImages takes the empty look first and the filled one second. A later value of 7 is treated as
// a full bar rather than refused or drawn past the widget's edge.
TEST_F(SimpleWidgetApiTest, ProgressBarsFillTheirShare)
{
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "local p = g.CProgressBarWidget('p', 0, 0)\n"
                       "p.SetSize(40, 8)\n"
                       "p.SetImages(bw.graphics.CImage(test.Wide()), bw.graphics.CImage(test.Red()))\n"
                       "p.SetValue(0.5)\n"
                       "test.Window().AddWidget(p)"));
    // Half of 40 is 20, so the bar shows 20 x 8 = 160 red pixels. Counting the whole frame and
    // then the left part alone shows that all the red is on the left; the right part must be
    // green.
    bwtest::Frame half = Drawn();
    EXPECT_EQ(20u * 8, half.Count(0xFFFF0000, 0, 0, 64, 64));
    EXPECT_EQ(20u * 8, half.Count(0xFFFF0000, 0, 0, 20, 8));
    EXPECT_EQ(20u * 8, half.Count(0xFF00FF00, 20, 0, 20, 8));
    EXPECT_TRUE(RunLua("child(test.Window(), 'p', 'CProgressBarWidget').SetValue(7)"));
    EXPECT_EQ(40u * 8, Drawn().Count(0xFFFF0000, 0, 0, 40, 8));
    // The script just names the method and does not call it. The failure thus comes from looking
    // up the name, and the whole message is compared, with its full stop and line break.
    EXPECT_FALSE(RunLua("local p = child(test.Window(), 'p', 'CProgressBarWidget').GetValue"));
    EXPECT_EQ("MetaOperatorIndex: error - unknown symbol GetValue.\n", LastError())
        << "no script reads it back";
}

TEST_F(SimpleWidgetApiTest, ClipAndFlashWidgetsGiveTheirOwnObjects)
{
    // GetClip must return the widget's own object, or the position set through the first call
    // would not be seen through the second. The movie file does not exist, yet the flash widget is
    // built, takes the size from its arguments, and has a flash object that accepts Stop.
    EXPECT_TRUE(RunLua("local g = bw.gui\n"
                       "local c = g.CClipWidget('c', 0, 0)\n"
                       "c.GetClip().SetPos(bw.misc.FloatVector(5, 6))\n"
                       "same(c.GetClip().GetPos().X, 5)\n"
                       "local f = g.CFlashWidget('no/such.swf', 40, 30, 'movie', 'f', 0, 0)\n"
                       "same(f.GetSize().X, 40); same(f.GetSize().Y, 30)\n"
                       "f.LoadMovie('no/such.swf', 20, 10, 'movie')\n"
                       "same(f.GetSize().X, 20); same(f.GetSize().Y, 10)\n"
                       "assert(f.GetFlash() ~= nil)\n"
                       "f.GetFlash().Stop()"));
}

TEST_F(SimpleWidgetApiTest, ACheckboxShowsItsMarkWhenChecked)
{
    // The box is a green ring of 16 x 16 with 112 pixels, the mark red and 8 x 8 in its middle.
    EXPECT_TRUE(RunLua(
        "local g = bw.gui\n"
        "local k = g.CCheckboxWidget(bw.graphics.CImage(test.Ring()), bw.graphics.CImage(test.Red()),\n"
        "  nil, '', 'k', 0, 0)\n"
        "test.Window().AddWidget(k)\n"
        "k.Check(true, false)"));
    // The mark is centred at (16 - 8) / 2 = 4 and covers 4 to 11. The ring's clear inside runs
    // from 2 to 13, so the mark hides no part of the border and all 112 green pixels remain.
    bwtest::Frame checked = Drawn();
    EXPECT_EQ(64u, checked.Count(0xFFFF0000, 4, 4, 8, 8));
    EXPECT_EQ(112u, checked.Count(0xFF00FF00, 0, 0, 64, 64));
    EXPECT_TRUE(RunLua("child(test.Window(), 'k', 'CCheckboxWidget').Check(false, false)"));
    // Only the mark goes away when the box is cleared; the count of the border does not change.
    bwtest::Frame unchecked = Drawn();
    EXPECT_EQ(0u, unchecked.Count(0xFFFF0000, 0, 0, 64, 64));
    EXPECT_EQ(112u, unchecked.Count(0xFF00FF00, 0, 0, 64, 64));
    EXPECT_TRUE(RunLua("child(test.Window(), 'k', 'CCheckboxWidget').SetUnspecifiedState()"));
    // The third look differs from both others: neither the border nor the mark is drawn with its
    // own image.
    bwtest::Frame unspecified = Drawn();
    EXPECT_EQ(0u, unspecified.Count(0xFFFF0000, 0, 0, 64, 64));
    EXPECT_EQ(0u, unspecified.Count(0xFF00FF00, 0, 0, 64, 64)) << "the grey images take the place of both";
}

TEST_F(SimpleWidgetApiTest, OverloadsAreChosenByTheirArguments)
{
    // A string and an image lead to different forms of SetImage: an unknown name leaves the widget
    // without a texture. Numbers and booleans stand in for each other, so 1 as the second argument
    // of SetValue means notify and true as the first means 1. __cast goes by the real class of the
    // object: it gives nil when a button is asked for as a label.
    EXPECT_TRUE(RunLua(
        "local g = bw.gui\n"
        "local i = g.CImageWidget(bw.graphics.CImage(test.Red()), 'i', 0, 0)\n"
        "i.SetImage('no such texture')\n"
        "assert(i.GetImage().GetTexture() == nil, 'a name names a texture')\n"
        "i.SetImage(bw.graphics.CImage(test.Red()))\n"
        "assert(i.GetImage().GetTexture() ~= nil, 'an image is copied')\n"
        "local s = g.CSliderWidget(bw.graphics.CImage(test.Wide()), bw.graphics.CImage(test.Red()),\n"
        "  's', 0, 0)\n"
        "s.SetSize(40, 16)\n"
        "test.Log().AddWidget(s)\n"
        "s.SetValue(0.5, 1)\n"
        "same(s.GetValue(), 0.5); same(test.Actions(), 'value_changed s')\n"
        "s.SetValue(true, false)\n"
        "same(s.GetValue(), 1); same(test.Actions(), '')\n"
        "local b = g.CButtonWidget(bw.graphics.CImage(test.Strip()), g.CLabelWidgetPtrT(nil), 'b', 0, 0)\n"
        "test.Window().AddWidget(b)\n"
        "local w = test.Window().GetWidget('b').get()\n"
        "assert(__cast(w, 'bw.gui.CButtonWidget').GetButtonState() == g.CButtonWidget.StateNormal)\n"
        "assert(__cast(w, 'bw.gui.CLabelWidget') == nil, 'a button is no label')"));
}

TEST_F(SimpleWidgetApiTest, AConstWidgetAnswersItsConstMethodsOnly)
{
    // Put in front of every script of this test, as Lua locals end with their chunk. Each run
    // therefore builds new widgets and adds them to the same window. The repeated ids do no harm,
    // because the casts start from the variables and not from a lookup by id.
    const std::string make =
        "local g = bw.gui\n"
        "local red = bw.graphics.CImage(test.Red())\n"
        "local b = g.CButtonWidget(red, g.CLabelWidgetPtrT(nil), 'b', 0, 0)\n"
        "local r = g.CRadioButtonGroupWidget('', '', nil, 'r', 0, 0)\n"
        "local k = g.CCheckboxWidget(red, red, nil, '', 'k', 0, 0)\n"
        "test.Window().AddWidget(b); test.Window().AddWidget(r); test.Window().AddWidget(k)\n"
        "local cb = __cast(test.AsConst(b), 'bw.gui.CButtonWidget')\n"
        "local cr = __cast(test.AsConst(r), 'bw.gui.CRadioButtonGroupWidget')\n"
        "local ck = __cast(test.AsConst(k), 'bw.gui.CCheckboxWidget')\n";
    // The two calls that must work come first. They show that the const objects are usable, so the
    // refusals below come from the methods and not from a failed cast.
    EXPECT_TRUE(RunLua(make + "same(cb.GetButtonState(), g.CButtonWidget.StateNormal)\n"
                              "assert(not ck.IsChecked())"));
    // Some of these only read, such as GetText and GetChecked, and are refused all the same: what
    // counts is whether the method is bound as const, not whether it changes anything.
    const struct
    {
        const char* call;
        const char* report;
    } refused[] = {
        {"cb.GetText()", "Can't match method to call 'bw.gui.CButtonWidget.GetText const'"},
        {"cb.GetButtonStateInt()",
         "Can't match method to call 'bw.gui.CButtonWidget.GetButtonStateInt const'"},
        {"cb.DisableButton(true)", "Can't match method to call 'bw.gui.CButtonWidget.DisableButton const'"},
        {"cr.GetChecked()", "Can't match method to call 'bw.gui.CRadioButtonGroupWidget.GetChecked const'"},
        {"ck.Check(true, true)", "Can't match method to call 'bw.gui.CCheckboxWidget.Check const'"},
    };
    for (const auto& c : refused)
    {
        // The text of the call is added to the report of a failed expectation, since all cases
        // share this one line.
        EXPECT_FALSE(RunLua(make + c.call)) << c.call;
        EXPECT_EQ(0u, LastError().find(c.report)) << LastError();
    }
}

// The candidates of an unmatched call, for one script.
std::string CandidatesOf(bwtest::BoundLua& lua, const std::string& script)
{
    // The function stands outside the fixture, so it takes the Lua side as a parameter; a fixture
    // can pass itself, being derived from BoundLua. A script that runs without an error is a
    // failure here.
    EXPECT_FALSE(lua.RunLua(script)) << script;
    const std::string report = lua.LastError();
    const size_t from = report.find("candidates are:\n");
    const size_t to = report.find("Parameters are:");
    // Without both markers the message is not a mismatch report. It is returned whole, so the
    // failed comparison in the test prints what Lua really said.
    if (from == std::string::npos || to == std::string::npos)
        return report;
    // 16 is the length of "candidates are:\n", so the cut starts at the first candidate. It ends
    // just before the parameter section, and each candidate keeps its line break. That is why the
    // expected texts below end in one.
    return report.substr(from + 16, to - from - 16);
}

TEST_F(SimpleWidgetApiTest, MismatchReportsGiveTheExactParameterTypes)
{
    // The common start of each script. A case adds one bad call after it, so this part must itself
    // run without an error, or the comparison would show that other message.
    const std::string make = "local g = bw.gui\n"
                             "local red = bw.graphics.CImage(test.Red())\n"
                             "local b = g.CButtonWidget(red, g.CLabelWidgetPtrT(nil), 'b', 0, 0)\n"
                             "local l = g.CLabelWidget()\n"
                             "local e = g.CEditWidget(red, red, '', nil, g.FloatInsets(), 'e', 0, 0)\n"
                             "local i = g.CImageWidget(red, 'i', 0, 0)\n"
                             "local f = g.CFlashWidget('', 1, 1, '', 'f', 0, 0)\n"
                             "local k = g.CCheckboxWidget(red, red, nil, '', 'k', 0, 0)\n";
    // Enumerations appear under their C++ names with the word enum, while bound classes appear
    // under their script names. An overloaded method lists all its forms, one to a line, as
    // SetImage does. A constructor is listed under the name of its class. These texts are compared
    // to the letter, so a changed parameter type in a binding needs the matching change here.
    const struct
    {
        const char* call;
        const char* candidates;
    } cases[] = {
        {"b.SetLabelColor('x', 1)",
         "SetLabelColor(enum bw::gui::CButtonWidget::States, const bw.graphics.Color&)\n"},
        {"l.SetJustifications('left')",
         "SetJustifications(enum bw::gui::JustificationH, enum bw::gui::JustificationV)\n"},
        {"e.SetEditColors(0)",
         "SetEditColors(enum bw::gui::CEditWidget::EditColors, const bw.graphics.Color&)\n"},
        {"e.SetTextJustification()", "SetTextJustification(enum bw::gui::JustificationH)\n"},
        {"i.SetStretchType(red)", "SetStretchType(enum bw::gui::CImageWidget::StretchType)\n"},
        {"i.SetImage(1, 2)", "SetImage(const bw.StringA88&)\nSetImage(const bw.graphics.CImage&)\n"},
        {"f.LoadMovie('m', 1, 1)",
         "LoadMovie(const std.wstring&, unsigned, unsigned, const bw.StringA88&)\n"},
        {"k.Check(true, false, 1)", "Check(bool, bool)\n"},
        {"b.OnMouseMove(1, 0, false)", "OnMouseMove(const bw.misc.IntVector&, int, bool)\n"},
        {"g.CButtonWidget(red, 'b', 0, 0)",
         "CButtonWidget(const bw.graphics.CImage&, bw.gui.CLabelWidgetPtrT, const bw.StringA88&, unsigned, "
         "int)\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.candidates, CandidatesOf(*this, make + c.call)) << c.call;
}

// The tool-tip helper on a clock of the test, under a window that shows tips.
class SimpleToolTipApiTest : public SimpleWidgetApiTest
{
protected:
    // The base SetUp runs first, since it opens the renderer, exposes the functions and fills the
    // shared state. Its plain window is then replaced in that state at the end, so test.Window()
    // returns the loaded one.
    void SetUp() override
    {
        SimpleWidgetApiTest::SetUp();
        // The clock reads m_Now through the captured this pointer, so time stands still until
        // Advance is called and no test has to wait. The fixture owns the manager, and the manager
        // must not outlive it.
        m_Time.reset(new bw::core::CTimeManager([this] { return m_Now; }));
        bw::gui::CToolTipHelperWidget::SetTimeManager(m_Time.get());
        Advance(1000);
        // The window template names the label template "tip". The test depends on that link: it
        // asserts that the loaded window has a tool-tip label before it asks whether the tip is
        // shown.
        m_Templates = bwtest::ParseXml("<GUITemplates><window_template id=\"w\" label_template=\"tip\"/>"
                                       "<label_template id=\"tip\"/></GUITemplates>");
        m_TipWindow = new bw::gui::CWindow();
        m_Element =
            bwtest::ParseXml("<window id=\"tips\" window_template=\"w\" width=\"64\" height=\"64\"/>");
        m_TipWindow->Load(m_Element->GetFirstChild(), m_Templates->GetChild(Identifier("GUITemplates")));
        m_Host.m_TopWindow = m_TipWindow.get();
        // The base fixture's window loses its owner here. The log that was its child lives on
        // through g_Simple.log but is not part of the new window, so these tests add their widgets
        // to test.Window() directly.
        g_Simple.window = m_TipWindow;
    }
    // The base TearDown collects the script objects and clears the shared state, then the last
    // reference to the window held here goes. The static pointer to the time manager is cleared at
    // the end, since m_Time is destroyed with the fixture and the pointer would otherwise refer to
    // a dead object in the next test.
    void TearDown() override
    {
        SimpleWidgetApiTest::TearDown();
        m_TipWindow.reset();
        bw::gui::CToolTipHelperWidget::SetTimeManager(nullptr);
    }
    // Setting m_Now alone is not enough, as the manager takes up the new time in Update. No mouse
    // event is sent here, so the tests call Move afterwards to let the helper see the time that
    // has passed.
    void Advance(double ms)
    {
        m_Now += ms;
        m_Time->Update();
    }
    // The tip counts as shown when its label lacks the hidden flag. The label is used without a
    // check for null, so a test must first assert that it exists.
    bool TipShown() const { return !m_TipWindow->GetToolTipLabel()->HasFlag(CBaseWidget::FlagHidden); }
    // The window routes a move as the application does: the hit pass, then the broadcast pass.
    bool Move(int x, int y)
    {
        return RunLua("local w, p = test.Window(), bw.misc.IntVector(" + std::to_string(x) + ", " +
                      std::to_string(y) +
                      ")\nw.OnMouseMove(p, 0, false); w.OnMouseMove(p, 0, true); w.Update()");
    }

    double m_Now = 0;
    std::unique_ptr<bw::core::CTimeManager> m_Time;
    std::unique_ptr<bw::core::CSettings> m_Templates;
    std::unique_ptr<bw::core::CSettings> m_Element;
    bw::gui::WindowPtr m_TipWindow;
};

TEST_F(SimpleToolTipApiTest, StoppingTheHoverClockDelaysTheTipButHidesNoShownTip)
{
    ASSERT_TRUE(m_TipWindow->GetToolTipLabel());
    // The helper is built with its default id, ToolTipHelperWidget, and the later scripts find it
    // under that name. Its 40 x 40 area starts at the origin, so (10, 10) is inside and (50, 50)
    // is outside.
    EXPECT_TRUE(RunLua("local h = bw.gui.CToolTipHelperWidget()\n"
                       "test.Window().AddWidget(h)\n"
                       "h.SetSize(40, 40)"));
    ASSERT_TRUE(Move(10, 10));
    // The hover began at 1000 ms and is stopped at 1400. At 1600, 600 ms have passed since the
    // first move, more than the 501 that are enough below. The tip is still hidden, which shows
    // that the stop threw the earlier time away.
    Advance(400);
    EXPECT_TRUE(
        RunLua("child(test.Window(), 'ToolTipHelperWidget', 'CToolTipHelperWidget').StopShowToolTip()"));
    Advance(200);
    ASSERT_TRUE(Move(10, 10));
    EXPECT_FALSE(TipShown()) << "the clock starts again at the next move";
    // Counted from the move at 1600, which started the clock anew, this reaches 2101 ms. The tip
    // appears at the move that follows.
    Advance(501);
    ASSERT_TRUE(Move(10, 10));
    EXPECT_TRUE(TipShown());
    EXPECT_TRUE(
        RunLua("child(test.Window(), 'ToolTipHelperWidget', 'CToolTipHelperWidget').StopShowToolTip()"));
    // The stop came while the tip was shown. After 100 ms, and a move that stays inside the
    // helper, it must still be there: stopping affects the waiting, not the label.
    Advance(100);
    ASSERT_TRUE(Move(12, 10));
    EXPECT_TRUE(TipShown());
    // Leaving the helper's area is what hides the tip, at the first move outside and with no time
    // passing in between.
    ASSERT_TRUE(Move(50, 50));
    EXPECT_FALSE(TipShown());
}
} // namespace
