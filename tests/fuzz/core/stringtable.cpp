// The string table over arbitrary files: the first byte picks which file the
// rest becomes (the "S16" cache, the UTF-16 dump, or the XML); the table
// loads it or falls back, answers lookups and expansions, and a table it
// loaded writes dumps that load back to as many strings.
#include "core/stringtable.h"
#include "core/messagebox.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using bw::misc::CStringTable;

namespace
{
const char* const Files[] = {"properties/strings.bindump", "properties/strings.xml.bin_utf16le",
                             "properties/strings.xml.bin_utf32le", "properties/strings.xml"};

void RemoveFiles()
{
    for (const char* file : Files)
        std::remove(file);
}

size_t Use(const CStringTable& table)
{
    size_t units = 0;
    for (int id : {-1, 0, 1, 2, 3, 7, 100, 65535, 2147483647})
        units += std::char_traits<wchar_t>::length(table.GetString(id));
    units += table.FormatByStringsID(L"$1 $$ $2$ $x $4294967296 $").size();
    units += table.FormatByStringsID("$0$3").size() + size_t(table.GetStringLen(L"$1$2"));
    return units;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!bwfuzz::EnterScratchFolderWithLog("stringtable"))
        std::abort();
    bw::diag::message::Supress(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    if (size < 1)
        return 0;
    RemoveFiles();
    const char* file = data[0] < 0x40 ? Files[0] : data[0] < 0x80 ? Files[1] : Files[3];
    if (!bwfuzz::WriteInput(file, data + 1, size - 1))
        return 0;
    const bw::core::CGamePack pack("game.pack");
    CStringTable table;
    table.Load(pack);
    volatile size_t keep = Use(table);
    if (table.IsLoaded() && table.GetCount() > 0)
    {
        RemoveFiles();
        if (!table.SaveDumps())
            __builtin_trap();
        CStringTable again;
        again.Load(pack);
        if (!again.IsLoaded() || again.GetCount() != table.GetCount())
            __builtin_trap(); // the dumps lost or gained strings
        keep = keep + Use(again);
    }
    (void)keep;
    return 0;
}
