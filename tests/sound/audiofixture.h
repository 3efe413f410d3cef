// A game folder of its own for each test: generated sounds, their
// declarations, and the audio manager brought up over them. Output goes to a
// loopback device: audio plays only in RunFor, and the timed changes advance
// only by the milliseconds the test gives, never by the wall clock.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/messagebox.h"
#include "sound/audiomanager.h"
#include "tests/sound/loopbackoutput.h"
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
    // updates once. No output is rendered.
    void Advance(int ms);
    // Sound plays for ms: every 10 ms the group advances, the manager
    // updates, 10 ms of output are rendered and a streaming pass refills
    // what they used (as the pool's thread does, on time).
    void RunFor(int ms);

    bw::core::CAudioManager* Audio() const { return m_Audio; }
    const bw::sound::CSound* Sound(unsigned handle) const { return m_Audio->FindSound(handle); }

    // Installed before the manager opens its device.
    soundtest::LoopbackOutput m_Output;
    bwtest::WorkingDir m_Dir;
    bw::core::CAudioManager* m_Audio = nullptr;
    bw::diag::message::CMessageBoxRecorder m_Boxes;
};
} // namespace soundtest
