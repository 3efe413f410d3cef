// The quest tree: a quest holds levels, a level holds scenes, a scene holds
// its scene objects (pictures, clips, groups) and its areas. Containers own
// their children through intrusive pointers; every back link is plain.
#pragma once

#include "quest/area.h"
#include "quest/scenegroup.h"
#include "quest/sceneobject.h"

#include <list>
#include <string>
#include <vector>

namespace qe
{
class CLevel;

class CScene : public CTreeNode
{
public:
    typedef std::list<SceneObjectPtrT> ObjectList;
    typedef std::vector<SceneObjectPtrT> ChildList;
    enum Flags
    {
        FlagMainScene = 1,
        FlagSceneInNewWindow = 2
    };

    CScene();
    CScene& operator=(const CScene&) = delete;
    // Objects that outlive the scene forget it.
    ~CScene() override;

    virtual void RemoveObject(CBaseSceneObject* object);
    virtual void InsertObject(const SceneObjectPtrT& object, const CBaseSceneObject* after);
    virtual void RemoveArea(CBaseSceneObject* area);
    virtual void InsertArea(const SceneObjectPtrT& area, const CBaseSceneObject* after);

    const ObjectId& GetId() const { return m_Id; }
    void SetId(const ObjectId& id) { m_Id = id; }
    const FloatVector& GetSize() const { return m_Size; }
    void SetSize(const FloatVector& size) { m_Size = size; }
    const FloatVector& GetOffset() const { return m_Offset; }
    void SetOffset(const FloatVector& offset) { m_Offset = offset; }
    std::string GetScript() const { return m_Script; }
    void SetScript(const std::string& script) { m_Script = script; }
    const ObjectId& GetGroupId() const { return m_GroupId; }
    void SetGroupId(const ObjectId& id) { m_GroupId = id; }
    CLevel* GetParentLevel() const { return m_ParentLevel; }
    void SetParentLevel(CLevel* level) { m_ParentLevel = level; }
    int GetFlags() const { return m_Flags; }
    void SetFlags(int flags) { m_Flags = flags; }
    void RaiseFlag(int flags) { RaiseBits(m_Flags, flags); }
    void ClearFlag(int flags) { ClearBits(m_Flags, flags); }
    bool ReadFlag(int flags) const { return (m_Flags & flags) != 0; }

    const ObjectList& GetObjects() const { return m_Objects; }
    unsigned EnumObjects() const { return static_cast<unsigned>(m_Objects.size()); }
    const ObjectList& GetAreas() const { return m_Areas; }
    unsigned EnumAreas() const { return static_cast<unsigned>(m_Areas.size()); }
    // Every plain object, groups replaced by their states, side by side in
    // memory for walks over all of them (the hit test under the mouse).
    const ChildList& GetChilds() const { return m_TotalChilds; }
    unsigned EnumChilds() const { return static_cast<unsigned>(m_TotalChilds.size()); }

    // The objects front to back (removed ones only when asked), states of
    // groups when asked, then the areas.
    CBaseSceneObject* FindObjectById(const ObjectId& id, bool searchGroups, bool includeRemoved) const;
    // The last object (or area) of that id.
    CBaseSceneObject* IsContentObject(const ObjectId& id) const;
    CBaseSceneObject* IsContentArea(const ObjectId& id) const;

    void UpdateTotalChildList();
    void Update();
    void UpdateObjects();
    void Draw(CRenderer* renderer) const;
    void DrawGame(CRenderer* renderer) const;
    void DrawInEditor(CRenderer* renderer) const;
    // A copy with copies of the objects and areas, linked to the copy.
    CScene* Clone() const;
    void RunSceneScript();

    void Load(const CSettingsGroup* node, bool stateOnly);
    void Save(CXmlElement& element, bool stateOnly);

private:
    // Clone's start: the fields, the lists still shared with other and the
    // back link still other's, all of which Clone replaces.
    CScene(const CScene& other) = default;
    // The level forgets its focused object when it leaves with object.
    void ForgetFocus(const CBaseSceneObject* object);
    // Every entry of object, its links to this scene undone first.
    void RemoveFrom(ObjectList& list, CBaseSceneObject* object);

