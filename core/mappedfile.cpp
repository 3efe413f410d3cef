/*
 * Gives callers a file's bytes in two ways that share no state. MapFile and MapFileW copy the file
 * into a malloc buffer and enter it in g_Slots, where it stays until UnmapFile finds it by
 * address. CFileMapping holds one platform mapping of its own and gives it up on Close, on the
 * next Open or on destruction.
 */
#include "core/mappedfile.h"

#include "core/fsutils.h"
#include "platform/system/systemfile.h"

#include <array>
#include <cstdlib>
#include <mutex>

namespace bw
{
namespace core
{
namespace
{
// A null view marks a free slot; counting and searching both rest on that.
struct MappingSlot
{
    void* view;
    uint32_t size;
};

// Loaders on the streaming and video threads open files too.
std::mutex g_SlotLock;
std::array<MappingSlot, MappingSlotCount> g_Slots{};

// The caller owns the returned buffer and must free it; size is written only on success.
void* ReadFileIntoMemory(const std::string& systemPath, uint32_t& size)
{
    platform::CSystemFile file;
    if (!file.OpenForReading(systemPath))
        return nullptr;
    const size_t length = file.RegularFileSize();
    if (length == 0 || length > UINT32_MAX)
        return nullptr;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(length));
    if (!buffer)
        return nullptr;
    if (!file.ReadAll(buffer, length))
    {
        std::free(buffer);
        return nullptr;
    }
    size = static_cast<uint32_t>(length);
    return buffer;
}

// Takes no lock itself: callers already hold g_SlotLock, which is not recursive.
size_t UsedSlots()
{
    size_t used = 0;
    for (const MappingSlot& slot : g_Slots)
        used += slot.view ? 1 : 0;
    return used;
}

const void* MapSystemPath(const std::string& systemPath, uint32_t* size)
{
    {
        std::lock_guard<std::mutex> lock(g_SlotLock);
        // Spares reading the file when the table is full. The lock is dropped during the read so
        // that other threads need not wait for the disk, which is why a free slot has to be looked
        // for again afterwards.
        if (UsedSlots() >= MappingSlotCount)
            return nullptr;
    }
    uint32_t length = 0;
    void* view = ReadFileIntoMemory(systemPath, length);
    if (!view)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_SlotLock);
    for (MappingSlot& slot : g_Slots)
        if (!slot.view)
        {
            slot = MappingSlot{view, length};
            if (size)
                *size = length;
            return view;
        }
    // Taken meanwhile by another thread.
    std::free(view);
    return nullptr;
}
} // namespace

const void* MapFile(const char* path, uint32_t* size)
{
    if (!path)
        return nullptr;
    return MapSystemPath(ToSystemPath(std::string(path)), size);
}

const void* MapFileW(const std::wstring& path, uint32_t* size)
{
    return MapSystemPath(ToSystemPath(path), size);
}

void UnmapFile(const void* view)
{
    if (!view)
        return;
    std::lock_guard<std::mutex> lock(g_SlotLock);
    for (MappingSlot& slot : g_Slots)
        if (slot.view == view)
        {
            std::free(slot.view);
            slot = MappingSlot{nullptr, 0};
            return;
        }
}

size_t CountMappedFiles()
{
    std::lock_guard<std::mutex> lock(g_SlotLock);
    return UsedSlots();
}

CFileMapping::~CFileMapping()
{
    Close();
}

bool CFileMapping::Open(const std::string& systemPath)
{
    // Dropped first, so a failed Open leaves the object empty even if it held a mapping before.
    Close();
    platform::CSystemFile file;
    if (!file.OpenForReading(systemPath))
        return false;
    const size_t length = file.RegularFileSize();
    m_Data = file.MapReadOnly(length);
    if (!m_Data)
        return false;
    // Set only with a mapping in place, since Close hands this length back for unmapping.
    m_Size = length;
    return true;
}

void CFileMapping::Close()
{
    platform::UnmapReadOnly(m_Data, m_Size);
    m_Data = nullptr;
    m_Size = 0;
}
} // namespace core
} // namespace bw
