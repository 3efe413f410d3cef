// The alpha-mask file reader over arbitrary bytes: the file is loaded as the
// game loads it, and every entry is hit-tested inside, on and past its edges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/littleendian.h"
#include "graphics/alphamask.h"
#include "tests/fuzz/fuzzsupport.h"

using namespace bw::graphics;

// Loaded through the pack file system from a folder of our own.
BWFUZZ_SCRATCH_FOLDER_WITH_LOG("alphamask")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    if (!bwfuzz::WriteInput("properties/texturesalpha.bindump", data, size))
        return 0;
    CTexturesAlpha masks;
    if (!masks.Load("properties/texturesalpha.bindump") || size < 8)
        return 0;
    const uint32_t count = bw::core::ReadU32LE(data + 4);
    for (uint32_t i = 0; i < count && i < 64; ++i)
    {
        const uint8_t* entry = data + masklayout::HeaderSize + masklayout::EntrySize * i;
        const ImageId id(StringImageChars(entry));
        const int w = bw::core::ReadU16LE(entry + masklayout::EntryWidth),
                  h = bw::core::ReadU16LE(entry + masklayout::EntryHeight);
        const int xs[] = {-1, 0, w / 2, w - 1, w}, ys[] = {-1, 0, h / 2, h - 1, h};
        for (int x : xs)
            for (int y : ys)
                (void)masks.IsOpaque(id, x, y);
    }
    return 0;
}
