/*
 * Converts a quest between three forms: the XML tree, one binary image of nested records, and
 * built level objects. Two front ends, one walking XML and one walking levels, feed the same
 * record writer, so the layout is written in one place and the reader mirrors its offsets and
 * order. CQuestData holds one image, taken from the cache, compiled from XML or copied from
 * memory, and makes a level from it when asked for an id. Load or LoadFromMemory has to come
 * first: without an image no level is made and nothing is saved. Record sizes and counts are
 * filled in after the contents, so each Begin call needs its End call.
 */
#include "quest/questdata.h"

#include "core/atomicfile.h"
#include "core/gamepack.h"
#include "core/littleendian.h"
#include "core/log.h"
#include "core/messagebox.h"
#include "core/settings.h"
#include "core/tablefiles.h"
#include "core/textconvert.h"
#include "quest/clipobject.h"
#include "quest/imageobject.h"
#include "quest/quest.h"
#include "quest/questxml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qe
{
using namespace questimage;
using bw::core::ReadF32LE;
using bw::core::ReadU16LE;
using bw::core::ReadU32LE;

namespace
{
const char* const kBindumpPath = "properties/quest.bindump";
// Largest length that the 16-bit text fields can hold.
const size_t MaxShortText = 0xFFFF;

bool IsTag(const CSettingsGroup* node, const char* tag)
{
    return std::strcmp(node->GetId().c_str(), tag) == 0;
}

// ---- Writing

class CImageWriter
{
public:
    // Also the offset at which the next record will start; the End methods subtract a record's
    // start from it to get the record's size.
    size_t Size() const { return m_Bytes.size(); }
    // Zero bytes at the end; their offset.
    size_t Reserve(size_t count)
    {
        // An offset is handed out instead of a pointer because later growth may move the buffer,
        // while headers are still being filled in after the texts behind them were added.
        const size_t at = m_Bytes.size();
        m_Bytes.resize(at + count, 0);
        return at;
    }
    // Takes back everything from at on.
    void Truncate(size_t at) { m_Bytes.resize(at); }
    // Keeps the low 16 bits, so 65536 would be stored as 0; lengths and counts have to be limited
    // before they get here. The bytes at the offset must already be reserved.
    void U16(size_t at, size_t value) { bw::core::WriteU16LE(&m_Bytes[at], static_cast<uint16_t>(value)); }
    void U32(size_t at, size_t value) { bw::core::WriteU32LE(&m_Bytes[at], static_cast<uint32_t>(value)); }
    void F32(size_t at, float value) { bw::core::WriteF32LE(&m_Bytes[at], value); }
    void Vector(size_t at, const FloatVector& v)
    {
        F32(at, v.X);
        F32(at + 4, v.Y);
    }
    void Id(size_t at, const ObjectId& id)
    {
        // The stored id carries its hash, and the reader turns away an id whose stored hash is not
        // that of its text. GetHash is called for its effect on the cached value, which is still
        // zero here.
        if (!id.CachedHash())
            id.GetHash();
        id.WriteImage(&m_Bytes[at]);
    }
    void Colour(size_t at, const Color& c)
    {
        // Channels are signed; the cast keeps their bits, so -1 is stored as 0xFFFF and the
        // reader's cast back to int16_t gives -1 again.
        const int16_t channels[] = {c.Red, c.Green, c.Blue, c.Alpha};
        for (int i = 0; i < 4; ++i)
            U16(at + 2 * i, static_cast<uint16_t>(channels[i]));
    }
    // The padded text; its stored length, kept within limit.
    size_t Text(std::string text, size_t limit, const char* name)
    {
        // The stored length is tested, not the text's own, because it is the stored length that
        // goes into the field.
        if (StoredLength(text.size()) > limit)
        {
            bw::diag::CLog::GetInstance()->Write("quest", bw::diag::LogError,
                                                 "quest.bindump: text \"%s\" of %zu bytes is cut to fit",
                                                 name, text.size());
            // For a limit of 65535 the mask gives 65532, and one less is 65531, the longest text
            // that is kept.
            bw::misc::CutToFit(text, (limit & ~size_t(3)) - 1);
        }
        // Worked out again, since the text may just have become shorter.
        const size_t stored = StoredLength(text.size());
        // Reserved bytes are zero, so whatever the stored length adds to the text is zero too, and
        // the reader's strnlen stops there.
        const size_t at = Reserve(stored);
        // Were the stored length of an empty text zero, there would be no element at this offset
        // to take the address of.
        if (!text.empty())
            std::memcpy(&m_Bytes[at], text.data(), text.size());
        return stored;
    }
    std::vector<uint8_t> Take() { return std::move(m_Bytes); }

private:
    std::vector<uint8_t> m_Bytes;
};

// What a picture record holds besides its header.
struct Picture
{
    // RecordImage or RecordClip; it also decides how much type data is reserved.
    RecordType type;
    // A texture id for an image, a clip id for a clip.
    ObjectId resource;
    Color colour;
    FloatVector pos, size;
    float angle;
    // Reaches the record for clips alone; for an image the value is ignored.
    bool useAlpha;
};

// The records of the image, as the reader takes them: texts and counts are
// kept within their fields, and a scene whose counts do not fit is taken
// back whole (with a log line naming it) rather than written miscounted.
class CRecordWriter
{
public:
    // The magic goes in first, so an image without levels is still recognised, and the first level
    // record starts at byte 4.
    explicit CRecordWriter(const char* source) : m_Source(source) { m_Out.U32(m_Out.Reserve(4), Magic); }

    // Gives back where the record starts. EndLevel needs that offset to fill in the scene count
    // and the record size, which are known only once the scenes are written.
    size_t BeginLevel(const ObjectId& id, const std::string& s1, const std::string& s2)
    {
        // Remembered for the log line of a scene that EndScene has to drop.
        m_Level = id;
        const size_t start = m_Out.Reserve(LevelHeader);
        m_Out.Id(start, id);
        // The text is appended while the argument is evaluated, before U16 takes the address of
        // its field, so a buffer that moves meanwhile does no harm. s1 has to precede s2, as the
        // reader expects.
        m_Out.U16(start + 96, m_Out.Text(s1, MaxShortText, "s1"));
        m_Out.U16(start + 98, m_Out.Text(s2, MaxShortText, "s2"));
        return start;
    }
    void EndLevel(size_t start, size_t scenes)
    {
        m_Out.U32(start + 100, scenes);
        // The size counts from the start of the header: a level from byte 4 up to byte 504 stores
        // 500, and the reader adds it to find the next level.
        m_Out.U32(start + 104, m_Out.Size() - start);
    }

    size_t BeginScene(const ObjectId& id, uint32_t flags, const FloatVector& size, const FloatVector& offset,
                      const std::string& script)
    {
        m_Scene = id;
        // The size at 120 and the counts at 124 and 126 stay zero until EndScene.
        const size_t start = m_Out.Reserve(SceneHeader);
        m_Out.Id(start, id);
        m_Out.U32(start + 96, flags);
        m_Out.Vector(start + 100, size);
        m_Out.Vector(start + 108, offset);
        // The scene script has a 32-bit length field, so it is not held to the 65535 bytes of the
        // other texts.
        m_Out.U32(start + 116, m_Out.Text(script, 0xFFFFFFFFu, "script"));
        return start;
    }
    // False, and the scene taken back, when its counts do not fit.
    bool EndScene(size_t start, size_t objects, size_t areas)
    {
        // The counts are 16-bit fields: 65536 objects would be stored as 0, and the reader would
        // then find bytes after the counted records and refuse the scene.
        if (objects > MaxRecords || areas > MaxRecords)
        {
            bw::diag::CLog::GetInstance()->Write(
                "quest", bw::diag::LogError,
                "%s: scene \"%s\" of level \"%s\" holds %zu objects and %zu areas, more than the %zu of "
                "each that the binary form counts: the scene is left out",
                m_Source, m_Scene.c_str(), m_Level.c_str(), objects, areas, MaxRecords);
            // Drops the header, the script and all records written since BeginScene. The false
            // result adds nothing to the caller's scene count, so the level's count still agrees
            // with what is in the image.
            m_Out.Truncate(start);
            return false;
        }
        m_Out.U16(start + 124, objects);
        m_Out.U16(start + 126, areas);
        // Must be taken after the last object and area, since the end of the buffer is the end of
        // the scene.
        m_Out.U32(start + 120, m_Out.Size() - start);
        return true;
    }

    // The header and texts of any record; the texts are ANSI.
    void Header(const ObjectId& id, uint32_t flags, RecordType type, const std::string& hint,
                const std::string (&scripts)[CBaseSceneObject::ScriptCount])
    {
        // Reserved before the texts, which have to follow the header directly; the type data of
        // the record then starts right behind them.
        const size_t start = m_Out.Reserve(ObjectHeader);
        m_Out.Id(start, id);
        m_Out.U32(start + 96, flags);
        m_Out.U16(start + 110, type);
        // The hint's text comes first although its length is stored last, at 108, behind the
        // script lengths at 100 to 106. ReadHeader walks the texts in this same order.
        m_Out.U16(start + 108, m_Out.Text(hint, MaxShortText, "hint"));
        // Used for the log line of a text that is cut, nothing else.
        const char* const names[] = {"s1", "s2", "s3", "s4"};
        for (int i = 0; i < CBaseSceneObject::ScriptCount; ++i)
            m_Out.U16(start + 100 + 2 * i, m_Out.Text(scripts[i], MaxShortText, names[i]));
    }

    void WritePicture(const Picture& picture)
    {
        // Images and clips share the layout of the first 124 bytes; a clip has the alpha flag
        // behind them.
        const size_t at = m_Out.Reserve(picture.type == RecordImage ? ImageData : ClipData);
        m_Out.Id(at, picture.resource);
        m_Out.Colour(at + 96, picture.colour);
        m_Out.Vector(at + 104, picture.pos);
        m_Out.Vector(at + 112, picture.size);
        m_Out.F32(at + 120, picture.angle);
        if (picture.type == RecordClip)
            m_Out.U16(at + 124, picture.useAlpha ? 1 : 0);
    }

    // A group's type data: its states follow, then EndGroup.
    size_t BeginGroup() { return m_Out.Reserve(GroupData); }
    // data is the offset that BeginGroup gave. Call this after the last state, because the size is
    // measured up to the current end of the buffer.
    void EndGroup(size_t data, size_t states)
    {
        m_Out.U32(data + 4, states);
        // Counted from the type data, not from the record header as for levels and scenes: type
        // data at byte 300 and a last state ending at 900 store 600.
        m_Out.U32(data, m_Out.Size() - data);
    }

    void WriteArea(const FloatVector& offset, const FloatVector& size, float angle,
                   const std::vector<FloatVector>& points)
    {
        // An area stores no size of its own; the reader finds its end from the point count, so the
        // points must follow without gaps.
        const size_t data = m_Out.Reserve(AreaData);
        m_Out.Vector(data, offset);
        m_Out.Vector(data + 8, size);
        m_Out.F32(data + 16, angle);
        m_Out.U32(data + 20, points.size());
        for (const FloatVector& point : points)
            m_Out.Vector(m_Out.Reserve(PointSize), point);
    }

    // Empties the writer, the magic included, so one writer serves for one image.
    std::vector<uint8_t> Take() { return m_Out.Take(); }

private:
    static const size_t MaxRecords = 0xFFFF;

    CImageWriter m_Out;
    // The pointer is kept, not the text, so it has to outlive the writer; both users pass a
    // literal.
    const char* m_Source;
    // Ids of the level and scene being written, needed for log lines alone.
    ObjectId m_Level, m_Scene;
};

// The tag decides for groups and areas; an "object" element is told apart by its type text, so
// type "clip" gives RecordClip. Whatever is unknown becomes RecordOther, which the callers skip
// without counting it.
RecordType TypeOf(const CSettingsGroup* node)
{
    if (IsTag(node, "group"))
        return RecordGroup;
    if (IsTag(node, "area"))
        return RecordArea;
    if (!IsTag(node, "object"))
        return RecordOther;
    const std::string& type = xml::Text(node, "type");
    return type == "image" ? RecordImage : type == "clip" ? RecordClip : RecordOther;
}

// A text of a field with a 16-bit length: at most the 65531 bytes whose
// stored length still fits.
std::string ShortText(const CSettingsGroup* node, const char* name)
{
    return xml::Ansi(node, name, (MaxShortText & ~size_t(3)) - 1);
}

// "properties/quest.xml" into records.
class CCompiler
{
public:
    // A null root still gives a valid image, one that holds the magic and no level. Children with
    // another tag than "level" are passed over.
    std::vector<uint8_t> Compile(const CSettingsGroup* root)
    {
        if (root)
            for (const CSettingsGroup* level = root->GetFirstChildRef(); level;
                 level = level->GetNextSiblingRef())
                if (IsTag(level, "level"))
                    WriteLevel(level);
        return m_Out.Take();
    }

private:
    void WriteLevel(const CSettingsGroup* node)
    {
        const size_t start =
            m_Out.BeginLevel(xml::Id(node, "id"), ShortText(node, "s1"), ShortText(node, "s2"));
        // WriteScene answers whether its record stayed in the image, and the bool adds 1 or 0, so
        // a scene that was taken back is not counted.
        size_t scenes = 0;
        for (const CSettingsGroup* scene = node->GetFirstChildRef(); scene;
             scene = scene->GetNextSiblingRef())
            if (IsTag(scene, "scene"))
                scenes += WriteScene(scene);
        m_Out.EndLevel(start, scenes);
    }

    bool WriteScene(const CSettingsGroup* node)
    {
        // The flags keep their bit pattern through the cast to unsigned, and the reader casts them
        // back to int.
        const size_t start =
            m_Out.BeginScene(xml::Id(node, "id"), static_cast<uint32_t>(xml::Int(node, "flags", 0)),
                             xml::Vector(node, "size", FloatVector()),
                             xml::Vector(node, "offset", FloatVector()), xml::Ansi(node, "script"));
        // A scene without one of the two lists keeps a count of zero for it.
        size_t objects = 0, areas = 0;
        if (const CSettingsGroup* list = node->GetChildRef(bw::Identifier("objects")))
            for (const CSettingsGroup* child = list->GetFirstChildRef(); child;
                 child = child->GetNextSiblingRef())
                objects += WriteObject(child, false);
        // Areas have to come after all objects: the reader tells the two apart by position, taking
        // the first records up to the object count as objects and the rest as areas.
        if (const CSettingsGroup* list = node->GetChildRef(bw::Identifier("areas")))
            for (const CSettingsGroup* child = list->GetFirstChildRef(); child;
                 child = child->GetNextSiblingRef())
                areas += TypeOf(child) == RecordArea && WriteArea(child);
        return m_Out.EndScene(start, objects, areas);
    }

    void WriteHeader(const CSettingsGroup* node, RecordType type)
    {
        // Header takes an array of exactly ScriptCount strings, so this list must have that many
        // entries to compile.
        const std::string scripts[] = {ShortText(node, "s1"), ShortText(node, "s2"), ShortText(node, "s3"),
                                       ShortText(node, "s4")};
        m_Out.Header(xml::Id(node, "id"), static_cast<uint32_t>(xml::Int(node, "object_flags", 0)), type,
                     ShortText(node, "hint"), scripts);
    }

    // Pictures and clips anywhere, groups only at the top: what the reader
    // takes. Anything else is left out.
    bool WriteObject(const CSettingsGroup* node, bool inGroup)
    {
        // The type is settled before a byte is written, so an element that is left out leaves the
        // image untouched and its false result keeps the caller's count right.
        const RecordType type = TypeOf(node);
        if (type == RecordImage || type == RecordClip)
        {
            WriteHeader(node, type);
            // As the XML loader reads it: an object without colour is opaque white.
            m_Out.WritePicture(Picture{type, xml::Id(node, type == RecordImage ? "image_id" : "clip_id"),
                                       xml::ColorOf(node), xml::Vector(node, "offset", FloatVector()),
                                       xml::Vector(node, "size", FloatVector()), xml::Float(node, "angle", 0),
                                       xml::Text(node, "use_alpha") == "true"});
            return true;
        }
        // A group written inside a group would make the reader refuse the whole scene, since it
        // accepts pictures and clips alone as states.
        if (type != RecordGroup || inGroup)
            return false;
        WriteHeader(node, type);
        // Comes after WriteHeader, whose texts lie between the header and the type data.
        const size_t data = m_Out.BeginGroup();
        size_t states = 0;
        // Direct children are walked, and the short circuit keeps an element that is not a state
        // of this group from being written at all.
        for (const CSettingsGroup* child = node->GetFirstChildRef(); child;
             child = child->GetNextSiblingRef())
            states += xml::IsStateElement(node, child) && WriteObject(child, true);
        m_Out.EndGroup(data, states);
        return true;
    }

    bool WriteArea(const CSettingsGroup* node)
    {
        // The caller has already tested the tag, so this writes without a further check and
        // answers true for the count.
        WriteHeader(node, RecordArea);
        std::vector<FloatVector> points;
        for (const CSettingsGroup* child = node->GetFirstChildRef(); child;
             child = child->GetNextSiblingRef())
            if (IsTag(child, "point"))
                points.push_back(xml::Vector(child, "offset", FloatVector()));
        m_Out.WriteArea(xml::Vector(node, "offset", FloatVector()), xml::Vector(node, "size", FloatVector()),
                        xml::Float(node, "angle", 0), points);
        return true;
    }

    CRecordWriter m_Out{"properties/quest.xml"};
};

// Built levels back into records: what CreateLevel made of a record.
class CLevelWriter
{
public:
    // Null entries are skipped; the other levels keep the order of the vector. Call it once per
    // writer, because the buffer is handed over at the end.
    std::vector<uint8_t> Write(const std::vector<const CLevel*>& levels)
    {
        for (const CLevel* level : levels)
            if (level)
                WriteLevel(*level);
        return m_Out.Take();
    }

private:
    void WriteLevel(const CLevel& level)
    {
        const size_t start = m_Out.BeginLevel(level.GetId(), level.GetLuaScript(CLevel::ScriptLevel),
                                              level.GetLuaScript(CLevel::ScriptStart));
        // As in the compiler, just the scenes that stayed in the image are counted.
        size_t scenes = 0;
        for (const ScenePtrT& scene : level.GetScenes())
            scenes += WriteScene(*scene);
        m_Out.EndLevel(start, scenes);
    }

    bool WriteScene(const CScene& scene)
    {
        const size_t start = m_Out.BeginScene(scene.GetId(), static_cast<uint32_t>(scene.GetFlags()),
                                              scene.GetSize(), scene.GetOffset(), scene.GetScript());
        // Objects first, then areas, the order in which the reader consumes the two counts.
        size_t objects = 0, areas = 0;
        for (const SceneObjectPtrT& object : scene.GetObjects())
            objects += WriteObject(*object, false);
        for (const SceneObjectPtrT& area : scene.GetAreas())
            areas += WriteArea(*area);
        return m_Out.EndScene(start, objects, areas);
    }

    void WriteHeader(const CBaseSceneObject& object, RecordType type)
    {
        // Gathered into one array because Header takes all the scripts together.
        std::string scripts[CBaseSceneObject::ScriptCount];
        for (int i = 0; i < CBaseSceneObject::ScriptCount; ++i)
            scripts[i] = object.GetLuaScript(i);
        // The object's hint is wide while the image holds ANSI; the reader's Wide converts it
        // back.
        m_Out.Header(object.GetId(), static_cast<uint32_t>(object.GetObjectFlags()), type,
                     bw::misc::WideToAnsi(object.GetHint()), scripts);
    }

    bool WriteObject(const CBaseSceneObject& object, bool inGroup)
    {
        // The class of the object picks the record type, as ReadPicture later picks the class from
        // the type. The alpha flag passed here is a filler, as an image record has no field for
        // it.
        if (const CImageObject* image = dynamic_cast<const CImageObject*>(&object))
        {
            WriteHeader(object, RecordImage);
            m_Out.WritePicture(Picture{RecordImage, image->GetTextureId(), object.GetColor(), object.GetPos(),
                                       object.GetSize(), object.GetAngle(), false});
            return true;
        }
        if (const CClipObject* clip = dynamic_cast<const CClipObject*>(&object))
        {
            WriteHeader(object, RecordClip);
            m_Out.WritePicture(Picture{RecordClip, clip->GetClipId(), object.GetColor(), object.GetPos(),
                                       object.GetSize(), object.GetAngle(), clip->IsUsingAlpha()});
            return true;
        }
        // Objects of any further class, and groups inside a group, are left out and not counted.
        const CSceneGroup* group = dynamic_cast<const CSceneGroup*>(&object);
        if (!group || inGroup)
            return false;
        WriteHeader(object, RecordGroup);
        const size_t data = m_Out.BeginGroup();
        size_t states = 0;
        for (const SceneObjectPtrT& state : group->GetChilds())
            states += WriteObject(*state, true);
        m_Out.EndGroup(data, states);
        return true;
    }

    bool WriteArea(const CBaseSceneObject& object)
    {
        // An entry of the area list that is not a CArea gets no record, so the count has to come
        // from the result and not from the list's size.
        const CArea* area = dynamic_cast<const CArea*>(&object);
        if (!area)
            return false;
        WriteHeader(object, RecordArea);
        std::vector<FloatVector> points;
        for (const AreaPointPtrT& point : area->GetPoints())
            points.push_back(point->GetPos());
        // An area keeps no offset, size or angle of its own.
        m_Out.WriteArea(FloatVector(), FloatVector(), 0, points);
        return true;
    }

    CRecordWriter m_Out{"levels"};
};

// ---- Reading: every offset and size is checked against the record that
// holds it before it is followed, counted records must end where the size
// of the record that holds them says, and every stored id must carry its
// own hash. A record that does not fit its scene leaves the scene out, one
// that does not fit its level the level.

bool Fits(size_t at, size_t count, size_t end)
{
    // Compares by subtraction because a sum could wrap: with at 100, count 0xFFFFFFF0 and end 200,
    // a 32-bit sum is 84 and would pass, while end - at is 100 and refuses it. Testing at <= end
    // first keeps the subtraction from going below zero.
    return at <= end && count <= end - at;
}

// The record where reading stopped, and why.
struct Fault
{
    const char* record;
    // Offset from the start of the image, the magic included.
    size_t at;
    std::string problem;
};

// The consequence is appended as it stands, so it brings its own "; ". A fault of record "group"
// at 812 reads "group record at byte 812 does not fit its data; scene ...".
void LogFault(const Fault& fault, const std::string& consequence = std::string())
{
    bw::diag::CLog::GetInstance()->Write("quest", bw::diag::LogError,
                                         "quest.bindump: %s record at byte %zu %s%s", fault.record, fault.at,
                                         fault.problem.c_str(), consequence.c_str());
}

const char* const DoesNotFit = "does not fit the image";
// Past the end of the scene or group that holds it.
const char* const DoesNotFitItsRecord = "does not fit the record that holds it";
const char* const UnreadableId = "has an id that cannot be read";
// A hash that is not its text's would never let the id be found.
const char* const WrongHash = "has an id whose stored hash is not its text's";
const char* const WrongType = "is of a type that does not belong there";
// The compiler writes only finite numbers (the XML form clamps and refuses).
const char* const NotFinite = "holds a number that is no finite float";

// Counted records that end before the record's size: a count below the
// truth, or one that wrapped.
std::string BytesAfter(size_t count, const char* records)
{
    // With the record ending at byte 500 and reading stopped at 460, the scene message is "has 40
    // bytes after its counted scenes".
    return "has " + std::to_string(count) + " bytes after its counted " + records;
}

// Null when the id image reads and carries its text's hash, else why not.
const char* IdProblem(ObjectId& id, const uint8_t* image)
{
    // The caller must have made sure that the id's bytes lie inside the image. The result is one
    // of the named constants themselves, which ReadPicture relies on when it compares pointers.
    if (!id.ReadImage(image))
        return UnreadableId;
    return id.CachedHash() == bw::ComputeStringHash(id.c_str(), id.Length()) ? nullptr : WrongHash;
}

// A level record as read: its id, its two scripts and its scenes in file
// order.
struct LevelRecord
{
    // The parts are gathered here first, so that no CLevel exists until the whole record has been
    // read; if it is refused, the scenes go with this struct.
    ObjectId id;
    std::string script, start;
    std::vector<ScenePtrT> scenes;
};

// Reads level records from an image that it does not own and that must outlive it. The methods
// below ReadLevel do not log: they store the fault through Fail and hand null or false upwards,
// and ReadLevel logs it once, with what it means for the scene or level.
class CLevelReader
{
public:
    // checking: the records are read as the level load reads them, but no
    // texture is looked up and no clip loaded, and a scene that cannot be
    // read refuses its level; else such a scene is left out of the level.
    CLevelReader(const uint8_t* image, bool checking) : m_Image(image), m_Checking(checking) {}

    // The level of the record [at, end), or null when it does not fit.
    CLevel* Read(size_t at, size_t end) const
    {
        LevelRecord record;
        if (!ReadLevel(at, end, record))
            return nullptr;
        // Handed out as a plain pointer that nothing here keeps, so the caller has to take hold of
        // it.
        CLevel* level = new CLevel();
        level->SetId(record.id);
        level->SetLuaScript(record.script, CLevel::ScriptLevel);
        level->SetLuaScript(record.start, CLevel::ScriptStart);
        // File order, as the XML form has it.
        const CScene* previous = nullptr;
        for (const ScenePtrT& scene : record.scenes)
        {
            // Once every scene's objects are made: a large block (the child
            // pointers) makes the allocator merge its free small blocks
            // first, and fewer are left when the objects took theirs.
            scene->UpdateTotalChildList();
            level->InsertScene(scene, previous);
            previous = scene.get();
        }
        return level;
    }

    // Whether every record of the level [at, end) reads; no level is made.
    bool Check(size_t at, size_t end) const
    {
        // The scenes and their objects are still built while reading, and are dropped with this
        // record.
        LevelRecord record;
        return ReadLevel(at, end, record);
    }

private:
    bool ReadLevel(size_t at, size_t end, LevelRecord& record) const
    {
        // Reads the header without a fit test, because ForEachLevel has already shown that at
        // least LevelHeader bytes lie in [at, end). The id comes first since later log lines quote
        // it.
        if (const char* problem = IdProblem(record.id, m_Image + at))
            return Refused(Fault{"level", at, problem});
        size_t s1 = ReadU16LE(m_Image + at + 96), s2 = ReadU16LE(m_Image + at + 98);
        const size_t scenes = ReadU32LE(m_Image + at + 100);
        size_t cursor = at + LevelHeader;
        // Two 16-bit lengths add up to at most 131070, so the sum cannot wrap.
        if (!Fits(cursor, s1 + s2, end))
            return Refused(Fault{"level", at, DoesNotFit});
        record.script = Text(cursor, s1);
        record.start = Text(cursor + s1, s2);
        cursor += s1 + s2;
        // The count is 32 bits wide and comes from the file, so nothing is reserved from it; a
        // count that is too high ends at the first scene that no longer fits.
        for (size_t i = 0; i < scenes; ++i)
        {
            // The header has to fit before its size field at 120 may be read.
            if (!Fits(cursor, SceneHeader, end))
                return Refused(Fault{"scene", cursor, "does not fit its level"}, record.id);
            const size_t size = ReadU32LE(m_Image + cursor + 120);
            // A size below the header would leave the cursor inside this record; with size 0 the
            // same scene would be read again and again.
            if (size < SceneHeader || !Fits(cursor, size, end))
                return Refused(Fault{"scene", cursor, "does not fit its level"}, record.id);
            // A scene that fails inside its own bounds does not hide its neighbours, since its
            // size has been checked and still leads to the next one. Loading therefore logs it and
            // goes on, while checking gives up the level.
            if (ScenePtrT scene = ReadScene(cursor, cursor + size))
                record.scenes.push_back(scene);
            else if (m_Checking)
                return Refused(m_Fault, SceneOut(cursor, "refuses its level \"" +
                                                             std::string(record.id.c_str()) + "\""));
            else
                LogFault(m_Fault, SceneOut(cursor, "is left out"));
            // Moves by the stored size, also past a scene that was left out.
            cursor += size;
        }
        if (cursor != end)
            return Refused(Fault{"level", at, BytesAfter(end - cursor, "scenes")}, record.id);
        return true;
    }

    bool Refused(const Fault& fault, const std::string& consequence = std::string()) const
    {
        LogFault(fault, consequence);
        return false;
    }
    bool Refused(const Fault& fault, const ObjectId& level) const
    {
        return Refused(fault, "; level \"" + std::string(level.c_str()) + "\" is left out");
    }
    // "; scene "<id>" at byte <n> <consequence>"
    std::string SceneOut(size_t scene, const std::string& consequence) const
    {
        // Read anew from the image, because a failed ReadScene hands back no scene to ask for its
        // id.
        ObjectId id;
        id.ReadImage(m_Image + scene);
        return "; scene \"" + std::string(id.c_str()) + "\" at byte " + std::to_string(scene) + " " +
               consequence;
    }
    // Null, with the fault kept for the scene's log line.
    template <class T = SceneObjectPtrT>
    T Fail(const char* record, size_t at, const std::string& problem) const
    {
        // Kept rather than logged, as the methods that call this do not know whether the scene is
        // left out or refuses its level. T() is a null pointer, or false when T is bool.
        m_Fault = Fault{record, at, problem};
        return T();
    }

    std::string Text(size_t at, size_t length) const
    {
        const char* text = reinterpret_cast<const char*>(m_Image + at);
        // The text ends at the first zero byte or, without one, at length: a stored length of 8
        // holding "abcde" and three zeros gives 5 characters. The caller checks beforehand that
        // the range fits.
        return std::string(text, strnlen(text, length));
    }

    // Hints are mostly ASCII, which needs no decoding.
    std::wstring Wide(size_t at, size_t length) const
    {
        const char* text = reinterpret_cast<const char*>(m_Image + at);
        const size_t n = strnlen(text, length);
        // One byte from 0x80 on sends the whole text through the ANSI conversion. The cast matters
        // where char is signed: 0xE9 would be negative there and pass for ASCII.
        for (size_t i = 0; i < n; ++i)
            if (static_cast<unsigned char>(text[i]) >= 0x80)
                return bw::misc::AnsiToWide(std::string(text, n));
        return std::wstring(text, text + n);
    }

    // The count floats from at on are all finite.
    bool Finite(size_t at, size_t count) const
    {
        // NaN fails here as well as both infinities. The floats must be known to lie inside the
        // image.
        for (size_t i = 0; i < count; ++i)
            if (!std::isfinite(ReadF32LE(m_Image + at + 4 * i)))
                return false;
        return true;
    }

    FloatVector Vector(size_t at) const
    {
        return FloatVector(ReadF32LE(m_Image + at), ReadF32LE(m_Image + at + 4));
    }

    Color Colour(size_t at) const
    {
        int16_t c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = static_cast<int16_t>(ReadU16LE(m_Image + at + 2 * i));
        return Color(c[0], c[1], c[2], c[3]);
    }

    // The scene of the record [at, end), whose header fits; null when one
    // of its records does not.
    ScenePtrT ReadScene(size_t at, size_t end) const
    {
        ObjectId id;
        if (const char* problem = IdProblem(id, m_Image + at))
            return Fail<ScenePtrT>("scene", at, problem);
        // A 32-bit length; ReadLevel has shown that the header fits, so the start handed to Fits
        // lies within the record.
        const size_t script = ReadU32LE(m_Image + at + 116);
        if (!Fits(at + SceneHeader, script, end))
            return Fail<ScenePtrT>("scene", at, "does not fit its script");
        // Four floats: the size at 100 and the offset at 108.
        if (!Finite(at + 100, 4))
            return Fail<ScenePtrT>("scene", at, NotFinite);
        // Held from the start, so the early returns below release the scene together with the
        // objects already put into it.
        ScenePtrT scene(new CScene());
        scene->SetId(id);
        scene->SetFlags(static_cast<int>(ReadU32LE(m_Image + at + 96)));
        scene->SetSize(Vector(at + 100));
        scene->SetOffset(Vector(at + 108));
        scene->SetScript(Text(at + SceneHeader, script));
        size_t cursor = at + SceneHeader + script;
        const CBaseSceneObject* previous = nullptr;
        // One loop serves both counts: with 3 objects and 2 areas, i from 0 to 2 reads objects and
        // 3 to 4 reads areas.
        const unsigned objects = ReadU16LE(m_Image + at + 124), areas = ReadU16LE(m_Image + at + 126);
        for (unsigned i = 0; i < objects + areas; ++i)
        {
            // The cursor is passed both as the start, by value, and as the place for the next
            // start. It moves once the record has been read in full, to the byte behind it.
            SceneObjectPtrT object =
                i < objects ? ReadObject(cursor, end, cursor) : ReadArea(cursor, end, cursor);
            if (!object)
                return nullptr;
            if (i < objects)
                scene->InsertObject(object, previous);
            else
                scene->InsertArea(object, previous);
            previous = object.get();
        }
        if (cursor != end)
            return Fail<ScenePtrT>("scene", at, BytesAfter(end - cursor, "objects and areas"));
        return scene;
    }

    // The header into object, and where its type data starts; false when it
    // does not fit [at, end).
    bool ReadHeader(CBaseSceneObject& object, const char* record, size_t at, size_t end, size_t& data) const
    {
        // Fills the object as it goes, so after a failure it may be half set; the callers drop it
        // then.
        if (!Fits(at, ObjectHeader, end))
            return Fail<bool>(record, at, DoesNotFitItsRecord);
        if (!object.ReadIdImage(m_Image + at))
            return Fail<bool>(record, at, UnreadableId);
        const ObjectId& id = object.GetId();
        // The same test as in IdProblem, made here on the id that was read straight into the
        // object.
        if (id.CachedHash() != bw::ComputeStringHash(id.c_str(), id.Length()))
            return Fail<bool>(record, at, WrongHash);
        // Five 16-bit lengths in a row from byte 100: indexes 0 to 3 are the scripts and index 4
        // is the hint. Together they come to at most 327675, so the total cannot wrap.
        size_t lengths[5], total = 0;
        for (int i = 0; i < 5; ++i)
            total += lengths[i] = ReadU16LE(m_Image + at + 100 + 2 * i);
        if (!Fits(at + ObjectHeader, total, end))
            return Fail<bool>(record, at, "does not fit its texts");
        object.SetObjectFlags(static_cast<int>(ReadU32LE(m_Image + at + 96)));
        size_t cursor = at + ObjectHeader;
        // The hint's text lies before the scripts, hence index 4 first. A text of length zero is
        // not set, which leaves the object as it was constructed.
        if (lengths[4])
            object.TakeHint(Wide(cursor, lengths[4]));
        cursor += lengths[4];
        for (int i = 0; i < 4; ++i)
        {
            if (lengths[i])
                object.TakeLuaScript(Text(cursor, lengths[i]), i);
            cursor += lengths[i];
        }
        data = cursor;
        return true;
    }

    // The type of the record at [at, end) without reading it.
    int PeekType(size_t at, size_t end) const
    {
        // -1 lies outside the range of a 16-bit type, so callers can tell a record that does not
        // fit from one of the wrong type.
        return Fits(at, ObjectHeader, end) ? ReadU16LE(m_Image + at + 110) : -1;
    }

    SceneObjectPtrT ReadPicture(size_t at, size_t end, size_t& next) const
    {
        // Looked at before anything is made, because the type decides the class. A group is
        // refused here, and as states are read through this method, groups cannot nest.
        const int type = PeekType(at, end);
        if (type != RecordImage && type != RecordClip)
            return type < 0 ? Fail("object", at, DoesNotFitItsRecord) : Fail("object", at, WrongType);
        SceneObjectPtrT object;
        if (type == RecordImage)
            object = new CImageObject();
        else
            object = new CClipObject();
        const size_t size = type == RecordImage ? ImageData : ClipData;
        size_t data = 0;
        if (!ReadHeader(*object, "object", at, end, data))
            return nullptr;
        if (!Fits(data, size, end))
            return Fail("object", at, "does not fit its data");
        // Five floats in a row: position at 104, size at 112 and angle at 120.
        if (!Finite(data + 104, 5))
            return Fail("object", at, NotFinite);
        ObjectId resource;
        // The test against WrongHash compares pointers, which works because IdProblem returns that
        // very constant.
        if (const char* problem = IdProblem(resource, m_Image + data))
            return Fail("object", at,
                        problem == WrongHash ? "names a resource whose stored hash is not its text's"
                                             : "names a resource that cannot be read");
        // While checking, the resource id has been verified above but is not handed to the object,
        // so no texture or clip is fetched for an object that is thrown away.
        if (type == RecordImage && !m_Checking)
            static_cast<CImageObject&>(*object).SetTextureId(resource);
        else if (type == RecordClip)
        {
            if (!m_Checking)
                static_cast<CClipObject&>(*object).SetClipId(resource);
            // The writer stores 1 or 0 in two little-endian bytes, so the first byte decides; any
            // value but 1 counts as no alpha.
            static_cast<CClipObject&>(*object).UseAlpha(m_Image[data + 124] == 1);
        }
        object->SetColor(Colour(data + 96));
        object->SetPos(Vector(data + 104));
        object->SetSize(Vector(data + 112));
        object->SetAngle(ReadF32LE(m_Image + data + 120));
        // Set on success alone, so a failed read leaves the caller's cursor on the faulty record.
        next = data + size;
        return object;
    }

    SceneObjectPtrT ReadObject(size_t at, size_t end, size_t& next) const
    {
        // Whatever is not a group goes on to ReadPicture, including a record too short to have a
        // type, and is reported there.
        if (PeekType(at, end) != RecordGroup)
            return ReadPicture(at, end, next);
        boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
        size_t data = 0;
        if (!ReadHeader(*group, "group", at, end, data))
            return nullptr;
        if (!Fits(data, GroupData, end))
            return Fail("group", at, "does not fit its data");
        // The size covers the type data and the states but not the header and texts in front of
        // them, as EndGroup wrote it.
        const size_t size = ReadU32LE(m_Image + data), states = ReadU32LE(m_Image + data + 4);
        if (size < GroupData || !Fits(data, size, end))
            return Fail("group", at, DoesNotFitItsRecord);
        // The states are held to the group's end instead of the scene's, so a state cannot reach
        // into the record that follows the group.
        const size_t groupEnd = data + size;
        size_t cursor = data + GroupData;
        const CBaseSceneObject* previous = nullptr;
        // No more states than the record has room for, whatever it says.
        group->ReserveChildren(std::min(states, (groupEnd - cursor) / ObjectHeader));
        // Every turn checks its state against groupEnd, so a count that is too high fails at the
        // first state without room.
        for (size_t i = 0; i < states; ++i)
        {
            SceneObjectPtrT state = ReadPicture(cursor, groupEnd, cursor);
            if (!state)
                return nullptr;
            state->SetParentGroup(group.get());
            group->InsertChild(state, previous);
            previous = state.get();
        }
        // Too low a count leaves bytes over; going on from the cursor would take the remaining
        // states for objects of the scene.
        if (cursor != groupEnd)
            return Fail("group", at, BytesAfter(groupEnd - cursor, "states"));
        next = groupEnd;
        return group;
    }

    SceneObjectPtrT ReadArea(size_t at, size_t end, size_t& next) const
    {
        const int type = PeekType(at, end);
        if (type != RecordArea)
            return type < 0 ? Fail("area", at, DoesNotFitItsRecord) : Fail("area", at, WrongType);
        // Held by a counted pointer, so the area and its points go when a later check fails.
        boost::intrusive_ptr<CArea> area(new CArea());
        size_t data = 0;
        if (!ReadHeader(*area, "area", at, end, data))
            return nullptr;
        if (!Fits(data, AreaData, end))
            return Fail("area", at, "does not fit its data");
        const size_t points = ReadU32LE(m_Image + data + 20);
        // Divides the room instead of multiplying the count, since a large count times PointSize
        // could wrap. The Fits test above keeps the subtraction from going below zero.
        if (points > (end - data - AreaData) / PointSize)
            return Fail("area", at, "does not fit its points");
        // Two floats for each point, tested together because the points lie back to back. The
        // area's own offset, size and angle are not tested, as the setters below ignore them.
        if (!Finite(data + AreaData, 2 * points))
            return Fail("area", at, NotFinite);
        // An area's shape is its points: these three do nothing.
        area->SetPos(Vector(data));
        area->SetSize(Vector(data + 8));
        area->SetAngle(ReadF32LE(m_Image + data + 16));
        const CAreaPoint* previous = nullptr;
        for (size_t i = 0; i < points; ++i)
        {
            AreaPointPtrT point(new CAreaPoint(Vector(data + AreaData + PointSize * i)));
            area->InsertPoint(point, previous);
            previous = point.get();
        }
        // Works out the end from the point count, the counterpart of CRecordWriter::WriteArea,
        // which stores no size.
        next = data + AreaData + PointSize * points;
        return area;
    }

    const uint8_t* m_Image;
    bool m_Checking;
    // The fault behind the latest null or false from Fail; ReadLevel reads it straight after
    // ReadScene has failed. It is mutable so that const methods can set it, which also means that
    // one reader must not be used by two threads at once.
    mutable Fault m_Fault{"scene", 0, DoesNotFit};
};
} // namespace

std::vector<uint8_t> WriteQuestImage(const std::vector<const CLevel*>& levels)
{
    // A fresh writer for each call, since its buffer is given away. The result starts with the
    // magic, so LoadFromMemory accepts it.
    return CLevelWriter().Write(levels);
}

std::vector<uint8_t> CompileQuestImage()
{
    // Has to live until Compile returns, because the compiler walks the nodes that it owns.
    // Without a "Quest" element the result is the magic alone.
    bw::core::CSettings settings;
    settings.LoadXml("properties/quest.xml");
    return CCompiler().Compile(settings.GetChildRef(bw::Identifier("Quest")));
}

CQuestData* CQuestData::Instance()
{
    // Made on the first call and not deleted here, so it stays usable while other static objects
    // are being destroyed at exit.
    static CQuestData* data = new CQuestData();
    return data;
}

CQuestData::~CQuestData()
{
    Free();
}

void CQuestData::Free()
{
    // The flag tells who allocated the image: new[] in CopyImage, or the game pack, which must get
    // its own buffer back. It has to be read before it is reset below; after the reset a second
    // call does nothing.
    if (m_Compiled)
        delete[] m_Image;
    else if (m_Image)
        bw::core::CGamePack::GetInstance()->FreeFile(m_Image);
    m_Image = nullptr;
    m_Size = 0;
    m_Compiled = false;
    m_FromXml = false;
}
} // namespace qe

