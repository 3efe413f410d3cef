/*
 * Holds the texture table as one flat block of bytes, and reads, checks and writes the records
 * inside it. Load takes the block from the pack's cache when CheckTextureTable accepts it, and
 * otherwise has one built from the XML; m_Owned remembers which it was, because the two are freed
 * differently and a table from the cache is not saved again. The accessors compute addresses from
 * the three counts in the header and check no index themselves, so they depend on a table that was
 * checked or built here. While the in-use mark is set, neither Load nor BuildFromXml replaces the
 * block.
 */
#include "graphics/texturedecl.h"

#include <cmath>

#include "core/gamepack.h"
#include "core/littleendian.h"
#include "core/log.h"
#include "core/loggedsave.h"
#include "core/tablefiles.h"
#include "graphics/texturedeclxml.h"

namespace bw
{
namespace graphics
{
using namespace texlayout;

namespace
{
const char* const kCachePath = "properties/resources.bindump";
const char* const kXmlPath = "properties/resources.xml";

// Where the record arrays of a table lie; offsets from the table's start.
struct TableShape
{
    // The offsets are summed in 64 bits: a huge count then ends up beyond the table's size instead
    // of wrapping round to a small offset that looks valid.
    uint64_t surfaces, groups, index, images, end;
    uint32_t surfaceCount, groupCount, imageCount;

