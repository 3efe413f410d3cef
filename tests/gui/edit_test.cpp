/*
 * Drives text fields through characters, key presses, clicks and drags, and checks the text,
 * caret, selection and the actions their window hears. The fixture builds each field from a piece
 * of XML and one shared template, then adds it to a window that logs actions, or to a panel inside
 * that window. Two things are shared beyond a single field: the clipboard functions, which a
 * helper replaces for its own lifetime, and the forbidden characters, which are static on the
 * widget class and are cleared again by the test that sets them.
 */
#include "core/settings.h"
#include "core/textconvert.h"
#include "graphics/fontmanager.h"
#include "gui/clipboard.h"
#include "gui/editwidget.h"
#include "gui/keycodes.h"
#include "tests/gui/widgettest.h"

namespace
{
using namespace bwtest;

const int kShift = ShiftPressed, kControl = ControlPressed;

// The clipboard, in memory.
class TestClipboard
{
public:
    // Both functions capture this, so they may be used only while the object lives. The destructor
    // therefore puts the previous clipboard back.
    TestClipboard()
    {
        Clipboard fake;
        fake.read = [this](std::wstring& out)
        {
            // The text is handed out even when full is false; the return value alone says whether
            // the clipboard holds any.
            out = text;
            return full;
        };
        fake.write = [this](const std::wstring& t)
        {
            text = t;
            full = true;
            return true;
        };
        m_Previous = SetClipboard(fake);
    }
    ~TestClipboard() { SetClipboard(m_Previous); }
    std::wstring text;
    bool full = false;

private:
    Clipboard m_Previous;
};

struct ActionLog : CBaseWindow
{
    // Keeps the names in the order they arrive and ignores which widget sent them.
    void OnChildAction(const char* action, CWidget*) override { actions.push_back(action); }
    std::vector<std::string> actions;
};

class EditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Window = new ActionLog();
        m_Window->SetSize(400, 200);
        m_Templates = ParseXml(R"(<GUITemplates><edit_template id="e" font="main" back_image="frame"
            cursor_image="mark" color_text="#255 255 255 255"><insets left="2" top="2" right="2" bottom="2"/>
            </edit_template></GUITemplates>)");
    }
    // Loads a field and adds it to the given parent, or to the window when there is none. The
    // parsed element stays in m_Elements until the fixture goes, so the pointer given to Load
    // remains valid for the whole test, even when the vector grows.
    EditWidgetPtr Make(const std::string& attributes, CBaseWidget* parent = nullptr)
    {
        m_Elements.push_back(ParseXml("<edit_widget edit_template=\"e\" " + attributes + "/>"));
        EditWidgetPtr edit(new CEditWidget());
        edit->Load(m_Elements.back()->GetFirstChild(), m_Templates->GetChild(Identifier("GUITemplates")));
        (parent ? parent : m_Window.get())->AddWidget(edit);
        return edit;
    }
    // The result of OnChar is ignored, so a refused character is simply missing from the text
    // afterwards.
    void Type(CEditWidget& edit, const wchar_t* text)
    {
        for (; *text; ++text)
            edit.OnChar(*text, 0, 0, false);
    }
    // Presses the key the given number of times; zero or less presses nothing.
    void Key(CEditWidget& edit, int key, int modifiers = 0, int times = 1)
    {
        while (times-- > 0)
            edit.OnKeyDown(key, modifiers, 0, false);
    }

    boost::intrusive_ptr<ActionLog> m_Window;
    std::unique_ptr<bw::core::CSettings> m_Templates;
    std::vector<std::unique_ptr<bw::core::CSettings>> m_Elements;
};

