/*
 * Lays out widgets in nested horizontal or vertical boxes. Load builds the tree, MeasureLayout
 * sizes it from the leaves up, DistributeFlex hands spare length to flexible entries, and
 * ArrangeLayout walks down setting positions from the sizes it finds, so sizes must be settled
 * first. A box with an owner takes its size and insets from that widget, through Refresh and
 * CopyInsets; a box without one keeps its own. Lengths are handled as main, along the box, and
 * cross, so the same code serves both directions.
 */
#include "gui/layoutbox.h"

#include "core/datareport.h"
#include "core/numberreader.h"
#include "core/settings.h"
#include "gui/attributes.h"
#include "gui/widget.h"
#include "gui/widgetfactory.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace bw
{
namespace gui
{
namespace
{
using misc::Vector;

struct NamedValue
{
    const char* name;
    int value;
};

const NamedValue g_Aligns[] = {{"stretch", CBaseWidget::CLayoutBox::AlignStretch},
                               {"start", CBaseWidget::CLayoutBox::AlignStart},
                               {"center", CBaseWidget::CLayoutBox::AlignCenter},
                               {"end", CBaseWidget::CLayoutBox::AlignEnd}};
const NamedValue g_Packs[] = {{"start", CBaseWidget::CLayoutBox::PackStart},
                              {"center", CBaseWidget::CLayoutBox::PackCenter},
                              {"end", CBaseWidget::CLayoutBox::PackEnd}};
const NamedValue g_Orients[] = {{"horizontal", 1}, {"vertical", 0}};

// The value of the attribute's text in the table; value is kept for any other text.
template <size_t N>
void ReadNamed(const core::CSettingsGroup& element, const char* name, const NamedValue (&table)[N],
               int& value)
{
    const std::string& text = element.GetValue(name);
    for (const NamedValue& entry : table)
        if (text == entry.name)
            value = entry.value;
}

// The share of pack and align positions: start 0, centre half, end all.
float PackFactor(int pack)
{
    return pack == CBaseWidget::CLayoutBox::PackCenter ? 0.5f
           : pack == CBaseWidget::CLayoutBox::PackEnd  ? 1.0f
                                                       : 0;
}

float AlignFactor(int align)
{
    return align == CBaseWidget::CLayoutBox::AlignCenter ? 0.5f
           : align == CBaseWidget::CLayoutBox::AlignEnd  ? 1.0f
                                                         : 0;
}

bool IsBoxTag(const char* tag)
{
    return std::strcmp(tag, "vbox") == 0 || std::strcmp(tag, "hbox") == 0 || std::strcmp(tag, "spacer") == 0;
}

Vector<float> Max(const Vector<float>& a, const Vector<float>& b)
{
    return Vector<float>(std::max(a.X, b.X), std::max(a.Y, b.Y));
}
} // namespace

CBaseWidget::CLayoutBox::CLayoutBox(CBaseWidget* owner)
    : m_Owner(owner), m_Width(0), m_Height(0), m_MinWidth(0), m_MinHeight(0), m_Horizontal(true),
      m_Absolute(false), m_Pack(PackStart), m_Align(AlignStretch), m_Flex(0)
{
}

void CBaseWidget::CLayoutBox::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates,
                                   CBaseWidget* widget)
{
    m_Place = element.GetLocation();
    float width = 0, height = 0;
    ReadFloatAttribute(element, "width", width);
    ReadFloatAttribute(element, "height", height);
    // The width and height of the element act as a minimum, not as a fixed size.
    SetMinSize(width, height);
    ReadBoolAttribute(element, "abs_pos", m_Absolute);
    // Starts from the present direction, so a box without a usable orient attribute keeps the one
    // its tag gave it.
    int horizontal = m_Horizontal ? 1 : 0;
    ReadNamed(element, "orient", g_Orients, horizontal);
    m_Horizontal = horizontal != 0;
    ReadUnsignedAttribute(element, "flex", m_Flex);
    ReadNamed(element, "align", g_Aligns, m_Align);
    ReadNamed(element, "pack", g_Packs, m_Pack);
    if (const core::CSettingsGroup* insets = element.GetNamedChildRef("insets"))
    {
        misc::Insets<float> read;
        ReadFloatAttribute(*insets, "left", read.Left);
        ReadFloatAttribute(*insets, "top", read.Top);
        ReadFloatAttribute(*insets, "right", read.Right);
        ReadFloatAttribute(*insets, "bottom", read.Bottom);
        // The owner must get the insets too, because CopyInsets later overwrites m_Insets with the
        // owner's.
        m_Insets = read;
        if (m_Owner)
            m_Owner->SetInsets(read);
    }
    for (const core::CSettingsGroup* child = element.GetFirstChildRef(); child;
         child = child->GetNextSiblingRef())
    {
        const char* tag = child->GetId().c_str();
        if (IsBoxTag(tag))
        {
            // A nested box has no owner, but widget is passed on unchanged. Widgets inside nested
            // boxes therefore become direct children of that one widget, however deep the boxes
            // go.
            LayoutBoxPtr box(new CLayoutBox(nullptr));
            // Set before Load so that an orient attribute can still override the tag; a spacer
            // starts out vertical like a vbox.
            box->m_Horizontal = std::strcmp(tag, "hbox") == 0;
            box->Load(*child, templates, widget);
            m_Entries.push_back(box);
            continue;
        }
        CWidgetFactory* factory = CWidgetFactory::Instance();
        if (!factory->IsRegistered(child->GetId()))
            continue;
        WidgetPtr created(factory->CreateObject(child->GetId()));
        if (!created)
            continue;
        created->Load(*child, templates);
        // A widget without a layout box is still added as a child below, but takes no part in this
        // layout.
        if (created->GetLayoutBox())
            m_Entries.push_back(created->GetLayoutBox());
        widget->AddWidget(created);
    }
}

void CBaseWidget::CLayoutBox::Refresh()
{
    if (!m_Owner)
        return;
    m_Width = m_Owner->GetSize().X;
    m_Height = m_Owner->GetSize().Y;
}

void CBaseWidget::CLayoutBox::CopyInsets()
{
    if (m_Owner)
        m_Insets = m_Owner->GetInsets();
}

Vector<float> CBaseWidget::CLayoutBox::FromMainCross(float main, float cross) const
{
    // Main 30 and cross 10 give 30 by 10 in a horizontal box and 10 by 30 in a vertical one.
    return m_Horizontal ? Vector<float>(main, cross) : Vector<float>(cross, main);
}

Vector<float> CBaseWidget::CLayoutBox::Available() const
{
    return Vector<float>(m_Width - m_Insets.Left - m_Insets.Right, m_Height - m_Insets.Top - m_Insets.Bottom);
}

template <typename SizeOf> CBaseWidget::CLayoutBox::Sums CBaseWidget::CLayoutBox::Sum(SizeOf sizeOf) const
{
    Sums sums;
    // Sizes are collected first because sizeOf may walk a whole subtree, and because the flexible
    // pass further down needs the complete flexSum.
    std::vector<std::pair<unsigned, Vector<float>>> measured;
    for (const LayoutBoxPtr& entry : m_Entries)
        if (!entry->m_Absolute)
            measured.emplace_back(entry->m_Flex, sizeOf(*entry));
    for (const auto& m : measured)
    {
        sums.flexSum += static_cast<float>(m.first);
        if (m.first == 0)
            sums.fixedMain += Main(m.second);
        sums.maxCross = std::max(sums.maxCross, Cross(m.second));
    }
    // Finds the length at which each flexible entry's share covers its own size. Sizes 50 with
    // flex 1 and 60 with flex 2 have a flex sum of 3 and ask for 150 and 90; the larger, 150, is
    // split into 50 and 100.
    double flexMain = 0;
    for (const auto& m : measured)
        if (m.first != 0)
            flexMain = std::max(flexMain, double(Main(m.second)) * sums.flexSum / m.first);
    // A size times the flex sum can pass what a float holds.
    if (flexMain > FLT_MAX)
    {
        diag::ReportData("gui", m_Place.empty() ? std::string("box") : m_Place, "flex",
                         "summed over the entries gives a length out of range",
                         diag::DataFloatText(sums.flexSum), diag::DataFloatText(FLT_MAX));
        flexMain = FLT_MAX;
    }
    sums.flexMain = static_cast<float>(flexMain);
    return sums;
}

Vector<float> CBaseWidget::CLayoutBox::SizeFromSums(const Sums& sums) const
{
    const float mainTotal = sums.flexMain + sums.fixedMain;
    Vector<float> size(m_Insets.Left + m_Insets.Right + (m_Horizontal ? mainTotal : sums.maxCross),
                       m_Insets.Top + m_Insets.Bottom + (m_Horizontal ? sums.maxCross : mainTotal));
    // The content is a lower bound only: the owner's preferred size and the minimum can each raise
    // either axis.
    if (m_Owner)
        size = Max(size, m_Owner->GetPreferredSize());
    return Max(size, GetMinSize());
}

void CBaseWidget::CLayoutBox::Apply(const Vector<float>& size)
{
    m_Width = size.X;
    m_Height = size.Y;
    if (m_Owner)
    {
        // SetSize is virtual and the widget may settle on another size, so the result is read
        // back. Without an owner the box passes the new size on to its entries itself.
        m_Owner->SetSize(size.X, size.Y);
        Refresh();
    }
    else
        DistributeFlex();
}

void CBaseWidget::CLayoutBox::SetMinSize(float width, float height)
{
    // Minimums only grow: asking for 50 after 80 leaves 80. The box is resized only if its current
    // size falls short of them.
    m_MinWidth = std::max(m_MinWidth, width);
    m_MinHeight = std::max(m_MinHeight, height);
    Refresh();
    if (m_Width >= m_MinWidth && m_Height >= m_MinHeight)
        return;
    Apply(Max(GetBoxSize(), GetMinSize()));
}

void CBaseWidget::CLayoutBox::SetSize(float width, float height)
{
    Apply(Max(Vector<float>(width, height), GetMinSize()));
}

static bool HasEntries(const std::list<CBaseWidget::LayoutBoxPtr>& entries)
{
    // A box holding nothing but absolute entries counts as empty, so it is measured like a leaf.
    for (const CBaseWidget::LayoutBoxPtr& entry : entries)
        if (!entry->IsAbsolute())
            return true;
    return false;
}

void CBaseWidget::CLayoutBox::MeasureLayout()
{
    // Entries come first, since the sum below reads the sizes they end up with. Absolute entries
    // are measured too, though Sum leaves them out.
    for (const LayoutBoxPtr& entry : m_Entries)
        entry->MeasureLayout();
    if (HasEntries(m_Entries))
    {
        Sums sums = Sum(
            [](CLayoutBox& e)
            {
                e.Refresh();
                return e.GetBoxSize();
            });
        CopyInsets();
        Apply(SizeFromSums(sums));
        return;
    }
    // An empty box without an owner, such as a spacer, has nothing to measure and keeps its size.
    if (!m_Owner)
        return;
    Refresh();
    // A leaf grows to its widget's preferred size but never shrinks to it; if the current size
    // already covers it, nothing is applied.
    Vector<float> size = Max(GetBoxSize(), m_Owner->GetPreferredSize());
    if (size.X == m_Width && size.Y == m_Height)
        return;
    Apply(Max(size, GetMinSize()));
}

void CBaseWidget::CLayoutBox::DistributeFlex()
{
    Refresh();
    Sums sums = Sum(
        [](CLayoutBox& e)
        {
            e.Refresh();
            return e.GetBoxSize();
        });
    CopyInsets();
    const Vector<float> available = Available();
    const bool stretch = m_Align == AlignStretch;
    for (const LayoutBoxPtr& entry : m_Entries)
    {
        if (entry->m_Absolute)
            continue;
        entry->Refresh();
        const Vector<float> size = entry->GetBoxSize();
        if (entry->m_Flex != 0)
        {
            // With 300 available, 60 taken by fixed entries and flex values 1 and 2, the shares
            // are 80 and 160. flexSum cannot be 0 here, as this entry's own flex is part of it.
            // SetSize raises a share that is too small, or negative, to the entry's minimum.
            const float main =
                (Main(available) - sums.fixedMain) * static_cast<float>(entry->m_Flex) / sums.flexSum;
            const Vector<float> fitted = FromMainCross(main, stretch ? Cross(available) : Cross(size));
            entry->SetSize(fitted.X, fitted.Y);
        }
        else if (stretch)
        {
            const Vector<float> fitted = FromMainCross(Main(size), Cross(available));
            entry->SetSize(fitted.X, fitted.Y);
        }
    }
}

void CBaseWidget::CLayoutBox::ArrangeLayout(float x, float y, bool root)
{
    Vector<float> origin(x, y);
    // Entries inside a widget are placed relative to it, so the origin restarts at 0. A box
    // without an owner passes its position on to its entries, and a root leaves its widget's
    // offset alone.
    if (m_Owner && !root)
    {
        m_Owner->SetOffset(x, y);
        origin = Vector<float>(0, 0);
    }
    float mainSum = 0;
    for (const LayoutBoxPtr& entry : m_Entries)
        if (!entry->m_Absolute)
        {
            entry->Refresh();
            mainSum += Main(entry->GetBoxSize());
        }
    CopyInsets();
    Refresh();
    const Vector<float> available = Available();
    Vector<float> cursor(origin.X + m_Insets.Left, origin.Y + m_Insets.Top);
    // Unused length goes before the first entry according to pack: 200 available with 140 used
    // shifts by 30 for center and 60 for end.
    const float packShift = (Main(available) - mainSum) * PackFactor(m_Pack);
    (m_Horizontal ? cursor.X : cursor.Y) += packShift;
    const float alignFactor = AlignFactor(m_Align);
    for (const LayoutBoxPtr& entry : m_Entries)
    {
        if (entry->m_Absolute)
            continue;
        const Vector<float> size = entry->GetBoxSize();
        // Alignment moves a copy, so the cursor stays on the box's edge for the next entry. An
        // entry 20 high in a cross length of 50 moves down 30 for end; start and stretch do not
        // move it.
        Vector<float> position = cursor;
        if (alignFactor != 0)
            (m_Horizontal ? position.Y : position.X) += (Cross(available) - Cross(size)) * alignFactor;
        entry->ArrangeLayout(position.X, position.Y, false);
        (m_Horizontal ? cursor.X : cursor.Y) += Main(size);
    }
}

Vector<float> CBaseWidget::CLayoutBox::CalcPreferredSize()
{
    if (HasEntries(m_Entries))
    {
        // Asks the entries recursively for their wishes and, unlike MeasureLayout, applies
        // nothing, so no widget is resized.
        Sums sums = Sum([](CLayoutBox& e) { return e.CalcPreferredSize(); });
        CopyInsets();
        return SizeFromSums(sums);
    }
    if (!m_Owner)
        return Vector<float>(0, 0);
    Refresh();
    return Max(Max(GetBoxSize(), m_Owner->GetPreferredSize()), GetMinSize());
}

void CBaseWidget::CLayoutBox::RemoveWidget(const LayoutBoxPtr& box)
{
    m_Entries.remove(box);
    // The box may sit in a nested box rather than directly here, so the search goes on through all
    // levels.
    for (const LayoutBoxPtr& entry : m_Entries)
        entry->RemoveWidget(box);
}
} // namespace gui
} // namespace bw
