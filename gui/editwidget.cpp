/*
 * Edits a text with a caret, a selection and an undo history. Key, character and mouse events
 * change the text or move the caret; edits then pass through ApplyText(), which trims, records,
 * re-places the caret, notifies the parent and refits the scroll bars. Positions lie between
 * characters, from 0 to the text's size, and the selection runs from m_SelStart up to, but not
 * including, m_SelEnd. Measuring, hit testing and drawing share the rectangle from GetTextRect(),
 * so scrolling is a shift of that rectangle. The forbidden characters, the clipboard switch and
 * the measuring renderer are common to all edit widgets.
 */
#include "gui/editwidget.h"

#include "core/numbers.h"
#include "core/settings.h"
#include "core/textconvert.h"
#include "core/textutils.h"
#include "graphics/font.h"
#include "graphics/fontmanager.h"
#include "graphics/renderer.h"
#include "graphics/textrender.h"
#include "gui/attributes.h"
#include "gui/clipboard.h"
#include "gui/cursor.h"
#include "gui/keycodes.h"

#include <algorithm>
#include <cwctype>
#include <locale>

namespace bw
{
namespace gui
{
using misc::Rect;
using misc::Vector;

namespace
{
const wchar_t Newline = L'\n';
const int KeyA = 65, KeyC = 67, KeyV = 86, KeyX = 88, KeyY = 89, KeyZ = 90;

std::wstring& ForbiddenChars()
{
    static std::wstring chars;
    return chars;
}

bool& ClipboardEnabled()
{
    static bool enabled = true;
    return enabled;
}

graphics::CTextRender& Measure()
{
    static graphics::CTextRender render;
    return render;
}

// The user's default locale, or the classic one where it cannot be made.
const std::locale& UserLocale()
{
    // The constructor for the user's locale throws when the system does not know that locale,
    // hence the fallback. The result is made once, on the first call, and kept.
    static const std::locale locale = []
    {
        try
        {
            return std::locale("");
        }
        catch (const std::exception&)
        {
            return std::locale::classic();
        }
    }();
    return locale;
}

bool IsWordBreak(wchar_t c, const std::locale& locale)
{
    // Punctuation ends a word as a space does, so with the classic locale Ctrl+Backspace after
    // "a.b" removes ".b" only.
    return c == L' ' || std::ispunct(c, locale);
}

int Clamp(int value, int low, int high)
{
    return std::min(high, std::max(low, value));
}
} // namespace

// m_Position counts the entries up to and including the text on show, so m_Entries[m_Position - 1]
// is the current state and everything from m_Position on can be redone. Undo and Redo come back
// here through ApplyText() with exactly that text, and the first test lets them pass without
// losing the entries still to be redone.
void CEditWidget::TextHistory::Record(const std::wstring& text)
{
    if (!m_Entries.empty() && m_Position > 0 && m_Entries[m_Position - 1] == text)
        return;
    if (m_Entries.size() > Limit)
    {
        // The oldest entry goes, and the position moves down with it so that it still refers to
        // the same text.
        m_Entries.pop_front();
        if (m_Position > 0)
            --m_Position;
    }
    // A new text drops what could have been redone: with a, ab, abc and position 2, recording abX
    // leaves a, ab, abX and position 3.
    m_Entries.erase(m_Entries.begin() + std::min(m_Position, m_Entries.size()), m_Entries.end());
    m_Entries.push_back(text);
    m_Position = m_Entries.size();
}

const std::wstring* CEditWidget::TextHistory::Undo()
{
    // Position 1 is the oldest state, with nothing before it. With a, ab, abc and position 3 the
    // call returns ab and leaves position 2. The pointer refers into the history, so the caller
    // copies the text before recording again.
    if (m_Entries.empty() || m_Position <= 1)
        return nullptr;
    --m_Position;
    return &m_Entries[m_Position - 1];
}

const std::wstring* CEditWidget::TextHistory::Redo()
{
    if (m_Entries.empty() || m_Position >= m_Entries.size())
        return nullptr;
    // The entry at the position is the next state: from position 2 of a, ab, abc this returns abc
    // and moves to 3.
    return &m_Entries[m_Position++];
}

void CEditWidget::SetForbiddenChars(const std::wstring& chars)
{
    ForbiddenChars() = chars;
}

void CEditWidget::EnableClipboard(bool enable)
{
    ClipboardEnabled() = enable;
}

CEditWidget::CEditWidget()
    : CEditWidget(graphics::CImage(), graphics::CImage(), std::wstring(), nullptr, misc::Insets<float>(),
                  Identifier(), 0, 0)
{
}

// Works without a font too: the size is then that of the background image. The mask adds broadcast
// mouse moves and releases, which OnMouseMove and OnMouseUp use to extend and to end a selection
// by dragging.
CEditWidget::CEditWidget(const graphics::CImage& back, const graphics::CImage& caret,
                         const std::wstring& text, misc::CLiveRef<const graphics::CFont> font,
                         const misc::Insets<float>& textInsets, const Identifier& id, unsigned layer,
                         int broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp), m_Font(font),
      m_Text(text), m_HorzFlags(graphics::TextAlignLeft), m_VertFlags(graphics::TextAlignCenterV),
      m_TextInsets(textInsets),
      m_MaxChars(0), m_Colors{Color(), Color(64, 64, 64, 255), Color(192, 192, 192, 255)},
      m_BackImage(new CImageWidget(back, Identifier(), 0, 0)),
      m_CaretImage(new CImageWidget(caret, Identifier(), 0, 0)), m_Multiline(false), m_Caret(0),
      m_SelStart(0), m_SelEnd(0), m_Selecting(false)
{
    Vector<float> size = m_BackImage->GetSize();
    if (Font())
        size = Vector<float>(
            std::max(size.X, Font()->GetStringWidth(m_Text) + m_TextInsets.Left + m_TextInsets.Right),
            std::max(size.Y, Font()->PixHeight + m_TextInsets.Top + m_TextInsets.Bottom));
    m_BackImage->GetImage().SetFlags(m_BackImage->GetImage().GetFlags() | graphics::CImage::FlagBoxImage |
                                     graphics::CImage::FlagIntDest);
    // The background has no size of its own and is anchored on all sides before the widget gets
    // its size, so that it grows along with it.
    m_BackImage->SetSize(0, 0);
    m_BackImage->SetAnchors(AnchorAll);
    AddWidget(m_BackImage);
    CBaseWidget::SetSize(size.X, size.Y);
    AddWidget(m_CaretImage);
    SetCaretPos(0, true);
    m_CaretImage->AddFlags(FlagHidden);
}

CEditWidget::~CEditWidget() = default;

// The rectangle the text is laid out in. Scrolling moves its origin but not its size, which is the
// visible page: a width of 200, insets of 4, a vertical bar of 16 and a horizontal scroll value of
// 30 give X -26 and width 176.
Rect<int> CEditWidget::GetTextRect() const
{
    const float hValue = m_HorzScroll ? m_HorzScroll->GetValue() : 0;
    const float vValue = m_VertScroll ? m_VertScroll->GetValue() : 0;
    const float vWidth = m_VertScroll ? m_VertScroll->GetSize().X : 0;
    const float hHeight = m_HorzScroll ? m_HorzScroll->GetSize().Y : 0;
    const Vector<float>& size = GetSize();
    const misc::Insets<float>& in = m_TextInsets;
    return Rect<int>(misc::SaturateToInt(in.Left - hValue), misc::SaturateToInt(in.Top - vValue),
                     misc::SaturateToInt(size.X - in.Right - in.Left - vWidth),
                     misc::SaturateToInt(size.Y - in.Bottom - in.Top - hHeight));
}

Rect<int> CEditWidget::CharBox(int index, const std::wstring& text) const
{
    const Rect<int> rect = GetTextRect();
    Rect<int> box(rect.X, rect.Y, 0, 0);
    Measure().CalcCharPos(Font(), text.c_str(), &rect, GetTextFlags(), 0, unsigned(index), &box);
    return box;
}

// The box of the character the caret is drawn against; beforeCaret tells
// whether that is the character before the caret.
Rect<int> CEditWidget::ReferenceBox(bool* beforeCaret) const
{
    if (m_Caret == 0)
    {
        *beforeCaret = false;
        return CharBox(0, m_Text);
    }
    // After a newline the caret belongs at the start of the next line, so the character that
    // follows is measured. At the end of the text there is none, so a newline is appended to a
    // copy: for "ab" plus newline and caret 3, index 3 of the longer text is measured.
    if (m_Text[m_Caret - 1] == Newline)
    {
        *beforeCaret = false;
        if (m_Caret == int(m_Text.size()))
            return CharBox(m_Caret, m_Text + Newline);
        return CharBox(m_Caret, m_Text);
    }
    *beforeCaret = true;
    return CharBox(m_Caret - 1, m_Text);
}

void CEditWidget::ScrollToBox(const Rect<int>& box)
{
    const Rect<int> rect = GetTextRect();
    const struct
    {
        CScrollWidget* scroll;
        int start, length, extent;
    } axes[] = {{m_HorzScroll.get(), box.X, box.Width, rect.Width},
                {m_VertScroll.get(), box.Y, box.Height, rect.Height}};
    for (const auto& axis : axes)
    {
        if (!axis.scroll)
            continue;
        // Scrolls by just as much as the box sticks out. With a value of 40, a start of -10 gives
        // 30; a start of 90 and a length of 8 in an extent of 80 give 58. At caret 0 the bar goes
        // all the way back, which brings the very beginning into view.
        if (m_Caret == 0)
            axis.scroll->SetValue(0);
        else if (axis.start < 0)
            axis.scroll->SetValue(axis.scroll->GetValue() + axis.start);
        else if (axis.start + axis.length > axis.extent)
            axis.scroll->SetValue(axis.scroll->GetValue() + axis.start + axis.length - axis.extent);
    }
}

// Clamps the position, so callers may pass -1 or one past the end, and puts the caret image beside
// its reference box, centred on the edge. It leaves the selection alone; callers that need both
// use SelectText() or MoveSelection().
void CEditWidget::SetCaretPos(int position, bool scroll)
{
    m_Caret = Clamp(position, 0, int(m_Text.size()));
    const Vector<float>& caret = m_CaretImage->GetSize();
    if (!Font())
    {
        m_CaretImage->SetOffset(0, 0);
        return;
    }
    if (m_Text.empty())
    {
        // An empty text has no character to measure, so a space stands in to give the line's
        // position and height.
        const Rect<int> box = CharBox(0, L" ");
        m_CaretImage->SetOffset(box.X - caret.X * 0.5f, box.Y + box.Height / 2 - caret.Y * 0.5f);
        return;
    }
    bool beforeCaret = false;
    Rect<int> box = ReferenceBox(&beforeCaret);
    if (scroll)
    {
        ScrollToBox(box);
        // Scrolling has shifted the text rectangle, so the box from before is out of date and is
        // measured again.
        box = ReferenceBox(&beforeCaret);
    }
    // The caret goes to the right edge of the character before it, or to the left edge of the one
    // after it.
    const int advance = beforeCaret ? box.Width : 0;
    m_CaretImage->SetOffset(box.X + advance - caret.X * 0.5f, box.Y + box.Height / 2 - caret.Y * 0.5f);
}

int CEditWidget::GetCharIndexAt(const Vector<int>& point) const
{
    if (!Font())
        return 0;
    using misc::SaturateToInt;
    const int hValue = m_HorzScroll ? SaturateToInt(m_HorzScroll->GetValue()) : 0;
    const int vValue = m_VertScroll ? SaturateToInt(m_VertScroll->GetValue()) : 0;
    // From widget coordinates to a place within the text: a point at X 10 with an inset of 4 and a
    // scroll value of 30 becomes 36. The saturating calls keep extreme coordinates from
    // overflowing an int.
    const Vector<int> at(
        misc::SaturatedAdd(misc::SaturatedSub(point.X, SaturateToInt(m_TextInsets.Left)), hValue),
        misc::SaturatedAdd(misc::SaturatedSub(point.Y, SaturateToInt(m_TextInsets.Top)), vValue));
    const Rect<int> rect = GetTextRect();
    int index = -1;
    bool left = false, upper = false;
    Measure().HitTest(Font(), m_Text.c_str(), &rect, GetTextFlags(), 0, &at, false, &index, &left, &upper);
    // Nothing was hit, as in an empty text, so the caret goes to the start.
    if (index < 0)
        return 0;
    // A hit on the left of a character puts the caret before it, otherwise after it. A newline
    // always counts as before, or a click at the end of a line would put the caret on the next
    // one.
    if (left || (m_Multiline && m_Text[index] == Newline))
        return index;
    return index + 1;
}

void CEditWidget::SetText(const std::wstring& text)
{
    m_Text = text;
    if (m_MaxChars != 0 && m_Text.size() > m_MaxChars)
        m_Text.resize(m_MaxChars);
    // ApplyText() records again, which does nothing because the text is the same. The caret is
    // moved here because ApplyText() only clamps it.
    m_History.Record(m_Text);
    SetCaretPos(int(m_Text.size()), true);
    ApplyText();
}

// The common end of an edit, to be called once m_Text has changed. The text is cut to m_MaxChars,
// where 0 means no limit, before it is recorded, so the history gets no text over the limit. The
// caret is placed again because the text may now be shorter: an undo from "hello" to "he" brings
// caret 5 back to 2.
void CEditWidget::ApplyText()
{
    if (m_MaxChars != 0 && m_Text.size() > m_MaxChars)
        m_Text.resize(m_MaxChars);
    m_History.Record(m_Text);
    SetCaretPos(m_Caret, true);
    OnTextChanged();
    if (!Font() || (!m_HorzScroll && !m_VertScroll))
        return;
    const Rect<int> rect = GetTextRect();
    Vector<int> size;
    Measure().CalcTextSize(Font(), m_Text.c_str(), &rect, GetTextFlags(), 0, &size);
    const struct
    {
        CScrollWidget* scroll;
        int text, page;
    } axes[] = {{m_HorzScroll.get(), size.X, rect.Width}, {m_VertScroll.get(), size.Y, rect.Height}};
    for (const auto& axis : axes)
    {
        if (!axis.scroll)
            continue;
        // The value is put back after the new maximum and page size are set, so an edit does not
        // by itself change the scroll position.
        const float kept = axis.scroll->GetValue();
        axis.scroll->SetMaxValue(float(axis.text));
        axis.scroll->SetPageSize(float(axis.page));
        axis.scroll->SetValue(kept);
    }
}

void CEditWidget::OnTextChanged()
{
    SendAction("text_changed");
}

// Takes the ends in either order and clamps them. The caret must lie at one end, because
// MoveSelection() and the anchor tests tell by it which end moves; a caret elsewhere goes to the
// end of the selection.
void CEditWidget::SelectText(int a, int b)
{
    a = Clamp(a, 0, int(m_Text.size()));
    b = Clamp(b, 0, int(m_Text.size()));
    m_SelStart = std::min(a, b);
    m_SelEnd = std::max(a, b);
    if (m_Caret != m_SelStart && m_Caret != m_SelEnd)
        SetCaretPos(m_SelEnd, true);
}

void CEditWidget::SetEditColors(EditColors index, const Color& color)
{
    if (index >= 0 && index < EditColorCount)
        m_Colors[index] = color;
}

void CEditWidget::SetTextJustification(JustificationH justification)
{
    static const unsigned flags[] = {graphics::TextAlignLeft, graphics::TextAlignCenterH,
                                     graphics::TextAlignRight};
    // -1, 0 and 1 select left, centre and right through indices 0, 1 and 2; other values change
    // nothing.
    if (justification >= -1 && justification <= 1)
        m_HorzFlags = flags[justification + 1];
}

// Removes the selected text and leaves the caret where it began. It does not record or notify:
// callers follow with ApplyText().
void CEditWidget::EraseSelection()
{
    if (!HasSelection())
        return;
    if (m_Caret == m_SelEnd)
        SetCaretPos(m_SelStart, true);
    m_Text.erase(size_t(m_SelStart), size_t(m_SelEnd - m_SelStart));
    m_SelEnd = m_SelStart;
    SetCaretPos(m_SelStart, true);
}

bool CEditWidget::OnChar(int character, int modifiers, int keyData, bool broadcast)
{
    CWidget::OnChar(character, modifiers, keyData, broadcast);
    const wchar_t c = wchar_t(character);
    // Letters and digits are judged by the user's locale. A character must also have a glyph in
    // the font, if there is one, and not be forbidden; a newline needs a multiline field.
    const bool accepted = c == L' ' || c == Newline || std::isalnum(c, UserLocale());
    if (!accepted || ForbiddenChars().find(c) != std::wstring::npos || (c == Newline && !m_Multiline) ||
        (Font() && c != Newline && !Font()->FindGlyph(uint16_t(c))))
        return false;
    // The selection goes before the length is checked, so typing over selected text works in a
    // full field: with a limit of 5 and two of "hello" selected, three characters remain and the
    // new one fits.
    EraseSelection();
    if (m_MaxChars != 0 && m_Text.size() >= m_MaxChars)
        return false;
    m_Text.insert(size_t(m_Caret), 1, c);
    // Moves the caret behind the new character and leaves an empty selection there.
    SelectText(m_Caret + 1, m_Caret + 1);
    ApplyText();
    SetCaretPos(m_Caret, true);
    return true;
}

// Without shift the selection collapses at the new caret. With shift one end stays: anchor says
// that the caret was at the start, so the end is kept. From 3 to 6 with the caret at 3, moving to
// 2 selects 2 to 6, and moving to 8 selects 6 to 8. The caller must work out anchor before the
// caret moves.
void CEditWidget::MoveSelection(int caret, bool shift, bool anchor)
{
    SetCaretPos(caret, true);
    if (!shift)
        SelectText(m_Caret, m_Caret);
    else if (anchor)
        SelectText(m_Caret, m_SelEnd);
    else
        SelectText(m_SelStart, m_Caret);
}

// Only computes where a key would take the caret; false means that the key does not move it. The
// result may be out of range, since SetCaretPos() clamps it.
bool CEditWidget::MoveCaretByKey(int key, int& caret) const
{
    const int length = int(m_Text.size());
    switch (key)
    {
    case BW_LEFT:
        caret = m_Caret - 1;
        return true;
    case BW_RIGHT:
        caret = m_Caret + 1;
        return true;
    case BW_PGUP:
        caret = 0;
        return true;
    case BW_PGDOWN:
        caret = length;
        return true;
    case BW_HOME:
        if (m_Text.empty())
            return false;
        caret = 0;
        // Looks back for the newline that ends the previous line: in "ab", newline, "cd" with
        // caret 5 it is found at 2, which gives 3.
        for (int i = m_Caret - 1; i >= 1; --i)
            if (m_Text[i] == Newline)
            {
                caret = i + 1;
                break;
            }
        return true;
    case BW_END:
    {
        if (m_Text.empty())
            return false;
        // The search starts at the caret itself, so a caret already in front of a newline stays
        // there.
        const size_t next = m_Text.find(Newline, size_t(m_Caret));
        caret = next == std::wstring::npos ? length : int(next);
        return true;
    }
    case BW_UP:
    case BW_DOWN:
    {
        if (!Font())
            return false;
        bool beforeCaret = false;
        const Rect<int> box = ReferenceBox(&beforeCaret);
        const int half = Font()->PixHeight / 2;
        Vector<int> point(box.X + box.Width / 2, box.Y - half - Font()->LineSpacing);
        if (key == BW_DOWN)
        {
            // On the last line there is nothing below, so down goes to the end of the text.
            if (!m_Text.empty() && CharBox(length - 1, m_Text).Y == box.Y)
            {
                caret = length;
                return true;
            }
            point.Y = box.Y + half + Font()->LineSpacing + Font()->PixHeight;
        }
        const Rect<int> rect = GetTextRect();
        caret = GetCharIndexAt(Vector<int>(
            misc::SaturatedAdd(misc::SaturatedSub(point.X, rect.X), misc::SaturateToInt(m_TextInsets.Left)),
            misc::SaturatedAdd(misc::SaturatedSub(point.Y, rect.Y), misc::SaturateToInt(m_TextInsets.Top))));
        return true;
    }
    default:
        return false;
    }
}

// Removes the selection, or else the character after the caret. The key counts as handled even at
// the end of the text, where nothing changes.
bool CEditWidget::DeleteKey(bool control)
{
    if (HasSelection())
    {
        EraseSelection();
        SelectText(m_Caret, m_Caret);
        ApplyText();
        return true;
    }
    if (m_Caret >= int(m_Text.size()))
        return true;
    size_t end = size_t(m_Caret) + 1;
    if (control)
    {
        // Stops in front of the next word break, which stays: in "one two" with caret 0 this
        // leaves " two". The character at the caret goes in any case, even if it is a break
        // itself.
        while (end < m_Text.size() && !IsWordBreak(m_Text[end], std::locale()))
            ++end;
    }
    m_Text.erase(size_t(m_Caret), end - size_t(m_Caret));
    ApplyText();
    return true;
}

bool CEditWidget::BackKey(bool control)
{
    if (HasSelection())
    {
        EraseSelection();
        SelectText(m_Caret, m_Caret);
        ApplyText();
        return true;
    }
    if (m_Caret == 0 || m_Text.empty())
        return true;
    int from = m_Caret - 1;
    if (control)
    {
        // Stops on the word break, which is removed as well: in "one two" with caret 7 from ends
        // at 3 and "one" is left.
        while (from > 0 && !IsWordBreak(m_Text[from], UserLocale()))
            --from;
    }
    m_Text.erase(size_t(from), size_t(m_Caret - from));
    // The caret has to be moved back by hand, as ApplyText() keeps it wherever it still fits the
    // text.
    m_SelStart = m_SelEnd = from;
    SetCaretPos(from, true);
    ApplyText();
    return true;
}

void CEditWidget::Paste()
{
    std::wstring pasted;
    if (!ReadWindowsClipboardAsText(pasted))
        return;
    if (HasSelection())
    {
        // The caret goes to the start of the selection, which is where the pasted text will begin.
        if (m_Caret == m_SelEnd)
            SetCaretPos(m_SelStart, true);
        m_Text.replace(size_t(m_SelStart), size_t(m_SelEnd - m_SelStart), pasted);
    }
    else if (m_MaxChars == 0 || m_Text.size() < m_MaxChars)
        m_Text.insert(size_t(m_Caret), pasted);
    else
        pasted.clear();
    m_SelStart = m_SelEnd = m_Caret;
    // The trimming happens while the caret is still in front of the pasted text; the move behind
    // it is then clamped to what is left. With a limit of 5, pasting "XYZ" at the end of "abcd"
    // gives "abcdX", and caret 7 becomes 5.
    ApplyText();
    SetCaretPos(m_Caret + int(pasted.size()), true);
    m_SelStart = m_SelEnd = m_Caret;
}

bool CEditWidget::ClipboardKey(int key)
{
    // substr throws if the start lies past the end of the text, so edits must keep the selection
    // in range.
    const std::wstring selected = m_Text.substr(size_t(m_SelStart), size_t(m_SelEnd - m_SelStart));
    switch (key)
    {
    case KeyC:
        // Without a selection, copy and cut take the whole text.
        WriteWindowsClipboardAsText(HasSelection() ? selected : m_Text);
        return true;
    case KeyV:
        Paste();
        return true;
    case KeyX:
        if (HasSelection())
        {
            WriteWindowsClipboardAsText(selected);
            EraseSelection();
        }
        else
        {
            WriteWindowsClipboardAsText(m_Text);
            m_Text.clear();
            m_Caret = m_SelStart = m_SelEnd = 0;
        }
        ApplyText();
        return true;
    default:
        return false;
    }
}

bool CEditWidget::OnKeyDown(int key, int modifiers, int keyData, bool broadcast)
{
    CWidget::OnKeyDown(key, modifiers, keyData, broadcast);
    const bool shift = (modifiers & ShiftPressed) != 0, control = (modifiers & ControlPressed) != 0;
    // Taken before any key moves the caret. With an empty selection both ends are the same, so
    // either answer works.
    const bool anchor = m_Caret == m_SelStart;
    if (key == BW_LEFT || key == BW_RIGHT || key == BW_UP || key == BW_DOWN)
        if (!HasSelection())
            m_SelStart = m_SelEnd = m_Caret;
    int caret = m_Caret;
    // Movement keys come first. Home and End get past this only when the text is empty, and are
    // then reported as not handled.
    if (MoveCaretByKey(key, caret))
    {
        MoveSelection(caret, shift, anchor);
        return true;
    }
    switch (key)
    {
    case BW_HOME:
    case BW_END:
        return false;
    case BW_DELETE:
        return DeleteKey(control);
    case BW_BACK:
        return BackKey(control);
    case BW_RETURN:
        if (m_Multiline)
            OnChar(Newline, modifiers, keyData, false);
        else if (CBaseWidget* parent = GetParentWidget())
            parent->SetChildFocused(this);
        return true;
    default:
        break;
    }
    if (!control)
        return false;
    // The clipboard keys are tried before the rest; ClipboardKey() returns false for A, Z and Y,
    // which go on to the switch below.
    if (ClipboardEnabled() && ClipboardKey(key))
        return true;
    const std::wstring* text = nullptr;
    switch (key)
    {
    case KeyA:
        m_SelStart = 0;
        m_SelEnd = int(m_Text.size());
        SetCaretPos(m_SelEnd, true);
        return true;
    case KeyZ:
        text = m_History.Undo();
        break;
    case KeyY:
        text = m_History.Redo();
        break;
    default:
        return false;
    }
    if (text)
    {
        // Copied before ApplyText(), whose recording finds the same text at the current position
        // and so leaves the history as it is.
        m_Text = *text;
        m_SelStart = m_SelEnd = Clamp(m_Caret, 0, int(m_Text.size()));
        ApplyText();
    }
    return true;
}

bool CEditWidget::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    if (CWidget::OnMouseDown(point, button, modifiers, broadcast))
        return true;
    if (!IsFocused())
        if (CBaseWidget* parent = GetParentWidget())
            parent->SetChildFocused(this);
    // From here until the button is released, or the focus is lost, OnMouseMove extends the
    // selection.
    m_Selecting = true;
    if (!HasSelection())
        m_SelStart = m_SelEnd = m_Caret;
    const bool anchor = m_Caret == m_SelStart;
    MoveSelection(GetCharIndexAt(point), (modifiers & ShiftPressed) != 0, anchor);
    return true;
}

bool CEditWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    if (CWidget::OnMouseMove(point, modifiers, broadcast))
        return true;
    // Only a move sent to this widget directly sets the text cursor, while broadcast ones can
    // still extend the selection below.
    if (!broadcast)
        CCursor::Instance()->SetCursor(CCursor::CursorText);
    if (m_Selecting)
    {
        const bool anchor = m_Caret == m_SelStart;
        MoveSelection(GetCharIndexAt(point), true, anchor);
    }
    return false;
}

