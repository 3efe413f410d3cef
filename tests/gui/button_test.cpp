/*
 * Drives a button by calling its mouse handlers directly and compares its state, size, label,
 * sounds and the actions its parent hears. ButtonTest works on the widget alone, loading it from a
 * short XML element and the shared templates. ButtonFrameTest puts a button into a window, draws
 * it and reads a pixel back. The tests with step tables keep one button throughout, so the order
 * of their steps matters.
 */
#include "core/settings.h"
#include "gui/buttonwidget.h"
#include "gui/cursor.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/gui/widgettest.h"

namespace
{
using namespace bwtest;
using widgettest::SoundRecorder;

// A parent that writes down the actions of its children.
struct ActionLog : CWidget
{
    ActionLog() : CWidget(Identifier("log"), 0, 0) { SetSize(200, 200); }
    void OnChildAction(const char* action, CWidget* sender) override
    {
        // Action and sender's id make one string, so a press of the button with the id "b" is
        // logged as "pressed b".
        actions.push_back(std::string(action) + " " + sender->GetId().c_str());
    }
    std::vector<std::string> actions;
};

// The button templates share one image and differ in what they add: sounds, a tile step, the alpha
// test, or a label with its own colour for the over look. Colours are written alpha first, so
// "#255 0 0 0" is opaque black.
const char* const kTemplates = R"(<GUITemplates>
    <button_template id="plain" image="strip" sound_on_press="press" sound_on_over="over"
                     sound_on_disabled_press="refused"/>
    <button_template id="tiled" image="strip" tile_step_x="10"/>
    <button_template id="alpha" image="strip" use_alpha="true"/>
    <button_template id="captioned" image="strip" label_template="caption" color_over="#255 0 0 0"/>
    <label_template id="caption" font="main"/></GUITemplates>)";

class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Templates = ParseXml(kTemplates);
        m_Parent = new ActionLog();
    }
    // The button joins the parent only after it has loaded, so the log hears nothing of the
    // loading. The parsed element is stored in the fixture and outlives this call.
    ButtonWidgetPtr Load(const std::string& element)
    {
        m_Elements.push_back(ParseXml(element));
        ButtonWidgetPtr button(new CButtonWidget());
        button->Load(m_Elements.back()->GetFirstChild(), m_Templates->GetChild(Identifier("GUITemplates")));
        m_Parent->AddWidget(button);
        return button;
    }

    std::unique_ptr<bw::core::CSettings> m_Templates;
    // Holding pointers keeps the settings where they are when the vector grows, so references into
    // earlier elements stay valid.
    std::vector<std::unique_ptr<bw::core::CSettings>> m_Elements;
    // Declared after the settings, and so released before them.
    boost::intrusive_ptr<ActionLog> m_Parent;
    FakeGuiHost m_Host;
};

TEST_F(ButtonTest, AStripOfFourLooksGivesTheSizeAndTheStateImages)
{
    ButtonWidgetPtr button = Load("<button_widget id=\"b\" button_template=\"plain\"/>");
    EXPECT_EQ(button->GetSize(), Vector<float>(16, 16));
    for (int state = 0; state < CButtonWidget::StateCount; ++state)
    {
        // The state's number is also the look's place in the strip: looks 0 to 3 start at x = 0,
        // 16, 32 and 48. A new order of the enumeration would need a new order in the image.
        const auto& look = button->GetStateImage(CButtonWidget::States(state));
        ASSERT_TRUE(look);
        EXPECT_EQ(look->GetImage().GetSourceRect().X, 16 * state);
        EXPECT_EQ(look->GetImage().GetSourceRect().Width, 16);
    }
}

