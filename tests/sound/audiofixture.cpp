/*
 * Prepares sound files and an audio manager for each test and moves time by hand. SetUp writes the
 * files before it fetches the manager, and TearDown destroys that instance, so no test inherits
 * another's. Declare loads sounds from XML text, and RunFor alternates updates, rendering and
 * streaming.
 */
#include "tests/sound/audiofixture.h"

#include "sound/openal/openalpool.h"
#include "sound/sounddeclarations.h"
#include "tests/sound/soundfixtures.h"

namespace soundtest
{
void AudioTest::SetUp()
{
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
}

void AudioTest::Declare(const std::string& sounds)
{
    bwtest::WriteFile("properties/sounds.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sounds>\n" + sounds + "\n</sounds>\n");
    bw::sound::CSoundDeclarations table;
    // A failed assertion leaves only Declare, not the test that called it.
    ASSERT_TRUE(table.Load());
    m_Audio->LoadDeclarations(table);
}

void AudioTest::Advance(int ms)
{
    m_Audio->GetTimerGroup()->Update(ms);
    m_Audio->Update();
}

void AudioTest::RunFor(int ms)
{
    const int StepMs = 10;
    // Time passes in whole steps, so a length is rounded up: RunFor(25) runs three steps, 30 ms.
    for (int passed = 0; passed < ms; passed += StepMs)
    {
        Advance(StepMs);
        m_Output.Render(FramesIn(StepMs));
        if (bw::sound::COpenALPool* pool = bw::sound::GetPool())
            pool->StreamingPass();
    }
}
} // namespace soundtest
