/*
 * Builds and reads the table of declared sounds as one block of bytes. Load uses the cache as the
 * pack delivers it if IsValidImage accepts it; otherwise LoadXml parses the source, its callbacks
 * filling a ParseContext, and WriteRecord lays the records out in the same format. On success both
 * paths run ReportRecords, which needs the table in place because it reads it through GetRecord.
 * m_Heap records who owns the block, and Unload and WriteBindump depend on it.
 */
#include "sound/sounddeclarations.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/datareport.h"
#include "core/gamepack.h"
#include "core/littleendian.h"
#include "core/log.h"
#include "core/loggedsave.h"
#include "core/numberreader.h"
#include "core/tablefiles.h"
#include "core/xml.h"
#include "core/xmlplace.h"
#include "sound/openal/openalpool.h"

namespace bw
{
namespace sound
{
namespace
{
const char* const CachePath = "properties/sounds.bindump";
const char* const XmlPath = "properties/sounds.xml";
const unsigned char Magic[4] = {'S', 'N', 'D', 'S'};

// Field offsets of a record.
enum RecordField : size_t
{
    // The string fields take 128, 96 and 96 bytes and the rest 4 each, so the last ends at 348 + 4
    // = 352, which is RecordSize. WriteRecord, IsValidImage and GetRecord share these offsets and
    // the header holds no version, so moving a field means rebuilding the cache.
    FieldFile = 0,
    FieldId = 128,
    FieldGroup = 224,
    FieldBalance = 320,
    FieldVolume = 324,
    FieldPriority = 328,
    FieldRepeat = 332,
    FieldMaximum = 336,
    FieldFlags = 340,
    FieldDelay = 344,
    FieldSpeed = 348
};

void WriteI32(unsigned char* p, int value)
{
    // The cast keeps the bits, so -2 is stored as FE FF FF FF and ReadI32LE gets -2 back.
    core::WriteU32LE(p, static_cast<uint32_t>(value));
}

template <typename S> bool IsValidStringImage(const unsigned char* image)
{
    S probe;
    return probe.ReadImage(image);
}

void WriteRecord(unsigned char* p, const SoundDeclaration& record)
{
    // The results are dropped: the calls make each string work out its hash before WriteImage
    // stores it.
    record.file.GetHash();
    record.id.GetHash();
    record.group.GetHash();
    record.file.WriteImage(p + FieldFile);
    record.id.WriteImage(p + FieldId);
    record.group.WriteImage(p + FieldGroup);
    core::WriteF32LE(p + FieldBalance, record.balance);
    core::WriteF32LE(p + FieldVolume, record.volume);
    WriteI32(p + FieldPriority, record.priority);
    WriteI32(p + FieldRepeat, record.repeat);
    WriteI32(p + FieldMaximum, record.maximumConcurrent);
    WriteI32(p + FieldFlags, record.flags);
    core::WriteF32LE(p + FieldDelay, record.playDelay);
    core::WriteF32LE(p + FieldSpeed, record.speed);
}

// What the reader's callbacks build: the records so far with their places,
// the flags of the open "sound_group" elements, and the attributes of an open
// "sound" start tag, stored once the tag is whole (its id names it in reports).
struct ParseContext
{
    explicit ParseContext(const char* path) : places("sound", path) {}

    core::CXmlPlaces places;
    std::vector<SoundDeclaration> records;
    std::vector<std::string> recordPlaces;
    // A stack, innermost group last: a sound takes the flags of the nearest enclosing group.
    std::vector<int> groups;
    std::vector<std::pair<std::string, std::string>> attributes;
    bool inSound = false;
};

bool NameIs(const char* name, int length, const char* expected)
{
    // The name comes with a length, so the lengths are compared first; "sound" (5) thus never
    // matches "sound_group" (11), and memcmp stays inside both texts.
    return static_cast<size_t>(length) == std::strlen(expected) && std::memcmp(name, expected, length) == 0;
}

bool LevelIs(const core::XmlLevel& level, const char* expected)
{
    return NameIs(level.Name, level.NameLength, expected);
}

// The value as a terminated text of at most 1023 characters.
std::string ValueText(const core::XmlSpan& value)
{
    return std::string(value.Ptr, std::min<size_t>(value.Length > 0 ? value.Length : 0, 1023));
}

// One attribute of a "sound" element on its way into the record.
struct Store
{
    SoundDeclaration& record;
    const std::string& where;
    const char* name;
    const std::string& text;

