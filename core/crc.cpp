#include "core/crc.h"

#include "core/mappedfile.h"

#include <zlib.h>

namespace bw
{
namespace misc
{
uint32_t Crc32(const void* data, size_t size, uint32_t crc)
{
    // zlib inverts the register before and after; inverting around its call
    // leaves the plain register update.
    return ~static_cast<uint32_t>(crc32_z(~crc, static_cast<const Bytef*>(data), size));
}

bool CalcFileCRC(const std::wstring& path, int32_t& crc)
{
    uint32_t size = 0;
    const void* view = core::MapFileW(path, &size);
    if (!view)
        return false;
    crc = static_cast<int32_t>(Crc32(view, size));
    core::UnmapFile(view);
    return true;
}

long CalcFileCRC(const wchar_t* path)
{
    int32_t crc = -1;
    if (path)
        CalcFileCRC(std::wstring(path), crc);
    return crc;
}
} // namespace misc
} // namespace bw
