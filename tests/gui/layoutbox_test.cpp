/*
 * Checks how boxes share out a widget's area, from XML text to final rectangles. Each test hands
 * markup to Build, which creates the root through the widget factory, loads it and lays it out;
 * Rect then turns the offset and size of a widget, found by its id, into text to compare. The
 * later tests change a root that is already laid out, by resizing it, laying it out again or
 * removing a child, and look at the rectangles or the box once more. The fixture keeps the parsed
 * settings, which Build replaces on each call.
 */
#include "gui/layoutbox.h"
#include "gui/widgetfactory.h"
#include "tests/core/logcapture.h"
#include "tests/gui/guitestsupport.h"

#include <cfloat>

namespace
{
using namespace bwtest;

// Has no content of its own, so its size in these tests comes from the markup, its children and
// the box it stands in.
struct BoxWidget : CWidget
{
    BoxWidget() : CWidget(Identifier(), 0, 0) {}
};

// A widget whose content wants 40 by 20.
struct ContentWidget : CWidget
{
    ContentWidget() : CWidget(Identifier(), 0, 0) {}
    Vector<float> GetPreferredSize() const override { return Vector<float>(40, 20); }
};

class LayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory is a shared instance, so both tags must be registered before Build can
        // create them. SetUp runs before each test and registers the same names again.
        CWidgetFactory::Instance()->Register(Identifier("test_widget"), &CreateWidget<BoxWidget>);
        CWidgetFactory::Instance()->Register(Identifier("content_widget"), &CreateWidget<ContentWidget>);
    }

    // The widget of the root element's first child, loaded and laid out.
    WidgetPtr Build(const std::string& xml)
    {
        // The parsed tree is held in the fixture because the element below is a reference into it.
        // A second Build in one test frees the earlier tree.
        m_Settings = ParseXml("<root>" + xml + "</root>");
        const bw::core::CSettingsGroup& element =
            *m_Settings->GetChildRef(Identifier("root"))->GetFirstChildRef();
        WidgetPtr widget(CWidgetFactory::Instance()->CreateObject(element.GetId()));
        widget->Load(element, bw::core::CSettingsGroup::GetEmptyGroup());
        // Loading alone does not give the rectangles the tests compare; the layout is run here, so
        // callers get a root that is already arranged.
        widget->UpdateLayout();
        return widget;
    }

    static std::string Rect(const WidgetPtr& root, const char* id)
    {
        // A widget that was never created gives the text "missing", so a table row can expect
        // absence in the same way as a rectangle.
        WidgetPtr w = root->GetWidget(Identifier(id), true);
        if (!w)
            return "missing";
        char text[96];
        // Two decimals make thirds comparable as text: a width of 230 / 3 becomes "76.67". The
        // offsets count from the parent widget, not from a nested box, since an hbox or vbox is
        // not a widget.
        std::snprintf(text, sizeof text, "%.2f %.2f %.2f %.2f", w->GetOffset().X, w->GetOffset().Y,
                      w->GetSize().X, w->GetSize().Y);
        return text;
    }

    std::unique_ptr<bw::core::CSettings> m_Settings;
};

TEST_F(LayoutTest, BoxesGiveTheRectanglesOfTheirShares)
{
    // In the first case 300 less the insets of 20 and the fixed 50 leaves 230, shared 1 to 2 as
    // 76.67 and 153.33; "one" starts at 10 + 50 = 60. With pack center, 200 - 120 leaves 80, half
    // of it before "a", hence 40. Align center puts a 30 high entry in an inner height of 100 at 5
    // + 35 = 40. In the column the entries take 30 + 5 + 5 = 40 of 100, so pack end starts them at
    // 60, and "top" is stretched to the 20 of the wider "below".
    const struct
    {
        const char* what;
        const char* xml;
        std::vector<std::pair<const char*, const char*>> rects;
    } cases[] = {
        {"flex shares of the free length after the fixed entry and the insets",
         R"(<test_widget width="300" height="40"><named_object name="insets"><insets left="10" right="10"/></named_object>
              <test_widget id="fixed" width="50"/><test_widget id="one" flex="1"/><test_widget id="two" flex="2"/>
            </test_widget>)",
         {{"fixed", "10.00 0.00 50.00 40.00"},
          {"one", "60.00 0.00 76.67 40.00"},
          {"two", "136.67 0.00 153.33 40.00"}}},
        {"pack center",
         R"(<test_widget width="200" height="10" pack="center" align="start">
              <test_widget id="a" width="50" height="10"/><test_widget id="b" width="70" height="10"/></test_widget>)",
         {{"a", "40.00 0.00 50.00 10.00"}, {"b", "90.00 0.00 70.00 10.00"}}},
        {"align center and stretch across",
         R"(<test_widget width="100" height="110"><named_object name="insets"><insets top="5" bottom="5"/></named_object>
              <hbox align="center"><test_widget id="centred" width="10" height="30"/></hbox>
              <test_widget id="stretched" width="10" height="30"/></test_widget>)",
         {{"centred", "0.00 40.00 10.00 30.00"}, {"stretched", "10.00 5.00 10.00 100.00"}}},
        {"a column with pack end; the nested box stretches its entries across",
         R"(<test_widget orient="vertical" width="50" height="100" pack="end" align="start">
              <vbox><test_widget id="top" width="10" height="10"/><test_widget id="below" width="20" height="20"/></vbox>
              <spacer height="5"/><test_widget id="last" width="5" height="5"/></test_widget>)",
         {{"top", "0.00 60.00 20.00 10.00"},
          {"below", "0.00 70.00 20.00 20.00"},
          {"last", "0.00 95.00 5.00 5.00"}}},
        {"an absolute entry is neither measured nor moved",
         R"(<test_widget align="start"><test_widget id="free" abs_pos="true" x="7" y="8" width="500" height="500"/>
              <test_widget id="boxed" width="30" height="10"/></test_widget>)",
         {{"free", "7.00 8.00 500.00 500.00"}, {"boxed", "0.00 0.00 30.00 10.00"}}},
        {"a minimum width holds against smaller content; content grows to its preferred size",
         R"(<test_widget align="start"><test_widget id="wide" width="120"/><content_widget id="content"/></test_widget>)",
         {{"wide", "0.00 0.00 120.00 0.00"}, {"content", "120.00 0.00 40.00 20.00"}}},
        {"flexible entries get 0 when the fixed ones take the whole width",
         R"(<test_widget width="100" height="10"><test_widget id="full" width="100"/>
              <test_widget id="f1" flex="1"/><test_widget id="f2" flex="1"/></test_widget>)",
         {{"f1", "100.00 0.00 0.00 10.00"}, {"f2", "100.00 0.00 0.00 10.00"}}},
        {"an unknown tag is skipped with its children",
         R"(<test_widget><unknown_widget><test_widget id="hidden_inside"/></unknown_widget></test_widget>)",
         {{"hidden_inside", "missing"}}},
    };
    for (const auto& c : cases)
    {
        // The root lasts for one pass only, so it is released before the next Build replaces the
        // settings it was loaded from.
        WidgetPtr root = Build(c.xml);
        for (const auto& r : c.rects)
            EXPECT_EQ(Rect(root, r.first), r.second) << c.what << ": " << r.first;
    }
}

