/*
 * Drives a CTransformationWidget with mouse calls and checks the Location it edits: a contour of
 * four corners relative to Pos, turned by Angle. A drag begins with a press on the hit pass, goes
 * on with moves on the broadcast pass and ends with a release on that pass, while the owner widget
 * records the action names the gizmo sends. The fixture sets up one box with its pivot in the
 * middle, from which the expected corners are worked out. Further tests cover groups of locations,
 * loading from XML and the drawn frame.
 */
#include "gui/transformationwidget.h"

#include "graphics/texture.h"
#include "gui/cursor.h"
#include "gui/keycodes.h"
#include "gui/widgetfactory.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/gui/guitestsupport.h"

#include <cmath>

namespace
{
using namespace bwtest;
using bw::graphics::CTexture;
using bw::misc::Location;
using bw::misc::Poly4;
typedef Vector<float> Point;
typedef CTransformationWidget Gizmo;

// Records the actions of its children.
struct ActionLog : CWidget
{
    ActionLog() : CWidget(Identifier("owner"), 0, 0) {}
    void OnChildAction(const char* action, CWidget*) override { m_Actions.push_back(action); }
    std::vector<std::string> m_Actions;
};

// A 40 by 20 box centred on (50, 50): corners (30, 40), (70, 40), (70, 60),
// (30, 60); resize handles 8 by 8, rotation areas 16 by 16, pivot 6 by 6.
class GizmoTest : public ::testing::Test
{
protected:
    // Adding the gizmo to the owner is what lets its actions reach the log. The textures have no
    // surface, since only their sizes matter here. PivotToCenter comes after SetLocation because
    // it takes the centre of the current box, (50, 50).
    GizmoTest()
        : m_Owner(new ActionLog()), m_Gizmo(new Gizmo()), m_Handle(nullptr, 8, 8), m_Pivot(nullptr, 6, 6)
    {
        m_Owner->AddWidget(m_Gizmo);
        m_Gizmo->SetSize(200, 200);
        m_Gizmo->SetHandleTextures(&m_Handle, &m_Pivot);
        m_Gizmo->SetLocation(Box(Point(50, 50), 20, 10));
        m_Gizmo->PivotToCenter();
    }
    // Corners run from the top left through the top right and bottom right to the bottom left, and
    // are relative to pos: with halves of 20 and 10 about (50, 50), corner 0 is (-20, -10), which
    // is (30, 40) in the widget.
    static Location Box(const Point& pos, float halfW, float halfH)
    {
        Location location(
            Poly4(Point(-halfW, -halfH), Point(halfW, -halfH), Point(halfW, halfH), Point(-halfW, halfH)));
        location.Pos = pos;
        return location;
    }
    // Press at from, move to to (broadcast pass), with the modifiers.
    void Drag(const Vector<int>& from, const Vector<int>& to, int modifiers = 0)
    {
        // A failed ASSERT leaves only this helper, and the calling test runs on. The button stays
        // down, so the caller sends the release if it needs one.
        ASSERT_TRUE(m_Gizmo->OnMouseDown(from, CBaseWidget::LeftButton, modifiers, false));
        EXPECT_TRUE(m_Gizmo->OnMouseMove(to, modifiers, true));
    }
    // Compares corners relative to Pos and does not look at Pos or Angle, so a test that expects
    // those to change has to check them itself.
    void ExpectContour(const Poly4& expected)
    {
        const Poly4& contour = m_Gizmo->GetLocation().Contour;
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(contour.Points[c].X, expected.Points[c].X, 0.01f) << "corner " << c;
            EXPECT_NEAR(contour.Points[c].Y, expected.Points[c].Y, 0.01f) << "corner " << c;
        }
    }
    static Point Centre(const CWidget& handle) { return handle.GetOffset() + handle.GetSize() * 0.5f; }

    boost::intrusive_ptr<ActionLog> m_Owner;
    boost::intrusive_ptr<Gizmo> m_Gizmo;
    CTexture m_Handle;
    CTexture m_Pivot;
};

