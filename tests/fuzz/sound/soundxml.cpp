// Sound declarations from outside: any "properties/sounds.xml" must give a
// table of whole records or none, never crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "core/messagebox.h"
#include "sound/sounddeclarations.h"

namespace
{
char g_Folder[] = "/tmp/bw-fuzz-soundxml-XXXXXX";

void LeaveScratchFolder()
{
    unlink("properties/sounds.bindump");
    unlink("properties/sounds.xml");
    rmdir("properties");
    rmdir(g_Folder);
}

bool EnterScratchFolder()
{
    if (!mkdtemp(g_Folder) || chdir(g_Folder) != 0)
        return false;
    std::atexit(&LeaveScratchFolder);
    return mkdir("properties", 0700) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = EnterScratchFolder();
    if (!ready)
        return 0;
    bw::diag::message::Supress(true);
    FILE* file = std::fopen("properties/sounds.xml", "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    bw::sound::CSoundDeclarations table;
    if (table.LoadXml("properties/sounds.xml"))
    {
        if (!bw::sound::CSoundDeclarations::IsValidImage(table.GetData(), table.GetSize()))
            std::abort(); // a table built here must pass as a cache
        for (int i = 0; i < table.GetCount(); ++i)
            table.GetRecord(i);
    }
    return 0;
}
