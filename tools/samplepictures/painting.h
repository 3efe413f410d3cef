// The painter's strokes that the sample's pictures share: opaque colours,
// frames, wood, window panels and cut gems.
#pragma once

#include "tools/samplepictures/picturefile.h"

#include <cstdint>

namespace bw
{
namespace tools
{
struct Rect
{
    int x, y, w, h;
};

Rgba Rgb(int r, int g, int b);
// The colour darkened or lightened by up to spread (a fraction) with the noise.
Rgba Vary(Rgba c, double noise, double spread);
void Frame(Canvas& c, Rect r, int thickness, Rgba colour);
// Wood with a grain along x: the base colour, streaks and knots of noise.
void Wood(Canvas& c, Rect r, Rgba base, uint32_t seed);
// A panel of a window: a gradient from top to bottom, grained by noise
// stretched by the grain's factors along x and y.
void Panel(Canvas& c, Rect r, Rgba top, Rgba bottom, Point grain, double cell, uint32_t seed, double spread);
// A cut gem seen from the side, in a square of side s at (x, y): the
// table, the crown and the pavilion in three shades.
void Gem(Canvas& c, double x, double y, double s, Rgba colour);
// The whole canvas a dark blue panel in a gold frame, as the score table's
// and the pause window's.
void FramedPanel(Canvas& c, uint32_t seed);
} // namespace tools
} // namespace bw
