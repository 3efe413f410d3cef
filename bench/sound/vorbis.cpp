// Vorbis decoding of the engine's stream against plain libvorbisfile on the
// same file, and the streaming thread's work with 64 channels playing against
// plain libvorbisfile decoding the same amount of sound.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include "sound/oggvorbisstream.h"
#include "sound/openal/openalpool.h"
#include "tools/soundgen/oggencoder.h"

namespace
{
// Ten seconds of a stereo 44.1 kHz chord, written once per process.
struct TestFile
{
    TestFile()
    {
        bwtools::PcmSignal pcm = bwtools::SineTone(2, 44100, 441000, 220.0, 0.3);
        const bwtools::PcmSignal upper = bwtools::SineTone(2, 44100, 441000, 331.0, 0.2);
        for (size_t i = 0; i < pcm.samples.size(); ++i)
            pcm.samples[i] += upper.samples[i] * (i % 2 ? 0.5f : 1.0f);
        image = bwtools::EncodeOggVorbis(pcm, 0.4f, 1);
        path = (std::filesystem::temp_directory_path() /
                ("bw_bench_vorbis_" + std::to_string(getpid()) + ".ogg"))
                   .string();
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(image.data(), 1, image.size(), file);
        std::fclose(file);
    }
    ~TestFile() { std::remove(path.c_str()); }

    std::string image;
    std::string path;
};

const TestFile& File()
{
    static const TestFile file;
    return file;
}

struct Memory
{
    const std::string* image;
    size_t offset;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source)
{
    Memory* memory = static_cast<Memory*>(source);
    const size_t bytes = std::min(memory->image->size() - memory->offset, size * count);
    std::memcpy(out, memory->image->data() + memory->offset, bytes);
    memory->offset += bytes;
    return size ? bytes / size : 0;
}

// libvorbisfile reading from the same image in memory.
class CPlainDecoder
{
public:
    CPlainDecoder() : m_Memory{&File().image, 0}
    {
        const ov_callbacks callbacks = {&ReadMemory, nullptr, nullptr, nullptr};
        m_Open = ov_open_callbacks(&m_Memory, &m_File, nullptr, 0, callbacks) == 0;
    }
    ~CPlainDecoder()
    {
        if (m_Open)
            ov_clear(&m_File);
    }
    // Up to `bytes` bytes of 16-bit PCM; wraps to the start at the end.
    long Read(char* out, long bytes)
    {
        long done = 0;
        while (m_Open && done < bytes)
        {
            int section = 0;
            const long got = ov_read(&m_File, out + done, static_cast<int>(bytes - done), 0, 2, 1, &section);
            if (got <= 0)
                return done;
            done += got;
        }
        return done;
    }

private:
    Memory m_Memory;
    OggVorbis_File m_File;
    bool m_Open;
};

void BM_VorbisDecode(benchmark::State& state)
{
    static unsigned char pcm[8192];
    int64_t bytes = 0;
    for (auto _ : state)
    {
        bw::sound::COggVorbisStream stream(8192);
        stream.Open(File().path.c_str());
        for (int got; (got = stream.Read(pcm, sizeof pcm)) > 0;)
            bytes += got;
        benchmark::DoNotOptimize(pcm);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_VorbisDecode)->Unit(benchmark::kMillisecond);

void BM_VorbisDecode_baseline(benchmark::State& state)
{
    static char pcm[8192];
    int64_t bytes = 0;
    for (auto _ : state)
    {
        CPlainDecoder decoder;
        for (long got; (got = decoder.Read(pcm, sizeof pcm)) > 0;)
            bytes += got;
        benchmark::DoNotOptimize(pcm);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_VorbisDecode_baseline)->Unit(benchmark::kMillisecond);

// Seconds that the pool's playing channels have played, all added up.
double PlayedSeconds(bw::sound::COpenALPool& pool)
{
    double seconds = 0;
    for (int i = 0; i < bw::sound::COpenALPool::ChannelCount; ++i)
        seconds += pool.GetChannel(i).GetPosition();
    return seconds;
}

// One streaming pass every 20 ms over 64 playing channels (OpenAL's null
// output consumes the buffers in real time). Counted as in the baseline: the
// processor time of the passes themselves, and the bytes decoded, which with
// the queues kept full are the bytes played meanwhile (measured on the
// channels, to within one buffer each); a run with an underrun is an error.
void BM_StreamingThread(benchmark::State& state)
{
    if (!bw::sound::InitOpenAL(false))
    {
        state.SkipWithError("no OpenAL device");
        return;
    }
    {
        bw::sound::COpenALPool pool(false);
        for (int i = 0; i < bw::sound::COpenALPool::ChannelCount; ++i)
        {
            bw::sound::COpenALChannel* channel = pool.Allocate(File().path.c_str());
            channel->SetLoop(true);
            channel->Start();
        }
        const double playedBefore = PlayedSeconds(pool);
        auto next = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            state.PauseTiming();
            next += std::chrono::milliseconds(bw::sound::COpenALPool::StreamingIntervalMs);
            std::this_thread::sleep_until(next);
            state.ResumeTiming();
            pool.StreamingPass();
        }
        const double played = PlayedSeconds(pool) - playedBefore;
        int underruns = 0;
        for (int i = 0; i < bw::sound::COpenALPool::ChannelCount; ++i)
            underruns += pool.GetChannel(i).GetUnderruns();
        if (underruns > 0)
            state.SkipWithError("a channel ran dry: the bytes played are not the bytes decoded");
        state.SetBytesProcessed(static_cast<int64_t>(played * 44100 * 4));
        state.counters["underruns"] = underruns;
    }
    bw::sound::ShutdownOpenAL(false);
}
BENCHMARK(BM_StreamingThread)->Unit(benchmark::kMicrosecond)->Iterations(250);

// The limit: libvorbisfile decoding what 64 streams play in 20 ms, nothing else.
void BM_StreamingThread_baseline(benchmark::State& state)
{
    std::vector<CPlainDecoder> decoders(64);
    const long bytes = 44100 * 4 * bw::sound::COpenALPool::StreamingIntervalMs / 1000;
    static char pcm[8192];
    for (auto _ : state)
        for (CPlainDecoder& decoder : decoders)
            if (decoder.Read(pcm, bytes) < bytes)
                state.SkipWithError("file too short for the run");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64 * bytes);
}
BENCHMARK(BM_StreamingThread_baseline)->Unit(benchmark::kMicrosecond)->Iterations(250);
} // namespace