TEST_F(EditTest, TheLimitRefusesTypingButASelectionIsReplaced)
{
    EditWidgetPtr edit = Make("text=\"abcde\" max_chars=\"5\"");
    // A loaded text leaves the caret behind its last character.
    EXPECT_EQ(edit->GetCaret(), 5);
    EXPECT_FALSE(edit->OnChar('f', 0, 0, false));
    EXPECT_EQ(edit->GetText(), L"abcde");
    // The selection "bc" goes before the limit matters: 5 - 2 + 1 = 4 characters, which fits, and
    // the caret ends up behind the new "x".
    edit->SelectText(1, 3);
    EXPECT_TRUE(edit->OnChar('x', 0, 0, false));
    EXPECT_EQ(edit->GetText(), L"axde");
    EXPECT_EQ(edit->GetCaret(), 2);
}

TEST_F(EditTest, TheFilterTakesLettersDigitsSpacesAndNewlinesInMultiLineFields)
{
    CEditWidget::SetForbiddenChars(L"q");
    EditWidgetPtr single = Make(""), multi = Make("multiline=\"true\"");
    // The "q" is lost because it is forbidden, "-" and "!" because they are neither letters,
    // digits nor spaces. The return key adds nothing to a single-line field.
    Type(*single, L"aq-b!c");
    Key(*single, BW_RETURN);
    EXPECT_EQ(single->GetText(), L"abc");
    Type(*multi, L"ab");
    Key(*multi, BW_RETURN);
    Type(*multi, L"c");
    EXPECT_EQ(multi->GetText(), L"ab\nc");
    CEditWidget::SetForbiddenChars(L"");
}

TEST_F(EditTest, ShiftedArrowsSelectFromTheAnchor)
{
    EditWidgetPtr edit = Make("text=\"abcde\"");
    // The anchor is the caret's starting place, 5. Three steps left bring the caret to 2, and two
    // steps right bring it to 4 while the anchor stays.
    Key(*edit, BW_LEFT, kShift, 3);
    EXPECT_EQ(edit->GetSelectionStart(), 2);
    EXPECT_EQ(edit->GetSelectionEnd(), 5);
    Key(*edit, BW_RIGHT, kShift, 2);
    EXPECT_EQ(edit->GetSelectionStart(), 4);
    EXPECT_EQ(edit->GetSelectionEnd(), 5);
    // Without shift the key moves the caret and drops the selection, so the next shifted key
    // starts from a new anchor at 0.
    Key(*edit, BW_HOME);
    EXPECT_EQ(edit->GetCaret(), 0);
    EXPECT_EQ(edit->GetSelectionEnd(), 0);
    Key(*edit, BW_END, kShift);
    EXPECT_EQ(edit->GetSelectionEnd(), 5);
}

TEST_F(EditTest, ControlDeletesWholeWords)
{
    // Control with backspace at 11 takes "world" and the space before it, while control with
    // delete at 0 takes "hello" and leaves the space. The third case is the contrast: a plain
    // backspace at 5 removes one letter.
    const struct
    {
        int caret, key;
        const wchar_t* result;
    } cases[] = {{11, BW_BACK, L"hello"}, {0, BW_DELETE, L" world"}, {5, BW_BACK, L"hell world"}};
    for (const auto& c : cases)
    {
        EditWidgetPtr edit = Make("text=\"hello world\"");
        edit->SetCaretPos(c.caret, true);
        // An empty selection at the caret makes the key act on the text around it instead of on
        // selected text.
        edit->SelectText(c.caret, c.caret);
        Key(*edit, c.key, c.key == BW_BACK && c.caret == 5 ? 0 : kControl);
        EXPECT_EQ(edit->GetText(), c.result) << c.caret;
    }
}

TEST_F(EditTest, UndoAndRedoWalkTheWholeTexts)
{
    EditWidgetPtr edit = Make("");
    Type(*edit, L"abc");
    Key(*edit, 'Z', kControl, 2);
    EXPECT_EQ(edit->GetText(), L"a");
    Key(*edit, 'Y', kControl);
    EXPECT_EQ(edit->GetText(), L"ab");
    // The caret stayed after "a"; the new text drops the redo entry "abc".
    Type(*edit, L"x");
    // There is nothing left to redo, so this key must leave "axb" as it is.
    Key(*edit, 'Y', kControl);
    EXPECT_EQ(edit->GetText(), L"axb");
    // Two undos go from "axb" over "ab" to "a", the oldest entry. The other three find nothing
    // older and change nothing, so the empty text from before the typing does not come back.
    Key(*edit, 'Z', kControl, 5);
    EXPECT_EQ(edit->GetText(), L"a");
}

