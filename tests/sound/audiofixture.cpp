#include "tests/sound/audiofixture.h"

#include <chrono>
#include <thread>

#include "sound/sounddeclarations.h"
#include "tests/sound/soundfixtures.h"

namespace soundtest
{
void AudioTest::SetUp()
{
    m_Previous = std::filesystem::current_path();
    std::filesystem::current_path(m_Dir.Path());
    std::filesystem::create_directories("properties");
    std::filesystem::create_directories("sounds");
    using bwtools::SineTone;
    WriteOgg("sounds/tone.ogg", SineTone(2, 44100, 44100 * 2, 440, 0.5));
    WriteOgg("sounds/mono.ogg", SineTone(1, 44100, 44100 * 2, 440, 0.5));
    WriteOgg("sounds/blip.ogg", SineTone(2, 44100, 4410, 440, 0.5));
    bwtest::WriteFile("sounds/broken.ogg", "not a sound at all");
    m_Audio = bw::core::CAudioManager::GetInstance();
}

void AudioTest::TearDown()
{
    bw::core::CAudioManager::DestroyInstance();
    std::filesystem::current_path(m_Previous);
}

void AudioTest::Declare(const std::string& sounds)
{
    bwtest::WriteFile("properties/sounds.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sounds>\n" + sounds + "\n</sounds>\n");
    bw::sound::CSoundDeclarations table;
    ASSERT_TRUE(table.Load());
    m_Audio->LoadDeclarations(table);
}

void AudioTest::Advance(int ms)
{
    m_Audio->GetTimerGroup()->Update(ms);
    m_Audio->Update();
}

void AudioTest::SyncClock()
{
    bw::core::CTimeManager::GetInstance()->Update();
}

void AudioTest::RunFor(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
        bw::core::CTimeManager::GetInstance()->Update();
        m_Audio->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
} // namespace soundtest
