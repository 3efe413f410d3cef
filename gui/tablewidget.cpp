/*
 * Reads a table from settings, sizes and scrolls its cells, and draws them under a frame of line
 * pieces. Load clears the old rows, cuts the pieces, appends rows through LoadRow and then fits
 * the table to its content. SetSize measures the cells again, stores column widths and row
 * heights, and passes on to UpdateScroll, which ends in PlaceCells; a change of the scroll value
 * leads to PlaceCells alone. Those stored sizes also serve hit tests and drawing, so SetSize or
 * FitCells has to run after rows are added. Cell widgets stay hidden between draws, because DoDraw
 * paints them itself in a fixed order.
 */
#include "gui/tablewidget.h"

#include "core/datareport.h"
#include "core/numberreader.h"
#include "core/settings.h"
#include "core/textutils.h"
#include "graphics/renderer.h"
#include "gui/attributes.h"
#include "gui/layoutbox.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <numeric>

namespace bw
{
namespace gui
{
using misc::Vector;

namespace
{
const int kRightSide = CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
const float kScrollButtonStep = 35;
// Share of the visible page that becomes the wheel factor: a page of 200 gives 40.
const float kWheelShare = 0.2f;

// The values index m_Pieces and are also the positions of the pieces in the texture strip, left to
// right, so neither their order nor their count can change without the strip and kPieceCount.
enum Pieces
{
    TopLeft = 0,
    TopRight = 1,
    BottomLeft = 2,
    BottomRight = 3,
    LeftT = 4,
    TopT = 5,
    RightT = 6,
    BottomT = 7,
    Crossing = 8,
    TopEdge = 9,
    BottomEdge = 10,
    LeftEdge = 11,
    RightEdge = 12,
    RowLine = 13,
    ColumnLine = 14
};

// Adds the two flags to those the image already has. They belong to the image, so this is called
// again after a widget gets another one.
void MarkAsBox(CImageWidget& widget)
{
    graphics::CImage& image = widget.GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
}

// A cell without content, as padding leaves it, or without a layout box counts as 0 by 0 and so
// never widens its column or row.
Vector<float> PreferredCellSize(const CTableWidget::Cell& cell)
{
    if (!cell.content || !cell.content->GetLayoutBox())
        return Vector<float>(0, 0);
    return cell.content->GetLayoutBox()->CalcPreferredSize();
}

// True exactly for "true"; a missing attribute keeps the value.
void ReadExactBool(const core::CSettingsGroup& element, const char* name, bool& value)
{
    if (element.IsValue(name))
        value = element.GetValue(name) == "true";
}
} // namespace

CTableWidget::CTableWidget() : CTableWidget(Identifier(), 0, 0) {}

CTableWidget::CTableWidget(const Identifier& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask), m_ColumnCount(0), m_RowCount(0), m_TableHeight(0), m_HasTitle(false),
      m_EnableSelection(false), m_SelectedRow(-1)
{
    // Scrolling places rows at negative offsets and past the bottom, so drawing has to be clipped
    // to the table.
    AddFlags(FlagClipDraw);
}

CTableWidget::~CTableWidget() = default;

// Tests the column against its own row, since rows added by LoadRow may be shorter than
// m_ColumnCount. The pointer leads into the row vectors and does not outlive a ClearTable or a
// further LoadRow.
const CTableWidget::Cell* CTableWidget::FindCell(int row, int column) const
{
    if (row < 0 || column < 0 || size_t(row) >= m_Rows.size() || size_t(column) >= m_Rows[size_t(row)].size())
        return nullptr;
    return &m_Rows[size_t(row)][size_t(column)];
}

// Null means either a position outside the table or a padding cell that has no content.
CWidget* CTableWidget::GetCell(int row, int column) const
{
    const Cell* cell = FindCell(row, column);
    return cell ? cell->content.get() : nullptr;
}

// Appends one row and keeps two invariants: m_RowCount equals the size of m_Rows, and
// m_ColumnCount is at least the length of the longest row, which MeasureColumns relies on for its
// indices. It neither sizes nor places the new cells; a caller outside Load follows it with
// FitCells or SetSize.
void CTableWidget::LoadRow(const core::CSettingsGroup& rowElement, const core::CSettingsGroup& templates)
{
    Row row;
    for (const core::CSettingsGroup* child = rowElement.GetFirstChildRef(); child;
         child = child->GetNextSiblingRef())
    {
        if (std::strcmp(child->GetId().c_str(), "cell") != 0)
            continue;
        Cell cell;
        cell.content.reset(new CWidget(Identifier(), 0, 0));
        cell.content->Load(*child, templates);
        // Hidden here and shown only for the moment DrawRow paints it; the background below is
        // treated alike.
        cell.content->AddFlags(FlagHidden);
        const std::string& name = child->GetValue("back_image");
        cell.backgroundName = name.empty() ? m_DefaultBackground : String<char, 88>(name.c_str());
        cell.background.reset(new CImageWidget(cell.backgroundName));
        cell.background->AddFlags(FlagHidden);
        MarkAsBox(*cell.background);
        ReadIntAttribute(*child, "flex", cell.flex);
        // A weight below nothing makes the column fixed, as none does.
        if (cell.flex < 0)
        {
            diag::ReportData("gui", *child, "flex", diag::OutOfRange, child->GetValue("flex"), "0");
            cell.flex = 0;
        }
        AddWidget(cell.background);
        AddWidget(cell.content);
        row.push_back(cell);
    }
    m_ColumnCount = std::max(m_ColumnCount, int(row.size()));
    m_Rows.push_back(row);
    ++m_RowCount;
}

// Takes the cell widgets out of the table before their pointers are dropped. The selection goes
// back to -1, as an old index would point into rows loaded later.
void CTableWidget::ClearTable()
{
    // The focus may lie on a cell that is about to be removed, so it is given up first.
    if (m_ColumnCount != 0 && m_RowCount != 0)
        SetChildFocused(nullptr);
    for (const Row& row : m_Rows)
        for (const Cell& cell : row)
        {
            if (cell.content)
                RemoveWidget(cell.content);
            if (cell.background)
                RemoveWidget(cell.background);
        }
    m_Rows.clear();
    m_ColumnCount = m_RowCount = 0;
    m_SelectedRow = -1;
}

void CTableWidget::FitCells()
{
    const Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.X, preferred.Y);
}

// Row heights and column widths are the largest preferred size among their cells. A column takes
// the largest weight of its cells, so a single cell with a weight makes the whole column flexible.
CTableWidget::Measure CTableWidget::MeasureColumns() const
{
    Measure m;
    m.heights.assign(m_Rows.size(), 0);
    m.widths.assign(size_t(m_ColumnCount), 0);
    m.flex.assign(size_t(m_ColumnCount), 0);
    for (size_t i = 0; i < m_Rows.size(); ++i)
        for (size_t j = 0; j < m_Rows[i].size(); ++j)
        {
            const Cell& cell = m_Rows[i][j];
            if (!cell.content)
                continue;
            const Vector<float> size = PreferredCellSize(cell);
            m.heights[i] = std::max(m.heights[i], size.Y);
            m.widths[j] = std::max(m.widths[j], size.X);
            m.flex[j] = std::max(m.flex[j], cell.flex);
        }
    // Only columns without weight add to fixedWidth; the others share what is left of the table
    // width.
    for (size_t j = 0; j < m.widths.size(); ++j)
    {
        m.flexSum += double(m.flex[j]);
        if (m.flex[j] == 0)
            m.fixedWidth += m.widths[j];
    }
    return m;
}

// The count is capped at the number of stored heights, so a count past the end gives the whole
// sum.
float CTableWidget::SumOfRows(size_t count) const
{
    count = std::min(count, m_RowHeights.size());
    return std::accumulate(m_RowHeights.begin(), m_RowHeights.begin() + long(count), 0.0f);
}

// Finds the smallest width at which each flexible column, given its share, still holds its
// content. With widths 50 and 90 and weights 1 and 3, the columns ask for 50 * 4 / 1 = 200 and 90
// * 4 / 3 = 120, so the room is 200. Fixed columns and the scroll bar come on top.
Vector<float> CTableWidget::GetPreferredSize() const
{
    const Measure m = MeasureColumns();
    double room = 0;
    for (size_t j = 0; j < m.widths.size(); ++j)
        if (m.flex[j] > 0)
            room = std::max(room, double(m.widths[j]) * m.flexSum / double(m.flex[j]));
    double width = room + m.fixedWidth + (m_Scroll ? m_Scroll->GetSize().X : 0);
    // Widths times the flex sum can pass what a float holds.
    if (width > FLT_MAX)
    {
        diag::ReportData("gui", m_Place.empty() ? std::string("table_widget") : m_Place, "flex",
                         "summed over the columns gives a width out of range",
                         std::to_string(static_cast<long long>(m.flexSum)), diag::DataFloatText(FLT_MAX));
        // Converting a double beyond the float range is undefined in C++, so the width is capped
        // before the cast below.
        width = FLT_MAX;
    }
    // A table height counts rows, the title included, and only has effect when it is below the row
    // count.
    const size_t shown = ShowsPart() ? size_t(m_TableHeight) : m.heights.size();
    const float height = std::accumulate(m.heights.begin(), m.heights.begin() + long(shown), 0.0f);
    return Vector<float>(float(width), height);
}

// The base takes the new size first, because UpdateScroll reads it through GetSize. Fixed columns
// keep their content width and flexible ones split the rest by weight: at width 300 with 60 fixed,
// weights 1 and 2 get 80 and 160. Without a flexible column, extra width stays unused.
void CTableWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    const Measure m = MeasureColumns();
    m_RowHeights = m.heights;
    m_ColumnWidths = m.widths;
    for (size_t j = 0; j < m_ColumnWidths.size(); ++j)
        if (m.flex[j] > 0)
            m_ColumnWidths[j] = float((double(width) - m.fixedWidth) * double(m.flex[j]) / m.flexSum);
    for (size_t i = 0; i < m_Rows.size(); ++i)
        for (size_t j = 0; j < m_Rows[i].size(); ++j)
            for (const WidgetPtr& part :
                 {WidgetPtr(m_Rows[i][j].content), WidgetPtr(m_Rows[i][j].background)})
                if (part)
                    part->SetSize(m_ColumnWidths[j], m_RowHeights[i]);
    UpdateScroll();
}

