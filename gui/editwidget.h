// A text entry field, one line or several: caret, selection by keys and
// mouse, a character filter, a length limit, an undo history of whole texts,
// the clipboard, and scroll bars that follow the caret. It tells its parent
// "text_changed", "got_focus" and "lost_focus".
#pragma once

#include "gui/imagewidget.h"
#include "gui/labelwidget.h"
#include "gui/scrollwidget.h"

#include <deque>
#include <string>

namespace bw
{
namespace gui
{
class CEditWidget : public CWidget
{
public:
    enum EditColors : int
    {
        EditColorText = 0,
        EditColorSelectedText = 1,
        EditColorSelection = 2,
        EditColorCount = 3
    };

    // Whole texts for undo and redo.
    class TextHistory
    {
    public:
        static const size_t Limit = 40;
        void Record(const std::wstring& text);
        // The text to apply, or null when there is nothing to undo or redo.
        const std::wstring* Undo();
        const std::wstring* Redo();
        size_t GetCount() const { return m_Entries.size(); }
        size_t GetPosition() const { return m_Position; }

    private:
        std::deque<std::wstring> m_Entries;
        size_t m_Position = 0;
    };

    CEditWidget();
    CEditWidget(const graphics::CImage& back, const graphics::CImage& caret, const std::wstring& text,
                misc::CLiveRef<const graphics::CFont> font, const misc::Insets<float>& textInsets,
                const Identifier& id, unsigned layer, int broadcastMask);
    ~CEditWidget() override;

    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnChar(int character, int modifiers, int keyData, bool broadcast) override;
    bool OnKeyDown(int key, int modifiers, int keyData, bool broadcast) override;
    bool OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) override;
    // Tells the parent "text_changed".
    virtual void OnTextChanged();

    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return m_Text; }
    void SelectText(int a, int b);
    int GetSelectionStart() const { return m_SelStart; }
    int GetSelectionEnd() const { return m_SelEnd; }
    int GetCaret() const { return m_Caret; }
    void SetEditColors(EditColors index, const Color& color);
    const Color& GetEditColor(int index) const { return m_Colors[index]; }
    void SetTextJustification(JustificationH justification);
    void SetMaxChars(unsigned max) { m_MaxChars = max; }
    bool IsMultiline() const { return m_Multiline; }
    const ImageWidgetPtr& GetCaretImage() const { return m_CaretImage; }
    const ScrollWidgetPtr& GetHorizontalScroll() const { return m_HorzScroll; }
    const ScrollWidgetPtr& GetVerticalScroll() const { return m_VertScroll; }
    const TextHistory& GetHistory() const { return m_History; }

    static void SetForbiddenChars(const std::wstring& chars);
    static void EnableClipboard(bool enable);

    // The rectangle in widget coordinates that every measurement uses.
    misc::Rect<int> GetTextRect() const;
    unsigned GetTextFlags() const { return m_HorzFlags | m_VertFlags; }
    void SetCaretPos(int position, bool scroll);
    int GetCharIndexAt(const misc::Vector<int>& point) const;

protected:
    void SetFocused(bool focused) override;

private:
    bool HasSelection() const { return m_SelStart < m_SelEnd; }
    // With a selection: the caret to its start, the selected text erased.
    void EraseSelection();
    void ApplyText();
    void MoveSelection(int caret, bool shift, bool anchor);
    misc::Rect<int> CharBox(int index, const std::wstring& text) const;
    misc::Rect<int> ReferenceBox(bool* beforeCaret) const;
    void ScrollToBox(const misc::Rect<int>& box);
    bool MoveCaretByKey(int key, int& caret) const;
    bool ClipboardKey(int key);
    bool DeleteKey(bool control);
    bool BackKey(bool control);
    void Paste();
    void SizeToText();
    void AddScrolls(const core::CSettingsGroup& element, const core::CSettingsGroup& look,
                    const core::CSettingsGroup& templates);

    TextHistory m_History;
    const graphics::CFont* Font() const { return m_Font.Get(); }
    misc::CLiveRef<const graphics::CFont> m_Font;
    std::wstring m_Text;
    unsigned m_HorzFlags;
    unsigned m_VertFlags;
    misc::Insets<float> m_TextInsets;
    unsigned m_MaxChars;
    Color m_Colors[EditColorCount];
    ImageWidgetPtr m_BackImage;
    ImageWidgetPtr m_CaretImage;
    ScrollWidgetPtr m_HorzScroll;
    ScrollWidgetPtr m_VertScroll;
    bool m_Multiline;
    int m_Caret;
    int m_SelStart;
    int m_SelEnd;
    bool m_Selecting;
};
typedef boost::intrusive_ptr<CEditWidget> EditWidgetPtr;
} // namespace gui
} // namespace bw
