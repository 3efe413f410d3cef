/*
 * Builds, edits, draws and saves the tree of levels, scenes and objects that makes up a quest.
 * Parents hold their children in lists of counted references; scenes and objects also link back to
 * their parent, and those links are undone before the child is let go. A scene keeps a second,
 * flat list with groups replaced by their states; inserting or removing an object does not refresh
 * it, so UpdateTotalChildList has to follow. The level tracks the focused object and runs Lua
 * hooks and cursor hints as the focus moves.
 */
#include "quest/quest.h"

#include "core/log.h"
#include "core/messagebox.h"
#include "core/settings.h"
#include "core/textconvert.h"
#include "core/xmlwriter.h"
#include "graphics/renderer.h"
#include "quest/childlist.h"
#include "quest/cursor.h"
#include "quest/effects.h"
#include "quest/questxml.h"
#include "quest/scripthooks.h"
#include "script/callluafunction.h"
#include "script/lua.h"

#include <algorithm>
#include <cstring>

namespace qe
{
namespace
{
// Every entry holding child. Callers undo the links first: the last entry
// may hold the last reference.
template <class List, class Child> void RemoveAll(List& list, const Child* child)
{
    // Compares addresses only and never looks into child, so it does not matter if child is freed
    // halfway through.
    list.remove_if([child](const typename List::value_type& c) { return c.get() == child; });
}

template <class List> typename List::value_type::element_type* FindById(const List& list, const ObjectId& id)
{
    // The first match wins. Entries are used without a null test, which is why the insert methods
    // refuse empty holders.
    for (const auto& item : list)
        if (item->GetId() == id)
            return item.get();
    return nullptr;
}

CBaseSceneObject* FindLastById(const CScene::ObjectList& list, const ObjectId& id)
{
    // With duplicate ids this gives the entry nearest the end, where FindById gives the one
    // nearest the front.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->GetId() == id)
            return it->get();
    return nullptr;
}

// The object leaves scene: its links to it go.
void Detach(CBaseSceneObject* object, const CScene* scene)
{
    // An object that has since been given to another scene keeps its newer link.
    if (object->GetParentScene() == scene)
        object->SetParentScene(nullptr);
}

bool IsTag(const CSettingsGroup* node, const char* tag)
{
    return std::strcmp(node->GetId().c_str(), tag) == 0;
}

// Defines the hook in "qe_level" and calls it by its dotted name.
template <class... A>
void RunHook(const char* name, const char* parameters, const std::string& text, const A&... args)
{
    // An empty script means no hook: nothing is defined or called. Otherwise the text is defined
    // again on each run, so a changed script counts from the next call.
    if (text.empty())
        return;
    bw::lua::CLua* lua = GetLevelLua();
    if (!lua || !DefineScriptFunction(*lua, name, parameters, text))
        return;
    lua->CallLuaFunction<void>(name, args...);
}

const std::string& EmptyText()
{
    // Static because GetLuaScript returns a reference, which must outlive the call.
    static const std::string empty;
    return empty;
}
} // namespace

// ---- CScene

CScene::CScene() : m_Flags(0), m_ParentLevel(nullptr) {}

CScene::~CScene()
{
    // Others may still hold these objects after the scene is gone; a link left in place would then
    // point at freed memory.
    for (ObjectList* list : {&m_Objects, &m_Areas})
        for (const SceneObjectPtrT& object : *list)
            Detach(object.get(), this);
}

void CScene::ForgetFocus(const CBaseSceneObject* object)
{
    // A scene outside any level has no focus to drop.
    if (m_ParentLevel)
        m_ParentLevel->ForgetFocus(object, nullptr);
}

bool RefusedAsEmpty(const void* child, const char* operation)
{
    // True tells the caller to return before it touches the null pointer.
    if (child)
        return false;
    bw::diag::CLog::GetInstance()->Write("quest", bw::diag::LogWarning, "%s: an empty holder is not added",
                                         operation);
    return true;
}

void CScene::InsertObject(const SceneObjectPtrT& object, const CBaseSceneObject* after)
{
    if (RefusedAsEmpty(object.get(), "CScene::InsertObject"))
        return;
    // The object is not taken out of a scene it was in before; only the link moves here. That
    // scene can still drop its entry later, as Detach leaves a foreign link alone.
    object->SetParentScene(this);
    InsertBehind(m_Objects, object, after);
}

void CScene::RemoveFrom(ObjectList& list, CBaseSceneObject* object)
{
    // An object that is not in this list keeps its focus and its link.
    if (!ContainsEntry(list, object))
        return;
    ForgetFocus(object);
    Detach(object, this);
    RemoveAll(list, object);
}

void CScene::RemoveObject(CBaseSceneObject* object)
{
    RemoveFrom(m_Objects, object);
}

void CScene::InsertArea(const SceneObjectPtrT& area, const CBaseSceneObject* after)
{
    if (RefusedAsEmpty(area.get(), "CScene::InsertArea"))
        return;
    area->SetParentScene(this);
    InsertBehind(m_Areas, area, after);
}

void CScene::RemoveArea(CBaseSceneObject* area)
{
    RemoveFrom(m_Areas, area);
}

CBaseSceneObject* CScene::FindObjectById(const ObjectId& id, bool searchGroups, bool includeRemoved) const
{
    for (const SceneObjectPtrT& object : m_Objects)
    {
        // Skips a removed group together with its states.
        if (!includeRemoved && object->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved))
            continue;
        if (object->GetId() == id)
            return object.get();
        if (!searchGroups || object->GetType() != CBaseSceneObject::GroupType)
            continue;
        // States are searched in list order along with the objects, so a state of an early group
        // wins over a later object of the same id.
        if (CBaseSceneObject* state = static_cast<const CSceneGroup*>(object.get())->GetStateById(id))
            return state;
    }
    // Areas come last, and their removed flag is not looked at.
    return FindById(m_Areas, id);
}

