// Replay files from outside: any bytes must load or be refused, never crash.
#include "core/replay.h"
#include "core/log.h"
#include "core/messagebox.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdint>

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("replay")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    if (!bwfuzz::WriteInput("replay", data, size))
        return 0;
    bw::diag::message::Supress(true);
    bw::replay::CPlayback playback;
    playback.SetAppTime([] { return 0; });
    playback.LoadEvents(L"replay");
    return 0;
}
