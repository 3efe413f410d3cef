// Replay files from outside: any bytes must load or be refused, never crash.
#include "core/replay.h"
#include "core/log.h"
#include "core/messagebox.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A folder of its own, removed at exit. Refusals are logged: to a file
    // there, so that no line is kept in memory.
    static const bool ready =
        bwfuzz::EnterScratchFolder("replay") && (bw::diag::CLog::GetInstance()->Open(L"fuzz.bwlog"), true);
    if (!ready)
        return 0;
    if (!bwfuzz::WriteInput("replay", data, size))
        return 0;
    bw::diag::message::Supress(true);
    bw::replay::CPlayback playback;
    playback.SetAppTime([] { return 0; });
    playback.LoadEvents(L"replay");
    return 0;
}
