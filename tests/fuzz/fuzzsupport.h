// What the fuzz harnesses share: a working folder of their own, the log
// written to a file there, and the input written out as the file that the
// loader under test reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/log.h"

namespace bwfuzz
{
// Makes a fresh "/tmp/bwfuzz-<name>-XXXXXX" holding an empty "properties"
// folder the working folder, removed with all in it at exit. False when any
// step fails. Once a process.
inline bool EnterScratchFolder(const char* name)
{
    static std::string folder;
    folder = std::string("/tmp/bwfuzz-") + name + "-XXXXXX";
    if (!mkdtemp(&folder[0]) || chdir(folder.c_str()) != 0)
        return false;
    std::atexit(
        []
        {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        });
    std::error_code error;
    return std::filesystem::create_directory("properties", error);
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
