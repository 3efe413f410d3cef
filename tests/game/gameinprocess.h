// A test in a copy of the sample game's folder, with the game to play in
// this process (m_Play, started by the test) on the clocks the test drives.
#pragma once

#include "tests/game/gamefolder.h"
#include "tests/game/sampleplay.h"

#include <gtest/gtest.h>

#include <string>

namespace bwtest
{
class GameInProcessTest : public ::testing::Test
{
protected:
    explicit GameInProcessTest(GameFolder::Contents contents = GameFolder::SampleGame) : m_Folder(contents) {}

    // In the game's folder.
    void SetUp() override;
    // Shuts a started game down and goes back to the folder of before.
    void TearDown() override;

    // The game's log so far.
    std::string Log() const;

    GameFolder m_Folder;
    SamplePlay m_Play;

private:
    std::string m_OldCwd;
};
} // namespace bwtest
