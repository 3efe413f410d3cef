/*
 * Drives the thin OpenAL layer directly, without the pool or the manager above it. A test sets a
 * device opener, opens the output and then works on sources and buffers; sound is mixed only when
 * Render asks for it, so positions and stops come at known moments. The layer's output and opener
 * are shared by the whole process, so TearDown resets them after each test.
 */
#include "sound/openal/openaloutput.h"

#include "sound/openal/deviceopener.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
namespace openal = bw::sound::openal;

const int Rate = 44100;
const ALCint StereoShorts[] = {
    ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, Rate, 0};
// The sample type is not a valid one: the device opens but no context can be made on it, which is
// the second way to fail.
const ALCint NoSuchFormat[] = {
    ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, 0x7777, ALC_FREQUENCY, Rate, 0};

ALCdevice* OpenLoopback()
{
    const auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    return open ? open(nullptr) : nullptr;
}

ALCdevice* OpenNothing()
{
    return nullptr;
}

// Stereo frames mixed on the current context's device.
std::vector<int16_t> Render(size_t frames)
{
    const auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    std::vector<int16_t> samples(frames * 2);
    if (render)
        render(alcGetContextsDevice(alcGetCurrentContext()), samples.data(), static_cast<ALCsizei>(frames));
    return samples;
}

int Peak(const std::vector<int16_t>& samples)
{
    int peak = 0;
    for (int16_t sample : samples)
        peak = std::max(peak, sample < 0 ? -int(sample) : int(sample));
    return peak;
}

class OpenALOutputTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Runs after a failed assertion too, so the next test does not meet an open output or a
        // foreign opener.
        openal::CloseOutput();
        openal::SetDeviceOpener(nullptr, nullptr);
    }
};

TEST_F(OpenALOutputTest, AQueuedBufferIsHeardThenTheSourceStops)
{
    openal::SetDeviceOpener(&OpenLoopback, StereoShorts);
    ASSERT_EQ(openal::OpenOutput(nullptr), openal::OutputOpened);
    ASSERT_TRUE(openal::HasOutput());
    // The listener looks along negative z, and the source is placed at -1 on that axis, straight
    // ahead.
    const float ahead[3] = {0, 0, -1}, up[3] = {0, 1, 0};
    openal::SetListenerPosition(0, 0, 0);
    openal::SetListenerOrientation(ahead, up);

    unsigned source = 0, buffer = 0;
    openal::GenSource(&source);
    openal::GenBuffers(1, &buffer);
    openal::SetSourceRelative(source);
    openal::SetSourceGain(source, 1.0f);
    openal::SetSourcePosition(source, 0.0f, 0.0f, -1.0f);
    std::vector<int16_t> square(Rate / 10); // 100 ms, mono
    // The sign changes every 50 samples, so one period is 100 samples and the tone 441 Hz.
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 50) % 2 ? 12000 : -12000;
    const int bytes = static_cast<int>(square.size() * sizeof(int16_t));
    openal::FillBuffer(buffer, false, square.data(), bytes, Rate);
    openal::QueueBuffer(source, buffer);
    openal::PlaySource(source);
    ASSERT_EQ(openal::TakeError(), nullptr);

    // 2205 frames are 50 ms, half of the buffer: the source must still play and stand near 0.05 s.
    EXPECT_GT(Peak(Render(Rate / 20)), 3000);
    // The second argument is the answer given when the query fails. Here and below it is the
    // opposite of what is expected, so a failed query cannot pass for a right one.
    EXPECT_FALSE(openal::IsSourceStopped(source, true));
    EXPECT_NEAR(openal::GetSecondsOffset(source), 0.05f, 0.01f);
    EXPECT_EQ(openal::GetBufferSize(buffer), bytes);

    // Another 100 ms is more than the 50 ms left, so the buffer is used up.
    Render(Rate / 10);
    EXPECT_TRUE(openal::IsSourceStopped(source, false));
    EXPECT_EQ(openal::CountProcessedBuffers(source), 1);
    unsigned unqueued = 0;
    // OpenAL does not delete a buffer that is still queued on a source, so it has to be taken off
    // first.
    openal::UnqueueBuffers(source, 1, &unqueued);
    EXPECT_EQ(unqueued, buffer);
    EXPECT_LT(Peak(Render(Rate / 100)), 100); // silence but for the filters' tail
    openal::DeleteSource(&source);
    openal::DeleteBuffers(1, &buffer);
    EXPECT_EQ(openal::TakeError(), nullptr);
}

TEST_F(OpenALOutputTest, AnErrorIsTakenOnce)
{
    openal::SetDeviceOpener(&OpenLoopback, StereoShorts);
    ASSERT_EQ(openal::OpenOutput(nullptr), openal::OutputOpened);
    openal::PlaySource(0xDEAD); // no such source
    const char* text = openal::TakeError();
    ASSERT_NE(text, nullptr);
    EXPECT_STRNE(text, "");
    // Taking the error cleared it; the second call finds none.
    EXPECT_EQ(openal::TakeError(), nullptr);
    // Queries of an unknown source give their fallbacks.
    EXPECT_TRUE(openal::IsSourceStopped(0xDEAD, true));
    EXPECT_FALSE(openal::IsSourceStopped(0xDEAD, false));
    EXPECT_EQ(openal::CountProcessedBuffers(0xDEAD), 0);
    // Clears what the failed queries may have left behind.
    openal::TakeError();
}

TEST_F(OpenALOutputTest, FailuresToOpenSayWhich)
{
    openal::SetDeviceOpener(&OpenNothing, nullptr);
    // An opener that gives no device and a context that cannot be made have different results, so
    // a caller can tell them apart.
    EXPECT_EQ(openal::OpenOutput(nullptr), openal::OutputNoDevice);
    EXPECT_FALSE(openal::HasOutput());

    openal::SetDeviceOpener(&OpenLoopback, NoSuchFormat);
    std::string error;
    EXPECT_EQ(openal::OpenOutput(&error), openal::OutputNoContext);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(openal::HasOutput());
    openal::CloseOutput(); // closes the device that stayed open

    openal::SetDeviceOpener(&OpenLoopback, StereoShorts);
    EXPECT_EQ(openal::OpenOutput(nullptr), openal::OutputOpened);
    openal::CloseOutput();
    EXPECT_FALSE(openal::HasOutput());
    // Closing also has to release the current context, or later calls would still reach the old
    // one.
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}
} // namespace
