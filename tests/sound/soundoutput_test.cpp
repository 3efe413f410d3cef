// What reaches the speakers: the output that the fixture's loopback device
// rendered (see loopbackoutput.h), every frame of it where the test let it
// play.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "sound/audiomanager.h"
#include "tests/sound/audiofixture.h"
#include "tests/sound/soundfixtures.h"
#include "tests/sound/wavecapture.h"

namespace
{
using bw::sound::SoundId;
using soundtest::WaveData;

// Full-scale peak of the test tones (amplitude 0.5).
const double TonePeak = 0.5 * 32768;
// Output frames between two updates of the fixture (10 ms): where the
// changes of one update start to be heard.
const long UpdateFrames = static_cast<long>(soundtest::FramesIn(10));

class SoundOutputTest : public soundtest::AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        using bwtools::SineTone;
        // A tone whose loudness rises steadily over four seconds, for positions.
        bwtools::PcmSignal ramp = SineTone(2, 44100, 44100 * 4, 440, 1.0);
        for (int i = 0; i < ramp.Frames(); ++i)
            for (int c = 0; c < 2; ++c)
                ramp.samples[2 * i + c] *= 0.1f + 0.8f * i / ramp.Frames();
        soundtest::WriteOgg("sounds/ramp.ogg", ramp);
        Declare(R"(
  <sound id="tone" file="sounds/tone.ogg" group_template="sfx"/>
  <sound id="mono" file="sounds/mono.ogg" group_template="sfx"/>
  <sound id="blip" file="sounds/blip.ogg" group_template="sfx"/>
  <sound id="ramp" file="sounds/ramp.ogg" group_template="music"/>)");
    }

    // Closes the device and hands over what it rendered.
    WaveData Output()
    {
        bw::core::CAudioManager::DestroyInstance();
        m_Audio = nullptr;
        return m_Output.Take();
    }

    unsigned Play(const char* id, float volume = -2, float balance = -2, int repeat = -2)
    {
        return Audio()->Play(SoundId(id), balance, volume, -2, repeat, -2);
    }
};

// Peak of the loud part (after the onset), per channel.
int SteadyPeak(const WaveData& wave, int channel)
{
    const long onset = soundtest::FirstFrameAbove(wave, 200);
    if (onset < 0)
        return 0;
    return soundtest::Peak(wave, channel, onset + 2205, onset + 2205 + 8820);
}

struct VolumeCase
{
    float volume;
    float group;
    float global;
    double gain;
};

void PrintTo(const VolumeCase& c, std::ostream* out)
{
    *out << "volume " << c.volume << ", group " << c.group << ", global " << c.global;
}

class SoundVolumeTest : public SoundOutputTest, public ::testing::WithParamInterface<VolumeCase>
{
};

TEST_P(SoundVolumeTest, ToneIsHeardAtItsEffectiveVolume)
{
    const VolumeCase& c = GetParam();
    Audio()->SetGroupVolume(SoundId("sfx"), c.group);
    Audio()->SetGlobalVolume(c.global);
    ASSERT_NE(0u, Play("tone", c.volume));
    RunFor(400);
    const WaveData wave = Output();
    ASSERT_EQ(2, wave.channels);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_NEAR(c.gain * TonePeak, SteadyPeak(wave, channel), 0.02 * TonePeak + 30) << c.volume;
}

INSTANTIATE_TEST_SUITE_P(Volumes, SoundVolumeTest,
                         ::testing::Values(VolumeCase{100, 100, 100, 1.0}, VolumeCase{50, 100, 100, 0.5},
                                           VolumeCase{100, 50, 100, 0.5}, VolumeCase{100, 100, 25, 0.25},
                                           VolumeCase{80, 50, 50, 0.2}),
                         [](const ::testing::TestParamInfo<VolumeCase>& test)
                         {
                             return "volume" + std::to_string(static_cast<int>(test.param.volume)) +
                                    "_group" + std::to_string(static_cast<int>(test.param.group)) +
                                    "_global" + std::to_string(static_cast<int>(test.param.global));
                         });

TEST_F(SoundOutputTest, VolumeChangesReachARunningSound)
{
    const unsigned handle = Play("tone");
    RunFor(300);
    Audio()->SetGroupVolume(SoundId("sfx"), 30);
    RunFor(300);
    Audio()->SetVolume(handle, 50, 0, 0);
    RunFor(300);
    const WaveData wave = Output();
    const long onset = soundtest::FirstFrameAbove(wave, 200);
    ASSERT_GE(onset, 0);
    // Middle of each 300 ms stretch.
    EXPECT_NEAR(TonePeak, soundtest::Peak(wave, 0, onset + 4410, onset + 8820), 0.03 * TonePeak);
    EXPECT_NEAR(0.3 * TonePeak, soundtest::Peak(wave, 0, onset + 17640, onset + 22050), 0.03 * TonePeak);
    EXPECT_NEAR(0.15 * TonePeak, soundtest::Peak(wave, 0, onset + 30870, onset + 35280), 0.03 * TonePeak);
}

TEST_F(SoundOutputTest, FadeReachesItsTargetAtItsTime)
{
    const unsigned handle = Play("ramp", 100);
    Audio()->SetVolume(handle, 0, 1000, 0);
    RunFor(1500);
    const WaveData wave = Output();
    const long onset = soundtest::FirstFrameAbove(wave, 200);
    ASSERT_GE(onset, 0);
    // The fade ends 1000 ms after the start, where the output falls silent.
    const long silent = soundtest::LastFrameAbove(wave, 100);
    EXPECT_NEAR(44100, silent - onset, 2 * UpdateFrames);
    // Halfway, the ramp's loudness (0.1 + 0.8 * 0.125) at half volume.
    const int half = soundtest::Peak(wave, 0, onset + 22050 - 441, onset + 22050 + 441);
    EXPECT_NEAR(0.5 * 0.2 * 32768, half, 0.05 * 0.5 * 0.2 * 32768);
}