TEST(EditHistory, AFullHistoryDropsTheUndoneEntryWhenANewTextComes)
{
    CEditWidget::TextHistory history;
    // The texts "0" to "40" make 41 entries. One undo makes "39" current and keeps "40" for a redo
    // until "new" is recorded.
    for (int i = 0; i <= 40; ++i)
        history.Record(std::to_wstring(i));
    ASSERT_EQ(history.GetCount(), 41u);
    EXPECT_EQ(*history.Undo(), L"39");
    history.Record(L"new");
    EXPECT_EQ(history.Redo(), nullptr);
    EXPECT_EQ(*history.Undo(), L"39");
    EXPECT_EQ(history.GetCount(), 40u);
}

TEST_F(EditTest, TheClipboardRoundTrip)
{
    TestClipboard clipboard;
    EditWidgetPtr edit = Make("text=\"abc\" max_chars=\"5\"");
    Key(*edit, 'A', kControl);
    Key(*edit, 'C', kControl);
    EXPECT_EQ(clipboard.text, L"abc");
    // Drops the selection and puts the caret at 3, so the paste adds to the text. Only two of the
    // three characters fit under the limit of 5.
    Key(*edit, BW_END);
    Key(*edit, 'V', kControl);
    EXPECT_EQ(edit->GetText(), L"abcab");
    // Full: nothing is pasted without a selection.
    Key(*edit, 'V', kControl);
    EXPECT_EQ(edit->GetText(), L"abcab");
    // Over a selection the result is cut to the limit.
    edit->SelectText(0, 1);
    // Putting "abc" in place of the first "a" gives "abcbcab", of which the first five characters
    // stay.
    Key(*edit, 'V', kControl);
    EXPECT_EQ(edit->GetText(), L"abcbc");
    edit->SelectText(1, 3);
    Key(*edit, 'X', kControl);
    EXPECT_EQ(clipboard.text, L"bc");
    EXPECT_EQ(edit->GetText(), L"abc");
    // No new selection was made after the first cut, and this one takes the whole text.
    Key(*edit, 'X', kControl);
    EXPECT_EQ(clipboard.text, L"abc");
    EXPECT_EQ(edit->GetText(), L"");
}

TEST_F(EditTest, DeleteLeavesTheClipboardAlone)
{
    TestClipboard clipboard;
    // Set directly, not through the write function, so any write by the field would show as a
    // different text.
    clipboard.text = L"kept";
    EditWidgetPtr edit = Make("text=\"abcd\"");
    edit->SelectText(1, 3);
    Key(*edit, BW_DELETE);
    EXPECT_EQ(edit->GetText(), L"ad");
    EXPECT_EQ(clipboard.text, L"kept");
}

TEST_F(EditTest, ColoursOutsideTheThreeIndicesAreRefused)
{
    EditWidgetPtr edit = Make("");
    // The valid indices are 0 to 2. A value just below, one just above and one far above must
    // change no colour, so the text colour keeps the template's 255 and the selected text keeps
    // red 0.
    for (int index : {-1, 3, 100})
        edit->SetEditColors(CEditWidget::EditColors(index), Color(1, 2, 3, 4));
    edit->SetEditColors(CEditWidget::EditColorSelection, Color(9, 9, 9, 9));
    EXPECT_EQ(edit->GetEditColor(CEditWidget::EditColorText).Red, 255);
    EXPECT_EQ(edit->GetEditColor(CEditWidget::EditColorSelectedText).Red, 0);
    EXPECT_EQ(edit->GetEditColor(CEditWidget::EditColorSelection).Red, 9);
}

