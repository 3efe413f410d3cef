// Output rendered on demand: while a LoopbackOutput exists, the sound system
// opens an OpenAL Soft loopback device (44100 Hz, stereo, 16 bits) instead of
// the wave writer, and no audio passes until Render asks for it. The tests
// that listen thus hear exactly the audio they asked for, however busy the
// machine is.
#pragma once

#include <cstddef>

#include "tests/sound/wavecapture.h"

namespace soundtest
{
class LoopbackOutput
{
public:
    static constexpr int Rate = 44100;

    LoopbackOutput();
    ~LoopbackOutput();
    LoopbackOutput(const LoopbackOutput&) = delete;
    LoopbackOutput& operator=(const LoopbackOutput&) = delete;

    // Mixes frames on the current context's device and keeps them; nothing
    // without a context.
    void Render(size_t frames);
    // What was rendered since the last Take.
    WaveData Take();

private:
    WaveData m_Rendered;
};

// Frames in ms milliseconds of output.
constexpr size_t FramesIn(int ms)
{
    return static_cast<size_t>(ms) * LoopbackOutput::Rate / 1000;
}
} // namespace soundtest
