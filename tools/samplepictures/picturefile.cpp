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

namespace
{
void AppendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    if (bytes.empty())
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && whole;
}
} // namespace

JpegSamples RgbSamples(const Canvas& canvas)
{
    JpegSamples rgb{canvas.width, canvas.height, 3, JCS_RGB, {}};
    rgb.samples.reserve(canvas.pixels.size() * 3);
    for (const Rgba& p : canvas.pixels)
        rgb.samples.insert(rgb.samples.end(), {p.r, p.g, p.b});
    return rgb;
}

std::string EncodePng(const Canvas& canvas)
{
    std::string file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &file, AppendToString, NoFlush);
    png_set_IHDR(png, info, png_uint_32(canvas.width), png_uint_32(canvas.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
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
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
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
