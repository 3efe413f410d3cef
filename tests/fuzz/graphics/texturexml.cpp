// The texture table builder over arbitrary XML: whatever it declares, the
// builder either refuses it or produces a table that its own checks accept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/texturedecl.h"
#include "tests/fuzz/fuzzsupport.h"

using namespace bw::graphics;

// Pictures named by the XML are looked for in an empty folder.
BWFUZZ_SCRATCH_FOLDER_WITH_LOG("texturexml")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    std::vector<char> xml(data, data + size);
    CTexturesBindump table;
    if (table.BuildFromXml(xml.data(), xml.size()) &&
        CheckTextureTable(table.GetTable(), table.GetTableSize()))
        std::abort();
    return 0;
}
