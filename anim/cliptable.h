// The clips table: one byte image holding every clip, either mapped from
// "properties/clips.bindump" or compiled from the clip XML files; the two are
// the same bytes. Clip instances read their records in place through the
// views below.
//
// Image layout, little-endian; offsets from the image's first byte:
//   header  8 bytes: magic "CLP" + format 1, u32 clip count
//   index   count entries of 100 bytes, sorted by id: String<char, 88>
//           image (hash filled in), u32 body offset
//   bodies  one per entry: u32 body size (with the terminating zero word),
//           String<char, 88> id, float view x, y, width, height, object
//           records one after another, u32 0
// Object record: 276 header bytes (ObjectField offsets), type data, key
// points (72 bytes each), sound points (100 bytes each).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bwstring.h"
#include "core/color.h"
#include "core/geometry.h"

namespace bw
{
namespace misc
{
namespace anim
{
typedef String<char, 88> ClipId;
typedef String<char, 56> ClipText;

namespace cliplayout
{
const uint32_t Magic = 0x01504C43;
const int FormatVersion = 1;
const size_t HeaderSize = 8;
const size_t IndexEntrySize = 100;
const size_t IndexBodyOffset = 96;

// Body: size, id, view rectangle, then the records.
const size_t BodyId = 4, BodyView = 100, BodyRecords = 116;
const size_t TerminatorSize = 4;

// Object record header.
const size_t ObjectSize = 0, ObjectType = 4, ObjectId = 8, ObjectPos = 104, ObjectPoly = 112,
             ObjectAngle = 144, ObjectColor = 148, ObjectFlip = 156, ObjectUserFlags = 160,
             ObjectAnimType = 164, ObjectAnimDirection = 168, ObjectPathId = 172, ObjectSnap = 268,
             ObjectAdditive = 269, ObjectVisible = 270, ObjectKeyCount = 271, ObjectSoundCount = 272,
             ObjectTypeData = 276;

// Type data, offsets from the record's start.
const size_t PathClosed = 276, PathPointCount = 277, PathPoints = 280;
const size_t ImageTexture = 276;
const size_t ParticleId = 276, ParticlePreRoll = 372, ParticleFixEmit = 376, ParticleScale = 377;
const size_t ViewClipId = 276;
const size_t TextFont = 276, TextFlags = 372, TextBounds = 376, TextBackground = 392,
             TextBackgroundColor = 488, TextInsets = 496, TextText = 512;

// Header plus type data of each type (a path's without its points).
const size_t PathRecordSize = 280, ImageRecordSize = 372, ParticleRecordSize = 380, ViewRecordSize = 372,
             TextRecordSize = 576;

const size_t KeyPointSize = 72, SoundPointSize = 100, PathPointSize = 24;
// Key point fields.
const size_t KeyTime = 0, KeyPos = 4, KeyPathK = 12, KeyPoly = 16, KeyAngle = 48, KeyColor = 52, KeyFlip = 60,
             KeyCustom = 64, KeyInterpolate = 68;
// Sound point fields.
const size_t SoundKey = 0, SoundId = 4;

// Per object, of key points, sound points and path points alike.
const unsigned MaxPoints = 255;
// Key-point times stay within this many milliseconds of 0, so that their
// differences and a ping-pong period fit an int.
const int32_t MaxKeyTime = 1000000000;
} // namespace cliplayout

enum ClipObjectTypes
{
    ClipObjectPath = 1,
    ClipObjectImage = 2,
    ClipObjectParticle = 3,
    ClipObjectClip = 4,
    ClipObjectText = 5
};

// A key point as the timeline uses it; also an object's interpolated state.
struct KeyPoint
{
    int32_t Time = 0; // ms
    Vector<float> Pos;
    float PathK = 0; // parameter on the followed path, 0..1
    Poly4 Poly;
    float Angle = 0; // radians
    graphics::Color Color;
    int32_t FlipFlags = 0;
    int32_t CustomFlags = 0;
    bool Interpolate = false; // towards the next key point
};

struct PathPoint
{
    Vector<float> P1; // outgoing handle
    Vector<float> P2; // incoming handle
    Vector<float> A;  // anchor
};

KeyPoint ReadKeyPoint(const uint8_t* bytes);
PathPoint ReadPathPoint(const uint8_t* bytes);
graphics::Color ReadColor(const uint8_t* bytes);
void WriteColor(uint8_t* bytes, const graphics::Color& color);
Poly4 ReadPoly(const uint8_t* bytes);
Vector<float> ReadVector(const uint8_t* bytes);
ClipId ReadId(const uint8_t* image);

// Read access to an object record of the table (or of a test's image).
class ClipObjectBase
{
public:
    ClipObjectBase() : m_Bytes(nullptr) {}
    explicit ClipObjectBase(const uint8_t* bytes) : m_Bytes(bytes) {}

