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
const size_t MaxShortText = 0xFFFF;

bool IsTag(const CSettingsGroup* node, const char* tag)
{
    return std::strcmp(node->GetId().c_str(), tag) == 0;
}

void LogCorrupt(const char* what, size_t at)
{
    bw::diag::CLog::GetInstance()->Write(
        "quest", bw::diag::LogError, "quest.bindump: %s record at byte %zu does not fit the image", what, at);
}

// ---- Compiling

class CImageWriter
{
public:
    size_t Size() const { return m_Bytes.size(); }
    // Zero bytes at the end; their offset.
    size_t Reserve(size_t count)
    {
        const size_t at = m_Bytes.size();
        m_Bytes.resize(at + count, 0);
        return at;
    }
    void U16(size_t at, size_t value) { bw::core::WriteU16LE(&m_Bytes[at], static_cast<uint16_t>(value)); }
    void U32(size_t at, size_t value) { bw::core::WriteU32LE(&m_Bytes[at], static_cast<uint32_t>(value)); }
    void F32(size_t at, float value) { bw::core::WriteF32LE(&m_Bytes[at], value); }
    void Vector(size_t at, const FloatVector& v)
    {
        F32(at, v.X);
        F32(at + 4, v.Y);
    }
    void Id(size_t at, const std::string& text)
    {
        const ObjectId id(text.c_str());
        id.GetHash();
        id.WriteImage(&m_Bytes[at]);
    }
    void Colour(size_t at, const Color& c)
    {
        const int16_t channels[] = {c.Red, c.Green, c.Blue, c.Alpha};
        for (int i = 0; i < 4; ++i)
            U16(at + 2 * i, static_cast<uint16_t>(channels[i]));
    }
    // The padded text; its stored length, kept within limit.
    size_t Text(std::string text, size_t limit, const char* name)
    {
        if (StoredLength(text.size()) > limit)
        {
            bw::diag::CLog::GetInstance()->Write("quest", bw::diag::LogError,
                                                 "quest.bindump: text \"%s\" of %zu bytes is cut to fit",
                                                 name, text.size());
            text.resize((limit & ~size_t(3)) - 1);
        }
        const size_t stored = StoredLength(text.size());
        const size_t at = Reserve(stored);
        if (!text.empty())
            std::memcpy(&m_Bytes[at], text.data(), text.size());
        return stored;
    }
    std::vector<uint8_t> Take() { return std::move(m_Bytes); }

private:
    std::vector<uint8_t> m_Bytes;
};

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

class CCompiler
{
public:
    std::vector<uint8_t> Compile(const CSettingsGroup* root)
    {
        m_Out.U32(m_Out.Reserve(4), Magic);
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
        const size_t start = m_Out.Reserve(LevelHeader);
        m_Out.Id(start, xml::Text(node, "id"));
        m_Out.U16(start + 96, m_Out.Text(bw::misc::Utf8ToAnsi(xml::Text(node, "s1")), MaxShortText, "s1"));
        m_Out.U16(start + 98, m_Out.Text(bw::misc::Utf8ToAnsi(xml::Text(node, "s2")), MaxShortText, "s2"));
        size_t scenes = 0;
        for (const CSettingsGroup* scene = node->GetFirstChildRef(); scene;
             scene = scene->GetNextSiblingRef())
            if (IsTag(scene, "scene"))
            {
                WriteScene(scene);
                ++scenes;
            }
        m_Out.U32(start + 100, scenes);
        m_Out.U32(start + 104, m_Out.Size() - start);
    }

