#include "sound/openal/openalpool.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/messagebox.h"
#include "sound/audiomessages.h"
#include "sound/devicechangenotifier.h"
#include "tests/sound/loopbackoutput.h"
#include "tests/sound/soundfixtures.h"
#include "tests/sound/wavecapture.h"
#include "tests/support/testsupport.h"

using bw::sound::COpenALChannel;
using bw::sound::COpenALPool;

namespace
{
void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Polls every 10 ms until done() holds; false when it still does not after
// ten seconds (a busy machine plays late, never early).
template <typename Condition> bool WaitUntil(Condition done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        SleepMs(10);
    }
    return true;
}

// Polls until the channel ends (CheckEnd, as the sound objects do each frame).
bool WaitForEnd(COpenALChannel& channel)
{
    return WaitUntil(
        [&channel]
        {
            channel.CheckEnd();
            return channel.IsStopped();
        });
}

// What the output's dither leaves in silence, at most.
const int Dither = 8;

std::vector<int> g_Locks;
void RecordLock(int lock)
{
    g_Locks.push_back(lock);
}

// The pool as the audio manager brings it up: device, context, pool and its
// streaming thread.
class OpenALPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bw::sound::InitOpenAL(true));
        m_Pool = bw::sound::GetPool();
        ASSERT_NE(nullptr, m_Pool);
        m_Long =
            soundtest::WriteOgg(m_Dir.File("long.ogg"), bwtools::SineTone(2, 44100, 44100 * 4, 440, 0.5));
        m_Short = soundtest::WriteOgg(m_Dir.File("short.ogg"), bwtools::SineTone(1, 44100, 2000, 440, 0.5));
    }
    void TearDown() override
    {
        bw::sound::ShutdownOpenAL(true);
        bw::sound::FlushAudioMessages();
    }

    bwtest::TempDir m_Dir;
    COpenALPool* m_Pool = nullptr;
    std::string m_Long;
    std::string m_Short;
};

TEST_F(OpenALPoolTest, FileShorterThanOneBufferPlaysAndEnds)
{
    COpenALChannel* channel = m_Pool->Allocate(m_Short.c_str());
    ASSERT_NE(nullptr, channel);
    channel->Start();
    EXPECT_EQ(COpenALChannel::StatePlaying, channel->GetState());
    EXPECT_TRUE(WaitForEnd(*channel));
    m_Pool->Release(channel);
    bw::sound::ShutdownOpenAL(true);

    const soundtest::WaveData wave = soundtest::ReadWave(soundtest::WaveOutputPath());
    ASSERT_EQ(2, wave.channels);
    const long first = soundtest::FirstFrameAbove(wave, 1000);
    const long last = soundtest::LastFrameAbove(wave, 1000);
    ASSERT_GE(first, 0);
    EXPECT_NEAR(2000, last - first, 100); // the whole tone, once
}

TEST_F(OpenALPoolTest, SixtyFifthChannelIsRefusedWithABoxUntilOneIsReleased)
{
    std::vector<COpenALChannel*> channels;
    for (int i = 0; i < COpenALPool::ChannelCount; ++i)
        channels.push_back(m_Pool->Allocate(m_Short.c_str()));
    for (COpenALChannel* channel : channels)
        ASSERT_NE(nullptr, channel);

    bw::diag::message::CMessageBoxRecorder boxes;
    EXPECT_EQ(nullptr, m_Pool->Allocate(m_Short.c_str()));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("Error", boxes.Boxes()[0].caption);
    EXPECT_EQ("Total number of concurrently playing sounds exceeded allowed maximum (64).",
              boxes.Boxes()[0].text);

    m_Pool->Release(channels[17]);
    EXPECT_EQ(channels[17], m_Pool->Allocate(m_Short.c_str()));
    EXPECT_EQ(1u, boxes.Boxes().size());
}

TEST_F(OpenALPoolTest, FileThatIsNotVorbisLeavesTheChannelFree)
{
    const std::string text = m_Dir.File("text.ogg");
    bwtest::WriteFile(text, "not a sound");
    EXPECT_EQ(nullptr, m_Pool->Allocate(text.c_str()));
    EXPECT_EQ(nullptr, m_Pool->Allocate(m_Dir.File("missing.ogg").c_str()));
    EXPECT_EQ(0, m_Pool->CountBusy());
}

TEST_F(OpenALPoolTest, SeekOnAPausedChannelPlaysFromTheTarget)
{
    COpenALChannel* channel = m_Pool->Allocate(m_Long.c_str());
    ASSERT_NE(nullptr, channel);
    channel->Start();
    channel->Pause();
    EXPECT_EQ(COpenALChannel::StatePaused, channel->GetState());
    const double before = soundtest::PlayedSeconds();
    channel->Seek(2.5);
    EXPECT_EQ(COpenALChannel::StatePlaying, channel->GetState());
    const double position = channel->GetPosition();
    // On from the target by no more than the device mixed meanwhile.
    const double mixed = soundtest::PlayedSeconds() - before;
    EXPECT_GE(position, 2.5);
    EXPECT_LE(position, 2.5 + mixed + 0.001);
    EXPECT_DOUBLE_EQ(4.0, channel->GetDuration());
}

