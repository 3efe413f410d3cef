// String<char, N> records stored whole in the graphics caches (texture table,
// alpha masks): u16 length, u16 capacity, u16 hash (0 = not computed), u16
// reserved, then N characters. The caches may lie in read-only memory, so
// nothing here writes into an image that it reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bwstring.h"
#include "core/littleendian.h"

namespace bw
{
namespace graphics
{
typedef String<char, 88> ImageId;

const size_t StringImageHeader = 8;
const size_t IdImageSize = StringImageHeader + 88;    // String<char, 88>
const size_t PathImageSize = StringImageHeader + 120; // String<char, 120>

inline uint16_t StringImageLength(const uint8_t* image)
{
    return core::ReadU16LE(image);
}

inline const char* StringImageChars(const uint8_t* image)
{
    return reinterpret_cast<const char*>(image + StringImageHeader);
}

// True when the text and its terminator lie inside the N characters.
bool IsValidStringImage(const uint8_t* image, size_t capacity);

// Three-way comparison of the image's characters with a text, in the String
// ordering (unsigned bytes, a prefix first).
int CompareStringImage(const uint8_t* image, const char* text);

// String equality (length, hash, characters); a stored hash of 0 is computed
// on a copy.
bool StringImageEquals(const uint8_t* image, const ImageId& id);

// Writes a whole image: header, the characters, zeros up to the capacity.
void WriteStringImage(uint8_t* image, uint16_t capacity, const char* text, uint16_t length, uint16_t hash);

// Bisects count records of stride bytes, each starting with a String<char, 88>
// image, sorted by the String ordering; the index of the one equal to id, or
// -1. The steps are those of the engine's table look-ups: the middle record is
// tested for equality first, and after the loop the lower bound once more.
long FindStringRecord(const uint8_t* first, size_t count, size_t stride, const ImageId& id);
} // namespace graphics
} // namespace bw
