/*
 * Sets kinds on a mouse cursor, lets Update apply them and reads back the outcome: the system
 * shapes a fake host records in m_Shapes, or the cursor's current image. The last test takes the
 * longer way, from a window message through the widget manager to a widget that picks its own
 * kind.
 */
#include "gui/cursor.h"
#include "gui/widgetmanager.h"
#include "tests/gui/guitestsupport.h"

namespace
{
using namespace bwtest;

TEST(Cursor, WithoutCustomCursorsTheKindSelectsTheSystemShape)
{
    FakeGuiHost host;
    CCursor cursor;
    const int kinds[] = {CCursor::CursorPointer,   CCursor::CursorHand,   CCursor::CursorText,
                         CCursor::CursorHourglass, CCursor::CursorCustom, CCursor::CursorNone};
    for (int kind : kinds)
    {
        cursor.SetCursor(kind);
        cursor.Update();
    }
    // The custom and the hidden kind both end up as shape 0, the same as the pointer.
    EXPECT_EQ(host.m_Shapes, (std::vector<int>{0, 1, 2, 3, 0, 0}));
    EXPECT_EQ(cursor.GetCurrentImage(), nullptr);
}

TEST(Cursor, KindsWithoutATextureDrawNothing)
{
    FakeGuiHost host;
    CCursor cursor;
    cursor.EnableCustomCursors(true); // no "gui_cursors_*" textures exist here
    const int kinds[] = {CCursor::CursorHourglass, CCursor::CursorNone, CCursor::CursorPointer};
    for (int kind : kinds)
    {
        cursor.SetCursor(kind);
        cursor.Update();
        EXPECT_EQ(cursor.GetCurrentImage(), nullptr) << kind;
    }
    cursor.SetCursor(CCursor::CursorCustom);
    cursor.Update();
    EXPECT_NE(cursor.GetCurrentImage(), nullptr);
    EXPECT_TRUE(host.m_Shapes.empty());
}

TEST(Cursor, EachMoveResetsTheKindUnlessHidden)
{
    CCursor cursor;
    cursor.SetCursor(CCursor::CursorHand);
    // A move puts the kind back to the pointer, so a widget has to ask for its kind again on each
    // move.
    cursor.SetPosition(Vector<int>(3, 4));
    EXPECT_EQ(cursor.GetCursor(), CCursor::CursorPointer);
    EXPECT_EQ(cursor.GetPosition(), Vector<int>(3, 4));
    cursor.SetCursor(CCursor::CursorText);
    cursor.HideCursor(true);
    cursor.SetPosition(Vector<int>(5, 6));
    EXPECT_EQ(cursor.GetCursor(), CCursor::CursorText);
    cursor.HideCursor(false);
}

// A widget that shows the hand while the mouse moves over it, as buttons do.
struct HandWidget : CWidget
{
    HandWidget() : CWidget(Identifier("hand"), 0, 0) { SetSize(50, 50); }
    bool OnMouseMove(const Vector<int>&, int, bool broadcast) override
    {
        // A broadcast move leaves the kind alone; the hand is set for a move meant for this
        // widget.
        if (!broadcast)
            CCursor::Instance()->SetCursor(CCursor::CursorHand);
        return true;
    }
};

TEST(Cursor, MovingOverAWidgetShowsItsKindAndMovingOffShowsThePointer)
{
    FakeGuiHost host;
    CWidgetManager manager;
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    window->SetSize(400, 300);
    window->AddWidget(new HandWidget());
    manager.SetMainWindow(window);
    manager.Update();
    manager.SetViewTransform(bw::misc::Rect<float>(0, 0, 800, 600), Vector<float>(2, 2));
    // The view scale of 2 halves window pixels: (20, 20) becomes (10, 10), inside the 50 by 50
    // widget, and (200, 200) becomes (100, 100), outside it.
    manager.ProcessMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    manager.ProcessMessage(WM_MOUSEMOVE, 0, MAKELPARAM(200, 200));
    EXPECT_EQ(host.m_Shapes, (std::vector<int>{1, 0}));
    EXPECT_EQ(CCursor::Instance()->GetPosition(), Vector<int>(100, 100));
}
} // namespace
