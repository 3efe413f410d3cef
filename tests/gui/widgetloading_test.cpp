/*
 * Loads small widget trees from XML text and checks the values the widgets end up with, together
 * with the log lines written on the way. A widget type registered for the tests shows which values
 * come from a template group and which from the widget's own element. The fixture loads one window
 * with four such widgets for the tests that share a tree, while the others parse their own text. A
 * widget kind has to be registered before an element of that kind is loaded, and a log capture is
 * created before the load it observes.
 */
#include "gui/attributes.h"
#include "gui/layoutbox.h"
#include "gui/widgetfactory.h"
#include "gui/window.h"
#include "tests/core/logcapture.h"
#include "tests/gui/guitestsupport.h"

#include <limits>

namespace
{
using namespace bwtest;

// Reads its look from a "look_template" and its text from its own element.
struct LookWidget : CWidget
{
    LookWidget() : CWidget(Identifier(), 0, 0) {}
    void Load(const bw::core::CSettingsGroup& element, const bw::core::CSettingsGroup& templates) override
    {
        CWidget::Load(element, templates);
        // The element is passed along because it names its template. With no name, or one that
        // matches nothing, the group handed back has no values, so image reads "" and hasImage
        // stays false.
        const bw::core::CSettingsGroup& look = FindTemplate(templates, "look_template", element);
        image = look.GetValue("image");
        // An empty string cannot tell an absent image from image="", so presence is kept
        // separately.
        hasImage = look.IsValue("image");
        text = element.GetValue("text");
    }
    std::string image, text;
    bool hasImage = false;
};

class LoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered before the load, which creates the children by their element names. The
        // factory is shared and this runs for each test, so registering the same name again must
        // be accepted.
        CWidgetFactory::Instance()->Register(Identifier("look_widget"), &CreateWidget<LookWidget>);
        // Two elements share the id "a" on purpose, and the sets of attributes differ: "b" names
        // no template and has an empty colour, "c" names an unknown template and has neither
        // colour nor layer.
        m_Settings = ParseXml(R"(<root>
            <GUITemplates><look_template id="big" image="big_button"/><look_template id="small" image="small_button"/></GUITemplates>
            <window id="main">
              <look_widget id="a" look_template="big" text="hello" color="#255 255 0 0" layer="5"/>
              <look_widget id="b" text="plain" color="" layer="1"/>
              <look_widget id="c" look_template="missing"/>
              <look_widget id="a" look_template="small" x="12.5" y="-3"/>
            </window></root>)");
        const bw::core::CSettingsGroup& root = m_Settings->GetChild(Identifier("root"));
        m_Window = new CBaseWindow();
        m_Window->Load(root.GetChildByAttribute(Identifier("window"), Identifier("id"), "main"),
                       root.GetChild(Identifier("GUITemplates")));
    }

    // The id must belong to a look_widget of the fixture's tree, because the result is
    // dereferenced and cast without a check. For "a" this gives the front-most of the two.
    LookWidget& Get(const char* id)
    {
        return static_cast<LookWidget&>(*m_Window->GetWidget(Identifier(id), false));
    }

    // Declared before the window, so the window is destroyed first and the parsed groups outlive
    // it.
    std::unique_ptr<bw::core::CSettings> m_Settings;
    boost::intrusive_ptr<CBaseWindow> m_Window;
};

TEST_F(LoadingTest, LookComesFromTheTemplateAndValuesFromTheElement)
{
    EXPECT_EQ(m_Window->GetId(), Identifier("main"));
    ASSERT_EQ(m_Window->GetWidgets().size(), 4u);
    EXPECT_EQ(Get("b").image, "");
    EXPECT_FALSE(Get("b").hasImage); // no template named: every look attribute absent
    EXPECT_FALSE(Get("c").hasImage); // a template that does not exist
    EXPECT_EQ(Get("b").text, "plain");
}

