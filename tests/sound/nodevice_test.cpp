// Without any audio device the game goes on silent after one warning. OpenAL
// Soft reads its driver list once per process, so the test runs itself again
// in a child process whose list names no backend.
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/messagebox.h"
#include "sound/audiomanager.h"
#include "sound/openal/openalpool.h"
#include "sound/sounddeclarations.h"
#include "tests/sound/soundfixtures.h"
#include "tests/support/secondprocess.h"
#include "tests/support/testsupport.h"

namespace
{
TEST(AudioWithoutDevice, WarnsOnceAndPlaysSilently)
{
    if (!bwtest::IsRunAlone())
    {
        bwtest::SpawnOptions options;
        options.environment = {{"BW_SOUND_KEEP_DRIVERS", "1"}, {"ALSOFT_DRIVERS", "no-such-backend"}};
        EXPECT_EQ(bwtest::RunThisTestAlone(options), 0);
        return;
    }
    bwtest::WorkingDir dir;
    std::filesystem::create_directories("properties");
    soundtest::WriteOgg("tone.ogg", bwtools::SineTone(2, 44100, 4410, 440, 0.5));
    bwtest::WriteFile("properties/sounds.xml",
                      "<?xml version=\"1.0\"?><s><sound id=\"tone\" file=\"tone.ogg\"/></s>");

    bw::diag::message::CMessageBoxRecorder boxes;
    bw::diag::message::Supress(true); // the warning shows all the same
    bw::core::CAudioManager* audio = bw::core::CAudioManager::GetInstance();
    EXPECT_FALSE(audio->IsAudioAvailable());
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("Warning", boxes.Boxes()[0].caption);
    EXPECT_EQ("Cannot initialize audio subsystem.", boxes.Boxes()[0].text);
    EXPECT_TRUE(bw::diag::message::IsSuppressed());
    bw::diag::message::Supress(false);

    bw::sound::CSoundDeclarations table;
    ASSERT_TRUE(table.Load());
    audio->LoadDeclarations(table);
    EXPECT_TRUE(audio->IsSound(bw::sound::SoundId("tone")));
    for (int frame = 0; frame < 20; ++frame)
    {
        EXPECT_EQ(0u, audio->Play(bw::sound::SoundId("tone"), -2, -2, -2, -2, -2));
        audio->SetGroupVolume(bw::sound::SoundId(""), 50);
        audio->Update();
    }
    EXPECT_FLOAT_EQ(50.0f, audio->GetGroupVolume(bw::sound::SoundId("")));
    ASSERT_NE(nullptr, bw::sound::GetPool());
    EXPECT_EQ(0, bw::sound::GetPool()->CountBusy());
    EXPECT_EQ(1u, boxes.Boxes().size());

    // A device change on the notification thread finds no device either: its
    // warning waits for the main thread's next update.
    std::thread notification([] { soundtest::ChangeDefaultDevice(L"gone"); });
    notification.join();
    EXPECT_EQ(1u, boxes.Boxes().size());
    audio->Update();
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ("Cannot initialize audio subsystem.", boxes.Boxes()[1].text);
    EXPECT_EQ(0u, audio->Play(bw::sound::SoundId("tone"), -2, -2, -2, -2, -2));
    EXPECT_EQ(2u, boxes.Boxes().size());
}
} // namespace