TEST_F(GizmoTest, HandlesSitOnTheCornersEdgeMiddlesAndPivot)
{
    // Resize handles go round the box from corner 0: even numbers are corners, odd ones the edge
    // middles. Corner c is therefore handle 2 * c, and rotation area c is centred there too.
    const Point expected[8] = {{30, 40}, {50, 40}, {70, 40}, {70, 50},
                               {70, 60}, {50, 60}, {30, 60}, {30, 50}};
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(Centre(m_Gizmo->GetResizeHandle(k)), expected[k]) << k;
        EXPECT_EQ(m_Gizmo->GetResizeHandle(k).GetSize(), Point(8, 8));
    }
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(Centre(m_Gizmo->GetRotateHandle(c)), expected[2 * c]) << c;
        EXPECT_EQ(m_Gizmo->GetRotateHandle(c).GetSize(), Point(16, 16));
    }
    EXPECT_EQ(Centre(m_Gizmo->GetPivotHandle()), Point(50, 50));

    Location turned = Box(Point(50, 50), 20, 10);
    turned.Angle = float(M_PI / 2);
    m_Gizmo->SetLocation(turned);
    const Point corner = Centre(m_Gizmo->GetResizeHandle(0)); // (-20, -10) turned a quarter: (10, -20)
    EXPECT_NEAR(corner.X, 60, 0.01f);
    EXPECT_NEAR(corner.Y, 30, 0.01f);
}

TEST_F(GizmoTest, TransformFlagsShowAndHideHandles)
{
    // FlagMaintainRatio takes away the edge handles, since moving one edge alone would change the
    // ratio. The rotation flag governs the pivot handle as well as the rotation areas.
    const struct
    {
        int flags;
        bool corners, edges, rotation;
    } cases[] = {
        {Gizmo::FlagCanResize | Gizmo::FlagCanRotate, true, true, true},
        {Gizmo::FlagCanResize | Gizmo::FlagMaintainRatio, true, false, false},
        {Gizmo::FlagCanRotate, false, false, true},
        {0, false, false, false},
    };
    for (const auto& c : cases)
    {
        m_Gizmo->SetTransformFlags(c.flags);
        const int hidden = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(m_Gizmo->GetResizeHandle(k).GetFlags(), (k % 2 ? c.edges : c.corners) ? 0 : hidden)
                << c.flags << " handle " << k;
        EXPECT_EQ(m_Gizmo->GetRotateHandle(0).GetFlags(), c.rotation ? 0 : hidden) << c.flags;
        EXPECT_EQ(m_Gizmo->GetPivotHandle().GetFlags(), c.rotation ? 0 : hidden) << c.flags;
    }
    // A hidden handle takes no press.
    m_Gizmo->SetTransformFlags(Gizmo::FlagCanRotate);
    // (50, 40) is the middle of edge 1. The rotation areas at its two ends stop at x 38 and start
    // at x 62, so nothing else can take the press.
    EXPECT_FALSE(m_Gizmo->OnMouseDown(Vector<int>(50, 40), CBaseWidget::LeftButton, 0, false));
}

