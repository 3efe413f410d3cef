// What the fuzz harnesses share: a working folder of their own that goes
// away however the process ends, the log written to a file there, the input
// written out as the file that the loader under test reads, and what every
// input leaves behind put away after it.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/datareport.h"
#include "core/log.h"

namespace bwfuzz
{
// The folder is removed by a watcher process that waits for the harness to
// end, whichever way it ends: a normal exit, libFuzzer's exit after a crash
// or a timeout, a signal. It waits on a pipe whose only writing end the
// harness holds; the end of the harness closes it.
inline bool WatchFolder(const std::string& folder)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    // Built before the fork: the watcher only calls what is safe after a
    // fork of a process with threads.
    static std::string path;
    path = folder;
    const char* const argv[] = {"rm", "-rf", path.c_str(), nullptr};
    const pid_t pid = fork();
    if (pid < 0)
    {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (pid == 0)
    {
        close(ends[1]);
        // A Ctrl-C or TERM to the harness's process group ends the harness,
        // not the watcher.
        signal(SIGINT, SIG_IGN);
        signal(SIGTERM, SIG_IGN);
        signal(SIGHUP, SIG_IGN);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0)
        {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        if (chdir("/") != 0)
            _exit(1);
        char byte;
        ssize_t got;
        do
            got = read(ends[0], &byte, 1);
        while (got > 0 || (got < 0 && errno == EINTR));
        execv("/bin/rm", const_cast<char* const*>(argv));
        _exit(1);
    }
    close(ends[0]);
    // The writing end stays open, unused, until the process ends.
    return true;
}

// Makes a fresh "<TMPDIR or /tmp>/bwfuzz-<name>-XXXXXX" holding an empty
// "properties" folder the working folder, removed with all in it when the
// process ends (tools/run-fuzzers.sh gives each harness a TMPDIR of its
// own). False when any step fails. Once a process.
inline bool EnterScratchFolder(const char* name)
{
    const char* base = std::getenv("TMPDIR");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/bwfuzz-" + name + "-XXXXXX";
    if (!mkdtemp(&folder[0]))
        return false;
    if (!WatchFolder(folder) || chdir(folder.c_str()) != 0)
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        return false;
    }
    std::error_code error;
    return std::filesystem::create_directory("properties", error);
}

// The log file of the scratch folder.
inline const char* LogName()
{
    return "fuzz.bwlog";
}

// The scratch folder, with the log written to "fuzz.bwlog" in it. A log that
// is not open keeps its lines in memory: they grow with the inputs, libFuzzer
// takes that for a leak, and stops looking for leaks. False when either fails.
inline bool EnterScratchFolderWithLog(const char* name)
{
    if (!EnterScratchFolder(name))
        return false;
    bw::diag::CLog* log = bw::diag::CLog::GetInstance();
    log->Open(L"fuzz.bwlog");
    return log->IsOpen();
}

// Defines the harness's LLVMFuzzerInitialize: the scratch folder named name,
// with the log in it; the harness stops when either cannot be had.
#define BWFUZZ_SCRATCH_FOLDER_WITH_LOG(name)                                                                 \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                       \
    {                                                                                                        \
        if (!bwfuzz::EnterScratchFolderWithLog(name))                                                        \
            std::abort();                                                                                    \
        return 0;                                                                                            \
    }

// The log starts again (truncated) once it is larger than this.
const off_t LogLimit = off_t(64) << 20;

// First in a harness's LLVMFuzzerTestOneInput: however the input's run
// returns, the process then forgets the data reports it made, so that each
// input is told its own and the set of reports does not grow with the inputs,
// and a log grown beyond LogLimit starts again.
class InputScope
{
public:
    InputScope() = default;
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;
    ~InputScope()
    {
        bw::diag::ForgetDataReports();
        struct stat status;
        bw::diag::CLog* log = bw::diag::CLog::GetInstance();
        if (log->IsOpen() && stat(LogName(), &status) == 0 && status.st_size > LogLimit)
            log->Open(L"fuzz.bwlog");
    }
};

// Replaces the file at path by the input; false when it cannot be written.
inline bool WriteInput(const char* path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool whole = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && whole;
}
} // namespace bwfuzz