    bool IsNull() const { return m_Bytes == nullptr; }
    const uint8_t* Bytes() const { return m_Bytes; }

    uint32_t Size() const;
    uint32_t Type() const;
    ClipId Id() const { return ReadId(m_Bytes + cliplayout::ObjectId); }
    Vector<float> Pos() const { return ReadVector(m_Bytes + cliplayout::ObjectPos); }
    Poly4 Poly() const { return ReadPoly(m_Bytes + cliplayout::ObjectPoly); }
    float Angle() const;
    graphics::Color Color() const { return ReadColor(m_Bytes + cliplayout::ObjectColor); }
    int32_t FlipFlags() const;
    int32_t UserFlags() const;
    int32_t AnimationType() const;
    int32_t AnimationDirection() const;
    ClipId PathId() const { return ReadId(m_Bytes + cliplayout::ObjectPathId); }
    bool IsSnapToPath() const { return m_Bytes[cliplayout::ObjectSnap] != 0; }
    bool IsAdditive() const { return m_Bytes[cliplayout::ObjectAdditive] != 0; }
    bool IsVisible() const { return m_Bytes[cliplayout::ObjectVisible] != 0; }
    unsigned KeyPointCount() const { return m_Bytes[cliplayout::ObjectKeyCount]; }
    unsigned SoundPointCount() const { return m_Bytes[cliplayout::ObjectSoundCount]; }

    // Bytes of type data (0 for a type the table does not know).
    size_t TypeDataSize() const;
    const uint8_t* KeyPoints() const { return m_Bytes + cliplayout::ObjectTypeData + TypeDataSize(); }
    KeyPoint GetKeyPoint(unsigned i) const
    {
        return ReadKeyPoint(KeyPoints() + cliplayout::KeyPointSize * i);
    }
    int32_t SoundPointKey(unsigned i) const;
    ClipId SoundPointId(unsigned i) const;

    // Path.
    bool IsClosed() const { return m_Bytes[cliplayout::PathClosed] != 0; }
    unsigned PathPointCount() const { return m_Bytes[cliplayout::PathPointCount]; }
    PathPoint GetPathPoint(unsigned i) const;
    // Image, particle, nested clip: the id of what is shown.
    ClipId TextureId() const { return ReadId(m_Bytes + cliplayout::ImageTexture); }
    ClipId ParticleId() const { return ReadId(m_Bytes + cliplayout::ParticleId); }
    int32_t PreRollTime() const;
    bool IsEmitInWorldSpace() const { return m_Bytes[cliplayout::ParticleFixEmit] != 0; }
    bool IsScaleWithPoly() const { return m_Bytes[cliplayout::ParticleScale] != 0; }
    ClipId ShownClipId() const { return ReadId(m_Bytes + cliplayout::ViewClipId); }
    // Text.
    ClipId FontId() const { return ReadId(m_Bytes + cliplayout::TextFont); }
    uint32_t TextFlags() const;
    Rect<float> Bounds() const;
    ClipId BackgroundId() const { return ReadId(m_Bytes + cliplayout::TextBackground); }
    graphics::Color BackgroundColor() const { return ReadColor(m_Bytes + cliplayout::TextBackgroundColor); }
    // Left, top, right, bottom.
    void Insets(float out[4]) const;
    ClipText Text() const;

private:
    uint32_t ReadU32(size_t at) const;

    const uint8_t* m_Bytes;
};

// Read access to a clip body.
class ClipBody
{
public:
    ClipBody() : m_Bytes(nullptr) {}
    explicit ClipBody(const uint8_t* bytes) : m_Bytes(bytes) {}

    bool IsNull() const { return m_Bytes == nullptr; }
    const uint8_t* Bytes() const { return m_Bytes; }
    uint32_t Size() const;
    ClipId Id() const { return ReadId(m_Bytes + cliplayout::BodyId); }
    Rect<float> View() const;
    // The first record, then the one after a record; null at the terminator.
    ClipObjectBase FirstRecord() const { return RecordAt(cliplayout::BodyRecords); }
    ClipObjectBase NextRecord(const ClipObjectBase& record) const
    {
        return RecordAt(size_t(record.Bytes() - m_Bytes) + record.Size());
    }

private:
    ClipObjectBase RecordAt(size_t offset) const;

    const uint8_t* m_Bytes;
};

// Bytes of a record's type data by type and path point count; 0 for a type
// the table does not know.
size_t TypeDataSize(uint32_t type, unsigned pathPoints);

// Why a table image is refused, or null when it holds together: the magic,
// every count, offset and size inside the image, the index sorted without
// repeats and naming each body by its own id, every id and text terminated,
// every record's size that of its points, every float finite and every
// key-point time within MaxKeyTime.
const char* CheckClipTable(const uint8_t* image, size_t size);
} // namespace anim
} // namespace misc
} // namespace bw
