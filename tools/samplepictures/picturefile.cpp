/*
 * Holds the canvas's drawing operations, the colour and noise arithmetic behind them, and the
 * encoders that turn a canvas into PNG or JPEG bytes. The fills overwrite pixels, alpha included,
 * so filling with a clear colour cuts a hole; Blend and Paste are the ones that mix by alpha.
 * Shapes test pixel centres, at x + 0.5 and y + 0.5. Encoding goes to a string in memory first,
 * and only then is a file opened, with an empty string standing for a failed encoding.
 */
#include "tools/samplepictures/picturefile.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>

namespace bw
{
namespace tools
{
void Canvas::Shade(const std::function<void(int, int, Rgba&)>& shader)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            shader(x, y, At(x, y));
}

void Canvas::ShadeRect(int x0, int y0, int w, int h, const std::function<void(int, int, Rgba&)>& shader)
{
    // Clips to the canvas, so callers may pass rectangles that stick out: x0 = -5 with w = 10
    // shades columns 0 to 4. The shader gets canvas coordinates, not ones relative to the
    // rectangle.
    for (int y = std::max(y0, 0); y < y0 + h && y < height; ++y)
        for (int x = std::max(x0, 0); x < x0 + w && x < width; ++x)
            shader(x, y, At(x, y));
}

void Canvas::FillRect(int x0, int y0, int w, int h, Rgba c)
{
    ShadeRect(x0, y0, w, h, [&](int, int, Rgba& p) { p = c; });
}

void Canvas::FillDisc(double cx, double cy, double radius, Rgba c)
{
    const int x0 = int(std::floor(cx - radius)), y0 = int(std::floor(cy - radius));
    // The two spare pixels make up for rounding the corner down; the distance test does the exact
    // cut.
    const int side = int(std::ceil(2 * radius)) + 2;
    ShadeRect(x0, y0, side, side,
              [&](int x, int y, Rgba& p)
              {
                  if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < radius)
                      p = c;
              });
}

void Canvas::FillEllipse(double cx, double cy, double rx, double ry, Rgba c)
{
    const int x0 = int(std::floor(cx - rx)), y0 = int(std::floor(cy - ry));
    ShadeRect(x0, y0, int(std::ceil(2 * rx)) + 2, int(std::ceil(2 * ry)) + 2,
              [&](int x, int y, Rgba& p)
              {
                  const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                  if (dx * dx + dy * dy < 1)
                      p = c;
              });
}

