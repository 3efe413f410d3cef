// The script namespace qe: the quest tree, scene objects, groups and areas,
// the game cursor, the quest effects, the thread manager, the quest data and
// the free functions of the quest scripts.
#include "bindings/bindquest.h"
#include "bindings/holders.h"
#include "bindings/questparts.h"
#include "bindings/scriptformat.h"
#include "bindings/xmlelementtraits.h"

#include "anim/clip.h"
#include "anim/clipobject.h"
#include "core/fsutils.h"
#include "core/genericiterator.h"
#include "core/settings.h"
#include "core/timemanager.h"
#include "core/xmlwriter.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/window.h"
#include "quest/area.h"
#include "quest/childlist.h"
#include "quest/clipfunctions.h"
#include "quest/clipobject.h"
#include "quest/cursor.h"
#include "quest/effects.h"
#include "quest/imageobject.h"
#include "quest/objectsbox.h"
#include "quest/quest.h"
#include "quest/questdata.h"
#include "quest/scenegroup.h"
#include "quest/threadmanager.h"
#include "quest/treeselection.h"
#include "script/callluafunction.h"
#include "script/lua.h"
#include "script/raderero.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

// The values scripts may give for the quest's enumeration parameters: any
// set of a flag enumeration's bits, one of the enumerators otherwise.
namespace raderero
{
// The short name serves the three specialisations below that belong to scene objects; the one for
// scenes spells out its own type.
typedef qe::CBaseSceneObject SceneObject;
// The upper end is the value with all four editor flags set, so a sum of any of them lies between
// zero and that value. A flag added to the enumeration must be or-ed in here too, or a combination
// with a higher bit falls outside the range. These bounds belong to RaiseFlag, ReadFlag and
// ClearFlag, which take the enumeration as their parameter.
template <>
struct EnumValues<SceneObject::Flags>
    : EnumRange<0, SceneObject::FlagSelected | SceneObject::FlagNoDrag | SceneObject::FlagInvisible |
                       SceneObject::FlagExpanded>
{
};
// A separate flag word from the editor flags above, used by RaiseObjectFlag, ClearObjectFlag and
// ReadObjectFlag. ObjectCanAlwaysTake is a bit of this word as well, although its name lacks the
// ObjectFlag prefix, so it has to be part of the or-ed limit.
template <>
struct EnumValues<SceneObject::SceneObjectFlags>
    : EnumRange<0, SceneObject::ObjectFlagDisable | SceneObject::ObjectFlagHidden |
                       SceneObject::ObjectFlagRemoved | SceneObject::ObjectFlagDoNotNeed |
                       SceneObject::ObjectCanAlwaysTake | SceneObject::ObjectFlagSavePos>
{
};
// These values are indexes of script texts and not bits, so the range starts at the first
// enumerator instead of zero and nothing is or-ed together.
template <>
struct EnumValues<SceneObject::Scripts> : EnumRange<SceneObject::ScriptMouseClick, SceneObject::ScriptCount>
{
};
// Zero, either flag or both together are the sets a script can pass for a scene. SceneClass
// exports the same two enumerators as constants, so a new flag needs an entry in both places.
template <>
struct EnumValues<qe::CScene::Flags>
    : EnumRange<0, qe::CScene::FlagMainScene | qe::CScene::FlagSceneInNewWindow>
{
};
} // namespace raderero