float CTableWidget::ScrollValue() const
{
    return m_Scroll ? m_Scroll->GetValue() : 0;
}

// Sets the scroll range from the stored row heights, leaving out the title, which does not scroll.
// Ten rows of 20 with a title and a table height of 3 give a total of 180 and a page of 40. Cells
// are placed last, as their offsets depend on the scroll value.
void CTableWidget::UpdateScroll()
{
    // Reading m_RowHeights[0] below needs at least one row.
    if (m_ColumnCount == 0 || m_RowCount == 0)
        return;
    if (m_Scroll && ShowsPart())
    {
        const float title = m_HasTitle ? m_RowHeights[0] : 0;
        const float total = SumOfRows(m_RowHeights.size()) - title;
        const float page = SumOfRows(size_t(m_TableHeight)) - title;
        m_Scroll->RemFlags(FlagHidden | FlagDisabled);
        m_Scroll->SetMaxValue(total);
        m_Scroll->SetPageSize(page);
        m_Scroll->SetWheelFactor(page * kWheelShare);
        m_Scroll->SetOffset(GetSize().X - m_Scroll->GetSize().X, title);
        m_Scroll->SetSize(m_Scroll->GetSize().X, GetSize().Y - title);
    }
    else if (m_Scroll)
    {
        m_Scroll->SetMaxValue(0);
        m_Scroll->SetPageSize(0);
        m_Scroll->AddFlags(FlagHidden | FlagDisabled);
    }
    PlaceCells();
}