void Canvas::FillPolygon(const std::vector<Point>& points, Rgba c)
{
    if (points.size() < 3)
        return;
    double top = points[0].y, bottom = points[0].y;
    for (const Point& p : points)
    {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    std::vector<double> crossings;
    for (int y = std::max(0, int(std::floor(top))); y < height && y <= int(std::ceil(bottom)); ++y)
    {
        const double cy = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i)
        {
            const Point& a = points[i];
            const Point& b = points[(i + 1) % points.size()];
            // Counting an end on the scan line as above it makes a shared vertex count once, and
            // skips horizontal edges, which would divide by zero below.
            if ((a.y <= cy) != (b.y <= cy))
                crossings.push_back(a.x + (cy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(crossings.begin(), crossings.end());
        // Fills between crossings in pairs, the even-odd rule. A pixel belongs to the span if its
        // centre is at or after the left crossing and before the right one: crossings 2.3 and 5.5
        // fill pixels 2, 3 and 4, so shapes sharing an edge neither overlap nor leave a gap.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            for (int x = std::max(0, int(std::ceil(crossings[i] - 0.5)));
                 x < width && x + 0.5 < crossings[i + 1]; ++x)
                At(x, y) = c;
    }
}

void Canvas::FillLine(Point a, Point b, double w, Rgba c)
{
    const double r = w / 2, dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    const int x0 = int(std::floor(std::min(a.x, b.x) - r)), y0 = int(std::floor(std::min(a.y, b.y) - r));
    const int x1 = int(std::ceil(std::max(a.x, b.x) + r)), y1 = int(std::ceil(std::max(a.y, b.y) + r));
    ShadeRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1,
              [&](int x, int y, Rgba& p)
              {
                  const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
                  // The nearest point of the segment, as a fraction from a to b. Clamping it
                  // rounds the line's ends; a line of no length becomes a disc around a.
                  const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
                  if (std::hypot(px - t * dx, py - t * dy) < r)
                      p = c;
              });
}

void Canvas::Blend(int x, int y, Rgba c)
{
    if (x < 0 || y < 0 || x >= width || y >= height || c.a == 0)
        return;
    Rgba& p = At(x, y);
    const double t = c.a / 255.0;
    // Taken before p is overwritten, and put back after Lerp, which would mix alpha too: 128 over
    // a clear pixel must give 128, where Lerp gives 64.
    const uint8_t alpha = uint8_t(std::lround(c.a + p.a * (1 - t)));
    p = Lerp(p, c, t);
    p.a = alpha;
}

void Canvas::Paste(const Canvas& layer, int x, int y)
{
    for (int ly = 0; ly < layer.height; ++ly)
        for (int lx = 0; lx < layer.width; ++lx)
            Blend(x + lx, y + ly, layer.At(lx, ly));
}

Canvas Canvas::Cut(int x, int y, int w, int h) const
{
    // The part keeps the size asked for; whatever lies outside this canvas stays transparent.
    Canvas part(w, h, Rgba{0, 0, 0, 0});
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            if (x + px >= 0 && y + py >= 0 && x + px < width && y + py < height)
                part.At(px, py) = At(x + px, y + py);
    return part;
}

namespace
{
uint8_t Mix(uint8_t a, uint8_t b, double t)
{
    // The difference is an int, so it may be negative. t must stay within 0..1, as nothing clamps
    // the result here.
    return uint8_t(std::lround(a + (b - a) * t));
}
} // namespace

Rgba Lerp(Rgba a, Rgba b, double t)
{
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

Rgba Scale(Rgba c, double factor)
{
    // Clamping keeps bright colours from wrapping round to dark ones; alpha is left alone below.
    auto channel = [&](uint8_t v) { return uint8_t(std::clamp(std::lround(v * factor), 0L, 255L)); };
    return {channel(c.r), channel(c.g), channel(c.b), c.a};
}

double CellNoise(int x, int y, uint32_t seed)
{
    // Unsigned arithmetic wraps by definition, so negative cells work too and the same cell and
    // seed give the same value on every run.
    uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Dividing by 2 to the 32nd keeps the result below 1.
    return h / 4294967296.0;
}

double SmoothNoise(double x, double y, double cell, uint32_t seed)
{
    const double fx = x / cell, fy = y / cell;
    // Floor, not a plain cast, so that the fractions stay within 0..1 for negative coordinates
    // too.
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const double tx = fx - ix, ty = fy - iy;
    // Eases the fraction so that the slope is zero at the cells' borders and no creases show: 0.25
    // becomes 0.156, while 0.5 stays 0.5.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const double top = CellNoise(ix, iy, seed) + (CellNoise(ix + 1, iy, seed) - CellNoise(ix, iy, seed)) * sx;
    const double bottom =
        CellNoise(ix, iy + 1, seed) + (CellNoise(ix + 1, iy + 1, seed) - CellNoise(ix, iy + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}

namespace
{
void AppendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Given no flush function, libpng would use its own, which takes the io pointer for a FILE, and
// here it is a string.
void NoFlush(png_structp) {}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    // Checked before opening, so a failed encoding doesn't truncate a file already there.
    if (bytes.empty())
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing writes out what is still buffered and can fail itself. It comes first in the
    // condition so that the file is closed after a short write too.
    return std::fclose(file) == 0 && whole;
}
} // namespace

JpegSamples RgbSamples(const Canvas& canvas)
{
    JpegSamples rgb{canvas.width, canvas.height, 3, JCS_RGB, {}};
    rgb.samples.reserve(canvas.pixels.size() * 3);
    // Alpha is dropped, so a transparent pixel shows its stored colour.
    for (const Rgba& p : canvas.pixels)
        rgb.samples.insert(rgb.samples.end(), {p.r, p.g, p.b});
    return rgb;
}

std::string EncodePng(const Canvas& canvas)
{
    std::string file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point; the empty string then makes WriteFile
    // return false.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &file, AppendToString, NoFlush);
    png_set_IHDR(png, info, png_uint_32(canvas.width), png_uint_32(canvas.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are handed over as they lie in memory, which needs Rgba to be four bytes in the order
    // r, g, b, a.
    for (int y = 0; y < canvas.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&canvas.At(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

std::string EncodeJpeg(const JpegSamples& picture, int quality, bool fullChroma)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(picture.width);
    info.image_height = JDIMENSION(picture.height);
    info.input_components = picture.components;
    info.in_color_space = J_COLOR_SPACE(picture.colorSpace);
    // Reads in_color_space, so that must be set by now, and resets quality and sampling, so those
    // must follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // One sample per pixel for each component, in place of the default that stores colour at a
    // lower resolution than brightness.
    if (fullChroma)
        for (int c = 0; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(
            &picture
                 .samples[size_t(info.next_scanline) * size_t(picture.width) * size_t(picture.components)]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer and its size are final only after jpeg_finish_compress. libjpeg allocated the
    // buffer, but freeing it is left to the caller, hence the copy first.
    std::string file(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return file;
}

bool WritePng(const std::string& path, const Canvas& canvas)
{
    return WriteFile(path, EncodePng(canvas));
}

bool WriteJpeg(const std::string& path, const Canvas& canvas, int quality)
{
    return WriteFile(path, EncodeJpeg(RgbSamples(canvas), quality));
}
} // namespace tools
} // namespace bw
