// Colour of every drawn thing: four signed 16-bit channels that arithmetic may
// push outside 0..255 until Clamp brings them back. Drawing multiplies by
// channel / 255.
#pragma once

#include <cstdint>

namespace bw
{
namespace graphics
{
enum BlendModes
{
    BlendNone = 1,
    BlendNormal = 2,
    BlendAdditive = 3
};

// v into 0..255, and into the 16-bit range.
inline int ClampChannel(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}
inline int16_t Saturate16(long long v)
{
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

struct Color
{
    int16_t Red;
    int16_t Green;
    int16_t Blue;
    int16_t Alpha;

    // Opaque white.
    Color() : Red(255), Green(255), Blue(255), Alpha(255) {}
    Color(int red, int green, int blue, int alpha)
        : Red(Saturate16(red)), Green(Saturate16(green)), Blue(Saturate16(blue)), Alpha(Saturate16(alpha))
    {
    }

    // 0xAARRGGBB.
    static Color FromARGB(uint32_t argb);
    // "#a r g b" (alpha first; numbers as by %i, missing ones 0, not
    // clamped); else a decimal integer taken as 0xAARRGGBB bits (so opaque
    // colours are negative; the unsigned form is read as well); "" gives
    // transparent black (0, 0, 0, 0). A null text reads as "".
    static Color FromString(const char* text);

    // 0xAARRGGBB of the clamped channels.
    uint32_t ToARGB() const
    {
        return static_cast<uint32_t>(ClampChannel(Alpha)) << 24 |
               static_cast<uint32_t>(ClampChannel(Red)) << 16 |
               static_cast<uint32_t>(ClampChannel(Green)) << 8 | static_cast<uint32_t>(ClampChannel(Blue));
    }

    void Clamp();
    // Each channel times f, truncated toward zero, then clamped.
    Color operator*(float f) const;
    // Channel by channel: this times other / 255, truncated toward zero, then
    // clamped (a tint).
    Color operator*(const Color& other) const;
    // Channel-wise, then clamped.
    Color operator+(const Color& other) const;
    Color operator-(const Color& other) const;

    bool operator==(const Color& other) const
    {
        return Red == other.Red && Green == other.Green && Blue == other.Blue && Alpha == other.Alpha;
    }
    bool operator!=(const Color& other) const { return !(*this == other); }
};
} // namespace graphics
} // namespace bw
