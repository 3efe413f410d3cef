#include "platform/audio/defaultdevicewatcher.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <AL/alc.h>

using bw::platform::CDefaultDeviceWatcher;

namespace
{
// A default device that the test switches, and what the watcher reported.
struct Devices
{
    std::mutex lock;
    std::wstring current = L"speakers";
    std::vector<std::wstring> reported;
    std::atomic<int> asked{0};

    std::wstring Current()
    {
        ++asked;
        std::lock_guard<std::mutex> guard(lock);
        return current;
    }
    void Switch(const std::wstring& name)
    {
        std::lock_guard<std::mutex> guard(lock);
        current = name;
    }
    // Waits until the watcher asked `more` more times; false when it has not
    // after ten seconds.
    bool WaitForQuestions(int more)
    {
        const int target = asked + more;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (asked < target)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

TEST(DefaultDeviceWatcher, ReportsEachChangeOfTheDefaultDeviceOnce)
{
    Devices devices;
    CDefaultDeviceWatcher watcher([&devices] { return devices.Current(); });
    ASSERT_TRUE(watcher.Start(
        [&devices](const wchar_t* id)
        {
            std::lock_guard<std::mutex> guard(devices.lock);
            devices.reported.push_back(id);
        },
        5));
    EXPECT_TRUE(watcher.IsWatching());
    EXPECT_FALSE(watcher.Start([](const wchar_t*) {}, 5));

    EXPECT_TRUE(devices.WaitForQuestions(3)); // the starting device is not a change
    devices.Switch(L"headphones");
    EXPECT_TRUE(devices.WaitForQuestions(3));
    devices.Switch(L"");
    EXPECT_TRUE(devices.WaitForQuestions(3));
    watcher.Stop();
    EXPECT_FALSE(watcher.IsWatching());

    const std::vector<std::wstring> expected{L"headphones", L""};
    EXPECT_EQ(expected, devices.reported);
}

// A device that goes away and keeps its name: told once per loss, and only
// when no change of name explains it.
TEST(DefaultDeviceWatcher, ReportsADisconnectedOutputOncePerLoss)
{
    Devices devices;
    std::atomic<bool> connected{true};
    std::atomic<int> losses{0};
    CDefaultDeviceWatcher watcher([&devices] { return devices.Current(); },
                                  [&connected] { return connected.load(); });
    ASSERT_TRUE(watcher.Start(
        [&devices](const wchar_t* id)
        {
            std::lock_guard<std::mutex> guard(devices.lock);
            devices.reported.push_back(id);
        },
        5, [&losses] { ++losses; }));
    EXPECT_EQ(L"speakers", watcher.GetStartName());
    EXPECT_TRUE(devices.WaitForQuestions(3));
    EXPECT_EQ(0, losses);
    connected = false;
    EXPECT_TRUE(devices.WaitForQuestions(3));
    EXPECT_EQ(1, losses); // still gone: not told again
    connected = true;
    EXPECT_TRUE(devices.WaitForQuestions(3));
    connected = false;
    EXPECT_TRUE(devices.WaitForQuestions(3));
    EXPECT_EQ(2, losses);
    watcher.Stop();
    EXPECT_TRUE(devices.reported.empty());
}

TEST(DefaultDeviceWatcher, AnOutputWithoutAContextOrOnTheNullDriverCountsAsConnected)
{
    EXPECT_TRUE(CDefaultDeviceWatcher::IsOpenALOutputConnected());
    ALCdevice* device = alcOpenDevice(nullptr);
    ASSERT_NE(nullptr, device);
    ALCcontext* context = alcCreateContext(device, nullptr);
    ASSERT_NE(nullptr, context);
    alcMakeContextCurrent(context);
    EXPECT_TRUE(CDefaultDeviceWatcher::IsOpenALOutputConnected());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

TEST(DefaultDeviceWatcher, OpenALNamesItsOutputDevice)
{
    // The tests' driver list holds one output without hardware.
    EXPECT_FALSE(CDefaultDeviceWatcher::QueryOpenALDefaultDevice().empty());
}
} // namespace