// A title row is held at 0, yet its height is still added to y, so the row after it starts right
// below the title when the scroll value is 0.
void CTableWidget::PlaceCells()
{
    float y = -ScrollValue();
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        const float rowY = IsTitleRow(i) ? 0 : y;
        float x = 0;
        for (size_t j = 0; j < m_Rows[i].size(); ++j)
        {
            for (const WidgetPtr& part :
                 {WidgetPtr(m_Rows[i][j].content), WidgetPtr(m_Rows[i][j].background)})
                if (part)
                    part->SetOffset(x, rowY);
            x += j < m_ColumnWidths.size() ? m_ColumnWidths[j] : 0;
        }
        y += i < m_RowHeights.size() ? m_RowHeights[i] : 0;
    }
}

void CTableWidget::SetRowBackground(size_t row, bool selected)
{
    for (const Cell& cell : m_Rows[row])
        if (cell.background)
        {
            // Deselected cells return to the background they were loaded with, which is why each
            // cell keeps its name.
            cell.background->SetImage(selected ? m_SelectionBackground : cell.backgroundName);
            MarkAsBox(*cell.background);
        }
}

// Ignores rows out of range, the title and the row already selected, so the action is sent only
// for a real change. The new index is stored before OnRowSelected, and a handler that asks for the
// selected row gets the new one.
void CTableWidget::SelectRow(int row)
{
    if (row < 0 || row >= m_RowCount || row == m_SelectedRow || IsTitleRow(size_t(row)))
        return;
    if (m_SelectedRow >= 0 && m_SelectedRow < m_RowCount)
        SetRowBackground(size_t(m_SelectedRow), false);
    m_SelectedRow = row;
    SetRowBackground(size_t(row), true);
    OnRowSelected();
}

