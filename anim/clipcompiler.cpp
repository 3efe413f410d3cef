/*
 * Turns clip documents in XML into the bytes of one clips table. ParseXml calls the static
 * handlers: StartElement gives each element a role kept by its depth, attributes are gathered, and
 * StartTagEnd writes them through field tables to fixed offsets. A finished object is appended to
 * the open clip's body, and a finished clip goes into a map by id. BuildTable, called after the
 * Compile calls, lays out header, index and bodies. A bad value is reported and replaced, while an
 * overlong id or too many points drops the whole object or clip.
 */
#include "anim/clipcompiler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <set>

#include "core/datareport.h"
#include "core/littleendian.h"
#include "core/log.h"
#include "core/numberreader.h"
#include "core/textconvert.h"
#include "graphics/stringimage.h"

namespace bw
{
namespace misc
{
namespace anim
{
using namespace cliplayout;

namespace
{
const char* const kChannel = "anim";
// The whole compiled table stays far below what a u32 offset can address.
const size_t kMaxTableSize = 0x40000000;

// Says how an attribute's text is read and how many bytes it fills; each kind has its case in
// WriteField.
enum FieldKind
{
    FieldFloat,
    FieldFloats2,
    FieldFloats4,
    FieldFloats8,
    FieldInt,
    FieldTime,
    FieldColor,
    FieldBool,
    FieldFlag, // an integer, stored as one byte: non-zero is 1
    FieldId,
    FieldText
};

struct Field
{
    const char* name;
    FieldKind kind;
    // Counted from the address FieldBase gives: the start of the clip's body, of the object's
    // fixed part or of a single point.
    size_t offset;
};

struct FieldTable
{
    const Field* fields;
    size_t count;
};

// Takes the count from the array itself, so a new row in a field table needs no other change.
template <size_t N> FieldTable Table(const Field (&fields)[N])
{
    return FieldTable{fields, N};
}

// The view's four floats lie side by side, 4 bytes apart.
const Field kClipFields[] = {{"id", FieldId, BodyId},
                             {"x", FieldFloat, BodyView},
                             {"y", FieldFloat, BodyView + 4},
                             {"w", FieldFloat, BodyView + 8},
                             {"h", FieldFloat, BodyView + 12}};

// Open to every object element, paths included. Attribute searches here before the type's own
// table, so a name present in both would find this row.
const Field kObjectFields[] = {{"id", FieldId, ObjectId},
                               {"p", FieldFloats2, ObjectPos},
                               {"py", FieldFloats8, ObjectPoly},
                               {"a", FieldFloat, ObjectAngle},
                               {"c", FieldColor, ObjectColor},
                               {"flip", FieldInt, ObjectFlip},
                               {"uflags", FieldInt, ObjectUserFlags},
                               {"at", FieldInt, ObjectAnimType},
                               {"ad", FieldInt, ObjectAnimDirection},
                               {"path", FieldId, ObjectPathId},
                               {"snap", FieldBool, ObjectSnap},
                               {"add_b", FieldBool, ObjectAdditive},
                               {"vis", FieldBool, ObjectVisible}};

const Field kPathFields[] = {{"closed", FieldFlag, PathClosed}};
const Field kImageFields[] = {{"i_id", FieldId, ImageTexture}};
const Field kParticleFields[] = {{"p_id", FieldId, ParticleId},
                                 {"adv_time", FieldInt, ParticlePreRoll},
                                 {"fix_emit", FieldBool, ParticleFixEmit},
                                 {"scale", FieldBool, ParticleScale}};
const Field kViewFields[] = {{"clip_id", FieldId, ViewClipId}};
const Field kTextFields[] = {{"ft", FieldId, TextFont},
                             {"tx_fl", FieldInt, TextFlags},
                             {"bnd", FieldFloats4, TextBounds},
                             {"bk", FieldId, TextBackground},
                             {"bk_c", FieldColor, TextBackgroundColor},
                             {"ins", FieldFloats4, TextInsets},
                             {"tx", FieldText, TextText}};

const Field kKeyFields[] = {
    {"t", FieldTime, KeyTime},     {"p", FieldFloats2, KeyPos}, {"k", FieldFloat, KeyPathK},
    {"py", FieldFloats8, KeyPoly}, {"a", FieldFloat, KeyAngle}, {"c", FieldColor, KeyColor},
    {"fl", FieldInt, KeyFlip},     {"cf", FieldInt, KeyCustom}, {"itpl", FieldBool, KeyInterpolate}};
const Field kSoundFields[] = {{"k", FieldInt, SoundKey}, {"id", FieldId, SoundId}};
// Three pairs of floats, 8 bytes each, at 0, 8 and 16 from the start of the point.
const Field kPathPointFields[] = {{"p1", FieldFloats2, 0}, {"p2", FieldFloats2, 8}, {"a", FieldFloats2, 16}};

// The object elements: record type and the size of header plus type data.
struct ObjectElement
{
    const char* name;
    uint32_t type;
    size_t fixedSize;
    FieldTable typeFields;
};

// The fixed size has to cover every offset in the common table and in the type's own, because
// WriteField writes at an offset without checking it.
const ObjectElement kObjectElements[] = {
    {"path", ClipObjectPath, PathRecordSize, Table(kPathFields)},
    {"image", ClipObjectImage, ImageRecordSize, Table(kImageFields)},
    {"particle", ClipObjectParticle, ParticleRecordSize, Table(kParticleFields)},
    {"clip", ClipObjectClip, ViewRecordSize, Table(kViewFields)},
    {"text", ClipObjectText, TextRecordSize, Table(kTextFields)}};

const ObjectElement* FindObjectElement(const std::string& name)
{
    for (const ObjectElement& e : kObjectElements)
        if (name == e.name)
            return &e;
    return nullptr;
}

// Null for a type without a row. StartObject and Attribute use the result unchecked, since their
// types come from this same table.
const ObjectElement* FindObjectType(uint32_t type)
{
    for (const ObjectElement& e : kObjectElements)
        if (e.type == type)
            return &e;
    return nullptr;
}

const Field* FindField(const FieldTable& table, const std::string& name)
{
    for (size_t i = 0; i < table.count; ++i)
        if (name == table.fields[i].name)
            return &table.fields[i];
    return nullptr;
}

const float kLargest = std::numeric_limits<float>::max();

// What a float field stores of a number read: one beyond a float, like no
// number, is 0.
float Stored(const diag::NumberRead<float>& number)
{
    return number.problem == diag::OutOfRange ? 0.0f : number.value;
}

// The leading whole number of the text, 0 when there is none.
diag::NumberRead<long long> ReadWhole(const char* text, long long low, long long high)
{
    return diag::ReadDataInt(text, diag::NumberRule::Leading, low, high, 0, 10, diag::EmptyText::NoNumber);
}

// What one attribute's value is reported with: its problem and what the
// record holds instead.
typedef std::function<void(const char* problem, const std::string& used)> ValueReport;

// Up to n floats as "%f %f ..." reads them: components that are not read
// keep what the bytes hold; one that is no finite float is 0.
void WriteFloats(uint8_t* at, const char* text, int n, const ValueReport& report)
{
    const char* problem = nullptr;
    const char* p = text;
    for (int i = 0; i < n; ++i)
    {
        const char* end = p;
        const diag::NumberRead<float> number = diag::ReadDataFloatAt(p, &end, -kLargest, kLargest);
        // No more numbers: the components left keep their bytes. For n = 2 the text "5" in a new
        // record stores 5 and 0, and nothing is reported.
        if (end == p)
            break;
        core::WriteF32LE(at + 4 * i, Stored(number));
        // The first problem is the one kept, though later components are still read and stored.
        problem = problem ? problem : number.problem;
        p = end;
    }
    // Text left over counts as a problem even when all n were read, and replaces an earlier one:
    // "1 2 x" for n = 2 stores 1 and 2 and is reported. "1,2" stops at the comma with only the 1
    // stored.
    if (*diag::SkipBlanks(p))
        problem = diag::NotANumber;
    if (!problem)
        return;
    // Read back from the record, so the report also shows the components that the text did not
    // set.
    std::string used;
    for (int i = 0; i < n; ++i)
        used += (i ? " " : "") + diag::DataFloatText(core::ReadF32LE(at + 4 * i));
    report(problem, used);
}

// The text may have at most 87 bytes, which WriteField checks before calling. An empty id gets
// hash 0 without a call to the hash function.
void WriteId(uint8_t* at, const std::string& text)
{
    const uint16_t length = static_cast<uint16_t>(text.size());
    const uint16_t hash = length ? ComputeStringHash(text.c_str(), length) : 0;
    graphics::WriteStringImage(at, 88, text.c_str(), length, hash);
}

// Cuts UTF-8 text to at most max bytes without splitting a character.
std::string CutUtf8(const std::string& text, size_t max)
{
    if (text.size() <= max)
        return text;
    // Looks at the first byte to be dropped. While it is a continuation byte (10xxxxxx) the cut
    // would fall inside a character, so it moves back to that character's first byte. For the
    // bytes 61 C3 A9 and max 2, A9 moves n to 1, C3 stops it, and only 61 is kept.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

// The attribute lets the compiler check the arguments against the format, as it does for printf.
void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Log(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    diag::CLog::GetInstance()->WriteV(kChannel, level, format, args);
    va_end(args);
}

// Only an overlong id fails. Other bad values leave a substitute in the record and count as
// written.
enum WriteResult
{
    Written,
    IdTooLong
};

// Writes one attribute's value at its field's offset from base. The report is called only when the
// text has a problem, and tells what the record holds instead.
WriteResult WriteField(uint8_t* base, const Field& field, const std::string& value, const ValueReport& report)
{
    uint8_t* at = base + field.offset;
    const char* text = value.c_str();
    switch (field.kind)
    {
    case FieldFloat:
    {
        const diag::NumberRead<float> number = diag::ReadDataFloat(text, diag::NumberRule::Leading, -kLargest,
                                                                   kLargest, 0, diag::EmptyText::NoNumber);
        const float stored = Stored(number);
        core::WriteF32LE(at, stored);
        if (number.problem)
            report(number.problem, diag::DataFloatText(stored));
        return Written;
    }
    case FieldFloats2:
        WriteFloats(at, text, 2, report);
        return Written;
    case FieldFloats4:
        WriteFloats(at, text, 4, report);
        return Written;
    case FieldFloats8:
        WriteFloats(at, text, 8, report);
        return Written;
    case FieldInt:
    {
        const diag::NumberRead<long long> number = ReadWhole(text, INT32_MIN, INT32_MAX);
        // The cast keeps the bits of a negative number: -1 is stored as FF FF FF FF and reads back
        // as -1 through a signed 32-bit integer.
        core::WriteU32LE(at, static_cast<uint32_t>(number.value));
        if (number.problem)
            report(number.problem, number.used);
        return Written;
    }
    case FieldTime:
    {
        // Narrower than the other integers: a key time lies between -MaxKeyTime and MaxKeyTime.
        const diag::NumberRead<long long> time = ReadWhole(text, -MaxKeyTime, MaxKeyTime);
        core::WriteU32LE(at, static_cast<uint32_t>(time.value));
        if (time.problem)
            report(time.problem, time.used);
        return Written;
    }
    case FieldColor:
    {
        const diag::NumberRead<uint32_t> color = diag::ReadDataArgb(text, diag::EmptyText::NoNumber);
        WriteColor(at, graphics::Color::FromARGB(color.value));
        if (color.problem)
            report(color.problem, color.used);
        return Written;
    }
    // The case of the letters counts: "True" or "1" stores 0 and is reported.
    case FieldBool:
        *at = value == "true" ? 1 : 0;
        if (value != "true" && value != "false")
            report("is not \"true\" or \"false\"", "false");
        return Written;
    case FieldFlag:
    {
        // Any number but 0 closes the path, however large.
        const diag::NumberRead<long long> number = ReadWhole(text, INT32_MIN, INT32_MAX);
        *at = number.value != 0 ? 1 : 0;
        // A number out of range is not reported, since it still tells closed from open.
        if (number.problem == diag::NotANumber)
            report(number.problem, *at ? "closed" : "open");
        return Written;
    }
    case FieldId:
        // Ids are not cut like texts, because a shortened id could match that of something else.
        // Nothing is written, and the caller drops the object or clip.
        if (value.size() > ClipId::Capacity - 1)
            return IdTooLong;
        WriteId(at, value);
        return Written;
    case FieldText:
    {
        const std::string ansi = Utf8ToAnsi(value);
        const std::string cut = CutUtf8(ansi, ClipText::Capacity - 1);
        const uint16_t length = static_cast<uint16_t>(cut.size());
        graphics::WriteStringImage(at, ClipText::Capacity, cut.c_str(), length,
                                   length ? ComputeStringHash(cut.c_str(), length) : 0);
        // A shorter result shows that text was cut; the object stays, with the part that fits.
        if (cut.size() != ansi.size())
            report(("is longer than " + std::to_string(ClipText::Capacity - 1) + " bytes").c_str(),
                   "\"" + cut + "\"");
        return Written;
    }
    }
    return Written;
}

// The text up to its first NUL, as every C-string field stores it.
std::string Text(const char* p, int length)
{
    // A negative length gives an empty text.
    const std::string text(p, p + std::max(0, length));
    // The characters "ab", NUL, "cd" give "ab".
    return text.substr(0, std::strlen(text.c_str()));
}

// The zero bytes are the defaults of attributes left out: empty ids, 0, false. The colours are the
// exception and start as a default Color, so each colour field of the fixed part needs its line
// here.
std::vector<uint8_t> NewFixedPart(const ObjectElement& e)
{
    std::vector<uint8_t> fixed(e.fixedSize, 0);
    WriteColor(fixed.data() + ObjectColor, graphics::Color());
    if (e.type == ClipObjectText)
        WriteColor(fixed.data() + TextBackgroundColor, graphics::Color());
    return fixed;
}
} // namespace

// A skip depth of -1 means that nothing is being skipped; 0 would mean the root element.
CClipCompiler::CClipCompiler()
    : m_Places(kChannel, ""), m_ClipOpen(false), m_ObjectOpen(false), m_Roles(), m_SkipDepth(-1)
{
}

// Resets only what belongs to one document. Finished clips and the list of clips they show are
// kept, so several calls fill one table, and a clip finished before a parse error stays even
// though the call fails.
bool CClipCompiler::Compile(const void* data, size_t size, const char* source)
{
    m_Source = source ? source : "(memory)";
    m_Places = core::CXmlPlaces(kChannel, m_Source);
    m_Attributes.clear();
    m_ClipOpen = false;
    m_ObjectOpen = false;
    m_SkipDepth = -1;
    std::fill(std::begin(m_Roles), std::end(m_Roles), RoleNone);
    return core::ParseXml(data, size, this, OnElementStart, OnAttribute, OnStartTagEnd, OnElementEnd, nullptr,
                          m_Source.c_str());
}

void CClipCompiler::OnElementStart(void* context, core::XmlLevel* levels, int depth)
{
    // The depth is an index into m_Roles, so each handler leaves an element outside the range
    // alone.
    if (depth < 0 || depth > core::XmlMaxDepth)
        return;
    CClipCompiler& compiler = *static_cast<CClipCompiler*>(context);
    compiler.m_Places.Begin(levels, depth);
    // Attributes are gathered for one start tag at a time; what an earlier tag left must not reach
    // this element.
    compiler.m_Attributes.clear();
    compiler.StartElement(Text(levels[depth].Name, levels[depth].NameLength), depth);
}

void CClipCompiler::OnAttribute(void* context, core::XmlLevel*, int depth, const core::XmlSpan& name,
                                const core::XmlSpan& value, bool)
{
    if (depth < 0 || depth > core::XmlMaxDepth)
        return;
    // Only stored here: the id may come after other attributes, and reports on those should
    // already name it.
    static_cast<CClipCompiler*>(context)->m_Attributes.emplace_back(Text(name.Ptr, name.Length),
                                                                    Text(value.Ptr, value.Length));
}

void CClipCompiler::OnStartTagEnd(void* context, core::XmlLevel*, int depth)
{
    if (depth < 0 || depth > core::XmlMaxDepth)
        return;
    static_cast<CClipCompiler*>(context)->StartTagEnd(depth);
}

void CClipCompiler::OnElementEnd(void* context, core::XmlLevel*, int depth)
{
    if (depth < 0 || depth > core::XmlMaxDepth)
        return;
    static_cast<CClipCompiler*>(context)->EndElement(depth);
}

// Takes the ids from the bytes written so far, so an element whose id is not yet written appears
// with an empty one.
std::string CClipCompiler::Where() const
{
    const std::string clip = m_ClipOpen ? ReadId(m_Body.data() + BodyId).c_str() : "";
    if (!m_ObjectOpen)
        return "clip '" + clip + "' of '" + m_Source + "'";
    return "object '" + std::string(ReadId(m_Object.fixed.data() + ObjectId).c_str()) + "' of clip '" + clip +
           "' of '" + m_Source + "'";
}

// Drops one element and all inside it, while the open clip or object goes on. EndElement ends the
// skip at the same depth.
void CClipCompiler::Skip(int depth, const char* why)
{
    Log(diag::LogWarning, "ClipsLoader - %s in %s: skipped", why, Where().c_str());
    m_Roles[depth] = RoleNone;
    m_SkipDepth = depth;
}

// Drops the open object, or the whole clip if no object is open. For a key point at depth 2 in an
// object at depth 1, the skip depth becomes 1: the rest of the object is ignored, and the next
// object of the clip is read as usual.
void CClipCompiler::Reject(int depth, const char* why)
{
    // Logged before the flags change, because Where names the object only while it is open.
    Log(diag::LogError, "ClipsLoader - %s: %s skipped", why, Where().c_str());
    m_Roles[depth] = RoleNone;
    if (m_ObjectOpen)
    {
        m_ObjectOpen = false;
        m_Roles[m_Object.depth] = RoleNone;
        m_SkipDepth = m_Object.depth;
    }
    else
    {
        m_ClipOpen = false;
        m_Roles[0] = RoleNone;
        m_SkipDepth = 0;
    }
}

void CClipCompiler::StartElement(const std::string& name, int depth)
{
    // Clears what an earlier element left at this depth, so that the returns below leave the
    // element without a role and its attributes are ignored.
    m_Roles[depth] = RoleNone;
    if (m_SkipDepth >= 0 && depth > m_SkipDepth)
        return;
    if (name == "Clip")
    {
        // Only the root element can open a clip. A Clip further down is skipped with a warning if
        // a clip is open, and otherwise ignored.
        if (depth == 0)
            StartClip(depth);
        else if (m_ClipOpen)
            Skip(depth, "a Clip inside a clip");
        return;
    }
    if (!m_ClipOpen || depth == 0)
        return;
    if (const ObjectElement* e = FindObjectElement(name))
    {
        // A path counts only directly under the clip. Other objects may also stand inside elements
        // of unknown name, which have no role and are passed through.
        if (e->type == ClipObjectPath && depth != 1)
            return;
        if (m_ObjectOpen)
            Skip(depth, "an object inside an object");
        else
            StartObject(e->type, depth);
        return;
    }
    m_Roles[depth] = StartPoint(name, depth);
}

// Adds an empty point to the open object's list and returns the role under which the attributes
// reach it. RoleNone means an unknown name, a skipped point or a rejected object.
CClipCompiler::Role CClipCompiler::StartPoint(const std::string& name, int depth)
{
    struct PointElement
    {
        const char* name;
        Role role;
        size_t size;
        const char* limit;
    };
    static const PointElement kPoints[] = {
        {"kp", RoleKey, KeyPointSize, "clip can't have more than 255 keypoints"},
        {"sd", RoleSound, SoundPointSize, "clip can't have more than 255 soundpoints"},
        {"p", RolePathPoint, PathPointSize, "path can't have more than 255 points"}};
    for (const PointElement& p : kPoints)
    {
        if (name != p.name)
            continue;
        if (!m_ObjectOpen)
        {
            Skip(depth, "a point outside an object");
            return RoleNone;
        }
        if (p.role == RolePathPoint && m_Object.type != ClipObjectPath)
        {
            Skip(depth, "a path point outside a path");
            return RoleNone;
        }
        std::vector<uint8_t>& points = p.role == RoleKey     ? m_Object.keys
                                       : p.role == RoleSound ? m_Object.sounds
                                                             : m_Object.pathPoints;
        // Tested before the point is added, so a count does not pass MaxPoints and fits the byte
        // that FinishObject stores it in. One point too many loses the whole object, not just the
        // point.
        if (points.size() / p.size >= MaxPoints)
        {
            Reject(depth, p.limit);
            return RoleNone;
        }
        // Zero bytes stand for the attributes the point does not give. The new point is the last
        // one, where FieldBase looks for it.
        points.resize(points.size() + p.size, 0);
        return p.role;
    }
    return RoleNone;
}

// The body starts as its zeroed header; records are appended behind it. The size at its front is
// not known before FinishClip.
void CClipCompiler::StartClip(int depth)
{
    m_Body.assign(BodyRecords, 0);
    m_Refs = ClipRefs();
    m_ClipOpen = true;
    m_ObjectOpen = false;
    m_Roles[depth] = RoleClip;
}

// The draft is built apart from the body, so a rejected object leaves no bytes in the clip.
void CClipCompiler::StartObject(uint32_t type, int depth)
{
    const ObjectElement* e = FindObjectType(type);
    m_Object = Draft();
    m_Object.type = type;
    m_Object.depth = depth;
    m_Object.fixed = NewFixedPart(*e);
    m_ObjectOpen = true;
    m_Roles[depth] = RoleObject;
}

// For a point this is the last one of its list: with three key points, the data's start plus 3 - 1
// = 2 times KeyPointSize. That is the right one because a tag's attributes are written before a
// child element can add another point. The address is good only until the list grows.
uint8_t* CClipCompiler::FieldBase(Role role)
{
    switch (role)
    {
    case RoleClip:
        return m_Body.data();
    case RoleObject:
        return m_Object.fixed.data();
    case RoleKey:
        return m_Object.keys.data() + m_Object.keys.size() - KeyPointSize;
    case RoleSound:
        return m_Object.sounds.data() + m_Object.sounds.size() - SoundPointSize;
    case RolePathPoint:
        return m_Object.pathPoints.data() + m_Object.pathPoints.size() - PathPointSize;
    case RoleNone:
        break;
    }
    return nullptr;
}

// Finds the field by the element's role and the attribute's name. Unknown names are ignored
// without a report, as is everything on an element without a role.
void CClipCompiler::Attribute(const std::string& name, const std::string& value, int depth)
{
    const Role role = m_Roles[depth];
    const Field* field = nullptr;
    switch (role)
    {
    case RoleClip:
        field = FindField(Table(kClipFields), name);
        break;
    case RoleObject:
        field = FindField(Table(kObjectFields), name);
        if (!field)
            field = FindField(FindObjectType(m_Object.type)->typeFields, name);
        break;
    case RoleKey:
        field = FindField(Table(kKeyFields), name);
        break;
    case RoleSound:
        field = FindField(Table(kSoundFields), name);
        break;
    case RolePathPoint:
        field = FindField(Table(kPathPointFields), name);
        break;
    case RoleNone:
        break;
    }
    if (!field)
        return;
    // Captures name and value by reference, which is enough because it is used only during the
    // WriteField call below.
    auto report = [this, depth, &name, &value](const char* problem, const std::string& used)
    { m_Places.Report(depth, name.c_str(), problem, value, used); };
    // Reject takes the role from this depth, so the remaining attributes of the tag find no field.
    // Only the first 100 bytes of the id are logged.
    if (WriteField(FieldBase(role), *field, value, report) == IdTooLong)
        Reject(depth, ("id '" + value.substr(0, 100) + "...' is longer than 87 characters").c_str());
}

// The start tag is whole: its attributes go in with the element's id known,
// so that a report names the element by it.
void CClipCompiler::StartTagEnd(int depth)
{
    for (const auto& attribute : m_Attributes)
        if (attribute.first == "id")
            m_Places.SetId(depth, attribute.second);
    for (const auto& attribute : m_Attributes)
        Attribute(attribute.first, attribute.second, depth);
    m_Attributes.clear();
}

// The role is cleared first, so the depth is free for the next element. An element that ends a
// skip finishes nothing: its clip or object was dropped or never opened.
void CClipCompiler::EndElement(int depth)
{
    const Role role = m_Roles[depth];
    m_Roles[depth] = RoleNone;
    if (depth == m_SkipDepth)
    {
        m_SkipDepth = -1;
        return;
    }
    if (role == RoleObject && m_ObjectOpen)
        FinishObject();
    else if (role == RoleClip && m_ClipOpen)
        FinishClip();
}

// Writes the counts and the size, known only now that all children are read, and appends the
// record: fixed part, path points, keys, sounds. A reader finds each list from the counts before
// it, so this order is part of the format.
void CClipCompiler::FinishObject()
{
    Draft& d = m_Object;
    uint8_t* fixed = d.fixed.data();
    // Only path records have this field; other types are left alone.
    if (d.type == ClipObjectPath)
        fixed[PathPointCount] = static_cast<uint8_t>(d.pathPoints.size() / PathPointSize);
    fixed[ObjectKeyCount] = static_cast<uint8_t>(d.keys.size() / KeyPointSize);
    fixed[ObjectSoundCount] = static_cast<uint8_t>(d.sounds.size() / SoundPointSize);
    // The size covers the whole record with its points, not just the fixed part.
    const size_t size = d.fixed.size() + d.pathPoints.size() + d.keys.size() + d.sounds.size();
    core::WriteU32LE(fixed + ObjectSize, static_cast<uint32_t>(size));
    core::WriteU32LE(fixed + ObjectType, d.type);
    for (const std::vector<uint8_t>* part : {&d.fixed, &d.pathPoints, &d.keys, &d.sounds})
        m_Body.insert(m_Body.end(), part->begin(), part->end());
    m_ObjectOpen = false;
    NoteRefs(d);
}

// An object's id is found first of its kind (paths apart from the others);
// a path not known yet, and the clip an object shows, are checked once the
// clip, and the table, are whole. The object's element is still the open one
// at its depth: its place is spelt out only when it is kept or told.
void CClipCompiler::NoteRefs(const Draft& d)
{
    const uint8_t* fixed = d.fixed.data();
    const std::string id = ReadId(fixed + ObjectId).c_str();
    // A path and an image may share an id, but two images may not.
    std::set<std::string>& ids = d.type == ClipObjectPath ? m_Refs.paths : m_Refs.objects;
    // A repeated id is only reported: both records stay in the clip. Empty ids are not compared.
    if (!id.empty() && !ids.insert(id).second)
        diag::ReportData(kChannel, m_Places.Location(d.depth), "id", diag::DuplicateId, id,
                         "the first object");
    const std::string path = ReadId(fixed + ObjectPathId).c_str();
    // The path may still come later in the clip, so the name is kept with its place and looked up
    // again in FinishClip.
    if (!path.empty() && !m_Refs.paths.count(path))
        m_Refs.followed.emplace_back(path, m_Places.Location(d.depth));
    if (d.type == ClipObjectClip)
    {
        // The clip shown may come from a later document, so this check waits for BuildTable.
        const ClipId shown = ReadId(fixed + ViewClipId);
        if (!shown.empty())
            m_Refs.shown.emplace_back(shown, m_Places.Location(d.depth));
    }
}

// Closes the body with its terminator and size and puts it in the map. The checks on names run
// only for a clip that is kept.
void CClipCompiler::FinishClip()
{
    if (m_ObjectOpen)
        FinishObject();
    // The zero bytes after the last record mark the end of the list.
    m_Body.resize(m_Body.size() + TerminatorSize, 0);
    m_ClipOpen = false;
    size_t total = 0;
    for (const auto& body : m_Bodies)
        total += IndexEntrySize + body.second.size();
    const ClipId id = ReadId(m_Body.data() + BodyId);
    // Counts this clip with its index entry on top of those already kept. The limit keeps body
    // offsets within 32 bits; a clip that goes over it is left out, and the map stays as it was.
    if (total + IndexEntrySize + m_Body.size() > kMaxTableSize)
    {
        Log(diag::LogError, "ClipsLoader - clip '%s' of '%s' does not fit the table: skipped", id.c_str(),
            m_Source.c_str());
        return;
    }
    core::WriteU32LE(m_Body.data(), static_cast<uint32_t>(m_Body.size()));
    // The report comes before the assignment that replaces the earlier clip's body.
    if (m_Bodies.count(id))
        diag::ReportData(kChannel, m_Places.Location(0), "id", diag::DuplicateId, id.c_str(),
                         "the later clip");
    m_Bodies[id] = m_Body;
    // All paths of the clip are known now, so a name still missing has no path behind it. The
    // record keeps the name; this only reports it.
    for (const auto& path : m_Refs.followed)
        if (!m_Refs.paths.count(path.first))
            diag::ReportData(kChannel, path.second, "path", "names no path of the clip", path.first,
                             "no path");
    for (const auto& shown : m_Refs.shown)
        m_Shown.push_back(shown);
}

// Lays out header, sorted index and bodies in one block. The compiler's own state is unchanged, so
// more documents can be compiled and the table built again.
std::vector<uint8_t> CClipCompiler::BuildTable() const
{
    // Every document is in by now, so clips may show each other whatever order they were compiled
    // in. A missing one is reported and the table is built all the same.
    for (const auto& shown : m_Shown)
        if (!m_Bodies.count(shown.first))
            diag::ReportData(kChannel, shown.second, "clip_id", "names no clip of the table",
                             shown.first.c_str(), "no clip");
    size_t size = HeaderSize + IndexEntrySize * m_Bodies.size();
    for (const auto& body : m_Bodies)
        size += body.second.size();
    std::vector<uint8_t> image(size, 0);
    core::WriteU32LE(image.data(), Magic);
    core::WriteU32LE(image.data() + 4, static_cast<uint32_t>(m_Bodies.size()));
    // The map is ordered by the byte-wise comparison: the index comes out sorted.
    size_t entry = HeaderSize, end = HeaderSize + IndexEntrySize * m_Bodies.size();
    // Two positions move along together: entry through the index, end through the bodies. For two
    // clips with bodies of 100 and 60 bytes and B = HeaderSize + 2 * IndexEntrySize, the offsets
    // are B and B + 100, and the image has B + 160 bytes.
    for (const auto& body : m_Bodies)
    {
        const ClipId& id = body.first;
        graphics::WriteStringImage(image.data() + entry, 88, id.c_str(), static_cast<uint16_t>(id.Length()),
                                   id.GetHash());
        // The offset counts from the start of the table, not from the first body.
        core::WriteU32LE(image.data() + entry + IndexBodyOffset, static_cast<uint32_t>(end));
        std::memcpy(image.data() + end, body.second.data(), body.second.size());
        entry += IndexEntrySize;
        end += body.second.size();
    }
    return image;
}
} // namespace anim
} // namespace misc
} // namespace bw
