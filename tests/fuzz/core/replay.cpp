// Replay files from outside: any bytes must load or be refused, never crash.
#include "core/replay.h"
#include "core/log.h"
#include "core/messagebox.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdint>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/bw-fuzz-replay-" + std::to_string(getpid());
    // Refusals are logged: to a file, so that no line is kept in memory.
    static const bool logOpen = [] {
        std::string log = path + ".bwlog";
        bw::diag::CLog::GetInstance()->Open(std::wstring(log.begin(), log.end()).c_str());
        return true;
    }();
    (void)logOpen;
    if (!bwfuzz::WriteInput(path.c_str(), data, size))
        return 0;
    bw::diag::message::Supress(true);
    bw::replay::CPlayback playback;
    playback.SetAppTime([] { return 0; });
    playback.LoadEvents(std::wstring(path.begin(), path.end()));
    return 0;
}
