// Sound caches from outside: any bytes must load (as a table or, refused, from
// the XML) or fail, never crash, and every record of a table must read.
#include <cstdint>
#include <cstdlib>

#include "core/messagebox.h"
#include "sound/sounddeclarations.h"
#include "tests/fuzz/fuzzsupport.h"

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("soundcache")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    bw::diag::message::Supress(true);
    if (!bwfuzz::WriteInput("properties/sounds.bindump", data, size))
        return 0;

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
