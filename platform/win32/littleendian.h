// Little-endian fields of file and memory images (caches, the pack, pixel
// rows, shader code), read and written byte by byte so that neither the
// host's byte order nor alignment matters.
#pragma once

#include <cstdint>
#include <cstring>

namespace bw
{
namespace platform
{
inline uint16_t ReadU16LE(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t ReadU32LE(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t ReadI32LE(const unsigned char* p)
{
    return static_cast<int32_t>(ReadU32LE(p));
}

inline void WriteU16LE(unsigned char* p, uint16_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

inline void WriteU32LE(unsigned char* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// IEEE single precision, as its 32 bits.
inline float ReadF32LE(const unsigned char* p)
{
    const uint32_t bits = ReadU32LE(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void WriteF32LE(unsigned char* p, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteU32LE(p, bits);
}
} // namespace platform
} // namespace bw
