/*
 * Checks windows built from an inline XML tree: size and background from templates, sounds and
 * effects on opening, modal runs, dragging, tool tips and Lua handlers. The fixtures parse kGui
 * anew for each test, and their Load builds one window by id together with the shared templates.
 * The tests then call the window's input methods directly and read its state back. Modal runs go
 * through the fake host, whose step callback acts in place of user input and ends the run. The
 * scripted tests create their Lua state before Load, because a window looks up its state by name.
 */
#include "core/settings.h"

#include "gui/buttonwidget.h"
#include "gui/effect.h"
#include "gui/window.h"
#include "script/callluafunction.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/gui/widgettest.h"
#include <algorithm>

namespace
{
using namespace bwtest;
using widgettest::SoundRecorder;
typedef bw::core::CSettingsGroup Group;

// An effect with no behaviour of its own; the tests only count it through GetEffects().
struct Marker : CEffect
{
};
// Registered during static initialisation, so the name is known before a test loads a "panel".
// This file registers nothing as "unknown_effect", the panel's hide effect.
CEffectRegistration g_ShowEffect(L"test_show", [] { return new Marker(); });

// The expected numbers below depend on this text. The "frame" background makes a window of 30 x 30
// and "wide" one of 200 x 100. The button starts at (50, 50), so a press at (55, 55) hits it while
// (10, 10) hits bare window.
const char* const kGui = R"(<root><GUITemplates>
    <window_template id="tiled" background="frame" tile_step_x="10" tile_step_y="10"/>
    <window_template id="panel" background="wide" open_sound="opened" close_sound="closed" show_effect="test_show"
                     hide_effect="unknown_effect" label_template="tip" tool_tip_color="#255 255 255 0">
      <insets left="4" top="2" right="6" bottom="8"/></window_template>
    <label_template id="tip" font="main"/>
    <button_template id="plain" image="strip"/></GUITemplates>
  <window id="tiled" window_template="tiled"/>
  <window id="panel" window_template="panel"><button_widget id="ok" button_template="plain" x="50" y="50"/></window>
  <window id="fixed" window_template="panel" moveable="false"/>
  <window id="scripted" window_template="panel" lua="main" lua_overload_table="handlers">
    <button_widget id="ok" button_template="plain" x="50" y="50"/></window>
  <window id="acting" window_template="panel" lua="main" on_action_script="on_action">
    <button_widget id="ok" button_template="plain" x="50" y="50"/></window>
  <window id="nostate" window_template="panel" lua="nosuchstate" on_action_script="on_action"/>
</root>)";

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Settings = ParseXml(kGui); }
    const Group& Root() const { return m_Settings->GetChild(Identifier("root")); }
    WindowPtr Load(const char* id)
    {
        WindowPtr window(new CWindow());
        window->Load(Root().GetChildByAttribute(Identifier("window"), Identifier("id"), id),
                     Root().GetChild(Identifier("GUITemplates")));
        return window;
    }
    // A press and release on the window's button at (50, 50).
    void Click(CBaseWindow& window)
    {
        // Both halves use the same point, so the release lands on the button that took the press.
        window.OnMouseDown(Vector<int>(55, 55), CBaseWidget::LeftButton, 0, false);
        window.OnMouseUp(Vector<int>(55, 55), CBaseWidget::LeftButton, 0, false);
    }

    // Owns the tree that Root() refers into; replacing it invalidates references taken earlier.
    std::unique_ptr<bw::core::CSettings> m_Settings;
    // DoModal runs its m_ModalStep, passing the nesting depth, which is 1 for the outermost run.
    FakeGuiHost m_Host;
};

TEST_F(WindowTest, TheTemplateGivesTheBackgroundAndTileStepsRoundItsSize)
{
    WindowPtr window = Load("tiled");
    EXPECT_EQ(window->GetSize(), Vector<float>(30, 30));
    ASSERT_TRUE(window->GetBackground());
    EXPECT_EQ(window->GetBackground()->GetImage().GetFlags(),
              bw::graphics::CImage::FlagBoxImage | bw::graphics::CImage::FlagIntDest);
    window->SetSize(95, 40);
    // With steps of 10 the width 95 goes up to 100, while the height 40 already fits and stays.
    EXPECT_EQ(window->GetSize(), Vector<float>(100, 40));

    window->Update();
    EXPECT_EQ(window->GetBackground()->GetSize(), Vector<float>(100, 40));
    // The preferred size still follows the background, not the size set above.
    EXPECT_EQ(window->GetPreferredSize(), Vector<float>(30, 30));
}

