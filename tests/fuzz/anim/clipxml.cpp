// The clip compiler over arbitrary XML: whatever it compiles makes a table
// that the cache reader accepts.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "anim/clipcompiler.h"
#include "core/log.h"

using namespace bw::misc::anim;

namespace
{
void OpenLog()
{
    const std::string path = (std::filesystem::temp_directory_path() / "bw_fuzz_clipxml.bwlog").string();
    bw::diag::CLog::GetInstance()->Open(std::wstring(path.begin(), path.end()).c_str());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Lines go to a file: kept in memory they would grow with every run.
    static const bool logged = (OpenLog(), true);
    (void)logged;
    const std::vector<uint8_t> text(data, data + size);
    CClipCompiler compiler;
    compiler.Compile(text.data(), text.size(), "fuzz");
    const std::vector<uint8_t> table = compiler.BuildTable();
    if (CheckClipTable(table.data(), table.size()) != nullptr)
        __builtin_trap();
    return 0;
}
