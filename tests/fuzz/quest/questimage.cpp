// The quest's binary form over arbitrary bytes: every level record that the
// walk reaches is built into a level, which is then searched, updated,
// cloned and taken apart, so that any read outside the bytes, any hang on a
// size and any broken link between the nodes shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/littleendian.h"
#include "core/messagebox.h"
#include "quest/quest.h"
#include "quest/questdata.h"
#include "tests/fuzz/fuzzsupport.h"

using namespace qe;

// The log goes to the run's own scratch folder.
BWFUZZ_SCRATCH_FOLDER_WITH_LOG("questimage")

namespace
{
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
    // No boxes.
    static const bool quiet = (bw::diag::message::Supress(true), true);
    (void)quiet;
    CQuestData quest;
    // A copy of exactly the input's size, so that reading one byte past it is caught.
    quest.LoadFromMemory(data, size);
    const uint8_t* image = quest.GetData();
    const size_t end = quest.GetSize();
    for (size_t at = 4; image && at + questimage::LevelHeader <= end;)
    {
        ObjectId id;
        id.ReadImage(image + at);
        boost::intrusive_ptr<CLevel> level(quest.CreateLevel(id.c_str()));
        if (level)
            Exercise(*level);
        const size_t record = bw::core::ReadU32LE(image + at + 104);
        if (record < questimage::LevelHeader)
            break;
        at += record;
    }
    return 0;
}
