/*
 * Turns particle declarations from XML into fixed-size binary records and back, and keeps the
 * resulting table in one holder. Load tries the packed cache through ReadCache; when that is
 * missing or refused, LoadXml has the parser's callbacks fill records attribute by attribute, and
 * Build sorts them and writes the image. Both roads leave image, decoded records and places in the
 * same order, which Find needs: it searches the image and answers with the record of that index.
 * Load, ReadCache and Build first drop the previous table, so pointers from Find do not outlive
 * them.
 */
#include "graphics/particledecl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "core/datareport.h"
#include "core/fsutils.h"
#include "core/gamepack.h"
#include "core/littleendian.h"
#include "core/log.h"
#include "core/loggedsave.h"
#include "core/mappedfile.h"
#include "core/messagebox.h"
#include "core/numberreader.h"
#include "core/tablefiles.h"
#include "core/xml.h"
#include "core/xmlplace.h"
#include "graphics/stringimage.h"

namespace bw
{
namespace graphics
{
using namespace particlelayout;
typedef ParticleDeclaration Decl;

namespace
{
const char* const kCachePath = "properties/particles.bindump";
// The cache once more, as the disk path Save writes to; kCachePath names the same file for the
// pack.
const wchar_t* const kSavePath = L"properties\\particles.bindump";
const wchar_t* const kXmlPath = L"properties/particle.xml";
const wchar_t* const kXmlMask = L"properties/particles/*.xml";

// Where each field of a record lies in its image.
struct FloatSlot
{
    size_t offset;
    float Decl::*field;
};
// WriteParticleRecord and ReadParticleRecord walk the same rows, so an offset changed here moves
// in both directions, and caches already written decode wrongly unless Magic changes too. Unused,
// WindCos and WindSin have no XML attribute: records parsed from XML store their defaults 0.0001,
// 0 and 0.
const FloatSlot kFloatSlots[] = {
    {96, &Decl::PosX},
    {100, &Decl::PosY},
    {104, &Decl::Direction},
    {108, &Decl::Spread},
    {112, &Decl::StartSpeedMax},
    {116, &Decl::StartSpeedMin},
    {120, &Decl::RadAccMax},
    {124, &Decl::RadAccMin},
    {128, &Decl::TangAccMax},
    {132, &Decl::TangAccMin},
    {136, &Decl::GravMax},
    {140, &Decl::GravMin},
    {144, &Decl::WindMax},
    {148, &Decl::WindMin},
    {152, &Decl::LifeTimeMax},
    {156, &Decl::LifeTimeMin},
    {164, &Decl::Emission},
    {168, &Decl::Unused},
    {172, &Decl::SystemLifeTime},
    {180, &Decl::WindDirection},
    {188, &Decl::EmiterWidth},
    {192, &Decl::EmiterHeight},
    {196, &Decl::EmiterAngle},
    {280, &Decl::WindCos},
    {284, &Decl::WindSin},
};

struct IntSlot
{
    size_t offset;
    int32_t Decl::*field;
};
const IntSlot kIntSlots[] = {{160, &Decl::MaxLifeParticles}, {176, &Decl::Flags}, {184, &Decl::EmiterType}};

struct CurveSlot
{
    size_t offset;
    float (Decl::*field)[5];
};
// Five floats of 4 bytes each: spin fills 200 to 219, size 220 to 239.
const CurveSlot kCurveSlots[] = {{200, &Decl::Spin}, {220, &Decl::Size}};

struct ColorSlot
{
    size_t offset;
    Color Decl::*field;
};
const ColorSlot kColorSlots[] = {{240, &Decl::StartColor},
                                 {248, &Decl::MidColor},
                                 {256, &Decl::EndColor},
                                 {264, &Decl::VarColor},
                                 {272, &Decl::BaseVarColor}};

struct StringSlot
{
    size_t offset;
    ParticleId Decl::*field;
};
const StringSlot kStringSlots[] = {{0, &Decl::Id}, {288, &Decl::TexId}};

// The XML attributes, by the way their values are read.
struct TextAttribute
{
    const char* name;
    ParticleId Decl::*field;
};
const TextAttribute kTextAttributes[] = {{"id", &Decl::Id}, {"tex_id", &Decl::TexId}};

struct PairAttribute // "%f %f"
{
    const char* name;
    float Decl::*first;
    float Decl::*second;
};
const PairAttribute kPairAttributes[] = {{"pos", &Decl::PosX, &Decl::PosY},
                                         {"emiter_size", &Decl::EmiterWidth, &Decl::EmiterHeight}};

struct CurveAttribute // "%f %f %f %f %f"
{
    const char* name;
    float (Decl::*field)[5];
};
const CurveAttribute kCurveAttributes[] = {{"spin", &Decl::Spin}, {"size", &Decl::Size}};

struct ColorAttribute // one integer, 0xAARRGGBB
{
    const char* name;
    Color Decl::*field;
};
const ColorAttribute kColorAttributes[] = {{"start_color", &Decl::StartColor},
                                           {"mid_color", &Decl::MidColor},
                                           {"end_color", &Decl::EndColor},
                                           {"var_color", &Decl::VarColor},
                                           {"base_var_color", &Decl::BaseVarColor}};

struct IntAttribute
{
    const char* name;
    int32_t Decl::*field;
};
const IntAttribute kIntAttributes[] = {{"emiter_type", &Decl::EmiterType},
                                       {"flags", &Decl::Flags},
                                       {"max_life_particles", &Decl::MaxLifeParticles}};

// A float attribute and the range its field can take.
struct FloatAttribute
{
    const char* name;
    float Decl::*field;
    float low, high;
};
// The largest finite float, not infinity: a range of -kAny to kAny admits every finite number and
// still fails an infinite one.
const float kAny = std::numeric_limits<float>::max();
// SetAttribute and NumberOutOfRange share these limits, so a value clamped while parsing passes
// the check when the saved cache is read back. Narrowing a range can make ReadCache refuse a cache
// written before the change.
const FloatAttribute kFloatAttributes[] = {
    {"direction", &Decl::Direction, -kAny, kAny},
    {"spread", &Decl::Spread, -kAny, kAny},
    {"start_speed_max", &Decl::StartSpeedMax, -kAny, kAny},
    {"start_speed_min", &Decl::StartSpeedMin, -kAny, kAny},
    {"rad_acc_max", &Decl::RadAccMax, -kAny, kAny},
    {"rad_acc_min", &Decl::RadAccMin, -kAny, kAny},
    {"tang_acc_max", &Decl::TangAccMax, -kAny, kAny},
    {"tang_acc_min", &Decl::TangAccMin, -kAny, kAny},
    {"grav_max", &Decl::GravMax, -kAny, kAny},
    {"grav_min", &Decl::GravMin, -kAny, kAny},
    {"wind_max", &Decl::WindMax, -kAny, kAny},
    {"wind_min", &Decl::WindMin, -kAny, kAny},
    {"life_time_max", &Decl::LifeTimeMax, 0, float(MaxLifeTime)},
    {"life_time_min", &Decl::LifeTimeMin, 0, float(MaxLifeTime)},
    {"emission", &Decl::Emission, 0, MaxEmission},
    {"system_life_time", &Decl::SystemLifeTime, 0, kAny},
    {"wind_direction", &Decl::WindDirection, -kAny, kAny},
    {"emiter_angle", &Decl::EmiterAngle, -kAny, kAny},
};

template <typename Attribute, size_t Count>
const Attribute* FindAttribute(const Attribute (&table)[Count], const core::XmlSpan& name)
{
    // The span carries its own length and need not end in a null, hence the length test before
    // memcmp; it also keeps "size" from matching a longer name that starts with it.
    for (const Attribute& attribute : table)
        if (std::strlen(attribute.name) == size_t(name.Length) &&
            std::memcmp(attribute.name, name.Ptr, size_t(name.Length)) == 0)
            return &attribute;
    return nullptr;
}

// The numbers as the reports show them, space-separated.
std::string FloatsText(const float* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + diag::DataFloatText(values[i]);
    return text;
}

// Reads values as the declarations write them, telling what it cannot take.
class CRecordReader
{
public:
    explicit CRecordReader(const char* source) : m_Place("particle", source ? source : "(memory)") {}