CBaseSceneObject* CScene::IsContentObject(const ObjectId& id) const
{
    // Returns the object itself, not a bool. States inside groups are not searched, and removed
    // objects count.
    return FindLastById(m_Objects, id);
}

CBaseSceneObject* CScene::IsContentArea(const ObjectId& id) const
{
    return FindLastById(m_Areas, id);
}

void CScene::UpdateTotalChildList()
{
    // Rebuilt from nothing: objects A, G with states s1 and s2, and B give A, s1, s2, B. Other
    // types are left out.
    m_TotalChilds.clear();
    for (const SceneObjectPtrT& object : m_Objects)
    {
        const int type = object->GetType();
        if (type == CBaseSceneObject::ObjectType)
            m_TotalChilds.push_back(object);
        else if (type == CBaseSceneObject::GroupType)
        {
            const CSceneGroup::ChildList& states = static_cast<const CSceneGroup*>(object.get())->GetChilds();
            m_TotalChilds.insert(m_TotalChilds.end(), states.begin(), states.end());
        }
    }
}

void CScene::Update()
{
    // Steps every state of every group, current or not, and does not check the removed flag.
    // UpdateObjects below steps the top-level entries instead and skips removed ones.
    for (auto it = m_TotalChilds.rbegin(); it != m_TotalChilds.rend(); ++it)
        (*it)->Update();
}

void CScene::UpdateObjects()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (!(*it)->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved))
            (*it)->Update();
}

void CScene::DrawGame(CRenderer* renderer) const
{
    renderer->PushState();
    // Walks from the back, so the first entry is drawn last and ends on top. An object inserted
    // behind another therefore appears beneath it.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if ((*it)->IsDrawnInGame())
            (*it)->DrawGame(renderer);
    // Drawn after the objects, so areas lie over them.
    if (m_ParentLevel && m_ParentLevel->GetShowChildSceneAreas())
        for (auto it = m_Areas.rbegin(); it != m_Areas.rend(); ++it)
            (*it)->Draw(renderer);
    renderer->PopState();
}

