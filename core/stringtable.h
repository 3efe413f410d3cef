// The localised string table: user-visible texts addressed by integer ids,
// read from a binary cache when there is one, else compiled from
// "properties/strings.xml". Texts refer to table strings with "$<id>"
// markers, which FormatByStringsID expands.
//
// What the XML gives wrong is reported once with its element: an id that is
// no whole number, beyond the int range, negative (no marker names it),
// given twice (the first string is found) or without a text, and a text the
// conversion cannot hold.
//
// Cache block (little-endian): u32 magic, i32 count, count entries {i32 id,
// i32 byte offset of the text from the block start} sorted by id, then the
// zero-terminated texts in 16-bit units (S16, S16L) or 32-bit units (S32L).
#pragma once

#include "core/gamepack.h"
#include "core/tablefiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bw
{
namespace misc
{
class CStringTable
{
public:
    static constexpr uint32_t MagicS16 = 0x01363153;  // "S16" 1: properties/strings.bindump
    static constexpr uint32_t MagicS16L = 0x4C363153; // "S16L": strings.xml.bin_utf16le
    static constexpr uint32_t MagicS32L = 0x4C323353; // "S32L": strings.xml.bin_utf32le
    static constexpr size_t NotFoundCapacity = 255;

    // The one table, created empty on first use.
    static CStringTable* Instance();

    CStringTable();
    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;

    // Fills the table (replacing what it held) through the process's pack,
    // or through the given one.
    void Load();
    void Load(const core::CGamePack& pack);

    // The table string, or "String "$<id>" has not found!" in a buffer of the
    // table that the next miss overwrites.
    const wchar_t* GetString(int id) const;
    // "$$" becomes "$"; "$" and the digits behind it (none: 0) become that
    // string. Table strings are not expanded again. With allFound: whether
    // every marker named a string of the table.
    std::wstring FormatByStringsID(const std::wstring& text) const;
    std::wstring FormatByStringsID(const std::wstring& text, bool* allFound) const;
    std::wstring FormatByStringsID(const std::string& ansi) const;
    std::wstring FormatByStringsID(const char* ansi) const;
    int GetStringLen(const std::wstring& text) const;

    // Writes the table as "properties/strings.xml.bin_utf16le" and
    // "properties/strings.xml.bin_utf32le", where Load finds the first. False
    // when nothing is loaded or a file cannot be written.
    bool SaveDumps() const;

    bool IsLoaded() const { return m_Loaded; }
    // The cache the table was read from, or null (compiled from the XML, or
    // nothing loaded).
    const char* GetCachePath() const { return m_Cache; }
    // The cache (the one read or refused, else both that are read) and the
    // XML, as the log names them.
    core::TableFiles GetFiles() const;
    size_t GetCount() const { return m_Entries.size(); }

private:
    struct Entry
    {
        int32_t id;
        uint32_t text; // index of the first unit in m_Texts
    };

    enum class CacheResult
    {
        Missing,
        Loaded,
        Corrupt
    };

    void Clear();
    CacheResult LoadCache(const core::CGamePack& pack, const char* path, uint32_t magic);
    // A duplicate id is reported with the cache's path.
    bool ReadBlock(const unsigned char* data, size_t size, uint32_t magic, const char* path);
    void LoadXml(const core::CGamePack& pack);
    void Add(int32_t id, const std::wstring& text);
    void SortById();
    std::vector<unsigned char> BuildBlock(uint32_t magic, size_t unitBytes) const;

    std::vector<Entry> m_Entries;
    std::vector<wchar_t> m_Texts;
    bool m_Loaded;
    const char* m_Cache;
    const char* m_RefusedCache;
    mutable wchar_t m_NotFound[NotFoundCapacity];
};

// A text whose "$<id>" markers are resolved once against the string table
// and kept until Update or a new assignment.
class CLocalString
{
public:
    CLocalString() = default;
    CLocalString(const std::wstring& source);
    CLocalString& operator=(const std::wstring& source);

    // Resolves the source again (after the table changed).
    void Update();
    const wchar_t* c_str() const { return m_Text.c_str(); }

private:
    std::wstring m_Source;
    std::wstring m_Text;
};
} // namespace misc
} // namespace bw
