// The pack file system: every data file is fetched here by its relative path,
// from "game.pack" when it holds the file, else from loose files; in both, the
// user's language overlay "!langs/<language>/<path>" comes first.
//
// game.pack (little-endian):
//   u32 magic 0x01505742 ("BWP", 1), i32 entry count, i32 total file size,
//   count entries of 128 bytes sorted by name (unsigned bytes), then the data.
// Entry: the image of a String<char, 112> (u16 length, u16 capacity, u16
// hash, u16 reserved, 112 name bytes with "/" separators), u32 data size,
// u32 data offset from the start of the file.
// The pack is mapped read-only and never written.
#pragma once

#include "core/fsutils.h"
#include "core/mappedfile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bw
{
namespace core
{
// Room of a language name, terminator included.
const size_t LanguageCapacity = 64;

// Writes the ISO 639 name of the user's interface language ("en", "de") into
// language (LanguageCapacity units); false, language unchanged, when it
// cannot be told.
typedef bool (*UserLanguageQuery)(char* language);
// The query the pack asks when it is created; null restores the default,
// which reads LC_ALL, LC_MESSAGES, then LANG ("de_DE.UTF-8" gives "de").
void SetUserLanguageQuery(UserLanguageQuery query);
// Asks the installed query.
bool GetCurrentUserPreferredLanguage(char* language);

class CGamePack
{
public:
    static constexpr uint32_t Magic = 0x01505742;
    static constexpr size_t HeaderSize = 12;
    static constexpr size_t EntrySize = 128;
    // Longest entry name, without its terminator.
    static constexpr size_t MaxNameLength = 111;

    // The process-wide pack over "game.pack" in the working folder, created
    // on first use and kept to the end.
    static CGamePack* GetInstance();

    // A pack over the given file (which may be missing: loose files only);
    // asks the language query once.
    explicit CGamePack(const std::string& packPath);
    CGamePack(const CGamePack&) = delete;
    CGamePack& operator=(const CGamePack&) = delete;

    bool IsFileExist(const char* path) const;
    // The file exists in the language overlay.
    bool IsLocalizedFile(const char* path) const;
    // The whole file, read-only, and its size (size may be null); null when
    // missing. Hand the pointer back with FreeFile.
    const void* LoadFile(const char* path, uint32_t* size) const;
    void FreeFile(const void* data) const;
    // Reports the pack's names beginning with prefix (every name for an empty
    // prefix), in pack order; without a pack, the files of the loose folder.
    void EnumFiles(const char* prefix, EnumFilesCallback callback, void* context) const;

    // Asks the language query again and takes the overlay of its answer.
    void SetUpLanguage();

    bool HasPack() const { return m_View != nullptr; }
    bool IsLanguageValid() const { return m_LanguageValid; }
    const char* GetLanguage() const { return m_Language; }
    const unsigned char* GetPackView() const { return m_View; }
    size_t GetPackSize() const { return m_Size; }

private:
    // An entry as read from the pack; name points into the view.
    struct Entry
    {
        const char* name;
        uint16_t length;
        uint16_t hash;
        uint32_t size;
        uint32_t offset;
    };
    struct Range
    {
        size_t first;
        size_t end;
    };

    bool ReadEntries(const unsigned char* view, size_t size);
    Range FindEntriesByPrefix(const std::string& prefix, EnumFilesCallback callback, void* context) const;
    const Entry* FindEntry(const std::string& name, Range range) const;
    const Entry* FindInPack(const std::string& path) const;
    const Entry* FindInOverlay(const std::string& path) const;
    std::string OverlayName(const char* path) const;

    char m_Language[LanguageCapacity];
    bool m_LanguageValid;
    Range m_Overlay;
    const unsigned char* m_View;
    size_t m_Size;
    std::vector<Entry> m_Entries;
    CFileMapping m_Mapping;
};
} // namespace core
} // namespace bw
