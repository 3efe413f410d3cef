#include "sound/sounddeclarations.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/gamepack.h"
#include "core/littleendian.h"
#include "core/log.h"
#include "core/loggedsave.h"
#include "core/tablefiles.h"
#include "core/xml.h"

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
    core::WriteU32LE(p, static_cast<uint32_t>(value));
}

template <typename S> bool IsValidStringImage(const unsigned char* image)
{
    S probe;
    return probe.ReadImage(image);
}

void WriteRecord(unsigned char* p, const SoundDeclaration& record)
{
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

// What the reader's callbacks build: the records so far, the flags of the
// open "sound_group" elements, and whether a "sound" element is open.
struct ParseContext
{
    const char* path = "";
    std::vector<SoundDeclaration> records;
    std::vector<int> groups;
    bool inSound = false;
};

bool NameIs(const char* name, int length, const char* expected)
{
    return static_cast<size_t>(length) == std::strlen(expected) && std::memcmp(name, expected, length) == 0;
}

bool LevelIs(const core::XmlLevel& level, const char* expected)
{
    return NameIs(level.Name, level.NameLength, expected);
}

// The value as a terminated text of at most 1023 characters.
struct ValueText
{
    explicit ValueText(const core::XmlSpan& value)
    {
        const size_t length = std::min<size_t>(value.Length > 0 ? value.Length : 0, sizeof text - 1);
        std::memcpy(text, value.Ptr, length);
        text[length] = 0;
    }
    char text[1024];
};

void StoreFile(SoundDeclaration& record, char* text, const char*)
{
    for (char* c = text; *c; ++c)
        *c = *c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    record.file.Assign(text);
}

// A number of the table; one that is not finite ("nan", "inf", "1e999") is
// left out with a warning, the field keeping its default.
void StoreFinite(float& field, const char* name, const char* text, const char* path)
{
    const float value = static_cast<float>(std::atof(text));
    if (std::isfinite(value))
    {
        field = value;
        return;
    }
    diag::CLog::GetInstance()->Write("sound", diag::LogWarning,
                                     "%s: the %s \"%s\" of a sound is not a finite number; ignored", path,
                                     name, text);
}

// The attributes of a "sound" element, by name.
const struct
{
    const char* name;
    void (*store)(SoundDeclaration& record, char* text, const char* path);
} SoundAttributes[] = {
    {"file", &StoreFile},
    {"id", [](SoundDeclaration& r, char* t, const char*) { r.id.Assign(t); }},
    {"group_template", [](SoundDeclaration& r, char* t, const char*) { r.group.Assign(t); }},
    {"balance",
     [](SoundDeclaration& r, char* t, const char* path) { StoreFinite(r.balance, "balance", t, path); }},
    {"volume",
     [](SoundDeclaration& r, char* t, const char* path) { StoreFinite(r.volume, "volume", t, path); }},
    {"priority", [](SoundDeclaration& r, char* t, const char*) { r.priority = std::atoi(t); }},
    {"repeat", [](SoundDeclaration& r, char* t, const char*) { r.repeat = std::atoi(t); }},
    {"max_concurrent_sound_play",
     [](SoundDeclaration& r, char* t, const char*) { r.maximumConcurrent = std::atoi(t); }},
    {"concurrent_sound_play_delay", [](SoundDeclaration& r, char* t, const char* path)
     { StoreFinite(r.playDelay, "concurrent_sound_play_delay", t, path); }},
    {"speed", [](SoundDeclaration& r, char* t, const char* path) { StoreFinite(r.speed, "speed", t, path); }},
};

void OnElementBegin(void* context, core::XmlLevel* levels, int depth)
{
    ParseContext& parse = *static_cast<ParseContext*>(context);
    if (LevelIs(levels[depth], "sound"))
    {
        parse.records.emplace_back();
        parse.inSound = true;
    }
    else if (LevelIs(levels[depth], "sound_group"))
        parse.groups.push_back(0);
}

void OnAttribute(void* context, core::XmlLevel*, int, const core::XmlSpan& name, const core::XmlSpan& value,
                 bool)
{
    ParseContext& parse = *static_cast<ParseContext*>(context);
    ValueText text(value);
    if (parse.inSound)
    {
        for (const auto& attribute : SoundAttributes)
            if (NameIs(name.Ptr, name.Length, attribute.name))
                attribute.store(parse.records.back(), text.text, parse.path);
        return;
    }
    if (!parse.groups.empty() && NameIs(name.Ptr, name.Length, "flags"))
        parse.groups.back() = std::strstr(text.text, "load_on_demand") ? CSoundDeclarations::LoadOnDemand : 0;
}

void OnElementEnd(void* context, core::XmlLevel* levels, int depth)
{
    ParseContext& parse = *static_cast<ParseContext*>(context);
    if (LevelIs(levels[depth], "sound") && parse.inSound)
    {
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
    if (!bytes || size < HeaderSize || std::memcmp(bytes, Magic, sizeof Magic) != 0)
        return false;
    const int32_t count = core::ReadI32LE(bytes + 4);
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
        m_Data = static_cast<const unsigned char*>(image);
        m_Size = size;
        m_Heap = false;
        core::LogReadFromCache(Files());
        return true;
    }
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
    ParseContext parse;
    parse.path = path;
    core::ParseXml(file, size, &parse, &OnElementBegin, &OnAttribute, nullptr, &OnElementEnd, nullptr, path);
    pack->FreeFile(file);

    const size_t bytes = HeaderSize + RecordSize * parse.records.size();
    unsigned char* block = static_cast<unsigned char*>(std::calloc(bytes, 1));
    if (!block)
        return false;
    std::memcpy(block, Magic, sizeof Magic);
    WriteI32(block + 4, static_cast<int>(parse.records.size()));
    for (size_t i = 0; i < parse.records.size(); ++i)
        WriteRecord(block + HeaderSize + RecordSize * i, parse.records[i]);
    m_Data = block;
    m_Size = bytes;
    m_Heap = true;
    return true;
}

void CSoundDeclarations::Unload()
{
    if (!m_Data)
        return;
    if (m_Heap)
        std::free(const_cast<unsigned char*>(m_Data));
    else
        core::CGamePack::GetInstance()->FreeFile(m_Data);
    m_Data = nullptr;
    m_Size = 0;
    m_Heap = false;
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
    return m_Data ? core::ReadI32LE(m_Data + 4) : 0;
}

SoundDeclaration CSoundDeclarations::GetRecord(int index) const
{
    SoundDeclaration record;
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
