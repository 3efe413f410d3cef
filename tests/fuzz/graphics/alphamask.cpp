// The alpha-mask file reader over arbitrary bytes: the file is loaded as the
// game loads it, and every entry is hit-tested inside, on and past its edges.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "graphics/alphamask.h"
#include "graphics/byteorder.h"

using namespace bw::graphics;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Loaded through the pack file system from a folder of our own.
    char folder[] = "/tmp/bwfuzz-alphamask-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        std::abort();
    static const std::string made = folder;
    std::atexit(
        []
        {
            std::error_code error;
            std::filesystem::remove_all(made, error);
        });
    std::string properties = std::string(folder) + "/properties";
    mkdir(properties.c_str(), 0700);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen("properties/texturesalpha.bindump", "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    CTexturesAlpha masks;
    if (!masks.Load("properties/texturesalpha.bindump") || size < 8)
        return 0;
    const uint32_t count = ReadU32LE(data + 4);
    for (uint32_t i = 0; i < count && i < 64; ++i)
    {
        const uint8_t* entry = data + masklayout::HeaderSize + masklayout::EntrySize * i;
        const ImageId id(StringImageChars(entry));
        const int w = ReadU16LE(entry + masklayout::EntryWidth),
                  h = ReadU16LE(entry + masklayout::EntryHeight);
        const int xs[] = {-1, 0, w / 2, w - 1, w}, ys[] = {-1, 0, h / 2, h - 1, h};
        for (int x : xs)
            for (int y : ys)
                (void)masks.IsOpaque(id, x, y);
    }
    return 0;
}
