/*
 * Checks how background sounds start, pause, loop, change volume and leave the list, by reading
 * both the object's state and the audio that comes out. The fixture drives a hand-set clock, so
 * delays are exact and nothing waits in real time. A test inserts a sound with a first delay, a
 * pause range and a loop flag, ties it to scenes by volume factors, names the current scene
 * through UpdateSoundsVolume, then ticks. State is read after a tick, since delays, pauses and
 * removals move on in Update.
 */
#include "game/ambient.h"

#include "core/random.h"
#include "core/timemanager.h"
#include "tests/core/logcapture.h"
#include "tests/sound/audiofixture.h"

#include <gtest/gtest.h>

namespace
{
using bw::Identifier;
using game::CBackgroundSounds;

class BackgroundSoundsTest : public soundtest::AudioTest
{
protected:
    void SetUp() override
    {
        bw::core::CAudioManager::DestroyInstance();
        AudioTest::SetUp();
        Declare(R"(
  <sound id="birds" file="sounds/blip.ogg" volume="50"/>
  <sound id="wind" file="sounds/tone.ogg"/>
  <sound id="broken" file="sounds/broken.ogg"/>)");
        // The pauses are drawn from a shared generator, so it is reseeded here to keep the
        // expected numbers independent of which tests ran before.
        bw::core::SetRandomSeed(bw::core::InitialRandomSeed);
        m_Sounds.reset(new CBackgroundSounds(m_Time));
        m_Sounds->Init();
    }
    void TearDown() override
    {
        // The sounds go while the audio set up by the base fixture is still there.
        m_Sounds.reset();
        AudioTest::TearDown();
    }
    // Update comes before the audio runs. A countdown that ends in this tick is therefore heard
    // within it, while a sound that ends during RunFor is noticed only by the next Tick.
    void Tick(int ms)
    {
        m_Now += ms;
        m_Time.Update();
        m_Sounds->Update();
        RunFor(ms);
    }
    // Whether the output of the last ms was above the dither.
    bool Heard(int ms)
    {
        // Take returns what has gathered since the last Take, so callers drop older output first
        // when they expect silence or a new start.
        Tick(ms);
        const soundtest::WaveData wave = m_Output.Take();
        return soundtest::Peak(wave, 0, 0, wave.Frames()) > 500;
    }