bool CEditWidget::OnMouseUp(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    if (CWidget::OnMouseUp(point, button, modifiers, broadcast))
        return true;
    m_Selecting = false;
    return false;
}

void CEditWidget::SetFocused(bool focused)
{
    CWidget::SetFocused(focused);
    if (focused)
        m_CaretImage->RemFlags(FlagHidden);
    else
    {
        m_CaretImage->AddFlags(FlagHidden);
        m_Selecting = false;
        // Losing the focus collapses the selection at the caret.
        SelectText(m_Caret, m_Caret);
    }
    SendAction(focused ? "got_focus" : "lost_focus");
}

void CEditWidget::OnChildAction(const char* action, CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    // When a bar is scrolled the caret image has to follow the text. Passing false matters: with
    // true the view would jump back to the caret and the user could not scroll away from it.
    if (action && misc::EqualsIgnoringCase(action, "value_changed") && sender &&
        (sender == m_HorzScroll.get() || sender == m_VertScroll.get()))
        SetCaretPos(m_Caret, false);
}

void CEditWidget::DoDraw(graphics::CRenderer* renderer)
{
    if (!Font())
        return;
    const Vector<float>& size = GetSize();
    // The children are clipped to the whole widget, then the text to the area inside the insets
    // and scroll bars, so scrolled text does not run over the border.
    renderer->SetClipPoly(misc::Poly4FromRect(Rect<float>(0, 0, size.X, size.Y)));
    CWidget::DoDraw(renderer);
    const misc::Insets<float>& in = m_TextInsets;
    const float vWidth = m_VertScroll ? m_VertScroll->GetSize().X : 0;
    const float hHeight = m_HorzScroll ? m_HorzScroll->GetSize().Y : 0;
    renderer->SetClipPoly(misc::Poly4FromRect(Rect<float>(
        in.Left, in.Top, size.X - in.Left - in.Right - vWidth, size.Y - in.Top - in.Bottom - hHeight)));
    const bool selection = IsFocused() && HasSelection();
    renderer->RenderText(Font(), m_Text, GetTextRect(), GetTextFlags(), 0, m_Colors[EditColorText],
                         Color(0, 0, 0, 0), m_Colors[EditColorSelectedText], m_Colors[EditColorSelection],
                         selection ? m_SelStart : -1, selection ? m_SelEnd - 1 : -1);
}