    void WriteScene(const CSettingsGroup* node)
    {
        const size_t start = m_Out.Reserve(SceneHeader);
        m_Out.Id(start, xml::Text(node, "id"));
        m_Out.U32(start + 96, static_cast<uint32_t>(xml::Int(node, "flags", 0)));
        m_Out.Vector(start + 100, xml::Vector(node, "size", FloatVector()));
        m_Out.Vector(start + 108, xml::Vector(node, "offset", FloatVector()));
        m_Out.U32(start + 116,
                  m_Out.Text(bw::misc::Utf8ToAnsi(xml::Text(node, "script")), 0xFFFFFFFFu, "script"));
        size_t objects = 0, areas = 0;
        if (const CSettingsGroup* list = node->GetChildRef(bw::Identifier("objects")))
            for (const CSettingsGroup* child = list->GetFirstChildRef(); child;
                 child = child->GetNextSiblingRef())
                objects += WriteObject(child, false) && objects < 0xFFFF;
        if (const CSettingsGroup* list = node->GetChildRef(bw::Identifier("areas")))
            for (const CSettingsGroup* child = list->GetFirstChildRef(); child;
                 child = child->GetNextSiblingRef())
                areas += TypeOf(child) == RecordArea && areas < 0xFFFF && WriteArea(child);
        m_Out.U16(start + 124, objects);
        m_Out.U16(start + 126, areas);
        m_Out.U32(start + 120, m_Out.Size() - start);
    }

    // The header and texts of any record.
    void WriteHeader(const CSettingsGroup* node, RecordType type)
    {
        const size_t start = m_Out.Reserve(ObjectHeader);
        m_Out.Id(start, xml::Text(node, "id"));
        m_Out.U32(start + 96, static_cast<uint32_t>(xml::Int(node, "object_flags", 0)));
        m_Out.U16(start + 110, type);
        m_Out.U16(start + 108,
                  m_Out.Text(bw::misc::Utf8ToAnsi(xml::Text(node, "hint")), MaxShortText, "hint"));
        const char* const scripts[] = {"s1", "s2", "s3", "s4"};
        for (int i = 0; i < 4; ++i)
            m_Out.U16(start + 100 + 2 * i, m_Out.Text(bw::misc::Utf8ToAnsi(xml::Text(node, scripts[i])),
                                                      MaxShortText, scripts[i]));
    }

    // Pictures and clips anywhere, groups only at the top: what the reader
    // takes. Anything else is left out.
    bool WriteObject(const CSettingsGroup* node, bool inGroup)
    {
        const RecordType type = TypeOf(node);
        if (type == RecordImage || type == RecordClip)
        {
            WriteHeader(node, type);
            WritePicture(node, type);
            return true;
        }
        if (type != RecordGroup || inGroup)
            return false;
        WriteHeader(node, type);
        const size_t data = m_Out.Reserve(GroupData);
        size_t states = 0;
        for (const CSettingsGroup* child = node->GetFirstChildRef(); child;
             child = child->GetNextSiblingRef())
            states += WriteObject(child, true);
        m_Out.U32(data + 4, states);
        m_Out.U32(data, m_Out.Size() - data);
        return true;
    }

    void WritePicture(const CSettingsGroup* node, RecordType type)
    {
        const size_t at = m_Out.Reserve(type == RecordImage ? ImageData : ClipData);
        m_Out.Id(at, xml::Text(node, type == RecordImage ? "image_id" : "clip_id"));
        // As the XML loader reads it: an object without colour is opaque white.
        m_Out.Colour(at + 96, xml::ColorOf(node));
        m_Out.Vector(at + 104, xml::Vector(node, "offset", FloatVector()));
        m_Out.Vector(at + 112, xml::Vector(node, "size", FloatVector()));
        m_Out.F32(at + 120, xml::Float(node, "angle", 0));
        if (type == RecordClip)
            m_Out.U16(at + 124, xml::Text(node, "use_alpha") == "true" ? 1 : 0);
    }

    bool WriteArea(const CSettingsGroup* node)
    {
        WriteHeader(node, RecordArea);
        const size_t data = m_Out.Reserve(AreaData);
        m_Out.Vector(data, xml::Vector(node, "offset", FloatVector()));
        m_Out.Vector(data + 8, xml::Vector(node, "size", FloatVector()));
        m_Out.F32(data + 16, xml::Float(node, "angle", 0));
        size_t points = 0;
        for (const CSettingsGroup* child = node->GetFirstChildRef(); child;
             child = child->GetNextSiblingRef())
            if (IsTag(child, "point"))
            {
                m_Out.Vector(m_Out.Reserve(PointSize), xml::Vector(child, "offset", FloatVector()));
                ++points;
            }
        m_Out.U32(data + 20, points);
        return true;
    }

