// Ogg Vorbis encoding of generated signals, for sample data and test fixtures.
#pragma once

#include <string>
#include <vector>

namespace bwtools
{
// Interleaved float samples in -1..1.
struct PcmSignal
{
    int channels = 1;
    int rate = 44100;
    std::vector<float> samples;

    int Frames() const { return channels ? static_cast<int>(samples.size()) / channels : 0; }
};

// A sine tone of the given frequency and amplitude on every channel.
PcmSignal SineTone(int channels, int rate, int frames, double hz, double amplitude);

// Multiplies channel `channel` (or every channel for -1) by gain.
void ScaleChannel(PcmSignal& pcm, int channel, float gain);

// The whole Ogg Vorbis file image of the signal (VBR at the given quality,
// -0.1..1). The output is deterministic for the same input and serial.
std::string EncodeOggVorbis(const PcmSignal& pcm, float quality = 0.5f, int serial = 1);
} // namespace bwtools
