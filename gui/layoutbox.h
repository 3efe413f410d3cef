// Layout boxes: a row or a column of entries, each with a fixed size or a
// flexible share of the free main length, packed to the start, centre or end
// and aligned or stretched across. Every widget read from XML owns one; the
// "vbox", "hbox" and "spacer" elements make boxes without owner nested in it.
// Measuring runs bottom-up and gives sizes, arranging runs top-down and gives
// offsets.
#pragma once

#include "gui/basewidget.h"

#include <list>
#include <string>

namespace bw
{
namespace gui
{
class CBaseWidget::CLayoutBox
{
public:
    enum Pack
    {
        PackStart = 0,
        PackCenter = 1,
        PackEnd = 2
    };
    enum Align
    {
        AlignStretch = 0,
        AlignStart = 1,
        AlignCenter = 2,
        AlignEnd = 3
    };

    explicit CLayoutBox(CBaseWidget* owner);

    // Reads the box and its child elements; the widgets made for them are
    // added to widget.
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates,
              CBaseWidget* widget);
    void SetMinSize(float width, float height);
    void SetSize(float width, float height);
    void MeasureLayout();
    void DistributeFlex();
    void ArrangeLayout(float x, float y, bool root);
    misc::Vector<float> CalcPreferredSize();
    // Drops every entry equal to box, here and in all nested boxes.
    void RemoveWidget(const LayoutBoxPtr& box);

    CBaseWidget* GetOwner() const { return m_Owner; }
    // The owner goes; a parent's layout that holds the box on measures and
    // places it without one.
    void ForgetOwner() { m_Owner = nullptr; }
    const std::list<LayoutBoxPtr>& GetEntries() const { return m_Entries; }
    void AddEntry(const LayoutBoxPtr& entry) { m_Entries.push_back(entry); }
    misc::Vector<float> GetBoxSize() const { return misc::Vector<float>(m_Width, m_Height); }
    misc::Vector<float> GetMinSize() const { return misc::Vector<float>(m_MinWidth, m_MinHeight); }
    bool IsHorizontal() const { return m_Horizontal; }
    void SetHorizontal(bool horizontal) { m_Horizontal = horizontal; }
    bool IsAbsolute() const { return m_Absolute; }
    void SetAbsolute(bool absolute) { m_Absolute = absolute; }
    int GetPack() const { return m_Pack; }
    void SetPack(int pack) { m_Pack = pack; }
    int GetAlign() const { return m_Align; }
    void SetAlign(int align) { m_Align = align; }
    unsigned GetFlex() const { return m_Flex; }
    void SetFlex(unsigned flex) { m_Flex = flex; }
    const misc::Insets<float>& GetInsets() const { return m_Insets; }
    void SetInsets(const misc::Insets<float>& insets) { m_Insets = insets; }

private:
    struct Sums
    {
        float flexSum = 0;
        float fixedMain = 0;
        float maxCross = 0;
        float flexMain = 0;
    };

    void Refresh();
    void CopyInsets();
    float Main(const misc::Vector<float>& size) const { return m_Horizontal ? size.X : size.Y; }
    float Cross(const misc::Vector<float>& size) const { return m_Horizontal ? size.Y : size.X; }
    misc::Vector<float> FromMainCross(float main, float cross) const;
    misc::Vector<float> Available() const;
    // The sums over the entries (absolute ones skipped) with these sizes.
    template <typename SizeOf> Sums Sum(SizeOf sizeOf) const;
    // Width and height of a box with entries: insets, the owner's preferred
    // size and the minimum included.
    misc::Vector<float> SizeFromSums(const Sums& sums) const;
    // Stores the size, through the owner when there is one.
    void Apply(const misc::Vector<float>& size);

    CBaseWidget* m_Owner;
    std::list<LayoutBoxPtr> m_Entries;
    float m_Width, m_Height;
    float m_MinWidth, m_MinHeight;
    bool m_Horizontal;
    bool m_Absolute;
    int m_Pack;
    int m_Align;
    unsigned m_Flex;
    misc::Insets<float> m_Insets;
    // The element the box was loaded from, as reports name it.
    std::string m_Place;
};
} // namespace gui
} // namespace bw
