// A game folder of its own for each test: generated sounds, their
// declarations, and the audio manager brought up over them.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/messagebox.h"
#include "sound/audiomanager.h"
#include "tests/support/testsupport.h"

namespace soundtest
{
class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes properties/sounds.xml with these "sound" elements and loads it
    // into the manager.
    void Declare(const std::string& sounds);
    // Audio time passes: the "AudioManager" group advances, then the manager
    // updates once.
    void Advance(int ms);
    // The time manager catches up with its clock, so that the next RunFor
    // counts from now.
    void SyncClock();
    // Real time passes (the time manager reads its clock), updating the
    // manager every 10 ms.
    void RunFor(int ms);

    bw::core::CAudioManager* Audio() const { return m_Audio; }
    const bw::sound::CSound* Sound(unsigned handle) const { return m_Audio->FindSound(handle); }

    bwtest::TempDir m_Dir;
    std::filesystem::path m_Previous;
    bw::core::CAudioManager* m_Audio = nullptr;
    bw::diag::message::CMessageBoxRecorder m_Boxes;
};
} // namespace soundtest