    CImageWriter m_Out;
};

// ---- Reading: every offset and size is checked against the record that
// holds it before it is followed.

bool Fits(size_t at, size_t count, size_t end)
{
    return at <= end && count <= end - at;
}

class CLevelReader
{
public:
    explicit CLevelReader(const uint8_t* image) : m_Image(image) {}

    // The level of the record [at, end), or null when it does not fit.
    CLevel* Read(size_t at, size_t end) const
    {
        size_t s1 = ReadU16LE(m_Image + at + 96), s2 = ReadU16LE(m_Image + at + 98);
        const size_t scenes = ReadU32LE(m_Image + at + 100);
        size_t cursor = at + LevelHeader;
        if (!Fits(cursor, s1 + s2, end))
            return Corrupt("level", at);
        const std::string script = Text(cursor, s1), start = Text(cursor + s1, s2);
        cursor += s1 + s2;
        std::vector<ScenePtrT> built;
        for (size_t i = 0; i < scenes; ++i)
        {
            size_t next = 0;
            ScenePtrT scene = ReadScene(cursor, end, next);
            if (!scene)
                return nullptr;
            built.push_back(scene);
            cursor = next;
        }
        CLevel* level = new CLevel();
        level->SetId(Id(at));
        level->SetLuaScript(script, CLevel::ScriptLevel);
        level->SetLuaScript(start, CLevel::ScriptStart);
        // File order, as the XML form has it.
        const CScene* previous = nullptr;
        for (const ScenePtrT& scene : built)
        {
            level->InsertScene(scene, previous);
            previous = scene.get();
        }
        return level;
    }

private:
    CLevel* Corrupt(const char* what, size_t at) const
    {
        LogCorrupt(what, at);
        return nullptr;
    }

    ObjectId Id(size_t at) const
    {
        // The stored hash comes along: the compiler wrote it.
        ObjectId id;
        id.ReadImage(m_Image + at);
        return id;
    }

    std::string Text(size_t at, size_t length) const
    {
        const char* text = reinterpret_cast<const char*>(m_Image + at);
        return std::string(text, strnlen(text, length));
    }

