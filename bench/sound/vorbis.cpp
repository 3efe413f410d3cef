// Vorbis decoding of the engine's stream against plain libvorbisfile on the
// same file, and the streaming thread's work with 64 channels playing against
// plain libvorbisfile and OpenAL keeping 64 sources fed the same way. Both
// baselines are peers: the same file, the same 16-bit samples.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <AL/al.h>
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include "bench/benchpairs.h"
#include "sound/oggvorbisstream.h"
#include "sound/openal/openalpool.h"
#include "tools/soundgen/oggencoder.h"

namespace
{
BW_BENCH_PAIR(BM_VorbisDecode, Peer, bwbench::CpuTime, bwbench::NoTarget);
BW_BENCH_PAIR(BM_StreamingThread, Peer, bwbench::CpuTime, bwbench::NoTarget);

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

// One pass every streaming interval; only the passes are timed.
template <typename Pass> void RunPaced(benchmark::State& state, Pass pass)
{
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        state.PauseTiming();
        next += std::chrono::milliseconds(bw::sound::COpenALPool::StreamingIntervalMs);
        std::this_thread::sleep_until(next);
        state.ResumeTiming();
        pass();
    }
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
        bwbench::Fail(state, "no OpenAL device");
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
        RunPaced(state, [&] { pool.StreamingPass(); });
        const double played = PlayedSeconds(pool) - playedBefore;
        int underruns = 0;
        for (int i = 0; i < bw::sound::COpenALPool::ChannelCount; ++i)
            underruns += pool.GetChannel(i).GetUnderruns();
        if (underruns > 0)
            bwbench::Fail(state, "a channel ran dry: the bytes played are not the bytes decoded");
        state.SetBytesProcessed(static_cast<int64_t>(played * 44100 * 4));
        state.counters["underruns"] = underruns;
    }
    bw::sound::ShutdownOpenAL(false);
}
BENCHMARK(BM_StreamingThread)->Unit(benchmark::kMicrosecond)->Iterations(250);

// One looping stream of the file on a plain OpenAL source, with as many
// buffers of the same size as a channel of the pool.
class CPlainStream
{
public:
    static constexpr int Buffers = bw::sound::COpenALPool::BuffersPerChannel;
    static constexpr int Bytes = bw::sound::COpenALPool::BufferBytes;

    CPlainStream()
    {
        alGenSources(1, &m_Source);
        alGenBuffers(Buffers, m_Buffers);
        for (ALuint buffer : m_Buffers)
            Queue(buffer);
        alSourcePlay(m_Source);
    }
    ~CPlainStream()
    {
        alSourceStop(m_Source);
        alDeleteSources(1, &m_Source);
        alDeleteBuffers(Buffers, m_Buffers);
    }
    CPlainStream(const CPlainStream&) = delete;
    CPlainStream& operator=(const CPlainStream&) = delete;

    // Refills and queues again each buffer played; the bytes decoded.
    long Pass()
    {
        ALint processed = 0;
        alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
        long bytes = 0;
        for (; processed > 0; --processed)
        {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(m_Source, 1, &buffer);
            bytes += Queue(buffer);
        }
        ALint playing = AL_PLAYING;
        alGetSourcei(m_Source, AL_SOURCE_STATE, &playing);
        if (playing != AL_PLAYING)
        {
            ++m_Underruns;
            alSourcePlay(m_Source);
        }
        return bytes;
    }
    int Underruns() const { return m_Underruns; }
    // The file ended before the run did (the run is shorter than the file).
    bool Short() const { return m_Short; }

private:
    long Queue(ALuint buffer)
    {
        alignas(int16_t) char pcm[Bytes];
        const long got = m_Decoder.Read(pcm, Bytes);
        m_Short |= got < Bytes;
        alBufferData(buffer, AL_FORMAT_STEREO16, pcm, static_cast<ALsizei>(got), 44100);
        alSourceQueueBuffers(m_Source, 1, &buffer);
        return got;
    }

    CPlainDecoder m_Decoder;
    ALuint m_Source = 0;
    ALuint m_Buffers[Buffers] = {};
    int m_Underruns = 0;
    bool m_Short = false;
};

// The same passes over 64 plain streams on the same device: the buffers
// played are decoded by libvorbisfile and queued again to their sources.
// Counted as the bytes decoded in the passes, which with the queues kept
// full are the bytes played meanwhile (to within one buffer each).
void BM_StreamingThread_baseline(benchmark::State& state)
{
    if (!bw::sound::InitOpenAL(false))
    {
        bwbench::Fail(state, "no OpenAL device");
        return;
    }
    {
        std::vector<std::unique_ptr<CPlainStream>> streams;
        for (int i = 0; i < bw::sound::COpenALPool::ChannelCount; ++i)
            streams.push_back(std::make_unique<CPlainStream>());
        int64_t bytes = 0;
        RunPaced(state,
                 [&]
                 {
                     for (const std::unique_ptr<CPlainStream>& stream : streams)
                         bytes += stream->Pass();
                 });
        int underruns = 0;
        bool shortFile = false;
        for (const std::unique_ptr<CPlainStream>& stream : streams)
        {
            underruns += stream->Underruns();
            shortFile |= stream->Short();
        }
        if (shortFile)
            bwbench::Fail(state, "file too short for the run");
        else if (underruns > 0)
            bwbench::Fail(state, "a source ran dry: the bytes decoded are not the bytes played");
        state.SetBytesProcessed(bytes);
        state.counters["underruns"] = underruns;
    }
    bw::sound::ShutdownOpenAL(false);
}
BENCHMARK(BM_StreamingThread_baseline)->Unit(benchmark::kMicrosecond)->Iterations(250);
} // namespace
