#include "core/numbers.h"

#include <algorithm>
#include <climits>
#include <cmath>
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

int32_t SaturateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::max<double>(INT32_MIN, std::min<double>(INT32_MAX, value)));
}
int32_t ClampToInt(long long value)
{
    return static_cast<int32_t>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, value)));
}

int32_t SaturatedAdd(int32_t a, int32_t b)
{
    return ClampToInt(static_cast<long long>(a) + b);
}

int32_t SaturatedSub(int32_t a, int32_t b)
{
    return ClampToInt(static_cast<long long>(a) - b);
}

int32_t SaturatedMul(int32_t a, int32_t b)
{
    return ClampToInt(static_cast<long long>(a) * b);
}
} // namespace misc
} // namespace bw
