/*
 * Runs the audio manager over a small table of declared sounds and checks its answers by handle
 * and by SoundId. SetUp loads the table, a test starts sounds through Play, and the handles it
 * gets back lead to volumes, pauses, stops and lengths. Timed behaviour moves through Advance,
 * which also updates the manager once, so a delay or fade can be checked one millisecond before
 * its end and again at its end. Update alone passes no audio time but lets stopped sounds leave.
 * The statistics test puts its own clock into the manager.
 */
#include "sound/audiomanager.h"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "sound/openal/openalpool.h"
#include "tests/core/logcapture.h"
#include "tests/sound/audiofixture.h"

namespace
{
using bw::sound::SoundId;

class AudioManagerTest : public soundtest::AudioTest
{
protected:
    void SetUp() override
    {
        // The base must come first: it brings up the manager that Declare loads the table into.
        AudioTest::SetUp();
        // The entries differ in one respect each: limits, a delay, a file that does not decode, a
        // file that does not exist, and one id declared two times. Tests rely on these exact
        // numbers.
        Declare(R"(
  <sound id="tone" file="sounds/tone.ogg" group_template="sfx" volume="80" priority="2" repeat="1"/>
  <sound id="pair" file="sounds/tone.ogg" group_template="sfx" max_concurrent_sound_play="2"/>
  <sound id="spaced" file="sounds/tone.ogg" concurrent_sound_play_delay="300"/>
  <sound id="broken" file="sounds/broken.ogg"/>
  <sound id="missing" file="sounds/missing.ogg"/>
  <sound id="twice" file="sounds/tone.ogg" volume="10"/>
  <sound id="twice" file="sounds/blip.ogg" volume="20"/>
  <sound id="music" file="sounds/tone.ogg" group_template="music"/>)");
    }

