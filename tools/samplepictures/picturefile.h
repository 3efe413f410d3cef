// Pictures drawn in memory and written as PNG (RGBA) or JPEG (RGB): the
// sample game's pictures and the tests' fixtures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bw
{
namespace tools
{
struct Rgba
{
    uint8_t r, g, b, a;
};

struct Point
{
    double x, y;
};

// Pixels rows from the top. A pixel belongs to a shape when its centre lies
// inside; shapes are hard-edged.
struct Canvas
{
    int width;
    int height;
    std::vector<Rgba> pixels;

    Canvas(int w, int h, Rgba fill) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    Rgba& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Rgba& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    // Calls shader on every pixel, or on those of the rectangle (clipped).
    void Shade(const std::function<void(int, int, Rgba&)>& shader);
    void ShadeRect(int x0, int y0, int w, int h, const std::function<void(int, int, Rgba&)>& shader);
    void FillRect(int x0, int y0, int w, int h, Rgba c);
    void FillDisc(double cx, double cy, double radius, Rgba c);
    void FillEllipse(double cx, double cy, double rx, double ry, Rgba c);
    // Even-odd rule.
    void FillPolygon(const std::vector<Point>& points, Rgba c);
    // A stroke of the width with round ends.
    void FillLine(Point a, Point b, double width, Rgba c);
    // c over the pixel, by c's alpha (the pixel keeps its own alpha when
    // opaque); outside the canvas nothing happens.
    void Blend(int x, int y, Rgba c);
    // The layer over this canvas with its top left corner at (x, y).
    void Paste(const Canvas& layer, int x, int y);
    // A copy of the rectangle; pixels outside the canvas are clear.
    Canvas Cut(int x, int y, int w, int h) const;
};

Rgba Lerp(Rgba a, Rgba b, double t);
// The colour with its R, G, B scaled by factor (clamped), alpha kept.
Rgba Scale(Rgba c, double factor);
// Deterministic noise in [0, 1): per integer cell, and smooth between cells
// (cells of the given size in pixels).
double CellNoise(int x, int y, uint32_t seed);
double SmoothNoise(double x, double y, double cell, uint32_t seed);

// Samples for the JPEG encoder: rows from the top, components bytes a pixel
// in the colour space (a libjpeg J_COLOR_SPACE: grey, RGB, CMYK...).
struct JpegSamples
{
    int width;
    int height;
    int components;
    int colorSpace;
    std::vector<unsigned char> samples;
};

// The canvas's R, G, B bytes.
JpegSamples RgbSamples(const Canvas& canvas);

// Whole files in memory: an 8-bit RGBA PNG, and a JPEG at quality 0..100
// whose components keep full resolution with fullChroma (else libjpeg's
// default subsampling). Empty when the library refuses.
std::string EncodePng(const Canvas& canvas);
std::string EncodeJpeg(const JpegSamples& picture, int quality, bool fullChroma = false);

bool WritePng(const std::string& path, const Canvas& canvas);
bool WriteJpeg(const std::string& path, const Canvas& canvas, int quality = 90);
} // namespace tools
} // namespace bw