TEST_F(WindowTest, InsetsSoundsAndTheShowEffectAtTheFirstOpeningOnly)
{
    // Has to exist before the first opening, or "opened" would be missed.
    SoundRecorder sounds;
    WindowPtr window = Load("panel");
    EXPECT_EQ(window->GetInsets().Left, 4);
    EXPECT_EQ(window->GetInsets().Bottom, 8);
    boost::intrusive_ptr<CBaseWindow> root(new CBaseWindow());
    root->AddChildWindow(window);
    root->RemoveChildWindow();
    root->AddChildWindow(window);
    // Two openings but one Marker: the effect is used up by the first, while the sounds play each
    // time.
    EXPECT_EQ(window->GetEffects().size(), 1u);
    EXPECT_EQ(sounds.m_Played, (std::vector<std::string>{"opened", "closed", "opened"}));
    EXPECT_EQ(window->GetParentWindow(), root.get());
    root->RemoveChildWindow();
    EXPECT_EQ(window->GetParentWindow(), nullptr);

    // Loading the same object again arms the show effect once more, so the next OnOpen adds a
    // second Marker to the one already there.
    window->Load(Root().GetChildByAttribute(Identifier("window"), Identifier("id"), "panel"),
                 Root().GetChild(Identifier("GUITemplates")));
    window->OnOpen();
    EXPECT_EQ(window->GetEffects().size(), 2u);
    // The background is replaced, not added again.
    window->Update();
    const WidgetList& children = window->GetWidgets();
    EXPECT_EQ(std::count_if(children.begin(), children.end(),
                            [](const WidgetPtr& w)
                            { return dynamic_cast<CImageWidget*>(w.get()) != nullptr; }),
              1);
    // The single image found above must also be the current background, which rules out an old one
    // left in the list.
    EXPECT_EQ(std::count(children.begin(), children.end(), window->GetBackground()), 1);
}

TEST_F(WindowTest, ModalRunsNestAndReturnInnermostFirst)
{
    boost::intrusive_ptr<CBaseWindow> root(new CBaseWindow());
    WindowPtr dialog = Load("panel"), inner = Load("tiled");
    std::vector<int> results;
    // The outer run calls this with depth 1, which starts the inner run and so calls it again with
    // depth 2. There EndModal(3) lets the inner DoModal return 3, and only then does EndModal(7)
    // end the outer run. EndModal is called on the window being shown, not on the one that ran
    // DoModal.
    m_Host.m_ModalStep = [&](int depth)
    {
        if (depth == 1)
        {
            // Input reaches the dialog only: its button at (50, 50) of the dialog.
            results.push_back(dialog->DoModal(inner));
            dialog->EndModal(7);
        }
        else
            inner->EndModal(3);
    };
    results.push_back(root->DoModal(dialog));
    EXPECT_EQ(results, (std::vector<int>{3, 7}));
    // Ending a run also detaches the dialog from the window that showed it, at both levels.
    EXPECT_FALSE(root->GetChildWindow());
    EXPECT_FALSE(dialog->GetChildWindow());
    EXPECT_EQ(m_Host.m_ModalDepth, 0);
}

TEST_F(WindowTest, WhileModalClicksGoToTheDialogInItsCoordinates)
{
    boost::intrusive_ptr<CBaseWindow> root(new CBaseWindow());
    root->SetSize(800, 600);
    WindowPtr dialog = Load("panel");
    dialog->SetOffset(100, 100);
    // The cast is unchecked and relies on "ok" being a button in kGui.
    ButtonWidgetPtr button =
        boost::static_pointer_cast<CButtonWidget>(dialog->GetWidget(Identifier("ok"), false));
    ASSERT_TRUE(button);
    m_Host.m_ModalStep = [&](int)
    {
        // The root gets the point in its own coordinates: 155 less the dialog's offset of 100 is
        // 55, which is 5 inside the button. No release follows, so the button stays pressed.
        root->OnMouseDown(Vector<int>(155, 155), CBaseWidget::LeftButton, 0, false);
        EXPECT_EQ(button->GetButtonState(), CButtonWidget::StatePressed);
        dialog->EndModal(1);
    };
    EXPECT_EQ(root->DoModal(dialog), 1);
}

