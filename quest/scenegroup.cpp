/*
 * Implements a scene object that holds a list of states and shows them by clearing or raising
 * their hidden flags. The list order is also the depth order: updating and drawing run from the
 * back, so the first state ends up on top. States are shared pointers, while their link back to
 * the group is a plain pointer; Load and Clone set it, RemoveChild and the destructor clear it.
 * SetCurrent can add fades to a switch, but the flags themselves change at once.
 */
#include "quest/scenegroup.h"

#include "core/settings.h"
#include "core/xmlwriter.h"
#include "quest/childlist.h"
#include "quest/effects.h"
#include "quest/quest.h"
#include "quest/questxml.h"

#include <algorithm>
#include <cstring>

namespace qe
{
namespace
{
bool IsVisible(const CBaseSceneObject& state)
{
    return !state.ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden);
}
} // namespace

// A state may outlive the group if someone else holds its pointer, and would then point at a dead
// parent. The comparison spares a state that belongs to another group by now.
CSceneGroup::~CSceneGroup()
{
    for (const SceneObjectPtrT& child : m_Children)
        if (child->GetParentGroup() == this)
            child->SetParentGroup(nullptr);
}

// The mean position of the visible states, or of all states when none is visible. With visible
// states at (0, 0) and (10, 20) and a hidden one at (50, 50) the result is (5, 10). The empty
// check avoids a division by zero.
FloatVector CSceneGroup::GetPos() const
{
    FloatVector all, visible;
    int visibleCount = 0;
    for (const SceneObjectPtrT& child : m_Children)
    {
        const FloatVector p = child->GetPos();
        all = all + p;
        if (IsVisible(*child))
        {
            visible = visible + p;
            ++visibleCount;
        }
    }
    if (visibleCount)
        return visible / float(visibleCount);
    return m_Children.empty() ? FloatVector() : all / float(m_Children.size());
}

void CSceneGroup::Update()
{
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it)
        (*it)->Update();
}

void CSceneGroup::DrawTransformed(CRenderer* renderer) const
{
    // SetCurrent hides a state at once even when it starts a fade for it, so the flag alone cannot
    // decide; a hidden state with a transparency above -1 is still drawn.
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it)
        if (IsVisible(**it) || (*it)->GetTransparency() > -1)
            (*it)->DrawGame(renderer);
}

// xml::CreateObject loads a group before its scene can be set, so the states loaded with it get
// their scene through this call.
void CSceneGroup::SetParentScene(CScene* scene)
{
    CBaseSceneObject::SetParentScene(scene);
    for (const SceneObjectPtrT& child : m_Children)
        child->SetParentScene(scene);
}

CBaseSceneObject* CSceneGroup::Clone() const
{
    CSceneGroup* copy = new CSceneGroup(*this);
    // The copy constructor has copied the pointers, so both groups would share the same states
    // without this; the loop then fills in clones in the same order.
    copy->m_Children.clear();
    for (const SceneObjectPtrT& child : m_Children)
    {
        SceneObjectPtrT state(child->Clone());
        if (!state)
            continue;
        state->SetParentGroup(copy);
        copy->m_Children.push_back(state);
    }
    return copy;
}

void CSceneGroup::InsertChild(const SceneObjectPtrT& child, const CBaseSceneObject* after)
{
    if (RefusedAsEmpty(child.get(), "CSceneGroup::InsertChild"))
        return;
    InsertBehind(m_Children, child, after);
}

void CSceneGroup::RemoveChild(CBaseSceneObject& child)
{
    auto at = FindEntry(m_Children, &child);
    if (at == m_Children.end())
        return;
    // The erase may drop the last reference in the list, and child is still used below; this copy
    // keeps it alive until the end.
    SceneObjectPtrT keep = *at;
    m_Children.erase(at);
    if (CScene* scene = GetParentScene())
        if (CLevel* level = scene->GetParentLevel())
            level->ForgetFocus(&child, nullptr);
    if (child.GetParentGroup() == this)
        child.SetParentGroup(nullptr);
}