// The pool over a loopback device: output is mixed only when the test asks,
// so that the streaming passes come on time however busy the machine is.
class OpenALPoolRenderedTest : public OpenALPoolTest
{
protected:
    // Plays ms of output, with a streaming pass after every interval's worth.
    void RunFor(int ms)
    {
        for (int passed = 0; passed < ms; passed += COpenALPool::StreamingIntervalMs)
        {
            m_Output.Render(soundtest::FramesIn(COpenALPool::StreamingIntervalMs));
            m_Pool->StreamingPass();
        }
    }

    soundtest::LoopbackOutput m_Output;
};

TEST_F(OpenALPoolRenderedTest, SixtyFourChannelsStreamWithoutRunningDry)
{
    const std::string path =
        soundtest::WriteOgg(m_Dir.File("three.ogg"), bwtools::SineTone(1, 44100, 44100 * 3, 440, 0.2));
    std::vector<COpenALChannel*> channels;
    for (int i = 0; i < COpenALPool::ChannelCount; ++i)
    {
        channels.push_back(m_Pool->Allocate(path.c_str()));
        ASSERT_NE(nullptr, channels.back());
        channels.back()->SetGain(1.0f / COpenALPool::ChannelCount);
        channels.back()->Start();
    }
    // Four buffers hold about 0.37 s of this file: two seconds need refills.
    RunFor(2000);
    for (COpenALChannel* channel : channels)
    {
        EXPECT_EQ(0, channel->GetUnderruns());
        EXPECT_EQ(COpenALChannel::StatePlaying, channel->GetState());
        EXPECT_NEAR(2.0, channel->GetPosition(), 0.001);
    }
    const soundtest::WaveData wave = m_Output.Take();
    EXPECT_GT(soundtest::Peak(wave, 0, wave.Frames() - 4410, wave.Frames()), 0.5 * 0.2 * 32768);
}

// A channel paused through a device change stays silent on the new device and
// resumes where it was.
TEST_F(OpenALPoolRenderedTest, PausedChannelResumesAfterADeviceChangeWhereItWas)
{
    COpenALChannel* channel = m_Pool->Allocate(m_Long.c_str());
    ASSERT_NE(nullptr, channel);
    channel->Start();
    RunFor(500);
    channel->Pause();
    RunFor(20); // the old device fades the paused sound out
    soundtest::ChangeDefaultDevice(L"headphones plugged in while paused");
    m_Output.Take();
    RunFor(200);
    EXPECT_EQ(COpenALChannel::StatePaused, channel->GetState());
    EXPECT_NEAR(0.5, channel->GetPosition(), 0.001);
    EXPECT_GT(Dither, soundtest::Peak(m_Output.Take(), 0, 0, soundtest::FramesIn(200)));

    channel->Resume();
    EXPECT_EQ(COpenALChannel::StatePlaying, channel->GetState());
    RunFor(200);
    EXPECT_NEAR(0.7, channel->GetPosition(), 0.001);
    const soundtest::WaveData wave = m_Output.Take();
    EXPECT_NEAR(0.5 * 32768, soundtest::Peak(wave, 0, 0, wave.Frames()), 0.03 * 32768);
}

// A device change (the watcher's notification, injected) rebuilds every
// source under the pool lock and then each channel lock in index order.
TEST_F(OpenALPoolTest, DeviceChangeRestoresChannelsWhereTheyWere)
{
    COpenALChannel* playing = m_Pool->Allocate(m_Long.c_str());
    COpenALChannel* paused = m_Pool->Allocate(m_Long.c_str());
    COpenALChannel* idle = m_Pool->Allocate(m_Short.c_str());
    ASSERT_TRUE(playing && paused && idle);
    playing->SetGain(0.25f);
    playing->Start();
    paused->Start();
    ASSERT_TRUE(WaitUntil([paused] { return paused->GetPosition() >= 0.6; }));
    paused->Pause();
    const double pausedAt = paused->GetPosition();
    const double playingAt = playing->GetPosition();
    ASSERT_GT(pausedAt, 0.4);

    g_Locks.clear();
    COpenALPool::SetLockTrace(&RecordLock);
    const auto changed = std::chrono::steady_clock::now();
    soundtest::ChangeDefaultDevice(L"test device after change");
    COpenALPool::SetLockTrace(nullptr);

    std::vector<int> order{-1};
    for (int i = 0; i < COpenALPool::ChannelCount; ++i)
        order.push_back(i);
    EXPECT_EQ(order, g_Locks);

    EXPECT_EQ(COpenALChannel::StatePlaying, playing->GetState());
    EXPECT_EQ(COpenALChannel::StatePaused, paused->GetState());
    EXPECT_EQ(COpenALChannel::StateStopped, idle->GetState());
    EXPECT_NEAR(pausedAt, paused->GetPosition(), 0.01);
    const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - changed).count();
    EXPECT_GE(playing->GetPosition(), playingAt);
    EXPECT_LE(playing->GetPosition(), playingAt + since + 0.1);

    // The new device plays the running channel on, at the gain it had.
    ASSERT_TRUE(WaitUntil([] { return soundtest::PlayedSeconds() >= 0.5; }));
    bw::sound::ShutdownOpenAL(true);
    const soundtest::WaveData wave = soundtest::ReadWave(soundtest::WaveOutputPath());
    ASSERT_GT(wave.Frames(), 44100u / 4);
    EXPECT_NEAR(0.5 * 0.25 * 32768, soundtest::Peak(wave, 0, 0, wave.Frames()), 400);
}

