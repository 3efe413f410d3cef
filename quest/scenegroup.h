// A scene group: the alternative states of one thing in a scene (a door open
// and closed). A state is visible while its ObjectFlagHidden is clear;
// switching states may cross-fade them through the quest effects list.
#pragma once

#include "quest/sceneobject.h"

#include <initializer_list>
#include <vector>

namespace bw
{
namespace core
{
class CGroupTimer;
}
} // namespace bw

namespace qe
{
class CSceneGroup : public CBaseSceneObject
{
public:
    typedef std::vector<SceneObjectPtrT> ChildList;

    CSceneGroup() = default;
    // Shares the states; Clone copies them.
    CSceneGroup(const CSceneGroup& other) = default;
    // States that outlive the group forget it.
    ~CSceneGroup() override;

    int GetType() const override { return GroupType; }
    bool IsContains(const FloatVector&) override { return false; }
    // The average position of the visible states, else of all states.
    FloatVector GetPos() const override;
    void Update() override;
    void DrawTransformed(CRenderer* renderer) const override;
    void SetParentScene(CScene* scene) override;
    void Save(CXmlElement& parent, bool stateOnly) override;
    void Load(const CSettingsGroup* node, bool stateOnly) override;
    CBaseSceneObject* Clone() const override;

    // Behind after when it is a state, else first; the caller sets the
    // child's parent group.
    void InsertChild(const SceneObjectPtrT& child, const CBaseSceneObject* after);
    // Room for count children in all, for a loader that knows how many come.
    void ReserveChildren(size_t count) { m_Children.reserve(count); }
    // The first entry holding child; the child forgets this group.
    void RemoveChild(CBaseSceneObject& child);
    unsigned EnumChilds() const { return static_cast<unsigned>(m_Children.size()); }
    const ChildList& GetChilds() const { return m_Children; }
    bool FindState(const ObjectId& id) const { return GetStateById(id) != nullptr; }
    CBaseSceneObject* GetStateById(const ObjectId& id) const;
    bool IsCurrent(const ObjectId& id) const;
    const ObjectId& GetFirstVisibleState() const;
    // Shows the state of that id and hides the others, fading both over
    // duration ms of timer's group when duration is above 0.01.
    void SetCurrent(const ObjectId& id, bool hold, float duration, bw::core::CGroupTimer* timer);
    // The n-th state from 1, at once; any other number hides them all.
    void SetCurrentByNumber(int n);

private:
    ChildList m_Children;
};

// The states that the inventory and the cursor choose from: the first, the
// first not hidden, and the last of the ids "__inv" and "__cur"; null where
// there is none.
struct MarkedStates
{
    CBaseSceneObject* First = nullptr;
    CBaseSceneObject* FirstVisible = nullptr;
    CBaseSceneObject* Inventory = nullptr;
    CBaseSceneObject* Cursor = nullptr;
};
MarkedStates FindMarkedStates(const CSceneGroup& group);
// The first that is not null; null for none.
CBaseSceneObject* FirstChoice(std::initializer_list<CBaseSceneObject*> choices);
} // namespace qe
