/*
 * Builds colours from packed words or text and does the arithmetic on them. Text starting with '#'
 * is read here number by number, and other text goes through the data number reader and FromARGB.
 * Scaling by a float bounds each channel itself, while tinting, adding and subtracting compute in
 * wider types, let the constructor saturate to 16 bits and then call Clamp.
 */
#include "core/color.h"

#include "core/numberreader.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace bw
{
namespace graphics
{
namespace
{
int16_t ScaleChannel(int16_t channel, float f)
{
    float v = static_cast<float>(channel) * f;
    if (!(v > 0.0f)) // also NaN
        return 0;
    // The bound is tested before the cast, since converting a float beyond the int16_t range is
    // undefined. 200 * 1.5 gives 255, and 101 * 0.5 gives 50.
    return v >= 255.0f ? 255 : static_cast<int16_t>(v);
}

// Reads "%i" from text: blanks, a sign, then a decimal, 0x hexadecimal or 0
// octal number; false when no digits follow.
bool ReadScanInt(const char*& text, long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 0);
    if (end == text)
        return false;
    // Moves the caller's cursor behind the number, so the next call reads the following one.
    text = end;
    return true;
}
} // namespace

Color Color::FromARGB(uint32_t argb)
{
    return Color((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

Color Color::FromString(const char* text)
{
    if (!text || !*text)
        return Color(0, 0, 0, 0);
    if (*text == '#')
    {
        long long channels[4] = {0, 0, 0, 0}; // alpha, red, green, blue
        const char* cursor = text + 1;
        // The first failure ends the loop and leaves the rest 0: "#255 10 20" is alpha 255, red
        // 10, green 20, blue 0.
        for (long long& channel : channels)
            if (!ReadScanInt(cursor, channel))
                break;
        return Color(Saturate16(channels[1]), Saturate16(channels[2]), Saturate16(channels[3]),
                     Saturate16(channels[0]));
    }
    return FromARGB(diag::ReadDataArgb(text).value);
}

void Color::Clamp()
{
    Red = static_cast<int16_t>(ClampChannel(Red));
    Green = static_cast<int16_t>(ClampChannel(Green));
    Blue = static_cast<int16_t>(ClampChannel(Blue));
    Alpha = static_cast<int16_t>(ClampChannel(Alpha));
}

Color Color::operator*(float f) const
{
    Color c;
    c.Red = ScaleChannel(Red, f);
    c.Green = ScaleChannel(Green, f);
    c.Blue = ScaleChannel(Blue, f);
    c.Alpha = ScaleChannel(Alpha, f);
    return c;
}

Color Color::operator*(const Color& other) const
{
    // 255 is neutral, and 200 tinted by 128 gives 100.39, so 100.
    auto tint = [](int a, int b) { return static_cast<int>(std::trunc(a * static_cast<double>(b) / 255.0)); };
    Color c(tint(Red, other.Red), tint(Green, other.Green), tint(Blue, other.Blue), tint(Alpha, other.Alpha));
    c.Clamp();
    return c;
}

Color Color::operator+(const Color& other) const
{
    Color c(Red + other.Red, Green + other.Green, Blue + other.Blue, Alpha + other.Alpha);
    c.Clamp();
    return c;
}

Color Color::operator-(const Color& other) const
{
    // Alpha is subtracted too, so one opaque colour minus another has alpha 0.
    Color c(Red - other.Red, Green - other.Green, Blue - other.Blue, Alpha - other.Alpha);
    c.Clamp();
    return c;
}
} // namespace graphics
} // namespace bw