    // -2 stands for "not given" in each place, so the declared value holds: "tone" starts at
    // volume 80 with priority 2 and repeat 1. The result is the handle, or 0 when nothing started.
    unsigned Play(const char* id) { return Audio()->Play(SoundId(id), -2, -2, -2, -2, -2); }
};

TEST_F(AudioManagerTest, DeclaredSoundsPlayWithTheirDeclaredSettings)
{
    ASSERT_TRUE(Audio()->IsAudioAvailable());
    const unsigned handle = Play("tone");
    // Handles count up from 1 in a fresh manager; 0 is kept for a failed start.
    ASSERT_EQ(1u, handle);
    EXPECT_TRUE(Audio()->IsSound(handle));
    EXPECT_FLOAT_EQ(80.0f, Audio()->GetVolume(handle));
    EXPECT_EQ(2, Audio()->GetPriority(handle));
    EXPECT_EQ(1, Audio()->GetRepeatCount(handle));
    EXPECT_FLOAT_EQ(1.0f, Audio()->GetSpeed(handle));
    // A handle that was never given out reads as speed 0, which sets it apart from the normal 1.
    EXPECT_FLOAT_EQ(0.0f, Audio()->GetSpeed(999));

    // Values given to Play win over the declared ones.
    const unsigned other = Audio()->Play(SoundId("tone"), 0.5f, 30, 7, 3, 2);
    EXPECT_FLOAT_EQ(30.0f, Audio()->GetVolume(other));
    EXPECT_FLOAT_EQ(0.5f, Audio()->GetBalance(other));
    EXPECT_EQ(7, Audio()->GetPriority(other));
    EXPECT_EQ(3, Audio()->GetRepeatCount(other));
    // Playing at 30 leaves the maximum at the declared 80: the two are separate values.
    EXPECT_FLOAT_EQ(80.0f, Audio()->GetMaxVolume(other));
}

TEST_F(AudioManagerTest, ConcurrencyLimitCountsStopsWhenTheyHappen)
{
    const unsigned first = Play("pair");
    const unsigned second = Play("pair");
    ASSERT_NE(0u, first);
    ASSERT_NE(0u, second);
    // Two running instances fill the limit of 2, so the third start gives 0.
    EXPECT_EQ(0u, Play("pair"));

    // A stop without a fade frees its place at once, with no Update between it and the next Play.
    EXPECT_TRUE(Audio()->Stop(first, 0));
    const unsigned third = Play("pair");
    EXPECT_NE(0u, third);

    // A fading sound still counts until its fade is over. With 500 ms asked for, a start is
    // refused at 0 and at 499 ms and succeeds at 500.
    EXPECT_TRUE(Audio()->Stop(second, 500));
    EXPECT_EQ(0u, Play("pair"));
    Advance(499);
    EXPECT_EQ(0u, Play("pair"));
    Advance(1);
    EXPECT_NE(0u, Play("pair"));
}

TEST_F(AudioManagerTest, PlayDelayHoldsBackTheNextStart)
{
    EXPECT_NE(0u, Play("spaced")); // the first start is never held back
    EXPECT_EQ(0u, Play("spaced"));
    // The wait of 300 ms runs from the last start that succeeded. The refused tries at 0 and 299
    // ms do not begin it again, or the one at 300 would fail too.
    Advance(299);
    EXPECT_EQ(0u, Play("spaced"));
    Advance(1);
    EXPECT_NE(0u, Play("spaced"));
}

TEST_F(AudioManagerTest, FailedStartUsesUpAHandle)
{
    const unsigned first = Play("tone");
    EXPECT_EQ(0u, Play("broken"));  // declared, but no Vorbis stream
    EXPECT_EQ(0u, Play("missing")); // never declared
    EXPECT_EQ(0u, Play("unknown"));
    EXPECT_EQ(0u, Audio()->Play(SoundId(""), -2, -2, -2, -2, -2));
    // Of the four failures just one took a number: "broken" is declared and gets as far as a
    // handle, the other ids name no known sound. With first at 1, "broken" uses up 2 and this
    // start gets 3.
    EXPECT_EQ(first + 2, Play("tone"));
}

// A sound that cannot play says why once, however often it is played; a
// limit no pool can reach is the pool's.
TEST_F(AudioManagerTest, WhatCannotPlayIsToldOnce)
{
    // The capture has to exist before Declare, since loading the table already writes some of the
    // expected lines.
    bwtest::LogCapture log;
    Declare(R"(
  <sound id="crowd" file="sounds/tone.ogg" max_concurrent_sound_play="2147483647"/>
  <sound id="gone" file="sounds/gone.ogg"/>)");
    ASSERT_NE(Audio()->FindType(SoundId("crowd")), nullptr);
    // The huge limit is brought down to the pool's channel count while the table loads, before
    // anything plays.
    EXPECT_EQ(Audio()->FindType(SoundId("crowd"))->GetMaximumConcurrent(),
              bw::sound::COpenALPool::ChannelCount);
    // "broken" comes from the table of SetUp and is still known here: a second load adds to the
    // first. Three rounds show that a repeated failure adds no further line.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0u, Play("broken"));
        EXPECT_EQ(0u, Play("gone"));
    }
    // -1 means a declared sound whose length is not known; an id without a declaration gives 0
    // instead.
    EXPECT_EQ(-1.0, Audio()->GetLength(SoundId("broken")));
    const char* const lines[] = {
        "sounds/broken.ogg: cannot be decoded: \"no Vorbis stream\", silence is used",
        "properties/sounds.xml: sounds/sound[gone]: attribute \"file\" names a missing file: "
        "\"sounds/gone.ogg\", no sound is used",
        "properties/sounds.xml: sounds/sound[crowd]: attribute \"max_concurrent_sound_play\" is out of "
        "range: "
        "\"2147483647\", 64 (the channels that play at once) is used"};
    log.ExpectEachOnce("sound", 2, "", lines);
}

