// A localisable text in one bitmap font inside the widget's rectangle:
// justified, optionally word-wrapped and underlined, scaled by the widget
// transform.
#pragma once

#include "core/liveobject.h"
#include "core/stringtable.h"
#include "gui/widget.h"

#include <string>

namespace bw
{
namespace graphics
{
class CFont;
}

namespace gui
{
// Where a text sits in its rectangle; labels and edits take them.
enum JustificationH : int
{
    JustifyLeft = -1,
    JustifyCenterH = 0,
    JustifyRight = 1
};
enum JustificationV : int
{
    JustifyTop = -1,
    JustifyCenterV = 0,
    JustifyBottom = 1
};

class CLabelWidget : public CWidget
{
public:
    typedef gui::JustificationH JustificationH;
    typedef gui::JustificationV JustificationV;
    static constexpr JustificationH JustifyLeft = gui::JustifyLeft;
    static constexpr JustificationH JustifyCenterH = gui::JustifyCenterH;
    static constexpr JustificationH JustifyRight = gui::JustifyRight;
    static constexpr JustificationV JustifyTop = gui::JustifyTop;
    static constexpr JustificationV JustifyCenterV = gui::JustifyCenterV;
    static constexpr JustificationV JustifyBottom = gui::JustifyBottom;

    CLabelWidget();
    // The font is held by a checked handle: one that is gone draws nothing.
    CLabelWidget(misc::CLiveRef<const graphics::CFont> font, const std::wstring& text, const Identifier& id,
                 unsigned layer, int broadcastMask);
    ~CLabelWidget() override;

    misc::Vector<float> GetPreferredSize() const override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) override;
    void DoUpdate() override;

    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return m_ResolvedText; }
    void SetFont(misc::CLiveRef<const graphics::CFont> font) { m_Font = font; }
    const graphics::CFont* GetFont() const { return m_Font.Get(); }
    void SetJustifications(JustificationH h, JustificationV v);
    unsigned GetTextFlags() const { return m_TextFlags; }
    void SetFontScale(float scale);
    float GetFontScale() const { return m_FontScale; }
    void SetWordBreak(bool wordBreak) { m_WordBreak = wordBreak; }
    bool GetWordBreak() const { return m_WordBreak; }
    void SetUnderline(bool underline) { m_Underline = underline; }
    void ResizeToFitText(bool exact);
    void SetTextBackColor(const Color& color) { m_TextBackColor = color; }

private:
    misc::Vector<float> InnerSize() const;

    misc::CLocalString m_Text;
    std::wstring m_ResolvedText;
    const graphics::CFont* Font() const { return m_Font.Get(); }
    misc::CLiveRef<const graphics::CFont> m_Font;
    Color m_TextBackColor;
    unsigned m_TextFlags;
    float m_FontScale;
    bool m_WordBreak;
    bool m_Underline;
};
typedef boost::intrusive_ptr<CLabelWidget> LabelWidgetPtr;

// The justification bits of a text: "left", else "right", else "center"
// horizontally; "top", else "bottom", else "center" vertically.
unsigned JustificationFlags(const std::string& text);
} // namespace gui
} // namespace bw