// Each case starts from the corners (-20, -10), (20, -10), (20, 10), (-20, 10). A plain corner
// drag moves corner 1 and keeps corner 3, Alt moves the opposite side by the reverse step, and
// Control, where distortion is on, moves just the dragged corner or edge by the pointer step. A
// plain edge drag takes the outward part only: of the step (10, 7) it uses 10.
TEST_F(GizmoTest, CornerAndEdgeDragsResizeDistortAndMirror)
{
    // With the ratio kept, the pointer step is projected on the diagonal. Corner 1 lies (40, -20)
    // from corner 3 and the step is (10, 0), so the factor is 400 / 2000 = 0.2, the corner moves
    // by (8, -4) and ends at (28, -14).
    const struct
    {
        const char* name;
        int flags;
        Vector<int> from, to;
        int modifiers;
        Poly4 contour;
    } cases[] = {
        {"corner keeps the opposite corner",
         7,
         {70, 40},
         {80, 30},
         0,
         Poly4({-20, -20}, {30, -20}, {30, 10}, {-20, 10})},
        {"alt mirrors about the centre",
         7,
         {70, 40},
         {80, 30},
         AltPressed,
         Poly4({-30, -20}, {30, -20}, {30, 20}, {-30, 20})},
        {"control distorts one corner",
         7,
         {70, 40},
         {80, 30},
         ControlPressed,
         Poly4({-20, -10}, {30, -20}, {20, 10}, {-20, 10})},
        {"ratio slides on the diagonal",
         15,
         {70, 40},
         {80, 40},
         0,
         Poly4({-20, -14}, {28, -14}, {28, 10}, {-20, 10})},
        {"ratio ignores control",
         15,
         {70, 40},
         {80, 40},
         ControlPressed,
         Poly4({-20, -14}, {28, -14}, {28, 10}, {-20, 10})},
        {"without distort control resizes",
         3,
         {70, 40},
         {80, 30},
         ControlPressed,
         Poly4({-20, -20}, {30, -20}, {30, 10}, {-20, 10})},
        {"edge moves straight out",
         7,
         {70, 50},
         {80, 57},
         0,
         Poly4({-20, -10}, {30, -10}, {30, 10}, {-20, 10})},
        {"edge with alt moves both sides",
         7,
         {70, 50},
         {80, 50},
         AltPressed,
         Poly4({-30, -10}, {30, -10}, {30, 10}, {-30, 10})},
        {"edge with control shears",
         7,
         {70, 50},
         {80, 57},
         ControlPressed,
         Poly4({-20, -10}, {30, -3}, {30, 17}, {-20, 10})},
        {"edge with control and shift slides along",
         7,
         {70, 50},
         {80, 57},
         ControlPressed | ShiftPressed,
         Poly4({-20, -10}, {20, -3}, {20, 17}, {-20, 10})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Gizmo->SetLocation(Box(Point(50, 50), 20, 10));
        m_Gizmo->SetTransformFlags(c.flags);
        m_Owner->m_Actions.clear();
        Drag(c.from, c.to, c.modifiers);
        ExpectContour(c.contour);
        EXPECT_EQ(m_Gizmo->GetDragType(), Gizmo::DragResizePoint);
        EXPECT_TRUE(m_Gizmo->OnMouseUp(c.to, CBaseWidget::LeftButton, c.modifiers, true));
        // The single move sends changed once and the release adds transform_ended, for edges as
        // for corners.
        EXPECT_EQ(m_Owner->m_Actions, (std::vector<std::string>{"changed", "transform_ended"}));
        EXPECT_EQ(m_Gizmo->GetDragType(), Gizmo::NoDrag);
    }
}

TEST_F(GizmoTest, ThePivotKeepsItsPlaceInsideTheResizedQuad)
{
    // The box grows from x 30..70, y 40..60 to x 30..80, y 30..60. The pivot stood at its centre
    // and goes to the new centre, ((30 + 80) / 2, (30 + 60) / 2) = (55, 45).
    Drag(Vector<int>(70, 40), Vector<int>(80, 30));
    EXPECT_NEAR(m_Gizmo->GetPivot().X, 55, 0.01f);
    EXPECT_NEAR(m_Gizmo->GetPivot().Y, 45, 0.01f);
    EXPECT_NEAR(Centre(m_Gizmo->GetResizeHandle(2)).X, 80, 0.01f);
    EXPECT_NEAR(Centre(m_Gizmo->GetResizeHandle(2)).Y, 30, 0.01f);
}

TEST_F(GizmoTest, AModifierChangeRestartsTheDragWithoutAJump)
{
    Drag(Vector<int>(70, 40), Vector<int>(80, 30));
    const Poly4 resized({-20, -20}, {30, -20}, {30, 10}, {-20, 10});
    ExpectContour(resized);
    // The pointer has not moved, so the contour must not either. Were Shift applied to the whole
    // step since the press, (10, -10) projected on the diagonal (40, -20) would put corner 1 at
    // (32, -16) instead of (30, -20).
    EXPECT_TRUE(m_Gizmo->OnMouseMove(Vector<int>(80, 30), ShiftPressed, true));
    ExpectContour(resized);
    // From the new start, Shift slides the corner on the current diagonal.
    EXPECT_TRUE(m_Gizmo->OnMouseMove(Vector<int>(85, 30), ShiftPressed, true));
    const Poly4& contour = m_Gizmo->GetLocation().Contour;
    EXPECT_GT(contour.Points[1].X, 30.5f);
    const float ratio =
        (contour.Points[1].X - contour.Points[3].X) / (contour.Points[3].Y - contour.Points[1].Y);
    EXPECT_NEAR(ratio, 50.0f / 30.0f, 0.01f);
}

TEST_F(GizmoTest, AStepThatWouldFoldTheQuadIsDropped)
{
    // Control moves corner 1 alone, to (-30, 20) relative to Pos, which is past corner 3 and would
    // turn the quad over. The move is still reported as handled, but the contour stays and no
    // action is sent.
    Drag(Vector<int>(70, 40), Vector<int>(20, 70), ControlPressed);
    ExpectContour(Box(Point(50, 50), 20, 10).Contour);
    EXPECT_TRUE(m_Owner->m_Actions.empty());
}

TEST_F(GizmoTest, AQuadWithoutExtentIsNotResizedIntoNonsense)
{
    // The corners of this location are all (0, 0), so the resize handles lie on top of each other
    // at (50, 50) and there is no width or height to scale.
    Location flat;
    flat.Pos = Point(50, 50);
    m_Gizmo->SetLocation(flat);
    Drag(Vector<int>(50, 50), Vector<int>(60, 55));
    for (const Point& corner : m_Gizmo->GetLocation().Contour.Points)
        EXPECT_EQ(corner, Point(0, 0));
    EXPECT_TRUE(m_Owner->m_Actions.empty());
}

TEST_F(GizmoTest, RotationAreasTurnTheLocationAboutThePivot)
{
    m_Gizmo->SetPivot(Point(40, 45));
    // The press is 6 left of corner 0: outside the 8 by 8 resize handle, which starts at x 26, but
    // inside the 16 by 16 rotation area, which starts at x 22.
    const Point pivot(40, 45), start(24, 40), now(24, 38);
    Drag(Vector<int>(24, 40), Vector<int>(24, 38));
    EXPECT_EQ(m_Gizmo->GetDragType(), Gizmo::DragRotatePoint);
    // The turn is the angle at the pivot between the pointer and a point one more step ahead. Here
    // a is (-16, -7) and b is (-16, -9), which makes about 0.1 radian.
    const Point a = now - pivot;
    const Point b = now + (now - start) - pivot;
    const float turn = std::atan2(b.Y, b.X) - std::atan2(a.Y, a.X);
    const Location& location = m_Gizmo->GetLocation();
    EXPECT_NEAR(location.Angle, turn, 1e-4f);
    const Point pos = Point(50, 50) * bw::misc::MatrixRotation(turn, pivot.X, pivot.Y);
    EXPECT_NEAR(location.Pos.X, pos.X, 0.01f);
    EXPECT_NEAR(location.Pos.Y, pos.Y, 0.01f);
    // Rotation changes Angle and Pos but not the contour, which is kept unturned.
    ExpectContour(Box(Point(50, 50), 20, 10).Contour);
    const Point corner = (location.Pos + location.Contour.Points[0]) *
                         bw::misc::MatrixRotation(location.Angle, location.Pos.X, location.Pos.Y);
    EXPECT_NEAR(Centre(m_Gizmo->GetResizeHandle(0)).X, corner.X, 0.01f);
    EXPECT_NEAR(Centre(m_Gizmo->GetResizeHandle(0)).Y, corner.Y, 0.01f);
    EXPECT_EQ(m_Gizmo->GetPivot(), pivot);
    EXPECT_EQ(m_Owner->m_Actions, std::vector<std::string>{"changed"});

    // A pointer on the pivot turns nothing.
    EXPECT_TRUE(m_Gizmo->OnMouseMove(Vector<int>(40, 45), 0, true));
    // At the pivot the pointer has no direction to measure an angle from, so the move is handled
    // without a turn or an action.
    EXPECT_NEAR(m_Gizmo->GetLocation().Angle, turn, 1e-4f);
    EXPECT_EQ(m_Owner->m_Actions.size(), 1u);
}

TEST_F(GizmoTest, MovingFollowsThePointerFromItsWholePixelStart)
{
    // The start is cut to (10, 20), so the pointer at (15, 25) means a step of (5, 5). With the
    // fractions kept, the box would go to (54.3, 54.8) instead of (55, 55).
    m_Gizmo->BeginMoving(Point(10.7f, 20.2f));
    EXPECT_EQ(m_Gizmo->GetDragType(), Gizmo::DragAll);
    EXPECT_TRUE(m_Gizmo->OnMouseMove(Vector<int>(15, 25), 0, true));
    EXPECT_EQ(m_Gizmo->GetLocation().Pos, Point(55, 55));
    EXPECT_EQ(m_Gizmo->GetPivot(), Point(55, 55));
    EXPECT_EQ(Centre(m_Gizmo->GetResizeHandle(0)), Point(35, 45));
    EXPECT_TRUE(m_Gizmo->OnMouseUp(Vector<int>(15, 25), CBaseWidget::LeftButton, 0, true));
    EXPECT_EQ(m_Owner->m_Actions, (std::vector<std::string>{"changed", "transform_ended"}));

    m_Gizmo->Move(Point(-5, 1));
    EXPECT_EQ(m_Gizmo->GetLocation().Pos, Point(50, 56));
    EXPECT_EQ(m_Owner->m_Actions.back(), "changed");
    m_Gizmo->BeginMoving(Point(0, 0));
    // EndMoving closes the drag without a release, so the release that follows finds nothing to
    // end and returns false.
    m_Gizmo->EndMoving();
    EXPECT_FALSE(m_Gizmo->OnMouseUp(Vector<int>(0, 0), CBaseWidget::LeftButton, 0, true));
}

TEST_F(GizmoTest, APivotDragSendsPivotMovedAndNoTransformEnded)
{
    // Each move of the pivot handle sends pivot_moved. The location stays as it is, so the release
    // is handled but sends no transform_ended.
    Drag(Vector<int>(50, 50), Vector<int>(55, 52));
    EXPECT_TRUE(m_Gizmo->OnMouseMove(Vector<int>(56, 52), 0, true));
    EXPECT_EQ(m_Gizmo->GetPivot(), Point(56, 52));
    EXPECT_EQ(Centre(m_Gizmo->GetPivotHandle()), Point(56, 52));
    EXPECT_EQ(m_Gizmo->GetLocation().Pos, Point(50, 50));
    EXPECT_TRUE(m_Gizmo->OnMouseUp(Vector<int>(56, 52), CBaseWidget::LeftButton, 0, true));
    EXPECT_EQ(m_Owner->m_Actions, (std::vector<std::string>{"pivot_moved", "pivot_moved"}));
}

TEST_F(GizmoTest, MovesAndReleasesCountOnlyOnTheBroadcastPass)
{
    EXPECT_TRUE(m_Gizmo->OnMouseDown(Vector<int>(70, 40), CBaseWidget::LeftButton, 0, false));
    // These two calls come on the hit pass, so they are not handled and the box keeps its shape
    // even though a drag is open.
    EXPECT_FALSE(m_Gizmo->OnMouseMove(Vector<int>(80, 30), 0, false));
    EXPECT_FALSE(m_Gizmo->OnMouseUp(Vector<int>(80, 30), CBaseWidget::LeftButton, 0, false));
    ExpectContour(Box(Point(50, 50), 20, 10).Contour);
    EXPECT_FALSE(m_Gizmo->OnMouseDown(Vector<int>(150, 150), CBaseWidget::LeftButton, 0, false));
}

TEST_F(GizmoTest, HoveringPicksTheCursorImage)
{
    // The cursor object is shared by the whole process, so it is set to a known value first and
    // put back at the end.
    bw::gui::CCursor::Instance()->SetCursor(bw::gui::CCursor::CursorPointer);
    // (24, 34) lies in the rotation area of corner 0, x 22..38 and y 32..48, but outside its
    // resize handle, x 26..34 and y 36..44.
    const struct
    {
        Vector<int> point;
        int modifiers;
        bool handled;
        int cursor;
    } cases[] = {
        {{150, 150}, 0, false, Gizmo::CursorImageNone},
        {{70, 40}, 0, true, Gizmo::CursorImageResize},
        {{70, 40}, ControlPressed, true, Gizmo::CursorImageDistort},
        {{24, 34}, 0, true, Gizmo::CursorImageRotate},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(m_Gizmo->OnMouseMove(c.point, c.modifiers, true), c.handled) << c.point.X;
        EXPECT_EQ(m_Gizmo->GetCursorIndex(), c.cursor) << c.point.X;
    }
    EXPECT_EQ(bw::gui::CCursor::Instance()->GetCursor(), bw::gui::CCursor::CursorNone);
    bw::gui::CCursor::Instance()->SetCursor(bw::gui::CCursor::CursorPointer);
}

TEST_F(GizmoTest, APressOnOverlappingHandlesTakesTheFirstInOrder)
{
    // Corner 0 and edge 1 overlap on a small box; the corner is tested first.
    m_Gizmo->SetLocation(Box(Point(50, 50), 3, 3));
    // The press lies in corner 0, x 43..51, and in edge 1, x 46..54. The step (-4, 0) widens the
    // box only through the corner; edge 1 would move vertically and leave it as it was.
    Drag(Vector<int>(48, 47), Vector<int>(44, 47));
    ExpectContour(Poly4({-7, -3}, {3, -3}, {3, 3}, {-7, 3}));
}

TEST_F(GizmoTest, AFittedGroupIsReadBackTransformedWithItsBox)
{
    Location left = Box(Point(10, 10), 5, 5);
    Location right = Box(Point(40, 30), 10, 5);
    m_Gizmo->AddTransformingLocation(left);
    m_Gizmo->AddTransformingLocation(right);
    // The members together cover x 5..50 and y 5..35, so the fitted box has its centre at (27.5,
    // 20) and half sizes of 22.5 and 15.
    m_Gizmo->FitLocation(false);
    const Location& box = m_Gizmo->GetLocation();
    EXPECT_EQ(box.Pos, Point(27.5f, 20));
    EXPECT_EQ(box.Angle, 0);
    ExpectContour(Poly4({-22.5f, -15}, {22.5f, -15}, {22.5f, 15}, {-22.5f, 15}));
    EXPECT_EQ(m_Gizmo->GetPivot(), Point(27.5f, 20));

    m_Gizmo->Move(Point(10, -5));
    Location out;
    const Location* expected[] = {&left, &right};
    ASSERT_TRUE(m_Gizmo->GetFirstTransformingLocation(out));
    // The first member is already in out when the loop starts. GetNextTransformingLocation fills
    // in the following one and returns false after the last, also when asked again.
    for (int n = 0; n < 2; ++n)
    {
        EXPECT_NEAR(out.Pos.X, expected[n]->Pos.X + 10, 0.01f) << n;
        EXPECT_NEAR(out.Pos.Y, expected[n]->Pos.Y - 5, 0.01f) << n;
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(out.Contour.Points[c].X, expected[n]->Contour.Points[c].X, 0.01f) << n;
            EXPECT_NEAR(out.Contour.Points[c].Y, expected[n]->Contour.Points[c].Y, 0.01f) << n;
        }
        EXPECT_EQ(m_Gizmo->GetNextTransformingLocation(out), n == 0);
    }
    EXPECT_FALSE(m_Gizmo->GetNextTransformingLocation(out));

    // Turning the box turns every member by as much.
    Location turned = m_Gizmo->GetLocation();
    turned.Angle = 0.5f;
    m_Gizmo->SetLocation(turned);
    ASSERT_TRUE(m_Gizmo->GetFirstTransformingLocation(out));
    EXPECT_NEAR(out.Angle, 0.5f, 1e-5f);
}

