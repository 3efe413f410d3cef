/*
 * Loads image boxes, a list and a table from XML snippets and checks their layout, their mouse
 * handling and the pixels they draw. The image box tests need no renderer and ask the widget
 * directly. The composite tests open a small render target, draw a window into it and sample
 * single pixels of the presented frame, picking points on both sides of a border so that a shift
 * of the fill or of a line shows up.
 */
#include "core/settings.h"
#include "gui/imageboxwidget.h"
#include "gui/listwidget.h"
#include "gui/tablewidget.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/gui/widgettest.h"

namespace
{
using namespace bwtest;

// Keeps the actions sent up by a child. The base handler is not called, so an action ends here.
struct ActionLog : CWidget
{
    ActionLog() : CWidget(Identifier("log"), 0, 0) {}
    void OnChildAction(const char* action, CWidget*) override { actions.push_back(action); }
    std::vector<std::string> actions;
};

// Colours are written alpha first: the list's selection "#255 255 0 0" is read back from the frame
// as 0xFFFF0000. The list's insets of 2 and 4 decide where its selected line may be filled.
const char* const Templates = R"(<GUITemplates>
        <imagebox_template id="b"><named_object name="insets"><insets left="3" right="3" top="3" bottom="3"/>
        </named_object></imagebox_template>
        <list_template id="l" font="main" background="wide" justification="left" color_selection="#255 255 0 0"
                       color_text_normal="#255 0 0 255">
          <named_object name="insets"><insets left="2" right="2" top="4" bottom="4"/></named_object>
        </list_template>
        <table_template id="grid" lines_image="strip" default_back_image="frame"/></GUITemplates>)";

class ImageBox : public ::testing::Test, public widgettest::LayoutLoader
{
protected:
    ImageBox() : LayoutLoader(Templates) {}
};

// With no size in the layout the box takes the 50 x 40 of its image. The empty string in the loop
// covers a layout that leaves the stretch attribute out.
TEST_F(ImageBox, TheFrameCoversTheWidgetWhateverTheStretch)
{
    boost::intrusive_ptr<ActionLog> parent(new ActionLog());
    for (const char* stretch : {"", " stretch=\"no\"", " stretch=\"fit\"", " stretch=\"width\"",
                                " stretch=\"height\"", " stretch=\"fill\""})
    {
        SCOPED_TRACE(stretch);
        auto box = Load<CImageBoxWidget>(
            std::string("<image_box_widget frame_image=\"small\"") + stretch + "/>", parent.get());
        EXPECT_EQ(box->GetSize(), Vector<float>(50, 40));
        EXPECT_EQ(box->GetFrame().GetRect(), bw::misc::Rect<float>(0, 0, 50, 40));
        EXPECT_EQ(box->GetFrame().GetFlags(), int(bw::graphics::CImage::FlagBoxImage));
    }
    auto wide =
        Load<CImageBoxWidget>("<image_box_widget frame_image=\"small\" width=\"120\"/>", parent.get());
    EXPECT_EQ(wide->GetSize().X, 120);
    // A later resize has to carry the frame along, with no new load or update in between.
    wide->SetSize(70, 30);
    EXPECT_EQ(wide->GetFrame().GetRect(), bw::misc::Rect<float>(0, 0, 70, 30));
}

TEST_F(ImageBox, ItSwallowsTheMouseAndTellsTheParentOfPresses)
{
    boost::intrusive_ptr<ActionLog> parent(new ActionLog());
    auto box = Load<CImageBoxWidget>("<image_box_widget frame_image=\"small\"/>", parent.get());
    struct Pressable : CWidget
    {
        Pressable() : CWidget(Identifier("p"), 0, 0) {}
        bool OnMouseDown(const Vector<int>&, MouseButtons, int, bool) override { return ++presses, true; }
        int presses = 0;
    };
    // The child covers the whole box, so the press at (5, 5) would count here if the box passed it
    // on to its children.
    boost::intrusive_ptr<Pressable> child(new Pressable());
    child->SetSize(50, 40);
    box->AddWidget(child);
    // The box takes the press in the hit pass and in the broadcast pass alike and reports each
    // one, hence two actions.
    for (bool broadcast : {false, true})
        EXPECT_TRUE(box->OnMouseDown({5, 5}, CBaseWidget::LeftButton, 0, broadcast));
    EXPECT_EQ(child->presses, 0);
    EXPECT_EQ(parent->actions, (std::vector<std::string>{"on_mouse_down", "on_mouse_down"}));
    EXPECT_TRUE(box->OnMouseMove({5, 5}, 0, false));
    EXPECT_TRUE(box->OnMouseWheel({5, 5}, 1, 0, false));
}

class CompositeFrameTest : public RendererTest, public widgettest::LayoutLoader
{
protected:
    CompositeFrameTest() : LayoutLoader(Templates) {}
};

TEST_F(CompositeFrameTest, TheSelectedLineIsFilledInsideTheInnerRectangle)
{
    Open(200, 120, 200, 120);
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    window->SetSize(200, 120);
    auto list =
        Load<CListWidget>("<list_widget list_template=\"l\" selected=\"1\"><strings><string text=\"a\"/>"
                          "<string text=\"b\"/></strings></list_widget>",
                          window.get());
    ASSERT_EQ(list->GetSize(), Vector<float>(200, 108));
    ASSERT_TRUE(m_Renderer->BeginScene());
    window->Draw(m_Renderer.get());
    const Frame frame = Present();
    // Line 1 spans y 24..44; the fill starts at the left inset and stops at
    // the right one.
    EXPECT_EQ(frame.At(150, 34), 0xFFFF0000u);
    EXPECT_EQ(frame.At(197, 34), 0xFFFF0000u);
    EXPECT_EQ(frame.At(199, 34), 0xFFFFFFFFu);
    EXPECT_EQ(frame.At(1, 34), 0xFFFFFFFFu);
    EXPECT_EQ(frame.At(150, 14), 0xFFFFFFFFu);
    EXPECT_EQ(frame.At(150, 110), 0xFF000000u);
}

TEST_F(CompositeFrameTest, TheTableDrawsItsCellsUnderTheGridLines)
{
    // The pieces of "strip" are 2 x 16: the edges blue, the inner row line grey.
    Open(120, 80, 120, 80);
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    window->SetSize(120, 80);
    // The image widgets name no image and only give the cells their size: two columns of 40 and
    // two rows of 30 make the table 80 x 60.
    const std::string cell = "<cell><image_widget width=\"40\" height=\"30\"/></cell>";
    auto table = Load<CTableWidget>("<table_widget table_template=\"grid\"><rows><row>" + cell + cell +
                                        "</row><row>" + cell + cell + "</row></rows></table_widget>",
                                    window.get());
    ASSERT_EQ(table->GetSize(), Vector<float>(80, 60));
    ASSERT_TRUE(m_Renderer->BeginScene());
    window->Draw(m_Renderer.get());
    const Frame frame = Present();
    const struct
    {
        int y;
        uint32_t color;
    } rows[] = {{5, 0xFF0000FFu}, {20, 0xFFFFFFFFu}, {35, 0xFF808080u}, {50, 0xFF0000FFu}, {65, 0xFF000000u}};
    // Rows 5 and 50 fall on the edge lines, 35 on the line between the two rows and 20 on the cell
    // background that stays visible between lines. Row 65 and column 100 are outside the table,
    // where the scene stays black.
    for (const auto& r : rows)
        EXPECT_EQ(frame.At(20, r.y), r.color) << r.y;
    EXPECT_EQ(frame.At(100, 20), 0xFF000000u);
}
} // namespace
