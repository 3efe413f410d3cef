/*
 * Checks a table widget built from XML rows: column widths shared by weight, scrolling under a
 * fixed title row, row selection, and clearing. Cells hold images of known size, so widths and
 * heights can be worked out by hand. Weights and widths outside their range are checked together
 * with the log line they cause. Selection is tested through mouse events and direct calls, with a
 * recording parent that in one test clears the table while it is still handling the event.
 */
#include "core/settings.h"
#include "gui/tablewidget.h"
#include "tests/core/logcapture.h"
#include "tests/gui/widgettest.h"

#include <cfloat>

namespace
{
using namespace bwtest;

const char* const kTemplates = R"(<GUITemplates>
    <scroll_template id="v" vertical="true" thumb_image="strip" back_image="box" top_image="strip"
                     bottom_image="strip"/>
    <table_template id="t" lines_image="wide" default_back_image="frame" default_selection_back="small"/>
    <table_template id="scrolled" lines_image="wide" default_back_image="frame" scroll_template="v"/>
  </GUITemplates>)";

// A flex of 0 leaves the column at its content's width; a higher one is the column's share of the
// width left over.
std::string Cell(int width, int height, int flex)
{
    return "<cell flex=\"" + std::to_string(flex) + "\"><image_widget width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\"/></cell>";
}

// Rows of three cells 20 wide and 30 high.
std::string Rows(int count)
{
    std::string xml = "<rows>";
    for (int i = 0; i < count; ++i)
        xml += "<row>" + Cell(20, 30, 0) + Cell(20, 30, 0) + Cell(20, 30, 0) + "</row>";
    return xml + "</rows>";
}

class TableTest : public ::testing::Test
{
protected:
    TableWidgetPtr Load(const std::string& element) { return m_Loader.Load(element); }
    widgettest::WidgetLoader<CTableWidget> m_Loader{kTemplates};
    widgettest::ActionRecorder* m_Parent = &m_Loader.Parent();
};

TEST_F(TableTest, FlexColumnsShareTheWidthLeftByTheFixedOnes)
{
    // A stray element in a row is no column.
    TableWidgetPtr table = Load("<table_widget table_template=\"t\"><rows><row>" + Cell(50, 10, 0) +
                                "<note/>" + Cell(80, 10, 1) + Cell(40, 10, 3) + "</row><row>" +
                                Cell(10, 20, 0) + "</row></rows></table_widget>");
    // The size is columns by rows, while GetCell takes the row first. The second row has a single
    // cell, but the grid still counts three columns.
    EXPECT_EQ(table->GetCellsCount(), Vector<int>(3, 2));
    // One unit of weight must be wide enough for the neediest column: 80 / 1 beats 40 / 3. With 4
    // units that is 320, plus the fixed 50 gives 370.
    EXPECT_EQ(table->GetPreferredSize(), Vector<float>(370, 30));
    table->SetSize(300, 30);
    // 300 - 50 leaves 250 for 4 units, so 62.5 and 187.5. The share wins over the content: the
    // image in the second column is 80 wide.
    EXPECT_EQ(table->GetColumnWidths(), (std::vector<float>{50, 62.5f, 187.5f}));
    EXPECT_EQ(table->GetRowHeights(), (std::vector<float>{10, 20}));
    EXPECT_EQ(table->GetCell(1, 0)->GetOffset(), Vector<float>(0, 10));
    EXPECT_EQ(table->GetCell(0, 2)->GetOffset(), Vector<float>(112.5f, 0));
    EXPECT_EQ(table->GetCell(0, 2)->GetSize(), Vector<float>(187.5f, 10));
    // A place with no cell gives null, and so does a negative row.
    EXPECT_EQ(table->GetCell(1, 1), nullptr);
    EXPECT_EQ(table->GetCell(-1, 0), nullptr);

    TableWidgetPtr heavier =
        Load("<table_widget table_template=\"t\"><rows><row>" + Cell(10, 10, 0) + Cell(10, 10, 2) +
             "</row><row>" + Cell(10, 10, 0) + Cell(10, 10, 5) + "</row></rows></table_widget>");
    // The rows disagree on the second column's weight, 2 and 5. As the only one with a weight it
    // takes all 100 that the fixed 10 leaves.
    heavier->SetSize(110, 20);
    EXPECT_EQ(heavier->GetColumnWidths(), (std::vector<float>{10, 100}));
}

