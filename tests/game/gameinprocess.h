// A test in a copy of the sample game's folder, with the game to play in
// this process (m_Play, started by the test) on the clocks the test drives.
#pragma once

#include "tests/game/gamefolder.h"
#include "tests/game/sampleplay.h"

#include <gtest/gtest.h>

#include <functional>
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

    // Logos skipped, loading over, the story run to its end: the menu has
    // grown in.
    void StartToTheMenu();
    // A click, then the frame of the next update (which hands a button's
    // press to the script).
    void Press(const Spot& spot);
    // The effects of windows opening and closing run their 250 ms.
    void Settle();
    // Every object of the level found (the chest by its lock, whose window
    // takes its time): a press at each spot, then the wait (Settle unless
    // given).
    void FindEverything(const std::function<void()>& wait = {});
    // The id of the top window of the chain of child windows is this one.
    bool TopWindowIs(const char* id);

    GameFolder m_Folder;
    SamplePlay m_Play;

private:
    std::string m_OldCwd;
};
} // namespace bwtest
