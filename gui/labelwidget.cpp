/*
 * Measures and draws one text in a bitmap font. The font scale is not passed to the text renderer:
 * DoUpdate puts it into the widget's transform, GetPreferredSize multiplies the measured text by
 * it, and DoDraw divides the text box by it. These three must agree on the scale, or the text no
 * longer matches its rectangle. Load gathers the look from the template and the element and
 * resizes the label last, once everything that affects the measurement is known.
 */
#include "gui/labelwidget.h"

#include "core/numbers.h"
#include "core/settings.h"
#include "core/textconvert.h"
#include "graphics/fontmanager.h"
#include "graphics/renderer.h"
#include "graphics/textrender.h"
#include "gui/attributes.h"

#include <algorithm>

namespace bw
{
namespace gui
{
using graphics::CTextRender;
using misc::Rect;
using misc::SaturateToInt;
using misc::Vector;

namespace
{
const float MinScale = 0.1f, MaxScale = 100.0f, LeastCountedScale = 0.001f;

// Measuring needs no device: one text layout for every label.
CTextRender& Measure()
{
    static CTextRender render;
    return render;
}

float ClampScale(float scale)
{
    // The lower bound also keeps m_FontScale above zero, which DoDraw relies on when it divides by
    // it.
    return std::min(MaxScale, std::max(MinScale, scale));
}

struct FlagWord
{
    const char* word;
    unsigned flag;
};
const FlagWord HorizontalWords[] = {{"left", graphics::TextAlignLeft},
                                    {"right", graphics::TextAlignRight},
                                    {"center", graphics::TextAlignCenterH}};
const FlagWord VerticalWords[] = {{"top", graphics::TextAlignTop},
                                  {"bottom", graphics::TextAlignBottom},
                                  {"center", graphics::TextAlignCenterV}};

template <size_t N> unsigned FirstWordFlag(const std::string& text, const FlagWord (&words)[N])
{
    // Words are found anywhere in the text, and the table's order decides, not the text's: "right
    // left" gives the flag of "left".
    for (const FlagWord& word : words)
        if (text.find(word.word) != std::string::npos)
            return word.flag;
    return 0;
}

// A scale attribute counts when present, not empty and above the least scale.
bool ReadScale(const core::CSettingsGroup& group, float& scale)
{
    if (group.GetValue("label_font_scale").empty())
        return false;
    float value = 0;
    // A value between the two limits counts but is raised: 0.05 becomes 0.1, while 0.0005 is
    // ignored and leaves the caller's scale as it was.
    if (!ReadFloatAttribute(group, "label_font_scale", value) || value <= LeastCountedScale)
        return false;
    scale = ClampScale(value);
    return true;
}
} // namespace

unsigned JustificationFlags(const std::string& text)
{
    // Both tables hold "center", so that word alone centres on both axes, while "left center"
    // gives left and vertically centred.
    return FirstWordFlag(text, HorizontalWords) | FirstWordFlag(text, VerticalWords);
}

CLabelWidget::CLabelWidget() : CLabelWidget(nullptr, std::wstring(), Identifier(), 0, 0) {}

CLabelWidget::CLabelWidget(misc::CLiveRef<const graphics::CFont> font, const std::wstring& text,
                           const Identifier& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask), m_Font(font), m_TextBackColor(0, 0, 0, 0), m_TextFlags(0),
      m_FontScale(1.0f), m_WordBreak(false), m_Underline(false)
{
    SetText(text);
}

CLabelWidget::~CLabelWidget() = default;

void CLabelWidget::SetText(const std::wstring& text)
{
    m_Text = text;
    // Measuring, drawing and GetText all use this resolved copy, which is refreshed only here.
    m_ResolvedText = m_Text.c_str();
}

void CLabelWidget::SetJustifications(JustificationH h, JustificationV v)
{
    static const unsigned horizontal[] = {graphics::TextAlignLeft, graphics::TextAlignCenterH,
                                          graphics::TextAlignRight};
    static const unsigned vertical[] = {graphics::TextAlignTop, graphics::TextAlignCenterV,
                                        graphics::TextAlignBottom};
    m_TextFlags = 0;
    // The enums run from -1 to 1, so adding 1 gives the table index. A value outside that range
    // leaves its axis without a flag.
    if (h >= -1 && h <= 1)
        m_TextFlags |= horizontal[h + 1];
    if (v >= -1 && v <= 1)
        m_TextFlags |= vertical[v + 1];
}

void CLabelWidget::SetFontScale(float scale)
{
    m_FontScale = ClampScale(scale);
}

void CLabelWidget::ResizeToFitText(bool exact)
{
    Vector<float> size = GetPreferredSize();
    // Without exact the label can only grow: a widget of 120 by 20 whose text needs 80 by 30
    // becomes 120 by 30.
    if (!exact)
        size = Vector<float>(std::max(size.X, GetSize().X), std::max(size.Y, GetSize().Y));
    SetSize(size.X, size.Y);
}

Vector<float> CLabelWidget::InnerSize() const
{
    const misc::Insets<float>& in = GetInsets();
    return Vector<float>(GetSize().X - in.Right - in.Left, GetSize().Y - in.Bottom - in.Top);
}

Vector<float> CLabelWidget::GetPreferredSize() const
{
    if (!Font())
        return Vector<float>(0, 0);
    const misc::Insets<float>& in = GetInsets();
    const Vector<float> inner = InnerSize();
    const Rect<int> box(SaturateToInt(in.Left), SaturateToInt(in.Top), SaturateToInt(inner.X),
                        SaturateToInt(inner.Y));
    if (!m_WordBreak)
    {
        Vector<int> size;
        Measure().CalcTextSize(Font(), m_ResolvedText.c_str(), &box, m_TextFlags, 0, &size);
        // Only the text is scaled, not the insets: a text 50 wide at scale 2 with insets of 4 on
        // both sides asks for 108.
        return Vector<float>(size.X * m_FontScale + in.Left + in.Right,
                             size.Y * m_FontScale + in.Bottom + in.Top);
    }
    // With word wrap the height is taken from the rectangle of the last character. An empty text
    // keeps this initial rectangle of height 0, and the check below stops size() - 1 from wrapping
    // round.
    Rect<int> last(SaturateToInt(in.Left), SaturateToInt(in.Top), 0, 0);
    if (!m_ResolvedText.empty())
        Measure().CalcCharPos(Font(), m_ResolvedText.c_str(), &box, m_TextFlags | graphics::TextFlagWordWrap,
                              0, unsigned(m_ResolvedText.size() - 1), &last);
    return Vector<float>(float(SaturateToInt(inner.X)) * m_FontScale + in.Left + in.Right,
                         (last.Y + last.Height) * m_FontScale + in.Bottom + in.Top);
}

void CLabelWidget::DoDraw(graphics::CRenderer* renderer)
{
    CWidget::DoDraw(renderer);
    if (!Font())
        return;
    const misc::Insets<float>& in = GetInsets();
    const Vector<float> inner = InnerSize();
    // The transform enlarges the drawn text again, so the layout gets the box in unscaled units:
    // an inner width of 200 at scale 2 is laid out in 100.
    const Rect<int> box(SaturateToInt(in.Left), SaturateToInt(in.Top),
                        SaturateToInt(float(SaturateToInt(inner.X)) / m_FontScale),
                        SaturateToInt(float(SaturateToInt(inner.Y)) / m_FontScale));
    // Wrapping and underlining go into a local copy, so m_TextFlags keeps holding the
    // justification alone.
    unsigned flags = m_TextFlags;
    if (m_WordBreak)
        flags |= graphics::TextFlagWordWrap;
    if (m_Underline)
        flags |= graphics::TextFlagUnderline;
    const Color none(0, 0, 0, 0);
    renderer->RenderText(Font(), m_ResolvedText, box, flags, 0, Color(), m_TextBackColor, none, none, -1, -1);
}

void CLabelWidget::DoUpdate()
{
    // The scale sits on the x and y diagonal, with 1 for the third axis, so this is a pure scaling
    // with no turn.
    SetRotation(misc::FloatMatrix(m_FontScale, 0, 0, 0, m_FontScale, 0, 0, 0, 1));
}

void CLabelWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& look = FindTemplate(templates, "label_template", element);
    m_Font = core::CFontManager::Instance()->GetItem(look.GetValue("font").c_str());
    ReadBoolAttribute(look, "label_underline", m_Underline);
    SetText(misc::AnsiToWide(element.GetValue("text")));
    ReadBoolAttribute(element, "multi_string_flag", m_WordBreak);
    if (element.IsValue("justification"))
        m_TextFlags = JustificationFlags(element.GetValue("justification"));
    CWidget::Load(element, templates);
    // The element is read after the template so that its own scale wins; a scale that does not
    // count leaves the earlier one. Both must come before the resize, which measures with
    // m_FontScale.
    ReadScale(look, m_FontScale);
    ReadScale(element, m_FontScale);
    ResizeToFitText(false);
}
} // namespace gui
} // namespace bw
