/*
 * Decodes a clips table image in place and decides whether an image may be used as a table. The
 * views hold only a pointer: each accessor adds fixed offsets and decodes little-endian bytes on
 * every call, without testing for null or for the end of the image. They therefore depend on
 * CheckClipTable having accepted the image first. That check descends from header to index entry,
 * body, record and points, and each level proves that the bytes the next one reads are inside the
 * image. The first failure ends it, and its reason is returned as a string literal.
 */
#include "anim/cliptable.h"

#include <cmath>
#include <cstring>

#include "core/littleendian.h"
#include "graphics/stringimage.h"

namespace bw
{
namespace misc
{
namespace anim
{
using namespace cliplayout;
using core::ReadF32LE;
using core::ReadU16LE;
using core::ReadU32LE;
using core::WriteU16LE;

namespace
{
// The conversion keeps the bit pattern, so the bytes FF FF FF FF read as -1.
int32_t ReadI32(const uint8_t* p)
{
    return static_cast<int32_t>(core::ReadU32LE(p));
}
} // namespace

// Channels are signed 16-bit values, 8 bytes in all, so values below 0 or above 255 survive.
graphics::Color ReadColor(const uint8_t* p)
{
    graphics::Color c;
    c.Red = static_cast<int16_t>(core::ReadU16LE(p));
    c.Green = static_cast<int16_t>(core::ReadU16LE(p + 2));
    c.Blue = static_cast<int16_t>(core::ReadU16LE(p + 4));
    c.Alpha = static_cast<int16_t>(core::ReadU16LE(p + 6));
    return c;
}

// Exact inverse of ReadColor: a channel of -1 is stored as FF FF and reads back as -1.
void WriteColor(uint8_t* p, const graphics::Color& c)
{
    core::WriteU16LE(p, static_cast<uint16_t>(c.Red));
    core::WriteU16LE(p + 2, static_cast<uint16_t>(c.Green));
    core::WriteU16LE(p + 4, static_cast<uint16_t>(c.Blue));
    core::WriteU16LE(p + 6, static_cast<uint16_t>(c.Alpha));
}

Vector<float> ReadVector(const uint8_t* p)
{
    return Vector<float>(core::ReadF32LE(p), core::ReadF32LE(p + 4));
}

Poly4 ReadPoly(const uint8_t* p)
{
    return Poly4(ReadVector(p), ReadVector(p + 8), ReadVector(p + 16), ReadVector(p + 24));
}

ClipId ReadId(const uint8_t* image)
{
    ClipId id;
    id.ReadImage(image);
    return id;
}

KeyPoint ReadKeyPoint(const uint8_t* p)
{
    KeyPoint k;
    k.Time = ReadI32(p + KeyTime);
    k.Pos = ReadVector(p + KeyPos);
    k.PathK = core::ReadF32LE(p + KeyPathK);
    k.Poly = ReadPoly(p + KeyPoly);
    k.Angle = core::ReadF32LE(p + KeyAngle);
    k.Color = ReadColor(p + KeyColor);
    k.FlipFlags = ReadI32(p + KeyFlip);
    k.CustomFlags = ReadI32(p + KeyCustom);
    // Any nonzero byte counts as true; the three bytes after it, which fill the key point up to
    // 72, are not read.
    k.Interpolate = p[KeyInterpolate] != 0;
    return k;
}

PathPoint ReadPathPoint(const uint8_t* p)
{
    PathPoint point;
    point.P1 = ReadVector(p);
    point.P2 = ReadVector(p + 8);
    point.A = ReadVector(p + 16);
    return point;
}

// Record sizes include the 276 header bytes, which are taken off here. A path with 3 points gives
// 280 - 276 + 24 * 3 = 76 bytes, an image 372 - 276 = 96. pathPoints matters only for a path.
size_t TypeDataSize(uint32_t type, unsigned pathPoints)
{
    switch (type)
    {
    case ClipObjectPath:
        return PathRecordSize - ObjectTypeData + PathPointSize * pathPoints;
    case ClipObjectImage:
        return ImageRecordSize - ObjectTypeData;
    case ClipObjectParticle:
        return ParticleRecordSize - ObjectTypeData;
    case ClipObjectClip:
        return ViewRecordSize - ObjectTypeData;
    case ClipObjectText:
        return TextRecordSize - ObjectTypeData;
    default:
        return 0;
    }
}

// ClipObjectBase

uint32_t ClipObjectBase::ReadU32(size_t at) const
{
    return core::ReadU32LE(m_Bytes + at);
}

uint32_t ClipObjectBase::Size() const
{
    return ReadU32(ObjectSize);
}

uint32_t ClipObjectBase::Type() const
{
    return ReadU32(ObjectType);
}

float ClipObjectBase::Angle() const
{
    return core::ReadF32LE(m_Bytes + ObjectAngle);
}

int32_t ClipObjectBase::FlipFlags() const
{
    return ReadI32(m_Bytes + ObjectFlip);
}

int32_t ClipObjectBase::UserFlags() const
{
    return ReadI32(m_Bytes + ObjectUserFlags);
}

int32_t ClipObjectBase::AnimationType() const
{
    return ReadI32(m_Bytes + ObjectAnimType);
}

int32_t ClipObjectBase::AnimationDirection() const
{
    return ReadI32(m_Bytes + ObjectAnimDirection);
}

size_t ClipObjectBase::TypeDataSize() const
{
    const uint32_t type = Type();
    // Only a path has a point count at byte 277; in the other known types that byte belongs to an
    // id, so it must not be used as a count.
    return anim::TypeDataSize(type, type == ClipObjectPath ? PathPointCount() : 0);
}

// Sound points have no stored offset: they start right after the last key point, so the type data
// size and the key count both enter the address. The index is not checked against SoundPointCount.
int32_t ClipObjectBase::SoundPointKey(unsigned i) const
{
    return ReadI32(KeyPoints() + KeyPointSize * KeyPointCount() + SoundPointSize * i + SoundKey);
}

ClipId ClipObjectBase::SoundPointId(unsigned i) const
{
    return ReadId(KeyPoints() + KeyPointSize * KeyPointCount() + SoundPointSize * i + SoundId);
}

PathPoint ClipObjectBase::GetPathPoint(unsigned i) const
{
    return ReadPathPoint(m_Bytes + PathPoints + PathPointSize * i);
}

int32_t ClipObjectBase::PreRollTime() const
{
    return ReadI32(m_Bytes + ParticlePreRoll);
}

uint32_t ClipObjectBase::TextFlags() const
{
    return ReadU32(cliplayout::TextFlags);
}

Rect<float> ClipObjectBase::Bounds() const
{
    const uint8_t* p = m_Bytes + TextBounds;
    return Rect<float>(core::ReadF32LE(p), core::ReadF32LE(p + 4), core::ReadF32LE(p + 8),
                       core::ReadF32LE(p + 12));
}

void ClipObjectBase::Insets(float out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = core::ReadF32LE(m_Bytes + TextInsets + 4 * i);
}

ClipText ClipObjectBase::Text() const
{
    ClipText text;
    text.ReadImage(m_Bytes + TextText);
    return text;
}

// ClipBody

uint32_t ClipBody::Size() const
{
    return core::ReadU32LE(m_Bytes);
}

Rect<float> ClipBody::View() const
{
    const uint8_t* p = m_Bytes + BodyView;
    return Rect<float>(core::ReadF32LE(p), core::ReadF32LE(p + 4), core::ReadF32LE(p + 8),
                       core::ReadF32LE(p + 12));
}

// A zero size word is the body's terminator and becomes a null view, which is how a walk with
// NextRecord ends.
ClipObjectBase ClipBody::RecordAt(size_t offset) const
{
    return core::ReadU32LE(m_Bytes + offset) == 0 ? ClipObjectBase() : ClipObjectBase(m_Bytes + offset);
}

// The check

namespace
{
// Refuses NaN and both infinities; count is in floats, not bytes.
bool AllFinite(const uint8_t* p, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(core::ReadF32LE(p + 4 * i)))
            return false;
    return true;
}

// 88 is the capacity of ClipId and has to change with that typedef; the image itself takes 96
// bytes in the layout.
bool IsId(const uint8_t* image)
{
    return graphics::IsValidStringImage(image, 88);
}

// Reads up to the end of the type data, so CheckRecord calls it only after the record's size has
// been matched exactly.
const char* CheckTypeData(const uint8_t* r, uint32_t type)
{
    switch (type)
    {
    case ClipObjectPath:
        for (unsigned i = 0; i < r[PathPointCount]; ++i)
            if (!AllFinite(r + PathPoints + PathPointSize * i, 6))
                return "a path point is not a number";
        return nullptr;
    case ClipObjectImage:
    case ClipObjectParticle:
    case ClipObjectClip:
        // These three types all begin their type data with the id of what they show, so one test
        // serves them.
        return IsId(r + ObjectTypeData) ? nullptr : "an image, particle or clip id is not terminated";
    case ClipObjectText:
        if (!IsId(r + TextFont) || !IsId(r + TextBackground) ||
            !graphics::IsValidStringImage(r + TextText, 56))
            return "a text object's font, background or text is not terminated";
        if (!AllFinite(r + TextBounds, 4) || !AllFinite(r + TextInsets, 4))
            return "a text object's bounds or insets are not numbers";
        return nullptr;
    default:
        return nullptr;
    }
}

// Expects the caller to have proved that both arrays lie inside the record. Key times are limited
// in range but not required to ascend.
const char* CheckPoints(const uint8_t* keys, unsigned keyCount, unsigned soundCount)
{
    for (unsigned i = 0; i < keyCount; ++i)
    {
        const uint8_t* k = keys + KeyPointSize * i;
        const int32_t t = ReadI32(k + KeyTime);
        // With both ends at the limit, the difference is 2000000000, still below the int maximum
        // of 2147483647.
        if (t < -MaxKeyTime || t > MaxKeyTime)
            return "a key-point time is out of range";
        // Position, path parameter, polygon and angle: 12 floats in a row.
        if (!AllFinite(k + KeyPos, 12))
            return "a key point's shape is not a number";
    }
    const uint8_t* sounds = keys + KeyPointSize * keyCount;
    for (unsigned i = 0; i < soundCount; ++i)
        if (!IsId(sounds + SoundPointSize * i + SoundId))
            return "a sound id is not terminated";
    return nullptr;
}

// The caller guarantees at least the 276 header bytes, which covers every read before the type
// data.
const char* CheckRecord(const uint8_t* r, uint32_t size)
{
    if (!IsId(r + ObjectId) || !IsId(r + ObjectPathId))
        return "an object or path id is not terminated";
    // Position, polygon and angle: 11 floats in a row.
    if (!AllFinite(r + ObjectPos, 11))
        return "an object's shape is not a number";
    const uint32_t type = core::ReadU32LE(r + ObjectType);
    if (type < ClipObjectPath || type > ClipObjectText)
        return nullptr; // never instantiated, its points never read
    // The point count at byte 277 lies beyond a bare 276-byte header, so the length is tested
    // before the count is used below.
    if (type == ClipObjectPath && size < PathRecordSize)
        return "a record is shorter than its type data";
    const unsigned keys = r[ObjectKeyCount], sounds = r[ObjectSoundCount];
    const size_t data = TypeDataSize(type, type == ClipObjectPath ? r[PathPointCount] : 0);
    // The size must match exactly, which also proves that all later reads stay in the record. An
    // image with 2 key points and 1 sound point needs 276 + 96 + 144 + 100 = 616 bytes.
    if (ObjectTypeData + data + KeyPointSize * keys + SoundPointSize * sounds != size)
        return "a record's size is not that of its points";
    if (const char* why = CheckTypeData(r, type))
        return why;
    return CheckPoints(r + ObjectTypeData + data, keys, sounds);
}

// Needs bodySize to be at least 120, as CheckBody ensures, or end would fall before the first
// record. A body of 492 bytes with one 372-byte record goes from 116 to 488, which is end, and
// finds the zero word there.
const char* CheckRecords(const uint8_t* body, uint32_t bodySize)
{
    const size_t end = bodySize - TerminatorSize;
    size_t at = BodyRecords;
    for (;;)
    {
        const uint32_t size = core::ReadU32LE(body + at);
        if (size == 0)
            return nullptr;
        if (at == end)
            return "a clip body does not end in a zero word";
        // The minimum size makes the header readable and the loop advance. Since at never passes
        // end, end - at cannot wrap, and the next size word is still inside the body.
        if (size < ObjectTypeData || size % 4 != 0 || size > end - at)
            return "an object record runs past its clip body";
        if (const char* why = CheckRecord(body + at, size))
            return why;
        at += size;
    }
}

// The offset is 64 bits wide so that adding a 32-bit size to it cannot wrap round and pass the
// comparison.
const char* CheckBody(const uint8_t* image, size_t size, uint64_t offset, const uint8_t* entry)
{
    // Proves the fixed part readable before the body's own size word is read; that size is then
    // tested separately.
    if (offset + BodyRecords + TerminatorSize > size)
        return "a clip body lies outside the image";
    const uint8_t* body = image + offset;
    const uint32_t bodySize = core::ReadU32LE(body);
    if (bodySize < BodyRecords + TerminatorSize || bodySize % 4 != 0 || offset + bodySize > size)
        return "a clip body's size runs past the image";
    if (!IsId(body + BodyId))
        return "a clip id is not terminated";
    // Comparing as C strings requires both ids to be terminated: the body's was tested just above,
    // the entry's in CheckIndexEntry.
    if (std::strcmp(graphics::StringImageChars(body + BodyId), graphics::StringImageChars(entry)) != 0)
        return "an index entry names a body of another id";
    if (!AllFinite(body + BodyView, 4))
        return "a view rectangle is not a number";
    return CheckRecords(body, bodySize);
}

// previous is null for the first entry; otherwise it has already passed this check, so its text
// can be compared.
const char* CheckIndexEntry(const uint8_t* entry, const uint8_t* previous)
{
    if (!IsId(entry))
        return "an index id is not terminated";
    const uint16_t hash = core::ReadU16LE(entry + 4);
    // A stored hash of 0 is accepted without comparison; any other value must equal the hash
    // computed from the text.
    if (hash != 0 &&
        hash != ComputeStringHash(graphics::StringImageChars(entry), graphics::StringImageLength(entry)))
        return "an index id's hash is wrong";
    // Strictly ascending order is required, so an equal neighbour, meaning a repeated id, is
    // refused too.
    if (previous && graphics::CompareStringImage(previous, graphics::StringImageChars(entry)) >= 0)
        return "the index is not sorted or repeats an id";
    return nullptr;
}
} // namespace

// An image of just the 8 header bytes with a count of 0 is accepted as an empty table.
const char* CheckClipTable(const uint8_t* image, size_t size)
{
    if (size < HeaderSize)
        return "the image is shorter than its header";
    if (core::ReadU32LE(image) != Magic)
        return "wrong magic or format version";
    const uint32_t count = core::ReadU32LE(image + 4);
    // Computed in 64 bits because a large count times 100 would overflow 32. For 3 entries the
    // index ends at 8 + 300 = 308, the lowest body offset accepted below.
    const uint64_t bodies = HeaderSize + IndexEntrySize * uint64_t(count);
    if (bodies > size)
        return "the index runs past the image";
    const uint8_t* previous = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* entry = image + HeaderSize + IndexEntrySize * i;
        if (const char* why = CheckIndexEntry(entry, previous))
            return why;
        const uint32_t offset = core::ReadU32LE(entry + IndexBodyOffset);
        if (offset < bodies)
            return "a body offset points into the index";
        if (const char* why = CheckBody(image, size, offset, entry))
            return why;
        previous = entry;
    }
    return nullptr;
}
} // namespace anim
} // namespace misc
} // namespace bw
