// Particle declarations over arbitrary XML: whatever records the parser
// keeps build a table whose image reads back as a cache, record for record.
#include "graphics/particledecl.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace bw::graphics;

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("particlexml")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    // A copy of exactly the input's size, so that reading one byte past it is caught.
    const std::vector<uint8_t> xml(data, data + size);
    std::vector<ParticleDeclaration> records;
    ParseParticleXml(xml.data(), xml.size(), "fuzz", records);
    CParticlesBindump built;
    built.Build(records);
    const std::vector<uint8_t>& image = built.GetImage();
    CParticlesBindump read;
    if (!read.ReadCache(image.data(), uint32_t(image.size())) || read.GetCount() != built.GetCount())
        __builtin_trap(); // a table built from XML must read back as a cache
    for (size_t i = 0; i < built.GetCount(); ++i)
        if (!read.Find(built.GetRecord(i).Id))
            __builtin_trap();
    return 0;
}
