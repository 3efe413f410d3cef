/*
 * Tests a combo box made of a field, a drop button and a list, driven by mouse presses and by
 * direct calls. After each step the tests compare whether the list is open, the height, the
 * field's text, the sounds and the actions. The parent's log names the part that sent an action,
 * which also fixes the order in which list, button and combo report.
 */
#include "core/settings.h"
#include "gui/comboboxwidget.h"
#include "tests/gui/widgettest.h"

namespace
{
using namespace bwtest;
using widgettest::SoundRecorder;

// Who told the parent what: "combo", its "button" or its "list".
struct ActionLog : CWidget
{
    ActionLog() : CWidget(Identifier("log"), 0, 0) {}
    void OnChildAction(const char* action, CWidget* sender) override
    {
        // A sender that is neither the combo nor its button is taken for the list.
        const char* who = sender == combo                      ? " combo"
                          : sender == combo->GetButton().get() ? " button"
                                                               : " list";
        actions.push_back(action + std::string(who));
    }
    std::vector<std::string> actions;
    CComboBoxWidget* combo = nullptr;
};

// The drop button is 16 x 16; the list's lines are 20 high inside insets of
// 4, five lines by default: the open list is 108 high.
const char* const kTemplates = R"(<GUITemplates>
    <button_template id="drop" image="strip"/>
    <label_template id="field" font="main"/>
    <list_template id="l" font="main" background="wide" sound_on_select="pick" color_text_normal="#255 1 2 3">
      <named_object name="insets"><insets left="2" right="2" top="4" bottom="4"/></named_object>
    </list_template>
    <combobox_template id="c" button_template="drop" label_template="field" list_template="l" back_image="wide"
                       sound_on_open="open" sound_on_select="sel"/>
  </GUITemplates>)";

// Three strings for a list of five lines: the open list is 108 high all the same, so its height
// does not follow the number of strings.
const char* const kCombo = R"(<combobox_widget combobox_template="c">
    <strings><string text="line0"/><string text="line1"/><string text="line2"/></strings></combobox_widget>)";

class ComboBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Templates = ParseXml(kTemplates);
        m_Element = ParseXml(kCombo);
        m_Parent = new ActionLog();
        m_Combo = new CComboBoxWidget();
        // Must come before Load: loading already sends actions, and OnChildAction follows this
        // pointer to find the button.
        m_Parent->combo = m_Combo.get();
        m_Parent->AddWidget(m_Combo);
        m_Combo->Load(m_Element->GetFirstChild(), m_Templates->GetChild(Identifier("GUITemplates")));
    }
    std::unique_ptr<bw::core::CSettings> m_Templates, m_Element;
    boost::intrusive_ptr<ActionLog> m_Parent;
    ComboBoxWidgetPtr m_Combo;
};

TEST_F(ComboBoxTest, LoadingShowsTheFirstLineInTheClosedField)
{
    // Loading selects the first line by itself. The list reports first, then the combo.
    EXPECT_EQ(m_Parent->actions, (std::vector<std::string>{"line_selected list", "line_selected combo"}));
    EXPECT_EQ(m_Combo->GetLabel()->GetText(), L"line0");
    // The colour is the list's color_text_normal, alpha first; the field's own template names
    // none.
    EXPECT_EQ(m_Combo->GetLabel()->GetColor(), bw::graphics::Color(1, 2, 3, 255));
    EXPECT_FALSE(m_Combo->IsListOpen());
    EXPECT_EQ(m_Combo->GetSize().Y, 16);
    // The button is 16 wide and ends at the right edge.
    EXPECT_EQ(m_Combo->GetButton()->GetOffset(), Vector<float>(m_Combo->GetSize().X - 16, 0));
    m_Combo->SetSize(300, 500);
    // A closed combo takes the new width but keeps its height of 16.
    EXPECT_EQ(m_Combo->GetSize(), Vector<float>(300, 16));
}

TEST_F(ComboBoxTest, TheFieldTheButtonAndTheListDriveIt)
{
    // Created after SetUp has loaded the combo, so it holds no sounds from loading.
    SoundRecorder sounds;
    const auto L = CBaseWidget::LeftButton;
    const Vector<int> field(50, 8), line1(50, 16 + 4 + 20 + 5), outside(500, 500);
    const Vector<int> drop(int(m_Combo->GetSize().X) - 8, 8);
    // The steps share one combo, so each starts with the list and text the last one left. Opening
    // from the field plays a sound, while opening from the button or by ShowList does not. Closing
    // the list sends no action of its own.
    const struct
    {
        const char* what;
        std::function<void()> event;
        bool open;
        std::wstring text;
        std::vector<std::string> actions, sounds;
    } steps[] = {
        {"press the field",
         [&] { m_Combo->OnMouseDown(field, L, 0, false); },
         true,
         L"line0",
         {"list_showed combo"},
         {"open"}},
        {"choose line 1",
         [&] { m_Combo->OnMouseDown(line1, L, 0, false); },
         false,
         L"line1",
         {"line_selected list", "line_selected combo"},
         {"pick", "sel"}},
        {"press the button",
         [&]
         {
             m_Combo->OnMouseDown(drop, L, 0, false);
             // The release is needed, because the button reports its press only then, and the list
             // opens after that.
             m_Combo->OnMouseUp(drop, L, 0, false);
         },
         true,
         L"line1",
         {"pressed button", "list_showed combo"},
         {}},
        {"press outside", [&] { m_Combo->OnMouseDown(outside, L, 0, true); }, false, L"line1", {}, {}},
        {"press the field twice",
         [&]
         {
             m_Combo->OnMouseDown(field, L, 0, false);
             // The second press closes the list again, so the step expects a single action and a
             // single sound.
             m_Combo->OnMouseDown(field, L, 0, false);
         },
         false,
         L"line1",
         {"list_showed combo"},
         {"open"}},
        {"select silently while open",
         [&]
         {
             m_Combo->ShowList(true);
             // With false the selection changes the text and closes the list but sends no
             // line_selected; the one action expected comes from ShowList.
             m_Combo->SelectLine(2, false);
         },
         false,
         L"line2",
         {"list_showed combo"},
         {}},
        {"clear the lines", [&] { m_Combo->ClearLines(); }, false, L"", {"line_selected combo"}, {}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        m_Parent->actions.clear();
        sounds.m_Played.clear();
        step.event();
        EXPECT_EQ(m_Combo->IsListOpen(), step.open);
        // An open combo grows by its list, 16 + 108 = 124, and shrinks back to 16 when it closes.
        EXPECT_EQ(m_Combo->GetSize().Y, step.open ? 16 + 108 : 16);
        EXPECT_EQ(m_Combo->GetLabel()->GetText(), step.text);
        EXPECT_EQ(m_Parent->actions, step.actions);
        EXPECT_EQ(sounds.m_Played, step.sounds);
    }
}
} // namespace
