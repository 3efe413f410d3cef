// The settings merge over arbitrary XML (game.xml and the property files):
// any bytes merge or are refused, the tree they leave can be walked and
// copied, and once every tree is gone no value text is referenced any more
// than before the input.
#include "core/settings.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using bw::core::CSettings;
using bw::core::CSettingsGroup;
using bw::core::CSettingsRefCountedConstString;

namespace
{
// Reads every attribute of every group, depth first, to a bounded depth.
size_t Walk(const CSettingsGroup& group, int depth)
{
    size_t bytes = 0;
    for (unsigned i = 0; i < group.EnumAttributes(); ++i)
    {
        const bw::Identifier& name = group.GetAttribute(i);
        bytes += group.GetValue(name).size() + unsigned(group.IsValue(name));
        bytes +=
            group.GetValueAs<std::wstring>(name).size() + group.GetValueAs<bw::Identifier>(name).Length();
        bytes += size_t(group.GetValueAs<bw::graphics::Color>(name).Alpha) +
                 size_t(group.GetValueAs<bw::misc::Vector<float>>(name).X != 0);
    }
    if (depth == 0)
        return bytes;
    for (const CSettingsGroup* child = group.GetFirstChildRef(); child; child = child->GetNextSiblingRef())
    {
        bytes += Walk(*child, depth - 1);
        bytes += group.EnumChildren(child->GetId());
        bytes += size_t(group.GetNamedChildRef(child->GetId()) != nullptr);
    }
    return bytes;
}
} // namespace

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("settings")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    const size_t referencedBefore = CSettingsRefCountedConstString::GetReferencedBytes();
    {
        CSettings settings;
        // Two files merged one after the other, as game.xml and a property file.
        settings.MergeXml(data, size, "game.xml");
        settings.MergeXml(data, size, "properties/more.xml");
        CSettings copy;
        settings.CopyTo(copy);
        volatile size_t keep = Walk(settings, 16) + Walk(copy, 16);
        (void)keep;
        if (CSettingsRefCountedConstString::GetReferencedBytes() >
            CSettingsRefCountedConstString::GetTotalBytes())
            __builtin_trap();
    }
    if (CSettingsRefCountedConstString::GetReferencedBytes() != referencedBefore)
        __builtin_trap(); // a value text outlived every tree that held it
    return 0;
}