TEST_F(AudioManagerTest, MissingFileLeavesTheSoundUndeclared)
{
    EXPECT_FALSE(Audio()->IsSound(SoundId("missing")));
    // A load checks that the file exists, not what is in it. That is why "broken" stays declared
    // and fails later, when it is played.
    EXPECT_TRUE(Audio()->IsSound(SoundId("broken")));
    EXPECT_EQ(0.0, Audio()->GetLength(SoundId("missing")));
}

TEST_F(AudioManagerTest, LaterDeclarationOfAnIdWins)
{
    // The later entry replaces both the volume and the file: 20 here, and the length of blip.ogg
    // below.
    EXPECT_FLOAT_EQ(20.0f, Audio()->GetVolume(SoundId("twice")));
    const unsigned handle = Play("twice");
    EXPECT_DOUBLE_EQ(100.0, Audio()->GetLength(handle)); // blip.ogg: 4410 frames
}

TEST_F(AudioManagerTest, LengthIsKnownOnceASoundHasStarted)
{
    // Loading does not open the file to measure it. The first start does, and from then on the
    // type knows its 2000 ms, so the order of these calls matters.
    EXPECT_EQ(-1.0, Audio()->GetLength(SoundId("tone")));
    Play("tone");
    EXPECT_DOUBLE_EQ(2000.0, Audio()->GetLength(SoundId("tone")));
}

TEST_F(AudioManagerTest, StoppedSoundLeavesAtTheNextUpdate)
{
    const unsigned handle = Play("tone");
    Audio()->Stop(handle, 0);
    // Stop ends the sound but the handle stays valid until Update clears it away. After that a
    // second Stop finds nothing, and the pool has its channel back.
    EXPECT_TRUE(Audio()->IsSound(handle));
    Audio()->Update();
    EXPECT_FALSE(Audio()->IsSound(handle));
    EXPECT_FALSE(Audio()->Stop(handle, 0));
    EXPECT_EQ(0, bw::sound::GetPool()->CountBusy());
}

TEST_F(AudioManagerTest, PausesNest)
{
    const unsigned a = Play("tone");
    const unsigned b = Play("music");
    Audio()->PauseAll(true);
    Audio()->PauseAll(true);
    Audio()->PauseAll(false);
    // Two pauses less one resume leave a depth of 1, so both sounds still wait.
    EXPECT_TRUE(Sound(a)->IsPaused());
    EXPECT_TRUE(Sound(b)->IsPaused());
    Audio()->PauseAll(false);
    EXPECT_FALSE(Sound(a)->IsPaused());

    // A group pause pauses only what runs, once.
    Audio()->Pause(a, true);
    // Sound a is already paused by its handle, so the group pause passes it over and its depth
    // stays 1 instead of 2. A single group resume is therefore enough to set it going.
    Audio()->Pause(SoundId("sfx"), true);
    EXPECT_EQ(1, Sound(a)->GetPauseDepth());
    EXPECT_FALSE(Sound(b)->IsPaused());
    Audio()->Pause(SoundId("sfx"), false);
    EXPECT_FALSE(Sound(a)->IsPaused());
    EXPECT_FALSE(Audio()->Pause(12345u, true));
}

TEST_F(AudioManagerTest, SoundStartedWhileAudioIsPausedStartsPausedAsDeep)
{
    Audio()->GetTimerGroup()->Pause(true);
    bw::core::CTimeManager::GetInstance()->Pause(true);
    const unsigned handle = Play("tone");
    // One level comes from the timer group and one from the time manager; a new sound takes over
    // both, or the two later resumes would not match its depth.
    EXPECT_EQ(2, Sound(handle)->GetPauseDepth());
    bw::core::CTimeManager::GetInstance()->Pause(false);
    Audio()->GetTimerGroup()->Pause(false);
}

