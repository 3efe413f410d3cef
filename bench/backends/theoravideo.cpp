// The video kit's picture conversion (exact 13-bit fixed-point BT.601) in each
// of its forms against libyuv's I420 to ARGB on the same planes, libyuv held
// to the same instruction set (MaskCpuFlags): the scalar form against
// libyuv's C rows, SSE2 against libyuv allowed SSE2 only (it has no SSE2 rows
// for this conversion, so its C rows again, as the compiler made them for
// x86-64), AVX2 against libyuv allowed up to AVX2, AVX-512 against libyuv
// allowed everything; BM_ConvertYuvToRgb, the form the kit uses (the fastest
// the processor runs), against libyuv as it comes. A form the processor does
// not run is not registered. The kit's decoding of a video into 32-bit pixels
// against libtheora's decoding with libyuv's conversion. Every baseline is a
// peer: same input, same kind of output, checked in set-up (libyuv's pixels
// are within a few steps of the kit's exact ones).
#include "bench/benchpairs.h"

#include <benchmark/benchmark.h>
#include <libyuv/convert_argb.h>
#include <libyuv/cpu_id.h>

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backends/video/theorastreamdecoder.h"
#include "backends/video/yuvconvert.h"
#include "tools/videogen/theoraencoder.h"
#include "tools/videogen/videopatterns.h"

namespace
{
BW_BENCH_PAIR(BM_ConvertYuvToRgb, Peer, bwbench::CpuTime, 1.2);
BW_BENCH_PAIR(BM_ConvertYuvToRgbScalar, Peer, bwbench::CpuTime, 1.2);
BW_BENCH_PAIR(BM_ConvertYuvToRgbSse2, Peer, bwbench::CpuTime, 1.2);
BW_BENCH_PAIR(BM_ConvertYuvToRgbAvx2, Peer, bwbench::CpuTime, 1.2);
BW_BENCH_PAIR(BM_ConvertYuvToRgbAvx512, Peer, bwbench::CpuTime, 1.2);
BW_BENCH_PAIR(BM_DecodeFrame, Peer, bwbench::CpuTime, bwbench::NoTarget);

const int Width = 640;
const int Height = 480;

struct Planes
{
    Planes() : y(Width * Height), cb(Width * Height / 4), cr(Width * Height / 4)
    {
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = static_cast<unsigned char>(16 + i * 7 % 220);
        for (size_t i = 0; i < cb.size(); ++i)
        {
            cb[i] = static_cast<unsigned char>(16 + i * 3 % 225);
            cr[i] = static_cast<unsigned char>(240 - i * 5 % 225);
        }
    }
    YuvPicture Picture() const
    {
        return {y.data(), cb.data(), cr.data(), Width, Width / 2, 1, 1, 0, 0, Width, Height};
    }
    std::vector<unsigned char> y, cb, cr;
};

// The largest difference of one channel between two sets of pixels.
int LargestChannelStep(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16, 24})
            largest = std::max(largest, std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)));
    return largest;
}

// libyuv's BT.601 rounds its own way (blue's coefficient is 2.0, not 2.018):
// its pixels are within this many steps a channel of the kit's exact ones.
const int LibyuvLargestStep = 3;

const char* const FormNames[] = {"scalar", "SSE2", "AVX2", "AVX-512"};

