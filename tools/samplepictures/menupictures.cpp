/*
 * Paints the menu's pictures from the shared strokes, where a later stroke covers an earlier one,
 * so their order decides what shows. The main menu's picture takes the hall, darkens it first,
 * then lays the board, its plates and their ornaments on top at full brightness. Both button
 * strips come from one routine, which draws a plaque for each entry of the table of looks and
 * leaves the pixels outside the rounded corners transparent.
 */
#include "tools/samplepictures/menupictures.h"

#include "tools/samplepictures/levelpictures.h"
#include "tools/samplepictures/painting.h"

#include <algorithm>
#include <cmath>

namespace bw
{
namespace tools
{
namespace
{
const Rgba kClear = {0, 0, 0, 0};
const Rgba kGold = {214, 176, 84, 255}, kDarkGold = {96, 74, 34, 255};

// Where the menu's widgets lie (properties/gui.xml): the board, the
// title's plate and the slate of the player's progress.
const Rect kBoard = {312, 56, 400, 504}, kTitlePlate = {340, 80, 344, 96}, kSlate = {344, 408, 336, 120};

// The pixels of the rectangle inside its corners rounded by the radius,
// each handed to the shader with its distance from the rounded edge.
void ShadeRounded(Canvas& c, Rect r, double radius,
                  const std::function<void(int, int, double, Rgba&)>& shader)
{
    c.ShadeRect(
        r.x, r.y, r.w, r.h,
        [&](int x, int y, Rgba& p)
        {
            const double px = x + 0.5, py = y + 0.5;
            // How far the pixel's centre lies beyond the rectangle shrunk by the radius; zero
            // between the corners. In a 224 x 48 plaque with radius 14.4, pixel (0, 0) has dx = dy
            // = 13.9, a distance of 19.66, so it is 5.26 outside and is skipped.
            const double dx = std::max({0.0, r.x + radius - px, px - (r.x + r.w - radius)});
            const double dy = std::max({0.0, r.y + radius - py, py - (r.y + r.h - radius)});
            const double outside = std::hypot(dx, dy) - radius;
            // Along the straight sides this is the distance to the side; deeper in, it levels off
            // at the radius.
            if (outside < 0)
                shader(x, y, std::min({-outside, px - r.x, r.x + r.w - px, py - r.y, r.y + r.h - py}), p);
        });
}

void Diamond(Canvas& c, double cx, double cy, double s, Rgba colour)
{
    c.FillPolygon({{cx - s, cy}, {cx, cy - s}, {cx + s, cy}, {cx, cy + s}}, colour);
    // The lit facet at the upper left. Scale clamps, so the gold (214, 176, 84) becomes (255, 255,
    // 126).
    c.FillPolygon({{cx - s * 0.5, cy - s * 0.1}, {cx, cy - s * 0.6}, {cx + s * 0.2, cy - s * 0.4}},
                  Scale(colour, 1.5));
}

// One look of a button: a rounded plaque, lit from the top, in an edge of
// its own colour, with a diamond at each end.
struct ButtonLook
{
    Rgba body, edge, mark;
};
// The index is the plaque's place in the strip, so the order must stay as the header gives it.
const ButtonLook kButtonLooks[] = {
    {{104, 66, 36, 255}, {176, 140, 64, 255}, {204, 48, 40, 255}},   // normal
    {{136, 90, 48, 255}, {240, 204, 110, 255}, {244, 96, 72, 255}},  // over
    {{80, 50, 26, 255}, {150, 118, 52, 255}, {160, 36, 30, 255}},    // pressed
    {{86, 86, 86, 255}, {132, 132, 132, 255}, {112, 112, 112, 255}}, // disabled
};

Canvas DrawButtonStrip(int width, int height, double markSize)
{
    Canvas c(4 * width, height, kClear);
    for (int state = 0; state < 4; ++state)
    {
        const ButtonLook& look = kButtonLooks[state];
        const Rect r = {state * width, 0, width, height};
        ShadeRounded(c, r, height * 0.3,
                     [&](int x, int y, double inside, Rgba& p)
                     {
                         const double light = 1.2 - 0.4 * (y + 0.5) / height;
                         // Pixel centres lie at 0.5, 1.5, 2.5 from a straight side, so the edge is
                         // two pixels wide there. The noise makes streaks along x.
                         p = inside < 2.5
                                 ? look.edge
                                 : Vary(Scale(look.body, light), SmoothNoise(x * 0.2, y * 2.0, 3, 171), 0.06);
                     });
        // Puts the mark's outer tip where the corner's rounding ends: for height 48 and size 9 the
        // centre is 23.4 from the end, the tip 14.4.
        const double inset = markSize + height * 0.3;
        for (double cx : {r.x + inset, r.x + width - inset})
            Diamond(c, cx, height / 2.0, markSize, look.mark);
    }
    return c;
}
} // namespace

Canvas DrawMenuPicture()
{
    Canvas c = DrawHall();
    // The hall dimmed, darker towards the edges.
    c.Shade(
        [](int x, int y, Rgba& p)
        {
            // Both run from about -1 to 1, so the brightness is 0.45 at the centre, 0.36 at the
            // middle of a side and 0.27 in the corners.
            const double dx = (x - 511.5) / 512, dy = (y - 383.5) / 384;
            p = Scale(p, 0.45 * (1 - 0.4 * (dx * dx + dy * dy) / 2));
        });
    Wood(c, kBoard, Rgb(96, 60, 32), 181);
    Frame(c, kBoard, 10, Rgb(132, 88, 48));
    Frame(c, {kBoard.x + 10, kBoard.y + 10, kBoard.w - 20, kBoard.h - 20}, 2, Rgb(50, 30, 16));
    for (Point stud :
         {Point{kBoard.x + 22.0, kBoard.y + 22.0}, Point{kBoard.x + kBoard.w - 22.0, kBoard.y + 22.0},
          Point{kBoard.x + 22.0, kBoard.y + kBoard.h - 22.0},
          Point{kBoard.x + kBoard.w - 22.0, kBoard.y + kBoard.h - 22.0}})
    {
        c.FillDisc(stud.x, stud.y, 5, kGold);
        c.FillDisc(stud.x - 1, stud.y - 1, 2, Rgb(250, 226, 150));
    }
    Panel(c, kTitlePlate, Rgb(24, 40, 96), Rgb(16, 110, 120), {1, 1}, 20, 182, 0.05);
    Frame(c, kTitlePlate, 4, kGold);
    for (int side = 0; side < 2; ++side)
    {
        const double cx = side ? kTitlePlate.x + kTitlePlate.w - 26.0 : kTitlePlate.x + 26.0;
        Diamond(c, cx, kTitlePlate.y + kTitlePlate.h / 2.0, 12, kGold);
    }
    Panel(c, kSlate, Rgb(30, 34, 44), Rgb(22, 26, 34), {1, 1}, 16, 183, 0.06);
    Frame(c, kSlate, 3, kGold);
    Frame(c, {kSlate.x + 3, kSlate.y + 3, kSlate.w - 6, kSlate.h - 6}, 1, kDarkGold);
    return c;
}

Canvas DrawMenuButton()
{
    return DrawButtonStrip(224, 48, 9);
}

Canvas DrawDialogButton()
{
    return DrawButtonStrip(112, 32, 6);
}

Canvas DrawPausePanel()
{
    Canvas c(320, 272, kClear);
    FramedPanel(c, 191);
    return c;
}
} // namespace tools
} // namespace bw
