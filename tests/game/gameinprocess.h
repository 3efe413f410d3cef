// The sample game started in this process, in a copy of its folder, on a
// game clock the test sets; every frame is read back.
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
