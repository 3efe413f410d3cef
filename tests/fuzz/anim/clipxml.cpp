// The clip compiler over arbitrary XML: whatever it compiles makes a table
// that the cache reader accepts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "anim/clipcompiler.h"
#include "tests/fuzz/fuzzsupport.h"

using namespace bw::misc::anim;

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("clipxml")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    const std::vector<uint8_t> text(data, data + size);
    CClipCompiler compiler;
    compiler.Compile(text.data(), text.size(), "fuzz");
    const std::vector<uint8_t> table = compiler.BuildTable();
    if (CheckClipTable(table.data(), table.size()) != nullptr)
        __builtin_trap();
    return 0;
}