    // Reads bytes 4 to 15, so the caller must have made sure of a whole header. With 2 surfaces, 1
    // group and 3 images the groups start at 16 + 272 = 288, the index at 392 and the image
    // records at 704.
    explicit TableShape(const uint8_t* table)
        : surfaceCount(core::ReadU32LE(table + 4)), groupCount(core::ReadU32LE(table + 8)),
          imageCount(core::ReadU32LE(table + 12))
    {
        surfaces = HeaderSize;
        groups = surfaces + SurfaceSize * uint64_t(surfaceCount);
        index = groups + GroupSize * uint64_t(groupCount);
        images = index + IndexSize * uint64_t(imageCount);
    }
    // last is exclusive. An offset that falls between two records fails the stride test: with
    // first 16 and stride 136, 152 is a record and 153 is not.
    bool IsRecord(uint64_t offset, uint64_t first, uint64_t last, size_t stride) const
    {
        return offset >= first && offset < last && (offset - first) % stride == 0;
    }
    // 0 can stand for "none" because the header lies there, so no record has that offset.
    bool IsGroupOrNone(uint32_t offset) const
    {
        return offset == 0 || IsRecord(offset, groups, index, GroupSize);
    }
    bool IsSurfaceOrNone(uint32_t offset) const
    {
        return offset == 0 || IsRecord(offset, surfaces, groups, SurfaceSize);
    }
};

// Each step makes the next read possible: first the fixed 220 bytes must fit, then the rectangles,
// whose count is in those bytes, and then the contents are looked at.
const char* CheckImageRecord(const uint8_t* table, size_t size, const TableShape& shape, uint32_t offset)
{
    if (offset < shape.images || uint64_t(offset) + ImageHeaderSize > size)
        return "an image record lies outside the table";
    const ImageRecord image(table + offset);
    if (uint64_t(offset) + image.Size() > size)
        return "an image's frame rectangles lie outside the table";
    if (!IsValidStringImage(table + offset, 88))
        return "an image id is not terminated";
    if (!shape.IsGroupOrNone(image.GroupOffset()) || !shape.IsSurfaceOrNone(image.SurfaceOffset()))
        return "an image names a group or surface that is not a record";
    // Both counts are bytes and can say up to 255, while the record has room for 32 of each; this
    // must come before the loop below reads that many sequence entries.
    if (image.DelayCount() > MaxDelays || image.SequenceLength() > MaxDelays)
        return "an image has more than 32 frames";
    for (unsigned j = 0; j < image.SequenceLength(); ++j)
        if (image.SequenceEntry(j) >= MaxDelays)
            return "an image's sequence names a frame above 31";
    for (unsigned j = 0; j < image.RectCount(); ++j)
    {
        const UVRect r = image.Rect(j);
        if (!std::isfinite(r.u1) || !std::isfinite(r.v1) || !std::isfinite(r.u2) || !std::isfinite(r.v2))
            return "an image's frame rectangle is not a number";
    }
    return nullptr;
}
} // namespace

UVRect ImageRecord::Rect(unsigned i) const
{
    const uint8_t* at = m_Bytes + ImageRects + FrameRectSize * i;
    return {core::ReadF32LE(at), core::ReadF32LE(at + 4), core::ReadF32LE(at + 8), core::ReadF32LE(at + 12)};
}

void ImageRecordWriter::SetId(const char* text, uint16_t length, uint16_t hash)
{
    WriteStringImage(m_Bytes, 88, text, length, hash);
}

void ImageRecordWriter::SetFrameSize(uint16_t w, uint16_t h)
{
    core::WriteU16LE(m_Bytes + ImageFrameWidth, w);
    core::WriteU16LE(m_Bytes + ImageFrameHeight, h);
}

// Fills all 32 slots, so nothing of an earlier list remains: three delays are followed by 0xFFFF
// in slot 3 and zeros after it. With 32 delays there is no room for the marker and just the count
// tells the end.
void ImageRecordWriter::SetDelays(const uint16_t* delays, unsigned count)
{
    for (unsigned i = 0; i < MaxDelays; ++i)
        core::WriteU16LE(m_Bytes + ImageDelays + 2 * i, i < count ? delays[i] : i == count ? DelayEnd : 0);
    m_Bytes[ImageDelayCount] = uint8_t(count);
}

void ImageRecordWriter::SetSequence(const uint8_t* entries, unsigned count)
{
    for (unsigned i = 0; i < MaxDelays; ++i)
        m_Bytes[ImageSequence + i] = i < count ? entries[i] : i == count ? SequenceEnd : 0;
    m_Bytes[ImageSequenceLength] = uint8_t(count);
}

void ImageRecordWriter::SetGrid(uint8_t cols, uint8_t rows)
{
    m_Bytes[ImageCols] = cols;
    m_Bytes[ImageRows] = rows;
}

void ImageRecordWriter::SetRects(const UVRect* rects, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
    {
        uint8_t* at = m_Bytes + ImageRects + FrameRectSize * i;
        core::WriteF32LE(at, rects[i].u1);
        core::WriteF32LE(at + 4, rects[i].v1);
        core::WriteF32LE(at + 8, rects[i].u2);
        core::WriteF32LE(at + 12, rects[i].v2);
    }
    // ImageRecord::Size is computed from this count, so it must agree with the bytes allocated for
    // the record.
    core::WriteU16LE(m_Bytes + ImageRectCount, uint16_t(count));
}

void LogRefusedBindump(const char* channel, const char* name, uint32_t revision, const uint8_t* data,
                       size_t size, const char* reason)
{
    diag::CLog* log = diag::CLog::GetInstance();
    // The revision is the top byte of the little-endian magic and so byte 3 of the data; data too
    // short to have one is shown as revision 0.
    log->Write(channel, diag::LogError,
               "%s bindump is corrupted or has another version. Current revision: %u, bindump's revision%u",
               name, revision, size >= 4 ? unsigned(data[3]) : 0u);
    log->Write(channel, diag::LogError, "%s bindump refused: %s", name, reason);
}

const char* CheckTextureTable(const uint8_t* table, size_t size)
{
    if (size < HeaderSize)
        return "shorter than its header";
    if (core::ReadU32LE(table) != Magic)
        return "wrong magic or revision";
    const TableShape shape(table);
    // The image records begin where the index ends, so this one comparison covers the surface,
    // group and index arrays that the loops below walk.
    if (shape.images > size)
        return "its record arrays lie outside the table";
    for (uint32_t i = 0; i < shape.surfaceCount; ++i)
        if (!IsValidStringImage(table + shape.surfaces + SurfaceSize * i, 120))
            return "a surface path is not terminated";
    for (uint32_t i = 0; i < shape.groupCount; ++i)
    {
        const uint8_t* group = table + shape.groups + GroupSize * i;
        if (!IsValidStringImage(group, 88) || !shape.IsGroupOrNone(core::ReadU32LE(group + GroupParent)))
            return "a group record is malformed";
    }
    for (uint32_t i = 0; i < shape.imageCount; ++i)
    {
        const uint8_t* index = table + shape.index + IndexSize * i;
        if (!IsValidStringImage(index, 88) || !shape.IsGroupOrNone(core::ReadU32LE(index + IndexGroup)))
            return "an index record is malformed";
        if (const char* reason = CheckImageRecord(table, size, shape, core::ReadU32LE(index + IndexImage)))
            return reason;
        // Look-ups bisect the index: an id out of order would be missed.
        if (i > 0 && CompareStringImage(index - IndexSize, StringImageChars(index)) >= 0)
            return "the image index is not in ascending order of ids";
    }
    return nullptr;
}

CTexturesBindump* CTexturesBindump::Instance()
{
    static CTexturesBindump holder;
    return &holder;
}

CTexturesBindump::CTexturesBindump() : m_Table(nullptr), m_Size(0), m_Owned(false), m_InUse(false) {}

CTexturesBindump::~CTexturesBindump()
{
    Release();
}

// Frees the block the way it was obtained: new[] for a built table, the pack for a read one. Does
// not look at the in-use mark, which the loading methods test first. The cleared members make a
// second call do nothing.
void CTexturesBindump::Release()
{
    if (m_Owned)
        delete[] m_Table;
    else if (m_Table)
        core::CGamePack::GetInstance()->FreeFile(m_Table);
    m_Table = nullptr;
    m_Size = 0;
    m_Owned = false;
}

bool CTexturesBindump::RefuseWhileInUse() const
{
    if (m_InUse)
        diag::CLog::GetInstance()->Write(
            "texman", diag::LogError,
            "Textures table is in use by the texture manager: it is not loaded again");
    return m_InUse;
}

bool CTexturesBindump::Load()
{
    if (RefuseWhileInUse())
        return false;
    Release();
    core::CGamePack* pack = core::CGamePack::GetInstance();
    uint32_t size = 0;
    const uint8_t* data = static_cast<const uint8_t*>(pack->LoadFile(kCachePath, &size));
    if (!data)
        return LoadXml(false);
    if (const char* reason = CheckTextureTable(data, size))
    {
        // Logged before the data is freed, because the log line reads the revision out of it.
        LogRefusedBindump("texman", "Textures", Revision, data, size, reason);
        pack->FreeFile(data);
        return LoadXml(true);
    }
    m_Table = data;
    m_Size = uint32_t(size);
    m_Owned = false;
    core::LogReadFromCache(Files());
    return true;
}

bool CTexturesBindump::LoadXml(bool cacheRefused)
{
    core::CGamePack* pack = core::CGamePack::GetInstance();
    uint32_t size = 0;
    const char* xml = static_cast<const char*>(pack->LoadFile(kXmlPath, &size));
    const bool built = xml && BuildFromXml(xml, size);
    // The XML can go at once: the table is a copy of bytes and keeps no pointer into it.
    if (xml)
        pack->FreeFile(xml);
    core::LogCompiled(Files(), cacheRefused, built);
    return built;
}

const core::TableFiles& CTexturesBindump::Files()
{
    static const core::TableFiles files{"texman", "textures", kCachePath, kXmlPath};
    return files;
}

bool CTexturesBindump::BuildFromXml(const char* xml, size_t size)
{
    if (RefuseWhileInUse())
        return false;
    // The former table goes before the new one is built, so a failed build leaves the holder
    // empty.
    Release();
    std::vector<uint8_t> table;
    if (!BuildTextureTable(xml, size, table))
        return false;
    // Copied out of the vector, which frees its own storage on return, into an array that Release
    // can delete[].
    uint8_t* block = new uint8_t[table.size()];
    std::copy(table.begin(), table.end(), block);
    m_Table = block;
    m_Size = uint32_t(table.size());
    m_Owned = true;
    return true;
}

bool CTexturesBindump::Save() const
{
    if (!m_Owned || !m_Table)
        return false;
    // Replaced whole, so that a failed write never leaves half a cache.
    return core::SaveFileLogged("texman", "textures bindump", kCachePath, m_Table, m_Size);
}

uint32_t CTexturesBindump::GetSurfaceCount() const
{
    return m_Table ? core::ReadU32LE(m_Table + 4) : 0;
}

uint32_t CTexturesBindump::GetGroupCount() const
{
    return m_Table ? core::ReadU32LE(m_Table + 8) : 0;
}

uint32_t CTexturesBindump::GetImageCount() const
{
    return m_Table ? core::ReadU32LE(m_Table + 12) : 0;
}

uint32_t CTexturesBindump::SurfaceOffset(uint32_t i) const
{
    return uint32_t(HeaderSize + SurfaceSize * i);
}

const uint8_t* CTexturesBindump::GetSurface(uint32_t i) const
{
    return m_Table + SurfaceOffset(i);
}

// Does no range check. GetIndex passes the group count itself to get the address just behind the
// last group, where the index starts.
const uint8_t* CTexturesBindump::GetGroup(uint32_t i) const
{
    return m_Table + HeaderSize + SurfaceSize * GetSurfaceCount() + GroupSize * i;
}

const uint8_t* CTexturesBindump::GetIndex(uint32_t i) const
{
    return GetGroup(GetGroupCount()) + IndexSize * i;
}

ImageRecord CTexturesBindump::GetImage(const uint8_t* index) const
{
    return ImageRecord(m_Table + core::ReadU32LE(index + IndexImage));
}

// The reverse of SurfaceOffset: 16 gives 0 and 288 gives 2, while 100 gives -1 because 84 is no
// multiple of 136. The comparison with HeaderSize comes first, or the unsigned subtraction would
// wrap for an offset of 0.
long CTexturesBindump::SurfaceNumber(uint32_t offset) const
{
    if (offset < HeaderSize || (offset - HeaderSize) % SurfaceSize != 0)
        return -1;
    const uint32_t number = uint32_t((offset - HeaderSize) / SurfaceSize);
    return number < GetSurfaceCount() ? long(number) : -1;
}

// Gives the index record, not the image; GetImage follows its offset to the image record.
const uint8_t* CTexturesBindump::FindImage(const ImageId& id) const
{
    if (!m_Table)
        return nullptr;
    const long found = FindStringRecord(GetIndex(0), GetImageCount(), IndexSize, id);
    return found < 0 ? nullptr : GetIndex(uint32_t(found));
}
} // namespace graphics
} // namespace bw
