// The quest's binary form: one byte image of every level, read from
// "properties/quest.bindump" or compiled from "properties/quest.xml", from
// which levels are built on demand without parsing XML.
//
// Image layout (little-endian; records and texts start at multiples of 4):
//   u32 magic 0xE9BCA601, then level records up to the end.
//   Identifier: a 96-byte String<char, 88> image (hash filled in).
//   Text: the bytes, zero-padded to (length & ~3) + 4; the stored length is
//   the padded one, 0 for an empty text.
//   Level: id, u16 s1 length, u16 s2 length, u32 scene count, u32 record
//     size (all its scenes included), s1, s2, scene records.
//   Scene: id, u32 flags, f32 size x y, f32 offset x y, u32 script length,
//     u32 record size, u16 object count, u16 area count, script, object
//     records, area records.
//   Object: id, u32 object flags, u16 lengths of s1..s4 and hint, u16 type
//     (1 group, 2 image, 3 clip, 4 area), hint, s1..s4, type data:
//     image: texture id, i16 colour r g b a, f32 pos, f32 size, f32 angle;
//     clip: as image with the clip id, then u8 use alpha and 3 zero bytes;
//     group: u32 byte size of the rest, u32 state count, state records;
//     area: f32 offset, f32 size, f32 angle, u32 point count, f32 points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bw
{
namespace core
{
struct TableFiles;
}
} // namespace bw

namespace qe
{
class CLevel;

namespace questimage
{
const uint32_t Magic = 0xE9BCA601;
const size_t IdSize = 96;
const size_t LevelHeader = 108, SceneHeader = 128, ObjectHeader = 112;
const size_t ImageData = 124, ClipData = 128, GroupData = 8, AreaData = 24, PointSize = 8;
enum RecordType
{
    RecordOther = 0,
    RecordGroup = 1,
    RecordImage = 2,
    RecordClip = 3,
    RecordArea = 4
};
// The stored length of a text of that many bytes.
inline size_t StoredLength(size_t length)
{
    return length ? (length & ~size_t(3)) + 4 : 0;
}
} // namespace questimage

// Compiles "properties/quest.xml" (through the pack) into an image. A scene
// that the binary form cannot count (more than 65535 objects or areas) is
// left out with a log line naming it.
std::vector<uint8_t> CompileQuestImage();
// The image of built levels, written as the compiler writes the XML: what
// CreateLevel made of a record comes back from the written image unchanged.
std::vector<uint8_t> WriteQuestImage(const std::vector<const CLevel*>& levels);

class CQuestData
{
public:
    static CQuestData* Instance();

    CQuestData() = default;
    ~CQuestData();
    CQuestData(const CQuestData&) = delete;
    CQuestData& operator=(const CQuestData&) = delete;

    // The file when present and whole, else the XML compiled here; also the
    // XML when the file is refused (an "Error" box for another magic; a log
    // line naming the first record the level load would refuse) and the XML
    // is there.
    void Load();
    // An image in memory, copied, unchecked; for tests and tools.
    void LoadFromMemory(const uint8_t* data, size_t size);
    // Every record of every level reads as CreateLevel reads it, and every
    // count ends where its record's size says; the first record that does
    // not is logged with its byte offset.
    bool IsWhole() const;
    // A new level from the record of that id, or null (also for a record
    // that does not fit the image, which is logged). A record that does not
    // fit its scene leaves that scene out, logged with its byte offset.
    CLevel* CreateLevel(const char* id) const;
    // Writes a compiled image to "properties/quest.bindump".
    bool SaveBindump() const;

    const uint8_t* GetData() const { return m_Image; }
    uint32_t GetSize() const { return m_Size; }
    bool IsCompiled() const { return m_Compiled; }
    // Compiled from a "properties/quest.xml" that is there: not the bare
    // magic of a game without the XML.
    bool IsCompiledFromXml() const { return m_FromXml; }
    // The cache and the XML, as the log names them.
    static const bw::core::TableFiles& Files();

private:
    void Free();

    const uint8_t* m_Image = nullptr;
    uint32_t m_Size = 0;
    bool m_Compiled = false;
    bool m_FromXml = false;
};
} // namespace qe