void CScene::Draw(CRenderer* renderer) const
{
    renderer->PushState();
    // Uses the flat list, so the editor draws all states of a group, not just its current one.
    for (auto it = m_TotalChilds.rbegin(); it != m_TotalChilds.rend(); ++it)
        (*it)->DoDrawForEditor(renderer);
    renderer->PopState();
}

void CScene::DrawInEditor(CRenderer* renderer) const
{
    renderer->PushState();
    // Applies to the frame, the objects and the areas alike, until the final PopState.
    renderer->ApplyMatrix(bw::misc::MatrixTranslation(m_Offset.X, m_Offset.Y));
    const Color white;
    const float w = m_Size.X, h = m_Size.Y;
    renderer->RenderLine(FloatVector(0, 0), FloatVector(w, 0), white);
    renderer->RenderLine(FloatVector(0, 0), FloatVector(0, h), white);
    renderer->RenderLine(FloatVector(w, 0), FloatVector(w, h), white);
    renderer->RenderLine(FloatVector(0, h), FloatVector(w, h), white);
    Draw(renderer);
    for (auto it = m_Areas.rbegin(); it != m_Areas.rend(); ++it)
    {
        // Each area gets its own saved state, so the shift by its position does not add up from
        // one area to the next.
        renderer->PushState();
        const FloatVector pos = (*it)->GetPos();
        renderer->ApplyMatrix(bw::misc::MatrixTranslation(-pos.X, -pos.Y));
        (*it)->DoDrawForEditor(renderer);
        renderer->PopState();
    }
    renderer->PopState();
}

CScene* CScene::Clone() const
{
    CScene* copy = new CScene(*this);
    // The copied lists still refer to the original's objects. They are emptied and filled with
    // clones, so that the two scenes share none.
    copy->m_Areas.clear();
    copy->m_Objects.clear();
    copy->m_TotalChilds.clear();
    for (const SceneObjectPtrT& area : m_Areas)
        if (SceneObjectPtrT clone{area->Clone()})
        {
            // Linked to the copy before it is listed, so the clone does not go on naming the
            // original scene.
            clone->SetParentScene(copy);
            copy->m_Areas.push_back(clone);
        }
    for (const SceneObjectPtrT& object : m_Objects)
        if (SceneObjectPtrT clone{object->Clone()})
        {
            clone->SetParentScene(copy);
            copy->m_Objects.push_back(clone);
        }
    // Needed because the flat list has to refer to the clones made above.
    copy->UpdateTotalChildList();
    return copy;
}

void CScene::RunSceneScript()
{
    // The script receives this scene under the name _current_scene.
    RunHook("quest.on_show_scene", "_current_scene", m_Script, this);
}

void CScene::Load(const CSettingsGroup* node, bool stateOnly)
{
    if (!node)
        return;
    m_Id = xml::Id(node, "id");
    if (!stateOnly)
    {
        // The present values are passed along as fallbacks. Children below are appended to what
        // the scene already holds, as nothing here empties the lists.
        m_Flags = xml::Int(node, "flags", m_Flags);
        m_Script = xml::Ansi(node, "script");
        m_Size = xml::Vector(node, "size", m_Size);
        m_Offset = xml::Vector(node, "offset", m_Offset);
        m_GroupId = xml::Id(node, "group_id");
    }
    if (const CSettingsGroup* objects = node->GetChildRef(bw::Identifier("objects")))
        for (const CSettingsGroup* child = objects->GetFirstChildRef(); child;
             child = child->GetNextSiblingRef())
            if (SceneObjectPtrT object{xml::CreateObject(child, stateOnly)})
            {
                object->SetParentScene(this);
                m_Objects.push_back(object);
            }
    if (const CSettingsGroup* areas = node->GetChildRef(bw::Identifier("areas")))
        for (const CSettingsGroup* child = areas->GetFirstChildRef(); child;
             child = child->GetNextSiblingRef())
            if (IsTag(child, "area"))
            {
                // Areas are of one class, so only the tag is checked; for objects CreateObject
                // picks the class, and a null result is skipped.
                SceneObjectPtrT area(new CArea());
                area->Load(child, stateOnly);
                area->SetParentScene(this);
                m_Areas.push_back(area);
            }
    // The flat list is built once both loops are done; a state-only load does not touch it.
    if (!stateOnly)
        UpdateTotalChildList();
}

