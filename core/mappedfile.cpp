#include "core/mappedfile.h"

#include "core/fsutils.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace bw
{
namespace core
{
namespace
{
struct MappingSlot
{
    void* view;
    uint32_t size;
};

// Loaders on the streaming and video threads open files too.
std::mutex g_SlotLock;
std::array<MappingSlot, MappingSlotCount> g_Slots{};

// Closes the descriptor on every road out.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_Fd(fd) {}
    ~FileDescriptor()
    {
        if (m_Fd >= 0)
            close(m_Fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_Fd; }

private:
    int m_Fd;
};

// Size of an open regular file, 0 for anything else.
size_t RegularFileSize(int fd)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return 0;
    return static_cast<size_t>(info.st_size);
}

bool ReadWhole(int fd, unsigned char* buffer, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        const ssize_t got = read(fd, buffer + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

void* ReadFileIntoMemory(const std::string& systemPath, uint32_t& size)
{
    FileDescriptor file(open(systemPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        return nullptr;
    const size_t length = RegularFileSize(file.Get());
    if (length == 0 || length > UINT32_MAX)
        return nullptr;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(length));
    if (!buffer)
        return nullptr;
    if (!ReadWhole(file.Get(), buffer, length))
    {
        std::free(buffer);
        return nullptr;
    }
    size = static_cast<uint32_t>(length);
    return buffer;
}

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
    Close();
    FileDescriptor file(open(systemPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        return false;
    const size_t length = RegularFileSize(file.Get());
    if (length == 0)
        return false;
    void* view = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, file.Get(), 0);
    if (view == MAP_FAILED)
        return false;
    m_Data = static_cast<const unsigned char*>(view);
    m_Size = length;
    return true;
}

void CFileMapping::Close()
{
    if (m_Data)
        munmap(const_cast<unsigned char*>(m_Data), m_Size);
    m_Data = nullptr;
    m_Size = 0;
}
} // namespace core
} // namespace bw
