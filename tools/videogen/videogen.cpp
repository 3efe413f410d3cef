// Writes a generated Ogg Theora video:
//   bw_videogen <output> [colour|alpha|packed] [width height frames fps] [soundtrack]
// "packed" writes a picture twice the given height, the alpha under the colour.
#include "tools/videogen/theoraencoder.h"
#include "tools/videogen/videopatterns.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>

namespace
{
int Usage()
{
    std::fprintf(
        stderr, "usage: bw_videogen <output> [colour|alpha|packed] [width height frames fps] [soundtrack]\n");
    return 2;
}

// The lambdas copy width and height, so later changes to the caller's values don't reach them. An
// unknown kind yields an empty function, which main tests for.
bwtools::FramePainter Painter(const char* kind, int width, int height)
{
    if (std::strcmp(kind, "alpha") == 0)
        return [=](int i, std::vector<uint32_t>& p) { bwtools::PaintAlphaFrame(i, width, height, p); };
    if (std::strcmp(kind, "packed") == 0)
        return [=](int i, std::vector<uint32_t>& p) { bwtools::PaintPackedFrame(i, width, height, p); };
    if (std::strcmp(kind, "colour") == 0)
        return [=](int i, std::vector<uint32_t>& p) { bwtools::PaintColourFrame(i, width, height, p); };
    return bwtools::FramePainter();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const char* kind = argc > 2 ? argv[2] : "colour";
    bwtools::TheoraVideoSpec spec;
    // The four numbers count only as a complete set; with fewer, the defaults stay. Text that
    // isn't a number becomes 0, which EncodeTheoraVideo rejects.
    if (argc > 6)
    {
        spec.width = std::atoi(argv[3]);
        spec.height = std::atoi(argv[4]);
        spec.frames = std::atoi(argv[5]);
        spec.fpsNumerator = std::atoi(argv[6]);
    }
    // Recognised only in this position, so a soundtrack needs the four numbers as well.
    spec.soundtrack = argc > 7 && std::strcmp(argv[7], "soundtrack") == 0;
    bwtools::FramePainter painter = Painter(kind, spec.width, spec.height);
    if (!painter)
        return Usage();
    // Doubled after the painter was made, since PaintPackedFrame expects the height of one half:
    // 64x48 is encoded as 64x96.
    if (std::strcmp(kind, "packed") == 0)
        spec.height *= 2;
    try
    {
        // Encoding finishes before the output is opened, so a failed encode leaves an existing
        // file as it was.
        std::string bytes = bwtools::EncodeTheoraVideo(spec, painter);
        std::ofstream out(argv[1], std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A failed open also shows up here, because the stream stays in its failed state.
        if (!out)
        {
            std::fprintf(stderr, "bw_videogen: cannot write %s\n", argv[1]);
            return 1;
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "bw_videogen: %s\n", e.what());
        return 1;
    }
    return 0;
}