    // The clock's lambda reads m_Now, and the sounds are built on m_Time, so the order of these
    // three members matters.
    double m_Now = 0;
    bw::core::CTimeManager m_Time{[this] { return m_Now; }};
    std::unique_ptr<CBackgroundSounds> m_Sounds;
};

TEST_F(BackgroundSoundsTest, ASoundWithoutDelaysPlaysWhenTheSceneStartsItAndGoesWhenItEnds)
{
    const int slot = m_Sounds->InsertSound(Identifier("birds"), -1, -1, -1, false);
    ASSERT_EQ(slot, 0);
    m_Sounds->AddSceneInfoToSound(slot, Identifier("garden"), 0.5f);
    EXPECT_EQ(m_Sounds->GetHandle(slot), 0u);
    m_Sounds->UpdateSoundsVolume(Identifier("garden"));
    const unsigned handle = m_Sounds->GetHandle(slot);
    ASSERT_NE(handle, 0u);
    // Declared 50 × factor 0.5.
    EXPECT_FLOAT_EQ(Audio()->GetVolume(handle), 25.0f);
    Tick(50);
    EXPECT_EQ(m_Sounds->GetCount(), 1);
    // The 100 ms blip has played 50 ms and ends inside this tick; the following short tick lets
    // Update see that and remove it.
    Tick(100);
    Tick(10);
    EXPECT_EQ(m_Sounds->GetCount(), 0);
}

TEST_F(BackgroundSoundsTest, AScenesFactorsSilenceAndRestartTheSounds)
{
    const int wind = m_Sounds->InsertSound(Identifier("wind"), -1, 0, 100, true);
    m_Sounds->AddSceneInfoToSound(wind, Identifier("hall"), 1.0f);
    m_Sounds->AddSceneInfoToSound(wind, Identifier("garden"), 0.2f);
    m_Sounds->AddSceneInfoToSound(wind, Identifier("hall"), 0.0f); // the first entry counts
    m_Sounds->UpdateSoundsVolume(Identifier("hall"));
    EXPECT_TRUE(Heard(100));
    const unsigned first = m_Sounds->GetHandle(wind);
    m_Sounds->UpdateSoundsVolume(Identifier("garden"));
    EXPECT_EQ(m_Sounds->GetHandle(wind), first);
    // No volume is declared for this sound, so factor 0.2 giving 20 shows a default of 100.
    EXPECT_FLOAT_EQ(Audio()->GetVolume(first), 20.0f);
    // A scene without an entry silences it.
    m_Sounds->UpdateSoundsVolume(Identifier("cellar"));
    EXPECT_TRUE(m_Sounds->IsSilent(wind));
    Tick(20);
    m_Output.Take();
    EXPECT_FALSE(Heard(100));
    // Back in a scene with a factor: it plays again.
    m_Sounds->UpdateSoundsVolume(Identifier("hall"));
    EXPECT_FALSE(m_Sounds->IsSilent(wind));
    EXPECT_NE(m_Sounds->GetHandle(wind), first);
    EXPECT_TRUE(Heard(100));
}

TEST_F(BackgroundSoundsTest, ASoundReturnsAfterItsFirstDelayAndEachPause)
{
    // The first pause drawn from the shared generator's start is about
    // 1000.12 ms of [1000, 5000]: here [300, 300] gives 300 ms.
    const int birds = m_Sounds->InsertSound(Identifier("birds"), 200, 300, 300, false);
    m_Sounds->AddSceneInfoToSound(birds, Identifier("garden"), 2.0f);
    m_Sounds->UpdateSoundsVolume(Identifier("garden"));
    EXPECT_EQ(m_Sounds->GetHandle(birds), 0u);
    EXPECT_FALSE(Heard(190));
    Tick(10); // the countdown runs out: the blip (100 ms) starts
    EXPECT_NE(m_Sounds->GetHandle(birds), 0u);
    m_Output.Take();
    EXPECT_TRUE(Heard(90));
    Tick(20); // the blip ends
    Tick(10); // the pause starts
    // The pause is set in the last tick without losing that tick's 10 ms. After 250 ms more, 50
    // are left, so the 60 ms tick restarts the blip and leaves its last 40 ms to be heard.
    EXPECT_FLOAT_EQ(m_Sounds->GetCountdown(birds), 300.0f);
    m_Output.Take();
    EXPECT_FALSE(Heard(250));
    Tick(60);
    m_Output.Take();
    EXPECT_TRUE(Heard(60));
    EXPECT_EQ(m_Sounds->GetCount(), 1);
}

TEST_F(BackgroundSoundsTest, TheFirstRandomPauseOfTheSharedGenerator)
{
    const int birds = m_Sounds->InsertSound(Identifier("birds"), -1, 1000, 5000, false);
    m_Sounds->AddSceneInfoToSound(birds, Identifier("garden"), 1.0f);
    Tick(10);
    EXPECT_NEAR(m_Sounds->GetCountdown(birds), 1000.12f, 0.01f);
}

TEST_F(BackgroundSoundsTest, StoppedOrEndedSoundsLeaveAndTheOthersMoveDown)
{
    bwtest::LogCapture log;
    // Even slots hold birds and odd ones wind. The 5000 ms delay keeps them waiting, so only Stop
    // can remove any.
    for (int i = 0; i < CBackgroundSounds::MaxSounds; ++i)
        ASSERT_EQ(m_Sounds->InsertSound(Identifier(i % 2 ? "wind" : "birds"), 5000, 0, 100, false), i);
    EXPECT_EQ(m_Sounds->InsertSound(Identifier("wind"), 0, 0, 100, false), -1);
    EXPECT_TRUE(log.HasLine("game", 2, "No room for the ambient sound \"wind\""));
    // Out-of-range slots are ignored.
    m_Sounds->AddSceneInfoToSound(60, Identifier("hall"), 1.0f);
    // -1 is also what InsertSound returns when full, so its result can be passed on unchecked.
    m_Sounds->AddSceneInfoToSound(-1, Identifier("hall"), 1.0f);
    m_Sounds->ReplaySound(60);
    m_Sounds->Stop(Identifier("wind"));
    Tick(10);
    EXPECT_EQ(m_Sounds->GetCount(), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(std::string(m_Sounds->GetSound(i).c_str()), "birds");
}

TEST_F(BackgroundSoundsTest, ARefusedSoundIsReportedAndTriedAgain)
{
    bwtest::LogCapture log;
    const int slot = m_Sounds->InsertSound(Identifier("broken"), -1, 100, 200, false);
    m_Sounds->AddSceneInfoToSound(slot, Identifier("hall"), 1.0f);
    m_Sounds->UpdateSoundsVolume(Identifier("hall"));
    EXPECT_EQ(m_Sounds->GetHandle(slot), 0u);
    EXPECT_TRUE(log.HasLine("game", 2, "broken"));
    Tick(10);
    EXPECT_EQ(m_Sounds->GetCount(), 1);
    // The failed start leaves the sound in its slot with a new pause from [100, 200].
    EXPECT_GT(m_Sounds->GetCountdown(slot), 99.0f);
}

TEST_F(BackgroundSoundsTest, ALoopingSoundPlaysOnPastItsLengthUntilItsSceneIsLeft)
{
    // The blip lasts 100 ms; looped, it is heard in every 50 ms after its
    // first delay, for four times its length.
    const int birds = m_Sounds->InsertSound(Identifier("birds"), 100, -1, -1, true);
    m_Sounds->AddSceneInfoToSound(birds, Identifier("garden"), 2.0f);
    m_Sounds->UpdateSoundsVolume(Identifier("garden"));
    EXPECT_FALSE(Heard(90));
    Tick(10);
    m_Output.Take();
    for (int window = 0; window < 8; ++window)
    {
        SCOPED_TRACE(window);
        EXPECT_TRUE(Heard(50));
    }
    EXPECT_EQ(m_Sounds->GetCount(), 1);
    // This scene has no entry for the sound, which silences it but keeps its slot.
    m_Sounds->UpdateSoundsVolume(Identifier("hall"));
    Tick(20);
    m_Output.Take();
    EXPECT_FALSE(Heard(200));
    EXPECT_EQ(m_Sounds->GetCount(), 1);
}
} // namespace