TEST_F(EditTest, AClickFocusesAndPlacesTheCaretAndADragSelects)
{
    EditWidgetPtr edit = Make("text=\"abcdef\"");
    EXPECT_TRUE(edit->GetCaretImage()->HasFlag(CBaseWidget::FlagHidden));
    // Letters are 15 wide after the 2-pixel inset: x = 2 + 15 * 2 + 10 is in the right half of "c".
    EXPECT_TRUE(edit->OnMouseDown(Vector<int>(42, 10), CBaseWidget::LeftButton, 0, false));
    EXPECT_TRUE(edit->IsFocused());
    EXPECT_FALSE(edit->GetCaretImage()->HasFlag(CBaseWidget::FlagHidden));
    // The "c" spans 32 to 47, and a click right of its middle puts the caret behind it.
    EXPECT_EQ(edit->GetCaret(), 3);
    // (80 - 2) / 15 is 5.2, the left half of "f", so the caret goes before that letter and the
    // drag covers "de".
    edit->OnMouseMove(Vector<int>(80, 10), 0, false);
    edit->OnMouseUp(Vector<int>(80, 10), CBaseWidget::LeftButton, 0, false);
    EXPECT_EQ(edit->GetSelectionStart(), 3);
    EXPECT_EQ(edit->GetSelectionEnd(), 5);
    EXPECT_EQ(m_Window->actions.front(), "got_focus");
    // Losing the focus hides the caret image and also empties the selection.
    m_Window->SetChildFocused(nullptr);
    EXPECT_TRUE(edit->GetCaretImage()->HasFlag(CBaseWidget::FlagHidden));
    EXPECT_EQ(edit->GetSelectionStart(), edit->GetSelectionEnd());
}
} // namespace

