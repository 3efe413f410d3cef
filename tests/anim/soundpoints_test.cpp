#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "anim/clipsounds.h"
#include "core/messagebox.h"
#include "core/timemanager.h"
#include "sound/audiomanager.h"
#include "sound/sound.h"
#include "sound/sounddeclarations.h"
#include "tests/anim/animtest.h"
#include "tests/anim/probeobject.h"
#include "tools/soundgen/oggencoder.h"

using namespace bw::misc::anim;
using animtest::CPathList;
using animtest::CProbeObject;

namespace
{
// Sounds told apart by their declared volumes: "a" 11, "b" 22, "c" 33 and
// "tiny" 44; "b" lasts 100 ms, "tiny" half a millisecond, the others 2 s.
const char* const kSounds = "<sound id=\"a\" file=\"sounds/long.ogg\" volume=\"11\"/>"
                            "<sound id=\"b\" file=\"sounds/blip.ogg\" volume=\"22\"/>"
                            "<sound id=\"c\" file=\"sounds/long.ogg\" volume=\"33\"/>"
                            "<sound id=\"tiny\" file=\"sounds/tiny.ogg\" volume=\"44\"/>";

// Key points at 0, 400 and 800 ms starting "a", "b" and "c".
const char* const kClip =
    "<Clip id=\"s\"><image id=\"o\">"
    "<kp t=\"0\" itpl=\"true\"/><kp t=\"400\" itpl=\"true\"/><kp t=\"800\"/>"
    "<sd k=\"0\" id=\"a\"/><sd k=\"400\" id=\"b\"/><sd k=\"800\" id=\"c\"/><sd k=\"800\" id=\"a\"/>"
    "</image>"
    "<image id=\"each state\"><kp t=\"0\"/><sd k=\"-1\" id=\"\"/><sd k=\"-1\" id=\"c\"/></image>"
    "<image id=\"tiny\"><kp t=\"0\"/><kp t=\"10\"/><sd k=\"0\" id=\"tiny\"/></image>"
    "</Clip>";

struct Start
{
    int time;   // object time of the frame that started it
    int volume; // which sound
    bool operator==(const Start& o) const { return time == o.time && volume == o.volume; }
};

std::ostream& operator<<(std::ostream& out, const Start& s)
{
    return out << "{" << s.time << " ms, volume " << s.volume << "}";
}

class SoundPointTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using bwtools::SineTone;
        std::filesystem::create_directories("sounds");
        Write("sounds/long.ogg", SineTone(2, 44100, 88200, 440, 0.5));
        Write("sounds/blip.ogg", SineTone(2, 44100, 4410, 440, 0.5));
        Write("sounds/tiny.ogg", SineTone(2, 44100, 22, 440, 0.5));
        animtest::WriteDataFile("properties/sounds.xml",
                                animtest::ClipXml("<sounds>" + std::string(kSounds) + "</sounds>"));
        bw::sound::CSoundDeclarations table;
        ASSERT_TRUE(table.Load());
        m_Audio = bw::core::CAudioManager::GetInstance();
        ASSERT_TRUE(m_Audio->IsAudioAvailable());
        m_Audio->LoadDeclarations(table);
        animtest::LoadClips(kClip);
    }
    void TearDown() override
    {
        bw::core::CAudioManager::DestroyInstance();
        animtest::RemoveClipFiles();
        std::filesystem::remove_all("sounds");
        std::filesystem::remove("properties/sounds.xml");
    }

    static void Write(const std::string& path, const bwtools::PcmSignal& pcm)
    {
        animtest::WriteDataFile(path, bwtools::EncodeOggVorbis(pcm));
    }

    void Make(CProbeObject& probe, int i)
    {
        probe.Load(animtest::Record("s", i), m_Paths);
        probe.Play();
    }

    // The sounds started since the last call, each with the time given.
    std::vector<Start> NewStarts(int time)
    {
        std::vector<Start> starts;
        while (const bw::sound::CSound* sound = m_Audio->FindSound(m_NextHandle))
        {
            starts.push_back(Start{time, int(m_Audio->GetMaxVolume(m_NextHandle))});
            (void)sound;
            ++m_NextHandle;
        }
        return starts;
    }

    // 300 ms in, and the sound plays on in real time from there.
    void ExpectStartedAt300(unsigned handle) const
    {
        const double ms = m_Audio->GetPosition(handle);
        EXPECT_GE(ms, 295.0) << handle;
        EXPECT_LT(ms, 600.0) << handle;
    }

    bw::core::CAudioManager* m_Audio = nullptr;
    unsigned m_NextHandle = 1;
    CPathList m_Paths;
    bw::diag::message::CMessageBoxRecorder m_Boxes;
};
} // namespace