void CScene::Save(CXmlElement& element, bool stateOnly)
{
    xml::Attr(element, "id", m_Id.c_str());
    if (!stateOnly)
    {
        element.Attr("size", bw::misc::XmlFormatVector(m_Size));
        element.Attr("offset", bw::misc::XmlFormatVector(m_Offset));
        element.Attr("flags", bw::misc::XmlFormatInt(m_Flags));
        element.Attr("script", bw::misc::EscapeXmlAnsi(m_Script).c_str());
        xml::Attr(element, "group_id", m_GroupId.c_str());
    }
    CXmlElement objects(element, "objects");
    for (const SceneObjectPtrT& object : m_Objects)
        object->Save(objects, stateOnly);
    // Flushed by hand, because both elements live until the function returns and would be
    // destroyed in reverse order, areas first.
    objects.Flush();
    CXmlElement areas(element, "areas");
    for (const SceneObjectPtrT& area : m_Areas)
        area->Save(areas, stateOnly);
    areas.Flush();
}

// ---- CLevel

CLevel::CLevel() : m_FocusedObject(nullptr), m_ShowChildSceneAreas(true) {}

CLevel::~CLevel()
{
    // The effects list is global and its effects hold references to scene objects. This empties it
    // entirely, whichever level the effects were started for.
    CEffectsList::Instance()->Clear();
    for (const ScenePtrT& scene : m_Scenes)
        if (scene->GetParentLevel() == this)
            scene->SetParentLevel(nullptr);
}

void CLevel::InsertScene(const ScenePtrT& scene, const CScene* after)
{
    if (RefusedAsEmpty(scene.get(), "CLevel::InsertScene"))
        return;
    scene->SetParentLevel(this);
    InsertBehind(m_Scenes, scene, after);
}

void CLevel::RemoveScene(CScene* scene)
{
    if (!ContainsEntry(m_Scenes, scene))
        return;
    // Goes first, because it compares the focused object's parent scene with this one, and the
    // scene may be freed by the removal below.
    ForgetFocus(nullptr, scene);
    if (scene->GetParentLevel() == this)
        scene->SetParentLevel(nullptr);
    RemoveAll(m_Scenes, scene);
}

void CLevel::ClearObjectsList()
{
    // Handing in the focused object itself makes the test there match, so focus and hint go
    // whichever scene it is in.
    ForgetFocus(m_FocusedObject.get(), nullptr);
    for (const ScenePtrT& scene : m_Scenes)
        if (scene->GetParentLevel() == this)
            scene->SetParentLevel(nullptr);
    m_Scenes.clear();
}

CScene* CLevel::GetSceneById(const ObjectId& id) const
{
    return FindById(m_Scenes, id);
}

CBaseSceneObject* CLevel::FindObjectById(const ObjectId& sceneId, const ObjectId& objectId, bool searchGroups,
                                         bool includeRemoved) const
{
    if (const CScene* scene = GetSceneById(sceneId))
        return scene->FindObjectById(objectId, searchGroups, includeRemoved);
    // A missing scene brings up a message box; a missing object in a scene that exists just gives
    // null.
    bw::diag::message::ShowFormatted("Error", "Scene \"%s\" not found on level", sceneId.c_str());
    return nullptr;
}