// The pool without its thread over a loopback device: refills happen, and
// output is mixed, only when the test asks.
class OpenALPoolByHandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bw::sound::InitOpenAL(false));
        m_Pool.reset(new COpenALPool(false));
    }
    void TearDown() override
    {
        m_Pool.reset();
        bw::sound::ShutdownOpenAL(false);
    }

    soundtest::LoopbackOutput m_Output;
    bwtest::TempDir m_Dir;
    std::unique_ptr<COpenALPool> m_Pool;
};

TEST_F(OpenALPoolByHandTest, SourceThatRanDryIsRestartedByTheNextRefill)
{
    const std::string path =
        soundtest::WriteOgg(m_Dir.File("mono.ogg"), bwtools::SineTone(1, 44100, 44100 * 3, 440, 0.5));
    COpenALChannel* channel = m_Pool->Allocate(path.c_str());
    ASSERT_NE(nullptr, channel);
    channel->Start();
    m_Output.Render(soundtest::FramesIn(700)); // longer than the four queued buffers last
    m_Pool->StreamingPass();
    EXPECT_EQ(1, channel->GetUnderruns());
    EXPECT_EQ(COpenALChannel::StatePlaying, channel->GetState());
    // The four processed buffers count into the position.
    EXPECT_GE(channel->GetPosition(), 4.0 * 8192 / (44100 * 2) - 0.001);
}

TEST_F(OpenALPoolByHandTest, LoopingChannelRewindsItsStream)
{
    const std::string path =
        soundtest::WriteOgg(m_Dir.File("short.ogg"), bwtools::SineTone(1, 44100, 3000, 440, 0.5));
    COpenALChannel* channel = m_Pool->Allocate(path.c_str());
    ASSERT_NE(nullptr, channel);
    channel->SetLoop(true);
    channel->Start();
    for (int i = 0; i < 30; ++i)
    {
        m_Output.Render(soundtest::FramesIn(20));
        m_Pool->StreamingPass();
        channel->CheckEnd();
    }
    EXPECT_EQ(COpenALChannel::StatePlaying, channel->GetState());
    EXPECT_NEAR(0.6, channel->GetPosition(), 0.001); // eight passes and more, without a gap
}

// A device change after a one-shot has played out, before its end was
// noticed: it stays finished and silent on the new device.
TEST_F(OpenALPoolByHandTest, AOneShotThatPlayedOutStaysFinishedAfterADeviceChange)
{
    const std::string path =
        soundtest::WriteOgg(m_Dir.File("blip.ogg"), bwtools::SineTone(1, 44100, 2000, 440, 0.5));
    for (bool refilled : {false, true})
    {
        COpenALChannel* channel = m_Pool->Allocate(path.c_str());
        ASSERT_NE(nullptr, channel);
        channel->Start();
        m_Output.Render(soundtest::FramesIn(100));
        if (refilled) // its one buffer counted into the position
            m_Pool->StreamingPass();
        m_Output.Take();
        m_Pool->Restart();
        m_Output.Render(soundtest::FramesIn(100));
        EXPECT_EQ(COpenALChannel::StateStopped, channel->GetState()) << refilled;
        EXPECT_TRUE(channel->IsStopped()) << refilled;
        const soundtest::WaveData wave = m_Output.Take();
        EXPECT_GT(Dither, soundtest::Peak(wave, 0, 0, wave.Frames())) << refilled;
        m_Pool->Release(channel);
    }
}

