#include "platform/d3d9/framecapture.h"

#include "platform/d3d9/d3d9seam.h"

#include <SDL2/SDL.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>

namespace
{
const uint32_t g_CaptureIntervalMs = 1000;

struct PngFile
{
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngFile()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file)
            std::fclose(file);
    }
};
} // namespace

CFrameCapture& CFrameCapture::Instance()
{
    static CFrameCapture capture;
    return capture;
}

CFrameCapture::CFrameCapture() : m_Written(0), m_LastTicks(0) {}

bool CFrameCapture::Wanted()
{
    const char* folder = std::getenv("BW_CAPTURE_DIR");
    m_Folder = folder ? folder : "";
    if (m_Folder.empty() || m_Written >= d3d9seam::MaxCapturedFrames)
        return false;
    const uint32_t now = SDL_GetTicks();
    return m_Written == 0 || now - m_LastTicks >= g_CaptureIntervalMs;
}

void CFrameCapture::Write(const std::vector<uint32_t>& pixels, unsigned width, unsigned height)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%05u.png", m_Written);
    m_LastTicks = SDL_GetTicks();
    ++m_Written;
    WritePng(m_Folder + name, pixels, width, height);
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, unsigned width, unsigned height)
{
    PngFile out;
    out.file = std::fopen(path.c_str(), "wb");
    if (!out.file)
        return false;
    out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!out.png)
        return false;
    out.info = png_create_info_struct(out.png);
    if (!out.info)
        return false;
    std::vector<png_byte> row(static_cast<size_t>(width) * 4);
    if (setjmp(png_jmpbuf(out.png)))
        return false;
    png_init_io(out.png, out.file);
    png_set_IHDR(out.png, out.info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(out.png, out.info);
    for (unsigned y = 0; y < height; ++y)
    {
        for (unsigned x = 0; x < width; ++x)
        {
            const uint32_t pixel = pixels[static_cast<size_t>(y) * width + x];
            png_byte* p = &row[static_cast<size_t>(x) * 4];
            p[0] = static_cast<png_byte>(pixel >> 16);
            p[1] = static_cast<png_byte>(pixel >> 8);
            p[2] = static_cast<png_byte>(pixel);
            p[3] = static_cast<png_byte>(pixel >> 24);
        }
        png_write_row(out.png, row.data());
    }
    png_write_end(out.png, nullptr);
    return true;
}
