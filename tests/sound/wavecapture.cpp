/*
 * Sends the OpenAL Soft output of this process into a WAV file in a temporary folder, and reads
 * and measures that file. Constructing the static g_Output writes the configuration and sets the
 * environment, which has to precede the first OpenAL call; its destructor removes the folder at
 * exit. A test lets the device play, closes it, loads the file with ReadWave and passes the result
 * to the peak and threshold searches.
 */
#include "tests/sound/wavecapture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include <AL/alc.h>
#include <AL/alext.h>

#include "core/littleendian.h"
#include "tests/support/testsupport.h"

namespace soundtest
{
namespace
{
// Runs before main, so before OpenAL Soft reads its configuration. A child
// process that asks for another driver list (BW_SOUND_KEEP_DRIVERS) keeps it.
std::string SetUpWaveOutput()
{
    // The process id in the name keeps test processes that run side by side out of each other's
    // files.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("bw_sound_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    const std::string wave = folder + "/output.wav";
    const std::string config = folder + "/alsoft.conf";
    bwtest::WriteFile(config, "[general]\nfrequency=44100\nchannels=stereo\nsample-type=int16\n"
                              "[wave]\nfile=" +
                                  wave + "\n");
    setenv("ALSOFT_CONF", config.c_str(), 1);
    if (!std::getenv("BW_SOUND_KEEP_DRIVERS"))
        setenv("ALSOFT_DRIVERS", "wave", 1);
    return wave;
}

struct OutputFolder
{
    std::string wave = SetUpWaveOutput();
    ~OutputFolder()
    {
        // The error_code overload reports a failed removal without throwing, since an exception
        // leaving a destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(wave).parent_path(), ec);
    }
};

const OutputFolder g_Output;
} // namespace

const std::string& WaveOutputPath()
{
    return g_Output.wave;
}

double PlayedSeconds()
{
    // An extension function, so it is looked up by name, once; where it is not available the
    // result is 0.
    static const auto clock =
        reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(nullptr, "alcGetInteger64vSOFT"));
    ALCcontext* context = alcGetCurrentContext();
    if (!clock || !context)
        return 0.0;
    ALCint64SOFT nanoseconds = 0;
    clock(alcGetContextsDevice(context), ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return nanoseconds / 1e9;
}

WaveData ReadWave(const std::string& path)
{
    WaveData wave;
    const std::string bytes = bwtest::ReadFile(path);
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return wave;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id = bytes.substr(at, 4);
        // A stated size larger than what is left is cut to the bytes present, so the copy below
        // stays inside the file.
        const size_t size = std::min<size_t>(bw::core::ReadU32LE(data + at + 4), bytes.size() - at - 8);
        // The chunk's body starts at at + 8, so its 16 bytes end with the sample width at at + 22.
        if (id == "fmt " && size >= 16)
        {
            wave.channels = bw::core::ReadU16LE(data + at + 10);
            wave.rate = static_cast<int>(bw::core::ReadU32LE(data + at + 12));
            bits = bw::core::ReadU16LE(data + at + 22);
        }
        else if (id == "data" && bits == 16)
        {
            // Reached only when a "fmt " chunk with 16 bits came first. The bytes are copied
            // unswapped, and an odd last byte is dropped.
            wave.samples.resize(size / 2);
            if (!wave.samples.empty())
                std::memcpy(wave.samples.data(), bytes.data() + at + 8, wave.samples.size() * 2);
        }
        // RIFF pads chunks to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (bits != 16)
        return WaveData();
    return wave;
}

int Peak(const WaveData& wave, int channel, size_t from, size_t to)
{
    int peak = 0;
    // A range beyond the end is cut short, and an empty one gives 0. As an int, -32768 has the
    // magnitude 32768, which int16_t cannot hold.
    for (size_t f = from; f < std::min(to, wave.Frames()); ++f)
        peak = std::max(peak, std::abs(static_cast<int>(wave.At(f, channel))));
    return peak;
}

long FirstFrameAbove(const WaveData& wave, int threshold, size_t from)
{
    for (size_t f = from; f < wave.Frames(); ++f)
        for (int c = 0; c < wave.channels; ++c)
            if (std::abs(static_cast<int>(wave.At(f, c))) > threshold)
                return static_cast<long>(f);
    return -1;
}

long LastFrameAbove(const WaveData& wave, int threshold)
{
    // Comparing before the decrement lets frame 0 be looked at and ends the loop without using a
    // wrapped index, also for an empty record.
    for (size_t f = wave.Frames(); f-- > 0;)
        for (int c = 0; c < wave.channels; ++c)
            if (std::abs(static_cast<int>(wave.At(f, c))) > threshold)
                return static_cast<long>(f);
    return -1;
}
} // namespace soundtest
