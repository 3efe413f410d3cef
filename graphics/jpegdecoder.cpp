// CJPEGDecoder over libjpeg. libjpeg reports errors through error_exit, which
// longjmps back here; as with PNG, the code under setjmp keeps its state in a
// plain record and holds no object with a destructor.
#include "graphics/imagedecoder.h"

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

namespace bw
{
namespace misc
{
namespace imagelib
{
namespace
{
// Bytes handed to libjpeg per refill. FillSource writes a two-byte end marker into the same
// buffer, so it must hold at least 2.
const size_t kSourceBufferSize = 4096;

// The manager must stay the first member: libjpeg passes back a pointer to it, which the callbacks
// cast to the whole record.
struct JpegError
{
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char warning[JMSG_LENGTH_MAX]; // the first one; the data read on
};

// As with JpegError, the manager comes first so that FillSource can cast info->src back to this
// record.
struct JpegSource
{
    jpeg_source_mgr manager;
    CImageDecoder* decoder;
    JOCTET* buffer;
};

typedef void (*RowConverter)(const JSAMPLE* in, uint32_t* out, JDIMENSION width);

// Packs a pixel with full alpha, as JPEG has none: 0x12, 0x34, 0x56 gives 0xFF123456.
uint32_t Opaque(unsigned r, unsigned g, unsigned b)
{
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

void GreyRow(const JSAMPLE* in, uint32_t* out, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x)
        out[x] = Opaque(in[x], in[x], in[x]);
}

#ifndef JCS_ALPHA_EXTENSIONS
void RgbRow(const JSAMPLE* in, uint32_t* out, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, in += 3)
        out[x] = Opaque(in[0], in[1], in[2]);
}
#endif

// CMYK as Adobe writes it, every channel inverted: R = C * K / 255.
void CmykRow(const JSAMPLE* in, uint32_t* out, JDIMENSION width)
{
    // The product is at most 255 * 255, so each result fits a byte: C 200 with K 128 gives 25600 /
    // 255 = 100.
    for (JDIMENSION x = 0; x < width; ++x, in += 4)
        out[x] = Opaque(in[0] * in[3] / 255, in[1] * in[3] / 255, in[2] * in[3] / 255);
}

// How one coded colour space is decoded. The components value must match the step by which convert
// walks through a row.
struct OutputLayout
{
    J_COLOR_SPACE source;
    J_COLOR_SPACE output;
    int components;
    RowConverter convert; // null: the library writes B, G, R, A itself
};

// What each coded colour space is decoded to; anything else is asked for RGB.
const OutputLayout kLayouts[] = {
    {JCS_GRAYSCALE, JCS_GRAYSCALE, 1, GreyRow},
    {JCS_CMYK, JCS_CMYK, 4, CmykRow},
    {JCS_YCCK, JCS_CMYK, 4, CmykRow},
};
#ifdef JCS_ALPHA_EXTENSIONS
// With this extension libjpeg writes the final pixel layout itself, so rows need no conversion.
const OutputLayout kRgbLayout = {JCS_UNKNOWN, JCS_EXT_BGRA, 4, nullptr};
#else
const OutputLayout kRgbLayout = {JCS_UNKNOWN, JCS_RGB, 3, RgbRow};
#endif

// A colour JPEG stored as YCbCr is not in the table and so gets the RGB layout, leaving the colour
// conversion to libjpeg.
const OutputLayout& LayoutFor(J_COLOR_SPACE source)
{
    for (const OutputLayout& layout : kLayouts)
        if (layout.source == source)
            return layout;
    return kRgbLayout;
}

// All state of one decoding, kept outside RunJpeg's stack frame so that Read can still use and
// release it after a longjmp.
struct JpegCall
{
    bool sizeOnly;
    bool created;
    jpeg_decompress_struct info;
    JpegError error;
    JpegSource source;
    JDIMENSION width;
    JDIMENSION height;
    uint32_t* pixels;
};

// libjpeg requires that error_exit does not return. The message is formatted before the jump,
// while the error details are still in place.
void OnJpegErrorExit(j_common_ptr info)
{
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings (such as a file cut short) are kept for the caller: the picture
// still decodes, but not as it was made.
void OnJpegMessage(j_common_ptr info)
{
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    // Only the first warning is kept; an empty string means none so far, which relies on the
    // record being zeroed.
    if (!error->warning[0])
        (*info->err->format_message)(info, error->warning);
}

void InitSource(j_decompress_ptr) {}

boolean FillSource(j_decompress_ptr info)
{
    JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
    bool atStart = source->decoder->AtStart();
    size_t n = source->decoder->ReadBytes(source->buffer, kSourceBufferSize);
    // Empty input is an error, and ERREXIT does not return. Input that ends later gets a warning
    // and a made-up end-of-image marker, so that libjpeg finishes with the rows it has.
    if (n == 0)
    {
        if (atStart)
            ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        n = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = n;
    return TRUE;
}

// Skips may reach past the buffer: skipping 5000 with 1000 left refills once, then steps over 4000
// of the next 4096 bytes and leaves 96. At the end of the data each refill supplies the two marker
// bytes, so the loop still ends. A count of zero or less does nothing.
void SkipSource(j_decompress_ptr info, long count)
{
    jpeg_source_mgr* manager = info->src;
    while (count > static_cast<long>(manager->bytes_in_buffer))
    {
        count -= static_cast<long>(manager->bytes_in_buffer);
        FillSource(info);
    }
    if (count > 0)
    {
        manager->next_input_byte += count;
        manager->bytes_in_buffer -= static_cast<size_t>(count);
    }
}

void TermSource(j_decompress_ptr) {}

// Reports this decoder's own refusals by the same jump as libjpeg's errors. It may be called only
// while RunJpeg is active, after its setjmp.
void Fail(JpegCall* call, const char* message)
{
    std::snprintf(call->error.message, sizeof call->error.message, "%s", message);
    std::longjmp(call->error.jump, 1);
}

bool RunJpeg(JpegCall* call)
{
    jpeg_decompress_struct* info = &call->info;
    // The error manager is installed before creation, because jpeg_create_decompress can already
    // report an error through it.
    info->err = jpeg_std_error(&call->error.manager);
    call->error.manager.error_exit = OnJpegErrorExit;
    call->error.manager.output_message = OnJpegMessage;
    // Any error below lands here a second time with a nonzero value. What has been allocated by
    // then is recorded in call, and Read releases it.
    if (setjmp(call->error.jump))
        return false;
    jpeg_create_decompress(info);
    // Set only once creation has succeeded, so that Read does not destroy a structure that was
    // never made.
    call->created = true;
    JpegSource* source = &call->source;
    source->manager.init_source = InitSource;
    source->manager.fill_input_buffer = FillSource;
    source->manager.skip_input_data = SkipSource;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = TermSource;
    // An empty buffer makes libjpeg call FillSource for the very first byte.
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    info->src = &source->manager;

    jpeg_read_header(info, TRUE);
    const OutputLayout& layout = LayoutFor(info->jpeg_color_space);
    // The output colour space must be chosen after the header is read, which sets a default, and
    // before decompression starts.
    info->out_color_space = layout.output;
    jpeg_calc_output_dimensions(info);
    call->width = info->output_width;
    call->height = info->output_height;
    // A size request ends here, before the limits are checked and before pixels are allocated.
    if (call->sizeOnly)
        return true;
    // Both limits matter: 8192 by 8192 is exactly 2^26 pixels and passes, while 16384 by 16384
    // keeps to the side limit but has 2^28 pixels.
    if (info->output_width > JDIMENSION(kMaxImageSide) || info->output_height > JDIMENSION(kMaxImageSide) ||
        size_t(info->output_width) * info->output_height > kMaxImagePixels)
        Fail(call, "image too large");

    jpeg_start_decompress(info);
    // The converters step by a fixed number of samples, so any other count would make them misread
    // the row.
    if (info->output_components != layout.components)
        Fail(call, "unsupported colour layout");
    // The row belongs to libjpeg's image pool and goes with it; the pixels come from malloc
    // because they outlive the decoder.
    JSAMPARRAY row = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                info->output_width * info->output_components, 1);
    call->pixels = static_cast<uint32_t*>(std::malloc(size_t(info->output_width) * info->output_height * 4));
    if (!call->pixels)
        Fail(call, "out of memory");
    while (info->output_scanline < info->output_height)
    {
        uint32_t* out = call->pixels + size_t(info->output_scanline) * info->output_width;
        // Without a converter libjpeg writes straight into the picture; otherwise the row is
        // decoded aside and then converted.
        JSAMPROW target = layout.convert ? row[0] : reinterpret_cast<JSAMPROW>(out);
        if (jpeg_read_scanlines(info, &target, 1) != 1)
            Fail(call, "scanline not read");
        if (layout.convert)
            layout.convert(row[0], out, info->output_width);
    }
    jpeg_finish_decompress(info);
    return true;
}
} // namespace

bool CJPEGDecoder::Read(const void* data, size_t size, bool sizeOnly, int* width, int* height,
                        uint32_t** pixels)
{
    Begin(data, size);
    // Zeroed, so that destroying a structure whose creation failed is safe.
    JpegCall* call = static_cast<JpegCall*>(std::calloc(1, sizeof(JpegCall)));
    JOCTET* buffer = static_cast<JOCTET*>(std::malloc(kSourceBufferSize));
    if (!call || !buffer)
    {
        std::free(call);
        std::free(buffer);
        m_Failure = "JPEG: out of memory";
        return false;
    }
    call->sizeOnly = sizeOnly;
    call->source.decoder = this;
    call->source.buffer = buffer;
    bool ok = RunJpeg(call);
    // Must come before call is freed, since the libjpeg structure lives inside it. The pixels are
    // not in libjpeg's pools and survive.
    if (call->created)
        jpeg_destroy_decompress(&call->info);
    std::free(buffer);
    if (ok)
    {
        *width = static_cast<int>(call->width);
        *height = static_cast<int>(call->height);
        // GetImageSize passes null here and has no pixels to receive. Otherwise ownership of the
        // block moves to the caller.
        if (pixels)
            *pixels = call->pixels;
        if (call->error.warning[0])
            m_Damage = std::string("JPEG: ") + call->error.warning;
    }
    else
    {
        // An error halfway through the rows leaves a partly filled block, which is dropped; before
        // allocation the pointer is null and free does nothing.
        std::free(call->pixels);
        m_Failure = std::string("JPEG: ") + call->error.message;
    }
    std::free(call);
    return ok;
}
} // namespace imagelib
} // namespace misc
} // namespace bw