    void Report(const char* problem, const std::string& used) const
    {
        diag::ReportData("sound", where, name, problem, text, used);
    }
    template <typename S> void Id(S& field) const
    {
        // Assign fails when the text does not fit; the field's content is then reported as the
        // value used. Capacity includes the terminator, so a room of 120 holds 119 characters.
        if (!field.Assign(text.c_str()))
            Report(("is longer than " + std::to_string(S::Capacity - 1) + " characters").c_str(),
                   "\"" + std::string(field.c_str()) + "\"");
    }
    // The leading number; none, or one beyond a float, leaves the default.
    void Float(float& field) const
    {
        const float largest = std::numeric_limits<float>::max();
        const diag::NumberRead<float> number = diag::ReadDataFloat(
            text.c_str(), diag::NumberRule::Leading, -largest, largest, field, diag::EmptyText::NoNumber);
        // Three outcomes: a plain number is stored; one out of range, or a read that hands back
        // the fallback, leaves the field alone; text with a number in front, such as "50abc",
        // stores 50 and is reported.
        if (!number.problem)
            field = number.value;
        else if (number.problem == diag::OutOfRange || number.value == field)
            Report(number.problem, "the default");
        else
        {
            field = number.value;
            Report(number.problem, number.used);
        }
    }
    // The leading whole number, 0 when there is none.
    void Int(int& field) const
    {
        // Unlike Float, the fallback is 0 and not the field's default: "abc" for
        // max_concurrent_sound_play stores 0, and ReportRecords then also reports a limit that
        // lets nothing play.
        const diag::NumberRead<long long> number = diag::ReadDataInt(
            text.c_str(), diag::NumberRule::Leading, INT32_MIN, INT32_MAX, 0, 10, diag::EmptyText::NoNumber);
        field = static_cast<int>(number.value);
        if (number.problem)
            Report(number.problem, number.used);
    }
};

void StoreFile(const Store& store)
{
    std::string text = store.text;
    // "Sounds\Click.WAV" becomes "sounds/click.wav". The cast to unsigned char is needed because
    // tolower is undefined for negative values other than EOF, which bytes above 127 give where
    // char is signed.
    for (char& c : text)
        c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Store{store.record, store.where, store.name, text}.Id(store.record.file);
}

// The attributes of a "sound" element, by name.
const struct
{
    // OnStartTagEnd matches this name exactly, upper and lower case apart, and calls the function
    // beside it. A new attribute needs an entry here, and a record field, an offset and lines in
    // WriteRecord and GetRecord to reach the block.
    const char* name;
    void (*store)(const Store& store);
} SoundAttributes[] = {
    {"file", &StoreFile},
    {"id", [](const Store& s) { s.Id(s.record.id); }},
    {"group_template", [](const Store& s) { s.Id(s.record.group); }},
    {"balance", [](const Store& s) { s.Float(s.record.balance); }},
    {"volume", [](const Store& s) { s.Float(s.record.volume); }},
    {"priority", [](const Store& s) { s.Int(s.record.priority); }},
    {"repeat", [](const Store& s) { s.Int(s.record.repeat); }},
    {"max_concurrent_sound_play", [](const Store& s) { s.Int(s.record.maximumConcurrent); }},
    {"concurrent_sound_play_delay", [](const Store& s) { s.Float(s.record.playDelay); }},
    {"speed", [](const Store& s) { s.Float(s.record.speed); }},
};

void OnElementBegin(void* context, core::XmlLevel* levels, int depth)
{
    ParseContext& parse = *static_cast<ParseContext*>(context);
    parse.places.Begin(levels, depth);
    if (LevelIs(levels[depth], "sound"))
    {
        parse.records.emplace_back();
        parse.recordPlaces.emplace_back();
        parse.attributes.clear();
        parse.inSound = true;
    }
    else if (LevelIs(levels[depth], "sound_group"))
        parse.groups.push_back(0);
}

void OnAttribute(void* context, core::XmlLevel* levels, int depth, const core::XmlSpan& name,
                 const core::XmlSpan& value, bool)
{
    ParseContext& parse = *static_cast<ParseContext*>(context);
    if (parse.inSound && LevelIs(levels[depth], "sound"))
    {
        // Only collected here, because the id may come after attributes whose reports need it.
        parse.attributes.emplace_back(std::string(name.Ptr, static_cast<size_t>(name.Length)),
                                      ValueText(value));
        return;
    }
    if (!parse.inSound && !parse.groups.empty() && NameIs(name.Ptr, name.Length, "flags"))
        parse.groups.back() = ValueText(value).find("load_on_demand") != std::string::npos
                                  ? CSoundDeclarations::LoadOnDemand
                                  : 0;
}

void OnStartTagEnd(void* context, core::XmlLevel* levels, int depth)
{
    ParseContext& parse = *static_cast<ParseContext*>(context);
    if (!parse.inSound || !LevelIs(levels[depth], "sound"))
        return;
    // A first pass for the id alone, before Location is asked for, so that the place used by the
    // second pass can name the sound.
    for (const auto& attribute : parse.attributes)
        if (attribute.first == "id")
            parse.places.SetId(depth, attribute.second);
    const std::string where = parse.places.Location(depth);
    parse.recordPlaces.back() = where;
    for (const auto& attribute : parse.attributes)
    {
        auto known = std::find_if(std::begin(SoundAttributes), std::end(SoundAttributes),
                                  [&attribute](const auto& a) { return attribute.first == a.name; });
        if (known != std::end(SoundAttributes))
            known->store(Store{parse.records.back(), where, known->name, attribute.second});
        else
            // A sound's "flags" are its group's; any other name is none of the table's.
            diag::ReportData("sound", where, attribute.first.c_str(), diag::IgnoredValue, attribute.second,
                             attribute.first == "flags" ? "the enclosing sound_group's flag word" : "");
    }
    parse.attributes.clear();
}

void OnElementEnd(void* context, core::XmlLevel* levels, int depth)
{
    ParseContext& parse = *static_cast<ParseContext*>(context);
    if (LevelIs(levels[depth], "sound") && parse.inSound)
    {
        // The group is still open at this point, so back() is the one around the sound; outside
        // any group the flags are 0.
        parse.records.back().flags = parse.groups.empty() ? 0 : parse.groups.back();
        parse.inSound = false;
    }
    else if (LevelIs(levels[depth], "sound_group") && !parse.groups.empty())
        parse.groups.pop_back();
}
} // namespace

CSoundDeclarations::CSoundDeclarations() : m_Data(nullptr), m_Size(0), m_Heap(false) {}

CSoundDeclarations::~CSoundDeclarations()
{
    Unload();
}

bool CSoundDeclarations::IsValidImage(const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // The size is checked before the magic, so memcmp never reads past a short block.
    if (!bytes || size < HeaderSize || std::memcmp(bytes, Magic, sizeof Magic) != 0)
        return false;
    const int32_t count = core::ReadI32LE(bytes + 4);
    // Dividing the size instead of multiplying the count avoids an overflow. Two records need
    // exactly 8 + 2 * 352 = 712 bytes; 713 leaves a remainder and is refused. A negative count is
    // refused before the cast would make it huge.
    if (count < 0 || (size - HeaderSize) / RecordSize != static_cast<size_t>(count) ||
        (size - HeaderSize) % RecordSize != 0)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        const unsigned char* record = bytes + HeaderSize + RecordSize * i;
        if (!IsValidStringImage<String<char, 120>>(record + FieldFile) ||
            !IsValidStringImage<SoundId>(record + FieldId) ||
            !IsValidStringImage<SoundId>(record + FieldGroup))
            return false;
        // The integers may hold any value, but an infinity or a NaN in a float refuses the whole
        // table.
        for (size_t field : {FieldBalance, FieldVolume, FieldDelay, FieldSpeed})
            if (!std::isfinite(core::ReadF32LE(record + field)))
                return false;
    }
    return true;
}

bool CSoundDeclarations::Load()
{
    Unload();
    core::CGamePack* pack = core::CGamePack::GetInstance();
    uint32_t size = 0;
    const void* image = pack->LoadFile(CachePath, &size);
    if (image && IsValidImage(image, size))
    {
        // The block is read in place, without a copy; m_Heap being false makes Unload hand it back
        // to the pack.
        m_Data = static_cast<const unsigned char*>(image);
        m_Size = size;
        m_Heap = false;
        core::LogReadFromCache(Files());
        ReportRecords();
        return true;
    }
    // Kept in a variable because the image is freed before LogCompiled needs to know whether a
    // cache was turned down.
    const bool refused = image != nullptr;
    if (refused)
    {
        pack->FreeFile(image);
        diag::CLog::GetInstance()->Write("sound", diag::LogError, "%s is corrupted or not a sound table",
                                         CachePath);
    }
    const bool loaded = LoadXml(XmlPath);
    core::LogCompiled(Files(), refused, loaded);
    return loaded;
}

const core::TableFiles& CSoundDeclarations::Files()
{
    static const core::TableFiles files{"sound", "sounds", CachePath, XmlPath};
    return files;
}

bool CSoundDeclarations::LoadXml(const char* path)
{
    Unload();
    core::CGamePack* pack = core::CGamePack::GetInstance();
    uint32_t size = 0;
    const void* file = pack->LoadFile(path, &size);
    if (!file)
        return false;
    ParseContext parse(path);
    core::ParseXml(file, size, &parse, &OnElementBegin, &OnAttribute, &OnStartTagEnd, &OnElementEnd, nullptr,
                   path);
    pack->FreeFile(file);

    // At least the 8 header bytes are asked for, so a source with no sounds still gives a loaded
    // table with a count of 0.
    const size_t bytes = HeaderSize + RecordSize * parse.records.size();
    unsigned char* block = static_cast<unsigned char*>(std::calloc(bytes, 1));
    if (!block)
        return false;
    std::memcpy(block, Magic, sizeof Magic);
    WriteI32(block + 4, static_cast<int>(parse.records.size()));
    for (size_t i = 0; i < parse.records.size(); ++i)
        WriteRecord(block + HeaderSize + RecordSize * i, parse.records[i]);
    // The members are set before ReportRecords, which reads the records back through them. From
    // here the block belongs to the table and Unload frees it.
    m_Data = block;
    m_Size = bytes;
    m_Heap = true;
    m_Places = std::move(parse.recordPlaces);
    ReportRecords();
    return true;
}

std::string CSoundDeclarations::GetPlace(int index) const
{
    // m_Places is filled only by LoadXml; a table from the cache falls through to the id, and then
    // the index must be valid, since GetRecord does not check it.
    if (index >= 0 && static_cast<size_t>(index) < m_Places.size())
        return m_Places[static_cast<size_t>(index)];
    return std::string(CachePath) + ": sound[" + GetRecord(index).id.c_str() + "]";
}

// What the audio manager would drop, clamp or ignore without a word.
void CSoundDeclarations::ReportRecords() const
{
    const core::CGamePack* pack = core::CGamePack::GetInstance();
    std::map<std::string, int> seen;
    for (int i = 0; i < GetCount(); ++i)
    {
        const SoundDeclaration r = GetRecord(i);
        const std::string where = GetPlace(i);
        auto report = [&where](const char* attribute, const char* problem, const std::string& found,
                               const std::string& used)
        { diag::ReportData("sound", where, attribute, problem, found, used); };
        using diag::DataFloatText;
        using std::to_string;
        // emplace refuses an id that is already there, so the first declaration passes and each
        // later one is reported.
        if (!seen.emplace(r.id.c_str(), i).second)
            diag::ReportData("sound", where, "id", diag::DuplicateId, r.id.c_str(), "the last declaration");
        if (!pack->IsFileExist(r.file.c_str()))
            diag::ReportData("sound", where, "file", diag::MissingFile, r.file.c_str(), "no sound");
        // KeepValue is left out because -2 stands for an absent attribute. The negated range test
        // is also true for a NaN, which a test for below 0 or above 100 would let through.
        if (r.volume != KeepValue && !(r.volume >= 0 && r.volume <= 100))
            report("volume", diag::OutOfRange, DataFloatText(r.volume), DataFloatText(ClampVolume(r.volume)));
        if (r.balance != KeepValue && !(r.balance >= -1 && r.balance <= 1))
            report("balance", diag::OutOfRange, DataFloatText(r.balance), r.balance < 0 ? "-1" : "1");
        if (r.priority != KeepValue && r.priority < 0)
            report("priority", diag::OutOfRange, to_string(r.priority), "0");
        if (r.repeat != KeepValue && r.repeat < -1)
            report("repeat", diag::OutOfRange, to_string(r.repeat), "-1 (endless)");
        // Negative limits pass unreported: CSoundType::HasRoom takes them as no limit.
        if (r.maximumConcurrent > COpenALPool::ChannelCount)
            report("max_concurrent_sound_play", diag::OutOfRange, to_string(r.maximumConcurrent),
                   to_string(COpenALPool::ChannelCount) + " (the channels that play at once)");
        else if (r.maximumConcurrent == 0)
            report("max_concurrent_sound_play", "lets no instance play", "0", "");
        if (r.speed != KeepValue && r.speed != 1)
            report("speed", diag::IgnoredValue, DataFloatText(r.speed), "1 (sounds play at their own speed)");
    }
}

void CSoundDeclarations::Unload()
{
    if (!m_Data)
        return;
    // A block from calloc must go to free, one from the pack back to the pack; m_Heap is the only
    // record of which it is.
    if (m_Heap)
        std::free(const_cast<unsigned char*>(m_Data));
    else
        core::CGamePack::GetInstance()->FreeFile(m_Data);
    m_Data = nullptr;
    m_Size = 0;
    m_Heap = false;
    m_Places.clear();
}

bool CSoundDeclarations::WriteBindump() const
{
    if (!m_Data || !m_Heap)
        return false;
    // Replaced whole, so that a failed write never leaves half a cache.
    return core::SaveFileLogged("sound", "sounds bindump", CachePath, m_Data, m_Size);
}

int CSoundDeclarations::GetCount() const
{
    // 0 without a table, which keeps loops over the count from calling GetRecord, where m_Data
    // must not be null.
    return m_Data ? core::ReadI32LE(m_Data + 4) : 0;
}

SoundDeclaration CSoundDeclarations::GetRecord(int index) const
{
    SoundDeclaration record;
    // Record 1 starts at 8 + 352 = 360, and its id at 360 + 128 = 488. The index is not checked
    // here.
    const unsigned char* p = m_Data + HeaderSize + RecordSize * static_cast<size_t>(index);
    record.file.ReadImage(p + FieldFile);
    record.id.ReadImage(p + FieldId);
    record.group.ReadImage(p + FieldGroup);
    // Stored hashes are not trusted: a wrong one would make equal ids differ.
    record.file.GetHash();
    record.id.GetHash();
    record.group.GetHash();
    record.balance = core::ReadF32LE(p + FieldBalance);
    record.volume = core::ReadF32LE(p + FieldVolume);
    record.priority = core::ReadI32LE(p + FieldPriority);
    record.repeat = core::ReadI32LE(p + FieldRepeat);
    record.maximumConcurrent = core::ReadI32LE(p + FieldMaximum);
    record.flags = core::ReadI32LE(p + FieldFlags);
    record.playDelay = core::ReadF32LE(p + FieldDelay);
    record.speed = core::ReadF32LE(p + FieldSpeed);
    return record;
}
} // namespace sound
} // namespace bw
