// PowerVR texture files: ".pvr", the version-2 header of 52 bytes followed by
// the top mip level, and ".pvrlzo", a whole ".pvr" compressed with LZO1X and
// followed by 8 bytes (4 unread, then the u32 size of the ".pvr").
//
// Header fields read (little-endian): u32 height at 4, u32 width at 8, u32
// flags at 16 (low byte: pixel type), u32 data size at 20, "PVR!" at 44.
// Every size is checked against the bytes that are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bw
{
namespace graphics
{
class CPvrFile
{
public:
    static constexpr size_t HeaderSize = 52;
    // Decompressed files up to this size share one buffer.
    static constexpr size_t SharedBufferSize = 262144;

    CPvrFile() = default;
    ~CPvrFile();
    CPvrFile(const CPvrFile&) = delete;
    CPvrFile& operator=(const CPvrFile&) = delete;

    // Loads through the pack file system and decompresses when the path
    // contains ".pvrlzo". False without a message for a missing file; false
    // for a damaged one, which is reported once (ReportPicture).
    bool Load(const char* path);
    // The same on bytes in memory; `name` is the file the report names.
    bool Parse(const void* bytes, size_t size, bool compressed, const char* name);

    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    // The engine format of the pixel type (0 for none).
    uint8_t GetFormat() const { return m_Format; }
    uint32_t GetPixelType() const { return m_PixelType; }
    // The pixel data: the header's size, or for PVRTC the computed one.
    const uint8_t* GetData() const { return m_Data; }
    size_t GetDataSize() const { return m_DataSize; }
    bool UsesSharedBuffer() const { return m_UsesShared; }

private:
    void Free();
    bool Decompress(const uint8_t* bytes, size_t size, const char* name);
    bool ReadHeader(const uint8_t* file, size_t size, const char* name);
    bool Fail(const char* name, const std::string& reason);

    const void* m_PackFile = nullptr;
    std::vector<uint8_t> m_Heap;
    bool m_UsesShared = false;
    size_t m_PlainSize = 0;
    uint32_t m_Width = 0, m_Height = 0, m_PixelType = 0;
    uint8_t m_Format = 0;
    const uint8_t* m_Data = nullptr;
    size_t m_DataSize = 0;
};

// The PVRTC data size: blocks of 8 bytes, 8x4 pixels (2 bits, type 24) or
// 4x4 (4 bits, type 25), at least 2 blocks each way.
size_t PvrtcDataSize(uint32_t pixelType, uint32_t width, uint32_t height);
} // namespace graphics
} // namespace bw
