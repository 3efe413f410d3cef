/*
 * Checks CTrackManager from its XML configuration through to the sound output. The first fixture
 * owns a clock that moves only by hand, and its Tick() passes each step on in a fixed order. Tests
 * typically configure the groups, call InitTracks(), choose an active group and then tick, reading
 * back queues, fade factors and group volumes. A second fixture gives two groups tones of
 * different pitch and measures the recorded output, so a cross-fade is also checked by what is
 * heard.
 */
#include "game/music.h"

#include "core/settings.h"
#include "core/timemanager.h"
#include "tests/core/logcapture.h"
#include "tests/sound/audiofixture.h"
#include "tests/sound/soundfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using bw::Identifier;
using game::CTrackManager;

// Tests address groups by position: calm is 0, action 1, menu 2, and g6 comes sixth, one beyond
// the limit of five. The pc tracks are never declared as sounds. The item element in action serves
// as a track too: TheFadeInIsHeard hears its sound.
const char* const Tracks = R"(<?xml version="1.0"?><Constants>
<tracks_options>
  <track_group id="calm">
    <track track="c0" pre_track="pc0" type="quiet"/>
    <track track="c1" pre_track="pc1" type="quiet"/>
    <track track="c2" pre_track="pc2" type="loud"/>
  </track_group>
  <track_group id="action">
    <item track="long" pre_track="" type="x"/>
  </track_group>
  <track_group id="menu" loop_track="long"/>
  <track_group id="g4"/>
  <track_group id="g5"/>
  <track_group id="g6"/>
</tracks_options></Constants>)";

class TrackManagerTest : public soundtest::AudioTest
{
protected:
    void SetUp() override
    {
        bw::core::CAudioManager::DestroyInstance();
        AudioTest::SetUp();
        // Each group_template repeats the id of a track group: that is the name under which
        // GroupVolume() reads the volume a fade has set.
        Declare(R"(
  <sound id="c0" file="sounds/blip.ogg" group_template="calm"/>
  <sound id="c1" file="sounds/blip.ogg" group_template="calm"/>
  <sound id="c2" file="sounds/blip.ogg" group_template="calm"/>
  <sound id="long" file="sounds/tone.ogg" group_template="action"/>)");
        m_Tracks.reset(new CTrackManager(m_Time));
    }
    void TearDown() override
    {
        m_Tracks.reset();
        AudioTest::TearDown();
    }
    void Configure(const char* xml)
    {
        // New settings every time: a second Configure() in a test replaces the first instead of
        // merging with it.
        m_Settings.reset(new bw::core::CSettings);
        ASSERT_TRUE(m_Settings->MergeXml(xml, std::strlen(xml), "constants"));
        m_Tracks->LoadTracksOptions(m_Settings->GetChild("Constants"));
    }
    // The game's tick: time, the music, then the sound output.
    void Tick(int ms)
    {
        // m_Time reads m_Now through its lambda, so no time passes between ticks. The output runs
        // last: a volume set by Update() is heard in the same tick, but a sound that ends in
        // RunFor() can be noticed by Update() no sooner than the next tick.
        m_Now += ms;
        m_Time.Update();
        m_Tracks->Update();
        RunFor(ms);
    }
    float GroupVolume(const char* group) const { return Audio()->GetGroupVolume(Identifier(group)); }
    std::vector<std::string> Queue(int group) const
    {
        std::vector<std::string> sounds;
        for (const Identifier& sound : m_Tracks->GetQueue(group))
            sounds.push_back(sound.c_str());
        return sounds;
    }

    // The order of these members matters: the clock's lambda reads m_Now and the track manager is
    // built on m_Time, so each is declared after what it uses and destroyed before it.
    double m_Now = 0;
    bw::core::CTimeManager m_Time{[this] { return m_Now; }};
    std::unique_ptr<bw::core::CSettings> m_Settings;
    std::unique_ptr<CTrackManager> m_Tracks;
};