TEST_F(LayoutTest, TheRootSizeGrowsToItsContent)
{
    WidgetPtr root = Build(
        R"(<test_widget align="start"><named_object name="insets"><insets left="3" right="4" top="1" bottom="2"/></named_object>
        <test_widget width="10" height="30"/><content_widget/></test_widget>)");
    // Along the row the widths add up with the insets to 57. Across it the tallest entry counts,
    // 30 and not 30 + 20, which gives 33 with the insets.
    EXPECT_EQ(root->GetSize(), Vector<float>(3 + 10 + 40 + 4, 1 + 30 + 2));
    EXPECT_EQ(root->GetLayoutBox()->CalcPreferredSize(), root->GetSize());
    EXPECT_EQ(root->GetInsets().Left, 3);
}

TEST_F(LayoutTest, ResizingAWidgetRedistributesItsBox)
{
    WidgetPtr root = Build(R"(<test_widget width="100" height="10"><test_widget id="a" flex="1"/>
        <test_widget id="b" flex="3"/></test_widget>)");
    EXPECT_EQ(Rect(root, "b"), "25.00 0.00 75.00 10.00");
    // SetSize has to lay the box out again by itself, as no UpdateLayout follows. The shares of 1
    // and 3 then turn 200 into 50 and 150, and the entries stretch to the new height of 20.
    root->SetSize(200, 20);
    EXPECT_EQ(Rect(root, "a"), "0.00 0.00 50.00 20.00");
    EXPECT_EQ(Rect(root, "b"), "50.00 0.00 150.00 20.00");
}

// A size times the flex sum beyond a float's range is the largest float,
// told once with the box's element however often the box is laid out.
TEST_F(LayoutTest, AFlexLengthBeyondTheFloatsIsTheLargestFloatAndTold)
{
    // The capture starts before Build, because the first layout happens inside it and may already
    // write the line that is counted.
    bwtest::LogCapture log;
    // The flex values add up to 4294967296, and 1e30 for one share makes about 4.3e39, above the
    // largest float of about 3.4e38. The message gives the sum as 4.2949673e+09; added as 32-bit
    // unsigned numbers the two would wrap to 0.
    WidgetPtr root = Build(R"(<test_widget id="row" align="start"><test_widget width="1e30" flex="1"/>
        <test_widget flex="4294967295"/></test_widget>)");
    root->UpdateLayout();
    root->UpdateLayout();
    EXPECT_EQ(root->GetLayoutBox()->CalcPreferredSize().X, FLT_MAX);
    EXPECT_EQ(
        log.CountLines("gui", 2,
                       "test.xml: root/test_widget[row]: attribute \"flex\" summed over the entries gives a "
                       "length out of range: \"4.2949673e+09\", 3.40282347e+38 is used"),
        1u)
        << log.Text();
}

TEST_F(LayoutTest, ADeadChildLeavesTheBoxes)
{
    WidgetPtr root = Build(R"(<test_widget align="start"><vbox><test_widget id="gone" width="10" height="10"/>
        <test_widget id="kept" width="10" height="10"/></vbox></test_widget>)");
    EXPECT_EQ(Rect(root, "kept"), "0.00 10.00 10.00 10.00");
    // "gone" is asked for directly at the root although it stands in a vbox, as boxes add no level
    // to the widget tree. The pointer is a temporary, so the test keeps no hold on the removed
    // widget.
    root->RemoveWidget(root->GetWidget(Identifier("gone"), false));
    root->Update();
    // The offsets are worked out anew after the removal and the update; "kept" then moves up from
    // 10 to 0.
    root->UpdateLayoutOffsets();
    EXPECT_EQ(Rect(root, "kept"), "0.00 0.00 10.00 10.00");
    // The first entry of the root's box is the vbox. Its count of 1 shows that the dead entry has
    // left the box and is not just taking no room.
    EXPECT_EQ(root->GetLayoutBox()->GetEntries().front()->GetEntries().size(), 1u);
}
} // namespace
