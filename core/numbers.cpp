#include "core/numbers.h"

#include <cstdlib>

namespace bw
{
namespace misc
{
int32_t ParseSaturatedInt(const char* text)
{
    return ParseSaturatedInt(text, nullptr);
}

int32_t ParseSaturatedInt(const char* text, bool* clamped)
{
    // strtoll saturates at its own range: beyond it is beyond ours too.
    const long long value = std::strtoll(text, nullptr, 10);
    const int32_t result = ClampToInt(value);
    if (clamped)
        *clamped = result != value;
    return result;
}
} // namespace misc
} // namespace bw