// Grows the widget to hold its background and one line of text with insets, but never shrinks it:
// text 100 wide with insets of 4 widens a field of 80 to 108.
void CEditWidget::SizeToText()
{
    Vector<float> size(std::max(GetSize().X, m_BackImage->GetSize().X),
                       std::max(GetSize().Y, m_BackImage->GetSize().Y));
    if (Font())
        size = Vector<float>(
            std::max(size.X, Font()->GetStringWidth(m_Text) + m_TextInsets.Left + m_TextInsets.Right),
            std::max(size.Y, Font()->PixHeight + m_TextInsets.Top + m_TextInsets.Bottom));
    SetSize(size.X, size.Y);
}

void CEditWidget::AddScrolls(const core::CSettingsGroup& element, const core::CSettingsGroup& look,
                             const core::CSettingsGroup& templates)
{
    const struct
    {
        ScrollWidgetPtr& scroll;
        const char* attribute;
        const char* child;
        int anchors;
    } scrolls[] = {
        {m_HorzScroll, "horz_scroll", "horizontal_scroll", AnchorLeft | AnchorRight | AnchorBottom},
        {m_VertScroll, "vert_scroll", "vertical_scroll", AnchorRight | AnchorTop | AnchorBottom}};
    // Both bars are made before either is placed, because the length of each depends on the
    // thickness of the other.
    for (const auto& s : scrolls)
    {
        if (element.GetValue(s.attribute) != "true")
            continue;
        if (s.scroll)
            RemoveWidget(s.scroll);
        s.scroll.reset(new CScrollWidget());
        s.scroll->Load(look.GetChild(Identifier(s.child)), templates);
        s.scroll->SetValue(0);
        s.scroll->SetButtonValue(20);
        s.scroll->SetAnchors(s.anchors);
    }
    const Vector<float>& size = GetSize();
    const float vWidth = m_VertScroll ? m_VertScroll->GetSize().X : 0;
    const float hHeight = m_HorzScroll ? m_HorzScroll->GetSize().Y : 0;
    if (m_HorzScroll)
    {
        m_HorzScroll->SetOffset(0, size.Y - hHeight);
        m_HorzScroll->SetSize(size.X - vWidth, hHeight);
        AddWidget(m_HorzScroll);
    }
    if (m_VertScroll)
    {
        m_VertScroll->SetOffset(size.X - vWidth, 0);
        m_VertScroll->SetSize(vWidth, size.Y - hHeight);
        AddWidget(m_VertScroll);
    }
}

void CEditWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    CWidget::Load(element, templates);
    const core::CSettingsGroup& look = FindTemplate(templates, "edit_template", element);
    m_Font = core::CFontManager::Instance()->GetItem(look.GetValue("font").c_str());
    // Assigned directly rather than through SetText(), so loading a text does not send
    // "text_changed".
    m_Text = misc::AnsiToWide(element.GetValue("text"));
    if (element.IsValue("max_chars"))
    {
        m_MaxChars = 0;
        ReadUnsignedAttribute(element, "max_chars", m_MaxChars);
    }
    ReadBoolAttribute(element, "multiline", m_Multiline);
    m_VertFlags = m_Multiline ? graphics::TextAlignTop : graphics::TextAlignCenterV;
    static const struct
    {
        const char* text;
        unsigned flag;
    } justifications[] = {{"left", graphics::TextAlignLeft},
                          {"right", graphics::TextAlignRight},
                          {"center", graphics::TextAlignCenterH}};
    for (const auto& j : justifications)
        if (look.GetValue("justification") == j.text)
            m_HorzFlags = j.flag;
    static const char* const colors[EditColorCount] = {"color_text", "color_selected_text",
                                                       "color_selection"};
    for (int i = 0; i < EditColorCount; ++i)
        m_Colors[i] = Color::FromString(look.GetValue(colors[i]).c_str());
    const core::CSettingsGroup& insets = look.GetNamedChild("insets");
    const struct
    {
        const char* name;
        float& value;
    } margins[] = {{"left", m_TextInsets.Left},
                   {"top", m_TextInsets.Top},
                   {"right", m_TextInsets.Right},
                   {"bottom", m_TextInsets.Bottom}};
    // Only the insets named in the template are replaced; the others keep their value.
    for (const auto& m : margins)
        if (insets.IsValue(m.name))
        {
            m.value = 0;
            ReadFloatAttribute(insets, m.name, m.value);
        }
    RemoveWidget(m_CaretImage);
    RemoveWidget(m_BackImage);
    RemoveDeadWidgets();
    m_CaretImage.reset(new CImageWidget(String<char, 88>(look.GetValue("cursor_image").c_str())));
    m_BackImage.reset(new CImageWidget(String<char, 88>(look.GetValue("back_image").c_str())));
    // Needs the font, text, insets and new background set above, and must come before the
    // background and the scroll bars are fitted to the widget's size.
    SizeToText();
    m_BackImage->GetImage().SetFlags(m_BackImage->GetImage().GetFlags() | graphics::CImage::FlagBoxImage |
                                     graphics::CImage::FlagIntDest);
    m_BackImage->SetSize(GetSize().X, GetSize().Y);
    m_BackImage->SetAnchors(AnchorAll);
    AddWidget(m_BackImage);
    AddWidget(m_CaretImage);
    AddScrolls(element, look, templates);
    SetCaretPos(int(m_Text.size()), true);
    // Hidden until SetFocused() shows it.
    m_CaretImage->AddFlags(FlagHidden);
}
} // namespace gui
} // namespace bw