TEST_F(TableTest, TheLargestFlexWeightsKeepTheirShare)
{
    // The two weights add up to 4294967294, more than a 32-bit int holds. Each must still get half
    // of the 200 left.
    TableWidgetPtr table =
        Load("<table_widget table_template=\"t\"><rows><row>" + Cell(10, 10, 0) + Cell(10, 10, 2147483647) +
             Cell(10, 10, 2147483647) + "</row></rows></table_widget>");
    table->SetSize(210, 10);
    EXPECT_EQ(table->GetColumnWidths(), (std::vector<float>{10, 100, 100}));
    EXPECT_EQ(table->GetPreferredSize(), Vector<float>(30, 10));
}

// A weight below nothing is no weight, and a width beyond a float's range
// is the largest float; each is told with its element.
TEST_F(TableTest, AWeightBelowNothingAndAWidthBeyondTheFloatsAreTold)
{
    // Must exist before the loads, since the messages it counts can come from them.
    bwtest::LogCapture log;
    TableWidgetPtr table = Load("<table_widget id=\"t\" table_template=\"t\"><rows><row>" + Cell(10, 10, -3) +
                                Cell(30, 10, 1) + "</row></rows></table_widget>");
    table->SetSize(100, 10);
    // The weight of -3 counts as 0, so that column stays at 10 and the other takes the remaining
    // 90.
    EXPECT_EQ(table->GetColumnWidths(), (std::vector<float>{10, 90}));
    TableWidgetPtr wide = Load("<table_widget id=\"wide\" table_template=\"t\"><rows><row><cell flex=\"1\">"
                               "<image_widget width=\"1e30\" height=\"10\"/></cell>" +
                               Cell(10, 10, 2147483647) + "</row></rows></table_widget>");
    // Asked three times on purpose: the result is the same each time, while the log below must
    // hold the message just once.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(wide->GetPreferredSize().X, FLT_MAX);
    const std::string text = log.Text();
    EXPECT_EQ(log.CountLines("gui", 2,
                             "test.xml: table_widget[t]/rows/row/cell: attribute \"flex\" is out of range: "
                             "\"-3\", 0 is used"),
              1u)
        << text;
    // The weights sum to 1 + 2147483647, and at 1e30 for one unit the width would be about 2.1e39,
    // beyond the largest float.
    EXPECT_EQ(
        log.CountLines("gui", 2,
                       "test.xml: table_widget[wide]: attribute \"flex\" summed over the columns gives a "
                       "width out of range: \"2147483648\", 3.40282347e+38 is used"),
        1u)
        << text;
}