void ConvertInForm(benchmark::State& state, YuvConversionForm form)
{
    state.SetLabel(FormNames[static_cast<int>(form)]);
    Planes planes;
    std::vector<uint32_t> pixels(Width * Height, 0xFF000000u), scalar(pixels);
    ConvertYuvToRgb(planes.Picture(), scalar.data(), Width, YuvConversionForm::Scalar);
    ConvertYuvToRgb(planes.Picture(), pixels.data(), Width, form);
    if (pixels != scalar)
        bwbench::Fail(state, "the pixels differ from the scalar form's");
    for (auto _ : state)
    {
        ConvertYuvToRgb(planes.Picture(), pixels.data(), Width, form);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
    state.SetBytesProcessed(state.iterations() * Width * Height * 4);
}

// libyuv's instruction sets of each form of the kit; kCpuInitialized keeps
// libyuv from finding the processor's own again.
const int LibyuvAvx512 = ~0;
const int LibyuvAvx2 = ~(libyuv::kCpuHasAVX512BW | libyuv::kCpuHasAVX512VL | libyuv::kCpuHasAVX512VNNI |
                         libyuv::kCpuHasAVX512VBMI | libyuv::kCpuHasAVX512VBMI2 |
                         libyuv::kCpuHasAVX512VBITALG | libyuv::kCpuHasAVX512VPOPCNTDQ | libyuv::kCpuHasGFNI);
const int LibyuvSse2 = libyuv::kCpuInitialized | libyuv::kCpuHasX86 | libyuv::kCpuHasSSE2;
const int LibyuvScalar = libyuv::kCpuInitialized;

// The peer of each form: libyuv's I420 to ARGB on the same planes into the
// same 32-bit pixels (within LibyuvLargestStep of the kit's, checked here),
// held to the instruction sets allowed.
void ConvertWithLibyuv(benchmark::State& state, int allowed = LibyuvAvx512)
{
    libyuv::MaskCpuFlags(allowed);
    Planes planes;
    std::vector<uint32_t> pixels(Width * Height, 0xFF000000u), kit(pixels);
    auto convert = [&]
    {
        libyuv::I420ToARGB(planes.y.data(), Width, planes.cb.data(), Width / 2, planes.cr.data(), Width / 2,
                           reinterpret_cast<uint8_t*>(pixels.data()), Width * 4, Width, Height);
    };
    ConvertYuvToRgb(planes.Picture(), kit.data(), Width);
    convert();
    if (LargestChannelStep(pixels, kit) > LibyuvLargestStep)
        bwbench::Fail(state, "libyuv's pixels are not the kit's");
    for (auto _ : state)
    {
        convert();
        benchmark::DoNotOptimize(pixels.data());
    }
    libyuv::MaskCpuFlags(LibyuvAvx512);
    state.SetItemsProcessed(state.iterations() * Width * Height);
    state.SetBytesProcessed(state.iterations() * Width * Height * 4);
}

// The form the kit uses: the fastest the processor runs.
void BM_ConvertYuvToRgb(benchmark::State& state)
{
    ConvertInForm(state, FastestYuvConversionForm());
}
BENCHMARK(BM_ConvertYuvToRgb);

void BM_ConvertYuvToRgb_baseline(benchmark::State& state)
{
    ConvertWithLibyuv(state);
}
BENCHMARK(BM_ConvertYuvToRgb_baseline);

// Each form against libyuv held to its instruction sets, registered where
// the processor runs it.
struct Form
{
    const char* name;
    YuvConversionForm form;
    int libyuvAllowed;
};
const Form Forms[] = {
    {"BM_ConvertYuvToRgbScalar", YuvConversionForm::Scalar, LibyuvScalar},
    {"BM_ConvertYuvToRgbSse2", YuvConversionForm::Sse2, LibyuvSse2},
    {"BM_ConvertYuvToRgbAvx2", YuvConversionForm::Avx2, LibyuvAvx2},
    {"BM_ConvertYuvToRgbAvx512", YuvConversionForm::Avx512, LibyuvAvx512},
};

bool RegisterForms()
{
    for (const Form& f : Forms)
    {
        if (!IsYuvConversionFormSupported(f.form))
            continue;
        benchmark::RegisterBenchmark(f.name, [f](benchmark::State& state) { ConvertInForm(state, f.form); });
        benchmark::RegisterBenchmark((std::string(f.name) + "_baseline").c_str(), [f](benchmark::State& state)
                                     { ConvertWithLibyuv(state, f.libyuvAllowed); });
    }
    return true;
}
[[maybe_unused]] const bool g_FormsRegistered = RegisterForms();

// 60 frames of 320 x 240, encoded once.
const std::string& Video()
{
    static const std::string video = []
    {
        bwtools::TheoraVideoSpec spec;
        spec.width = 320;
        spec.height = 240;
        spec.frames = 60;
        spec.quality = 48;
        return bwtools::EncodeTheoraVideo(spec, [](int i, std::vector<uint32_t>& p)
                                          { bwtools::PaintColourFrame(i, 320, 240, p); });
    }();
    return video;
}

class MemorySource : public TheoraDataSource
{
public:
    explicit MemorySource(const std::string& bytes) : m_Bytes(bytes), m_Position(0) {}
    int read(void* output, int count) override
    {
        size_t n = m_Position < m_Bytes.size() ? std::min<size_t>(count, m_Bytes.size() - m_Position) : 0;
        std::memcpy(output, m_Bytes.data() + m_Position, n);
        m_Position += n;
        return static_cast<int>(n);
    }
    std::string repr() override { return "memory"; }
    void seek(uint64_t position) override { m_Position = position; }
    uint64_t size() override { return m_Bytes.size(); }
    uint64_t tell() override { return m_Position; }

private:
    const std::string& m_Bytes;
    size_t m_Position;
};

// Decodes the whole video with the kit into pixels; tells the frames.
int64_t DecodeWithKit(const std::string& video, std::vector<uint32_t>& pixels)
{
    MemorySource source(video);
    TheoraStreamDecoder decoder(&source);
    decoder.open();
    long number = 0;
    int64_t frames = 0;
    while (decoder.decodeFrame(pixels.data(), number))
    {
        benchmark::DoNotOptimize(pixels.data());
        ++frames;
    }
    return frames;
}

// libtheora's own shortest road: pages, packets, decoding, and libyuv's
// conversion of each frame into the same 32-bit pixels.
int64_t DecodeWithLibraries(const std::string& video, std::vector<uint32_t>& pixels)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(video.size()));
    std::memcpy(buffer, video.data(), video.size());
    ogg_sync_wrote(&sync, static_cast<long>(video.size()));
    ogg_stream_state stream;
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    ogg_page page;
    bool started = false;
    int64_t frames = 0;
    while (ogg_sync_pageout(&sync, &page) == 1)
    {
        if (!started)
        {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            started = true;
        }
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1)
        {
            if (!decoder && th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                continue;
            if (!decoder)
                decoder = th_decode_alloc(&info, setup);
            ogg_int64_t granule;
            if (th_decode_packetin(decoder, &packet, &granule) == 0)
            {
                th_ycbcr_buffer ycbcr;
                th_decode_ycbcr_out(decoder, ycbcr);
                libyuv::I420ToARGB(ycbcr[0].data, ycbcr[0].stride, ycbcr[1].data, ycbcr[1].stride,
                                   ycbcr[2].data, ycbcr[2].stride, reinterpret_cast<uint8_t*>(pixels.data()),
                                   320 * 4, 320, 240);
                benchmark::DoNotOptimize(pixels.data());
                ++frames;
            }
        }
    }
    th_decode_free(decoder);
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return frames;
}

void BM_DecodeFrame(benchmark::State& state)
{
    const std::string& video = Video();
    std::vector<uint32_t> pixels(320 * 240, 0xFF000000u);
    int64_t frames = 0;
    for (auto _ : state)
        frames += DecodeWithKit(video, pixels);
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_DecodeFrame);

// The peer: the same frames of the same video (their count and the last
// frame's pixels, within LibyuvLargestStep, checked here).
void BM_DecodeFrame_baseline(benchmark::State& state)
{
    const std::string& video = Video();
    std::vector<uint32_t> pixels(320 * 240, 0xFF000000u), kit(pixels);
    if (DecodeWithLibraries(video, pixels) != DecodeWithKit(video, kit) ||
        LargestChannelStep(pixels, kit) > LibyuvLargestStep)
        bwbench::Fail(state, "libtheora and libyuv do not give the kit's frames");
    int64_t frames = 0;
    for (auto _ : state)
        frames += DecodeWithLibraries(video, pixels);
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_DecodeFrame_baseline);
} // namespace
