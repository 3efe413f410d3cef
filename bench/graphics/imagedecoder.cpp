// Decoding a 512 x 512 picture from memory through the engine's decoders,
// beside the libraries' own shortest road to the same pixels (libpng's
// simplified API; libjpeg's memory source) as the limit.
#include "graphics/imagedecoder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const int kSide = 512;

std::vector<uint32_t> Picture()
{
    std::vector<uint32_t> pixels(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            pixels[y * kSide + x] = 0xFF000000u | uint32_t((x * 255 / kSide) << 16) |
                                    uint32_t((y * 255 / kSide) << 8) | uint32_t(((x ^ y) & 0x3F) * 4);
    return pixels;
}

const std::string& PngFile()
{
    static std::string file;
    if (file.empty())
    {
        std::vector<uint32_t> pixels = Picture();
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        image.width = kSide;
        image.height = kSide;
        image.format = PNG_FORMAT_BGRA;
        png_alloc_size_t size = 0;
        png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
        file.resize(size);
        png_image_write_to_memory(&image, &file[0], &size, 0, pixels.data(), 0, nullptr);
        file.resize(size);
    }
    return file;
}

const std::string& JpegFile()
{
    static std::string file;
    if (file.empty())
    {
        std::vector<uint32_t> pixels = Picture();
        std::vector<unsigned char> rgb;
        for (uint32_t p : pixels)
            rgb.insert(rgb.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                   static_cast<unsigned char>(p)});
        jpeg_compress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = kSide;
        info.image_height = kSide;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height)
        {
            JSAMPROW row = &rgb[size_t(info.next_scanline) * kSide * 3];
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        file.assign(reinterpret_cast<const char*>(buffer), size);
        std::free(buffer);
    }
    return file;
}

void BM_DecodePng(benchmark::State& state)
{
    const std::string& file = PngFile();
    bw::misc::imagelib::CPNGDecoder decoder;
    for (auto _ : state)
    {
        bw::misc::imagelib::CImageBuffer image;
        if (!decoder.Decode(file.data(), file.size(), &image))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.m_Pixels);
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
BENCHMARK(BM_DecodePng);

void BM_DecodePng_baseline(benchmark::State& state)
{
    const std::string& file = PngFile();
    std::vector<uint32_t> pixels(kSide * kSide);
    for (auto _ : state)
    {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        image.format = PNG_FORMAT_BGRA;
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
BENCHMARK(BM_DecodePng_baseline);

void BM_DecodeJpeg(benchmark::State& state)
{
    const std::string& file = JpegFile();
    bw::misc::imagelib::CJPEGDecoder decoder;
    for (auto _ : state)
    {
        bw::misc::imagelib::CImageBuffer image;
        if (!decoder.Decode(file.data(), file.size(), &image))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.m_Pixels);
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
BENCHMARK(BM_DecodeJpeg);

void BM_DecodeJpeg_baseline(benchmark::State& state)
{
    const std::string& file = JpegFile();
    std::vector<unsigned char> rgb(kSide * kSide * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row = &rgb[size_t(info.output_scanline) * kSide * 3];
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
BENCHMARK(BM_DecodeJpeg_baseline);
} // namespace
