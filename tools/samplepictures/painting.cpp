/*
 * Builds the shared strokes from the canvas's rectangle shader and polygon fill, with noise that
 * varies the brightness of a base colour. The noise is sampled at canvas coordinates, so moving a
 * rectangle changes its grain as well as its place.
 */
#include "tools/samplepictures/painting.h"

namespace bw
{
namespace tools
{
Rgba Rgb(int r, int g, int b)
{
    return {uint8_t(r), uint8_t(g), uint8_t(b), 255};
}

Rgba Vary(Rgba c, double noise, double spread)
{
    // Maps noise 0..1 to a factor of 1 - spread to 1 + spread; noise of 0.5 leaves the colour as
    // it is.
    return Scale(c, 1 + spread * (2 * noise - 1));
}

void Frame(Canvas& c, Rect r, int thickness, Rgba colour)
{
    c.FillRect(r.x, r.y, r.w, thickness, colour);
    c.FillRect(r.x, r.y + r.h - thickness, r.w, thickness, colour);
    c.FillRect(r.x, r.y, thickness, r.h, colour);
    c.FillRect(r.x + r.w - thickness, r.y, thickness, r.h, colour);
}

void Wood(Canvas& c, Rect r, Rgba base, uint32_t seed)
{
    c.ShadeRect(r.x, r.y, r.w, r.h,
                [&](int x, int y, Rgba& p)
                {
                    // With cell 3 these factors give streaks about 20 pixels long and 1.5 high.
                    const double grain = SmoothNoise(x * 0.15, y * 2.0, 3, seed);
                    // The weights add up to 1, which keeps the noise within 0..1 for Vary; seed +
                    // 1 keeps the knots from following the streaks.
                    p = Vary(base, 0.3 * grain + 0.7 * SmoothNoise(x, y, 24, seed + 1), 0.12);
                });
}

void Panel(Canvas& c, Rect r, Rgba top, Rgba bottom, Point grain, double cell, uint32_t seed, double spread)
{
    c.ShadeRect(r.x, r.y, r.w, r.h,
                [&](int x, int y, Rgba& p)
                {
                    p = Vary(Lerp(top, bottom, double(y - r.y) / r.h),
                             SmoothNoise(x * grain.x, y * grain.y, cell, seed), spread);
                });
}

void Gem(Canvas& c, double x, double y, double s, Rgba colour)
{
    auto at = [&](double u, double v) { return Point{x + u * s, y + v * s}; };
    c.FillPolygon({at(0.04, 0.40), at(0.30, 0.12), at(0.70, 0.12), at(0.96, 0.40), at(0.50, 0.96)},
                  Scale(colour, 0.72));
    c.FillPolygon({at(0.04, 0.40), at(0.96, 0.40), at(0.50, 0.96)}, colour);
    c.FillPolygon({at(0.04, 0.40), at(0.30, 0.12), at(0.70, 0.12), at(0.96, 0.40)}, Scale(colour, 1.3));
    c.FillPolygon({at(0.34, 0.14), at(0.66, 0.14), at(0.58, 0.38), at(0.42, 0.38)}, Scale(colour, 1.6));
    // The right half of the pavilion is darkened last, since the full pavilion would cover it.
    c.FillPolygon({at(0.50, 0.40), at(0.96, 0.40), at(0.50, 0.96)}, Scale(colour, 0.85));
}

void FramedPanel(Canvas& c, uint32_t seed)
{
    const Rect r = {0, 0, c.width, c.height};
    Panel(c, r, Rgb(34, 40, 62), Rgb(34, 40, 62), {1, 1}, 30, seed, 0.08);
    Frame(c, r, 8, Rgb(176, 140, 64));
    Frame(c, {8, 8, r.w - 16, r.h - 16}, 2, Rgb(96, 74, 34));
}
} // namespace tools
} // namespace bw
