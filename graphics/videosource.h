// The video kit's data source over a whole file of the pack file system. The
// kit's worker thread reads it; the file is handed back when the source dies
// (with its clip).
#pragma once

#include "backends/video/theoradatasource.h"

#include <cstdint>

namespace bw
{
namespace graphics
{
class CMemMapDataSource : public TheoraDataSource
{
public:
    // data from CGamePack::LoadFile; the source frees it.
    CMemMapDataSource(const void* data, uint32_t size);
    ~CMemMapDataSource() override;
    CMemMapDataSource(const CMemMapDataSource&) = delete;
    CMemMapDataSource& operator=(const CMemMapDataSource&) = delete;

    int read(void* output, int count) override;
    std::string repr() override { return "memmap"; }
    void seek(uint64_t position) override { m_Position = position; }
    uint64_t size() override { return m_Size; }
    uint64_t tell() override { return m_Position; }

private:
    uint64_t m_Size;
    uint64_t m_Position;
    const unsigned char* m_Data;
};
} // namespace graphics
} // namespace bw
