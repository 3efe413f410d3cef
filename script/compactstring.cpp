/*
 * Keeps a text either in the object's own buffer or in a heap block, and the length alone tells
 * which. Assign fills the right one for a new object, and Release frees the block and leaves an
 * empty inline text. Moves copy the union's bytes, so a heap pointer changes owner without an
 * allocation.
 */
#include "script/compactstring.h"

#include <cstring>

namespace raderero
{
CompactString::CompactString(const char* text) : CompactString(text, text ? std::strlen(text) : 0) {}

CompactString::CompactString(const char* text, size_t length)
{
    Assign(text, length);
}

CompactString::CompactString(CompactString&& other) noexcept : m_Length(other.m_Length)
{
    std::memcpy(m_Buffer, other.m_Buffer, sizeof(m_Buffer));
    // The emptied source counts as inline, so its destructor leaves the taken block alone.
    other.m_Length = 0;
    other.m_Buffer[0] = 0;
}

CompactString& CompactString::operator=(const CompactString& other)
{
    if (this != &other)
    {
        // The copy is made first, so a failed allocation leaves the old text in place.
        CompactString copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CompactString& CompactString::operator=(CompactString&& other) noexcept
{
    if (this != &other)
    {
        Release();
        m_Length = other.m_Length;
        std::memcpy(m_Buffer, other.m_Buffer, sizeof(m_Buffer));
        other.m_Length = 0;
        other.m_Buffer[0] = 0;
    }
    return *this;
}

CompactString::~CompactString()
{
    Release();
}

void CompactString::Release()
{
    if (!IsInline())
        delete[] m_Heap;
    m_Length = 0;
    m_Buffer[0] = 0;
}

void CompactString::Assign(const char* text, size_t length)
{
    m_Length = static_cast<uint32_t>(length);
    char* target = m_Buffer;
    // 13 characters and their zero stay in the buffer; 14 take a block of 15 bytes.
    if (!IsInline())
    {
        m_Heap = new char[length + 1];
        target = m_Heap;
    }
    if (length)
        std::memcpy(target, text, length);
    target[length] = 0;
}

CompactString CompactString::Concat(const CompactString& other) const
{
    std::string joined;
    joined.reserve(m_Length + other.m_Length);
    joined.append(c_str(), m_Length).append(other.c_str(), other.m_Length);
    return CompactString(joined);
}

CompactString CompactString::ConcatCStr(const char* text) const
{
    return Concat(CompactString(text));
}

bool CompactString::operator<(const CompactString& other) const
{
    // By this rule "z" sorts before "aa".
    if (m_Length != other.m_Length)
        return m_Length < other.m_Length;
    return std::memcmp(c_str(), other.c_str(), m_Length) < 0;
}

bool CompactString::operator==(const CompactString& other) const
{
    return m_Length == other.m_Length && std::memcmp(c_str(), other.c_str(), m_Length) == 0;
}
} // namespace raderero