void CTableWidget::OnRowSelected()
{
    SendAction("row_selected");
}

bool CTableWidget::IsReachable(size_t row, const Vector<int>& point) const
{
    // With a title 20 high, a point at Y 12 reaches row 0 alone, even if a scrolled row lies there
    // too; from Y 20 on the other rows answer.
    if (!m_HasTitle || m_RowHeights.empty() || IsTitleRow(row))
        return true;
    return float(point.Y) >= m_RowHeights[0];
}

// The action may change the table under the walk (a script that hears it
// clears or refills the rows): rows and cells go by index, looked up again
// after each call.
template <typename Act> void CTableWidget::ForEachCellAt(const Vector<int>& point, Act act)
{
    for (size_t i = 0; i < m_Rows.size(); ++i)
        for (size_t j = 0; i < m_Rows.size() && j < m_Rows[i].size(); ++j)
        {
            // The copied pointer keeps the widget alive while act runs, even if act clears the
            // table.
            const WidgetPtr content = m_Rows[i][j].content;
            if (content && IsReachable(i, point) && content->GetPoly().IsContains(Vector<float>(point)))
                act(i);
        }
}

bool CTableWidget::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    // Selecting a row does not consume the press; the result comes from the base alone.
    if (m_EnableSelection)
        ForEachCellAt(point, [this](size_t row) { SelectRow(int(row)); });
    return CBaseWidget::OnMouseDown(point, button, modifiers, broadcast);
}

// Works whether or not selection is enabled, but a double click on the title sends nothing.
bool CTableWidget::OnDoubleClick(const Vector<int>& point, int modifiers, bool broadcast)
{
    ForEachCellAt(point,
                  [this](size_t row)
                  {
                      if (!IsTitleRow(row))
                          SendAction("table_double_click");
                  });
    return CBaseWidget::OnDoubleClick(point, modifiers, broadcast);
}

bool CTableWidget::OnMouseWheel(const Vector<int>& point, int steps, int modifiers, bool broadcast)
{
    // The scroll bar gets the wheel only if the base did not handle it, so a cell that uses the
    // wheel itself comes first.
    return CBaseWidget::OnMouseWheel(point, steps, modifiers, broadcast) ||
           WheelToScroll(m_Scroll, point, steps, modifiers, broadcast);
}

void CTableWidget::OnChildAction(const char* action, CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    // The test for a null sender matters: without a scroll bar, m_Scroll.get() is null as well and
    // would match it.
    if (sender && sender == m_Scroll.get() && misc::EqualsIgnoringCase(action, "value_changed"))
        PlaceCells();
}

void CTableWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    ClearTable();
    m_Place = element.GetLocation();
    const core::CSettingsGroup& look = FindTemplate(templates, "table_template", element);
    m_DefaultBackground = String<char, 88>(look.GetValue("default_back_image").c_str());
    graphics::CImage lines(String<char, 88>(look.GetValue("lines_image").c_str()));
    lines.SetFlags(graphics::CImage::FlagIntDest);
    const Vector<int> strip = lines.GetTextureSize();
    // The strip holds kPieceCount equal parts, and each piece leaves out one texel at either side
    // of its part. A strip 150 wide has parts of 10, so piece 2 starts at 21 and is 8 wide.
    const int cellWidth = strip.X / kPieceCount;
    for (int n = 0; n < kPieceCount; ++n)
    {
        m_Pieces[n] = lines;
        m_Pieces[n].SetSourceRect(misc::Rect<int>(1 + n * cellWidth, 0, cellWidth - 2, strip.Y));
    }
    if (element.IsValue("table_height"))
    {
        // Cleared first, so an attribute that is present but yields no number shows all rows,
        // while a missing attribute keeps the height set before.
        m_TableHeight = 0;
        ReadIntAttribute(element, "table_height", m_TableHeight);
    }
    ReadExactBool(element, "has_title", m_HasTitle);
    ReadExactBool(element, "enable_selection", m_EnableSelection);
    m_SelectionBackground = String<char, 88>(element.GetValue("selection_back").c_str());
    if (m_SelectionBackground.empty())
        m_SelectionBackground = String<char, 88>(look.GetValue("default_selection_back").c_str());
    if (m_Scroll)
        RemoveWidget(m_Scroll);
    RemoveDeadWidgets();
    if (!look.GetValue("scroll_template").empty())
    {
        // Made before FitCells below, which adds the width of the bar to the preferred width. It
        // stays hidden and disabled until UpdateScroll finds more rows than the table shows.
        m_Scroll.reset(new CScrollWidget());
        m_Scroll->Load(look, templates);
        m_Scroll->AddFlags(FlagHidden | FlagDisabled);
        m_Scroll->SetButtonValue(kScrollButtonStep);
    }
    const core::CSettingsGroup& rows = element.GetChild(Identifier("rows"));
    for (const core::CSettingsGroup* row = rows.GetFirstChildRef(); row; row = row->GetNextSiblingRef())
        if (std::strcmp(row->GetId().c_str(), "row") == 0)
            LoadRow(*row, templates);
    // Has to run before the padding below: loaded cells have both widgets, padded ones hold null
    // pointers, and this loop does not test for them.
    if (m_HasTitle && !m_Rows.empty())
        for (const Cell& cell : m_Rows[0])
        {
            cell.content->SetLayer(LayerAlwaysOnTop);
            cell.background->SetLayer(LayerAlwaysOnTop);
        }
    // Short rows are filled up with empty cells, so each row ends with m_ColumnCount entries.
    for (Row& row : m_Rows)
        row.resize(size_t(m_ColumnCount));
    FitCells();
    if (m_Scroll)
    {
        m_Scroll->SetValue(0);
        m_Scroll->SetAnchors(kRightSide);
        m_Scroll->SetOffset(GetSize().X - m_Scroll->GetSize().X, 0);
        m_Scroll->SetSize(0, GetSize().Y);
        AddWidget(m_Scroll);
        UpdateScroll();
    }
    CWidget::Load(element, templates);
}

void CTableWidget::DrawPiece(graphics::CRenderer* renderer, int piece, float x, float y, float w,
                             float h) const
{
    m_Pieces[piece].Draw(renderer, misc::Rect<float>(x, y, w, h));
}

// Lifts the hidden flag just for the call and puts it back. The background goes first, so the
// content lies over it.
void CTableWidget::DrawRow(graphics::CRenderer* renderer, size_t row)
{
    for (const Cell& cell : m_Rows[row])
        for (const WidgetPtr& part : {WidgetPtr(cell.background), WidgetPtr(cell.content)})
            if (part)
            {
                part->RemFlags(FlagHidden);
                part->Draw(renderer);
                part->AddFlags(FlagHidden);
            }
}