    ObjectList m_Objects;
    ObjectList m_Areas;
    ChildList m_TotalChilds;
    ObjectId m_Id;
    FloatVector m_Size;
    FloatVector m_Offset;
    int m_Flags;
    std::string m_Script;
    ObjectId m_GroupId;
    CLevel* m_ParentLevel;
};

typedef boost::intrusive_ptr<CScene> ScenePtrT;

class CLevel : public CTreeNode
{
public:
    typedef std::list<ScenePtrT> SceneList;
    enum LevelScripts
    {
        ScriptLevel = 0,
        ScriptStart = 1,
        ScriptCount = 2
    };

    CLevel();
    // Shares the scenes; Clone copies them.
    CLevel(const CLevel& other) = default;
    // Empties the quest effects list first.
    ~CLevel() override;

    virtual void RemoveScene(CScene* scene);
    virtual void InsertScene(const ScenePtrT& scene, const CScene* after);

    void Load(const CSettingsGroup* node, bool stateOnly);
    void Save(CXmlElement& parent, bool stateOnly);

    const ObjectId& GetId() const { return m_Id; }
    void SetId(const ObjectId& id) { m_Id = id; }
    CScene* GetSceneById(const ObjectId& id) const;
    const SceneList& GetScenes() const { return m_Scenes; }
    unsigned EnumScenes() const { return static_cast<unsigned>(m_Scenes.size()); }
    void ClearObjectsList();
    // An unknown scene id shows the "Error" box and answers null.
    CBaseSceneObject* FindObjectById(const ObjectId& sceneId, const ObjectId& objectId, bool searchGroups,
                                     bool includeRemoved) const;
    // The last top-level object of that id over all scenes.
    void RemoveObject(const ObjectId& id);
    const std::string& GetLuaScript(int index) const;
    void SetLuaScript(const std::string& text, int index);
    void RunLevelScript();
    void RunStartLevelScript();

    CBaseSceneObject* GetFocusedObject() const { return m_FocusedObject.get(); }
    // The mouse moved onto obj (or off everything for null).
    void UpdateFocusedObject(CBaseSceneObject* obj);
    // obj's hint changed.
    void UpdateHint(CBaseSceneObject* obj);
    // Drops the focus when it is object, one of its states, or in scene;
    // the cursor hint is cleared and no hook runs.
    void ForgetFocus(const CBaseSceneObject* object, const CScene* scene);
    bool GetShowChildSceneAreas() const { return m_ShowChildSceneAreas; }
    void SetShowChildSceneAreas(bool show) { m_ShowChildSceneAreas = show; }
    void UpdateLinks();
    CLevel* Clone() const;

private:
    void SetHintFor(CBaseSceneObject* obj);

    SceneList m_Scenes;
    ObjectId m_Id;
    std::string m_Scripts[ScriptCount];
    // Held: an object focused from a script outside every scene lives while
    // it has the focus.
    SceneObjectPtrT m_FocusedObject;
    bool m_ShowChildSceneAreas;
};

typedef boost::intrusive_ptr<CLevel> LevelPtrT;

class CQuest : public CTreeNode
{
public:
    typedef std::list<LevelPtrT> LevelList;

    virtual void RemoveLevel(CLevel* level);
    virtual void InsertLevel(const LevelPtrT& level, const CLevel* after);

    // Replaces the levels by those of "properties/quest.xml".
    void Load();
    bool Save(const std::wstring& path);
    CLevel* GetLevelById(const ObjectId& id) const;
    const LevelList& GetLevels() const { return m_Levels; }
    unsigned EnumLevels() const { return static_cast<unsigned>(m_Levels.size()); }

private:
    LevelList m_Levels;
};

std::wstring GetQuestEngineVersion();
} // namespace qe