// With duplicate ids the first state wins, hidden or not, while IsCurrent goes on to look for a
// visible one. The group keeps ownership of the result.
CBaseSceneObject* CSceneGroup::GetStateById(const ObjectId& id) const
{
    for (const SceneObjectPtrT& child : m_Children)
        if (child->GetId() == id)
            return child.get();
    return nullptr;
}

bool CSceneGroup::IsCurrent(const ObjectId& id) const
{
    for (const SceneObjectPtrT& child : m_Children)
        if (child->GetId() == id && IsVisible(*child))
            return true;
    return false;
}

const ObjectId& CSceneGroup::GetFirstVisibleState() const
{
    // Static, so that the returned reference stays valid when no state is visible.
    static const ObjectId none;
    for (const SceneObjectPtrT& child : m_Children)
        if (IsVisible(*child))
            return child->GetId();
    return none;
}

// Shows every state with this id and hides the rest; an id that no state has hides them all.
void CSceneGroup::SetCurrent(const ObjectId& id, bool hold, float duration, bw::core::CGroupTimer* timer)
{
    // A duration of 0.01f does not fade, as its value is slightly below the double 0.01.
    const bool fade = static_cast<double>(duration) > 0.01;
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it)
    {
        CBaseSceneObject& state = **it;
        // Read before the flag changes below, as it decides on the fade. With A shown and B
        // hidden, choosing B fades B in and A out; a state that keeps its visibility gets no
        // effect.
        const bool wasHidden = state.ReadObjectFlag(ObjectFlagHidden);
        const bool chosen = state.GetId() == id;
        // The chosen state fades in when it was hidden, the others out when
        // they were shown; only the first effect of a call gets hold.
        if (fade && chosen == wasHidden)
        {
            CEffectsList::Instance()->AddEffect(new CAlphaEffect(*it, chosen, hold, duration, timer));
            hold = false;
        }
        if (chosen)
            state.ClearObjectFlag(ObjectFlagHidden);
        else
            state.RaiseObjectFlag(ObjectFlagHidden);
    }
}

// Counts from 1 and switches without effects: 2 shows m_Children[1], while 0 or a number beyond
// the list hides every state.
void CSceneGroup::SetCurrentByNumber(int n)
{
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (int(i) + 1 == n)
            m_Children[i]->ClearObjectFlag(ObjectFlagHidden);
        else
            m_Children[i]->RaiseObjectFlag(ObjectFlagHidden);
    }
}

void CSceneGroup::Save(CXmlElement& parent, bool stateOnly)
{
    CXmlElement element(parent, "group");
    SaveBase(element, stateOnly);
    for (const SceneObjectPtrT& child : m_Children)
        child->Save(element, stateOnly);
    element.Flush();
}

void CSceneGroup::Load(const CSettingsGroup* node, bool stateOnly)
{
    if (!node)
        return;
    CBaseSceneObject::Load(node, stateOnly);
    for (const CSettingsGroup* child = node->GetFirstChildRef(); child; child = child->GetNextSiblingRef())
    {
        if (!xml::IsStateElement(node, child))
            continue;
        SceneObjectPtrT state(xml::CreateObject(child, stateOnly));
        if (!state)
            continue;
        state->SetParentGroup(this);
        state->SetParentScene(GetParentScene());
        m_Children.push_back(state);
    }
}

// One state can fill several fields. First and FirstVisible keep the earliest match, whereas
// Cursor and Inventory take the last state with their id. Fields without a match are left as
// MarkedStates starts them.
MarkedStates FindMarkedStates(const CSceneGroup& group)
{
    MarkedStates states;
    for (const SceneObjectPtrT& child : group.GetChilds())
    {
        if (!states.First)
            states.First = child.get();
        if (!states.FirstVisible && !child->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden))
            states.FirstVisible = child.get();
        if (child->GetId().CompareChars("__cur") == 0)
            states.Cursor = child.get();
        if (child->GetId().CompareChars("__inv") == 0)
            states.Inventory = child.get();
    }
    return states;
}

// The order of the arguments is the priority; null entries are passed over, and null comes back if
// nothing else is there.
CBaseSceneObject* FirstChoice(std::initializer_list<CBaseSceneObject*> choices)
{
    for (CBaseSceneObject* choice : choices)
        if (choice)
            return choice;
    return nullptr;
}
} // namespace qe
