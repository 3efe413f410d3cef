// The texture and image declaration table: every texture page (surface) and
// every named image, built from "properties/resources.xml" or read whole from
// its cache "properties/resources.bindump", which is the table byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/littleendian.h"
#include "core/tablefiles.h"
#include "graphics/stringimage.h"

namespace bw
{
namespace graphics
{
// Texture coordinates, 0 to 1 across the surface.
struct UVRect
{
    float u1, v1, u2, v2;
};

// Table layout, little-endian; offsets are from the table's first byte.
//   header   16 bytes: magic "TEX" + revision 1, u32 S, u32 G, u32 I
//   S surface records of 136 bytes, sorted by path
//   G group records of 104 bytes, in document order
//   I image index records of 104 bytes, sorted by id
//   image records of 220 + 16 * n bytes (n frame rectangles)
namespace texlayout
{
const uint32_t Magic = 0x01584554;
const uint32_t Revision = 1;
const size_t HeaderSize = 16;
const size_t SurfaceSize = 136;
const size_t GroupSize = 104;
const size_t IndexSize = 104;
const size_t ImageHeaderSize = 220;
const size_t FrameRectSize = 16;
const unsigned MaxDelays = 32; // also the most sequence entries
const unsigned MaxParts = 512;
const uint32_t MaxTableSize = 16777216;
const uint16_t DelayEnd = 0xFFFF; // behind the last delay when fewer than 32
const uint8_t SequenceEnd = 0xFF; // behind the last sequence entry

// Surface record: String<char, 120> path, then these.
const size_t SurfaceRecordWidth = 128, SurfaceRecordHeight = 130, SurfaceRecordFormat = 132,
             SurfaceRecordFlags = 134;
const uint16_t SurfaceRecordNearest = 0x10; // the path contains "!nearest"

// Group record: String<char, 88> id, then these.
const size_t GroupFlags = 96, GroupParent = 100;
const uint32_t GroupLoadOnDemand = 1;

// Index record: String<char, 88> id, then these.
const size_t IndexImage = 96, IndexGroup = 100;

// Image record: String<char, 88> id, then these.
const size_t ImageAnimType = 96, ImageFlags = 100, ImageFrameWidth = 104, ImageFrameHeight = 106,
             ImageDelays = 108, ImageSequence = 172, ImageGroup = 204, ImageSurface = 208, ImageCols = 212,
             ImageRows = 213, ImageDelayCount = 214, ImageSequenceLength = 215, ImageTotalTime = 216,
             ImageRectCount = 218, ImageRects = 220;
const uint32_t ImageLoadOnDemand = 1;
const uint32_t ImageShared = 2; // neither copied nor freed by textures
} // namespace texlayout

// Animation types, attribute "anim_type".
enum AnimType
{
    AnimNone = 0,
    AnimOnce = 1,
    AnimLoop = 2,
    AnimPingPong = 3,
    AnimBackwardLoop = 4,
    AnimBackwardPingPong = 5
};

// Read access to an image record (a byte image in the table or a private copy).
class ImageRecord
{
public:
    explicit ImageRecord(const uint8_t* bytes) : m_Bytes(bytes) {}

    const uint8_t* Bytes() const { return m_Bytes; }
    size_t Size() const { return texlayout::ImageHeaderSize + texlayout::FrameRectSize * RectCount(); }

    const char* Id() const { return StringImageChars(m_Bytes); }
    uint32_t AnimType() const { return U32(texlayout::ImageAnimType); }
    uint32_t Flags() const { return U32(texlayout::ImageFlags); }
    uint16_t FrameWidth() const { return U16(texlayout::ImageFrameWidth); }
    uint16_t FrameHeight() const { return U16(texlayout::ImageFrameHeight); }
    // i < 32
    uint16_t Delay(unsigned i) const { return U16(texlayout::ImageDelays + 2 * i); }
    uint8_t SequenceEntry(unsigned i) const { return m_Bytes[texlayout::ImageSequence + i]; }
    uint32_t GroupOffset() const { return U32(texlayout::ImageGroup); }
    uint32_t SurfaceOffset() const { return U32(texlayout::ImageSurface); }
    uint8_t Cols() const { return m_Bytes[texlayout::ImageCols]; }
    uint8_t Rows() const { return m_Bytes[texlayout::ImageRows]; }
    uint8_t DelayCount() const { return m_Bytes[texlayout::ImageDelayCount]; }
    uint8_t SequenceLength() const { return m_Bytes[texlayout::ImageSequenceLength]; }
    uint16_t TotalTime() const { return U16(texlayout::ImageTotalTime); }
    uint16_t RectCount() const { return U16(texlayout::ImageRectCount); }
    // i < RectCount()
    UVRect Rect(unsigned i) const;

private:
    uint16_t U16(size_t at) const { return core::ReadU16LE(m_Bytes + at); }
    uint32_t U32(size_t at) const { return core::ReadU32LE(m_Bytes + at); }

