/*
 * Checks single sound instances through the audio manager: fades, setters, pausing, delayed stops,
 * the limit on concurrent plays, and positions and repeats. SetUp declares two sounds and starts
 * "tone", which the fade and setter tests change directly through Instance(). The other tests
 * mostly start "blip", for its limit of one or its short pass. Fades and stops are stepped with
 * Advance, while positions and repeat counts are observed after RunFor.
 */
#include "sound/sound.h"

#include <cmath>

#include <gtest/gtest.h>

#include "sound/openal/openalpool.h"
#include "sound/soundtype.h"
#include "tests/sound/audiofixture.h"

namespace
{
using bw::sound::CSound;
using bw::sound::SoundId;

class SoundObjectTest : public soundtest::AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        Declare(R"(
  <sound id="tone" file="sounds/tone.ogg" group_template="sfx"/>
  <sound id="blip" file="sounds/blip.ogg" group_template="sfx" max_concurrent_sound_play="1"/>)");
        // Balance, volume and repeat count are the second, third and fifth arguments. -2 asks for
        // no particular value, and a handle of 0 means that nothing was started.
        m_Handle = Audio()->Play(SoundId("tone"), -2, -2, -2, -2, -2);
        ASSERT_NE(0u, m_Handle);
    }

    // The instance, for its operations.
    CSound& Instance() { return *const_cast<CSound*>(Sound(m_Handle)); }

    unsigned m_Handle = 0;
};

TEST_F(SoundObjectTest, VolumeFadesRunOnAudioTime)
{
    const struct
    {
        float time;
        float delay;
        int advance;
        float expected;
        // A fade counts while it runs and also while it waits for its delay; once it has reached
        // its target it is gone.
        size_t fadesLeft;
    } steps[] = {
        {1000, 0, 500, 70, 1},                                            // halfway from 100 to 40
        {1000, 0, 1000, 40, 0}, {1000, 0, 2000, 40, 0}, {0, 0, 0, 40, 0}, // at once
        {0, 500, 499, 100, 1},                                            // after a delay of its own
        {0, 500, 500, 40, 0},
    };
    for (const auto& step : steps)
    {
        // A change with neither time nor delay applies without an Advance, so each row starts from
        // 100. The first row then gives 100 + (40 - 100) * 500 / 1000 = 70.
        Instance().SetVolume(100, 0, 0);
        ASSERT_FLOAT_EQ(100.0f, Instance().GetVolume());
        Instance().SetVolume(40, step.time, step.delay);
        Advance(step.advance);
        EXPECT_NEAR(step.expected, Instance().GetVolume(), 0.001f)
            << step.time << " " << step.delay << " " << step.advance;
        EXPECT_EQ(step.fadesLeft, Instance().CountVolumeFades()) << step.time << " " << step.delay;
    }
}

TEST_F(SoundObjectTest, SettersClampOrKeep)
{
    // 90 + 30 would be 120, so the sum is clamped to 100.
    Instance().SetVolume(90, 0, 0);
    Instance().ChangeVolume(30, 0, 0);
    EXPECT_FLOAT_EQ(100.0f, Instance().GetVolume());
    Instance().SetBalance(2, 0, 0);
    EXPECT_FLOAT_EQ(1.0f, Instance().GetBalance());
    // -2 means "keep the present value" and is not clamped to -1, so the balance stays at 1.
    Instance().SetBalance(-2, 0, 0);
    EXPECT_FLOAT_EQ(1.0f, Instance().GetBalance());
    // Below the range, -5 becomes the lowest priority, 0, but -2 keeps the 4 set before it.
    Instance().SetPriority(-5);
    EXPECT_EQ(0, Instance().GetPriority());
    Instance().SetPriority(4);
    Instance().SetPriority(-2);
    EXPECT_EQ(4, Instance().GetPriority());
    // Here the lowest value is -1, which loops without end; -2 again keeps what was set.
    Instance().SetRepeatCount(-5);
    EXPECT_EQ(-1, Instance().GetRepeatCount());
    Instance().SetRepeatCount(3);
    Instance().SetRepeatCount(-2);
    EXPECT_EQ(3, Instance().GetRepeatCount());
}

// The balance starts at 0, so a quarter of the way to -1 it is -0.25. Running 250 ms past the end
// of the fade must leave it at the target. A delayed change of no duration holds the old value up
// to 299 ms and jumps at 300.
TEST_F(SoundObjectTest, BalanceFadesIncludingADelayedChangeOfNoDuration)
{
    Instance().SetBalance(-1, 1000, 0);
    Advance(250);
    EXPECT_NEAR(-0.25f, Instance().GetBalance(), 0.001f);
    Advance(1000);
    EXPECT_FLOAT_EQ(-1.0f, Instance().GetBalance());

    Instance().SetBalance(0.5f, 0, 300);
    Advance(299);
    EXPECT_FLOAT_EQ(-1.0f, Instance().GetBalance());
    Advance(1);
    EXPECT_FLOAT_EQ(0.5f, Instance().GetBalance());
}

