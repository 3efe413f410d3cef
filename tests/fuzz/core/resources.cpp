// Resource declarations over arbitrary XML: any bytes parse or are refused;
// the groups and declarations they leave can be walked, and in a file that
// parses no two declarations of one group share an id.
#include "core/resources.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

using bw::core::CDeclarationGroup;
using bw::core::CResourceDeclarations;
using bw::core::FontDeclaration;

namespace
{
// parsed: the data was well-formed. A declaration cut off inside its start
// tag stays in the group unchecked, so ids are compared only then.
size_t Walk(const CDeclarationGroup& group, int depth, bool parsed)
{
    size_t bytes = group.GetName().Length() + group.GetFlags();
    std::set<std::string> ids;
    for (const FontDeclaration& font : group.GetDeclarations())
    {
        bytes += font.GetImage().Length() + font.GetFile().size() + font.GetColor().Alpha + font.GetFlags();
        if (!ids.insert(font.GetId().c_str()).second && parsed)
            __builtin_trap(); // within one file the first declaration of an id wins
    }
    if (depth > 0)
        for (const CDeclarationGroup& child : group.GetChildGroups())
            bytes += Walk(child, depth - 1, parsed);
    return bytes;
}
} // namespace

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("resources")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    // Into the root, and into a named group. One parse each: ids repeat
    // legitimately across two files.
    CResourceDeclarations root, named;
    const bool rootParsed = root.Parse(data, size, bw::Identifier(""), "fuzz");
    const bool namedParsed = named.Parse(data, size, bw::Identifier("fonts"), "fuzz");
    volatile size_t keep = Walk(root, 32, rootParsed) + Walk(named, 32, namedParsed);
    (void)keep;
    return 0;
}