TEST_F(SoundOutputTest, RepeatedSoundIsHeardThatManyTimes)
{
    ASSERT_NE(0u, Play("blip", -2, -2, 3));
    RunFor(700);
    const WaveData wave = Output();
    // Three passes of 100 ms (a repeat starts at the update after a pass
    // ended, up to one update later), then silence.
    const long pass = 4410;
    const long onset = soundtest::FirstFrameAbove(wave, 300);
    ASSERT_GE(onset, 0);
    const long last = soundtest::LastFrameAbove(wave, 300);
    EXPECT_GE(last - onset, 3 * pass - UpdateFrames);
    EXPECT_LE(last - onset, 3 * pass + 2 * UpdateFrames);
    long loud = 0;
    for (size_t f = 0; f < wave.Frames(); ++f)
        loud += std::abs(wave.At(f, 0)) > 300 ? 1 : 0;
    EXPECT_NEAR(3 * pass, loud, pass / 4);
}

TEST_F(SoundOutputTest, LoopingSoundPlaysOnWithoutGaps)
{
    const unsigned handle = Play("blip", -2, -2, -1);
    RunFor(500);
    EXPECT_TRUE(Audio()->IsSound(handle));
    const WaveData wave = Output();
    const long onset = soundtest::FirstFrameAbove(wave, 200);
    ASSERT_GE(onset, 0);
    // Five passes of 100 ms: no stretch of silence longer than a sine's zero crossing.
    long longestQuiet = 0;
    for (long f = onset, quiet = 0; f < onset + 4 * 4410; ++f)
    {
        quiet = std::abs(wave.At(f, 0)) > 300 ? 0 : quiet + 1;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    EXPECT_LT(longestQuiet, 10);
}

TEST_F(SoundOutputTest, BalancePansLeftAndRight)
{
    const struct
    {
        const char* id;
        float balance;
        int louder;
    } cases[] = {{"mono", -1, 0}, {"mono", 1, 1}, {"tone", -1, 0}, {"tone", 1, 1}};
    for (const auto& c : cases)
    {
        if (!m_Audio)
            m_Audio = bw::core::CAudioManager::GetInstance();
        Declare(R"(<sound id="mono" file="sounds/mono.ogg"/><sound id="tone" file="sounds/tone.ogg"/>)");
        ASSERT_NE(0u, Play(c.id, -2, c.balance));
        RunFor(300);
        const WaveData wave = Output();
        const int louder = SteadyPeak(wave, c.louder);
        const int quieter = SteadyPeak(wave, 1 - c.louder);
        EXPECT_GT(louder, 0.5 * TonePeak) << c.id << " " << c.balance;
        EXPECT_LT(quieter, 0.05 * louder) << c.id << " " << c.balance;
    }
}

TEST_F(SoundOutputTest, BalanceFadeMovesTheSoundAcross)
{
    const unsigned handle = Play("mono", -2, -1);
    const_cast<bw::sound::CSound*>(Sound(handle))->SetBalance(1, 1000, 0);
    RunFor(1100);
    const WaveData wave = Output();
    const long onset = soundtest::FirstFrameAbove(wave, 200);
    ASSERT_GE(onset, 0);
    EXPECT_GT(soundtest::Peak(wave, 0, onset, onset + 2205),
              4 * soundtest::Peak(wave, 1, onset, onset + 2205));
    const long end = onset + 44100;
    EXPECT_GT(soundtest::Peak(wave, 1, end, end + 2205), 4 * soundtest::Peak(wave, 0, end, end + 2205));
}

TEST_F(SoundOutputTest, PauseAndResumeKeepThePosition)
{
    const unsigned handle = Play("ramp");
    RunFor(1000);
    Audio()->Pause(handle, true);
    const double pausedAt = Audio()->GetPosition(handle);
    RunFor(500);
    EXPECT_NEAR(pausedAt, Audio()->GetPosition(handle), 0.01);
    Audio()->Pause(handle, false);
    RunFor(500);
    const WaveData wave = Output();

    // Sound, a pause of about 500 ms, and the ramp going on from where it stood.
    const long onset = soundtest::FirstFrameAbove(wave, 200);
    ASSERT_GE(onset, 0);
    long gapStart = -1, gapEnd = -1;
    for (long f = onset, quiet = 0; f < static_cast<long>(wave.Frames()); ++f)
    {
        quiet = std::abs(wave.At(f, 0)) > 50 ? 0 : quiet + 1;
        if (quiet == 2205 && gapStart < 0)
            gapStart = f - quiet;
        if (gapStart >= 0 && quiet == 0)
        {
            gapEnd = f;
            break;
        }
    }
    ASSERT_GT(gapStart, onset);
    ASSERT_GT(gapEnd, gapStart);
    EXPECT_NEAR(0.5 * 44100, gapEnd - gapStart, 2 * UpdateFrames);
    const int before = soundtest::Peak(wave, 0, gapStart - 882, gapStart);
    const int after = soundtest::Peak(wave, 0, gapEnd, gapEnd + 882);
    EXPECT_NEAR(before, after, 0.03 * before);
    // The ramp at the pause: a second in, 0.1 + 0.8 / 4 of full scale.
    EXPECT_NEAR(0.3 * 32768, before, 0.05 * 32768);
}
} // namespace
