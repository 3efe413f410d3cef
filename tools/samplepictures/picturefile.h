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

// Pixels rows from the top.
struct Canvas
{
    int width;
    int height;
    std::vector<Rgba> pixels;

    Canvas(int w, int h, Rgba fill) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    Rgba& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Rgba& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    // Calls shader on every pixel.
    void Shade(const std::function<void(int, int, Rgba&)>& shader);
    void FillRect(int x0, int y0, int w, int h, Rgba c);
    // Hard-edged disc: a pixel belongs when its centre lies inside.
    void FillDisc(double cx, double cy, double radius, Rgba c);
};

Rgba Lerp(Rgba a, Rgba b, double t);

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