// Paints cells first and lines over them. W is the width of all columns, T the height of all rows
// and V the height in view; c and d are the width and height of a line piece.
void CTableWidget::DoDraw(graphics::CRenderer* renderer)
{
    CBaseWidget::DoDraw(renderer);
    if (m_Rows.empty())
        return;
    const misc::Rect<short> source = m_Pieces[0].GetSourceRect();
    const float c = float(source.Width), d = float(source.Height);
    const float W = std::accumulate(m_ColumnWidths.begin(), m_ColumnWidths.end(), 0.0f);
    const float T = SumOfRows(m_RowHeights.size());
    const float V = ShowsPart() ? SumOfRows(size_t(m_TableHeight)) : T;
    const float h0 = m_RowHeights.empty() ? 0 : m_RowHeights[0];
    std::vector<float> columnLines;
    // Each line is centred on the border between two columns: widths 50 and 70 with a piece 8 wide
    // put it at 46.
    for (int k = 0; k + 1 < m_ColumnCount; ++k)
        columnLines.push_back(-c / 2 +
                              std::accumulate(m_ColumnWidths.begin(), m_ColumnWidths.begin() + k + 1, 0.0f));
    // A title needs its own pass only when rows can scroll beneath it; otherwise it is drawn as an
    // ordinary row.
    const bool title = m_HasTitle && ShowsPart();
    if (title)
    {
        DrawRow(renderer, 0);
        DrawPiece(renderer, TopEdge, 0, 0, W, d);
        DrawPiece(renderer, LeftEdge, 0, 0, c, V);
        DrawPiece(renderer, RightEdge, W - c, 0, c, V);
        DrawPiece(renderer, RowLine, 0, h0 - d / 2, W, d);
        for (float x : columnLines)
        {
            DrawPiece(renderer, ColumnLine, x, 0, c, h0);
            DrawPiece(renderer, Crossing, x, h0 - d / 2, c, d);
        }
        DrawPiece(renderer, LeftT, 0, h0 - d / 2, c, d);
        DrawPiece(renderer, RightT, W - c, h0 - d / 2, c, d);
        // From here on drawing is limited to the area below the title, so scrolled rows and their
        // lines cannot paint over it. The state is popped at the end of this method.
        renderer->PushState();
        renderer->SetClipPoly(misc::Poly4(Vector<float>(0, h0), Vector<float>(W, h0), Vector<float>(W, V),
                                          Vector<float>(0, V)));
    }
    // Goes from the last row up and stops before the title: three rows with a title draw 2, then
    // 1.
    for (size_t i = m_Rows.size(); i-- > (title ? 1u : 0u);)
        DrawRow(renderer, i);
    // The lines follow the same shift as the cells. With rows of 20, a piece 8 high and a scroll
    // value of 15, the first line starts at 1, centred on the border at 5.
    const float y0 = m_Scroll && !m_Scroll->HasFlag(FlagDisabled) ? -m_Scroll->GetValue() : 0;
    std::vector<float> rowLines;
    for (int i = 0; i + 1 < m_RowCount; ++i)
        rowLines.push_back(y0 - d / 2 + SumOfRows(size_t(i + 1)));
    for (float y : rowLines)
        DrawPiece(renderer, RowLine, 0, y, W, d);
    // Order matters from here on: crossings cover the places where lines meet, the edges cover the
    // line ends, the T pieces cover the edges, and the corners come last.
    for (float x : columnLines)
    {
        DrawPiece(renderer, ColumnLine, x, y0, c, T);
        for (float y : rowLines)
            DrawPiece(renderer, Crossing, x, y, c, d);
    }
    DrawPiece(renderer, TopEdge, 0, 0, W, d);
    DrawPiece(renderer, BottomEdge, 0, V - d, W, d);
    DrawPiece(renderer, LeftEdge, 0, 0, c, V);
    DrawPiece(renderer, RightEdge, W - c, 0, c, V);
    for (float x : columnLines)
    {
        DrawPiece(renderer, TopT, x, 0, c, d);
        DrawPiece(renderer, BottomT, x, V - d, c, d);
    }
    for (float y : rowLines)
    {
        DrawPiece(renderer, LeftT, 0, y, c, d);
        DrawPiece(renderer, RightT, W - c, y, c, d);
    }
    DrawPiece(renderer, TopLeft, 0, 0, c, d);
    DrawPiece(renderer, TopRight, W - c, 0, c, d);
    DrawPiece(renderer, BottomRight, W - c, V - d, c, d);
    DrawPiece(renderer, BottomLeft, 0, V - d, c, d);
    if (title)
        renderer->PopState();
}
} // namespace gui
} // namespace bw