namespace qe
{
namespace
{
const char* const kXmlPath = "properties/quest.xml";

void ShowIncompatible()
{
    bw::diag::message::ShowA("Error", "quest.bindump has incompatible version.");
}

// Null data and fewer than four bytes are turned away before the magic is read.
bool HasMagic(const uint8_t* data, size_t size)
{
    return data && size >= 4 && ReadU32LE(data) == Magic;
}

const uint8_t* CopyImage(const uint8_t* data, size_t size)
{
    // The caller owns the copy, and Free releases it with delete[]. At least one byte is
    // allocated, while an empty source is not touched, as its pointer may be null.
    uint8_t* copy = new uint8_t[size ? size : 1];
    if (size)
        std::memcpy(copy, data, size);
    return copy;
}

// Each level record [at, end) of the image in turn until visit answers
// true; false (logged) when a record does not fit the image.
template <class Visit> bool ForEachLevel(const uint8_t* image, size_t size, Visit visit)
{
    // Starts behind the four bytes of the magic; an image of just those has no level and gives
    // true.
    for (size_t at = 4; at < size;)
    {
        // The size field is read only when the header fits. Otherwise 0 stands in for it, which
        // the next test refuses; that test also keeps the loop moving forward.
        const size_t record = Fits(at, LevelHeader, size) ? ReadU32LE(image + at + 104) : 0;
        if (record < LevelHeader || !Fits(at, record, size))
        {
            LogFault(Fault{"level", at, DoesNotFit});
            return false;
        }
        // An early stop also answers true, so the result then says nothing about the records that
        // were not reached.
        if (visit(at, at + record))
            return true;
        at += record;
    }
    return true;
}
} // namespace

void CQuestData::Load()
{
    Free();
    bw::core::CGamePack* pack = bw::core::CGamePack::GetInstance();
    uint32_t size = 0;
    const void* file = pack->LoadFile(kBindumpPath, &size);
    // True as soon as a cache file was found. The path that accepts the cache returns before this
    // is used, so below it means that the cache was turned down.
    const bool refused = file != nullptr;
    if (file)
    {
        if (HasMagic(static_cast<const uint8_t*>(file), size))
        {
            // The members are set before the check because IsWhole reads them, and because Free
            // then gives the buffer back to the pack.
            m_Image = static_cast<const uint8_t*>(file);
            m_Size = size;
            m_Compiled = false;
            // A cache any record of which the level load would refuse is
            // damaged as a whole.
            if (IsWhole())
            {
                bw::core::LogReadFromCache(Files());
                return;
            }
            Free();
        }
        else
        {
            // This buffer never became m_Image, so Free would not release it.
            pack->FreeFile(file);
            ShowIncompatible();
        }
    }
    // A refused cache gives way to the XML when there is one; without a
    // cache the image holds at least the magic.
    const bool xmlFound = pack->IsFileExist(kXmlPath);
    // With a refused cache and no XML the image stays null, and CreateLevel then answers null for
    // any id.
    if (!refused || xmlFound)
    {
        const std::vector<uint8_t> image = CompileQuestImage();
        // Copied because the vector goes at the end of this block while the image has to stay.
        m_Image = CopyImage(image.data(), image.size());
        m_Size = static_cast<uint32_t>(image.size());
        m_Compiled = true;
        m_FromXml = xmlFound;
    }
    bw::core::LogCompiled(Files(), refused, xmlFound);
}

bool CQuestData::IsWhole() const
{
    if (!m_Image)
        return false;
    // A checking reader, so testing the cache fetches no textures or clips.
    const CLevelReader reader(m_Image, true);
    bool whole = true;
    const bool fits = ForEachLevel(m_Image, m_Size,
                                   [&](size_t at, size_t end)
                                   {
                                       whole = reader.Check(at, end);
                                       // Stops at the first level that does not read. With the
                                       // second of three damaged, the third is not visited:
                                       // ForEachLevel answers true for the early stop and whole is
                                       // false.
                                       return !whole;
                                   });
    // Both are needed: fits covers records that overrun the image, whole covers damage inside a
    // level.
    return fits && whole;
}

const bw::core::TableFiles& CQuestData::Files()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const bw::core::TableFiles files{"quest", "quest", kBindumpPath, kXmlPath};
    return files;
}

