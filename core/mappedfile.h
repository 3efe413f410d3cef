// Whole files read-only: loose data files through a table of slots (read into
// memory, at most MappingSlotCount at once), and true read-only memory
// mappings for large archives (game.pack).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bw
{
namespace core
{
const size_t MappingSlotCount = 256;

// The whole file and its size; null when it is missing, not a regular file,
// empty, larger than 4 GB, unreadable, or every slot is taken. size may be
// null. The view stays valid until UnmapFile.
const void* MapFile(const char* path, uint32_t* size);
const void* MapFileW(const std::wstring& path, uint32_t* size);
// Frees the view's slot; a pointer that is in no slot is ignored.
void UnmapFile(const void* view);
// Slots in use.
size_t CountMappedFiles();

// A read-only mapping of a whole file: the pages cannot be written through
// it.
class CFileMapping
{
public:
    CFileMapping() = default;
    ~CFileMapping();
    CFileMapping(const CFileMapping&) = delete;
    CFileMapping& operator=(const CFileMapping&) = delete;

    // False (nothing mapped) when the file is missing, empty or not a regular
    // file. systemPath is in the system's form (ToSystemPath).
    bool Open(const std::string& systemPath);
    void Close();

    const unsigned char* Data() const { return m_Data; }
    size_t Size() const { return m_Size; }

private:
    const unsigned char* m_Data = nullptr;
    size_t m_Size = 0;
};
} // namespace core
} // namespace bw
