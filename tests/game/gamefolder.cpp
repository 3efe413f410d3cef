#include "tests/game/gamefolder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace bwtest
{
GameFolder::GameFolder()
{
    std::filesystem::copy(SourceDir() + "/sample", m_Dir.File("game"),
                          std::filesystem::copy_options::recursive);
    mkdir(m_Dir.File("run").c_str(), 0700);
    setenv("XDG_DATA_HOME", m_Dir.File("data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_Dir.File("run").c_str(), 1);
}

bool GameFolder::GameFileExists(const std::string& relative) const
{
    struct stat info;
    return stat(Game(relative).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string GameFolder::Log() const
{
    return ReadFile(m_Dir.File("data/BWEngine/Sample Game/log.bwlog"));
}

pid_t GameFolder::Start(const std::vector<std::string>& arguments, const std::string& folder,
                        const std::string& program) const
{
    const std::string errors = m_Dir.File("stderr.txt");
    const std::string where = m_Dir.File(folder);
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 2) < 0 || chdir(where.c_str()) != 0)
        _exit(127);
    // Leaks are checked by the in-process tests: this toolchain's leak checker
    // can crash on the GL driver threads' dynamic TLS at exit of a whole program.
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

int GameFolder::Run(const std::vector<std::string>& arguments, const std::string& folder,
                    const std::string& program) const
{
    pid_t pid = Start(arguments, folder, program);
    for (int i = 0; i < 600; ++i)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    return ExitCode(pid);
}

bool GameFolder::WaitUntilListening() const
{
    struct stat info;
    for (int i = 0; i < 600; ++i)
    {
        if (stat(m_Dir.File("run/NotifySample Game").c_str(), &info) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

int GameFolder::ExitCode(pid_t pid)
{
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
} // namespace bwtest