TEST_F(GizmoTest, FittingOneLocationKeepsItsAngleUnlessForced)
{
    Location one = Box(Point(20, 20), 10, 5);
    one.Angle = 0.3f;
    m_Gizmo->AddTransformingLocation(one);
    // For a single location the box takes over its angle; passing true asks for an upright box,
    // with angle 0.
    m_Gizmo->FitLocation(false);
    EXPECT_FLOAT_EQ(m_Gizmo->GetLocation().Angle, 0.3f);
    m_Gizmo->ResetTransformingLocations();
    m_Gizmo->AddTransformingLocation(one);
    m_Gizmo->FitLocation(true);
    EXPECT_EQ(m_Gizmo->GetLocation().Angle, 0);

    const Location before = m_Gizmo->GetLocation();
    m_Gizmo->ResetTransformingLocations();
    // With no members there is nothing to fit, so the location stays as it was.
    m_Gizmo->FitLocation(true);
    EXPECT_EQ(m_Gizmo->GetLocation().Pos, before.Pos);
    Location out;
    EXPECT_FALSE(m_Gizmo->GetFirstTransformingLocation(out));
}

TEST(GizmoLoading, TheTemplateGivesTheLinesColour)
{
    auto settings =
        ParseXml("<root><templates><transformation_template id=\"t\" color_lines=\"#255 10 20 30\" "
                 "resize_point_image=\"nothing\"/></templates>"
                 "<transformation_widget id=\"g\" transformation_template=\"t\"/></root>");
    const auto& root = settings->GetChild(Identifier("root"));
    bw::gui::RegisterGuiWidgets();
    boost::intrusive_ptr<CWidget> widget(
        bw::gui::CWidgetFactory::Instance()->CreateObject(Identifier("transformation_widget")));
    auto* gizmo = dynamic_cast<Gizmo*>(widget.get());
    ASSERT_NE(gizmo, nullptr);
    gizmo->Load(root.GetChild(Identifier("transformation_widget")), root.GetChild(Identifier("templates")));
    EXPECT_EQ(gizmo->GetId(), Identifier("g"));
    // Moves and releases have to be in the mask, because drags follow the broadcast pass alone.
    EXPECT_EQ(gizmo->GetBroadcastMask(), CWidget::BroadcastOnMouseMove | CWidget::BroadcastOnMouseUp);
    // The four numbers after the # in the template are alpha, red, green and blue, in that order.
    const Color lines = gizmo->GetLinesColor();
    EXPECT_EQ(lines.Alpha, 255);
    EXPECT_EQ(lines.Red, 10);
    EXPECT_EQ(lines.Green, 20);
    EXPECT_EQ(lines.Blue, 30);
    // An unknown texture leaves the handles without extent.
    EXPECT_EQ(gizmo->GetResizeHandle(0).GetSize(), Point(0, 0));
}

