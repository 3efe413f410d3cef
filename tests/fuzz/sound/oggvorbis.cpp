// Ogg Vorbis files from outside: any bytes must open and decode, or be
// refused, never crash; seeks and restarts on them too.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/messagebox.h"
#include "sound/oggvorbisstream.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/bw-fuzz-oggvorbis-" + std::to_string(getpid()) + ".ogg";
    static const int removal = std::atexit([] { unlink(path.c_str()); });
    (void)removal;
    if (!bwfuzz::WriteInput(path.c_str(), data, size))
        return 0;
    bw::diag::message::Supress(true);

    bw::sound::COggVorbisStream stream(8192);
    if (!stream.Open(path.c_str()))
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