// Needs a real renderer because the drag limits come from its source resolution, here 800 x 600,
// and not from the 80 x 60 it is opened with.
class WindowDragTest : public RendererTest
{
protected:
    void SetUp() override
    {
        Open(80, 60, 800, 600);
        // A plain pointer: the renderer belongs to the base fixture, which is destroyed after
        // m_Host.
        m_Host.m_Renderer = m_Renderer.get();
        m_Settings = ParseXml(kGui);
    }
    WindowPtr Load(const char* id)
    {
        const Group& root = m_Settings->GetChild(Identifier("root"));
        WindowPtr window(new CWindow());
        window->Load(root.GetChildByAttribute(Identifier("window"), Identifier("id"), id),
                     root.GetChild(Identifier("GUITemplates")));
        return window;
    }
    std::unique_ptr<bw::core::CSettings> m_Settings;
    FakeGuiHost m_Host;
};

TEST_F(WindowDragTest, ADragKeepsTheWindowInsideTheSourceResolution)
{
    WindowPtr window = Load("panel");
    ASSERT_EQ(window->GetSize(), Vector<float>(200, 100));
    EXPECT_TRUE(window->OnMouseDown(Vector<int>(10, 10), CBaseWidget::RightButton, 0, false));
    const struct
    {
        // A point in the window's own coordinates at the time of the move. The window shifts by
        // its distance from the grab point (10, 10): (30, 20) gives (20, 10), then (-500, 5) gives
        // (-490, 5), held at (0, 5). The far point stops at 800 - 200 and 600 - 100, and (10, 10)
        // itself moves nothing.
        Vector<int> to;
        Vector<float> offset;
    } moves[] = {
        {{30, 20}, {20, 10}}, {{-500, 5}, {0, 5}}, {{5000, 5000}, {600, 500}}, {{10, 10}, {600, 500}}};
    for (const auto& m : moves)
    {
        // The window's handlers take points in its own coordinates.
        window->OnMouseMove(window->AdaptPos(m.to + Vector<int>(window->GetOffset())), 0, false);
        EXPECT_EQ(window->GetOffset(), m.offset) << m.to.X;
    }
    // A left release ends the drag that a right press began, wherever the point is.
    window->OnMouseUp(Vector<int>(0, 0), CBaseWidget::LeftButton, 0, false);
    EXPECT_FALSE(window->IsDragging());
}

TEST_F(WindowDragTest, PressesOnAHandlingChildOrAFixedWindowStartNoDrag)
{
    WindowPtr window = Load("panel");
    // True here means the button took the press, not that a drag began.
    EXPECT_TRUE(window->OnMouseDown(Vector<int>(55, 55), CBaseWidget::LeftButton, 0, false));
    EXPECT_FALSE(window->IsDragging());
    // The last argument marks a broadcast event; with it set, even a press on bare window is left
    // unhandled.
    EXPECT_FALSE(window->OnMouseDown(Vector<int>(10, 10), CBaseWidget::LeftButton, 0, true));
    EXPECT_FALSE(window->IsDragging());
    WindowPtr fixed = Load("fixed");
    EXPECT_FALSE(fixed->OnMouseDown(Vector<int>(10, 10), CBaseWidget::LeftButton, 0, false));
    EXPECT_FALSE(fixed->IsDragging());
}

TEST_F(WindowTest, AToolTipAtTheRightEdgeEndsThere)
{
    WindowPtr window = Load("panel");
    ASSERT_TRUE(window->GetToolTipLabel());
    EXPECT_TRUE(window->GetToolTipLabel()->HasFlag(CBaseWidget::FlagHidden));
    window->ShowToolTip(Vector<int>(195, 20), L"abcd");
    const CLabelWidget& label = *window->GetToolTipLabel();
    EXPECT_FALSE(label.HasFlag(CBaseWidget::FlagHidden));
    EXPECT_EQ(label.GetSize(), Vector<float>(60, 24));
    // At x 195 a label 60 wide would pass the window's right edge, so it starts at 200 - 60 = 140.
    EXPECT_EQ(label.GetOffset(), Vector<float>(140, 20));
    // Blue is the last of the four numbers in tool_tip_color, the only one that is 0.
    EXPECT_EQ(label.GetColor().Blue, 0);
    window->ShowToolTip(Vector<int>(10, 90), L"abcd");
    // The same label is moved: its height of 24 does not fit below y 90, so it starts at 100 - 24
    // = 76.
    EXPECT_EQ(label.GetOffset(), Vector<float>(0, 76));
    window->HideToolTip();
    EXPECT_TRUE(label.HasFlag(CBaseWidget::FlagHidden));
}

