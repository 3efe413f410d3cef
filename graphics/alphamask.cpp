/*
 * Answers whether a pixel of an image is opaque, from run-length masks or from a texture's own
 * pixels. Load accepts a file only after CheckAlphaMaskFile has passed it, and the look-ups rely
 * on that: they read entries in place and check just the pixel coordinates. The holder owns the
 * file's memory and returns it to the game pack on a reload, on Unload and in its destructor, so
 * entry pointers, the remembered one included, must be dropped with the file.
 */
#include "graphics/alphamask.h"

#include "core/gamepack.h"
#include "core/littleendian.h"
#include "core/log.h"
#include "graphics/texture.h"
#include "graphics/texturedecl.h"

namespace bw
{
namespace graphics
{
using namespace masklayout;

namespace
{
const char* const kMaskPath = "properties/texturesalpha.bindump";

const char* CheckEntry(const uint8_t* entry, size_t size)
{
    if (!IsValidStringImage(entry, 88))
        return "an entry id is not terminated";
    const uint64_t offset = core::ReadU32LE(entry + EntryRunOffset);
    const uint64_t runBytes = core::ReadU32LE(entry + EntryRunSize);
    // The 64-bit sum cannot wrap, as two u32 values could. A uniform entry is answered without its
    // runs, so their position is not checked.
    if (entry[EntryUniform] != 1 && offset + runBytes > size)
        return "an entry's runs lie outside the file";
    return nullptr;
}

// The value of pixel number index along the entry's runs; false past the last run.
bool RunValueAt(const uint8_t* file, const uint8_t* entry, uint32_t index)
{
    const uint8_t* run = file + core::ReadU32LE(entry + EntryRunOffset);
    // Clearing the lowest bit drops an odd last byte, so the loop reads whole two-byte runs.
    const uint8_t* end = run + (core::ReadU32LE(entry + EntryRunSize) & ~1u);
    uint32_t total = 0;
    for (; run < end; run += 2)
    {
        const uint16_t value = core::ReadU16LE(run);
        // The total is the index just past this run. With runs 0x8003 and 0x0005, index 2 falls in
        // the first (2 < 3, opaque) and index 3 in the second (3 < 8, not opaque).
        total += value & RunLength;
        if (index < total)
            return (value & RunOpaque) != 0;
    }
    return false;
}
} // namespace

const char* CheckAlphaMaskFile(const uint8_t* file, size_t size)
{
    if (size < HeaderSize)
        return "shorter than its header";
    if (core::ReadU32LE(file) != Magic)
        return "wrong magic or revision";
    const uint64_t count = core::ReadU32LE(file + 4);
    // Has to pass before the loop, since CheckEntry reads fields of each entry without testing the
    // size itself.
    if (HeaderSize + EntrySize * count > size)
        return "its entries lie outside the file";
    for (uint64_t i = 0; i < count; ++i)
        if (const char* reason = CheckEntry(file + HeaderSize + EntrySize * i, size))
            return reason;
    return nullptr;
}

CTexturesAlpha* CTexturesAlpha::Instance()
{
    static CTexturesAlpha holder;
    // A second static makes the load run once; after a failed one, later calls return the empty
    // holder without trying again.
    static const bool loaded = holder.Load(kMaskPath);
    (void)loaded;
    return &holder;
}

CTexturesAlpha::CTexturesAlpha() : m_File(nullptr), m_Count(0), m_LastEntry(nullptr) {}

CTexturesAlpha::~CTexturesAlpha()
{
    if (m_File)
        core::CGamePack::GetInstance()->FreeFile(m_File);
}

bool CTexturesAlpha::Load(const char* path)
{
    core::CGamePack* pack = core::CGamePack::GetInstance();
    uint32_t size = 0;
    const uint8_t* data = static_cast<const uint8_t*>(pack->LoadFile(path, &size));
    if (!data)
        return false;
    if (const char* reason = CheckAlphaMaskFile(data, size))
    {
        LogRefusedBindump("textures_alpha", "Textures alpha", Revision, data, size, reason);
        pack->FreeFile(data);
        return false;
    }
    // The old file is released only now that the new one has passed, so a failed load keeps the
    // masks held before.
    if (m_File)
        pack->FreeFile(m_File);
    m_File = data;
    m_Count = core::ReadU32LE(data + 4);
    // The remembered entry points into the file just freed; null forces a fresh look-up.
    m_LastEntry = nullptr;
    return true;
}

void CTexturesAlpha::Unload()
{
    if (m_File)
        core::CGamePack::GetInstance()->FreeFile(m_File);
    m_File = nullptr;
    m_Count = 0;
    m_LastEntry = nullptr;
}

const uint8_t* CTexturesAlpha::FindEntry(const ImageId& id) const
{
    if (!m_File)
        return nullptr;
    const long found = FindStringRecord(m_File + HeaderSize, m_Count, EntrySize, id);
    return found < 0 ? nullptr : m_File + HeaderSize + EntrySize * size_t(found);
}

bool CTexturesAlpha::IsOpaque(const ImageId& id, int x, int y) const
{
    const uint8_t* entry = FindEntry(id);
    return entry && IsOpaque(entry, x, y);
}

bool CTexturesAlpha::IsOpaque(const uint8_t* entry, int x, int y) const
{
    const int width = core::ReadU16LE(entry + EntryWidth);
    const int height = core::ReadU16LE(entry + EntryHeight);
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    if (entry[EntryUniform] == 1)
        return entry[EntryUniformValue] != 0;
    // Below 2^32: both sides are at most 65535.
    const uint32_t index = entry[EntryOrder] == OrderRows ? uint32_t(y) * uint32_t(width) + uint32_t(x)
                                                          : uint32_t(x) * uint32_t(height) + uint32_t(y);
    // The file's order decides the index: pixel (2, 1) of a mask 4 wide and 3 high is number 1 x 4
    // + 2 = 6 by rows and 2 x 3 + 1 = 7 by columns.
    return RunValueAt(m_File, entry, index);
}
bool CTexturesAlpha::IsOpaque(const CTexture* texture, int x, int y) const
{
    const char* id = texture && texture->HasRecord() ? texture->GetInfo().Id() : "";
    // A miss leaves a null entry, so the same id is searched for again next time.
    if (!m_LastEntry || m_LastId.CompareChars(id) != 0)
    {
        m_LastId = ImageId(id);
        m_LastEntry = FindEntry(m_LastId);
        if (!m_LastEntry)
            return false;
    }
    return IsOpaque(m_LastEntry, x, y);
}

bool IsTexturePixelOpaque(const CTexture* texture, int x, int y, int time)
{
    if (!texture)
        return false;
    CTexturesAlpha* masks = CTexturesAlpha::Instance();
    // Once masks are loaded they alone decide: time is ignored, and a picture without an entry is
    // not opaque.
    if (masks->IsLoaded())
        return masks->IsOpaque(texture, x, y);
    // Tested before the casts below, which would turn a negative coordinate into a huge unsigned
    // one.
    if (x < 0 || y < 0)
        return false;
    const unsigned frame = texture->GetFrameByTime(time);
    const uint32_t* pixel = texture->GetPixelAddress(unsigned(x), unsigned(y), frame);
    if (!pixel)
    {
        // A copy that cannot be read back (no device yet) is dropped: kept
        // blank, it would stand in for the picture when the surface loads.
        const bool hadCopy = texture->SurfaceIsBuffer();
        texture->CreateBuffer();
        if (!texture->LoadBuffer() && !hadCopy)
            texture->DropBuffer();
        pixel = texture->GetPixelAddress(unsigned(x), unsigned(y), frame);
    }
    // The top byte is the alpha, and any value but zero counts: 0x01000000 is opaque.
    return pixel && (*pixel >> 24) != 0;
}
} // namespace graphics
} // namespace bw
