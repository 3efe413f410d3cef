/*
 * Reads, checks, writes and searches strings that lie as raw bytes: little-endian 16-bit header
 * fields, then the characters. Equality compares length and hash before the characters, while
 * ordering looks at the characters alone. FindStringRecord combines the two, so its records must
 * be sorted as CompareStringImage orders them.
 */
#include "graphics/stringimage.h"

#include <cstring>

#include "core/littleendian.h"

namespace bw
{
namespace graphics
{
namespace
{
uint16_t StoredOrComputedHash(const uint8_t* image)
{
    const uint16_t stored = core::ReadU16LE(image + 4);
    if (stored != 0)
        return stored;
    return ComputeStringHash(StringImageChars(image), StringImageLength(image));
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// Equality against a key whose hash is already known.
bool Equals(const uint8_t* image, const ImageId& key, uint16_t keyLength, uint16_t keyHash)
{
    return StringImageLength(image) == keyLength && StoredOrComputedHash(image) == keyHash &&
           std::strcmp(StringImageChars(image), key.c_str()) == 0;
}
} // namespace

bool IsValidStringImage(const uint8_t* image, size_t capacity)
{
    const uint16_t length = StringImageLength(image);
    // The length test comes first because it bounds the read of the terminator: with a capacity of
    // 88, length 87 puts it in the last character and 88 is refused. A zero inside the text is
    // refused too, since strcmp would stop there.
    return length < capacity && image[StringImageHeader + length] == 0 &&
           std::memchr(image + StringImageHeader, 0, length) == nullptr;
}

// strcmp orders by unsigned bytes, which is the String ordering.
int CompareStringImage(const uint8_t* image, const char* text)
{
    return Sign(std::strcmp(StringImageChars(image), text));
}

bool StringImageEquals(const uint8_t* image, const ImageId& id)
{
    return Equals(image, id, uint16_t(id.Length()), ComputeStringHash(id.c_str(), id.Length()));
}

void WriteStringImage(uint8_t* image, uint16_t capacity, const char* text, uint16_t length, uint16_t hash)
{
    core::WriteU16LE(image, length);
    core::WriteU16LE(image + 2, capacity);
    core::WriteU16LE(image + 4, hash);
    core::WriteU16LE(image + 6, 0);
    // The zero fill supplies the terminator, so length must be below capacity.
    std::memset(image + StringImageHeader, 0, capacity);
    std::memcpy(image + StringImageHeader, text, length);
}

long FindStringRecord(const uint8_t* first, size_t count, size_t stride, const ImageId& id)
{
    const ImageId& key = id;
    const uint16_t keyLength = uint16_t(id.Length());
    const uint16_t keyHash = ComputeStringHash(id.c_str(), id.Length());
    long lo = 0;
    long hi = long(count) - 1;
    while (lo < hi)
    {
        const long mid = (lo + hi) / 2;
        const uint8_t* record = first + size_t(mid) * stride;
        if (Equals(record, key, keyLength, keyHash))
            return mid;
        if (CompareStringImage(record, key.c_str()) <= 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // The loop can end with one record untested: of three, a search for the last tests index 1,
    // sets lo to 2 and stops. With count 0 the bound check rejects lo.
    if (lo >= 0 && size_t(lo) < count && Equals(first + size_t(lo) * stride, key, keyLength, keyHash))
        return lo;
    return -1;
}
} // namespace graphics
} // namespace bw
