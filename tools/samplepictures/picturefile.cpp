#include "tools/samplepictures/picturefile.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>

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

void Canvas::FillRect(int x0, int y0, int w, int h, Rgba c)
{
    for (int y = std::max(y0, 0); y < y0 + h && y < height; ++y)
        for (int x = std::max(x0, 0); x < x0 + w && x < width; ++x)
            At(x, y) = c;
}

void Canvas::FillDisc(double cx, double cy, double radius, Rgba c)
{
    Shade(
        [&](int x, int y, Rgba& p)
        {
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < radius)
                p = c;
        });
}

namespace
{
uint8_t Mix(uint8_t a, uint8_t b, double t)
{
    return uint8_t(std::lround(a + (b - a) * t));
}
} // namespace

Rgba Lerp(Rgba a, Rgba b, double t)
{
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

bool WritePng(const std::string& path, const Canvas& canvas)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(canvas.width), png_uint_32(canvas.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < canvas.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&canvas.At(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

bool WriteJpeg(const std::string& path, const Canvas& canvas, int quality)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(canvas.width);
    cinfo.image_height = JDIMENSION(canvas.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(canvas.width) * 3);
    for (int y = 0; y < canvas.height; ++y)
    {
        for (int x = 0; x < canvas.width; ++x)
        {
            const Rgba& p = canvas.At(x, y);
            row[size_t(x) * 3 + 0] = p.r;
            row[size_t(x) * 3 + 1] = p.g;
            row[size_t(x) * 3 + 2] = p.b;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(file) == 0;
}
} // namespace tools
} // namespace bw
