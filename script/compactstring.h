// The binding library's text value: names of classes, methods and functions
// and the texts of its error listings. Short texts live inline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace raderero
{
class CompactString
{
public:
    // Texts up to this many characters are kept inline with their zero.
    static constexpr size_t InlineLength = 13;

    CompactString() { m_Buffer[0] = 0; }
    CompactString(const char* text);
    CompactString(const char* text, size_t length);
    CompactString(const std::string& text) : CompactString(text.data(), text.size()) {}
    CompactString(const CompactString& other) : CompactString(other.c_str(), other.m_Length) {}
    CompactString(CompactString&& other) noexcept;
    CompactString& operator=(const CompactString& other);
    CompactString& operator=(CompactString&& other) noexcept;
    ~CompactString();

    const char* c_str() const { return IsInline() ? m_Buffer : m_Heap; }
    size_t size() const { return m_Length; }
    bool empty() const { return m_Length == 0; }

    CompactString Concat(const CompactString& other) const;
    CompactString ConcatCStr(const char* text) const;

    // Shorter texts first; equal lengths byte by byte as unsigned characters.
    bool operator<(const CompactString& other) const;
    bool operator==(const CompactString& other) const;
    bool operator!=(const CompactString& other) const { return !(*this == other); }

private:
    bool IsInline() const { return m_Length <= InlineLength; }
    void Assign(const char* text, size_t length);
    void Release();

    union
    {
        char m_Buffer[16];
        char* m_Heap;
    };
    uint32_t m_Length = 0;
};
} // namespace raderero