// Frames of 50 ms on the object's timer: each sound point starts its sound
// once, in the frame of its key point, from its beginning; of two sound
// points at one key point only the first plays.
TEST_F(SoundPointTest, EachSoundPointStartsItsSoundOnceAtItsTime)
{
    CProbeObject p;
    Make(p, 0);
    p.Stop();
    p.Play();
    bw::core::CGroupTimer* root = bw::core::CTimeManager::GetInstance()->GetRootGroup();
    std::vector<Start> starts;
    for (int t = 0; t <= 1500; t += 50)
    {
        if (t)
            root->Update(50);
        p.UpdateAnimation();
        for (const Start& s : NewStarts(t))
            starts.push_back(s);
    }
    EXPECT_EQ(starts, (std::vector<Start>{{0, 11}, {400, 22}, {800, 33}}));
    EXPECT_EQ(clipsounds::Count(&p), 3u);
}

// A key point passed long ago starts its sound as far into it as the time
// since; a sound already over is started and stopped at once while its
// length is unknown, and skipped once it is known.
TEST_F(SoundPointTest, APassedKeyPointStartsItsSoundWhereItWouldBeByNow)
{
    for (int run = 0; run < 2; ++run)
    {
        CProbeObject p;
        Make(p, 0);
        p.SetTime(0, true);
        ASSERT_EQ(NewStarts(0), (std::vector<Start>{{0, 11}})) << run;
        const unsigned first = m_NextHandle;
        p.MoveTime(1100, true);
        const std::vector<Start> late = NewStarts(1100);
        if (run == 0)
        {
            ASSERT_EQ(late, (std::vector<Start>{{1100, 22}, {1100, 33}}));
            EXPECT_TRUE(m_Audio->FindSound(first)->IsStopped()); // "b": 100 ms, passed 700 ms ago
            ExpectStartedAt300(first + 1);
        }
        else
        {
            ASSERT_EQ(late, (std::vector<Start>{{1100, 33}}));
            ExpectStartedAt300(first);
        }
        EXPECT_EQ(clipsounds::Count(&p), 2u) << run; // the stopped one is not kept
    }
}

TEST_F(SoundPointTest, PausingMutingAndStoppingReachTheObjectsOwnSounds)
{
    CProbeObject p, other;
    Make(p, 0);
    Make(other, 0);
    p.SetTime(0, true);
    other.SetTime(0, true);
    const unsigned mine = 1, theirs = 2;
    ASSERT_EQ(NewStarts(0).size(), 2u);

    p.Pause();
    EXPECT_TRUE(m_Audio->FindSound(mine)->IsPaused());
    EXPECT_FALSE(m_Audio->FindSound(theirs)->IsPaused());
    p.Play();
    EXPECT_FALSE(m_Audio->FindSound(mine)->IsPaused());

    p.DisableSounds(true);
    EXPECT_FLOAT_EQ(m_Audio->GetVolume(mine), 0.0f);
    EXPECT_FLOAT_EQ(m_Audio->GetVolume(theirs), 11.0f);
    p.SetTime(0, true);
    EXPECT_TRUE(NewStarts(0).empty()); // disabled: nothing starts
    p.DisableSounds(false);
    EXPECT_FLOAT_EQ(m_Audio->GetVolume(mine), 11.0f);

    p.StopAllSounds();
    EXPECT_TRUE(m_Audio->FindSound(mine)->IsStopped());
    EXPECT_FALSE(m_Audio->FindSound(theirs)->IsStopped());
    EXPECT_EQ(clipsounds::Count(&p), 0u);
    {
        CProbeObject gone;
        Make(gone, 0);
        gone.SetTime(0, true);
        ASSERT_EQ(NewStarts(0).size(), 1u);
    }
    EXPECT_TRUE(m_Audio->FindSound(3)->IsStopped()); // a destroyed object stops its sounds
    EXPECT_EQ(clipsounds::Count(&other), 1u);
}

// Sound points at key time -1 start with every state the timeline applies;
// one with an empty id does not count.
TEST_F(SoundPointTest, KeyTimeMinusOneSoundsStartWithEachAppliedState)
{
    CProbeObject p;
    Make(p, 1);
    p.Stop();
    p.SetTime(5, true);
    EXPECT_EQ(NewStarts(5), (std::vector<Start>{{5, 33}}));
    p.SetTime(6, true);
    EXPECT_EQ(NewStarts(6), (std::vector<Start>{{6, 33}}));
}

// Half a millisecond has no whole millisecond to wrap an offset in.
TEST_F(SoundPointTest, ASoundShorterThanOneMillisecondStarts)
{
    CProbeObject p;
    Make(p, 2);
    p.SetTime(0, true);
    ASSERT_EQ(NewStarts(0), (std::vector<Start>{{0, 44}}));
    EXPECT_GT(m_Audio->GetLength(1u), 0.001);
    EXPECT_LT(m_Audio->GetLength(1u), 1.0);
    EXPECT_EQ(clipsounds::Count(&p), 1u);
}
