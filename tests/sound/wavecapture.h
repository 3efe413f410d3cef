// The sound tests listen to what was played: this binary's OpenAL Soft output
// goes to its wave writer (set up before main), and the file is read back
// once the device is closed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundtest
{
// The WAV file that every device opened by this process writes (44100 Hz,
// stereo, 16 bits); reopening a device starts it again.
const std::string& WaveOutputPath();

struct WaveData
{
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples; // interleaved

    size_t Frames() const { return channels ? samples.size() / channels : 0; }
    int16_t At(size_t frame, int channel) const { return samples[frame * channels + channel]; }
};

// Seconds of output that the current context's device has mixed since it
// opened (for the wave writer: what its file holds); 0 without a context.
double PlayedSeconds();

// An empty record when the file is missing or not a 16-bit PCM WAV.
WaveData ReadWave(const std::string& path);

// Largest magnitude on one channel over [from, to) frames.
int Peak(const WaveData& wave, int channel, size_t from, size_t to);
// The first frame at or after `from` where a channel's magnitude exceeds
// threshold; -1 when none.
long FirstFrameAbove(const WaveData& wave, int threshold, size_t from = 0);
// The last such frame; -1 when none.
long LastFrameAbove(const WaveData& wave, int threshold);
} // namespace soundtest