TEST_F(LoadingTest, EqualIdsShareThePooledIdAndTheFrontMostIsFound)
{
    // Layer 0 takes the front layer (5) on adding: a2, c, a1, then b (layer 1)
    // behind although it came before them.
    const WidgetList& children = m_Window->GetWidgets();
    // The list runs from front to back and grows as a1; a1, b; c, a1, b; a2, c, a1, b. The layers
    // are then 5, 5, 5, 1.
    EXPECT_EQ(children.back()->GetId(), Identifier("b"));
    EXPECT_EQ(children.back()->GetLayer(), 1u);
    EXPECT_EQ(children[0]->GetLayer(), 5u);
    LookWidget& front = Get("a");
    EXPECT_EQ(&front, children[0].get());
    EXPECT_EQ(front.image, "small_button");
    EXPECT_EQ(front.GetOffset(), Vector<float>(12.5f, -3));
    const LookWidget& back = static_cast<const LookWidget&>(*children[2]);
    EXPECT_EQ(back.image, "big_button");
    EXPECT_EQ(back.text, "hello");
    // Compares addresses, not values: both widgets must refer to one stored identifier.
    EXPECT_EQ(&back.GetId(), &front.GetId());
}

TEST_F(LoadingTest, ColoursReadAlphaFirstAndAnEmptyOneIsTransparent)
{
    // The text is alpha, red, green, blue, while the constructor takes alpha last: "#255 255 0 0"
    // is opaque red. Index 2 is the first "a", which a look-up by id would not return.
    EXPECT_EQ(m_Window->GetWidgets()[2]->GetColor(), bw::graphics::Color(255, 0, 0, 255));
    EXPECT_EQ(Get("b").GetColor(), bw::graphics::Color(0, 0, 0, 0));
    // Without the attribute the default colour stays, unlike the empty attribute of "b", which
    // sets all four parts to 0.
    EXPECT_EQ(Get("c").GetColor(), bw::graphics::Color());
}

TEST(Loading, AMalformedNumberKeepsTheDefaultAndSaysWhere)
{
    LogCapture capture;
    CWidgetFactory::Instance()->Register(Identifier("look_widget"), &CreateWidget<LookWidget>);
    // The second widget holds the range cases: -1e39 is beyond a float while 1e30 fits,
    // 99999999999 is above the largest unsigned 4294967295, and -4294967296 is below the smallest
    // int.
    auto settings = ParseXml(R"(<root><window id="w">
        <look_widget id="bad" x="12px" y="" layer="top" width="1e999" flex="1.5"/>
        <look_widget id="far" x="-1e39" height="1e30" flex="99999999999" layer="-4294967296"/></window></root>)");
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    const bw::core::CSettingsGroup& element =
        settings->GetChild(Identifier("root")).GetChild(Identifier("window"));
    window->Load(element, bw::core::CSettingsGroup::GetEmptyGroup());
    WidgetPtr bad = window->GetWidget(Identifier("bad"), false);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->GetOffset(), Vector<float>(0, 0));
    EXPECT_EQ(bad->GetLayer(), 1u); // the default, then the first free layer
    // A fraction is refused as a whole, not cut down to 1.
    EXPECT_EQ(bad->GetLayoutBox()->GetFlex(), 0u);
    const char* const lines[] = {
        "look_widget[bad]: attribute \"x\" is not a number: \"12px\", 0 is used",
        "look_widget[bad]: attribute \"layer\" is not a number: \"top\", 0 is used",
        "look_widget[bad]: attribute \"flex\" is not a number: \"1.5\", 0 is used",
        // Beyond their range numbers are clamped to it.
        "look_widget[bad]: attribute \"width\" is out of range: \"1e999\", 3.40282347e+38 is used",
        "look_widget[far]: attribute \"x\" is out of range: \"-1e39\", -3.40282347e+38 is used",
        "look_widget[far]: attribute \"flex\" is out of range: \"99999999999\", 4294967295 is used",
        "look_widget[far]: attribute \"layer\" is out of range: \"-4294967296\", -2147483648 is used",
    };
    // The place in front of each line is the file name and the path from the root, with an
    // element's id in brackets, as in "test.xml: root/window[w]/look_widget[bad]".
    for (const char* line : lines)
        EXPECT_TRUE(capture.HasLine("gui", 2, std::string("test.xml: root/window[w]/") + line))
            << line << "\n"
            << capture.Text();
    EXPECT_EQ(capture.Text().find("\"y\""), std::string::npos);      // empty reads as 0
    EXPECT_EQ(capture.Text().find("\"height\""), std::string::npos); // a float holds 1e30
    WidgetPtr far = window->GetWidget(Identifier("far"), false);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->GetOffset().X, -std::numeric_limits<float>::max());
    // Clamped, not wrapped: keeping the low 32 bits of 99999999999 would give 1215752191.
    EXPECT_EQ(far->GetLayoutBox()->GetFlex(), 4294967295u);
}

