// PowerVR files, plain and LZO-compressed, as the surface loader reads them.
// The first byte chooses the form; the rest is the file.
#include "graphics/pvrfile.h"
#include "core/log.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstddef>
#include <cstdint>

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("pvrfile")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    if (size < 1)
        return 0;
    bw::graphics::CPvrFile file;
    if (file.Parse(data + 1, size - 1, (data[0] & 1) != 0, "fuzz.pvr"))
    {
        // Every byte the file claims must be readable.
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < file.GetDataSize(); ++i)
            sum = static_cast<uint8_t>(sum + file.GetData()[i]);
    }
    return 0;
}
