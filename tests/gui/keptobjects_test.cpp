// Widgets hold the fonts and textures they are given by checked handles:
// once one goes, the widget goes on without it.
#include "graphics/font.h"
#include "graphics/texture.h"
#include "gui/cursor.h"
#include "gui/labelwidget.h"
#include "gui/listwidget.h"
#include "gui/treewidget.h"
#include "tests/graphics/fontfixture.h"
#include "tests/gui/widgettest.h"

#include <memory>

namespace
{
using namespace bwtest;

TEST(KeptObjects, ALabelWhoseFontWentMeasuresNoText)
{
    auto font = std::make_unique<TestFont>(LayoutFontSpec());
    boost::intrusive_ptr<CLabelWidget> label(new CLabelWidget(&font->Font(), L"abc", Identifier(), 0, 0));
    // The text is measured once while the font lives, so the zero size at the end can only come
    // from the loss of the font.
    label->ResizeToFitText(true);
    EXPECT_GT(label->GetSize().X, 0);
    EXPECT_EQ(&font->Font(), label->GetFont());
    font.reset();
    EXPECT_EQ(nullptr, label->GetFont());
    // New text and another resize force a fresh measurement; without them the width found with the
    // live font could still be standing.
    label->SetText(L"abcdef");
    label->ResizeToFitText(true);
    EXPECT_EQ(Vector<float>(0, 0), label->GetPreferredSize());
}

TEST(KeptObjects, AListWhoseFontWentAddsNoLines)
{
    auto font = std::make_unique<TestFont>(LayoutFontSpec());
    boost::intrusive_ptr<CListWidget> list(
        new CListWidget(bw::graphics::CImage(), ScrollWidgetPtr(), &font->Font(), Identifier(), 0, 0));
    list->AddLine(L"one");
    EXPECT_EQ(1u, list->EnumLines());
    font.reset();
    // Without a font the call leaves the count at 1: "two" is dropped, while "one", added earlier,
    // stays in the list.
    list->AddLine(L"two");
    EXPECT_EQ(1u, list->EnumLines());
    EXPECT_EQ(0, list->CalcHeightToFitLines(3));
}

TEST(KeptObjects, ATreeWhoseFontAndCheckTextureWentDrawsNoRows)
{
    auto font = std::make_unique<TestFont>(LayoutFontSpec());
    auto check =
        std::make_unique<bw::graphics::CTexture>(nullptr, 8, 8, std::vector<bw::graphics::UVRect>(2));
    boost::intrusive_ptr<CTreeWidget> tree(new CTreeWidget());
    tree->SetFont(&font->Font());
    tree->SetCheckTexture(check.get());
    tree->AddNode(bw::graphics::CImage(), L"node", nullptr, 0, 0);
    tree->UpdateNodes();
    EXPECT_GT(tree->GetPreferredSize().Y, 0);
    font.reset();
    check.reset();
    // The rows are worked out again here, because the height checked above was taken while font
    // and texture were alive. With both gone the tree must come to a height of 0.
    tree->UpdateNodes();
    EXPECT_EQ(0, tree->GetPreferredSize().Y);
}

TEST(KeptObjects, ACustomCursorWhoseTextureWentShowsNone)
{
    FakeGuiHost host;
    CCursor cursor;
    auto texture = std::make_unique<bw::graphics::CTexture>(nullptr, 12, 10);
    cursor.EnableCustomCursors(true);
    cursor.SetCustomCursor(texture.get());
    cursor.Update();
    ASSERT_NE(nullptr, cursor.GetCurrentImage());
    EXPECT_EQ(texture.get(), cursor.GetCurrentImage()->GetTexture());
    texture.reset();
    // The cursor goes on giving an image object after the texture has gone, but that image has no
    // texture and measures 0 by 0. Callers can therefore still dereference the image and have to
    // look at its texture.
    cursor.Update();
    ASSERT_NE(nullptr, cursor.GetCurrentImage());
    EXPECT_EQ(nullptr, cursor.GetCurrentImage()->GetTexture());
    EXPECT_EQ(Vector<int>(0, 0), cursor.GetCurrentImage()->GetTextureSize());
}
} // namespace