class WindowScriptTest : public WindowTest
{
protected:
    void SetUp() override
    {
        // The override replaces the base version, so without this call there would be no settings
        // to load from.
        WindowTest::SetUp();
        m_Lua = widgettest::NewScriptState();
    }
    // The global's value as text.
    std::string Global(const char* name)
    {
        // The name is pasted into Lua source and redefines read_global on each call. A missing
        // global reads as "nil".
        m_Lua->Run(std::string("function read_global() return tostring(") + name + ") end");
        return m_Lua->CallLuaFunction<std::string>("read_global");
    }
    std::unique_ptr<bw::lua::CLua> m_Lua;
};

TEST_F(WindowScriptTest, AHandlerTableTakesOverInputAndActions)
{
    ASSERT_TRUE(m_Lua->Run(R"(
        log = ""
        handlers = {
          OnMouseDown = function(w, p, button, mods, broadcast)
            log = log .. "down " .. w.GetId() .. " " .. p.X .. "," .. p.Y .. " " .. button .. ";"
            return false
          end,
          OnKeyDown = function(w, key, mods, data, broadcast) log = log .. "key " .. key .. ";" return true end,
          OnChildAction = function(w, action, sender) log = log .. action .. " " .. sender.GetId() .. ";" end,
        })"));
    WindowPtr window = Load("scripted");
    // The handler refuses the press: the window drags, the button hears nothing.
    EXPECT_TRUE(window->OnMouseDown(Vector<int>(55, 55), CBaseWidget::RightButton, 0, false));
    EXPECT_TRUE(window->IsDragging());
    // The table has no OnMouseUp, so the window handles the release itself and the log gains
    // nothing.
    window->OnMouseUp(Vector<int>(55, 55), CBaseWidget::LeftButton, 0, false);
    EXPECT_TRUE(window->OnKeyDown(65, 0, 0, false));
    window->OnChildAction("pressed", window->GetWidget(Identifier("ok"), false).get());
    // The 1 is the right button. No action from the press on "ok" appears, only the one sent by
    // hand.
    EXPECT_EQ(Global("log"), "down scripted 55,55 1;key 65;pressed ok;");
}

TEST_F(WindowScriptTest, ATableNameOfAnyLengthNamesItsHandlers)
{
    // With ".OnKeyUp" added, the full handler name has 208 characters.
    const std::string table(200, 't');
    ASSERT_TRUE(
        m_Lua->Run(table + " = { OnKeyUp = function(w, key) keys = (keys or 0) + key return true end }"));
    // Replaces the fixture's tree, so Root() and Load now work on this one, which has no templates
    // to offer.
    m_Settings = ParseXml("<root><window id=\"long\" lua=\"main\" lua_overload_table=\"" + table +
                          "\"/><GUITemplates/></root>");
    WindowPtr window = Load("long");
    EXPECT_TRUE(window->OnKeyUp(5, 0, 0, false));
    EXPECT_TRUE(window->OnKeyUp(6, 0, 0, false));
    EXPECT_EQ(Global("keys"), "11");
    EXPECT_EQ(ScriptHandlerName(table, HandlerOnKeyUp), table + ".OnKeyUp");
}

TEST_F(WindowScriptTest, TheActionFunctionHearsTheButtonsOfTheWindow)
{
    ASSERT_TRUE(
        m_Lua->Run("acts = '' function on_action(w, action, sender) acts = acts .. w.GetId() .. ':' .. "
                   "action .. ':' .. sender.GetId() .. ' ' end"));
    WindowPtr window = Load("acting");
    // The move puts the pointer over the button first, which gives "overed"; the whole click then
    // adds a single "pressed".
    window->OnMouseMove(Vector<int>(55, 55), 0, false);
    Click(*window);
    EXPECT_EQ(Global("acts"), "acting:overed:ok acting:pressed:ok ");
}

TEST_F(WindowScriptTest, WithoutItsScriptStateAWindowKeepsItsOwnBehaviour)
{
    LogCapture log;
    WindowPtr window = Load("nostate");
    EXPECT_EQ(window->GetLua(), nullptr);
    // With no state bound the action function is not even looked up, so the log must not mention
    // it.
    window->OnChildAction("pressed", nullptr);
    EXPECT_TRUE(window->OnMouseDown(Vector<int>(10, 10), CBaseWidget::LeftButton, 0, false));
    EXPECT_EQ(log.Text().find("on_action"), std::string::npos) << log.Text();
}
} // namespace
