// A copy of the sample game (or an empty game folder) in a temporary folder,
// with the per-user data and run-time folders of its own, and the game's
// program started on it.
#pragma once

#include "tests/support/isolation.h"
#include "tests/support/testsupport.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace bwtest
{
class GameFolder
{
public:
    enum Contents
    {
        SampleGame,
        Empty
    };

    // The sample's data (or nothing) in Path("game"); XDG_DATA_HOME and
    // XDG_RUNTIME_DIR point into the folder while it lives.
    explicit GameFolder(Contents contents = SampleGame);

    std::string Path(const std::string& relative) const { return m_Dir.File(relative); }
    std::string Game(const std::string& relative) const { return m_Dir.File("game/" + relative); }
    bool GameFileExists(const std::string& relative) const;
    // The game's log of its last run (the first log of the per-user folder).
    std::string Log() const;

    // Starts the program with the arguments in the folder (relative to the
    // temporary folder); its standard error goes to Path("stderr.txt").
    pid_t Start(const std::vector<std::string>& arguments, const std::string& folder = "game",
                const std::string& program = BW_GAME_BINARY) const;
    // Runs the program to its end (a minute at most) and gives its exit code.
    int Run(const std::vector<std::string>& arguments, const std::string& folder = "game",
            const std::string& program = BW_GAME_BINARY) const;
    // Waits until a started game of that product listens for later starts.
    bool WaitUntilListening(const std::string& product = "Sample Game") const;
    // Waits (a minute at most) for a started game's exit code.
    static int ExitCode(pid_t pid);

private:
    TempDir m_Dir;
    ScopedEnv m_DataHome{"XDG_DATA_HOME", m_Dir.File("data").c_str()};
    ScopedEnv m_Runtime{"XDG_RUNTIME_DIR", m_Dir.File("run").c_str()};
};

// The first game log ("log.bwlog", by path) under the per-user data folder
// (a game folder's XDG_DATA_HOME); empty without one.
std::string FirstLogIn(const std::string& dataFolder);
} // namespace bwtest
