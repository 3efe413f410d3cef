// Fixed-capacity string record: the inline identifier type of the engine.
//
// Record image (little-endian, what caches and the pack store):
//   u16 length, u16 capacity (N), u16 hash (0 = not computed), u16 reserved,
//   then N units: the text and its terminating zero.
// A unit is one byte for char and one UTF-16 unit for wchar_t (stored as 16
// bits in the image, held in a wchar_t in memory), so at most N - 1 units fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "core/littleendian.h"

namespace bw
{
// Hash of length units: the units taken as bytes (1 per char, 2 per UTF-16
// unit, a char text of odd length padded with its terminator), read as
// little-endian 16-bit words, h = ror16(h, 1) + word; a result of 0 becomes 1.
namespace stringdetail
{
inline uint16_t HashStep(uint32_t h, uint32_t word)
{
    return static_cast<uint16_t>(((h >> 1) | (h << 15)) + word);
}
inline uint16_t NonZero(uint16_t h)
{
    return h ? h : 1;
}

inline uint32_t UnitValue(char c)
{
    return static_cast<unsigned char>(c);
}
inline uint32_t UnitValue(wchar_t c)
{
    return static_cast<uint32_t>(c) & 0xFFFFu;
}

template <typename T> size_t TextLength(const T* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// Where a text of count units is cut to at most room units: a wide text is
// never cut between the halves of a surrogate pair.
inline size_t CutLength(const char*, size_t count, size_t room)
{
    return count < room ? count : room;
}
inline size_t CutLength(const wchar_t* text, size_t count, size_t room)
{
    if (count <= room)
        return count;
    const bool splitsPair = room > 0 && (UnitValue(text[room - 1]) & 0xFC00u) == 0xD800u &&
                            (UnitValue(text[room]) & 0xFC00u) == 0xDC00u;
    return splitsPair ? room - 1 : room;
}

// -1, 0 or 1: unit by unit as unsigned values; a prefix sorts first.
template <typename T> int CompareUnits(const T* a, const T* b)
{
    for (;; ++a, ++b)
    {
        uint32_t x = UnitValue(*a), y = UnitValue(*b);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

// The image's 16-bit fields; values above 16 bits keep their low half.
inline void PutU16(uint8_t* p, uint32_t v)
{
    core::WriteU16LE(p, static_cast<uint16_t>(v));
}
} // namespace stringdetail

inline uint16_t ComputeStringHash(const char* units, size_t length)
{
    uint32_t h = 0;
    for (size_t i = 0; i < length; i += 2)
    {
        uint32_t high = i + 1 < length ? static_cast<unsigned char>(units[i + 1]) : 0u;
        h = stringdetail::HashStep(h, static_cast<unsigned char>(units[i]) | (high << 8));
    }
    return stringdetail::NonZero(static_cast<uint16_t>(h));
}

inline uint16_t ComputeStringHash(const wchar_t* units, size_t length)
{
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i)
        h = stringdetail::HashStep(h, stringdetail::UnitValue(units[i]));
    return stringdetail::NonZero(static_cast<uint16_t>(h));
}

template <typename T, size_t N> class String
{
    static_assert(N >= 1 && N <= 0xFFFF, "capacity must fit the 16-bit field");

public:
    typedef T CharType;
    static constexpr size_t Capacity = N;
    // Bytes per unit in the record image.
    static constexpr size_t UnitBytes = sizeof(T) == 1 ? 1 : 2;
    static constexpr size_t ImageSize = 8 + N * UnitBytes;

    // Only the text up to its terminator is ever read: the units after it
    // are left as they are (no zero-fill of an id about to be overwritten).
    String() : m_Length(0), m_Capacity(N), m_Hash(0), m_Reserved(0) { m_Chars[0] = 0; }
    String(const T* text) : String() { Assign(text); }
    String(const T* text, size_t count) : String() { AssignRange(text, count); }

    // Copies only the text: a pooled record (see idpool.h) is shorter than N.
    String(const String& other) : m_Length(0), m_Capacity(N), m_Hash(0), m_Reserved(other.m_Reserved)
    {
        CopyFrom(other);
    }
    String& operator=(const String& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    // The assignments truncate a text longer than N - 1 units (a wide one
    // never between the halves of a surrogate pair) and then return false;
    // the result is always terminated.
    bool Assign(const T* text)
    {
        return text ? AssignRange(text, stringdetail::TextLength(text)) : (Clear(), true);
    }
    bool AssignRange(const T* text, size_t count)
    {
        size_t n = stringdetail::CutLength(text, count, N - 1);
        if (n)
            std::memmove(m_Chars, text, n * sizeof(T));
        m_Chars[n] = 0;
        m_Length = static_cast<uint16_t>(n);
        m_Hash = 0;
        return n == count;
    }
    template <size_t M> bool Append(const String<T, M>& other)
    {
        size_t n = stringdetail::CutLength(other.c_str(), other.Length(), N - 1 - m_Length);
        if (n)
            std::memmove(m_Chars + m_Length, other.c_str(), n * sizeof(T));
        m_Length = static_cast<uint16_t>(m_Length + n);
        m_Chars[m_Length] = 0;
        m_Hash = 0;
        return n == other.Length();
    }

    // Length 0, hash 0, first unit zero; the rest of the buffer is kept.
    void Clear()
    {
        m_Length = 0;
        m_Hash = 0;
        m_Chars[0] = 0;
    }

    // Computes the hash, stores it in the record and returns it.
    uint16_t GetHash() const
    {
        m_Hash = ComputeStringHash(m_Chars, m_Length);
        return m_Hash;
    }
    // The stored hash field (0 when not computed yet).
    uint16_t CachedHash() const { return m_Hash; }
    void SetCachedHash(uint16_t hash) const { m_Hash = hash; }

    // Length, then hash (computed where still 0), then the characters.
    template <size_t M> bool operator==(const String<T, M>& other) const
    {
        if (m_Length != other.Length())
            return false;
        uint16_t mine = m_Hash ? m_Hash : GetHash();
        uint16_t theirs = other.CachedHash() ? other.CachedHash() : other.GetHash();
        return mine == theirs && CompareChars(other.c_str()) == 0;
    }
    template <size_t M> bool operator!=(const String<T, M>& other) const { return !(*this == other); }

    // Three-way comparison of the characters alone: the order of every map
    // and set keyed by String.
    template <size_t M> int Compare(const String<T, M>& other) const
    {
        return stringdetail::CompareUnits(m_Chars, other.c_str());
    }
    int CompareChars(const T* text) const { return stringdetail::CompareUnits(m_Chars, text); }

    // Index of the first occurrence of text at or after start, or -1 (also
    // for a start outside 0..length).
    int Find(const T* text, int start) const
    {
        if (!text || start < 0 || start > m_Length)
            return -1;
        size_t n = stringdetail::TextLength(text);
        for (size_t i = static_cast<size_t>(start); i + n <= m_Length; ++i)
            if (std::memcmp(m_Chars + i, text, n * sizeof(T)) == 0)
                return static_cast<int>(i);
        return -1;
    }

    bool empty() const { return m_Length == 0; }
    const T* c_str() const { return m_Chars; }
    size_t Length() const { return m_Length; }
    // The capacity field: N, or a pooled copy's own size.
    uint16_t CapacityField() const { return m_Capacity; }

    // The record image: the header as held, the text, zeros after the
    // terminator up to N units.
    void WriteImage(uint8_t* out) const
    {
        using namespace stringdetail;
        PutU16(out, m_Length);
        PutU16(out + 2, N);
        PutU16(out + 4, m_Hash);
        PutU16(out + 6, m_Reserved);
        uint8_t* units = out + 8;
        std::memset(units, 0, N * UnitBytes);
        for (size_t i = 0; i < m_Length; ++i)
            PutUnit(units + i * UnitBytes, UnitValue(m_Chars[i]));
    }
    // Reads an image of this capacity; false (and the string cleared) when
    // the length does not fit or the text is not terminated there.
    bool ReadImage(const uint8_t* in)
    {
        using namespace stringdetail;
        size_t length = core::ReadU16LE(in);
        const uint8_t* units = in + 8;
        if (length >= N || GetUnit(units + length * UnitBytes) != 0)
        {
            Clear();
            return false;
        }
        for (size_t i = 0; i < length; ++i)
            m_Chars[i] = static_cast<T>(GetUnit(units + i * UnitBytes));
        m_Chars[length] = 0;
        m_Length = static_cast<uint16_t>(length);
        m_Hash = core::ReadU16LE(in + 4);
        m_Reserved = core::ReadU16LE(in + 6);
        return true;
    }

private:
    template <typename, size_t> friend class String;

    static void PutUnit(uint8_t* p, uint32_t v)
    {
        if (UnitBytes == 1)
            p[0] = static_cast<uint8_t>(v);
        else
            stringdetail::PutU16(p, v);
    }
    static uint32_t GetUnit(const uint8_t* p) { return UnitBytes == 1 ? p[0] : core::ReadU16LE(p); }

    void CopyFrom(const String& other)
    {
        AssignRange(other.m_Chars, other.m_Length);
        m_Hash = other.m_Hash;
    }

    uint16_t m_Length;
    uint16_t m_Capacity;
    mutable uint16_t m_Hash;
    uint16_t m_Reserved;
    T m_Chars[N];
};

// Strict weak order by Compare, for ordered containers.
struct StringLess
{
    template <typename S> bool operator()(const S& a, const S& b) const { return a.Compare(b) < 0; }
    template <typename S> bool operator()(const S* a, const S* b) const { return a->Compare(*b) < 0; }
};
} // namespace bw
