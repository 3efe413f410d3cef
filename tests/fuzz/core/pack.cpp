// Fuzzes the pack reader: the input is taken as a whole game.pack. Every file
// the pack hands out must lie inside its mapping.
#include "core/gamepack.h"
#include "core/log.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Writes three bytes, so out needs room for them. The fixed answer keeps runs repeatable and fits
// the "!langs/de/" probe below.
bool FuzzLanguage(char* out)
{
    out[0] = 'd';
    out[1] = 'e';
    out[2] = 0;
    return true;
}

struct Names
{
    std::vector<std::string> names;
};

// The name is copied into a string, so it can be used after the enumeration has ended.
void Collect(void* context, const char* name)
{
    static_cast<Names*>(context)->names.push_back(name);
}

void CheckInside(const bw::core::CGamePack& pack, const char* path)
{
    uint32_t size = 0;
    const unsigned char* data = static_cast<const unsigned char*>(pack.LoadFile(path, &size));
    if (!data)
        return;
    // Data outside the mapping gets no bounds check and is only freed. The upper end is included,
    // so that an empty file placed right at the end still counts as inside.
    if (pack.HasPack() && data >= pack.GetPackView() && data <= pack.GetPackView() + pack.GetPackSize())
    {
        if (data + size > pack.GetPackView() + pack.GetPackSize())
            __builtin_trap();
        // Being volatile, the sum keeps the compiler from dropping the reads that the sanitizers
        // are to watch.
        volatile unsigned sum = 0;
        for (uint32_t i = 0; i < size; ++i)
            sum = sum + data[i];
    }
    pack.FreeFile(data);
}
} // namespace

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("pack")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    bw::core::SetUserLanguageQuery(&FuzzLanguage);
    if (!bwfuzz::WriteInput("game.pack", data, size))
        return 0;

    bw::core::CGamePack pack("game.pack");
    Names all;
    pack.EnumFiles("", &Collect, &all);
    for (const std::string& name : all.names)
    {
        CheckInside(pack, name.c_str());
        pack.IsLocalizedFile(name.c_str());
    }
    Names some;
    pack.EnumFiles("a", &Collect, &some);
    // Fixed names are asked for whatever the pack lists, so lookups run even when the enumeration
    // gave nothing.
    for (const char* probe : {"a.txt", "dir/b.bin", "!langs/de/a.txt", "zzz"})
    {
        CheckInside(pack, probe);
        pack.IsFileExist(probe);
    }
    return 0;
}
