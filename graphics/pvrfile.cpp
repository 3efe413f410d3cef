/*
 * Checks PowerVR textures, unpacks the compressed ones and points at the pixels in place without
 * copying them. Load fetches the file and hands it to Parse, which runs Decompress if needed and
 * then ReadHeader. The pixel pointer therefore leads into the pack file, the shared buffer, the
 * heap vector or the bytes given to Parse, and lasts no longer than they do. One object at a time
 * holds the shared buffer, until its Free. Damaged data goes through Fail, which reports it and
 * lets go of everything held.
 */
#include "graphics/pvrfile.h"

#include "core/gamepack.h"
#include "core/littleendian.h"
#include "graphics/imagedecoder.h"
#include "graphics/surfaceformat.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>

namespace bw
{
namespace graphics
{
namespace
{
const size_t g_TrailerSize = 8;
// LZO1X cannot grow a byte into more than this many, so a stated size beyond
// it is a damaged trailer, refused before anything is allocated.
const size_t g_MaxExpansion = 256;
const size_t g_MaxFileSize = size_t(256) << 20;
const uint32_t g_MaxSide = 65535; // surfaces keep 16-bit sizes

uint8_t g_SharedBuffer[CPvrFile::SharedBufferSize];
bool g_SharedBufferInUse = false;

using core::ReadU32LE;

bool IsPvrtc(uint32_t type)
{
    return type == 24 || type == 25;
}

// Formats take their numbers as %ld; one with a single number ignores b. Longer text is cut to 159
// characters.
std::string Text(const char* format, long a, long b = 0)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}
} // namespace

size_t PvrtcDataSize(uint32_t pixelType, uint32_t width, uint32_t height)
{
    // An 8 by 8 picture of type 24 is 1 block across and 2 down, raised to 2 by 2, so 32 bytes; 64
    // by 64 of type 25 is 16 by 16 blocks, 2048 bytes.
    const size_t across = std::max<size_t>(pixelType == 24 ? width / 8 : width / 4, 2);
    const size_t down = std::max<size_t>(height / 4, 2);
    return across * down * 8;
}

CPvrFile::~CPvrFile()
{
    Free();
}

void CPvrFile::Free()
{
    if (m_PackFile)
        core::CGamePack::GetInstance()->FreeFile(m_PackFile);
    // Only the holder clears the flag; otherwise another object's pixels could be overwritten.
    if (m_UsesShared)
        g_SharedBufferInUse = false;
    m_PackFile = nullptr;
    m_UsesShared = false;
    m_PlainSize = 0;
    // The swap gives the memory back, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_Heap);
    m_Data = nullptr;
    m_DataSize = 0;
}

bool CPvrFile::Fail(const char* name, const std::string& reason)
{
    misc::imagelib::ReportPicture(name, misc::imagelib::PictureUndecodable, "PowerVR: " + reason);
    Free();
    return false;
}

bool CPvrFile::Load(const char* path)
{
    Free();
    uint32_t size = 0;
    const void* file = misc::imagelib::LoadPictureFile(path, &size);
    if (!file)
        return false;
    // Stored before parsing, so that a failure there also returns the file to the pack.
    m_PackFile = file;
    return Parse(file, size, std::strstr(path, ".pvrlzo") != nullptr, path);
}

bool CPvrFile::Parse(const void* bytes, size_t size, bool compressed, const char* name)
{
    const uint8_t* file = static_cast<const uint8_t*>(bytes);
    if (!compressed)
        return ReadHeader(file, size, name);
    if (!Decompress(file, size, name))
        return false;
    return ReadHeader(m_UsesShared ? g_SharedBuffer : m_Heap.data(), m_PlainSize, name);
}

bool CPvrFile::Decompress(const uint8_t* bytes, size_t size, const char* name)
{
    // The library is started once per process, and the result is remembered.
    static const bool s_Ready = lzo_init() == LZO_E_OK;
    if (!s_Ready)
        return Fail(name, "the LZO library did not start");
    if (size < g_TrailerSize)
        return Fail(name, Text("%ld bytes cannot hold the LZO trailer", static_cast<long>(size)));
    const size_t streamSize = size - g_TrailerSize;
    // In a file of 108 bytes the stream is the first 100 and the size is read at 104.
    const size_t stated = ReadU32LE(bytes + size - 4);
    // A stream of 100 bytes may state 25,600 bytes at most.
    if (stated > g_MaxFileSize || stated > streamSize * g_MaxExpansion)
        return Fail(name, Text("the trailer states %ld bytes for a stream of %ld", static_cast<long>(stated),
                               static_cast<long>(streamSize)));
    uint8_t* out = nullptr;
    if (stated <= SharedBufferSize && !g_SharedBufferInUse)
    {
        // Both flags are set before decompressing, so Free returns the buffer if the stream proves
        // damaged.
        g_SharedBufferInUse = m_UsesShared = true;
        out = g_SharedBuffer;
    }
    else
    {
        m_Heap.resize(stated);
        out = m_Heap.data();
    }
    // Holds the room in the output on the way in and the bytes written on the way out.
    lzo_uint produced = stated;
    const int result = lzo1x_decompress_safe(bytes, streamSize, out, &produced, nullptr);
    // Input left over after the end of the stream is accepted, as long as the size matches
    // exactly.
    if ((result != LZO_E_OK && result != LZO_E_INPUT_NOT_CONSUMED) || produced != stated)
        return Fail(name,
                    Text("the LZO stream does not give the %ld bytes its trailer states (LZO error %ld)",
                         static_cast<long>(stated), result));
    m_PlainSize = stated;
    return true;
}

bool CPvrFile::ReadHeader(const uint8_t* file, size_t size, const char* name)
{
    if (size < HeaderSize)
        return Fail(name, Text("%ld bytes cannot hold the %ld-byte header", static_cast<long>(size),
                               static_cast<long>(HeaderSize)));
    if (std::memcmp(file + 44, "PVR!", 4) != 0)
        return Fail(name, "no \"PVR!\" magic");
    m_Height = ReadU32LE(file + 4);
    m_Width = ReadU32LE(file + 8);
    // Flags of 0x0119 give type 25; the higher bits are ignored.
    m_PixelType = ReadU32LE(file + 16) & 0xFF;
    m_Format = PvrTypeToFormat(m_PixelType);
    if (m_Width == 0 || m_Height == 0 || m_Width > g_MaxSide || m_Height > g_MaxSide)
        return Fail(name, Text("a picture of %ld by %ld pixels", static_cast<long>(m_Width),
                               static_cast<long>(m_Height)));
    const size_t available = size - HeaderSize;
    // For PVRTC the header's data size is not consulted.
    const size_t stated =
        IsPvrtc(m_PixelType) ? PvrtcDataSize(m_PixelType, m_Width, m_Height) : ReadU32LE(file + 20);
    if (stated > available)
        return Fail(name, Text("%ld bytes of pixel data stated, %ld in the file", static_cast<long>(stated),
                               static_cast<long>(available)));
    // 64 by 64 pixels of 16 bits need 8,192 bytes. A larger stated size is accepted and kept
    // whole.
    const size_t needed = static_cast<size_t>(m_Width) * m_Height * FormatBitsPerPixel(m_Format) / 8;
    if (!IsPvrtc(m_PixelType) && stated < needed)
        return Fail(name, Text("%ld bytes of pixel data, %ld needed", static_cast<long>(stated),
                               static_cast<long>(needed)));
    m_Data = file + HeaderSize;
    m_DataSize = stated;
    return true;
}
} // namespace graphics
} // namespace bw
