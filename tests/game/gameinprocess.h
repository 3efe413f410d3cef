// The sample game started in this process, in a copy of its folder, on a
// game clock the test sets; every frame is read back.
#pragma once

#include "tests/game/gamefolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace game
{
class CApp;
}

namespace bwtest
{
class GameInProcessTest : public ::testing::Test
{
protected:
    // In the game's folder, on the test's clock.
    void SetUp() override;
    // Shuts a started game down and goes back to the folder of before.
    void TearDown() override;

    // The game as the program starts it, without a frame limit.
    void StartGame();
    // One tick and frame at this time of the game clock; the frame is read back.
    void FrameAt(int time);
    // The game's log so far.
    std::string Log() const;

    GameFolder m_Folder;
    std::string m_OldCwd;
    game::CApp* m_App = nullptr;
    int m_Time = 0;
    std::vector<uint32_t> m_Pixels;
    unsigned m_Width = 0, m_Height = 0;
};
} // namespace bwtest