TEST_F(AudioManagerTest, VolumesMultiply)
{
    // A group that was never set counts as 100. Values outside 0 to 100 are brought to the nearer
    // end: 150 becomes 100, and -5 becomes 0.
    EXPECT_FLOAT_EQ(100.0f, Audio()->GetGroupVolume(SoundId("nobody")));
    Audio()->SetGroupVolume(SoundId("loud"), 150);
    EXPECT_FLOAT_EQ(100.0f, Audio()->GetGroupVolume(SoundId("loud")));
    Audio()->SetGlobalVolume(-5);
    EXPECT_FLOAT_EQ(0.0f, Audio()->GetGlobalVolume());

    Audio()->SetGlobalVolume(50);
    Audio()->SetGroupVolume(SoundId("sfx"), 50);
    // The factors are percentages: 100 x 0.5 x 0.5 gives 25. For 33 the product is 8.25 and the
    // whole number 8 comes back. The group "other" was never set, so just the global 50 applies to
    // it.
    EXPECT_EQ(25, Audio()->GetEffectiveVolume(100, 0, SoundId("sfx")));
    EXPECT_EQ(8, Audio()->GetEffectiveVolume(33, 0, SoundId("sfx")));
    EXPECT_EQ(50, Audio()->GetEffectiveVolume(100, 0, SoundId("other")));
}

TEST_F(AudioManagerTest, TypeVolumeChangesLaterPlaysOnly)
{
    const unsigned before = Play("tone");
    EXPECT_TRUE(Audio()->SetVolume(SoundId("tone"), 40, 0, 0));
    EXPECT_FLOAT_EQ(80.0f, Audio()->GetVolume(before));
    EXPECT_FLOAT_EQ(40.0f, Audio()->GetVolume(Play("tone")));

    // A fade on the type is carried out by every later instance, never by the type.
    EXPECT_TRUE(Audio()->SetVolume(SoundId("tone"), 0, 1000, 0));
    const unsigned after = Play("tone");
    Advance(500);
    // The new instance starts at the type's 40 and heads for 0 over 1000 ms, so at 500 ms it is at
    // 20. The type itself still reads 40.
    EXPECT_NEAR(20.0f, Audio()->GetVolume(after), 0.01f);
    EXPECT_FLOAT_EQ(40.0f, Audio()->GetVolume(SoundId("tone")));
    EXPECT_FALSE(Audio()->SetVolume(SoundId("nothing"), 1, 0, 0));
}

TEST_F(AudioManagerTest, StopGroupLeavesOtherGroupsPlaying)
{
    const unsigned sfx = Play("tone");
    const unsigned music = Play("music");
    Audio()->StopGroup(SoundId("sfx"), 200);
    Advance(200);
    // The update within Advance carries the fade to its end; this further one lets the stopped
    // sound leave.
    Audio()->Update();
    EXPECT_FALSE(Audio()->IsSound(sfx));
    EXPECT_TRUE(Audio()->IsSound(music));
    // The fade to silence worked on the instance alone, so later plays of "tone" still start at
    // 80.
    EXPECT_FLOAT_EQ(80.0f, Audio()->GetVolume(SoundId("tone")));
}