void CLevel::RemoveObject(const ObjectId& id)
{
    CScene* foundScene = nullptr;
    CBaseSceneObject* found = nullptr;
    // Neither loop stops at a match, so of several objects with this id the last one in the last
    // scene is removed. Only top-level objects are compared, not group states or areas.
    for (const ScenePtrT& scene : m_Scenes)
        for (const SceneObjectPtrT& object : scene->GetObjects())
            if (object->GetId() == id)
            {
                foundScene = scene.get();
                found = object.get();
            }
    if (!found)
        return;
    ForgetFocus(found, nullptr);
    foundScene->RemoveObject(found);
    // The flat list still names the object until it is rebuilt. From here on found may already be
    // freed and must not be used.
    foundScene->UpdateTotalChildList();
}

void CLevel::ForgetFocus(const CBaseSceneObject* object, const CScene* scene)
{
    CBaseSceneObject* focused = m_FocusedObject.get();
    if (!focused)
        return;
    // Either argument may be null, and the tests for it matter: a null object would otherwise
    // equal the missing parent group of an ungrouped object and drop the focus wrongly. Passing a
    // group drops the focus of any of its states.
    const bool leaves = (object && (focused == object || focused->GetParentGroup() == object)) ||
                        (scene && focused->GetParentScene() == scene);
    if (!leaves)
        return;
    // No mouse-leave script runs here, unlike in UpdateFocusedObject.
    m_FocusedObject = nullptr;
    CCursor::Instance()->SetHintText(std::wstring());
}

const std::string& CLevel::GetLuaScript(int index) const
{
    return index >= 0 && index < ScriptCount ? m_Scripts[index] : EmptyText();
}

void CLevel::SetLuaScript(const std::string& text, int index)
{
    // An index out of range is ignored; reading one gives an empty text.
    if (index >= 0 && index < ScriptCount)
        m_Scripts[index] = text;
}

void CLevel::RunLevelScript()
{
    RunHook("quest.runlevelscript", "", m_Scripts[ScriptLevel]);
}

void CLevel::RunStartLevelScript()
{
    RunHook("quest.on_box_take", "", m_Scripts[ScriptStart]);
}

void CLevel::SetHintFor(CBaseSceneObject* obj)
{
    std::wstring hint;
    if (obj)
    {
        hint = obj->GetHint();
        // The object's own hint wins; a state without one shows its group's. For a null obj the
        // text stays empty, which clears the hint.
        if (hint.empty() && obj->GetParentGroup())
            hint = obj->GetParentGroup()->GetHint();
    }
    CCursor::Instance()->SetHintText(hint);
}

void CLevel::UpdateFocusedObject(CBaseSceneObject* obj)
{
    if (obj == m_FocusedObject)
        return;
    // A counted reference, as the leave script may remove the object from its scene while it is
    // still needed below.
    const SceneObjectPtrT previous = m_FocusedObject;
    if (previous)
        RunMouseLeaveScript(previous.get());
    // Set between the two scripts: the leave script still finds the old focus, the enter script
    // already the new one.
    m_FocusedObject = obj;
    bw::lua::CLua* lua = GetLevelLua();
    if (obj)
    {
        RunMouseEnterScript(obj);
        // The cursor is given the group's full id for a state, so all states of a group go by one
        // name.
        const CBaseSceneObject* named = obj->GetParentGroup() ? obj->GetParentGroup() : obj;
        if (lua)
            lua->CallLuaFunction<void>("cursor_lua_widget.SetGameCursor", named->GetFullId());
    }
    else if (previous && lua)
        lua->CallLuaFunction<void>("cursor_lua_widget.DropGameCursor");
    // The hooks may have moved the focus on.
    if (m_FocusedObject == obj)
        SetHintFor(obj);
}

void CLevel::UpdateHint(CBaseSceneObject* obj)
{
    // The null test is needed: with no focus, a null obj would compare equal and wipe the current
    // hint.
    if (obj && obj == m_FocusedObject)
        SetHintFor(obj);
}

void CLevel::UpdateLinks()
{
    for (const ScenePtrT& scene : m_Scenes)
        scene->SetParentLevel(this);
}