TEST_F(TrackManagerTest, TheConfigurationKeepsFiveGroupsAndTheDefaultFade)
{
    Configure(Tracks);
    EXPECT_EQ(m_Tracks->GetGroupCount(), 5);
    EXPECT_FLOAT_EQ(m_Tracks->GetFadeTime(), 1000.0f);
    // The sixth group is no group.
    m_Tracks->InitTracks();
    // Had the request reached one of the five groups, its factor would read 0.01 after 10 ms of a
    // 1000 ms fade.
    m_Tracks->SetActiveGroup(Identifier("g6"));
    Tick(10);
    for (int g = 0; g < 5; ++g)
        EXPECT_FLOAT_EQ(m_Tracks->GetFadeFactor(g), 0.0f);
    Configure(R"(<?xml version="1.0"?><Constants><tracks_options fade_time="250"/></Constants>)");
    EXPECT_FLOAT_EQ(m_Tracks->GetFadeTime(), 250.0f);
    EXPECT_EQ(m_Tracks->GetGroupCount(), 0);
}

// What would play nothing, and what is beyond the limits, is told with its
// element and attribute.
TEST_F(TrackManagerTest, ATrackThatNamesNoSoundIsTold)
{
    bwtest::LogCapture log;
    std::string many;
    // One track more than a group may hold. The eleventh has i = 10, and 10 % 3 = 1 makes it "c1",
    // the name the log line must give.
    for (int i = 0; i < 11; ++i)
        many += "<track track=\"c" + std::to_string(i % 3) + "\"/>";
    Configure((R"(<?xml version="1.0"?><Constants><tracks_options>
  <track_group id="menu" loop_track="calm"/>
  <track_group id="calm"><track track="c0" pre_track="nothing" type="quiet"/></track_group>
  <track_group id="lost" loop_track="no_such_sound"/>
  <track_group id="full">)" +
               many + R"(</track_group>
  <track_group id="fine" loop_track="long"/>
  <track_group id="sixth"/>
</tracks_options></Constants>)")
                  .c_str());
    EXPECT_EQ(m_Tracks->GetGroupCount(), 5);
    const char* const lines[] = {
        "Constants/tracks_options/track_group[menu]: attribute \"loop_track\" names a track group, not a "
        "sound: "
        "\"calm\", no sound is used",
        "Constants/tracks_options/track_group[calm]/track: attribute \"pre_track\" names no declared sound: "
        "\"nothing\", no sound is used",
        "Constants/tracks_options/track_group[lost]: attribute \"loop_track\" names no declared sound: "
        "\"no_such_sound\", no sound is used",
        "Constants/tracks_options/track_group[full]/track: is ignored, there are at most 10 tracks in a "
        "group: "
        "\"c1\"",
        "Constants/tracks_options/track_group[sixth]: is ignored, there are at most 5 track groups: "
        "\"sixth\""};
    log.ExpectEachOnce("game", 2, "constants: ", lines);
    EXPECT_EQ(log.Text().find("\"long\""), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find("\"c0\""), std::string::npos) << log.Text();
}

TEST_F(TrackManagerTest, APreTrackPlaysOnlyWhenTheKindOfMusicChanges)
{
    Configure(Tracks);
    m_Tracks->InitTracks();
    // c0 has nothing before it, so pc0 is left out; c1 is "quiet" like c0, so pc1 is too; c2 is
    // "loud", so pc2 goes in ahead of it.
    EXPECT_EQ(Queue(0), (std::vector<std::string>{"c0", "c1", "pc2", "c2"}));
    // A loop group keeps no queue and is never restarted.
    EXPECT_TRUE(Queue(2).empty());
    m_Tracks->ReplayGroup(Identifier("menu"));
    Tick(10);
    EXPECT_TRUE(Queue(2).empty());
    // Every group is silent until one is made active.
    EXPECT_FLOAT_EQ(GroupVolume("calm"), 0.0f);
    EXPECT_FLOAT_EQ(GroupVolume("action"), 0.0f);
}

