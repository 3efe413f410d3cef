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
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int32_t>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, value)));
}

int32_t SaturateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::max<double>(INT32_MIN, std::min<double>(INT32_MAX, value)));
}
} // namespace misc
} // namespace bw