// A window looked up by an id the GUI's files do not hold loads empty, and
// the log names the window; one that is there loads without the line. The
// empty group handed over by no look-up gets the line without a name.
TEST(Loading, AMissingWindowIsLoggedByName)
{
    LogCapture capture;
    auto settings = ParseXml(R"(<root><window id="there"/><label id="missing"/></root>)");
    const auto line = [](const std::string& id)
    {
        return "window \"" + id + "\" is loaded from no element: the GUI's files hold no window of id \"" +
               id + "\", it stays empty";
    };
    const struct
    {
        const char* tag;
        const char* id;
        bool named; // the window is missing, and the line names it
    } cases[] = {{"window", "there", false},
                 {"label", "missing", false},
                 {"window", "missing", true},
                 {"window", "options2", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.tag) + " " + c.id);
        boost::intrusive_ptr<CWindow> window(new CWindow());
        window->Load(settings->GetChildByAttribute(Identifier(c.tag), Identifier("id"), c.id, true),
                     bw::core::CSettingsGroup::GetEmptyGroup());
        // The capture spans all the cases, so counts add up and the order matters. The label
        // "missing" has to come before the window "missing", or it would find that window's line
        // and count 1 instead of 0.
        EXPECT_EQ(capture.CountLines("gui", 2, line(c.id)), c.named ? 1u : 0u) << capture.Text();
    }
    boost::intrusive_ptr<CWindow> unnamed(new CWindow());
    // A failed look-up followed by a successful one: the name from the first must not be attached
    // to the empty group loaded next.
    settings->GetChildByAttribute(Identifier("window"), Identifier("id"), "missing", true);
    settings->GetChildByAttribute(Identifier("window"), Identifier("id"), "there", true);
    unnamed->Load(bw::core::CSettingsGroup::GetEmptyGroup(), bw::core::CSettingsGroup::GetEmptyGroup());
    EXPECT_EQ(capture.CountLines(
                  "gui", 2,
                  "a window is loaded from no element: the GUI's files hold no such window, it stays empty"),
              1u)
        << capture.Text();
    EXPECT_EQ(capture.CountLines("gui", 2, line("missing")), 1u) << "named once, for its own look-up";
}

TEST(Loading, NumbersConvertAsAWhole)
{
    auto settings = ParseXml(R"(<root a="-1" b="42" c=" 4" d="4 " e="" f="0x10" g="2.5"/>)");
    const bw::core::CSettingsGroup& e = settings->GetChild(Identifier("root"));
    const struct
    {
        const char* name;
        bool converts;
        unsigned value;
    } cases[] = {{"a", true, 0xFFFFFFFFu}, {"b", true, 42}, {"c", false, 7}, {"d", false, 7},
                 {"e", true, 0},           {"f", false, 7}, {"g", false, 7}, {"absent", false, 7}};
    for (const auto& c : cases)
    {
        // Seven marks an untouched target. A refused text leaves it alone, whereas an empty one
        // converts to 0 and "-1" wraps to 0xFFFFFFFF. Spaces, a hex prefix and a fraction are
        // refused.
        unsigned value = 7;
        EXPECT_EQ(ReadUnsignedAttribute(e, c.name, value), c.converts) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    float f = 1;
    // The same "2.5" that was refused as an unsigned number is valid as a float.
    EXPECT_TRUE(ReadFloatAttribute(e, "g", f));
    EXPECT_EQ(f, 2.5f);
}

TEST(Factory, AnUnknownKindGivesNullAndALogLine)
{
    LogCapture capture;
    EXPECT_EQ(CWidgetFactory::Instance()->CreateObject(Identifier("no_such_widget")), nullptr);
    EXPECT_TRUE(capture.HasLine("gui", 3, "CWidgetFactory: no widget kind \"no_such_widget\""));
    // Constructing the object is what registers the kind, so it has to come before the
    // CreateObject call below.
    CWidgetRegistration registration("registered_widget", [] { return new LookWidget(); });
    WidgetPtr made(CWidgetFactory::Instance()->CreateObject(Identifier("registered_widget")));
    ASSERT_NE(made, nullptr);
    // The widget was never added to a parent, so it still has layer 0; a free layer is given on
    // adding.
    EXPECT_EQ(made->GetLayer(), 0u);
    EXPECT_EQ(made->GetBroadcastMask(), 0);
}
} // namespace
