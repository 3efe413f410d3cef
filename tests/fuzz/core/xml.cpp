// Feeds arbitrary bytes to the XML reader with every callback set; each
// callback reads every byte it is handed so that the sanitizers see any span
// that leaves its buffer.
#include "core/xml.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
using bw::core::XmlLevel;
using bw::core::XmlSpan;

struct Context
{
    unsigned sum = 0;
};

// A null pointer is accepted only with length 0; a negative length aborts before the loop could
// skip it silently.
void Touch(Context* c, const char* p, int n)
{
    if (n < 0 || (n > 0 && !p))
        std::abort();
    for (int i = 0; i < n; ++i)
        c->sum += static_cast<unsigned char>(p[i]);
}

// Serves as three of the callbacks. The depth is checked before it indexes levels, and an element
// must have a name. The parent's name is read as well, since it has to stay valid while its child
// is being handled.
void CheckLevel(void* context, XmlLevel* levels, int depth)
{
    if (depth < 0 || depth >= bw::core::XmlMaxDepth || levels[depth].NameLength <= 0)
        std::abort();
    Touch(static_cast<Context*>(context), levels[depth].Name, levels[depth].NameLength);
    if (depth > 0)
        Touch(static_cast<Context*>(context), levels[depth - 1].Name, levels[depth - 1].NameLength);
}

// An attribute needs a name, but its value may be empty.
void OnAttribute(void* context, XmlLevel* levels, int depth, const XmlSpan& name, const XmlSpan& value, bool)
{
    CheckLevel(context, levels, depth);
    if (name.Length <= 0)
        std::abort();
    Touch(static_cast<Context*>(context), name.Ptr, name.Length);
    Touch(static_cast<Context*>(context), value.Ptr, value.Length);
}

void OnText(void* context, XmlLevel* levels, int depth, bool)
{
    // Comes first because it proves depth to be in range before the text is fetched from that
    // level.
    CheckLevel(context, levels, depth);
    Touch(static_cast<Context*>(context), levels[depth].Text, levels[depth].TextLength);
}
} // namespace

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("xml")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    Context context;
    // The result is ignored: refusing the input is as good an outcome as parsing it.
    bw::core::ParseXml(data, size, &context, &CheckLevel, &OnAttribute, &CheckLevel, &CheckLevel, &OnText,
                       "fuzz");
    return 0;
}
