/*
 * Serves the kit's reads from a file block already in memory: each read copies from the current
 * position and moves it on, and the destructor hands the block back.
 */
#include "graphics/videosource.h"

#include "core/gamepack.h"

#include <cstring>

namespace bw
{
namespace graphics
{
CMemMapDataSource::CMemMapDataSource(const void* data, uint32_t size)
    : m_Size(size), m_Position(0), m_Data(static_cast<const unsigned char*>(data))
{
}

CMemMapDataSource::~CMemMapDataSource()
{
    core::CGamePack::GetInstance()->FreeFile(m_Data);
}

int CMemMapDataSource::read(void* output, int count)
{
    // A position sought beyond the end reads nothing.
    if (count <= 0 || m_Position >= m_Size)
        return 0;
    // With 10 bytes left, a count of 64 copies 10.
    uint64_t n = m_Size - m_Position < static_cast<uint64_t>(count) ? m_Size - m_Position : count;
    std::memcpy(output, m_Data + m_Position, static_cast<size_t>(n));
    m_Position += n;
    return static_cast<int>(n);
}
} // namespace graphics
} // namespace bw
