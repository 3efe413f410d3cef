// Ogg Vorbis files from outside: any bytes must open and decode, or be
// refused, never crash; seeks and restarts on them too.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/messagebox.h"
#include "sound/oggvorbisstream.h"
#include "tests/fuzz/fuzzsupport.h"

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("oggvorbis")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    const char* path = "fuzz.ogg";
    if (!bwfuzz::WriteInput(path, data, size))
        return 0;
    bw::diag::message::Supress(true);

    bw::sound::COggVorbisStream stream(8192);
    if (!stream.Open(path))
        return 0;
    static unsigned char pcm[8192];
    const double duration = stream.GetDuration();
    for (int reads = 0; reads < 64 && stream.Read(pcm, sizeof pcm) > 0; ++reads)
    {
    }
    stream.Seek(duration / 2);
    stream.Read(pcm, sizeof pcm);
    stream.Restart();
    stream.Read(pcm, sizeof pcm);
    return 0;
}
