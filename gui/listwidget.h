// A vertical list of one-line texts over a background, with an optional
// scroll bar on its right. One line can be selected; the line under the
// pointer is coloured. The lines are labels the list owns, lays out, draws and
// hit-tests itself: they are not its children. Selecting a line tells the
// parent "line_selected".
#pragma once

#include "gui/guisound.h"
#include "gui/imagewidget.h"
#include "gui/labelwidget.h"
#include "gui/scrollwidget.h"

#include <map>
#include <vector>

namespace bw
{
namespace gui
{
class CListWidget : public CWidget
{
public:
    // Any number a script gives is a key of its own.
    enum ListColors : int
    {
        ListColorTextNormal = 0,
        ListColorTextSelected = 1,
        ListColorTextOver = 2,
        ListColorSelection = 3
    };

    CListWidget();
    CListWidget(const graphics::CImage& background, const ScrollWidgetPtr& scroll,
                misc::CLiveRef<const graphics::CFont> font, const Identifier& id, unsigned layer,
                int broadcastMask);
    ~CListWidget() override;

    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseWheel(const misc::Vector<int>& point, int steps, int modifiers, bool broadcast) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) override;
    // Tells the parent "line_selected".
    virtual void OnLineSelected();

    void AddLine(const std::wstring& text);
    // Adds the "text" of each "string" child of the element's "strings".
    void AddLinesOf(const core::CSettingsGroup& element);
    void ClearLines();
    unsigned EnumLines() const { return unsigned(m_Lines.size()); }
    std::wstring GetLine(unsigned index) const;
    unsigned FindLine(const std::wstring& text) const;
    void SetLine(unsigned index, const std::wstring& text);
    void RemoveLine(unsigned index);
    void SelectLine(int index, bool notify);
    int GetSelectedLine() const { return m_Selected; }
    int GetOverLine() const { return m_Over; }
    float CalcHeightToFitLines(unsigned count) const;
    void SetListHeight(int lines) { m_ListHeight = lines > 0 ? lines : kDefaultListHeight; }
    int GetListHeight() const { return m_ListHeight; }
    float GetScrollWidth() const;
    void SetLineJustifications(CLabelWidget::JustificationH h, CLabelWidget::JustificationV v);
    void SetListColors(ListColors role, const Color& color) { m_Colors[role] = color; }
    Color GetListColors(ListColors role) const;
    const ScrollWidgetPtr& GetScroll() const { return m_Scroll; }
    const ImageWidgetPtr& GetBackground() const { return m_Background; }
    const LabelWidgetPtr& GetLineLabel(unsigned index) const { return m_Lines[index]; }
    float GetScrollOffset() const { return m_ScrollOffset; }

private:
    static const int kDefaultListHeight = 5;

    float LineHeight() const;
    bool IsScrollShown() const;
    bool IsLine(int index) const { return index >= 0 && size_t(index) < m_Lines.size(); }
    misc::Poly4 LineZone(size_t index) const;
    misc::Poly4 InnerPoly() const;
    int LineAt(const misc::Vector<int>& point) const;
    // Lays out the lines that the last layout did not place, or all of them
    // when the geometry they take has changed since.
    void LayoutLines();
    void UpdateScroll();
    void UpdateLineColors();
    void ResetOverLine();
    void AttachParts();

    ScrollWidgetPtr m_Scroll;
    ImageWidgetPtr m_Background;
    const graphics::CFont* Font() const { return m_Font.Get(); }
    misc::CLiveRef<const graphics::CFont> m_Font;
    std::vector<LabelWidgetPtr> m_Lines;
    std::map<int, Color> m_Colors;
    int m_ListHeight;
    CLabelWidget::JustificationH m_JustifyH;
    CLabelWidget::JustificationV m_JustifyV;
    int m_Selected;
    int m_Over;
    float m_ScrollOffset;
    SoundName m_SelectSound;
    misc::Insets<float> m_LineInsets;
    // What the lines [0, m_LaidOut) were laid out with.
    struct LineGeometry
    {
        misc::Insets<float> insets;
        float width, height, top, scrollOffset;
        // Bit for bit: the same numbers lay a line out the same.
        bool operator==(const LineGeometry& o) const;
    };
    LineGeometry m_LaidOutWith;
    size_t m_LaidOut;
};
typedef boost::intrusive_ptr<CListWidget> ListWidgetPtr;
} // namespace gui
} // namespace bw