    core::CXmlPlaces& Place() { return m_Place; }
    void SetAttribute(int depth, Decl& record, const core::XmlSpan& name, const char* value);

private:
    void Report(int depth, const std::string& name, const char* problem, const char* value,
                const std::string& used)
    {
        if (problem)
            m_Place.Hold(depth, name.c_str(), problem, value, used);
    }
    // Numbers separated by blanks, as the scanf-style reading takes them:
    // the first that cannot be read ends it, the rest keep what they held.
    void ReadFloats(int depth, const std::string& name, const char* text, float* out, int count);

    core::CXmlPlaces m_Place;
};

// Writes into out as it goes, so a list that is too short leaves the later elements as they were:
// "10" for pos sets PosX to 10 and keeps PosY at 0.
void CRecordReader::ReadFloats(int depth, const std::string& name, const char* text, float* out, int count)
{
    const char* worst = nullptr;
    const char* p = text;
    for (int i = 0; i < count; ++i)
    {
        p = diag::SkipBlanks(p);
        if (!*p)
            break;
        const char* end = p;
        while (*end && *end != ' ' && *end != '\t' && *end != '\r' && *end != '\n')
            ++end;
        const std::string token(p, end);
        p = end;
        // A scanf-style reading takes what it can of the token, if anything.
        const diag::NumberRead<float> read =
            diag::ReadDataFloat(token.c_str(), diag::NumberRule::Leading, -kAny, kAny, out[i]);
        out[i] = read.value;
        if (read.problem)
            worst = read.problem;
        // A token without a number ends the list: for "1 x 3" the first element becomes 1, the
        // other two keep their values and the 3 is not looked at. Other problems only mark worst,
        // and the reading goes on.
        if (read.problem == diag::NotANumber)
            break;
    }
    p = diag::SkipBlanks(p);
    // Surplus text gets its own report only when no number had a problem: "1 2 3" for a pair gives
    // 1 and 2 and tells that 3 is ignored. Otherwise the report below quotes the whole text
    // anyway.
    if (!worst && *p)
        m_Place.Hold(depth, name.c_str(), diag::IgnoredValue, p, "");
    Report(depth, name, worst, text, FloatsText(out, count));
}

// Sets the field the attribute names; unknown names are ignored (and told).
void CRecordReader::SetAttribute(int depth, Decl& record, const core::XmlSpan& name, const char* value)
{
    const std::string attribute(name.Ptr, size_t(name.Length));
    if (const TextAttribute* text = FindAttribute(kTextAttributes, name))
    {
        if (!(record.*text->field).Assign(value))
            m_Place.Hold(depth, attribute.c_str(), "is longer than 87 characters", value,
                         "\"" + std::string((record.*text->field).c_str()) + "\"");
        (record.*text->field).GetHash();
    }
    else if (const PairAttribute* pair = FindAttribute(kPairAttributes, name))
    {
        // Seeded from the record because the two fields are not an array; a number missing from
        // the text then writes back what was already there.
        float values[2] = {record.*pair->first, record.*pair->second};
        ReadFloats(depth, attribute, value, values, 2);
        record.*pair->first = values[0];
        record.*pair->second = values[1];
    }
    else if (const CurveAttribute* curve = FindAttribute(kCurveAttributes, name))
        ReadFloats(depth, attribute, value, record.*curve->field, 5);
    else if (const ColorAttribute* color = FindAttribute(kColorAttributes, name))
    {
        const diag::NumberRead<uint32_t> read = diag::ReadDataArgb(value);
        record.*color->field = Color::FromARGB(read.value);
        Report(depth, attribute, read.problem, value, read.used);
    }
    else if (const IntAttribute* integer = FindAttribute(kIntAttributes, name))
    {
        const diag::NumberRead<long long> read =
            diag::ReadDataInt(value, diag::NumberRule::Leading, INT32_MIN, INT32_MAX);
        record.*integer->field = int32_t(read.value);
        Report(depth, attribute, read.problem, value, read.used);
    }
    else if (const FloatAttribute* real = FindAttribute(kFloatAttributes, name))
    {
        const diag::NumberRead<float> read =
            diag::ReadDataFloat(value, diag::NumberRule::Leading, real->low, real->high);
        record.*real->field = read.value;
        Report(depth, attribute, read.problem, value, read.used);
    }
    else
        m_Place.Hold(depth, attribute.c_str(), diag::IgnoredValue, value, "");
}

// The attribute of the first number of a record that the XML reader would
// not give (NaN, an infinity or beyond its field's range), or null.
const char* NumberOutOfRange(const Decl& record)
{
    // A negated pair of comparisons, because NaN fails both of them; testing for below low or
    // above high would let NaN pass.
    for (const FloatAttribute& real : kFloatAttributes)
        if (!(record.*real.field >= real.low && record.*real.field <= real.high))
            return real.name;
    for (const PairAttribute& pair : kPairAttributes)
        if (!std::isfinite(record.*pair.first) || !std::isfinite(record.*pair.second))
            return pair.name;
    for (const CurveAttribute& curve : kCurveAttributes)
        for (float value : record.*curve.field)
            if (!std::isfinite(value))
                return curve.name;
    return nullptr;
}

struct ParseState
{
    std::vector<Decl>* records;
    std::vector<std::string>* places;
    Decl* current; // the last record, while its element's attributes are read
    CRecordReader reader;
};

// Elements are judged by name alone, at any depth: a particle inside an unknown group still
// becomes a record, and so does a root of that name. Any other root is passed over silently.
void OnElementBegin(void* context, core::XmlLevel* levels, int depth)
{
    ParseState* state = static_cast<ParseState*>(context);
    state->reader.Place().Begin(levels, depth);
    const core::XmlLevel& level = levels[depth];
    if (level.NameLength == 8 && std::memcmp(level.Name, "particle", 8) == 0)
    {
        state->records->emplace_back();
        // Taken anew for each record, since emplace_back can move the vector's contents and leave
        // an earlier pointer dangling.
        state->current = &state->records->back();
    }
    else
    {
        // Makes OnAttribute skip this element's values instead of writing them into the record
        // before it.
        state->current = nullptr;
        if (depth > 0)
            state->reader.Place().Hold(depth, "", diag::IgnoredValue,
                                       std::string(level.Name, size_t(level.NameLength)), "");
    }
}

void OnAttribute(void* context, core::XmlLevel*, int depth, const core::XmlSpan& name,
                 const core::XmlSpan& value, bool)
{
    ParseState* state = static_cast<ParseState*>(context);
    if (name.Length == 2 && std::memcmp(name.Ptr, "id", 2) == 0)
        state->reader.Place().SetId(depth, value.Ptr, size_t(value.Length));
    if (!state->current)
        return;
    // A terminated copy of any length: the readers stop at the terminator.
    const std::string text(value.Ptr, size_t(value.Length));
    state->reader.SetAttribute(depth, *state->current, name, text.c_str());
}

void OnStartTagEnd(void* context, core::XmlLevel*, int depth)
{
    ParseState* state = static_cast<ParseState*>(context);
    // Comes after the last attribute, when SetId has seen the id wherever it stood in the tag.
    state->reader.Place().Flush(depth);
    if (state->current && state->places)
        state->places->push_back(state->reader.Place().Location(depth));
}

// Each channel goes out as its 16 bits, 8 bytes in all, in the order red, green, blue, alpha.
// ReadColor casts back to int16_t, so -1 travels as 0xFFFF and returns as -1.
void WriteColor(uint8_t* at, const Color& color)
{
    const int16_t channels[4] = {color.Red, color.Green, color.Blue, color.Alpha};
    for (int i = 0; i < 4; ++i)
        core::WriteU16LE(at + 2 * i, uint16_t(channels[i]));
}

Color ReadColor(const uint8_t* at)
{
    Color color;
    color.Red = int16_t(core::ReadU16LE(at));
    color.Green = int16_t(core::ReadU16LE(at + 2));
    color.Blue = int16_t(core::ReadU16LE(at + 4));
    color.Alpha = int16_t(core::ReadU16LE(at + 6));
    return color;
}
} // namespace

void WriteParticleRecord(const Decl& record, uint8_t* image)
{
    for (const StringSlot& slot : kStringSlots)
        (record.*slot.field).WriteImage(image + slot.offset);
    for (const FloatSlot& slot : kFloatSlots)
        core::WriteF32LE(image + slot.offset, record.*slot.field);
    for (const IntSlot& slot : kIntSlots)
        core::WriteU32LE(image + slot.offset, uint32_t(record.*slot.field));
    for (const CurveSlot& slot : kCurveSlots)
        for (int i = 0; i < 5; ++i)
            core::WriteF32LE(image + slot.offset + 4 * i, (record.*slot.field)[i]);
    for (const ColorSlot& slot : kColorSlots)
        WriteColor(image + slot.offset, record.*slot.field);
}

// On false the record may be partly filled; ReadCache then throws away its whole vector.
bool ReadParticleRecord(const uint8_t* image, Decl& record)
{
    for (const StringSlot& slot : kStringSlots)
        if (!IsValidStringImage(image + slot.offset, ParticleId::Capacity) ||
            !(record.*slot.field).ReadImage(image + slot.offset))
            return false;
    for (const FloatSlot& slot : kFloatSlots)
        record.*slot.field = core::ReadF32LE(image + slot.offset);
    for (const IntSlot& slot : kIntSlots)
        record.*slot.field = int32_t(core::ReadU32LE(image + slot.offset));
    for (const CurveSlot& slot : kCurveSlots)
        for (int i = 0; i < 5; ++i)
            (record.*slot.field)[i] = core::ReadF32LE(image + slot.offset + 4 * i);
    for (const ColorSlot& slot : kColorSlots)
        record.*slot.field = ReadColor(image + slot.offset);
    return true;
}

// Appends without clearing out, which lets LoadXml gather several files into one vector. The
// callbacks reach the state through a pointer to this stack frame, so it is valid only while
// ParseXml runs.
bool ParseParticleXml(const void* xml, size_t size, const char* source, std::vector<Decl>& out,
                      std::vector<std::string>* places)
{
    ParseState state = {&out, places, nullptr, CRecordReader(source)};
    return core::ParseXml(xml, size, &state, &OnElementBegin, &OnAttribute, &OnStartTagEnd, nullptr, nullptr,
                          source);
}

CParticlesBindump* CParticlesBindump::Instance()
{
    static CParticlesBindump holder;
    return &holder;
}

CParticlesBindump::CParticlesBindump() : m_Owned(false), m_FromXml(false) {}

void CParticlesBindump::Release()
{
    m_Image.clear();
    m_Records.clear();
    m_Places.clear();
    m_Owned = false;
    m_FromXml = false;
}

std::string CParticlesBindump::Where(const Decl* record) const
{
    // A record is recognised by its address, not its id: a copy of a declaration lies outside
    // m_Records and gets the plain "particle[id]" form, a null pointer "particle[]". The test for
    // an empty table comes first because front and back need an element.
    if (m_Records.empty() || record < &m_Records.front() || record > &m_Records.back())
        return "particle[" + std::string(record ? record->Id.c_str() : "") + "]";
    return m_Places[size_t(record - &m_Records.front())];
}

bool CParticlesBindump::Load()
{
    Release();
    core::CGamePack* pack = core::CGamePack::GetInstance();
    uint32_t size = 0;
    const uint8_t* data = static_cast<const uint8_t*>(pack->LoadFile(kCachePath, &size));
    const bool cacheFound = data != nullptr;
    if (data)
    {
        const bool accepted = ReadCache(data, size);
        // The revision is the top byte of the little-endian magic: 0x01524150 is stored as the
        // bytes 50 41 52 01, so data[3] is 1. A file under 4 bytes has no such byte and shows 0.
        if (!accepted)
            diag::message::ShowFormatted("Error",
                                         "'properties/particles.bindump' has wrong format version or is "
                                         "corrupted.\nSupported format: %i, format in bindump: %i",
                                         Revision, size >= 4 ? int(data[3]) : 0);
        // Freed only now, because the box above still reads data[3]; an accepted table keeps its
        // own copy of the bytes.
        pack->FreeFile(data);
        if (accepted)
        {
            core::LogReadFromCache(Files());
            return true;
        }
    }
    // Even with no XML file this builds a table, just the header, so without a cache Load succeeds
    // with zero particles.
    const bool compiled = LoadXml() > 0;
    core::LogCompiled(Files(), cacheFound, compiled);
    // Without a file to compile, a refused cache leaves no table.
    if (cacheFound && !compiled)
    {
        Release();
        return false;
    }
    return true;
}

const core::TableFiles& CParticlesBindump::Files()
{
    static const core::TableFiles files{"particle", "particles", kCachePath,
                                        "properties/particle.xml or properties/particles/*.xml"};
    return files;
}

bool CParticlesBindump::ReadCache(const uint8_t* data, uint32_t size)
{
    // Done before the bytes are examined, so a refusal leaves no table rather than the former one.
    // For the same reason data must not point into this holder's own image.
    Release();
    // The first test guards the subtraction, which would wrap for a size under 8. Dividing the
    // size, rather than multiplying the count, cannot overflow: 3 records make 1160 bytes, and
    // (1160 - 8) / 384 is 3.
    if (size < HeaderSize || core::ReadU32LE(data) != Magic ||
        (size - HeaderSize) / RecordSize != core::ReadU32LE(data + 4))
        return false;
    const uint32_t count = core::ReadU32LE(data + 4);
    // Allocated only once the count agrees with the bytes at hand, so a damaged header cannot ask
    // for a huge vector. It stays local until the last record has passed, and only then becomes
    // m_Records.
    std::vector<Decl> records(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!ReadParticleRecord(data + HeaderSize + RecordSize * i, records[i]))
        {
            diag::CLog::GetInstance()->Write("particle", diag::LogError,
                                             "particles bindump: record %u has a malformed id", unsigned(i));
            return false;
        }
        // The XML gives none of these: the cache is damaged.
        if (const char* field = NumberOutOfRange(records[i]))
        {
            diag::CLog::GetInstance()->Write("particle", diag::LogError,
                                             "particles bindump: record %u holds a %s the XML cannot give",
                                             unsigned(i), field);
            return false;
        }
    }
    m_Image.assign(data, data + size);
    m_Records.swap(records);
    for (const Decl& record : m_Records)
        m_Places.push_back(std::string(kCachePath) + ": particle[" + record.Id.c_str() + "]");
    m_Owned = false;
    return true;
}

namespace
{
// False when the file cannot be mapped.
bool ParseFile(const std::wstring& file, std::vector<Decl>& records, std::vector<std::string>& places)
{
    uint32_t size = 0;
    const void* xml = core::MapFileW(file, &size);
    if (!xml)
        return false;
    // The result is not passed on: a malformed file still counts as read and contributes the
    // records found before the error.
    ParseParticleXml(xml, size, core::ToSystemPath(file).c_str(), records, &places);
    core::UnmapFile(xml);
    return true;
}
} // namespace

int CParticlesBindump::LoadXml()
{
    std::vector<Decl> records;
    std::vector<std::string> places;
    int parsed = 0;
    // A particle.xml that can be mapped hides the folder; the files matching kXmlMask are listed
    // only when it cannot.
    if (ParseFile(kXmlPath, records, places))
        parsed = 1;
    else
    {
        std::vector<std::wstring> files;
        core::ListFilesByMask(files, kXmlMask);
        for (const std::wstring& file : files)
            parsed += ParseFile(file, records, places) ? 1 : 0;
    }
    Build(std::move(records), std::move(places));
    // Has to follow Build, whose Release resets the flag to false.
    m_FromXml = parsed > 0;
    return parsed;
}

void CParticlesBindump::Build(std::vector<Decl> records, std::vector<std::string> places)
{
    Release();
    // Callers may pass no places at all; the missing ones become empty strings here and take the
    // "particle[id]" form below.
    places.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        if (places[i].empty())
            places[i] = std::string("particle[") + records[i].Id.c_str() + "]";
    // Indices are sorted instead of records, so that the places can follow in the same order: ids
    // c, a, b give the order 1, 2, 0.
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so equal ids keep the order of declaration, from which ReportDuplicates tells which
    // one came earlier.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return records[a].Id.Compare(records[b].Id) < 0; });
    m_Image.assign(HeaderSize + RecordSize * records.size(), 0);
    core::WriteU32LE(m_Image.data(), Magic);
    core::WriteU32LE(m_Image.data() + 4, uint32_t(records.size()));
    for (size_t i = 0; i < order.size(); ++i)
    {
        WriteParticleRecord(records[order[i]], m_Image.data() + HeaderSize + RecordSize * i);
        m_Records.push_back(records[order[i]]);
        m_Places.push_back(places[order[i]]);
    }
    m_Owned = true;
    // Comes last because it looks ids up through Find, which needs the image and the records
    // complete.
    ReportDuplicates();
}

// Both declarations of an id stay in the table; a look-up finds one of them.
void CParticlesBindump::ReportDuplicates() const
{
    for (size_t i = 1; i < m_Records.size(); ++i)
    {
        if (m_Records[i].Id != m_Records[i - 1].Id)
            continue;
        // Which of several equal records is found depends on the search, so Find itself is asked.
        // With copies at 4, 5 and 6 and number 5 found, the report for 4 names one declared after
        // it, the report for 6 one declared before it.
        const Decl* found = Find(m_Records[i].Id);
        for (size_t j = i - 1; j < m_Records.size() && m_Records[j].Id == m_Records[i].Id; ++j)
            if (&m_Records[j] != found)
                diag::ReportData("particle", m_Places[j], "id", diag::DuplicateId, m_Records[j].Id.c_str(),
                                 &m_Records[j] < found ? "one declared after it" : "one declared before it");
        // Moves on to the last record of the run, so that a third copy does not start the same
        // reports again.
        while (i + 1 < m_Records.size() && m_Records[i + 1].Id == m_Records[i].Id)
            ++i;
    }
}

bool CParticlesBindump::Save() const
{
    if (!m_Owned)
        return false;
    // Replaced whole, so that a failed write never leaves half a cache.
    return core::SaveFileLogged("particle", "particles bindump", core::ToSystemPath(std::wstring(kSavePath)),
                                m_Image.data(), m_Image.size());
}

const Decl* CParticlesBindump::Find(const ParticleId& id) const
{
    if (m_Records.empty())
        return nullptr;
    // The search runs over the raw records, RecordSize apart, each with its id at offset 0; a
    // negative result means no match. m_Records holds the same records in the same order, so the
    // index serves there too.
    const long found = FindStringRecord(m_Image.data() + HeaderSize, m_Records.size(), RecordSize, id);
    return found < 0 ? nullptr : &m_Records[size_t(found)];
}
} // namespace graphics
} // namespace bw