// A loop that went round goes on from where it would be within its length.
TEST_F(OpenALPoolByHandTest, ALoopResumesAfterADeviceChangeWithinItsLength)
{
    const std::string path =
        soundtest::WriteOgg(m_Dir.File("half.ogg"), bwtools::SineTone(1, 44100, 44100 / 2, 440, 0.5));
    COpenALChannel* channel = m_Pool->Allocate(path.c_str());
    ASSERT_NE(nullptr, channel);
    channel->SetLoop(true);
    channel->Start();
    for (int i = 0; i < 60; ++i)
    {
        m_Output.Render(soundtest::FramesIn(20));
        m_Pool->StreamingPass();
    }
    const double before = channel->GetPosition();
    ASSERT_NEAR(1.2, before, 0.001);
    m_Pool->Restart();
    EXPECT_EQ(COpenALChannel::StatePlaying, channel->GetState());
    // The change itself takes a moment of real time (more on a loaded
    // machine): the loop goes on at or after where it was, within its length.
    EXPECT_GE(channel->GetPosition(), std::fmod(before, 0.5));
    EXPECT_LT(channel->GetPosition(), 0.5);
    m_Output.Take();
    m_Output.Render(soundtest::FramesIn(100));
    const soundtest::WaveData wave = m_Output.Take();
    EXPECT_GT(soundtest::Peak(wave, 0, 0, wave.Frames()), 0.25 * 32768); // a mono tone panned to the middle
}

// The notifier starts from the device the watcher found, so that losing it
// is a change; a lost output that keeps its name calls back too.
TEST(OpenALNotifier, TheFirstLossOfTheStartingDeviceCallsBack)
{
    static std::atomic<int> calls{0};
    calls = 0;
    std::mutex lock;
    std::wstring current = L"speakers";
    std::atomic<bool> connected{true};
    std::atomic<int> asked{0};
    auto ask = [&]
    {
        ++asked;
        std::lock_guard<std::mutex> guard(lock);
        return current;
    };
    auto waitForQuestions = [&asked](int more)
    {
        const int target = asked + more;
        return WaitUntil([&] { return asked >= target; });
    };
    bw::sound::DeviceChangeNotifier notifier(
        ask, [&connected] { return connected.load(); }, 5);
    EXPECT_STREQ(L"speakers", notifier.GetLastDefaultDevice().c_str());
    notifier.SetCallback([] { ++calls; });
    {
        std::lock_guard<std::mutex> guard(lock);
        current = L"";
    }
    ASSERT_TRUE(waitForQuestions(3));
    EXPECT_EQ(1, calls);
    EXPECT_STREQ(L"", notifier.GetLastDefaultDevice().c_str());
    {
        std::lock_guard<std::mutex> guard(lock);
        current = L"speakers";
    }
    ASSERT_TRUE(waitForQuestions(3));
    EXPECT_EQ(2, calls);
    connected = false;
    ASSERT_TRUE(waitForQuestions(3));
    EXPECT_EQ(3, calls);
    notifier.SetCallback(nullptr);
}

TEST(OpenALNotifier, OnlyANewRenderDeviceCallsBack)
{
    static int calls = 0;
    calls = 0;
    bw::sound::DeviceChangeNotifier* notifier = bw::sound::DeviceChangeNotifier::GetInstance();
    notifier->SetCallback(nullptr);
    notifier->OnDefaultDeviceChanged(bw::sound::eRender, bw::sound::eConsole, L"stored without a callback");
    EXPECT_STREQ(L"stored without a callback", notifier->GetLastDefaultDevice().c_str());

    notifier->SetCallback([] { ++calls; });
    notifier->OnDefaultDeviceChanged(bw::sound::eCapture, bw::sound::eConsole, L"a microphone");
    EXPECT_EQ(0, calls);
    notifier->OnDefaultDeviceChanged(bw::sound::eRender, bw::sound::eConsole, L"headphones");
    notifier->OnDefaultDeviceChanged(bw::sound::eRender, bw::sound::eMultimedia, L"headphones");
    EXPECT_EQ(1, calls);
    notifier->OnDefaultDeviceChanged(bw::sound::eRender, bw::sound::eConsole, nullptr);
    EXPECT_EQ(2, calls);
    EXPECT_STREQ(L"", notifier->GetLastDefaultDevice().c_str());

    // Ids beyond 123 units are cut, and compared as cut.
    const std::wstring longId(200, L'x');
    notifier->OnDefaultDeviceChanged(bw::sound::eRender, bw::sound::eConsole, longId.c_str());
    EXPECT_EQ(3, calls);
    EXPECT_EQ(std::wstring(123, L'x'), notifier->GetLastDefaultDevice().c_str());
    const std::wstring otherTail = std::wstring(123, L'x') + L"different tail";
    notifier->OnDefaultDeviceChanged(bw::sound::eRender, bw::sound::eConsole, otherTail.c_str());
    EXPECT_EQ(3, calls);
    notifier->SetCallback(nullptr);
}
} // namespace