TEST_F(TrackManagerTest, TheQueuePlaysInOrderAndRefillsAtRandom)
{
    Configure(Tracks);
    m_Tracks->InitTracks();
    Tick(10);
    // c0 plays (100 ms); the others wait.
    EXPECT_TRUE(Audio()->IsSound(Identifier("c0")));
    // The sound that plays stays at the front of its queue until it ends, so all four are still
    // there.
    EXPECT_EQ(Queue(0).size(), 4u);
    Tick(100);
    Tick(10);
    EXPECT_EQ(Queue(0), (std::vector<std::string>{"c1", "pc2", "c2"}));
    EXPECT_TRUE(Audio()->IsSound(Identifier("c1")));
    // "pc2" is not declared: refused, it waits in the queue instead of ending
    // at once, so the group is not restarted tick after tick.
    Tick(110);
    Tick(10);
    // Half a second of ticks moves nothing on: pc2 stays in front and c2 stays behind it.
    for (int i = 0; i < 5; ++i)
        Tick(100);
    EXPECT_EQ(Queue(0).front(), "pc2");
    EXPECT_EQ(Queue(0).size(), 2u);
}

TEST_F(TrackManagerTest, AGroupWhoseOnlyTrackEndsQueuesItAgain)
{
    Configure(R"(<?xml version="1.0"?><Constants><tracks_options>
  <track_group id="calm"><track track="c0" pre_track="pc0" type="quiet"/></track_group>
</tracks_options></Constants>)");
    m_Tracks->InitTracks();
    Tick(10);
    EXPECT_TRUE(Audio()->IsSound(Identifier("c0")));
    // c0 has 90 ms left and ends within this tick, after its Update(), so the next tick is the
    // first that can play it again. pc0 is not queued, as the kind of music stays the same.
    Tick(120);
    EXPECT_EQ(Queue(0), std::vector<std::string>{"c0"});
    Tick(10);
    EXPECT_TRUE(Audio()->IsSound(Identifier("c0")));
}

TEST_F(TrackManagerTest, CrossFadesMoveTheGroupVolumesLinearlyAndTurnBackWithoutAJump)
{
    Configure(Tracks);
    m_Tracks->InitTracks();
    m_Tracks->SetVolume(80);
    m_Tracks->SetActiveGroup(Identifier("calm"));
    // 250 of 1000 ms gives a factor of 0.25, and 0.25 of the volume 80 gives 20. No group counts
    // as active until the fade is over, hence the -1.
    Tick(250);
    EXPECT_NEAR(m_Tracks->GetFadeFactor(0), 0.25f, 1e-4);
    EXPECT_NEAR(GroupVolume("calm"), 20.0f, 1e-3);
    EXPECT_EQ(m_Tracks->GetActiveGroup(), -1);
    // One millisecond past the end of the fade (250 + 751 = 1001), so rounding cannot leave it
    // just short.
    Tick(751);
    EXPECT_FLOAT_EQ(m_Tracks->GetFadeFactor(0), 1.0f);
    EXPECT_EQ(m_Tracks->GetActiveGroup(), 0);
    // The active group again: nothing.
    m_Tracks->SetActiveGroup(Identifier("calm"));
    EXPECT_EQ(m_Tracks->GetActiveGroup(), 0);

    m_Tracks->SetActiveGroup(Identifier("action"));
    EXPECT_EQ(m_Tracks->GetActiveGroup(), -1);
    Tick(300);
    EXPECT_NEAR(m_Tracks->GetFadeFactor(0), 0.7f, 1e-4);
    EXPECT_NEAR(m_Tracks->GetFadeFactor(1), 0.3f, 1e-4);
    // Back to calm before the fade ends: both turn where they are.
    m_Tracks->SetActiveGroup(Identifier("calm"));
    // An update with no time passed shows the turn alone: a fade started afresh from its ends
    // would read 0 and 1 here.
    Tick(0);
    EXPECT_NEAR(m_Tracks->GetFadeFactor(0), 0.7f, 1e-4);
    EXPECT_NEAR(m_Tracks->GetFadeFactor(1), 0.3f, 1e-4);
    Tick(100);
    EXPECT_NEAR(m_Tracks->GetFadeFactor(0), 0.8f, 1e-4);
    EXPECT_NEAR(m_Tracks->GetFadeFactor(1), 0.2f, 1e-4);
    Tick(201);
    EXPECT_FLOAT_EQ(m_Tracks->GetFadeFactor(0), 1.0f);
    EXPECT_FLOAT_EQ(m_Tracks->GetFadeFactor(1), 0.0f);
    EXPECT_EQ(m_Tracks->GetActiveGroup(), 0);
    EXPECT_NEAR(GroupVolume("action"), 0.0f, 1e-3);
    EXPECT_NEAR(GroupVolume("calm"), 80.0f, 1e-3);
}

