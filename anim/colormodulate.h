// Colours multiplied channel by channel, as the clip objects tint what they
// draw: trunc(a x b / 255), clamped to 0..255.
#pragma once

#include <algorithm>

#include "core/color.h"

namespace bw
{
namespace misc
{
namespace anim
{
inline int16_t ModulateChannel(int16_t a, int16_t b)
{
    const int v = int(a * b / 255.0);
    return static_cast<int16_t>(std::max(0, std::min(255, v)));
}

inline graphics::Color ModulateColor(const graphics::Color& a, const graphics::Color& b)
{
    graphics::Color c;
    c.Red = ModulateChannel(a.Red, b.Red);
    c.Green = ModulateChannel(a.Green, b.Green);
    c.Blue = ModulateChannel(a.Blue, b.Blue);
    c.Alpha = ModulateChannel(a.Alpha, b.Alpha);
    return c;
}
} // namespace anim
} // namespace misc
} // namespace bw
