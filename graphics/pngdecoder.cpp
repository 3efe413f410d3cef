// CPNGDecoder over libpng. libpng reports errors by longjmp, so the code that
// runs under setjmp keeps its state in a plain record outside its own frame
// and holds no object with a destructor.
#include "graphics/imagedecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace bw
{
namespace misc
{
namespace imagelib
{
namespace
{
// One record per Read call. libpng holds its address both as error pointer and as io pointer,
// which is how the callbacks reach the decoder and the message.
struct PngCall
{
    CImageDecoder* decoder;
    bool sizeOnly;
    png_structp png;
    png_infop info;
    png_uint_32 width;
    png_uint_32 height;
    uint32_t* pixels;
    png_bytep* rows;
    char message[256]; // the library's error, cut to 255 characters
};

// libpng requires that this does not return; the jump lands at the setjmp in RunPng.
void OnPngError(png_structp png, png_const_charp message)
{
    PngCall* call = static_cast<PngCall*>(png_get_error_ptr(png));
    // The text is copied before the jump, since the library may have built it in a stack frame
    // that the jump abandons.
    std::snprintf(call->message, sizeof call->message, "%s", message);
    png_longjmp(png, 1);
}

// Given so that warnings are dropped; without a handler libpng prints them to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadPngData(png_structp png, png_bytep out, png_size_t count)
{
    PngCall* call = static_cast<PngCall*>(png_get_io_ptr(png));
    // libpng expects the whole count or an error, so a truncated file ends here and not in stale
    // bytes.
    if (call->decoder->ReadBytes(out, count) < count)
        png_error(png, "Read Error");
}

// Every colour type and depth to 8-bit B, G, R, A.
void RequestBgra8(png_structp png)
{
    png_set_expand(png); // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    // Rounds where chopping would drop the low byte: 0x00FF becomes 1, not 0.
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    // Pictures without alpha become opaque; existing alpha is left alone.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
}

// On false, whatever was made so far stays in the record, and the caller releases it.
bool RunPng(PngCall* call)
{
    call->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, call, OnPngError, OnPngWarning);
    if (!call->png)
        return false;
    call->info = png_create_info_struct(call->png);
    if (!call->info)
        return false;
    if (setjmp(png_jmpbuf(call->png)))
        return false;
    png_set_read_fn(call->png, call, ReadPngData);
    // Must precede png_read_info, which applies the limits to the header.
    png_set_user_limits(call->png, kMaxImageSide, kMaxImageSide);
    png_read_info(call->png, call->info);
    call->width = png_get_image_width(call->png, call->info);
    call->height = png_get_image_height(call->png, call->info);
    if (call->sizeOnly)
        return true;

    RequestBgra8(call->png);
    png_set_interlace_handling(call->png);
    // Fixes the requested conversions, so the row size asked for next is that of the converted
    // rows.
    png_read_update_info(call->png, call->info);
    const size_t rowBytes = size_t(call->width) * 4;
    // The buffer is sized at 4 bytes a pixel; longer rows would be written past its end.
    if (png_get_rowbytes(call->png, call->info) != rowBytes || png_get_bit_depth(call->png, call->info) != 8)
        png_error(call->png, "unsupported pixel layout");
    if (size_t(call->width) * call->height > kMaxImagePixels)
        png_error(call->png, "image too large");
    call->pixels = static_cast<uint32_t*>(std::malloc(rowBytes * call->height));
    call->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * call->height));
    if (!call->pixels || !call->rows)
        png_error(call->png, "out of memory");
    for (png_uint_32 y = 0; y < call->height; ++y)
        call->rows[y] = reinterpret_cast<png_bytep>(call->pixels) + y * rowBytes;
    png_read_image(call->png, call->rows);
    png_read_end(call->png, nullptr);
    return true;
}
} // namespace

bool CPNGDecoder::Read(const void* data, size_t size, bool sizeOnly, int* width, int* height,
                       uint32_t** pixels)
{
    Begin(data, size);
    PngCall call = {this, sizeOnly, nullptr, nullptr, 0, 0, nullptr, nullptr, "out of memory"};
    bool ok = RunPng(&call);
    // Runs after success and failure alike; parts never created are passed as null.
    png_destroy_read_struct(call.png ? &call.png : nullptr, call.info ? &call.info : nullptr, nullptr);
    std::free(call.rows);
    if (!ok)
    {
        std::free(call.pixels);
        m_Failure = std::string("PNG: ") + call.message;
        return false;
    }
    *width = static_cast<int>(call.width);
    *height = static_cast<int>(call.height);
    if (pixels)
        *pixels = call.pixels;
    // The malloc block now belongs to the caller; a size-only read hands out null.
    return true;
}
} // namespace imagelib
} // namespace misc
} // namespace bw
