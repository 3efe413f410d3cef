/*
 * Turns presented frames into numbered PNG files. The caller asks Wanted first, which reads the
 * folder from the environment and applies the count and rate limits; Write then uses the folder
 * and number that Wanted left behind. WritePng encodes the whole picture in memory and starts on
 * the disk after that has succeeded, so a failed encode leaves an existing file as it was.
 */
#include "backends/d3d9/framecapture.h"

#include "backends/d3d9/d3d9seam.h"

#include <SDL2/SDL.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace
{
const uint32_t g_CaptureIntervalMs = 1000;

struct PngWriter
{
    // Both start null, so the destructor can tell how far EncodePng got and frees just what was
    // created, on its early returns as well.
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

void AppendBytes(png_structp png, png_bytep data, size_t length)
{
    // The vector is the io pointer that EncodePng handed to png_set_write_fn; libpng calls this
    // repeatedly with successive pieces of the file.
    std::vector<unsigned char>* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// The PNG file's bytes; false when the library fails.
bool EncodePng(const std::vector<uint32_t>& pixels, unsigned width, unsigned height,
               std::vector<unsigned char>& out)
{
    PngWriter writer;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!writer.png)
        return false;
    writer.info = png_create_info_struct(writer.png);
    if (!writer.info)
        return false;
    // libpng reports an error by jumping back to the setjmp below. The row is built before it, so
    // the return taken there still frees the row and the writer.
    std::vector<png_byte> row(static_cast<size_t>(width) * 4);
    if (setjmp(png_jmpbuf(writer.png)))
        return false;
    png_set_write_fn(writer.png, &out, &AppendBytes, &FlushNothing);
    png_set_IHDR(writer.png, writer.info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png, writer.info);
    for (unsigned y = 0; y < height; ++y)
    {
        for (unsigned x = 0; x < width; ++x)
        {
            const uint32_t pixel = pixels[static_cast<size_t>(y) * width + x];
            png_byte* p = &row[static_cast<size_t>(x) * 4];
            // PNG wants the bytes in the order R, G, B, A: the pixel 0xFF102030 becomes 10 20 30
            // FF. Shifting makes this independent of the machine's byte order.
            p[0] = static_cast<png_byte>(pixel >> 16);
            p[1] = static_cast<png_byte>(pixel >> 8);
            p[2] = static_cast<png_byte>(pixel);
            p[3] = static_cast<png_byte>(pixel >> 24);
        }
        png_write_row(writer.png, row.data());
    }
    png_write_end(writer.png, nullptr);
    return true;
}

bool WriteAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0)
    {
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped; a
        // signal before anything was written just repeats the call.
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The whole file goes to a new temporary file next to the target, which is
// then renamed over it: a reader never sees half a frame, and whatever stood
// at the target (a link, say) is replaced, not written through.
bool ReplaceFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    // The temporary file shares the target's folder because a rename cannot cross file systems. A
    // path without a slash gives an empty folder, which is the current directory.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string temporary = folder + ".frame.XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, bytes.data(), bytes.size());
    // Some write errors show up first at close, so its result must be good before the rename.
    const bool closed = close(fd) == 0;
    if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}
} // namespace

CFrameCapture& CFrameCapture::Instance()
{
    static CFrameCapture capture;
    return capture;
}

CFrameCapture::CFrameCapture() : m_Written(0), m_LastTicks(0) {}

bool CFrameCapture::Wanted()
{
    const char* named = std::getenv("BW_CAPTURE_DIR");
    const std::string folder = named ? named : "";
    // Another folder starts its own series at frame_00000.
    if (folder != m_Folder)
        m_Written = 0;
    m_Folder = folder;
    if (m_Folder.empty() || m_Written >= d3d9seam::MaxCapturedFrames)
        return false;
    const uint32_t now = SDL_GetTicks();
    // The first frame of a folder does not wait. The unsigned difference survives the tick
    // counter's wrap: from 0xFFFFFF00 to 0x00000300 is 0x400, or 1024 ms.
    return m_Written == 0 || now - m_LastTicks >= g_CaptureIntervalMs;
}

void CFrameCapture::Write(const std::vector<uint32_t>& pixels, unsigned width, unsigned height)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%05u.png", m_Written);
    // Time and number advance before the file is written, so a frame that fails uses up its number
    // and the next attempt waits for the interval.
    m_LastTicks = SDL_GetTicks();
    ++m_Written;
    WritePng(m_Folder + name, pixels, width, height);
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, unsigned width, unsigned height)
{
    std::vector<unsigned char> bytes;
    return EncodePng(pixels, width, height, bytes) && ReplaceFile(path, bytes);
}
