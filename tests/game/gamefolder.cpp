/*
 * Sets up a throwaway game folder and runs the game program in it as a separate process. The
 * game's files lie in "game", and the tests read its log from under "data" and its error output
 * from "stderr.txt". Start leaves the program running, so a test can wait for its "Notify" file,
 * signal it and then collect its exit code; Run does start and wait in one call.
 */
#include "tests/game/gamefolder.h"

#include "tests/support/secondprocess.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace bwtest
{
GameFolder::GameFolder(Contents contents)
{
    if (contents == SampleGame)
        std::filesystem::copy(SourceDir() + "/sample", m_Dir.File("game"),
                              std::filesystem::copy_options::recursive);
    else
        mkdir(m_Dir.File("game").c_str(), 0755);
    mkdir(m_Dir.File("run").c_str(), 0700);
}

// A directory at that path counts as no file.
bool GameFolder::GameFileExists(const std::string& relative) const
{
    struct stat info;
    return stat(Game(relative).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string GameFolder::Log() const
{
    return FirstLogIn(m_Dir.File("data"));
}

std::string FirstLogIn(const std::string& dataFolder)
{
    std::vector<std::string> logs;
    std::error_code error;
    // A missing data folder sets the error and ends the loop at once, so the result is an empty
    // string.
    for (std::filesystem::recursive_directory_iterator it(dataFolder, error), end; !error && it != end;
         it.increment(error))
        if (it->path().filename() == "log.bwlog")
            logs.push_back(it->path().string());
    // Directory iteration has no fixed order; sorting makes the choice among several products'
    // logs repeatable.
    std::sort(logs.begin(), logs.end());
    return logs.empty() ? std::string() : ReadFile(logs.front());
}

pid_t GameFolder::Start(const std::vector<std::string>& arguments, const std::string& folder,
                        const std::string& program) const
{
    // The program's own path is argument 0, so the options start at 1.
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    SpawnOptions options;
    options.folder = m_Dir.File(folder);
    options.errors = m_Dir.File("stderr.txt");
    // The program runs with the runner's sanitizer options: a leak found at
    // its exit fails the run.
    return Spawn(program, argv, options);
}

int GameFolder::Run(const std::vector<std::string>& arguments, const std::string& folder,
                    const std::string& program) const
{
    return WaitForExit(Start(arguments, folder, program));
}

bool GameFolder::WaitUntilListening(const std::string& product) const
{
    struct stat info;
    // 600 polls of 100 ms give up after about a minute.
    for (int i = 0; i < 600; ++i)
    {
        if (stat(m_Dir.File("run/Notify" + product).c_str(), &info) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

int GameFolder::ExitCode(pid_t pid)
{
    return WaitForExit(pid);
}
} // namespace bwtest