namespace bw
{
namespace bindings
{
namespace
{
using namespace qe;
using misc::anim::CClip;
using raderero::ClassDecl;
namespace i = raderero::i;

// The pair that CArea.GetNearestPoint gives: the point is held, so the pair
// stays safe to read when the area lets the point go.
typedef std::pair<bool, AreaPointPtrT> BoolAreaPointPair;
// The text is held by value, so BindQE can register both members for plain reading and writing,
// where the point pair needs a getter and a setter for its second part.
typedef std::pair<bool, std::string> BoolStringPair;

// Insertions take the new entry as a holder and name the entry to insert
// after by a plain pointer.
template <auto F> struct Inserter;
// The specialisation takes the member pointer apart to learn the owner O and the entry type X. The
// primary template is declared without a body, so binding a member with a different signature
// stops the compilation instead of giving a wrong call.
template <class O, class X, void (O::*F)(const Ptr<X>&, const X*)> struct Inserter<F>
{
    // The holder is taken by value, which keeps the entry alive until the member has returned,
    // even if the script drops its own reference meanwhile. The pointer after is passed on
    // unchecked, null included.
    static void Insert(O& owner, Ptr<X> entry, X* after) { (owner.*F)(entry, after); }
};
// Naming Insert<&S::InsertObject> in a class declaration yields an ordinary function pointer whose
// first parameter is the owner, the same shape as the other free functions bound as methods here.
template <auto F> constexpr auto Insert = &Inserter<F>::Insert;

// A group never holds itself or a group that holds it: walks over it would
// go round for ever.
bool InSubtree(const CBaseSceneObject& root, const CBaseSceneObject* wanted)
{
    // The root counts as part of its own subtree. This is what catches a group that is inserted
    // into itself.
    if (&root == wanted)
        return true;
    // Only groups have children to walk, so any other object ends its branch here. The walk goes
    // depth first and relies on the rule it protects: it ends because no group already contains
    // itself.
    const CSceneGroup* group = dynamic_cast<const CSceneGroup*>(&root);
    if (group)
        for (const SceneObjectPtrT& child : group->GetChilds())
            if (child && InSubtree(*child, wanted))
                return true;
    // Reached when neither this object nor anything below it is the wanted one, which includes an
    // empty group and a group whose entries are null.
    return false;
}
// Stands in for CSceneGroup::InsertChild in the script class. Scripts get the loop check this way,
// while C++ code that calls the member directly does not pass through it.
void InsertIntoGroup(CSceneGroup& group, SceneObjectPtrT child, CBaseSceneObject* after)
{
    // The search starts at the child and looks for the group. If A holds B and a script inserts A
    // into B, the walk from A meets B and the call throws; inserting B into A finds no A below B
    // and goes on. A null child skips the check. The test comes before the insertion, so a refused
    // call leaves the group as it was.
    if (child && InSubtree(*child, &group))
        throw std::invalid_argument("a group can't hold itself or a group that holds it");
    // The check above looks for loops and nothing else: a child that the group already holds gets
    // this far, and its treatment is left to InsertChild.
    group.InsertChild(child, after);
}

// Removals take the entry by reference.
template <auto F> struct Remover;
// Matches members that take a plain, non-const pointer to the entry and return nothing. As with
// Inserter, another signature has no definition to use and does not compile.
template <class O, class X, void (O::*F)(X*)> struct Remover<F>
{
    // Taking a reference means that the member is handed the address of an existing entry and has
    // no null to deal with from this path.
    static void Remove(O& owner, X& entry) { (owner.*F)(&entry); }
};
// Used for scenes, levels and the quest; CSceneGroup::RemoveChild, CLevel::RemoveObject and
// CArea::RemovePoint are bound without it.
template <auto F> constexpr auto Remove = &Remover<F>::Remove;

// Flag words read and changed through their enumeration.
template <auto F, class E> void ChangeFlag(OwnerOf<F>& owner, E flag)
{
    (owner.*F)(flag);
}
// E stands in the signature so that the script's number is matched against the EnumValues range of
// that enumeration. OwnerOf finds the class from the member pointer, so a binding names just the
// member and the flag type.
template <auto F, class E> bool ReadFlag(OwnerOf<F>& owner, E flag)
{
    return (owner.*F)(flag);
}

// The index type has to be the enumeration and not an int, since the bounds given in EnumValues
// are attached to the type.
typedef CBaseSceneObject::Scripts ObjectScript;
const std::string& ObjectScriptText(const CBaseSceneObject& object, ObjectScript index)
{
    return object.GetLuaScript(index);
}
// The text comes before the index, as in the member it calls, so scripts write SetLuaScript(text,
// index) but read with GetLuaScript(index).
void SetObjectScriptText(CBaseSceneObject& object, const std::string& text, ObjectScript index)
{
    object.SetLuaScript(text, index);
}
// A copy: the object's own text is one buffer shared by all objects.
std::string FullId(const CBaseSceneObject& object)
{
    // Returning by value makes the copy before another object can overwrite the buffer. Without
    // it, a script that compares the full ids of two objects could end up comparing the buffer
    // with itself.
    return object.GetFullId();
}

// Bound as CArea.GetNearestPoint. It replaces the plain pointer of the member's result with a
// holder, and BindQE registers the resulting pair type as BoolAreaPointPair so that scripts can
// read it.
BoolAreaPointPair NearestPoint(CArea& area, const FloatVector& pos)
{
    std::pair<bool, CAreaPoint*> found = area.GetNearestPoint(pos);
    // The flag is passed on as it came, whatever the pointer is. If the pointer is null the holder
    // is empty: PairPoint then gives null and SetPairPoint refuses to write.
    return BoolAreaPointPair(found.first, found.second);
}
// The getter of the property second. The result is a plain pointer, good for as long as the pair
// or some other holder keeps the point.
CAreaPoint* PairPoint(const BoolAreaPointPair& pair)
{
    return pair.second.get();
}
// Writing second moves the point it names; without one nothing is written.
void SetPairPoint(BoolAreaPointPair& pair, const CAreaPoint& point)
{
    // A pair that a script made with the default constructor has an empty holder, so assigning to
    // its second part ends here and not in a call through null.
    if (!pair.second)
        throw std::invalid_argument("MemberClass::PerformNewIndexOperator: the pair names no point to move");
    // The position is copied into the point that the pair already names; the pair does not switch
    // to the point it was given. For a pair from GetNearestPoint, assigning second therefore moves
    // the area's own point while the area still holds it.
    pair.second->SetPos(point.GetPos());
}

// The handles of tree nodes.
int TreeNodeToInt(CTreeNode* node)
{
    // The counterpart of IntToIntTreeNode, which turns the number back into a node through
    // FindTreeNodeByHandle.
    return GetTreeNodeHandle(node);
}
CTreeNode* IntToIntTreeNode(int handle)
{
    CTreeNode* node = FindTreeNodeByHandle(handle);
    // Handle 0 may come back as null, meaning no node. For any other number a failed lookup is an
    // error: if 7 belongs to no node, the script gets an exception that names 7 instead of a null
    // it might overlook.
    if (!node && handle != 0)
        throw std::invalid_argument("IntToIntTreeNode: " + std::to_string(handle) +
                                    " is no tree node's handle");
    return node;
}

bool OnClose(lua::CLua* lua)
{
    // Without a Lua state the answer is false and nothing is called; otherwise the Lua function
    // quest.OnClose decides.
    return lua && lua->CallLuaFunction<bool>("quest.OnClose");
}

// One hook for the whole program, set through SetLevelStateApi and read by StartLevel. Null means
// that there is nothing to add to the state.
LevelStateApi g_LevelStateApi = nullptr;

// Prepares the level's state and hands the level to its quest script; each
// step goes on whatever the one before reported.
int StartLevel(lua::CLua* lua, gui::CWindow* window, CLevel* level, const ObjectId& id,
               const core::CSettings* settings, const std::string& initScript, const std::wstring& first,
               const std::wstring& second, bool flag)
{
    // Everything below uses the state, so a missing one is refused before any step has had an
    // effect.
    if (!lua)
        throw std::invalid_argument("there is no Lua state to start the level in");
    // The qe classes are declared before any script text runs, because the quest scripts and the
    // arguments of the last call depend on them. The hook follows, so what it adds can build on
    // qe.
    BindQE(*lua);
    if (g_LevelStateApi)
        g_LevelStateApi(*lua);
    // The text becomes the body of a global Lua function: "x = 1" gives "__g_InitScript = function
    // () x = 1 end". Its statements do not run here but when that function is called, and an empty
    // text gives a function that does nothing. The text must be complete Lua statements, since it
    // is pasted in as it stands.
    lua->Run("__g_InitScript = function () " + initScript + " end");
    // Loaded after __g_InitScript is set, so the script can already find that function, and before
    // the call below, which looks up quest.StartLevel.
    lua->LoadScript("scripts/game_engine/quest.lua");
    // The arguments go in the order that the Lua function expects, and its integer result becomes
    // the result of StartLevel.
    return lua->CallLuaFunction<int>("quest.StartLevel", window, level, id, settings, first, second, flag);
}

std::wstring ReplaceDollarByS(const std::wstring& text)
{
    // The replacement works on a copy, so the caller's text stays unchanged. The length stays the
    // same as well: "A$B" becomes "ASB".
    std::wstring result = text;
    std::replace(result.begin(), result.end(), L'$', L'S');
    return result;
}

// Cuts the spaces at both ends and then replaces the dollar signs. Spaces inside the name stay,
// and so do tabs and other white space at the ends.
std::wstring PrepareProfileName(const std::wstring& name)
{
    const size_t first = name.find_first_not_of(L' ');
    // An empty name or one made of spaces has no first character to start from. Passing npos to
    // substr would throw, so the result is an empty string.
    if (first == std::wstring::npos)
        return std::wstring();
    // For "  Bob$ " the first kept index is 2 and the last is 5, so the length is 5 - 2 + 1 = 4;
    // "Bob$" is cut out and turned into "BobS". The second search can't fail, as the first has
    // found a character.
    return ReplaceDollarByS(name.substr(first, name.find_last_not_of(L' ') - first + 1));
}

// One of two functions registered as StringFormat; the types of the script's arguments choose
// between them. This one supplies a text and no numbers, hence the null array with count 0.
std::wstring StringFormatText(const std::wstring& format, const std::wstring& text)
{
    return FormatScriptText(format, &text, nullptr, 0, 1024);
}
std::wstring StringFormatNumbers(const std::wstring& format, int a, int b)
{
    // The array lives on the stack until FormatScriptText has returned, and the count passed with
    // it must equal its length.
    const int numbers[] = {a, b};
    return FormatScriptText(format, nullptr, numbers, 2, 1024);
}

// The first of the clip's top-level objects with that identifier.
misc::anim::CClipObject* ClipGetObjectById(CClip* clip, const char* id)
{
    // A null clip gives null without a search. The comparison is exact, including upper and lower
    // case, and id must be a real string because strcmp reads it. If several objects share the
    // identifier, the earliest in the clip's list wins.
    if (clip)
        for (misc::anim::CClipObject* object : clip->GetObjects())
            if (std::strcmp(object->GetId().c_str(), id) == 0)
                return object;
    return nullptr;
}

// Parent links are plain pointers: a script may set only the link that the
// containers keep (or clear it), never one that could outlive its parent.
void SetParentLevel(CScene& scene, CLevel* level)
{
    // A script has to insert the scene into the level before it sets the link. A null level passes
    // the test and clears the link.
    if (level && !ContainsEntry(level->GetScenes(), &scene))
        throw std::invalid_argument("SetParentLevel: the level does not hold the scene");
    scene.SetParentLevel(level);
}
void SetParentGroup(CBaseSceneObject& object, CSceneGroup* group)
{
    // The group's direct children count, not deeper ones. If A holds B and B holds an object, the
    // object's parent may be set to B, while setting it to A throws. Null passes and clears the
    // link.
    if (group && !ContainsEntry(group->GetChilds(), &object))
        throw std::invalid_argument("SetParentGroup: the group does not hold the object");
    object.SetParentGroup(group);
}

void SetTimer(CLuaThreadManager& manager, misc::CLiveRef<const core::CGroupTimer> timer)
{
    // The script's reference is to a const timer, but the manager takes a non-const pointer, so
    // the constness is cast away here.
    manager.SetTimer(const_cast<core::CGroupTimer*>(timer.Get()));
}

// The methods of every scene object, declared on the base and, for the
// names a derived class declares again, on that class.
template <class T> ClassDecl<T>& PlacementMethods(ClassDecl<T>& c)
{
    // The member pointers name the base class, so T must be CBaseSceneObject or derive from it.
    // The declaration is returned so that the caller can go on with its own methods;
    // BaseSceneObjectClass and SceneObjectClass do so.
    return c.Method("GetSourceId", &CBaseSceneObject::GetSourceId)
        .Method("GetPos", &CBaseSceneObject::GetPos)
        .Method("GetAngle", &CBaseSceneObject::GetAngle)
        .Method("SetAngle", &CBaseSceneObject::SetAngle)
        .Method("SetPos", &CBaseSceneObject::SetPos)
        .Method("SetSize", &CBaseSceneObject::SetSize)
        .Method("GetSize", &CBaseSceneObject::GetSize)
        .Method("GetColor", &CBaseSceneObject::GetColor)
        .Method("SetColor", &CBaseSceneObject::SetColor);
}

// Shared by the base class and CSceneGroup. A method added here appears in both script classes.
template <class T> ClassDecl<T>& EditorFlagMethods(ClassDecl<T>& c)
{
    typedef CBaseSceneObject::Flags Flag;
    // Single flags go through ChangeFlag and ReadFlag and so carry the enumeration type, while
    // GetFlags and SetFlags are bound directly and deal with the whole word.
    return c.Method("RaiseFlag", &ChangeFlag<&CBaseSceneObject::RaiseFlag, Flag>)
        .Method("ReadFlag", &ReadFlag<&CBaseSceneObject::ReadFlag, Flag>)
        .Method("ClearFlag", &ChangeFlag<&CBaseSceneObject::ClearFlag, Flag>)
        .Method("GetFlags", &CBaseSceneObject::GetFlags)
        .Method("SetFlags", &CBaseSceneObject::SetFlags);
}

// Declares the common script class of scene objects and groups. Several members are replaced by
// free functions from above: FullId for the copy, SetParentGroup for the containment check, and
// the script text and flag functions for their enumeration types.
i::GenericClass* BaseSceneObjectClass()
{
    typedef CBaseSceneObject O;
    typedef O::SceneObjectFlags ObjectFlag;
    // Kept in a named variable because the shared method helpers take the declaration by reference
    // and the chain is continued through them.
    auto c = raderero::Class<O>("CBaseSceneObject");
    c.Base<CTreeNode>()
        .Constant("FlagSelected", O::FlagSelected)
        .Constant("FlagNoDrag", O::FlagNoDrag)
        .Constant("FlagInvisible", O::FlagInvisible)
        .Constant("FlagExpanded", O::FlagExpanded)
        .Constant("ScriptMouseClick", O::ScriptMouseClick)
        .Constant("ScriptMouseEnter", O::ScriptMouseEnter)
        .Constant("ScriptMouseLeave", O::ScriptMouseLeave)
        .Constant("ScriptInventoryClick", O::ScriptInventoryClick)
        .Constant("ScriptCount", O::ScriptCount)
        .Constant("ObjectFlagDisable", O::ObjectFlagDisable)
        .Constant("ObjectFlagHidden", O::ObjectFlagHidden)
        .Constant("ObjectFlagRemoved", O::ObjectFlagRemoved)
        .Constant("ObjectFlagDoNotNeed", O::ObjectFlagDoNotNeed)
        .Constant("ObjectCanAlwaysTake", O::ObjectCanAlwaysTake)
        .Constant("ObjectFlagSavePos", O::ObjectFlagSavePos)
        .Constant("ObjectType", O::ObjectType)
        .Constant("GroupType", O::GroupType)
        .Method("SetUserData", &O::SetUserData)
        .Method("GetUserData", &O::GetUserData);
    // The helper adds its methods to the same declaration, and the chain then goes on with those
    // of the base class alone.
    PlacementMethods(c)
        .Method("GetId", &O::GetId)
        .Method("GetFullId", &FullId)
        .Method("SetId", &O::SetId)
        .Method("GetHint", &O::GetHint)
        .Method("SetHint", &O::SetHint)
        .Method("Update", &O::Update)
        .Method("Draw", &Drawing<&O::Draw>)
        .Method("DrawGame", &Drawing<&O::DrawGame>)
        .Method("GetPoly", &O::GetPoly)
        .Method("IsContains", &O::IsContains)
        .Method("GetType", &O::GetType)
        .Method("GetParentScene", &O::GetParentScene)
        .Method("GetParentGroup", &O::GetParentGroup)
        .Method("SetParentGroup", &SetParentGroup)
        .Method("IsParentGroupVisible", &O::IsParentGroupVisible);
    // The editor flags come from the helper with O::Flags; the object flags are bound further down
    // with SceneObjectFlags. Mixing up the two types would apply the wrong range.
    EditorFlagMethods(c)
        .Method("GetLuaScript", &ObjectScriptText)
        .Method("SetLuaScript", &SetObjectScriptText)
        .Method("HasScript", &O::HasScript)
        .Method("DoDrawForEditor", &Drawing<&O::DoDrawForEditor>)
        .Method("RaiseObjectFlag", &ChangeFlag<&O::RaiseObjectFlag, ObjectFlag>)
        .Method("ClearObjectFlag", &ChangeFlag<&O::ClearObjectFlag, ObjectFlag>)
        .Method("ReadObjectFlag", &ReadFlag<&O::ReadObjectFlag, ObjectFlag>)
        .Method("GetObjectFlags", &O::GetObjectFlags)
        .Method("SetObjectFlags", &O::SetObjectFlags)
        .Method("Clone", &O::Clone, raderero::Adopt(-1))
        .Method("Save", &O::Save)
        .Method("Load", &O::Load, raderero::Borrows())
        .Method("GetTransparency", &O::GetTransparency)
        .Method("SetTransparency", &O::SetTransparency);
    return c;
}

i::GenericClass* SceneObjectClass()
{
    auto c = raderero::Class<CSceneObject>("CSceneObject");
    c.Base<CBaseSceneObject>();
    // The placement names are declared again on this class with the base's member pointers, and
    // the two sound methods are added.
    return PlacementMethods(c)
        .Method("GetSound", &CSceneObject::GetSound)
        .Method("SetSound", &CSceneObject::SetSound);
}

// InsertChild is bound to the checking InsertIntoGroup and not to the member itself; binding the
// member would let a script build a group that contains itself. GetChilds is declared twice, for
// changeable and for const groups.
i::GenericClass* SceneGroupClass()
{
    typedef CSceneGroup G;
    auto c = raderero::Class<G>("CSceneGroup");
    c.Base<CBaseSceneObject>()
        .Constructor<>()
        .Method("RemoveChild", &G::RemoveChild)
        .Method("InsertChild", &InsertIntoGroup)
        .Method("EnumChilds", &G::EnumChilds)
        .Method("GetChilds", &WalkOf<&G::GetChilds>)
        .Method("GetChilds", &ConstWalkOf<&G::GetChilds>);
    return EditorFlagMethods(c)
        .Method("IsCurrent", &G::IsCurrent)
        // The group only serves to make the effects' own timers, tied to them.
        .Method("SetCurrent", &G::SetCurrent, raderero::KeepsSafely())
        .Method("SetCurrentByNumber", &G::SetCurrentByNumber)
        .Method("GetFirstVisibleState", &G::GetFirstVisibleState)
        .Method("FindState", &G::FindState)
        .Method("GetStateById", &G::GetStateById);
}

// Objects and areas are inserted and removed through the Insert and Remove adapters.
// SetParentLevel is the checked function above, so for a scene that its level does not hold the
// call throws.
i::GenericClass* SceneClass()
{
    typedef CScene S;
    typedef S::Flags Flag;
    return raderero::Class<S>("CScene")
        .Base<CTreeNode>()
        .Constructor<>()
        .Constant("FlagMainScene", S::FlagMainScene)
        .Constant("FlagSceneInNewWindow", S::FlagSceneInNewWindow)
        .Method("RunSceneScript", &S::RunSceneScript)
        .Method("Clone", &S::Clone)
        .Method("Draw", &Drawing<&S::Draw>)
        .Method("DrawInEditor", &Drawing<&S::DrawInEditor>)
        .Method("DrawGame", &Drawing<&S::DrawGame>)
        .Method("Update", &S::Update)
        .Method("GetOffset", &S::GetOffset)
        .Method("GetId", &S::GetId)
        .Method("UpdateTotalChildList", &S::UpdateTotalChildList)
        .Method("InsertObject", Insert<&S::InsertObject>)
        .Method("EnumObjects", &S::EnumObjects)
        .Method("GetObjects", &WalkOf<&S::GetObjects>)
        .Method("GetObjects", &ConstWalkOf<&S::GetObjects>)
        .Method("RemoveObject", Remove<&S::RemoveObject>)
        .Method("FindObjectById", &S::FindObjectById)
        .Method("EnumChilds", &S::EnumChilds)
        .Method("GetChilds", &WalkOf<&S::GetChilds>)
        .Method("GetChilds", &ConstWalkOf<&S::GetChilds>)
        .Method("EnumAreas", &S::EnumAreas)
        .Method("GetAreas", &WalkOf<&S::GetAreas>)
        .Method("GetAreas", &ConstWalkOf<&S::GetAreas>)
        .Method("InsertArea", Insert<&S::InsertArea>)
        .Method("RemoveArea", Remove<&S::RemoveArea>)
        .Method("SetId", &S::SetId)
        .Method("SetSize", &S::SetSize)
        .Method("GetSize", &S::GetSize)
        .Method("SetOffset", &S::SetOffset)
        .Method("RaiseFlag", &ChangeFlag<&S::RaiseFlag, Flag>)
        .Method("ClearFlag", &ChangeFlag<&S::ClearFlag, Flag>)
        .Method("ReadFlag", &ReadFlag<&S::ReadFlag, Flag>)
        .Method("GetFlags", &S::GetFlags)
        .Method("SetFlags", &S::SetFlags)
        .Method("GetScript", &S::GetScript)
        .Method("SetScript", &S::SetScript)
        .Method("GetGroupId", &S::GetGroupId)
        .Method("SetGroupId", &S::SetGroupId)
        .Method("GetParentLevel", &S::GetParentLevel)
        .Method("SetParentLevel", &SetParentLevel)
        .Method("IsContentObject", &S::IsContentObject)
        .Method("IsContentArea", &S::IsContentArea);
}

// Scenes enter and leave through the same adapters as a scene's objects. StartLevel passes a
// pointer to this class on to quest.StartLevel, so the class has to be declared by then.
i::GenericClass* LevelClass()
{
    typedef CLevel L;
    return raderero::Class<L>("CLevel")
        .Base<CTreeNode>()
        .Constructor<>()
        .ExplicitConstructor<L>()
        .Constant("ScriptLevel", L::ScriptLevel)
        .Constant("ScriptStart", L::ScriptStart)
        .Constant("ScriptCount", L::ScriptCount)
        .Method("GetSceneById", &L::GetSceneById)
        .Method("Clone", &L::Clone, raderero::Adopt(-1))
        .Method("UpdateLinks", &L::UpdateLinks)
        .Method("EnumScenes", &L::EnumScenes)
        .Method("GetId", &L::GetId)
        .Method("SetId", &L::SetId)
        .Method("InsertScene", Insert<&L::InsertScene>)
        .Method("RemoveScene", Remove<&L::RemoveScene>)
        .Method("GetScenes", &WalkOf<&L::GetScenes>)
        .Method("GetScenes", &ConstWalkOf<&L::GetScenes>)
        .Method("RemoveObject", &L::RemoveObject)
        .Method("GetLuaScript", &L::GetLuaScript)
        .Method("SetLuaScript", &L::SetLuaScript)
        .Method("RunStartLevelScript", &L::RunStartLevelScript)
        .Method("RunLevelScript", &L::RunLevelScript)
        .Method("SetShowChildSceneAreas", &L::SetShowChildSceneAreas)
        .Method("GetShowChildSceneAreas", &L::GetShowChildSceneAreas)
        .Method("UpdateHint", &L::UpdateHint)
        .Method("UpdateFocusedObject", &L::UpdateFocusedObject)
        .Method("GetFocusedObject", &L::GetFocusedObject)
        .Method("FindObjectById", &L::FindObjectById)
        .Method("Load", &L::Load, raderero::Borrows())
        .Method("Save", &L::Save)
        .Method("ClearObjectsList", &L::ClearObjectsList);
}

// The root of the containers: the quest holds levels, levels hold scenes, and scenes hold objects
// and areas, with the same Insert, Remove, Enum and Get pattern at each step.
i::GenericClass* QuestClass()
{
    typedef CQuest Q;
    return raderero::Class<Q>("CQuest")
        .Base<CTreeNode>()
        .Constructor<>()
        .ExplicitConstructor<Q>()
        .Method("Load", &Q::Load)
        .Method("Save", &Q::Save)
        .Method("EnumLevels", &Q::EnumLevels)
        .Method("InsertLevel", Insert<&Q::InsertLevel>)
        .Method("RemoveLevel", Remove<&Q::RemoveLevel>)
        .Method("GetLevelById", &Q::GetLevelById)
        .Method("GetLevels", &WalkOf<&Q::GetLevels>)
        .Method("GetLevels", &ConstWalkOf<&Q::GetLevels>);
}

// GetNearestPoint goes through NearestPoint so that the script receives a pair that holds its
// point. The base CSceneObject brings in the placement methods.
i::GenericClass* AreaClass()
{
    typedef CArea A;
    return raderero::Class<A>("CArea")
        .Base<CSceneObject>()
        .Constructor<>()
        .Method("PointIsNearToContour", &A::PointIsNearToContour)
        .Method("GetNearestPoint", &NearestPoint)
        .Method("GetNearestPointOnBorder", &A::GetNearestPointOnBorder)
        .Method("GetNearestIntersect", &A::GetNearestIntersect)
        .Method("UpdatePosition", &A::UpdatePosition)
        .Method("InsertPoint", Insert<&A::InsertPoint>)
        .Method("RemovePoint", &A::RemovePoint)
        .Method("EnumPoints", &A::EnumPoints)
        .Method("GetPoints", &WalkOf<&A::GetPoints>)
        .Method("GetPoints", &ConstWalkOf<&A::GetPoints>);
}

// Scripts can construct cursors of their own, and BindQE also offers the shared one under the name
// g_Cursor.
i::GenericClass* CursorClass()
{
    typedef CCursor C;
    return raderero::Class<C>("CCursor")
        .Constructor<>()
        .Method("Draw", &Drawing<&C::Draw>)
        .Method("ClearCursor", &C::ClearCursor)
        .Method("SetCursorObject", &C::SetCursorObject)
        .Method("GetCursorObject", &C::GetCursorObject)
        .Method("SetWorkAreaSize", &C::SetWorkAreaSize)
        .Method("SetWorkAreaOffset", &C::SetWorkAreaOffset)
        .Method("SetIsDrag", &C::SetIsDrag)
        .Method("GetIsDrag", &C::GetIsDrag)
        .Method("SetShowHints", &C::SetShowHints)
        .Method("GetShowHints", &C::GetShowHints)
        .Method("SetHintOffset", &C::SetHintOffset)
        .Method("GetHintOffset", &C::GetHintOffset)
        .Method("SetHintText", &C::SetHintText)
        .Method("GetHintText", &C::GetHintText)
        .Method("SetCursorObjectScale", &C::SetCursorObjectScale)
        .Method("SetObjectOffset", &C::SetObjectOffset)
        .Method("SetPreObjectOffset", &C::SetPreObjectOffset)
        .Method("SetPreObject", &C::SetPreObject)
        .Method("SetObjectWidth", &C::SetObjectWidth)
        .Method("SetHintFont", &C::SetHintFont)
        .Method("SetDisableHints", &C::SetDisableHints)
        .Method("GetDisableHints", &C::GetDisableHints)
        .Method("ShowCursorObjectHint", &C::ShowCursorObjectHint);
}
} // namespace

// Replaces the earlier hook; null switches it off. StartLevel reads the value at each start, so
// the hook must be set before the level that needs it and does not touch states already prepared.
void SetLevelStateApi(LevelStateApi api)
{
    g_LevelStateApi = api;
}

// Puts together the whole namespace qe and declares it in the given state. StartLevel calls this
// at each start, so the function has to cope with being run more than once in a program.
void BindQE(lua::CLua& lua)
{
    using namespace raderero;
    // The scope object lives to the end of the function and so spans the building of the
    // declarations as well as the final Declare.
    Registration scope(lua);
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("qe");
    // These functions end up in the nested table qe.misc, apart from the free functions that
    // follow.
    ns.AddNamespace(NamespaceDeclaration::Create("misc")
                        .AddFunction(Function("InitLeaveAreaEffectS15", &InitLeaveAreaEffectS15, Borrows()))
                        .AddFunction(Function("InitObjectEffectS14", &InitObjectEffectS14, Borrows()))
                        .AddFunction(Function("ReplaceImageInClip", &ReplaceImageInClip, Borrows()))
                        .AddFunction(Function("ReplaceTextInClip", &ReplaceTextInClip, Borrows()))
                        .AddFunction(Function("FindChildClipById", &FindChildClipById, Borrows())));
    // StringFormat is added twice on purpose, once per argument list. GetClipTime has several C++
    // forms, so Overload picks the one that takes a const CClip pointer; a bare address would be
    // ambiguous.
    ns.AddFunction(Function("StringFormat", &StringFormatText))
        .AddFunction(Function("StringFormat", &StringFormatNumbers))
        .AddFunction(Function("ChangeCursorPos", &qe::ChangeCursorPos))
        .AddFunction(Function("PrepareProfileName", &PrepareProfileName))
        .AddFunction(Function("ReplaceDollarByS", &ReplaceDollarByS))
        .AddFunction(Function("StartLevel", &StartLevel, Borrows()))
        .AddFunction(Function("TreeNodeToInt", &TreeNodeToInt))
        .AddFunction(Function("IntToIntTreeNode", &IntToIntTreeNode))
        .AddFunction(Function("SincSelection", &qe::SincSelection))
        .AddFunction(Function("SincGroupSelection", &qe::SincGroupSelection))
        .AddFunction(Function("OnClose", &OnClose, Borrows()))
        .AddFunction(Function("FindObjectInventCondition", &qe::FindObjectInventCondition))
        .AddFunction(Function("GetClipTime", Overload<float(const CClip*)>(&qe::GetClipTime), Borrows()))
        .AddFunction(Function("Clip_GetObjectById", &ClipGetObjectById, Borrows()));
    // Classes with a base come after that base: CTreeNode, then CBaseSceneObject, then
    // CSceneObject, CObject and the image and clip objects. Keep this order when adding a class.
    // The singletons likewise follow the class they are instances of, and an iterator scope
    // follows the class whose name it shares. CObject declares SetPos, GetSize and SetSize again
    // with its own members, so these replace the base's for its objects.
    ns.AddClass(Class<CQuestData>("CQuestData")
                    .Method("Load", &CQuestData::Load)
                    .Method("CreateLevel", &CQuestData::CreateLevel))
        .AddNamespace(Singleton<CQuestData>("g_QuestData"))
        .AddClass(Class<CLuaThreadManager>("CLuaThreadManager")
                      .Method("Clear", &CLuaThreadManager::Clear)
                      .Method("SetLua", &CLuaThreadManager::SetLua, KeepsSafely())
                      .Method("SetTimer", &SetTimer)
                      .Method("Error", &CLuaThreadManager::Error)
                      .Method("GetElapsedTime", &CLuaThreadManager::GetElapsedTime))
        .AddNamespace(Singleton<CLuaThreadManager>("g_LuaThreadManager"))
        .AddClass(questparts::SceneWidgetClass())
        .AddClass(questparts::SceneWidgetHolder())
        .AddClass(questparts::ObjectsBoxWidgetClass())
        .AddClass(questparts::ObjectsBoxWidgetHolder())
        .AddClass(Class<CTreeNode>("CTreeNode"))
        .AddClass(BaseSceneObjectClass())
        .AddClass(Holder<CBaseSceneObject>("CBaseSceneObjectPtrT"))
        .AddClass(SceneGroupClass())
        .AddNamespace(IteratorScope<CSceneGroup::ChildList>("CSceneGroup", "GroupChildIteratorT",
                                                            "ConstGroupChildIteratorT"))
        .AddClass(Holder<CSceneGroup>("CSceneGroupPtrT"))
        .AddClass(SceneObjectClass())
        .AddClass(Holder<CSceneObject>("CSceneObjectPtrT"))
        .AddClass(Class<CObject>("CObject")
                      .Base<CSceneObject>()
                      .Method("GetSourceSize", &CObject::GetSourceSize)
                      .Method("SetPos", &CObject::SetPos)
                      .Method("GetSize", &CObject::GetSize)
                      .Method("SetSize", &CObject::SetSize))
        .AddClass(Class<CAreaPoint>("CAreaPoint")
                      .Constructor<const FloatVector&>()
                      .Method("GetPos", &CAreaPoint::GetPos)
                      .Method("SetPos", &CAreaPoint::SetPos))
        .AddClass(Holder<CAreaPoint>("CAreaPointPtrT"))
        .AddClass(Class<qe::CImageObject>("CImageObject")
                      .Base<CObject>()
                      .Constructor<>()
                      .Method("SetTextureId", &qe::CImageObject::SetTextureId)
                      .Method("SetTexture", &qe::CImageObject::SetTexture)
                      .Method("PlayFromStart", &qe::CImageObject::PlayFromStart)
                      .Method("GetTotalTime", &qe::CImageObject::GetTotalTime))
        .AddClass(Class<qe::CClipObject>("CClipObject")
                      .Base<CObject>()
                      .Constructor<>()
                      .Method("GetClip", Overload<CClip&()>(&qe::CClipObject::GetClip))
                      .Method("SetClipId", &qe::CClipObject::SetClipId)
                      .Method("GetClipTime", &qe::CClipObject::GetClipTime)
                      .Method("Play", &qe::CClipObject::Play)
                      .Method("Stop", &qe::CClipObject::Stop)
                      .Method("Pause", &qe::CClipObject::Pause)
                      .Method("DisableSounds", &qe::CClipObject::DisableSounds)
                      .Method("UseAlpha", &qe::CClipObject::UseAlpha)
                      .Method("IsUsingAlpha", &qe::CClipObject::IsUsingAlpha))
        .AddClass(AreaClass())
        .AddNamespace(IteratorScope<CArea::PointList>("CArea", "PointIteratorT", "ConstPointIteratorT"))
        .AddClass(QuestClass())
        .AddNamespace(IteratorScope<CQuest::LevelList>("CQuest", "LevelIteratorT", "ConstLevelIteratorT"))
        .AddClass(LevelClass())
        .AddClass(Holder<CLevel>("CLevelPtrT"))
        .AddNamespace(IteratorScope<CLevel::SceneList>("CLevel", "SceneIteratorT", "ConstSceneIteratorT"))
        .AddClass(SceneClass())
        .AddClass(Class<BoolAreaPointPair>("BoolAreaPointPair")
                      .Constructor<>()
                      .Member("first", &BoolAreaPointPair::first)
                      .Property("second", &PairPoint, &SetPairPoint))
        .AddClass(Class<BoolStringPair>("BoolStringPair")
                      .Constructor<>()
                      .Member("first", &BoolStringPair::first)
                      .Member("second", &BoolStringPair::second))
        .AddNamespace(IteratorScope<CScene::ObjectList>("CScene", "ObjectIteratorT", "ConstObjectIteratorT"))
        .AddClass(Holder<CScene>("CScenePtrT"))
        .AddClass(questparts::ObjectsBoxClass())
        .AddNamespace(questparts::ObjectsBoxScope())
        .AddClass(questparts::ObjectsBoxHolder())
        .AddClass(questparts::BoxItemClass())
        .AddClass(Class<CEffectsList>("CEffectsList")
                      .Constructor<>()
                      .Method("Update", &CEffectsList::Update)
                      .Method("AddEffect", &CEffectsList::AddEffect)
                      .Method("Clear", &CEffectsList::Clear))
        .AddNamespace(Singleton<CEffectsList>("g_EffectsList"))
        .AddClass(Class<CBaseEffect>("CBaseEffect").Constructor<>())
        .AddClass(Holder<CBaseEffect>("CBaseEffectPtrT"))
        .AddClass(Class<CAlphaEffect>("CAlphaEffect")
                      .Base<CBaseEffect>()
                      .Constructor<SceneObjectPtrT, bool, bool, float, core::CGroupTimer*>(KeepsSafely()))
        .AddClass(Holder<CAlphaEffect>("CAlphaEffectPtrT"))
        .AddClass(CursorClass())
        .AddClass(Holder<CCursor>("CCursorPtrT"))
        .AddNamespace(Singleton<CCursor>("g_Cursor"))
        .AddClass(questparts::AlphaImageWidgetClass())
        .AddClass(questparts::AlphaImageWidgetHolder())
        .AddClass(questparts::ShaderDrawClass());
    // The tree of nested namespaces, classes and functions is complete at this point and goes to
    // the state in a single call, so additions to ns belong above this line.
    lua.Declare(ns);
}
} // namespace bindings
} // namespace bw