TEST_F(AudioManagerTest, StopByIdStopsEveryInstance)
{
    const unsigned a = Play("tone");
    const unsigned b = Play("tone");
    const unsigned c = Play("music");
    EXPECT_TRUE(Audio()->Stop(SoundId("tone"), 0));
    // An id that was never declared gives false, unlike a known one.
    EXPECT_FALSE(Audio()->Stop(SoundId("unknown"), 0));
    Audio()->Update();
    EXPECT_FALSE(Audio()->IsSound(a));
    EXPECT_FALSE(Audio()->IsSound(b));
    EXPECT_TRUE(Audio()->IsSound(c));
}
// NaN and infinities from a script or a table never reach a fade, an int
// conversion or OpenAL.
TEST_F(AudioManagerTest, NumbersThatAreNotFiniteAreRefusedAtTheDoor)
{
    const float nan = std::nanf(""), inf = INFINITY;
    // A balance or volume that is NaN counts as not given: the sound starts all the same, with
    // volume 80 and balance 0.
    const unsigned declared = Audio()->Play(SoundId("tone"), nan, nan, -2, -2, inf);
    ASSERT_NE(0u, declared);
    EXPECT_FLOAT_EQ(80.0f, Audio()->GetVolume(declared));
    EXPECT_FLOAT_EQ(0.0f, Audio()->GetBalance(declared));

    const unsigned handle = Play("tone");
    // Each row has one bad number among good ones, so a failure points to the check for that
    // argument. The volumes read after each refusal show that nothing was changed on the way.
    const struct
    {
        const char* what;
        float volume, time, delay;
    } refused[] = {
        {"volume", nan, 0, 0}, {"volume", -inf, 0, 0}, {"time", 50, nan, 0}, {"delay", 50, 0, inf}};
    for (const auto& c : refused)
    {
        EXPECT_FALSE(Audio()->SetVolume(handle, c.volume, c.time, c.delay)) << c.what;
        EXPECT_FALSE(Audio()->SetVolume(SoundId("tone"), c.volume, c.time, c.delay)) << c.what;
        EXPECT_FLOAT_EQ(80.0f, Audio()->GetVolume(handle)) << c.what;
        EXPECT_FLOAT_EQ(80.0f, Audio()->GetVolume(SoundId("tone"))) << c.what;
    }
    EXPECT_FALSE(Audio()->SetPosition(handle, std::nan("")));
    Audio()->SetGlobalVolume(nan);
    EXPECT_FLOAT_EQ(100.0f, Audio()->GetGlobalVolume());
    Audio()->SetGroupVolume(SoundId("sfx"), nan);
    EXPECT_FLOAT_EQ(100.0f, Audio()->GetGroupVolume(SoundId("sfx")));
    // Here there is no older value to keep, so NaN gives silence rather than an undefined
    // conversion to int.
    EXPECT_EQ(0, Audio()->GetEffectiveVolume(nan, 0, SoundId("sfx")));

    // A fade time that is not a number is no fade: the sound stops now.
    EXPECT_TRUE(Audio()->Stop(handle, nan));
    Audio()->Update();
    Audio()->Update();
    EXPECT_FALSE(Audio()->IsSound(handle));
    EXPECT_TRUE(Audio()->IsSound(declared));
}

TEST_F(AudioManagerTest, StatisticsFileEveryFiveSecondsFromDebugLevelThree)
{
    double now = 1000.0;
    Audio()->SetClock([&now] { return now; });
    Audio()->SetDebugLevelQuery([] { return 3u; });
    Play("tone");
    Play("tone");
    Play("music");
    // Searching backwards from position 0 can match only at the front of the name, so this tests
    // for the prefix. The working folder belongs to this test, so files of other tests are not
    // counted.
    auto files = []
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            if (entry.path().filename().string().rfind("sound_stat_", 0) == 0)
                found.push_back(entry.path().string());
        return found;
    };
    // With the start at 1000, the update at 6000 is exactly five seconds later and writes nothing;
    // the one at 6001 writes the file.
    Audio()->Update(); // starts the statistics clock
    now += 5000.0;
    Audio()->Update();
    EXPECT_TRUE(files().empty()); // not more than five seconds yet
    now += 1.0;
    Audio()->Update();
    ASSERT_EQ(1u, files().size());
    // One line per sound id with its number of plays, the names padded on the left to line up.
    EXPECT_EQ("               music 1\n                tone 2\n", bwtest::ReadFile(files()[0]));
    // The clock refers to the local variable now, so it must not stay in the manager once the test
    // has returned.
    Audio()->SetDebugLevelQuery(nullptr);
    Audio()->SetClock(nullptr);
}
} // namespace