CLevel* CLevel::Clone() const
{
    CLevel* copy = new CLevel(*this);
    // The copy starts out sharing the original's scenes and focus; both are dropped before the
    // clones go in.
    copy->m_Scenes.clear();
    copy->m_FocusedObject = nullptr;
    for (const ScenePtrT& scene : m_Scenes)
    {
        ScenePtrT clone(scene->Clone());
        // CScene::Clone copies the link to the original level, so it is set anew here.
        clone->SetParentLevel(copy);
        copy->m_Scenes.push_back(clone);
    }
    return copy;
}

void CLevel::Load(const CSettingsGroup* node, bool stateOnly)
{
    if (!node)
        return;
    m_Id = xml::Id(node, "id");
    if (!stateOnly)
    {
        // s1 and s2 are the names that Save writes; the two must change together.
        m_Scripts[ScriptLevel] = xml::Ansi(node, "s1");
        m_Scripts[ScriptStart] = xml::Ansi(node, "s2");
    }
    // Scenes are added to those already there, in file order, which Save keeps.
    for (const CSettingsGroup* child = node->GetFirstChildRef(); child; child = child->GetNextSiblingRef())
        if (IsTag(child, "scene"))
        {
            ScenePtrT scene(new CScene());
            scene->Load(child, stateOnly);
            scene->SetParentLevel(this);
            m_Scenes.push_back(scene);
        }
}

void CLevel::Save(CXmlElement& parent, bool stateOnly)
{
    CXmlElement element(parent, "level");
    xml::Attr(element, "id", m_Id.c_str());
    // A state-only save leaves the scripts out, just as a state-only load does not read them.
    if (!stateOnly)
    {
        element.Attr("s1", bw::misc::EscapeXmlAnsi(m_Scripts[ScriptLevel]).c_str());
        element.Attr("s2", bw::misc::EscapeXmlAnsi(m_Scripts[ScriptStart]).c_str());
    }
    for (const ScenePtrT& scene : m_Scenes)
    {
        CXmlElement child(element, "scene");
        scene->Save(child, stateOnly);
        child.Flush();
    }
    element.Flush();
}

// ---- CQuest

void CQuest::InsertLevel(const LevelPtrT& level, const CLevel* after)
{
    if (RefusedAsEmpty(level.get(), "CQuest::InsertLevel"))
        return;
    InsertBehind(m_Levels, level, after);
}

void CQuest::RemoveLevel(CLevel* level)
{
    // Neither a back link nor a focus needs undoing here, and a level that is not in the list
    // changes nothing.
    RemoveAll(m_Levels, level);
}

CLevel* CQuest::GetLevelById(const ObjectId& id) const
{
    return FindById(m_Levels, id);
}

void CQuest::Load()
{
    bw::diag::CLog::GetInstance()->Write("app", bw::diag::LogTrace, "CQuest::Load()");
    // The old levels go before the file is read, so without a "Quest" root the quest ends up
    // empty.
    m_Levels.clear();
    bw::core::CSettings settings;
    settings.LoadXml("properties/quest.xml");
    if (const CSettingsGroup* root = settings.GetChildRef(bw::Identifier("Quest")))
        for (const CSettingsGroup* child = root->GetFirstChildRef(); child;
             child = child->GetNextSiblingRef())
            if (IsTag(child, "level"))
            {
                LevelPtrT level(new CLevel());
                level->Load(child, false);
                m_Levels.push_back(level);
            }
    bw::diag::CLog::GetInstance()->Write("app", bw::diag::LogTrace, "done");
}

bool CQuest::Save(const std::wstring& path)
{
    bw::misc::CXmlWriter writer(true);
    CXmlElement root(writer, "Quest");
    for (const LevelPtrT& level : m_Levels)
        level->Save(root, false);
    // root is still in scope when the file is written, so its destructor would come too late to
    // finish the document.
    root.Flush();
    return writer.SaveToFile(path.c_str());
}

std::wstring GetQuestEngineVersion()
{
    return L"Brimwell Framework Quest Engine 1.0.0:10001 (branches)";
}
} // namespace qe