    const uint8_t* m_Bytes;
};

// Writes the fields of an image record in place.
class ImageRecordWriter
{
public:
    explicit ImageRecordWriter(uint8_t* bytes) : m_Bytes(bytes) {}

    void SetId(const char* text, uint16_t length, uint16_t hash);
    void SetAnimType(uint32_t v) { core::WriteU32LE(m_Bytes + texlayout::ImageAnimType, v); }
    void SetFlags(uint32_t v) { core::WriteU32LE(m_Bytes + texlayout::ImageFlags, v); }
    void SetFrameSize(uint16_t w, uint16_t h);
    // Stores the delays, the end marker behind them when fewer than 32, and their count.
    void SetDelays(const uint16_t* delays, unsigned count);
    void SetSequence(const uint8_t* entries, unsigned count);
    void SetGroupOffset(uint32_t v) { core::WriteU32LE(m_Bytes + texlayout::ImageGroup, v); }
    void SetSurfaceOffset(uint32_t v) { core::WriteU32LE(m_Bytes + texlayout::ImageSurface, v); }
    void SetGrid(uint8_t cols, uint8_t rows);
    void SetTotalTime(uint16_t v) { core::WriteU16LE(m_Bytes + texlayout::ImageTotalTime, v); }
    // The record must have room for count rectangles.
    void SetRects(const UVRect* rects, unsigned count);

private:
    uint8_t* m_Bytes;
};

// Why a table is refused, or null when every count, offset and record lies
// inside its size (magic and revision included).
const char* CheckTextureTable(const uint8_t* table, size_t size);

// The log lines of a refused graphics cache on channel, at level 3: its
// revision (byte 3) against the current one, then the reason. name is the
// cache's name in the lines ("Textures", "Textures alpha").
void LogRefusedBindump(const char* channel, const char* name, uint32_t revision, const uint8_t* data,
                       size_t size, const char* reason);

class CTexturesBindump
{
public:
    // The one holder, created empty on first use.
    static CTexturesBindump* Instance();

    CTexturesBindump();
    ~CTexturesBindump();
    CTexturesBindump(const CTexturesBindump&) = delete;
    CTexturesBindump& operator=(const CTexturesBindump&) = delete;

    // Reads "properties/resources.bindump", or builds the table from
    // "properties/resources.xml" when there is no cache or the cache is
    // refused (logged). A table in use is kept as it is: the call is logged
    // and gives false.
    bool Load();
    // The cache and the XML, as the log names them.
    static const core::TableFiles& Files();
    // Writes the cache; only for a table built from XML.
    bool Save() const;
    // Builds from XML bytes in memory (Load's second road).
    bool BuildFromXml(const char* xml, size_t size);

    // Textures and surfaces point into the table from now on.
    void MarkInUse() { m_InUse = true; }
    void MarkUnused() { m_InUse = false; }
    bool IsInUse() const { return m_InUse; }

    bool IsEmpty() const { return m_Table == nullptr; }
    bool IsOwned() const { return m_Owned; }
    const uint8_t* GetTable() const { return m_Table; }
    uint32_t GetTableSize() const { return m_Size; }

    uint32_t GetSurfaceCount() const;
    uint32_t GetGroupCount() const;
    uint32_t GetImageCount() const;
    const uint8_t* GetSurface(uint32_t i) const;
    const uint8_t* GetGroup(uint32_t i) const;
    const uint8_t* GetIndex(uint32_t i) const;
    // The image record an index record names.
    ImageRecord GetImage(const uint8_t* index) const;
    // Offset of a surface record, and back; 0 is no surface.
    uint32_t SurfaceOffset(uint32_t i) const;
    // The surface number of a record offset, or -1 when it names none.
    long SurfaceNumber(uint32_t offset) const;

    // The image index record with this id, or null.
    const uint8_t* FindImage(const ImageId& id) const;

private:
    void Release();
    bool RefuseWhileInUse() const;
    bool LoadXml(bool cacheRefused);

    const uint8_t* m_Table;
    uint32_t m_Size;
    bool m_Owned; // built from XML on the heap; else the pack file system's
    bool m_InUse;
};
} // namespace graphics
} // namespace bw