TEST_F(ButtonTest, InputGivesStatesActionsAndSounds)
{
    SoundRecorder sounds;
    ButtonWidgetPtr button = Load("<button_widget id=\"b\" button_template=\"plain\"/>");
    // The button is 16 x 16, so the first point lies in its middle and the second well to its
    // right.
    const Vector<int> in(8, 8), out(40, 8);
    const auto L = CBaseWidget::LeftButton;
    // The steps run in order on one button, each from the state the last one left, so moving or
    // removing one changes what the next should expect. While pressed, the button keeps its state
    // when the mouse moves out or back; where the release happens decides the outcome. A disabled
    // button keeps its state too, and its refusal sounds at the release.
    const struct
    {
        const char* what;
        std::function<void()> event;
        CButtonWidget::States state;
        // An empty list is a check as well: nothing may be heard. This is how the table shows that
        // a press is silent and that its action and sound come with the release inside.
        std::vector<std::string> actions;
        std::vector<std::string> sounds;
    } steps[] = {
        {"over",
         [&] { button->OnMouseMove(in, 0, false); },
         CButtonWidget::StateOver,
         {"overed b"},
         {"over"}},
        {"over again", [&] { button->OnMouseMove(in, 0, false); }, CButtonWidget::StateOver, {}, {}},
        {"press", [&] { button->OnMouseDown(in, L, 0, false); }, CButtonWidget::StatePressed, {}, {}},
        {"move out pressed", [&] { button->OnMouseMove(out, 0, true); }, CButtonWidget::StatePressed, {}, {}},
        {"release outside", [&] { button->OnMouseUp(out, L, 0, true); }, CButtonWidget::StateNormal, {}, {}},
        {"press again", [&] { button->OnMouseDown(in, L, 0, false); }, CButtonWidget::StatePressed, {}, {}},
        {"move out", [&] { button->OnMouseMove(out, 0, true); }, CButtonWidget::StatePressed, {}, {}},
        {"move back", [&] { button->OnMouseMove(in, 0, true); }, CButtonWidget::StatePressed, {}, {}},
        {"release inside",
         [&] { button->OnMouseUp(in, L, 0, false); },
         CButtonWidget::StateOver,
         {"pressed b"},
         {"press"}},
        {"leave",
         [&] { button->OnMouseMove(out, 0, true); },
         CButtonWidget::StateNormal,
         {"lost_over b"},
         {}},
        {"double click", [&] { button->OnDoubleClick(in, 0, false); }, CButtonWidget::StatePressed, {}, {}},
        {"its release",
         [&] { button->OnMouseUp(in, L, 0, false); },
         CButtonWidget::StateOver,
         {"pressed b"},
         {"press"}},
        {"broadcast press", [&] { button->OnMouseDown(in, L, 0, true); }, CButtonWidget::StateOver, {}, {}},
        {"disable", [&] { button->DisableButton(true); }, CButtonWidget::StateDisabled, {}, {}},
        {"disabled move", [&] { button->OnMouseMove(in, 0, false); }, CButtonWidget::StateDisabled, {}, {}},
        {"disabled press",
         [&] { button->OnMouseDown(in, L, 0, false); },
         CButtonWidget::StateDisabled,
         {},
         {}},
        {"disabled release",
         [&] { button->OnMouseUp(in, L, 0, false); },
         CButtonWidget::StateDisabled,
         {},
         {"refused"}},
        {"enable", [&] { button->DisableButton(false); }, CButtonWidget::StateNormal, {}, {}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Both logs are emptied before the event, so a step is compared with just what it caused
        // itself.
        m_Parent->actions.clear();
        sounds.m_Played.clear();
        step.event();
        EXPECT_EQ(button->GetButtonState(), step.state);
        EXPECT_EQ(m_Parent->actions, step.actions);
        EXPECT_EQ(sounds.m_Played, step.sounds);
    }
}

TEST_F(ButtonTest, OverSetsTheHandCursor)
{
    ButtonWidgetPtr button = Load("<button_widget id=\"b\" button_template=\"plain\"/>");
    // The cursor is shared through Instance(), so a hand left by an earlier test would make this
    // one pass without the move.
    CCursor::Instance()->SetCursor(CCursor::CursorPointer);
    button->OnMouseMove(Vector<int>(3, 3), 0, false);
    EXPECT_EQ(CCursor::Instance()->GetCursor(), CCursor::CursorHand);
}

TEST_F(ButtonTest, TileStepsRoundTheInnerPartUp)
{
    // 64 wide: borders (64 / 3) * 2 = 42; inner widths round up to tens.
    ButtonWidgetPtr button = Load("<button_widget button_template=\"tiled\"/>");
    // With 42 for the borders, 100 leaves 58, which goes up to 60 and gives 102; 50 leaves 8,
    // which becomes 10 and gives 52. For 102 and 42 the inner widths are 60 and 0, already whole
    // tens, so they stay.
    const struct
    {
        float asked, width;
    } cases[] = {{100, 102},
                 {102, 102},
                 {50, 52},
                 {42, 42},
                 // Rounded once: past 2^24 the rounded size may be no float,
                 // and rounding again would creep on (to 100000040 here).
                 {100000016.0f, 100000024.0f}};
    for (const auto& c : cases)
    {
        button->SetSize(c.asked, 16);
        // In the last case 99999974 goes up to 99999980, and the borders make it 100000022. Floats
        // are 8 apart at that size, so the nearest one, 100000024, is expected.
        EXPECT_EQ(button->GetSize(), Vector<float>(c.width, 16)) << c.asked;
    }
}

TEST_F(ButtonTest, LoadingAgainReplacesTheLooksInsteadOfAddingThem)
{
    m_Elements.push_back(ParseXml("<button_widget button_template=\"captioned\" text=\"ab\"/>"));
    ButtonWidgetPtr button(new CButtonWidget());
    const bw::core::CSettingsGroup& templates = m_Templates->GetChild(Identifier("GUITemplates"));
    button->Load(m_Elements.back()->GetFirstChild(), templates);
    // The same element is loaded twice into one button, which is why this test does without the
    // fixture's Load.
    button->Load(m_Elements.back()->GetFirstChild(), templates);
    button->Update();
    // Four looks and one label. Parts left over from the first load would raise the number.
    EXPECT_EQ(button->GetWidgets().size(), 5u);
    ASSERT_TRUE(button->GetLabel());
    EXPECT_EQ(button->GetText(), L"ab");
    // The text is wider than the 16 pixel look and sets the width: two letters of 15 make 30.
    EXPECT_EQ(button->GetSize(), Vector<float>(30, 24));
}

TEST_F(ButtonTest, TheLabelTakesTheColourOfTheLookItMovesTo)
{
    ButtonWidgetPtr button = Load("<button_widget button_template=\"captioned\" text=\"ab\"/>");
    // The move leads to the over look, the one state for which the template names a label colour;
    // Update runs before the label is read.
    button->OnMouseMove(Vector<int>(2, 2), 0, false);
    button->Update();
    EXPECT_EQ(button->GetLabel()->GetColor().Alpha, 255);
    EXPECT_EQ(button->GetLabel()->GetColor().Red, 0);
}

TEST_F(ButtonTest, ALabelColourOfNoStateIsIgnored)
{
    ButtonWidgetPtr button = Load("<button_widget button_template=\"captioned\" text=\"ab\"/>");
    // One value below the first state, the first value past the last, and two further out. The red
    // of 9 marks these calls, so it can be recognised if one of them takes effect.
    for (int state : {-1, 4, 7, 1000})
        button->SetLabelColor(CButtonWidget::States(state), Color(9, 9, 9, 9));
    button->SetLabelColor(CButtonWidget::StateDisabled, Color(1, 2, 3, 255));
    button->DisableButton(true);
    // The label has the disabled colour at once, with no Update in between. It also shows that a
    // valid state is still accepted after the ignored ones.
    EXPECT_EQ(button->GetLabel()->GetColor().Red, 1);
    button->DisableButton(false);
    EXPECT_NE(button->GetLabel()->GetColor().Red, 9);
}

class ButtonFrameTest : public RendererTest
{
protected:
    void SetUp() override
    {
        Open(64, 32, 64, 32);
        m_Templates = ParseXml(kTemplates);
        m_Element = ParseXml("<button_widget button_template=\"alpha\"/>");
        m_Window = new CBaseWindow();
        m_Window->SetSize(64, 32);
        m_Button = new CButtonWidget();
        m_Button->Load(m_Element->GetFirstChild(), m_Templates->GetChild(Identifier("GUITemplates")));
        m_Window->AddWidget(m_Button);
    }
    // Applies the event, updates and draws the window, and returns the pixel at (10, 8). That
    // point is inside the 16 x 16 button and right of the normal look's clear columns, so it has
    // the colour of the look.
    uint32_t LookAfter(const std::function<void()>& event)
    {
        event();
        m_Window->Update();
        // EXPECT is used because googletest's ASSERT macros return without a value and so need a
        // void function.
        EXPECT_TRUE(m_Renderer->BeginScene());
        m_Window->Draw(m_Renderer.get());
        return Present().At(10, 8);
    }

    std::unique_ptr<bw::core::CSettings> m_Templates, m_Element;
    boost::intrusive_ptr<CBaseWindow> m_Window;
    ButtonWidgetPtr m_Button;
    FakeGuiHost m_Host;
};

TEST_F(ButtonFrameTest, EachStateShowsItsLook)
{
    const Vector<int> in(10, 8);
    const auto L = CBaseWidget::LeftButton;
    // Loading moves toward the over look until a mouse move settles it.
    EXPECT_EQ(LookAfter([] {}), 0xFF00FF00u);
    // The looks are told apart by colour, written as alpha, red, green, blue: normal is red, over
    // green, pressed blue and disabled grey. The point (40, 8) is outside the button, so this move
    // settles it on normal.
    EXPECT_EQ(LookAfter([&] { m_Button->OnMouseMove(Vector<int>(40, 8), 0, true); }), 0xFFFF0000u);
    EXPECT_EQ(LookAfter([&] { m_Button->OnMouseMove(in, 0, false); }), 0xFF00FF00u);
    EXPECT_EQ(LookAfter([&] { m_Button->OnMouseDown(in, L, 0, false); }), 0xFF0000FFu);
    // The button is still pressed here, so this also shows that disabling wins over the pressed
    // look.
    EXPECT_EQ(LookAfter([&] { m_Button->DisableButton(true); }), 0xFF808080u);
}

TEST_F(ButtonFrameTest, TheAlphaTestReadsTheLookAtTheButtonsScale)
{
    // The normal look's left 4 of 16 columns are clear.
    LookAfter([] {});
    // At width 32 a column of the look covers two pixels: x = 6 falls on column 3, which is clear,
    // and x = 9 on column 4, which is solid. At width 16, x = 20 is past the edge and outside
    // whatever the look holds.
    const struct
    {
        float width;
        int x;
        bool inside;
    } cases[] = {{16, 1, false}, {16, 8, true}, {32, 6, false}, {32, 9, true}, {16, 20, false}};
    for (const auto& c : cases)
    {
        m_Button->SetSize(c.width, 16);
        EXPECT_EQ(m_Button->IsPointInside(Vector<int>(c.x, 8)), c.inside) << c.width << " " << c.x;
    }
}
} // namespace
