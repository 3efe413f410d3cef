// Sound caches from outside: any bytes must load (as a table or, refused, from
// the XML) or fail, never crash, and every record of a table must read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/messagebox.h"
#include "sound/sounddeclarations.h"

namespace
{
// A folder of its own, so that the cache and the XML source are the only files.
char g_Folder[] = "/tmp/bw-fuzz-soundcache-XXXXXX";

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
    FILE* file = std::fopen("properties/sounds.bindump", "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    bw::sound::CSoundDeclarations table;
    if (table.Load())
    {
        size_t text = 0;
        for (int i = 0; i < table.GetCount(); ++i)
        {
            const bw::sound::SoundDeclaration record = table.GetRecord(i);
            text += record.file.Length() + record.id.Length() + record.group.Length();
        }
        if (text > size)
            std::abort(); // strings can only come from the image
    }
    return 0;
}
