// The quest's binary form over arbitrary bytes: every level record that the
// walk reaches is built into a level, written back and read again (the same
// level must come back, so that a record misread into a garbage object shows,
// not only a crash), then searched, updated, cloned and taken apart, so that
// any read outside the bytes, any hang on a size and any broken link between
// the nodes shows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/littleendian.h"
#include "core/messagebox.h"
#include "quest/area.h"
#include "quest/clipobject.h"
#include "quest/imageobject.h"
#include "quest/quest.h"
#include "quest/questdata.h"
#include "quest/scenegroup.h"
#include "tests/fuzz/fuzzsupport.h"

using namespace qe;

// The log goes to the run's own scratch folder.
BWFUZZ_SCRATCH_FOLDER_WITH_LOG("questimage")

namespace
{
// Everything of a level that the binary form holds, floats by their bits.
class CDump
{
public:
    std::string Of(const CLevel& level)
    {
        Id(level.GetId());
        for (int i = 0; i < CLevel::ScriptCount; ++i)
            Text(level.GetLuaScript(i));
        for (const ScenePtrT& scene : level.GetScenes())
        {
            Id(scene->GetId());
            Number(static_cast<uint32_t>(scene->GetFlags()));
            Vector(scene->GetSize());
            Vector(scene->GetOffset());
            Text(scene->GetScript());
            for (const SceneObjectPtrT& object : scene->GetObjects())
                Object(*object);
            m_Text += "areas ";
            for (const SceneObjectPtrT& area : scene->GetAreas())
                Object(*area);
        }
        return m_Text;
    }

private:
    void Number(uint32_t value) { m_Text += std::to_string(value) + " "; }
    void Float(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Number(bits);
    }
    void Vector(const FloatVector& v)
    {
        Float(v.X);
        Float(v.Y);
    }
    void Text(const std::string& text) { m_Text += std::to_string(text.size()) + ":" + text + " "; }
    void Id(const ObjectId& id) { Text(std::string(id.c_str(), id.Length())); }
    void Object(const CBaseSceneObject& object)
    {
        Id(object.GetId());
        Number(static_cast<uint32_t>(object.GetObjectFlags()));
        for (wchar_t c : object.GetHint())
            Number(static_cast<uint32_t>(c));
        for (int i = 0; i < CBaseSceneObject::ScriptCount; ++i)
            Text(object.GetLuaScript(i));
        if (const CImageObject* image = dynamic_cast<const CImageObject*>(&object))
            Picture("image", image->GetTextureId(), object, false);
        else if (const CClipObject* clip = dynamic_cast<const CClipObject*>(&object))
            Picture("clip", clip->GetClipId(), object, clip->IsUsingAlpha());
        else if (const CSceneGroup* group = dynamic_cast<const CSceneGroup*>(&object))
        {
            m_Text += "group ";
            for (const SceneObjectPtrT& state : group->GetChilds())
                Object(*state);
            m_Text += "end ";
        }
        else if (const CArea* area = dynamic_cast<const CArea*>(&object))
            for (const AreaPointPtrT& point : area->GetPoints())
                Vector(point->GetPos());
    }
    void Picture(const char* kind, const ObjectId& resource, const CBaseSceneObject& object, bool useAlpha)
    {
        m_Text += kind;
        m_Text += " ";
        Id(resource);
        const Color c = object.GetColor();
        for (int16_t channel : {c.Red, c.Green, c.Blue, c.Alpha})
            Number(static_cast<uint16_t>(channel));
        Vector(object.GetPos());
        Vector(object.GetSize());
        Float(object.GetAngle());
        Number(useAlpha);
    }

    std::string m_Text;
};

// Written back and read again, the level is the same.
void CheckRoundTrip(const CLevel& level)
{
    const std::vector<uint8_t> image = WriteQuestImage({&level});
    CQuestData again;
    again.LoadFromMemory(image.data(), image.size());
    boost::intrusive_ptr<CLevel> read(again.CreateLevel(level.GetId().c_str()));
    if (!read || CDump().Of(*read) != CDump().Of(level))
        __builtin_trap();
}

void CheckLinks(const CLevel& level)
{
    for (const ScenePtrT& scene : level.GetScenes())
    {
        if (scene->GetParentLevel() != &level)
            __builtin_trap();
        for (const SceneObjectPtrT& object : scene->GetChilds())
            if (object->GetParentScene() != scene.get())
                __builtin_trap();
    }
}

void Exercise(CLevel& level)
{
    CheckLinks(level);
    CheckRoundTrip(level);
    for (const ScenePtrT& scene : level.GetScenes())
    {
        scene->Update();
        scene->UpdateObjects();
        for (const SceneObjectPtrT& object : scene->GetChilds())
        {
            (void)scene->FindObjectById(object->GetId(), true, true);
            (void)object->IsContains(object->GetPos());
            (void)object->GetFullId();
        }
        for (const SceneObjectPtrT& area : scene->GetAreas())
            (void)area->IsContains(area->GetPos());
    }
    boost::intrusive_ptr<CLevel> copy(level.Clone());
    CheckLinks(*copy);
    if (level.GetScenes().empty())
        return;
    std::vector<ObjectId> ids;
    for (const SceneObjectPtrT& object : level.GetScenes().front()->GetObjects())
        ids.push_back(object->GetId());
    for (const ObjectId& id : ids)
        level.RemoveObject(id);
    CheckLinks(level);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    // No boxes.
    static const bool quiet = (bw::diag::message::Supress(true), true);
    (void)quiet;
    CQuestData quest;
    // A copy of exactly the input's size, so that reading one byte past it is caught.
    quest.LoadFromMemory(data, size);
    const uint8_t* image = quest.GetData();
    const size_t end = quest.GetSize();
    // A whole image (what the start takes as a cache) builds every level
    // with every scene its record counts.
    const bool whole = quest.IsWhole();
    for (size_t at = 4; image && at + questimage::LevelHeader <= end;)
    {
        ObjectId id;
        id.ReadImage(image + at);
        boost::intrusive_ptr<CLevel> level(quest.CreateLevel(id.c_str()));
        if (whole && (!level || (at == 4 && level->EnumScenes() != bw::core::ReadU32LE(image + at + 100))))
            __builtin_trap();
        if (level)
            Exercise(*level);
        const size_t record = bw::core::ReadU32LE(image + at + 104);
        if (record < questimage::LevelHeader)
            break;
        at += record;
    }
    return 0;
}
