// The particle table cache reader over arbitrary bytes: an accepted table is
// looked up by every record's id and its fields read, so that any read
// outside the bytes shows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/particledecl.h"
#include "tests/fuzz/fuzzsupport.h"

using namespace bw::graphics;

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("particlecache")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    if (size > UINT32_MAX)
        return 0;
    // A copy of exactly the input's size, so that reading one byte past it is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    CParticlesBindump table;
    if (!table.ReadCache(bytes.data(), uint32_t(bytes.size())))
        return 0;
    float sink = 0;
    for (size_t i = 0; i < table.GetCount(); ++i)
        if (const ParticleDeclaration* found = table.Find(table.GetRecord(i).Id))
            sink += found->Emission + float(found->TexId.Length()) + float(found->EndColor.Alpha);
    volatile float keep = sink;
    (void)keep;
    return 0;
}
