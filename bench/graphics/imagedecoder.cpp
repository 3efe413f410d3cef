// Decoding a 512 x 512 picture from memory through the engine's decoders,
// beside the libraries' own shortest road to the same pixels (libpng's
// simplified API; libjpeg's memory source). Both baselines are peers: the
// same file into the same 32-bit BGRA pixels, checked equal to the engine's
// once in their set-up.
#include "graphics/imagedecoder.h"
#include "bench/benchpairs.h"
#include "tools/samplepictures/picturefile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>

#include <string>
#include <vector>

namespace
{
BW_BENCH_PAIR(BM_DecodePng, Peer, bwbench::CpuTime, bwbench::NoTarget);
BW_BENCH_PAIR(BM_DecodeJpeg, Peer, bwbench::CpuTime, bwbench::NoTarget);

// Sets the picture's size, and with it the baselines' buffers, the JPEG row stride and the bytes
// counted per iteration.
const int kSide = 512;

// Smooth ramps in red and green with a fine XOR pattern in blue. At x = 100, y = 7, red is 25500 /
// 512 = 49, green 1785 / 512 = 3, and blue ((100 ^ 7) & 63) * 4 = 35 * 4 = 140.
bw::tools::Canvas Picture()
{
    bw::tools::Canvas canvas(kSide, kSide, {0, 0, 0, 255});
    canvas.Shade(
        [](int x, int y, bw::tools::Rgba& p)
        {
            p.r = uint8_t(x * 255 / kSide);
            p.g = uint8_t(y * 255 / kSide);
            p.b = uint8_t(((x ^ y) & 0x3F) * 4);
        });
    return canvas;
}

const std::string& PngFile()
{
    // Encoded on the first call and kept, so the encoding stays out of the timed loops and both
    // sides read the same bytes.
    static const std::string file = bw::tools::EncodePng(Picture());
    return file;
}

const std::string& JpegFile()
{
    // libjpeg's default quality.
    static const std::string file = bw::tools::EncodeJpeg(bw::tools::RgbSamples(Picture()), 75);
    return file;
}

template <typename Decoder> void DecodeThroughTheEngine(benchmark::State& state, const std::string& file)
{
    Decoder decoder;
    for (auto _ : state)
    {
        // Made anew and destroyed in each iteration, so its set-up and release are timed with the
        // decoding.
        bw::misc::imagelib::CImageBuffer image;
        if (!decoder.Decode(file.data(), file.size(), &image))
            bwbench::Fail(state, "decode failed");
        benchmark::DoNotOptimize(image.m_Pixels);
    }
    // Counts decoded bytes, not file bytes: 512 * 512 * 4 = 1,048,576 an iteration.
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}

void BM_DecodePng(benchmark::State& state)
{
    DecodeThroughTheEngine<bw::misc::imagelib::CPNGDecoder>(state, PngFile());
}
BENCHMARK(BM_DecodePng);

// libpng's simplified API straight into 32-bit BGRA pixels.
bool DecodePngToBgra(const std::string& file, std::vector<uint32_t>& pixels)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    // Has to come after the header is read, which fills in the file's own format, and before the
    // finish, which converts to the one set here.
    image.format = PNG_FORMAT_BGRA;
    // A row stride of 0 means tightly packed rows. The vector is not resized here, so it must
    // already hold the whole picture.
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

// The engine's pixels are the library's.
template <typename Decoder> bool SamePixels(const std::string& file, const void* pixels)
{
    Decoder decoder;
    bw::misc::imagelib::CImageBuffer image;
    // The sizes are tested before memcmp, which would otherwise read a full 512 x 512 picture from
    // a smaller buffer. Alpha bytes are compared too.
    return decoder.Decode(file.data(), file.size(), &image) && image.m_Width == kSide &&
           image.m_Height == kSide && std::memcmp(image.m_Pixels, pixels, size_t(kSide) * kSide * 4) == 0;
}

void BM_DecodePng_baseline(benchmark::State& state)
{
    const std::string& file = PngFile();
    std::vector<uint32_t> pixels(kSide * kSide);
    if (!DecodePngToBgra(file, pixels) || !SamePixels<bw::misc::imagelib::CPNGDecoder>(file, pixels.data()))
    {
        bwbench::Fail(state, "libpng's pixels are not the engine's");
        return;
    }
    for (auto _ : state)
    {
        if (!DecodePngToBgra(file, pixels))
            bwbench::Fail(state, "decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
BENCHMARK(BM_DecodePng_baseline);

void BM_DecodeJpeg(benchmark::State& state)
{
    DecodeThroughTheEngine<bw::misc::imagelib::CJPEGDecoder>(state, JpegFile());
}
BENCHMARK(BM_DecodeJpeg);

// libjpeg straight into 32-bit BGRA rows.
void DecodeJpegToBgra(const std::string& file, std::vector<unsigned char>& bgra)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    // Set before the decompressor is created, since errors there already go through it. The
    // standard handler exits the process on a fatal error, so no failure is returned.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    jpeg_read_header(&info, TRUE);
    // Reading the header picks a default colour space, so the override goes between it and the
    // start. This format fills alpha with 255.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height)
    {
        // The library advances output_scanline as rows are read; row 3 starts at byte 3 * 512 * 4
        // = 6144.
        JSAMPROW row = &bgra[size_t(info.output_scanline) * kSide * 4];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

void BM_DecodeJpeg_baseline(benchmark::State& state)
{
    const std::string& file = JpegFile();
    std::vector<unsigned char> bgra(kSide * kSide * 4);
    // This untimed decode fills the buffer for the comparison; the loop then overwrites it.
    DecodeJpegToBgra(file, bgra);
    if (!SamePixels<bw::misc::imagelib::CJPEGDecoder>(file, bgra.data()))
    {
        bwbench::Fail(state, "libjpeg's pixels are not the engine's");
        return;
    }
    for (auto _ : state)
    {
        DecodeJpegToBgra(file, bgra);
        benchmark::DoNotOptimize(bgra.data());
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
BENCHMARK(BM_DecodeJpeg_baseline);
} // namespace