    // Hints are mostly ASCII, which needs no decoding.
    std::wstring Wide(size_t at, size_t length) const
    {
        const char* text = reinterpret_cast<const char*>(m_Image + at);
        const size_t n = strnlen(text, length);
        for (size_t i = 0; i < n; ++i)
            if (static_cast<unsigned char>(text[i]) >= 0x80)
                return bw::misc::AnsiToWide(std::string(text, n));
        return std::wstring(text, text + n);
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

    ScenePtrT ReadScene(size_t at, size_t levelEnd, size_t& next) const
    {
        if (!Fits(at, SceneHeader, levelEnd))
            return SceneCorrupt(at);
        const size_t size = ReadU32LE(m_Image + at + 120), script = ReadU32LE(m_Image + at + 116);
        if (size < SceneHeader || !Fits(at, size, levelEnd) || !Fits(at + SceneHeader, script, at + size))
            return SceneCorrupt(at);
        const size_t end = at + size;
        ScenePtrT scene(new CScene());
        scene->SetId(Id(at));
        scene->SetFlags(static_cast<int>(ReadU32LE(m_Image + at + 96)));
        scene->SetSize(Vector(at + 100));
        scene->SetOffset(Vector(at + 108));
        scene->SetScript(Text(at + SceneHeader, script));
        size_t cursor = at + SceneHeader + script;
        const CBaseSceneObject* previous = nullptr;
        const unsigned objects = ReadU16LE(m_Image + at + 124), areas = ReadU16LE(m_Image + at + 126);
        for (unsigned i = 0; i < objects + areas; ++i)
        {
            SceneObjectPtrT object =
                i < objects ? ReadObject(cursor, end, cursor) : ReadArea(cursor, end, cursor);
            if (!object)
                return SceneCorrupt(at);
            if (i < objects)
                scene->InsertObject(object, previous);
            else
                scene->InsertArea(object, previous);
            previous = object.get();
        }
        scene->UpdateTotalChildList();
        next = end;
        return scene;
    }

    ScenePtrT SceneCorrupt(size_t at) const
    {
        LogCorrupt("scene", at);
        return nullptr;
    }

    // The header into object; the record's type, or -1 when it does not fit.
    int ReadHeader(CBaseSceneObject& object, size_t at, size_t end, size_t& next) const
    {
        if (!Fits(at, ObjectHeader, end))
            return -1;
        size_t lengths[5], total = 0;
        for (int i = 0; i < 5; ++i)
            total += lengths[i] = ReadU16LE(m_Image + at + 100 + 2 * i);
        if (!Fits(at + ObjectHeader, total, end))
            return -1;
        object.SetId(Id(at));
        object.SetObjectFlags(static_cast<int>(ReadU32LE(m_Image + at + 96)));
        size_t cursor = at + ObjectHeader;
        if (lengths[4])
            object.TakeHint(Wide(cursor, lengths[4]));
        cursor += lengths[4];
        for (int i = 0; i < 4; ++i)
        {
            if (lengths[i])
                object.TakeLuaScript(Text(cursor, lengths[i]), i);
            cursor += lengths[i];
        }
        next = cursor;
        return ReadU16LE(m_Image + at + 110);
    }

    // The type of the record at [at, end) without reading it.
    int PeekType(size_t at, size_t end) const
    {
        return Fits(at, ObjectHeader, end) ? ReadU16LE(m_Image + at + 110) : -1;
    }

    SceneObjectPtrT ReadPicture(size_t at, size_t end, size_t& next) const
    {
        const int type = PeekType(at, end);
        if (type == RecordImage)
        {
            SceneObjectPtrT image(new CImageObject());
            size_t data = 0;
            ReadHeader(*image, at, end, data);
            if (!Fits(data, ImageData, end))
                return nullptr;
            static_cast<CImageObject&>(*image).SetTextureId(Id(data));
            ReadPlacement(*image, data);
            next = data + ImageData;
            return image;
        }
        if (type == RecordClip)
        {
            SceneObjectPtrT clip(new CClipObject());
            size_t data = 0;
            ReadHeader(*clip, at, end, data);
            if (!Fits(data, ClipData, end))
                return nullptr;
            static_cast<CClipObject&>(*clip).SetClipId(Id(data));
            static_cast<CClipObject&>(*clip).UseAlpha(m_Image[data + 124] == 1);
            ReadPlacement(*clip, data);
            next = data + ClipData;
            return clip;
        }
        return nullptr;
    }

    void ReadPlacement(CBaseSceneObject& object, size_t data) const
    {
        object.SetColor(Colour(data + 96));
        object.SetPos(Vector(data + 104));
        object.SetSize(Vector(data + 112));
        object.SetAngle(ReadF32LE(m_Image + data + 120));
    }

    SceneObjectPtrT ReadObject(size_t at, size_t end, size_t& next) const
    {
        if (PeekType(at, end) != RecordGroup)
            return ReadPicture(at, end, next);
        boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
        size_t data = 0;
        ReadHeader(*group, at, end, data);
        if (!Fits(data, GroupData, end))
            return nullptr;
        const size_t size = ReadU32LE(m_Image + data), states = ReadU32LE(m_Image + data + 4);
        if (size < GroupData || !Fits(data, size, end))
            return nullptr;
        const size_t groupEnd = data + size;
        size_t cursor = data + GroupData;
        const CBaseSceneObject* previous = nullptr;
        for (size_t i = 0; i < states; ++i)
        {
            SceneObjectPtrT state = ReadPicture(cursor, groupEnd, cursor);
            if (!state)
                return nullptr;
            state->SetParentGroup(group.get());
            group->InsertChild(state, previous);
            previous = state.get();
        }
        next = groupEnd;
        return group;
    }

    SceneObjectPtrT ReadArea(size_t at, size_t end, size_t& next) const
    {
        if (PeekType(at, end) != RecordArea)
            return nullptr;
        boost::intrusive_ptr<CArea> area(new CArea());
        size_t data = 0;
        ReadHeader(*area, at, end, data);
        if (!Fits(data, AreaData, end))
            return nullptr;
        const size_t points = ReadU32LE(m_Image + data + 20);
        if (points > (end - data - AreaData) / PointSize)
            return nullptr;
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
        next = data + AreaData + PointSize * points;
        return area;
    }

    const uint8_t* m_Image;
};
} // namespace