TEST_F(TrackManagerTest, AFadeTimeBelowNothingOrNoNumberTakesNoTime)
{
    for (const char* text : {"-500", "nan", "inf"})
    {
        SCOPED_TRACE(text);
        bwtest::LogCapture log;
        Configure((std::string(R"(<?xml version="1.0"?><Constants><tracks_options fade_time=")") + text +
                   R"(">
  <track_group id="calm"><track track="c0" type="quiet"/></track_group>
  <track_group id="action"><track track="long" type="x"/></track_group>
</tracks_options></Constants>)")
                      .c_str());
        EXPECT_FLOAT_EQ(m_Tracks->GetFadeTime(), 0.0f);
        // Only "-500" is a number, and so out of range; the other two are refused as no number.
        // All three give a fade time of 0.
        const std::string problem = text[0] == '-' ? "is out of range" : "is not a number";
        EXPECT_TRUE(log.HasLine("game", 2,
                                "constants: Constants/tracks_options: attribute \"fade_time\" " + problem +
                                    ": \"" + text + "\", 0 is used"))
            << log.Text();
        m_Tracks->InitTracks();
        m_Tracks->SetActiveGroup(Identifier("calm"));
        // With a fade time of 0, a factor worked out as elapsed time over fade time would divide
        // by zero. The checks below want 0 or 1, and a NaN would fail them.
        Tick(10);
        Tick(10);
        EXPECT_FLOAT_EQ(m_Tracks->GetFadeFactor(0), 1.0f);
        EXPECT_EQ(m_Tracks->GetActiveGroup(), 0);
        m_Tracks->SetActiveGroup(Identifier("action"));
        Tick(10);
        Tick(10);
        EXPECT_FLOAT_EQ(m_Tracks->GetFadeFactor(0), 0.0f);
        EXPECT_FLOAT_EQ(m_Tracks->GetFadeFactor(1), 1.0f);
        EXPECT_EQ(m_Tracks->GetActiveGroup(), 1);
        EXPECT_NEAR(GroupVolume("action"), 100.0f, 1e-3);
    }
}

TEST_F(TrackManagerTest, TheFadeInIsHeard)
{
    Configure(Tracks);
    m_Tracks->InitTracks();
    Tick(10);
    m_Output.Take();
    m_Tracks->SetActiveGroup(Identifier("action"));
    Tick(100);
    const soundtest::WaveData start = m_Output.Take();
    Tick(800);
    m_Output.Take();
    Tick(200);
    const soundtest::WaveData end = m_Output.Take();
    // Tick() moves the clock before it runs the output, so start was recorded at 100 ms, a factor
    // of 0.1, and end at 1100 ms, past the 1000 ms fade.
    const int quiet = soundtest::Peak(start, 0, 0, start.Frames());
    const int loud = soundtest::Peak(end, 0, 0, end.Frames());
    EXPECT_LT(quiet, loud / 2);
    // A tone of half the full scale peaks at 0.5 * 32768 = 16384; nine tenths of that is about
    // 14746.
    EXPECT_GT(loud, 0.9 * 0.5 * 32768);
}

// Two groups of distinct tones: the output tells how loud each one is.
class TrackCrossFadeTest : public TrackManagerTest
{
protected:
    // The pitches lie 810 Hz apart, while a 100 ms record can tell tones about 10 Hz apart, so one
    // hardly shows in the other's level.
    static constexpr double LowHz = 440;
    static constexpr double HighHz = 1250;

