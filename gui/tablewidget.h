// A grid of cells in rows and columns, framed and divided by lines cut from
// one texture strip. Columns follow their widest cell; columns with a "flex"
// weight share the remaining width. An optional title row stays while the
// other rows scroll. It tells its parent "row_selected" and
// "table_double_click".
#pragma once

#include "graphics/image.h"
#include "gui/imagewidget.h"
#include "gui/scrollwidget.h"

#include <vector>

namespace bw
{
namespace gui
{
class CTableWidget : public CWidget
{
public:
    struct Cell
    {
        WidgetPtr content;
        ImageWidgetPtr background;
        int flex = 0;
        String<char, 88> backgroundName;
    };
    typedef std::vector<Cell> Row;
    static const int kPieceCount = 15;

    CTableWidget();
    CTableWidget(const Identifier& id, unsigned layer, int broadcastMask);
    ~CTableWidget() override;

    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnDoubleClick(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseWheel(const misc::Vector<int>& point, int steps, int modifiers, bool broadcast) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) override;
    // Tells the parent "row_selected".
    virtual void OnRowSelected();

    void LoadRow(const core::CSettingsGroup& row, const core::CSettingsGroup& templates);
    void ClearTable();
    void FitCells();
    CWidget* GetCell(int row, int column) const;
    misc::Vector<int> GetCellsCount() const { return misc::Vector<int>(m_ColumnCount, m_RowCount); }
    void SelectRow(int row);
    int GetSelectedRow() const { return m_SelectedRow; }
    const std::vector<float>& GetColumnWidths() const { return m_ColumnWidths; }
    const std::vector<float>& GetRowHeights() const { return m_RowHeights; }
    const ScrollWidgetPtr& GetScroll() const { return m_Scroll; }
    const graphics::CImage& GetPiece(int index) const { return m_Pieces[index]; }
    const Cell* FindCell(int row, int column) const;

private:
    struct Measure
    {
        std::vector<float> heights, widths;
        std::vector<int> flex;
        // Summed wide: weights up to the largest int each keep their share.
        double flexSum = 0;
        double fixedWidth = 0;
    };
    Measure MeasureColumns() const;
    bool IsTitleRow(size_t row) const { return m_HasTitle && row == 0; }
    bool ShowsPart() const { return m_TableHeight > 0 && m_TableHeight < m_RowCount; }
    float SumOfRows(size_t count) const;
    float ScrollValue() const;
    // The rows whose cells a point can reach: under a title row only the
    // title is there, whatever has scrolled beneath it.
    bool IsReachable(size_t row, const misc::Vector<int>& point) const;
    // Calls act with the row of each cell that shows content under the point.
    template <typename Act> void ForEachCellAt(const misc::Vector<int>& point, Act act);
    void UpdateScroll();
    void PlaceCells();
    void SetRowBackground(size_t row, bool selected);
    void DrawRow(graphics::CRenderer* renderer, size_t row);
    void DrawPiece(graphics::CRenderer* renderer, int piece, float x, float y, float w, float h) const;

    std::vector<Row> m_Rows;
    String<char, 88> m_DefaultBackground;
    int m_ColumnCount;
    int m_RowCount;
    std::vector<float> m_ColumnWidths;
    std::vector<float> m_RowHeights;
    int m_TableHeight;
    ScrollWidgetPtr m_Scroll;
    bool m_HasTitle;
    bool m_EnableSelection;
    String<char, 88> m_SelectionBackground;
    int m_SelectedRow;
    graphics::CImage m_Pieces[kPieceCount];
    // The element the table was loaded from, as reports name it.
    std::string m_Place;
};
typedef boost::intrusive_ptr<CTableWidget> TableWidgetPtr;
} // namespace gui
} // namespace bw
