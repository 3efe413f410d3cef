/*
 * Checks how image and label widgets work out their sizes: where an image lands inside its widget
 * under the stretch rules, which size a widget takes from its layout, image or text, and how
 * justification words and font scales are read. The expected numbers rest on the test images, such
 * as "wide" at 200 x 100 and "small" at 50 x 40, and on the font "main", which gives 15 x 24 for
 * each letter used here.
 */
#include "graphics/fontmanager.h"
#include "gui/imagewidget.h"
#include "gui/labelwidget.h"
#include "tests/gui/widgettest.h"

namespace
{
using namespace bwtest;
using bw::misc::Rect;

const bw::graphics::CFont* MainFont()
{
    return bw::core::CFontManager::Instance()->GetItem("main");
}

// The fitted image is centred, so an offset is half the space left over. "wide" scaled by 0.5 is
// 100 x 50 and sits at y (100 - 50) / 2 = 25; unscaled in a 100 x 50 widget it starts at (100 -
// 200) / 2 = -50 and sticks out on both sides. An image that can't be found has no size and ends
// up as a point in the middle.
TEST(ImageWidget, StretchRulesFitTheImage)
{
    const struct
    {
        const char* texture;
        float width, height;
        CImageWidget::StretchType type;
        Rect<float> rect;
    } cases[] = {
        {"wide", 100, 100, CImageWidget::StretchProportional, {0, 25, 100, 50}},
        {"small", 100, 100, CImageWidget::StretchOnlyDecrease, {25, 30, 50, 40}},
        {"long", 100, 100, CImageWidget::StretchOnlyDecrease, {0, 100.0f / 3, 100, 100.0f / 3}},
        {"wide", 100, 50, CImageWidget::StretchNo, {-50, -25, 200, 100}},
        {"wide", 100, 50, CImageWidget::StretchMaximum, {0, 0, 100, 50}},
        {"missing", 100, 50, CImageWidget::StretchProportional, {50, 25, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.texture);
        boost::intrusive_ptr<CImageWidget> image(new CImageWidget(c.texture));
        image->SetStretchType(c.type);
        image->SetSize(c.width, c.height);
        // Read without an update, so the rectangle must already follow the size and stretch type
        // just set.
        const Rect<float>& rect = image->GetImage().GetRect();
        EXPECT_FLOAT_EQ(rect.X, c.rect.X);
        EXPECT_NEAR(rect.Y, c.rect.Y, 1e-4);
        EXPECT_FLOAT_EQ(rect.Width, c.rect.Width);
        EXPECT_NEAR(rect.Height, c.rect.Height, 1e-4);
    }
}

TEST(ImageWidget, LoadTakesTheNaturalSizeAndStretchNoTheStretchedOne)
{
    auto settings =
        ParseXml("<root><image_widget image=\"wide\"/><image_widget image=\"wide\" width=\"40\"/></root>");
    const bw::core::CSettingsGroup& root = settings->GetChild(Identifier("root"));
    boost::intrusive_ptr<CImageWidget> natural(new CImageWidget());
    natural->Load(root.GetFirstChild(), bw::core::CSettingsGroup::GetEmptyGroup());
    EXPECT_EQ(natural->GetSize(), Vector<float>(200, 100));
    EXPECT_EQ(natural->GetImage().GetRect().Width, 200);
    EXPECT_TRUE(natural->HasFlag(CBaseWidget::FlagDisabled));

    natural->SetSize(100, 50);
    natural->SetStretchType(CImageWidget::StretchNo);
    EXPECT_EQ(natural->GetPreferredSize(), Vector<float>(100, 50));
    // A new image replaces the remembered 100 x 50 with its own size, even though the stretch type
    // stays the same.
    natural->SetImage(bw::String<char, 88>("small"));
    EXPECT_EQ(natural->GetPreferredSize(), Vector<float>(50, 40));
}

// The two axes use separate bits: "right bottom" is 0x80 + 0x400, and "center" alone sets both
// middles, 0x40 + 0x200. An axis that no word mentions adds nothing. Font scales are held between
// 0.1 and 100.
TEST(LabelWidget, JustificationWordsAndScaleLimits)
{
    const struct
    {
        const char* text;
        unsigned flags;
    } words[] = {{"right bottom", 0x480}, {"center", 0x240}, {"left", 0x20}, {"top", 0x100}, {"", 0}};
    for (const auto& w : words)
        EXPECT_EQ(JustificationFlags(w.text), w.flags) << w.text;

    CLabelWidget label;
    label.SetFontScale(0.01f);
    EXPECT_FLOAT_EQ(label.GetFontScale(), 0.1f);
    label.SetFontScale(500);
    EXPECT_FLOAT_EQ(label.GetFontScale(), 100);
    label.SetJustifications(CLabelWidget::JustifyRight, CLabelWidget::JustifyCenterV);
    EXPECT_EQ(label.GetTextFlags(), 0x280u);
}

// A scale of 0 or an empty one falls back to the template's 2, so "abc" needs 3 * 15 * 2 = 90 by
// 24 * 2 = 48. The second label keeps its 300 x 80 because the text fits inside. An unknown
// template leaves the third without a font, and so without a size.
TEST(LabelWidget, LoadGrowsToTheTextButKeepsALargerLayoutSize)
{
    auto settings = ParseXml(
        R"(<root><GUITemplates><label_template id="t" font="main" label_font_scale="2"/></GUITemplates>
        <label_widget label_template="t" text="abc" label_font_scale="0"/>
        <label_widget label_template="t" text="abc" width="300" height="80" label_font_scale=""/>
        <label_widget label_template="none" text="abc"/></root>)");
    const bw::core::CSettingsGroup& root = settings->GetChild(Identifier("root"));
    const bw::core::CSettingsGroup& templates = root.GetChild(Identifier("GUITemplates"));
    const bw::core::CSettingsGroup* element = &root.GetChild(Identifier("label_widget"));
    const Vector<float> sizes[] = {Vector<float>(90, 48), Vector<float>(300, 80), Vector<float>(0, 0)};
    for (const Vector<float>& size : sizes)
    {
        boost::intrusive_ptr<CLabelWidget> label(new CLabelWidget());
        label->Load(*element, templates);
        EXPECT_EQ(label->GetSize(), size);
        // The sizes are matched to the labels by position, so both lists must keep the same order.
        element = &element->GetNextSibling();
    }
}

// Without the exact flag the label may only grow, so 100 x 100 stays; with it the size drops to
// the 30 x 24 of "ab". The font scale reaches the diagonal of the matrix at the update.
TEST(LabelWidget, ResizeToFitTextShrinksOnlyWhenExact)
{
    boost::intrusive_ptr<CLabelWidget> label(new CLabelWidget(MainFont(), L"ab", Identifier(), 0, 0));
    label->SetSize(100, 100);
    label->ResizeToFitText(false);
    EXPECT_EQ(label->GetSize(), Vector<float>(100, 100));
    label->ResizeToFitText(true);
    EXPECT_EQ(label->GetSize(), Vector<float>(30, 24));
    label->SetFontScale(2);
    label->Update();
    EXPECT_FLOAT_EQ(label->GetRotation().m[0], 2);
    EXPECT_FLOAT_EQ(label->GetRotation().m[4], 2);
}
} // namespace