class GizmoFrameTest : public RendererTest
{
};

TEST_F(GizmoFrameTest, TheOutlineAndTheHandlesAreDrawn)
{
    Open(120, 100, 120, 100);
    CTexture* handle = MakeTexture(8, 8, Solid(8, 8, 0xFF00FF00u));
    CTexture* pivot = MakeTexture(6, 6, Solid(6, 6, 0xFF0000FFu));
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    window->SetSize(120, 100);
    boost::intrusive_ptr<Gizmo> gizmo(new Gizmo());
    gizmo->SetSize(120, 100);
    window->AddWidget(gizmo);
    gizmo->SetHandleTextures(handle, pivot);
    gizmo->SetLinesColor(Color(255, 0, 0, 255));
    Location box(Poly4(Point(-30, -20), Point(30, -20), Point(30, 20), Point(-30, 20)));
    box.Pos = Point(60, 50);
    gizmo->SetLocation(box);
    gizmo->PivotToCenter();
    ASSERT_TRUE(m_Renderer->BeginScene());
    window->Draw(m_Renderer.get());
    const Frame frame = Present();
    EXPECT_EQ(frame.At(30, 30), 0xFF00FF00u);              // corner 0
    EXPECT_EQ(frame.At(60, 70), 0xFF00FF00u);              // edge 5
    EXPECT_EQ(frame.At(60, 50), 0xFF0000FFu);              // pivot
    // Handles 0 and 1 cover x 26..34 and 56..64, so the sampled area at x 44..46 can hold only the
    // line. Counting over two rows allows for either of them to carry it.
    EXPECT_GT(frame.Count(0xFFFF0000u, 44, 29, 3, 2), 0u); // outline between corners 0 and 1
    EXPECT_EQ(frame.At(45, 50), 0xFF000000u);              // inside
    EXPECT_EQ(frame.At(23, 23), 0xFF000000u);              // rotation areas have no image
}
} // namespace
