// Little-endian field access for the byte images of the graphics caches
// (texture table, alpha masks): records are read and written field by field.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/littleendian.h"

namespace bw
{
namespace graphics
{
using core::ReadU16LE;
using core::ReadU32LE;
using core::WriteU16LE;
using core::WriteU32LE;

inline float ReadF32LE(const uint8_t* p)
{
    const uint32_t bits = ReadU32LE(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void WriteF32LE(uint8_t* p, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteU32LE(p, bits);
}
} // namespace graphics
} // namespace bw