namespace
{
TEST_F(EditTest, MultiLineCaretUpDownAndClicksBelowTheText)
{
    EditWidgetPtr edit = Make("multiline=\"true\" width=\"300\" height=\"120\"");
    Type(*edit, L"abc");
    Key(*edit, BW_RETURN);
    EXPECT_EQ(edit->GetText(), L"abc\n");
    // After the trailing newline the caret sits at the start of the empty last line.
    const float lineTwo = edit->GetCaretImage()->GetOffset().Y;
    // Position 1 lies in the first line, so the caret image must stand higher than it did after
    // the newline.
    edit->SetCaretPos(1, true);
    EXPECT_LT(edit->GetCaretImage()->GetOffset().Y, lineTwo);
    // Position 4 is behind the newline, at the end of the text. Up leads into the first line
    // without changing the text, and down leads back to 4.
    edit->SetCaretPos(4, true);
    Key(*edit, BW_UP);
    EXPECT_LT(edit->GetCaret(), 4);
    EXPECT_EQ(edit->GetText(), L"abc\n");
    Key(*edit, BW_DOWN);
    EXPECT_EQ(edit->GetCaret(), 4);
    // No character lies far below the last line.
    EXPECT_EQ(edit->GetCharIndexAt(Vector<int>(10, 110)), 0);
}

// A field that is hidden or disabled, or lies in a panel that is, loses the
// focus while it can still hear it, takes none and no typed characters, and
// is not focused as its window says; shown and enabled again it takes both.
TEST_F(EditTest, AFieldThatCannotBeSeenOrUsedTakesNoFocusAndNoKeys)
{
    const int hidden = CBaseWidget::FlagHidden, disabled = CBaseWidget::FlagDisabled;
    // Tells whether the flag is set after the field has the focus, or before it is asked for by a
    // call or by a click.
    enum When
    {
        AfterTheFocus,
        BeforeACall,
        BeforeAClick
    };
    const struct
    {
        const char* what;
        When when;
        bool panel;
        int flags;
        const char* text;
        // What the window must hear, in this order. Typing "he" gives one text_changed for each
        // letter, and the flag then brings lost_focus; a field that never got the focus sends
        // nothing.
        std::vector<std::string> actions;
    } cases[] = {
        {"a focused field hidden",
         AfterTheFocus,
         false,
         hidden,
         "he",
         {"got_focus", "text_changed", "text_changed", "lost_focus"}},
        {"a focused field disabled",
         AfterTheFocus,
         false,
         disabled,
         "he",
         {"got_focus", "text_changed", "text_changed", "lost_focus"}},
        {"a focused field's panel hidden",
         AfterTheFocus,
         true,
         hidden,
         "he",
         {"got_focus", "text_changed", "text_changed", "lost_focus"}},
        {"a focused field's panel disabled",
         AfterTheFocus,
         true,
         disabled,
         "he",
         {"got_focus", "text_changed", "text_changed", "lost_focus"}},
        {"a hidden field asked to focus", BeforeACall, false, hidden, "", {}},
        {"a disabled field asked to focus", BeforeACall, false, disabled, "", {}},
        {"a field in a hidden panel asked to focus", BeforeACall, true, hidden, "", {}},
        {"a hidden field clicked", BeforeAClick, false, hidden, "", {}},
        {"a field in a hidden panel clicked", BeforeAClick, true, hidden, "", {}},
    };
    // Typing goes to the window and not to the field, so characters arrive only if the window
    // passes them on to a focused widget.
    const auto typeIntoWindow = [this](const wchar_t* text)
    {
        for (; *text; ++text)
            m_Window->OnChar(*text, 0, 0, false);
    };
    for (const auto& c : cases)
    {
        m_Window->RemoveAllWidgets();
        const WidgetPtr panel(new CWidget(Identifier("panel"), 0, 0));
        // The panel covers the whole window, so the click at (5, 5) falls on it and on the field
        // inside.
        panel->SetSize(400, 200);
        m_Window->AddWidget(panel);
        const EditWidgetPtr edit = Make("", panel.get());
        // The flag goes either on the field itself or on the panel around it, which must have the
        // same effect on the field.
        CBaseWidget& flagged = c.panel ? static_cast<CBaseWidget&>(*panel) : *edit;
        m_Window->actions.clear();
        if (c.when == AfterTheFocus)
        {
            edit->SetChildFocused(edit.get());
            typeIntoWindow(L"he");
            flagged.AddFlags(c.flags);
        }
        else
        {
            flagged.AddFlags(c.flags);
            if (c.when == BeforeACall)
                edit->SetChildFocused(edit.get());
            else
                EXPECT_TRUE(m_Window->OnMouseDown(Vector<int>(5, 5), CBaseWidget::LeftButton, 0, false));
        }
        // These letters must be lost: a field that had the focus keeps "he", the others stay
        // empty.
        typeIntoWindow(L"llo");
        EXPECT_EQ(edit->GetText(), bw::misc::AnsiToWide(c.text)) << c.what;
        EXPECT_FALSE(edit->IsFocused()) << c.what;
        EXPECT_EQ(m_Window->GetFocusedWidget(), nullptr) << c.what;
        EXPECT_TRUE(edit->GetCaretImage()->HasFlag(CBaseWidget::FlagHidden)) << c.what;
        EXPECT_EQ(m_Window->actions, c.actions) << c.what;

        // Taking the flag away does not bring the focus back by itself here; the field is asked
        // again, and then the letters are added to what it had.
        flagged.RemFlags(c.flags);
        edit->SetChildFocused(edit.get());
        typeIntoWindow(L"llo");
        EXPECT_EQ(edit->GetText(), bw::misc::AnsiToWide(c.text) + L"llo") << c.what;
        EXPECT_TRUE(edit->IsFocused()) << c.what;
        EXPECT_EQ(m_Window->GetFocusedWidget(), edit.get()) << c.what;
    }
    m_Window->SetChildFocused(nullptr);
}
} // namespace
