/*
 * Draws small widget trees and the software cursor through a real renderer and checks single
 * pixels of the presented frame. The helper widgets fill more than their own area or change the
 * renderer's clip and colour, so that a clip or tint that is missing, or that lasts too long,
 * shows up as a wrong pixel. Each frame runs from BeginScene through Draw to Present, which
 * returns the picture. The cursor tests place the mouse through a fake host, and the last test
 * sends mouse messages in full screen.
 */
#include "gui/cursor.h"
#include "gui/effect.h"
#include "gui/widgetmanager.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/gui/guitestsupport.h"

namespace
{
using namespace bwtest;
using bw::graphics::Color;
using bw::graphics::CRenderer;

// Pixels read as alpha, red, green and blue from the highest byte down. Black is also what remains
// where nothing was drawn.
const uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu,
               kGreen = 0xFF00FF00u;

// Fills a square reaching 20 pixels beyond each of its edges, then its children.
struct FillWidget : CWidget
{
    FillWidget(float w, float h, const Color& fill) : CWidget(Identifier(), 0, 0), m_Fill(fill)
    {
        SetSize(w, h);
    }
    void DoDraw(CRenderer* renderer) override
    {
        // The rectangle is given as corner and size, so a widget 30 wide fills from -20 to 50.
        // Without a clip the part outside its edges is visible.
        renderer->RenderFilledPoly4(
            bw::misc::Poly4FromRect(bw::misc::Rect<float>(-20, -20, GetSize().X + 40, GetSize().Y + 40)),
            m_Fill);
        // The children come after the fill, so they appear on top of it.
        CWidget::DoDraw(renderer);
    }
    Color m_Fill;
};

// Sets its own clip and colour without a level of its own, as some widgets
// do, then fills beyond its edges.
struct SelfClipWidget : CWidget
{
    SelfClipWidget(float w, float h) : CWidget(Identifier(), 0, 0) { SetSize(w, h); }
    void DoDraw(CRenderer* renderer) override
    {
        // Neither the clip nor the colour is put back here, so whoever draws the next widget has
        // to restore both.
        renderer->SetClipPoly(bw::misc::Poly4FromRect(bw::misc::Rect<float>(0, 0, GetSize().X, GetSize().Y)));
        renderer->SetColor(Color(0, 255, 0, 255));
        // The fill itself is white; the green comes from the renderer's colour. It reaches from
        // -20 to 30, and the clip leaves 0 to 10 of it.
        renderer->RenderFilledPoly4(bw::misc::Poly4FromRect(bw::misc::Rect<float>(-20, -20, 50, 50)),
                                    Color());
    }
};

// Fills exactly its own square.
struct SquareWidget : CWidget
{
    SquareWidget(float side, const Color& fill) : CWidget(Identifier(), 0, 0), m_Fill(fill)
    {
        SetSize(side, side);
    }
    void DoDraw(CRenderer* renderer) override
    {
        // The base class is not called, so children of this widget would not be drawn.
        renderer->RenderFilledPoly4(
            bw::misc::Poly4FromRect(bw::misc::Rect<float>(0, 0, GetSize().X, GetSize().Y)), m_Fill);
    }
    Color m_Fill;
};

// Marks the widget's top-left corner after it has drawn.
struct CornerMark : CEffect
{
    void PostDrawWidget(const CBaseWidget&, CRenderer* renderer) override
    {
        // The coordinates are the widget's own, so the mark follows it to wherever it is drawn.
        renderer->RenderFilledPoly4(bw::misc::Poly4FromRect(bw::misc::Rect<float>(0, 0, 4, 4)),
                                    Color(0, 0, 255, 255));
    }
};

class GuiFrameTest : public RendererTest
{
protected:
    // Without FlagClipDraw in the flags, the fill spreads 20 pixels past the widget.
    WidgetPtr Add(CBaseWidget& parent, float x, float y, float w, float h, const Color& fill, int flags = 0)
    {
        WidgetPtr widget(new FillWidget(w, h, fill));
        widget->SetOffset(x, y);
        widget->AddFlags(flags);
        parent.AddWidget(widget);
        return widget;
    }
};

TEST_F(GuiFrameTest, TheTreeDrawsWithOffsetsClipsColoursAndEffects)
{
    // The window and the design area have the same size, so one unit is one pixel and there are no
    // bars.
    Open(200, 100, 200, 100);
    ASSERT_TRUE(m_Renderer->BeginScene());
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    window->SetSize(200, 100);
    Add(*window, 10.7f, 10.2f, 30, 30, Color(), CBaseWidget::FlagClipDraw); // drawn at (10, 10)
    WidgetPtr red = Add(*window, 100, 10, 20, 20, Color(), CBaseWidget::FlagClipDraw);
    red->SetColor(Color(255, 0, 0, 255));
    Add(*red, 5, 5, 5, 5, Color(0, 255, 0, 255), CBaseWidget::FlagClipDraw); // green times red: black
    Add(*window, 60, 60, 10, 10, Color(), CBaseWidget::FlagClipDraw | CBaseWidget::FlagHidden);
    WidgetPtr marked = Add(*window, 150, 50, 10, 10, Color(), CBaseWidget::FlagClipDraw);
    marked->AddEffect(new CornerMark());
    window->Draw(m_Renderer.get());
    const Frame frame = Present();

    // The pixels test both sides of an edge. A widget 30 wide at 10 ends with 39 white and 40
    // black, and the mark, 4 wide at 150, ends with 153 blue and 154 white. (65, 65) lies in the
    // hidden widget and stays black.
    const struct
    {
        int x, y;
        uint32_t colour;
    } pixels[] = {
        {9, 20, kBlack},   {10, 10, kWhite},  {39, 39, kWhite},  {40, 20, kBlack},  {10, 9, kBlack},
        {100, 10, kRed},   {119, 29, kRed},   {120, 20, kBlack}, {105, 15, kBlack}, {109, 19, kBlack},
        {110, 15, kRed},   {65, 65, kBlack},  {150, 50, kBlue},  {153, 53, kBlue},  {154, 54, kWhite},
        {159, 59, kWhite}, {160, 59, kBlack},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(frame.At(p.x, p.y), p.colour) << p.x << "," << p.y;
}

// Widgets that only move their content (a group, squares) inside a clipped,
// tinted parent: they keep its clip and tint, a sibling's own clip and colour
// end with that sibling, and the parent's end with the parent.
TEST_F(GuiFrameTest, MovedWidgetsKeepTheClipAndTintAroundThemAndLeaveNoneBehind)
{
    Open(200, 100, 200, 100);
    ASSERT_TRUE(m_Renderer->BeginScene());
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    window->SetSize(200, 100);
    WidgetPtr parent = Add(*window, 10, 10, 60, 60, Color(), CBaseWidget::FlagClipDraw);
    parent->SetColor(Color(255, 0, 255, 255)); // magenta
    // The group has no clip, tint or size set, so its children depend on what the parent set up.
    WidgetPtr group(new CWidget(Identifier(), 0, 0));
    group->SetOffset(5.9f, 5.2f); // drawn at (15, 15)
    parent->AddWidget(group);
    // It is drawn before its siblings, so a clip or colour it left behind would show on them: a
    // blue square under a green tint would turn black. Its own green replaces the magenta tint,
    // since green multiplied by magenta would be black too.
    WidgetPtr self(new SelfClipWidget(10, 10)); // green at 15..24
    group->AddWidget(self);
    // Magenta lets blue through unchanged, so the square keeps its colour under the parent's tint.
    WidgetPtr square(new SquareWidget(10, Color(0, 0, 255, 255))); // blue at 35..44, 15..24
    square->SetOffset(20, 0);
    group->AddWidget(square);
    // The widget stands at 55 and would fill 35 to 84. The parent's clip covers 10 to 69, so 69 is
    // still blue and 70 is black.
    WidgetPtr wide(new FillWidget(10, 10, Color(0, 0, 255, 255))); // blue from 35 to the parent's edge
    wide->SetOffset(40, 40);
    group->AddWidget(wide);
    // It lies outside the parent and is drawn after it. A leftover clip would remove it and a
    // leftover tint would make it magenta.
    WidgetPtr after(new SquareWidget(10, Color())); // white at 100..109, 10..19
    after->SetOffset(100, 10);
    window->AddWidget(after);
    window->Draw(m_Renderer.get());
    const Frame frame = Present();

    const uint32_t kMagenta = 0xFFFF00FFu;
    const struct
    {
        int x, y;
        uint32_t colour;
    } pixels[] = {
        {9, 10, kBlack},    {10, 10, kMagenta}, {14, 20, kMagenta}, {15, 15, kGreen},  {24, 24, kGreen},
        {25, 20, kMagenta}, {20, 25, kMagenta}, {34, 20, kMagenta}, {35, 15, kBlue},   {44, 24, kBlue},
        {45, 20, kMagenta}, {34, 40, kMagenta}, {35, 35, kBlue},    {69, 69, kBlue},   {70, 60, kBlack},
        {60, 70, kBlack},   {99, 15, kBlack},   {100, 10, kWhite},  {109, 19, kWhite}, {110, 15, kBlack},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(frame.At(p.x, p.y), p.colour) << p.x << "," << p.y;
}

// A widget's tint, clip, rotation and effects, changed after a frame or set
// and taken back before it, show in the next frame as they now stand.
TEST_F(GuiFrameTest, ChangesOfTintClipRotationAndEffectsShowInTheNextFrame)
{
    const uint32_t kMagentaTint = 0xFFFF00FFu;
    const struct
    {
        const char* name;
        void (*change)(CBaseWidget&);
        // The colours expected at (50, 50) inside the widget, at (30, 50) in the part that spreads
        // beyond it, and at (41, 41), where the corner mark would be.
        uint32_t inside, beyond, corner;
    } cases[] = {
        {"tinted", [](CBaseWidget& w) { w.SetColor(Color(255, 0, 255, 255)); }, kMagentaTint, kMagentaTint,
         kMagentaTint},
        {"tinted, then white again",
         [](CBaseWidget& w)
         {
             w.SetColor(Color(255, 0, 255, 255));
             w.SetColor(Color());
         },
         kWhite, kWhite, kWhite},
        {"clipped", [](CBaseWidget& w) { w.AddFlags(CBaseWidget::FlagClipDraw); }, kWhite, kBlack, kWhite},
        {"clipped, then not",
         [](CBaseWidget& w)
         {
             w.AddFlags(CBaseWidget::FlagClipDraw);
             w.RemFlags(CBaseWidget::FlagClipDraw);
         },
         kWhite, kWhite, kWhite},
        {"turned, then straight again",
         [](CBaseWidget& w)
         {
             // The second call sets the identity matrix, so nothing of the first turn may remain
             // in the picture.
             w.SetRotation(bw::misc::MatrixRotation(1.0f));
             w.SetRotation(bw::misc::FloatMatrix());
         },
         kWhite, kWhite, kWhite},
        {"marked", [](CBaseWidget& w) { w.AddEffect(new CornerMark()); }, kWhite, kWhite, kBlue},
        {"marked, then its effects removed",
         [](CBaseWidget& w)
         {
             w.AddEffect(new CornerMark());
             w.RemoveAllEffects();
         },
         kWhite, kWhite, kWhite},
    };
    Open(100, 100, 100, 100);
    for (const auto& c : cases)
    {
        // Each case gets a new window and widget, so no change carries over into the next case.
        boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
        window->SetSize(100, 100);
        WidgetPtr widget = Add(*window, 40, 40, 20, 20, Color());
        ASSERT_TRUE(m_Renderer->BeginScene());
        window->Draw(m_Renderer.get());
        // The first frame shows the widget unchanged, spreading over x = 30. Anything kept from
        // this frame must give way to the change that follows.
        EXPECT_EQ(Present().At(30, 50), kWhite) << c.name;
        c.change(*widget);
        ASSERT_TRUE(m_Renderer->BeginScene());
        window->Draw(m_Renderer.get());
        const Frame frame = Present();
        EXPECT_EQ(frame.At(50, 50), c.inside) << c.name;
        EXPECT_EQ(frame.At(30, 50), c.beyond) << c.name;
        EXPECT_EQ(frame.At(41, 41), c.corner) << c.name;
    }
}

// A group and a square that only move their content, inside a turned or
// clipped widget or under a scaled design area: the square lands where its
// offsets moved through the transform around them put it, and the clip cuts it.
TEST_F(GuiFrameTest, MovedWidgetsLandUnderATurnAClipAndAScaleWhereTheirOffsetsPutThem)
{
    const float kQuarter = 1.5707964f;
    // In the plain case the offsets add up to 50 + 5 + 5 = 60, so the square covers 60 to 70
    // across and 50 to 60 down, with its centre at (65, 55). The clip of the outer widget ends at
    // 65, so 63 is blue and 66 black. A window of twice the design size doubles these numbers,
    // giving a centre of (130, 110).
    const struct
    {
        const char* name;
        int window, design; // square sizes in pixels
        bool turned, clipped;
        Vector<int> inside;               // a window pixel of the square, unless turned
        std::vector<Vector<int>> outside; // window pixels left black
    } cases[] = {
        {"plain", 100, 100, false, false, {65, 55}, {{58, 55}, {71, 55}, {65, 61}, {45, 55}}},
        {"turned a quarter", 100, 100, true, false, {}, {{65, 55}}},
        {"clipped", 100, 100, false, true, {63, 55}, {{58, 55}, {66, 55}, {68, 55}}},
        {"scaled twice", 200, 100, false, false, {130, 110}, {{118, 110}, {142, 110}, {130, 98}, {130, 122}}},
        {"turned and scaled", 200, 100, true, false, {}, {{130, 110}}},
        {"clipped and scaled", 200, 100, false, true, {127, 110}, {{118, 110}, {132, 110}, {136, 110}}},
    };
    for (const auto& c : cases)
    {
        Open(c.window, c.window, c.design, c.design);
        boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
        window->SetSize(static_cast<float>(c.design), static_cast<float>(c.design));
        WidgetPtr outer(new CWidget(Identifier(), 0, 0));
        outer->SetOffset(50, 50);
        // The size matters only for the clipped cases: at 15 wide it cuts the square, which spans
        // 10 to 20, in half.
        outer->SetSize(15, 15);
        if (c.turned)
            outer->SetRotation(bw::misc::MatrixRotation(kQuarter));
        if (c.clipped)
            outer->AddFlags(CBaseWidget::FlagClipDraw);
        window->AddWidget(outer);
        WidgetPtr group(new CWidget(Identifier(), 0, 0));
        group->SetOffset(5, 0);
        outer->AddWidget(group);
        WidgetPtr square(new SquareWidget(10, Color(0, 0, 255, 255))); // 10..20, 0..10 in outer
        square->SetOffset(5, 0);
        group->AddWidget(square);
        ASSERT_TRUE(m_Renderer->BeginScene());
        window->Draw(m_Renderer.get());
        const Frame frame = Present();

        Vector<int> inside = c.inside;
        if (c.turned)
        {
            // The square's centre through the turn and the outer offset.
            float x, y;
            (bw::misc::MatrixRotation(kQuarter) * bw::misc::MatrixTranslation(50, 50))
                .TransformPoint(15, 5, x, y);
            // Window pixels for each design unit, 1 or 2 in these cases. Cutting the fraction
            // before scaling does no harm, because the centre lies 5 units from every edge.
            const int k = c.window / c.design;
            inside = Vector<int>(static_cast<int>(x) * k, static_cast<int>(y) * k);
        }
        EXPECT_EQ(frame.At(inside.X, inside.Y), kBlue) << c.name << " " << inside.X << "," << inside.Y;
        // For the turned cases this includes the place where the square would be without the turn.
        for (const Vector<int>& p : c.outside)
            EXPECT_EQ(frame.At(p.X, p.Y), kBlack) << c.name << " " << p.X << "," << p.Y;
    }
}

TEST_F(GuiFrameTest, ADeadWidgetIsStillDrawnUntilTheNextUpdate)
{
    Open(40, 20, 40, 20);
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    WidgetPtr gone = Add(*window, 0, 0, 10, 10, Color(), CBaseWidget::FlagClipDraw);
    // The widget stays in the window's tree after this call and is taken out by the next Update,
    // so the frame in between still shows it.
    window->RemoveWidget(gone);
    ASSERT_TRUE(m_Renderer->BeginScene());
    window->Draw(m_Renderer.get());
    EXPECT_EQ(Present().At(5, 5), kWhite);
    window->Update();
    ASSERT_TRUE(m_Renderer->BeginScene());
    window->Draw(m_Renderer.get());
    EXPECT_EQ(Present().At(5, 5), kBlack);
}

TEST_F(GuiFrameTest, TheSoftwareCursorIsDrawnCentredOnTheMouse)
{
    // 240 by 100 pixels show the 200 by 100 design area with 20-pixel bars.
    Open(240, 100, 200, 100);
    FakeGuiHost host;
    host.m_Renderer = m_Renderer.get();
    // The host gives the mouse in screen coordinates. The window's origin there has to come off
    // first, then the bar, to reach the GUI position.
    host.m_ClientOrigin = Vector<int>(300, 200);
    CCursor cursor;
    cursor.EnableCustomCursors(true);
    cursor.SetCustomCursor(MakeTexture(8, 8, Solid(8, 8, kGreen)));
    // With a custom image in use, Update also turns the system cursor off, so that only one of
    // them is visible.
    cursor.Update();
    EXPECT_FALSE(host.m_SystemCursorShown);

    host.m_ScreenCursor = Vector<int>(300 + 70, 200 + 40); // GUI (50, 40)
    ASSERT_TRUE(m_Renderer->BeginScene());
    cursor.Draw(m_Renderer.get());
    Frame frame = Present();
    // The mouse is at window pixel (70, 40), and half of 8 comes off each way, so the image starts
    // at (66, 36). Equal counts here and over the whole window mean that no green lies anywhere
    // else.
    EXPECT_EQ(frame.Count(kGreen, 66, 36, 8, 8), 64u);
    EXPECT_EQ(frame.Count(kGreen, 0, 0, 240, 100), 64u);

    // Pixel 5 is on the left bar, which covers 0 to 19, and there the image must not be drawn.
    host.m_ScreenCursor = Vector<int>(300 + 5, 200 + 40); // over the bar: the system shows its own
    ASSERT_TRUE(m_Renderer->BeginScene());
    cursor.Draw(m_Renderer.get());
    EXPECT_EQ(Present().Count(kGreen, 0, 0, 240, 100), 0u);

    // The mouse returns to the spot where the image was drawn before, so only the hiding can
    // explain its absence.
    host.m_ScreenCursor = Vector<int>(300 + 70, 200 + 40);
    cursor.HideCursor(true);
    ASSERT_TRUE(m_Renderer->BeginScene());
    cursor.Draw(m_Renderer.get());
    EXPECT_EQ(Present().Count(kGreen, 0, 0, 240, 100), 0u);
}

TEST_F(GuiFrameTest, ASecondCustomTextureReplacesTheFirst)
{
    Open(100, 100, 100, 100);
    FakeGuiHost host;
    host.m_ScreenCursor = Vector<int>(50, 50);
    CCursor cursor;
    cursor.EnableCustomCursors(true);
    cursor.SetCustomCursor(MakeTexture(4, 4, Solid(4, 4, kGreen)));
    cursor.Update();
    cursor.SetCustomCursor(MakeTexture(10, 6, Solid(10, 6, kRed)));
    cursor.Update();
    ASSERT_TRUE(m_Renderer->BeginScene());
    cursor.Draw(m_Renderer.get());
    const Frame frame = Present();
    // The second image is centred by its own size: 50 - 5 = 45 across and 50 - 3 = 47 down, 10 * 6
    // = 60 pixels. Using the size of the first one would put it elsewhere.
    EXPECT_EQ(frame.Count(kRed, 45, 47, 10, 6), 60u);
    EXPECT_EQ(frame.Count(kGreen, 0, 0, 100, 100), 0u);
}
} // namespace

namespace
{
using namespace bwtest;

TEST_F(RendererTest, InFullScreenTheBorderPutsThePointerBackAndSendsNoMove)
{
    Open(240, 100, 200, 100);
    // A device may refuse the mode or stay in a window; the test is then skipped, as the behaviour
    // checked here belongs to full screen.
    if (!m_Renderer->InitWindow(true, true, 240, 100) || !m_Renderer->IsFullscreen())
        GTEST_SKIP() << "no full-screen mode on this device";
    FakeGuiHost host;
    host.m_Renderer = m_Renderer.get();
    EventLog log;
    CWidgetManager manager;
    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    LogWidget* all = new LogWidget(&log, "all", 200, 100);
    window->AddWidget(all);
    manager.SetMainWindow(window);
    manager.Update();
    // The manager needs the active rectangle to tell the bars from the GUI and to turn window
    // pixels into GUI positions.
    manager.SetViewTransform(m_Renderer->GetActiveRect(), m_Renderer->GetScale());
    manager.ProcessMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 50)); // on the left bar
    // The pointer is put back to x = 20, the first column right of the bar, at the same height,
    // and the widget hears nothing of the move.
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(host.m_CursorMoves.size(), 1u);
    EXPECT_EQ(host.m_CursorMoves[0], Vector<int>(20, 50));
    // Inside the active area the move goes through, less the bar: 30 - 20 = 10.
    manager.ProcessMessage(WM_MOUSEMOVE, 0, MAKELPARAM(30, 50));
    EXPECT_EQ(log, (EventLog{"all move 10,50"}));
}
} // namespace