    void SetUp() override
    {
        TrackManagerTest::SetUp();
        // Three seconds each: the cross-fade test plays for 2420 ms in all, so neither tone runs
        // out before it is done.
        soundtest::WriteOgg("sounds/low.ogg", bwtools::SineTone(2, 44100, 44100 * 3, LowHz, 0.5));
        soundtest::WriteOgg("sounds/high.ogg", bwtools::SineTone(2, 44100, 44100 * 3, HighHz, 0.5));
        Declare(R"(
  <sound id="low" file="sounds/low.ogg" group_template="low"/>
  <sound id="high" file="sounds/high.ogg" group_template="high"/>)");
        Configure(R"(<?xml version="1.0"?><Constants><tracks_options fade_time="1000">
  <track_group id="low"><track track="low" type="t"/></track_group>
  <track_group id="high"><track track="high" type="t"/></track_group>
</tracks_options></Constants>)");
    }
    // The game's ticks, 10 ms apart, for ms.
    void Play(int ms)
    {
        for (int done = 0; done < ms; done += 10)
            Tick(10);
    }
    // Amplitude of one tone on the left channel, as a share of the full
    // tone's (Goertzel over the whole record).
    static double Level(const soundtest::WaveData& wave, double hz)
    {
        const double w = 2 * 3.14159265358979 * hz / soundtest::LoopbackOutput::Rate;
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < wave.Frames(); ++i)
        {
            // Samples are scaled to -1..1; s1 and s2 carry the last two states of the recurrence,
            // a resonator tuned to hz.
            const double s0 = wave.At(i, 0) / 32768.0 + 2 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
        // A steady sine of amplitude A gives sqrt(power) = A * N / 2 over N frames, so doubling
        // and dividing by N gives A back; dividing by 0.5, the amplitude written to the files,
        // makes the full tone 1.0. The record must not be empty.
        return 2 * std::sqrt(power) / static_cast<double>(wave.Frames()) / 0.5;
    }
    // The levels of both tones over the next ms.
    std::pair<double, double> Listen(int ms)
    {
        m_Output.Take();
        Play(ms);
        const soundtest::WaveData wave = m_Output.Take();
        return {Level(wave, LowHz), Level(wave, HighHz)};
    }
};

TEST_F(TrackCrossFadeTest, OneGroupFadesOutWhileTheOtherFadesInOverTheFadeTime)
{
    m_Tracks->InitTracks();
    m_Tracks->SetActiveGroup(Identifier("low"));
    Play(1100);
    ASSERT_EQ(m_Tracks->GetActiveGroup(), 0);
    const auto before = Listen(100);
    EXPECT_GT(before.first, 0.9);
    EXPECT_LT(before.second, 0.02);

    m_Tracks->SetActiveGroup(Identifier("high"));
    // Quarter by quarter of the fade, each tone at its average factor.
    const struct
    {
        double low, high;
    } quarters[] = {{0.875, 0.125}, {0.625, 0.375}, {0.375, 0.625}, {0.125, 0.875}};
    for (const auto& expected : quarters)
    {
        // Over a linear fade the level measured is the average: the first quarter takes low from 1
        // to 0.75, so 0.875 is expected, and high from 0 to 0.25, so 0.125.
        const auto heard = Listen(250);
        SCOPED_TRACE(::testing::Message() << "expected " << expected.low << " / " << expected.high);
        EXPECT_NEAR(heard.first, expected.low, 0.08);
        EXPECT_NEAR(heard.second, expected.high, 0.08);
    }
    // The four quarters use up the 1000 ms exactly; these two ticks take the fade past its end.
    Play(20);
    EXPECT_EQ(m_Tracks->GetActiveGroup(), 1);
    const auto after = Listen(200);
    EXPECT_LT(after.first, 0.02);
    EXPECT_GT(after.second, 0.9);
}

TEST_F(TrackCrossFadeTest, InitialisingAgainRestartsALoopTrackInsteadOfAddingASecond)
{
    Declare(R"(
  <sound id="low" file="sounds/low.ogg" group_template="menu" repeat="-1"/>)");
    Configure(R"(<?xml version="1.0"?><Constants><tracks_options fade_time="100">
  <track_group id="menu" loop_track="low"/>
</tracks_options></Constants>)");
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        m_Tracks->InitTracks();
        m_Tracks->SetActiveGroup(Identifier("menu"));
        Play(200);
        // Play(200) is past the 100 ms fade, so one voice reads 1.0; copies left over from earlier
        // rounds could add up to more.
        EXPECT_NEAR(Listen(100).first, 1.0, 0.08);
    }
}
} // namespace