// Pausing gives the sound's place back, so the users of its type drop to 0. The later stop must
// not take the same place off again. Unlike a paused timer group, a pause of the single sound lets
// its delayed stop run on.
TEST_F(SoundObjectTest, DelayedStopFiresOnAPausedSoundWithoutCountingItTwice)
{
    // A repeat count of -1 keeps the short sound looping, so only the stop can end it.
    const unsigned blip = Audio()->Play(SoundId("blip"), -2, -2, -2, -1, -2);
    ASSERT_NE(0u, blip);
    const bw::sound::CSoundType* type = Audio()->FindType(SoundId("blip"));
    EXPECT_EQ(1, type->GetUsers());
    Audio()->Pause(blip, true);
    EXPECT_EQ(0, type->GetUsers());
    Audio()->Stop(blip, 1000);
    Advance(999);
    EXPECT_FALSE(Sound(blip)->IsStopped());
    Advance(1);
    EXPECT_TRUE(Sound(blip)->IsStopped());
    EXPECT_EQ(0, type->GetUsers());
}

// The 5000 ms that pass while the group is paused count for nothing. After the resume, 500 of 2000
// ms leave 75 of 100, and the stop comes at 500 + 1499 + 1 = 2000 ms, not one earlier.
TEST_F(SoundObjectTest, PausedTimerGroupFreezesFadesAndStops)
{
    Audio()->Stop(m_Handle, 2000); // fades to 0 over 2000 ms, then stops
    Audio()->GetTimerGroup()->Pause(true);
    Advance(5000);
    EXPECT_FLOAT_EQ(100.0f, Instance().GetVolume());
    EXPECT_FALSE(Instance().IsStopped());
    Audio()->GetTimerGroup()->Pause(false);
    Advance(500);
    EXPECT_NEAR(75.0f, Instance().GetVolume(), 0.001f);
    Advance(1499);
    EXPECT_FALSE(Instance().IsStopped());
    Advance(1);
    EXPECT_TRUE(Instance().IsStopped());
}

// "blip" allows one play at a time. Pausing the first frees the place and the second takes it, so
// the resumed first finds none and is stopped, while the second plays on.
TEST_F(SoundObjectTest, ResumeBeyondTheLimitStopsTheSound)
{
    const unsigned first = Audio()->Play(SoundId("blip"), -2, -2, -2, -1, -2);
    Audio()->Pause(first, true);
    const unsigned second = Audio()->Play(SoundId("blip"), -2, -2, -2, -1, -2);
    ASSERT_NE(0u, second);
    Audio()->Pause(first, false);
    EXPECT_TRUE(Sound(first)->IsStopped());
    EXPECT_FALSE(Sound(second)->IsStopped());
}

// Several paused instances of a sound with a least delay between starts all
// come back: the delay holds back starts, not resumes.
TEST_F(SoundObjectTest, ResumeIsNotHeldBackByThePlayDelay)
{
    Declare(R"(<sound id="spaced" file="sounds/tone.ogg" concurrent_sound_play_delay="100"/>)");
    const unsigned a = Audio()->Play(SoundId("spaced"), -2, -2, -2, -2, -2);
    Advance(100);
    const unsigned b = Audio()->Play(SoundId("spaced"), -2, -2, -2, -2, -2);
    ASSERT_TRUE(a && b);
    // Both instances resume at the same moment, 0 ms apart, though their starts had to be 100 ms
    // apart.
    Audio()->PauseAll(true);
    Audio()->PauseAll(false);
    EXPECT_FALSE(Sound(a)->IsStopped());
    EXPECT_FALSE(Sound(b)->IsStopped());
    EXPECT_FALSE(Sound(b)->IsPaused());
}

// The channel's position runs on through all passes, here to 350 ms, while the manager folds it
// into the current one: 350 modulo 100 gives 50.
TEST_F(SoundObjectTest, PositionOfALoopStaysWithinOnePass)
{
    const unsigned loop = Audio()->Play(SoundId("blip"), -2, -2, -2, -1, -2);
    ASSERT_NE(0u, loop);
    RunFor(350); // three and a half passes of 100 ms, and no more till the next RunFor
    const double channel = Sound(loop)->GetChannel()->GetPosition() * 1000.0;
    EXPECT_NEAR(350.0, channel, 0.5);
    const double position = Audio()->GetPosition(loop);
    EXPECT_GE(position, 0.0);
    EXPECT_LT(position, 100.0);
    EXPECT_NEAR(std::fmod(channel, 100.0), position, 0.001);
    EXPECT_TRUE(Audio()->IsSound(loop));
}

// Counts passes by watching the repeat count fall: from 3 to 2 and from 2 to 1 are two new passes
// after the first, three in all. The limit of 200 steps, 2000 ms, lets a sound that never ends
// fail the check below instead of hanging the test.
TEST_F(SoundObjectTest, RepeatCountGivesThatManyPasses)
{
    const unsigned handle = Audio()->Play(SoundId("blip"), -2, -2, -2, 3, -2);
    int passes = 1;
    int last = 3;
    for (int i = 0; i < 200 && Audio()->IsSound(handle); ++i)
    {
        RunFor(10);
        const int count = Audio()->GetRepeatCount(handle);
        // The sound may have ended during the RunFor above, and the count of a finished sound must
        // not be taken for another pass.
        if (Audio()->IsSound(handle) && count < last && count > 0)
            ++passes;
        last = count;
    }
    EXPECT_FALSE(Audio()->IsSound(handle));
    EXPECT_EQ(3, passes);
}
} // namespace