void CQuestData::LoadFromMemory(const uint8_t* data, size_t size)
{
    // Runs before data is looked at, so data must not point into the image held now, and refused
    // data leaves no image at all.
    Free();
    // The upper bound is there because m_Size has 32 bits. Beyond the magic nothing is checked
    // here; CreateLevel checks the records as it reads them.
    if (!HasMagic(data, size) || size > 0xFFFFFFFFu)
    {
        ShowIncompatible();
        return;
    }
    // The copy frees the caller from keeping data alive after the call.
    m_Image = CopyImage(data, size);
    m_Size = static_cast<uint32_t>(size);
    // Owned like a compiled image, so that it is freed the same way.
    m_Compiled = true;
}

CLevel* CQuestData::CreateLevel(const char* id) const
{
    if (!m_Image || !id)
        return nullptr;
    // Not a checking reader: textures and clips are set, and a scene that cannot be read is logged
    // and left out.
    const CLevelReader reader(m_Image, false);
    CLevel* level = nullptr;
    ForEachLevel(m_Image, m_Size,
                 [&](size_t at, size_t end)
                 {
                     ObjectId recordId;
                     // False moves on to the next record. Only the id is read here, so levels that
                     // were not asked for cost no more than that.
                     if (!recordId.ReadImage(m_Image + at) || recordId.CompareChars(id) != 0)
                         return false;
                     level = reader.Read(at, end);
                     // The first record with this id ends the search even when Read refused it, so
                     // the answer is null then, as it is for an unknown id.
                     return true;
                 });
    return level;
}

bool CQuestData::SaveBindump() const
{
    // An image that came from the pack is the cache file itself and is not written again. One
    // given to LoadFromMemory counts as compiled, so it can be saved.
    if (!m_Compiled || !m_Image)
        return false;
    bw::core::CAtomicFile file;
    if (!file.Save(kBindumpPath, m_Image, m_Size))
    {
        bw::diag::CLog::GetInstance()->Write("quest", bw::diag::LogError, "Cannot write %s: %s", kBindumpPath,
                                             file.LastError().c_str());
        return false;
    }
    return true;
}
} // namespace qe