std::vector<uint8_t> CompileQuestImage()
{
    bw::core::CSettings settings;
    settings.LoadXml("properties/quest.xml");
    return CCompiler().Compile(settings.GetChildRef(bw::Identifier("Quest")));
}

CQuestData* CQuestData::Instance()
{
    static CQuestData* data = new CQuestData();
    return data;
}

CQuestData::~CQuestData()
{
    Free();
}

void CQuestData::Free()
{
    if (m_Compiled)
        delete[] m_Image;
    else if (m_Image)
        bw::core::CGamePack::GetInstance()->FreeFile(m_Image);
    m_Image = nullptr;
    m_Size = 0;
    m_Compiled = false;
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

bool HasMagic(const uint8_t* data, size_t size)
{
    return data && size >= 4 && ReadU32LE(data) == Magic;
}

const uint8_t* CopyImage(const uint8_t* data, size_t size)
{
    uint8_t* copy = new uint8_t[size ? size : 1];
    if (size)
        std::memcpy(copy, data, size);
    return copy;
}
} // namespace

void CQuestData::Load()
{
    Free();
    bw::core::CGamePack* pack = bw::core::CGamePack::GetInstance();
    uint32_t size = 0;
    const void* file = pack->LoadFile(kBindumpPath, &size);
    const bool refused = file != nullptr;
    if (file)
    {
        if (HasMagic(static_cast<const uint8_t*>(file), size))
        {
            m_Image = static_cast<const uint8_t*>(file);
            m_Size = size;
            m_Compiled = false;
            bw::core::LogReadFromCache(Files());
            return;
        }
        pack->FreeFile(file);
        ShowIncompatible();
    }
    // A refused cache gives way to the XML when there is one; without a
    // cache the image holds at least the magic.
    const bool xmlFound = pack->IsFileExist(kXmlPath);
    if (!refused || xmlFound)
    {
        const std::vector<uint8_t> image = CompileQuestImage();
        m_Image = CopyImage(image.data(), image.size());
        m_Size = static_cast<uint32_t>(image.size());
        m_Compiled = true;
    }
    bw::core::LogCompiled(Files(), refused, xmlFound);
}

const bw::core::TableFiles& CQuestData::Files()
{
    static const bw::core::TableFiles files{"quest", "quest", kBindumpPath, kXmlPath};
    return files;
}

void CQuestData::LoadFromMemory(const uint8_t* data, size_t size)
{
    Free();
    if (!HasMagic(data, size) || size > 0xFFFFFFFFu)
    {
        ShowIncompatible();
        return;
    }
    m_Image = CopyImage(data, size);
    m_Size = static_cast<uint32_t>(size);
    // Owned like a compiled image, so that it is freed the same way.
    m_Compiled = true;
}

CLevel* CQuestData::CreateLevel(const char* id) const
{
    if (!m_Image || !id)
        return nullptr;
    const CLevelReader reader(m_Image);
    for (size_t at = 4; at < m_Size;)
    {
        if (!Fits(at, LevelHeader, m_Size))
        {
            LogCorrupt("level", at);
            return nullptr;
        }
        const size_t size = ReadU32LE(m_Image + at + 104);
        if (size < LevelHeader || !Fits(at, size, m_Size))
        {
            LogCorrupt("level", at);
            return nullptr;
        }
        ObjectId recordId;
        if (recordId.ReadImage(m_Image + at) && recordId.CompareChars(id) == 0)
            return reader.Read(at, at + size);
        at += size;
    }
    return nullptr;
}

bool CQuestData::SaveBindump() const
{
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