TEST_F(TableTest, UnderATitleRowTheOtherRowsScroll)
{
    TableWidgetPtr table =
        Load("<table_widget table_template=\"scrolled\" table_height=\"4\" has_title=\"true\" "
             "enable_selection=\"true\">" +
             Rows(10) + "</table_widget>");
    // Four rows of 30 are shown, the title among them.
    EXPECT_EQ(table->GetSize().Y, 120);
    const ScrollWidgetPtr& scroll = table->GetScroll();
    EXPECT_FALSE(scroll->HasFlag(CBaseWidget::FlagHidden));
    // The bar begins below the title and covers the other nine rows: a maximum of 9 * 30 = 270,
    // with three rows, 90, in view.
    EXPECT_EQ(scroll->GetOffset().Y, 30);
    EXPECT_EQ(scroll->GetMaxValue(), 270);
    EXPECT_EQ(scroll->GetPageSize(), 90);
    scroll->SetValue(30);
    EXPECT_EQ(table->GetCell(0, 0)->GetOffset().Y, 0);
    // Scrolled by 30, row 1 lies exactly under the title, and row 2 is the first one visible below
    // it.
    EXPECT_EQ(table->GetCell(1, 0)->GetOffset().Y, 0);
    EXPECT_EQ(table->GetCell(2, 0)->GetOffset().Y, 30);
    m_Parent->actions.clear();
    // Steps run in order on the table scrolled by 30. A refused selection must leave row 2
    // selected, not clear it.
    const struct
    {
        const char* what;
        std::function<void()> event;
        int selected;
        std::vector<std::string> actions;
    } steps[] = {
        {"press the title over row 1",
         [&] {
             // This point lies in both the title and the scrolled row 1; the title must win, so
             // nothing is selected.
             table->OnMouseDown({5, 5}, CBaseWidget::LeftButton, 0, false);
         },
         -1,
         {}},
        {"press row 2",
         [&] {
             table->OnMouseDown({5, 35}, CBaseWidget::LeftButton, 0, false);
         },
         2,
         {"row_selected"}},
        {"select the title", [&] { table->SelectRow(0); }, 2, {}},
        {"select past the end", [&] { table->SelectRow(10); }, 2, {}},
        {"double click the title",
         [&] {
             table->OnDoubleClick({5, 5}, 0, false);
         },
         2,
         {}},
        {"double click row 3",
         [&] {
             // At this scroll row 3 spans y 60 to 90. A double click is reported but does not move
             // the selection by itself.
             table->OnDoubleClick({5, 65}, 0, false);
         },
         2,
         {"table_double_click"}},
        {"select row 3", [&] { table->SelectRow(3); }, 3, {"row_selected"}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        m_Parent->actions.clear();
        step.event();
        EXPECT_EQ(table->GetSelectedRow(), step.selected);
        EXPECT_EQ(m_Parent->actions, step.actions);
    }
}

// A parent that empties the table when it hears a press or a double click
// on a row: the table stops at the rows it no longer has.
TEST_F(TableTest, AParentThatClearsTheTableOnItsActionEndsTheWalk)
{
    const struct
    {
        const char* what;
        std::function<void(CTableWidget&)> event;
        const char* action;
    } cases[] = {
        {"a press",
         [](CTableWidget& t) {
             // There is no title and no scrolling here, so y 35 is in row 1, with two more rows
             // after it when the table is emptied.
             t.OnMouseDown({5, 35}, CBaseWidget::LeftButton, 0, false);
         },
         "row_selected"},
        {"a double click",
         [](CTableWidget& t) {
             t.OnDoubleClick({5, 35}, 0, false);
         },
         "table_double_click"},
    };
    for (const auto& c : cases)
    {
        TableWidgetPtr table = Load("<table_widget table_template=\"t\" enable_selection=\"true\">" +
                                    Rows(4) + "</table_widget>");
        m_Parent->actions.clear();
        // Runs inside the table's own event handling, so the rows vanish while the table may still
        // be going through them.
        m_Parent->react = [&](const char*) { table->ClearTable(); };
        c.event(*table);
        // The callback refers to this round's table, so it must be gone before the next round or
        // before the parent hears anything later.
        m_Parent->react = nullptr;
        EXPECT_EQ(m_Parent->actions, std::vector<std::string>{c.action}) << c.what;
        EXPECT_EQ(table->GetCellsCount(), Vector<int>(0, 0)) << c.what;
    }
}

TEST_F(TableTest, AllRowsShownHideTheScrollAndFlagsAreExact)
{
    // A height of 0 means no limit, and 3 fits all three rows, so the bar is hidden in both cases.
    // A height of 2 shows 60 pixels and needs it.
    const struct
    {
        const char* attributes;
        bool hidden;
        float height;
    } cases[] = {{" table_height=\"0\"", true, 90},
                 {" table_height=\"3\"", true, 90},
                 {" table_height=\"2\"", false, 60}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        TableWidgetPtr table = Load(std::string("<table_widget table_template=\"scrolled\"") + c.attributes +
                                    ">" + Rows(3) + "</table_widget>");
        EXPECT_EQ(table->GetScroll()->HasFlag(CBaseWidget::FlagHidden), c.hidden);
        EXPECT_EQ(table->GetSize().Y, c.height);
    }
    // Only the exact text turns the flag on. With either of these values row 0 is an ordinary row
    // and can be selected, which a title row refuses.
    for (const char* value : {"True", "true "})
    {
        TableWidgetPtr table = Load(std::string("<table_widget table_template=\"t\" has_title=\"") + value +
                                    "\" enable_selection=\"true\">" + Rows(2) + "</table_widget>");
        table->SelectRow(0);
        EXPECT_EQ(table->GetSelectedRow(), 0) << value;
    }
}

TEST_F(TableTest, PiecesComeFromTheStripAndClearingEmptiesTheGrid)
{
    TableWidgetPtr table = Load("<table_widget table_template=\"t\">" + Rows(2) + "</table_widget>");
    // "wide" is 200 wide: 15 cells of 13 with a pixel of margin each side.
    for (int n : {0, 1, 14})
    {
        // Whole pixels only: 200 / 15 gives 13. Piece 14 starts at 1 + 14 * 13 = 183 and is 11
        // wide, so the strip's last pixels stay unused.
        const bw::misc::Rect<short> source = table->GetPiece(n).GetSourceRect();
        EXPECT_EQ(source.X, 1 + n * 13) << n;
        EXPECT_EQ(source.Width, 11) << n;
        EXPECT_EQ(source.Height, 100) << n;
    }
    const size_t before = table->GetWidgets().size();
    EXPECT_EQ(before, 12u);
    table->ClearTable();
    EXPECT_EQ(table->GetCellsCount(), Vector<int>(0, 0));
    // The grid counts zero right after clearing; the list of widgets is checked once an update has
    // run.
    table->Update();
    EXPECT_TRUE(table->GetWidgets().empty());
}
} // namespace
