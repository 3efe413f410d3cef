// The table of declared sounds: from the cache "properties/sounds.bindump"
// when there is one, else built from "properties/sounds.xml".
//
// Table block (little-endian; the same bytes in memory and in the cache):
//   0  4        "SNDS"
//   4  4        int32 count of records
//   8  352 each records, in the order of the "sound" elements:
//      0   128  file: String<char, 120> image (lower case, '/' separators)
//      128 96   id: String<char, 88> image
//      224 96   group_template: String<char, 88> image (the volume group)
//      320 4    float32 balance
//      324 4    float32 volume
//      328 4    int32 priority
//      332 4    int32 repeat
//      336 4    int32 max_concurrent_sound_play
//      340 4    int32 flags: bit 0 = load on demand (from the "sound_group")
//      344 4    float32 concurrent_sound_play_delay, milliseconds
//      348 4    float32 speed
// A numeric attribute that a "sound" element does not give is stored as -2,
// the value that keeps the sound type's default.
// What is wrong in a table is reported once with the element (or, for a
// cache, the record's id): a value that is not a number or out of its range,
// a string cut to its room, a duplicate id, a file the pack does not have, a
// speed (ignored) and a concurrency limit beyond the channels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bwstring.h"
#include "core/tablefiles.h"
#include "sound/basesound.h"

namespace bw
{
namespace sound
{
struct SoundDeclaration
{
    String<char, 120> file;
    SoundId id;
    SoundId group;
    float balance = KeepValue;
    float volume = KeepValue;
    int priority = KeepValue;
    int repeat = KeepValue;
    int maximumConcurrent = KeepValue;
    int flags = 0;
    float playDelay = KeepValue;
    float speed = KeepValue;
};

class CSoundDeclarations
{
public:
    static constexpr size_t HeaderSize = 8;
    static constexpr size_t RecordSize = 352;
    static constexpr int LoadOnDemand = 1;

    CSoundDeclarations();
    ~CSoundDeclarations();
    CSoundDeclarations(const CSoundDeclarations&) = delete;
    CSoundDeclarations& operator=(const CSoundDeclarations&) = delete;

    // The cache when it is found and sound, else the XML source. A cache
    // that is not a sound table is logged and refused.
    bool Load();
    // The cache and the XML, as the log names them.
    static const core::TableFiles& Files();
    // False only when the file is not found.
    bool LoadXml(const char* path);
    void Unload();
    // Writes the cache, only for a table built from the XML.
    bool WriteBindump() const;

    bool IsLoaded() const { return m_Data != nullptr; }
    // Compiled from the XML in this run (what WriteBindump writes).
    bool IsOwned() const { return m_Heap; }
    int GetCount() const;
    // Record `index` (0 <= index < GetCount()), read field by field.
    SoundDeclaration GetRecord(int index) const;
    // "<file>: <element path>" of the record's "sound" element, or the
    // cache's name and the record's id.
    std::string GetPlace(int index) const;
    const unsigned char* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }

    // A block of `size` bytes is a sound table: the magic, a count that is
    // not negative, exactly the size that count needs, terminated strings and
    // finite numbers.
    static bool IsValidImage(const void* data, size_t size);

private:
    void ReportRecords() const;

    const unsigned char* m_Data;
    size_t m_Size;
    bool m_Heap;
    std::vector<std::string> m_Places; // of a table built from the XML
};
} // namespace sound
} // namespace bw
