#include "platform/audio/defaultdevicewatcher.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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
        [&devices](const wchar_t* id) {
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

TEST(DefaultDeviceWatcher, OpenALNamesItsOutputDevice)
{
    // The tests' driver list holds one output without hardware.
    EXPECT_FALSE(CDefaultDeviceWatcher::QueryOpenALDefaultDevice().empty());
}
} // namespace
