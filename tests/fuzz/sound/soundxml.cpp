// Sound declarations from outside: any "properties/sounds.xml" must give a
// table of whole records or none, never crash.
#include <cstdint>
#include <cstdlib>

#include "core/messagebox.h"
#include "sound/sounddeclarations.h"
#include "tests/fuzz/fuzzsupport.h"

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("soundxml")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    bw::diag::message::Supress(true);
    if (!bwfuzz::WriteInput("properties/sounds.xml", data, size))
        return 0;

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
