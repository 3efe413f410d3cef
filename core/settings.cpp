/*
 * Builds a tree of settings groups from XML and answers lookups in it by tag, by attribute value
 * or by registered name. The reader's callbacks turn each element into a group below the nearest
 * enclosing one, except "named_object" wrappers, which only lend their name to the element inside.
 * Groups own their children through shared pointers and point back to their parent without owning
 * it. Attribute texts live in one process-wide pool of reference-counted strings, so equal values
 * share storage. Lookups come in pairs: the Ref form returns null on a miss, the other a shared
 * empty group.
 */
#include "core/settings.h"

#include "core/datareport.h"
#include "core/fsutils.h"
#include "core/gamepack.h"
#include "core/log.h"
#include "core/mappedfile.h"
#include "core/numberreader.h"
#include "core/textconvert.h"
#include "core/textutils.h"
#include "core/xml.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

namespace bw
{
namespace core
{
struct CSettingsRefCountedConstString::Node
{
    std::string text;
    // Mutable because a set hands out its elements as const; the count takes no part in the
    // ordering, so it may change in place.
    mutable int count;
};

namespace
{
const char* const LogChannel = "core";

struct NodeLess
{
    bool operator()(const CSettingsRefCountedConstString::Node& a,
                    const CSettingsRefCountedConstString::Node& b) const
    {
        return a.text < b.text;
    }
};

// Texts of length 0..15 in sets of their own, longer ones together.
class ValuePool
{
public:
    typedef CSettingsRefCountedConstString::Node Node;
    static const size_t SetCount = 17;
    static const size_t CollectAboveBytes = 4096;
    static const size_t CollectAbovePercent = 10;

    // Returns the one node for this text, with a reference added for the caller, who owes a
    // Release. A new node enters with count 0, so that AddReference is the single place where
    // referenced bytes grow. Set elements do not move, so the pointer stays valid while the count
    // is above 0.
    const Node* Acquire(const std::string& text)
    {
        std::set<Node, NodeLess>& set = SetFor(text);
        auto found = set.find(Node{text, 0});
        if (found == set.end())
        {
            found = set.insert(Node{text, 0}).first;
            m_Total += text.size() + 1;
        }
        AddReference(&*found);
        return &*found;
    }

    void AddReference(const Node* node)
    {
        // Only the step from 0 to 1 adds the bytes; further references to the same text cost
        // nothing. Release mirrors this on the step from 1 to 0.
        if (node->count++ == 0)
            m_Referenced += node->text.size() + 1;
    }

    // A node whose count reaches 0 stays in the pool, where a later Acquire can revive it, until a
    // collection erases it. The caller must not use the node after this call unless it holds
    // another reference.
    void Release(const Node* node)
    {
        if (--node->count == 0)
            m_Referenced -= node->text.size() + 1;
        // With 5000 bytes in total and 4400 referenced, 600 * 100 / 5000 is 12 and a collection
        // starts; with 4500 referenced the result is 10, which is not above the limit. The first
        // test also keeps a total of 0 out of the division.
        if (m_Total > CollectAboveBytes && (m_Total - m_Referenced) * 100 / m_Total > CollectAbovePercent)
            Collect();
    }

    size_t Total() const { return m_Total; }
    size_t Referenced() const { return m_Referenced; }
    // Gives -1 for a text that is not in the pool and 0 for one that is still pooled but no longer
    // referenced.
    int CountOf(const std::string& text)
    {
        const std::set<Node, NodeLess>& set = SetFor(text);
        auto found = set.find(Node{text, 0});
        return found == set.end() ? -1 : found->count;
    }

private:
    std::set<Node, NodeLess>& SetFor(const std::string& text)
    {
        // A text of 3 characters goes to set 3, one of 15 to set 15, and one of 16 or 40 to set
        // 16.
        return m_Sets[std::min(text.size(), SetCount - 1)];
    }

    // Erases the unreferenced nodes, after which the total equals the referenced bytes. The
    // referenced count needs no change here, as Release has already taken these nodes out of it.
    void Collect()
    {
        diag::CLog* log = diag::CLog::GetInstance();
        log->Write(LogChannel, diag::LogTrace, "CSettingsRefCountedConstString strings gc start. bytes: %u",
                   static_cast<unsigned>(m_Total));
        for (std::set<Node, NodeLess>& set : m_Sets)
            for (auto it = set.begin(); it != set.end();)
            {
                if (it->count > 0)
                {
                    ++it;
                    continue;
                }
                m_Total -= it->text.size() + 1;
                // erase returns the following element; the iterator to the erased node could no
                // longer be advanced.
                it = set.erase(it);
            }
        log->Write(LogChannel, diag::LogTrace, "CSettingsRefCountedConstString strings gc end. bytes: %u",
                   static_cast<unsigned>(m_Total));
    }

    std::set<Node, NodeLess> m_Sets[SetCount];
    size_t m_Total = 0;
    size_t m_Referenced = 0;
};

// Never destroyed: groups held by other statics release values at exit.
ValuePool& Pool()
{
    static ValuePool* pool = new ValuePool;
    return *pool;
}

const Identifier* EmptyName()
{
    static const Identifier* name = InternString(Identifier());
    return name;
}

const Identifier* Pooled(const Identifier& name)
{
    return InternString(name);
}

// The XML reader's user words of a level: the level's group (null for a
// "named_object"), the pending registration name of a "named_object", and a
// mark telling a "named_object" level apart.
enum LevelWord
{
    GroupWord = 0,
    NameWord = 1,
    WrapperWord = 2
};

struct MergeContext
{
    CSettingsGroup* root;
    const char* source;
};

// A tag or attribute name beyond an identifier's room is cut to it.
void ReportCut(const CSettingsGroup& group, const char* attribute, const std::string& name,
               const Identifier& cut)
{
    diag::ReportData(
        LogChannel, group, attribute,
        ("has a name longer than " + std::to_string(Identifier::Capacity - 1) + " characters").c_str(), name,
        "\"" + std::string(cut.c_str()) + "\"");
}

bool IsWrapper(const XmlLevel& level)
{
    return level.User[WrapperWord] != nullptr;
}

// The group an element at depth goes into and the name it is registered
// under: the nearest enclosing group (the root above the file's root
// element), named by the innermost "named_object" passed on the way.
CSettingsGroup* ParentOf(MergeContext& context, XmlLevel* levels, int depth, const Identifier*& name)
{
    // For a window inside wrapper B inside wrapper A, the walk meets B first and keeps that name,
    // then passes A. If B has no name attribute, name is still null and A's is taken. It stays
    // null when no wrapper lies between the element and its group.
    name = nullptr;
    for (int d = depth - 1; d >= 0; --d)
    {
        if (!IsWrapper(levels[d]))
            return static_cast<CSettingsGroup*>(levels[d].User[GroupWord]);
        if (!name)
            name = static_cast<const Identifier*>(levels[d].User[NameWord]);
    }
    return context.root;
}

void OnElementBegin(void* context, XmlLevel* levels, int depth)
{
    XmlLevel& level = levels[depth];
    // The words are cleared first, so that nothing left by an earlier element at this depth is
    // taken for this one's. ParentOf relies on each level having either a group or the wrapper
    // mark.
    level.User[GroupWord] = level.User[NameWord] = level.User[WrapperWord] = nullptr;
    if (misc::EqualsIgnoringCase(level.Name, static_cast<size_t>(level.NameLength), "named_object"))
    {
        // Only the pointer being non-null matters; the level's own address serves as a convenient
        // mark.
        level.User[WrapperWord] = &level;
        return;
    }
    Identifier tag;
    const bool whole = tag.AssignRange(level.Name, static_cast<size_t>(level.NameLength));
    SettingsGroupPtrT group = boost::make_shared<CSettingsGroup>(tag);
    const Identifier* name = nullptr;
    CSettingsGroup* parent = ParentOf(*static_cast<MergeContext*>(context), levels, depth, name);
    // A wrapped element is found by its wrapper's name, any other by its tag.
    parent->AddChild(group, name ? *name : tag);
    // Only groups directly below the root store the file; those further down find it through their
    // parents in GetSourceFile.
    if (parent == static_cast<MergeContext*>(context)->root)
        group->SetSourceFile(static_cast<MergeContext*>(context)->source);
    // A plain pointer is enough, because the parent's child list now owns the group.
    level.User[GroupWord] = group.get();
    // Reported after the group has its parent and source, so that its path and location are
    // complete.
    if (!whole)
        ReportCut(*group, "", std::string(level.Name, static_cast<size_t>(level.NameLength)), tag);
}

// On a group each attribute becomes a value. On a wrapper only "name" counts, kept for the
// elements inside, which begin after this start tag.
void OnAttribute(void*, XmlLevel* levels, int depth, const XmlSpan& name, const XmlSpan& value, bool)
{
    XmlLevel& level = levels[depth];
    if (CSettingsGroup* group = static_cast<CSettingsGroup*>(level.User[GroupWord]))
    {
        Identifier key;
        const std::string text(value.Ptr, static_cast<size_t>(value.Length));
        // The cut key is still used, so two overlong names that agree in the part that is kept
        // share one value.
        if (!key.AssignRange(name.Ptr, static_cast<size_t>(name.Length)))
            ReportCut(*group, "", std::string(name.Ptr, static_cast<size_t>(name.Length)), key);
        // The last of two counts.
        if (group->IsValue(key))
            diag::ReportData(LogChannel, *group, key.c_str(), diag::DuplicateId, text, "the last value");
        group->AddValue(key, text);
    }
    else if (IsWrapper(level) && misc::EqualsIgnoringCase(name.Ptr, static_cast<size_t>(name.Length), "name"))
        level.User[NameWord] =
            const_cast<Identifier*>(Pooled(Identifier(value.Ptr, static_cast<size_t>(value.Length))));
}
} // namespace

// Even an empty value holds a pooled node, so m_Node is never null and the other methods need no
// test.
CSettingsRefCountedConstString::CSettingsRefCountedConstString() : m_Node(Pool().Acquire(std::string())) {}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const std::string& text)
    : m_Node(Pool().Acquire(text))
{
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const CSettingsRefCountedConstString& other)
    : m_Node(other.m_Node)
{
    Pool().AddReference(m_Node);
}

CSettingsRefCountedConstString&
CSettingsRefCountedConstString::operator=(const CSettingsRefCountedConstString& other)
{
    // The new reference is taken before the old one is released. On self-assignment with a count
    // of 1, the count goes to 2 and back to 1; the other order would reach 0, where Release may
    // collect the node.
    Pool().AddReference(other.m_Node);
    Pool().Release(m_Node);
    m_Node = other.m_Node;
    return *this;
}

CSettingsRefCountedConstString::~CSettingsRefCountedConstString()
{
    Pool().Release(m_Node);
}

const std::string& CSettingsRefCountedConstString::Get() const
{
    return m_Node->text;
}

size_t CSettingsRefCountedConstString::GetTotalBytes()
{
    return Pool().Total();
}

size_t CSettingsRefCountedConstString::GetReferencedBytes()
{
    return Pool().Referenced();
}

int CSettingsRefCountedConstString::GetReferenceCount(const std::string& text)
{
    return Pool().CountOf(text);
}

CSettingsGroup::CSettingsGroup() : m_Name(EmptyName()), m_Parent(nullptr), m_SiblingIndex(0) {}

CSettingsGroup::CSettingsGroup(const Identifier& name)
    : m_Name(Pooled(name)), m_Parent(nullptr), m_SiblingIndex(0)
{
}

// A child added to a second group afterwards points to that one, so only children whose parent is
// still this group are detached.
CSettingsGroup::~CSettingsGroup()
{
    // Children that others still hold must not point back here.
    for (const SettingsGroupPtrT& child : m_Children)
        if (child->m_Parent == this)
            child->m_Parent = nullptr;
}

// The shared answer for a miss. It has no children and no values, so calls can be chained, as in
// GetChild(a).GetChild(b).GetValue(c), and end in an empty text without a test between the steps.
const CSettingsGroup& CSettingsGroup::GetEmptyGroup()
{
    static const CSettingsGroup empty;
    return empty;
}

// A null child is ignored. The same group may be added again or to several groups: each list keeps
// it, but its parent and sibling index describe the latest addition only. An empty name adds the
// child without registering it, so GetNamedChild cannot find it.
void CSettingsGroup::AddChild(const SettingsGroupPtrT& child, const Identifier& name)
{
    if (!child)
        return;
    // A group inside itself would make every recursive search endless.
    for (const CSettingsGroup* group = this; group; group = group->m_Parent)
        if (group == child.get())
        {
            diag::CLog::GetInstance()->Write("settings", diag::LogWarning,
                                             "group %s refused as a child of itself", child->GetId().c_str());
            return;
        }
    child->m_Parent = this;
    child->m_SiblingIndex = m_Children.size();
    m_Children.push_back(child);
    if (!name.empty())
        m_NamedChildren.push_back(NamedChild{Pooled(name), child});
}

// Compares by address, not by tag, and removes the group from every place it has in the two lists.
// The others keep their order but may now stand at a lower index than they remember;
// GetNextSiblingRef corrects that when it is asked.
void CSettingsGroup::RemoveChild(const CSettingsGroup& group)
{
    auto isGroup = [&group](const SettingsGroupPtrT& child) { return child.get() == &group; };
    auto found = std::find_if(m_Children.begin(), m_Children.end(), isGroup);
    if (found == m_Children.end())
        return;
    // Keeps the group alive until both lists are done with it.
    const SettingsGroupPtrT removed = *found;
    m_NamedChildren.erase(std::remove_if(m_NamedChildren.begin(), m_NamedChildren.end(),
                                         [&isGroup](const NamedChild& named)
                                         { return isGroup(named.group); }),
                          m_NamedChildren.end());
    m_Children.erase(std::remove_if(m_Children.begin(), m_Children.end(), isGroup), m_Children.end());
    if (removed->m_Parent == this)
        removed->m_Parent = nullptr;
}

// A child registered under several names yields the first one; null means it was added without a
// name.
const Identifier* CSettingsGroup::RegistrationOf(const CSettingsGroup* child) const
{
    for (const NamedChild& named : m_NamedChildren)
        if (named.group.get() == child)
            return named.name;
    return nullptr;
}

// Copies the whole subtree, with new groups for all descendants. The name and attributes of the
// target are replaced, but the children are appended: 2 children copied into a target that has 3
// leave it with 5. The target's parent is not touched.
void CSettingsGroup::CopyTo(CSettingsGroup& target) const
{
    target.m_Name = m_Name;
    // A group without a source of its own leaves the target's as it is.
    if (m_Source)
        target.m_Source = m_Source;
    // A copy into this group or below it must not walk what it adds.
    const std::vector<SettingsGroupPtrT> children = m_Children;
    const std::vector<Attribute> attributes = m_Attributes;
    for (const SettingsGroupPtrT& child : children)
    {
        const Identifier* name = RegistrationOf(child.get());
        SettingsGroupPtrT copy = boost::make_shared<CSettingsGroup>();
        child->CopyTo(*copy);
        target.AddChild(copy, name ? *name : Identifier());
    }
    target.m_Attributes = attributes;
}

// Searches depth first: with recursive set, all of one child's subtree comes before the next
// child. A match deep inside the first child therefore wins over a direct second child with the
// same tag.
const CSettingsGroup* CSettingsGroup::GetChildRef(const Identifier& tag, bool recursive) const
{
    for (const SettingsGroupPtrT& child : m_Children)
    {
        if (*child->m_Name == tag)
            return child.get();
        if (recursive)
            if (const CSettingsGroup* found = child->GetChildRef(tag, true))
                return found;
    }
    return nullptr;
}

const CSettingsGroup& CSettingsGroup::GetChild(const Identifier& tag, bool recursive) const
{
    const CSettingsGroup* found = GetChildRef(tag, recursive);
    return found ? *found : GetEmptyGroup();
}

// The value must match exactly, including case. A child with the right tag but another value, or
// without the attribute, is not a match, yet its subtree is still searched when recursive is set.
const CSettingsGroup* CSettingsGroup::GetChildByAttributeRef(const Identifier& tag,
                                                             const Identifier& attribute,
                                                             const std::string& value, bool recursive) const
{
    for (const SettingsGroupPtrT& child : m_Children)
    {
        if (*child->m_Name == tag)
            if (const Attribute* found = child->FindAttribute(attribute))
                if (found->value.Get() == value)
                    return child.get();
        if (recursive)
            if (const CSettingsGroup* found = child->GetChildByAttributeRef(tag, attribute, value, true))
                return found;
    }
    return nullptr;
}

namespace
{
// One per thread, so a lookup elsewhere does not overwrite the miss a thread is about to read.
thread_local CSettingsGroup::Lookup t_LastMissed;
}

const CSettingsGroup& CSettingsGroup::GetChildByAttribute(const Identifier& tag, const Identifier& attribute,
                                                          const std::string& value, bool recursive) const
{
    const CSettingsGroup* found = GetChildByAttributeRef(tag, attribute, value, recursive);
    // A hit clears the record, so it describes the latest call of this method on the thread and
    // not some older miss. GetChildByAttributeRef leaves it alone.
    t_LastMissed = found ? Lookup() : Lookup{tag.c_str(), attribute.c_str(), value};
    return found ? *found : GetEmptyGroup();
}

const CSettingsGroup::Lookup& CSettingsGroup::GetLastMissedLookup()
{
    return t_LastMissed;
}

// Descends only through registered children: names below a child that was added without one are
// not found. The test for children merely saves a call, since every registered group is also in
// the child list.
const CSettingsGroup* CSettingsGroup::GetNamedChildRef(const Identifier& name, bool recursive) const
{
    for (const NamedChild& named : m_NamedChildren)
    {
        if (*named.name == name)
            return named.group.get();
        if (recursive && !named.group->m_Children.empty())
            if (const CSettingsGroup* found = named.group->GetNamedChildRef(name, true))
                return found;
    }
    return nullptr;
}

const CSettingsGroup& CSettingsGroup::GetNamedChild(const Identifier& name, bool recursive) const
{
    const CSettingsGroup* found = GetNamedChildRef(name, recursive);
    return found ? *found : GetEmptyGroup();
}

void CSettingsGroup::SetSourceFile(const char* source)
{
    // Few files are read: their names are kept for good.
    static std::set<std::string>* sources = new std::set<std::string>;
    // Elements of a set keep their address, so groups can share a pointer to the name. A null
    // source is stored as an empty text, which still counts as a source and ends the search in
    // GetSourceFile.
    m_Source = &*sources->insert(source ? source : "").first;
}

// The nearest group with a source decides, beginning with this one.
const std::string& CSettingsGroup::GetSourceFile() const
{
    static const std::string none;
    for (const CSettingsGroup* group = this; group; group = group->m_Parent)
        if (group->m_Source)
            return *group->m_Source;
    return none;
}

// Walks up to, but not including, the group without a parent. A window with id "main" inside a
// layout below the root gives "window[main]" first and then "layout/window[main]". A group without
// a parent gives just its own name.
std::string CSettingsGroup::GetPath() const
{
    std::string path;
    for (const CSettingsGroup* group = this; group && group->GetParent(); group = group->GetParent())
    {
        std::string step = group->GetId().c_str();
        const std::string& id = group->GetValue("id");
        if (!id.empty())
            step += "[" + id + "]";
        path = path.empty() ? step : step + "/" + path;
    }
    return path.empty() ? std::string(GetId().c_str()) : path;
}

std::string CSettingsGroup::GetLocation() const
{
    const std::string& file = GetSourceFile();
    return file.empty() ? GetPath() : file + ": " + GetPath();
}

const CSettingsGroup* CSettingsGroup::GetFirstChildRef() const
{
    if (m_Children.empty())
        return nullptr;
    // A group that stands twice in the list may still remember its later place from an earlier
    // walk; the reset makes the new walk start at the front.
    m_Children.front()->m_SiblingIndex = 0;
    return m_Children.front().get();
}

const CSettingsGroup& CSettingsGroup::GetFirstChild() const
{
    const CSettingsGroup* found = GetFirstChildRef();
    return found ? *found : GetEmptyGroup();
}

// Each step leaves the next group its place, so a walk from the first child
// visits every place once, also of a group that stands twice in the list.
const CSettingsGroup* CSettingsGroup::GetNextSiblingRef() const
{
    // A group with an empty name has no next sibling, which also ends a walk that has reached the
    // shared empty group.
    if (m_Name->empty() || !m_Parent)
        return nullptr;
    const std::vector<SettingsGroupPtrT>& siblings = m_Parent->m_Children;
    size_t at = m_SiblingIndex;
    // The remembered place is only a hint and is checked against the list. With A, B, C at 0, 1, 2
    // and A removed, C remembers 2 in a list of 2 and is searched for, which gives 1; B remembers
    // 1, finds C there and is corrected to 0.
    if (at >= siblings.size() || siblings[at].get() != this)
    {
        auto isThis = [this](const SettingsGroupPtrT& g) { return g.get() == this; };
        at = size_t(std::find_if(siblings.begin(), siblings.end(), isThis) - siblings.begin());
        m_SiblingIndex = at;
    }
    // Also ends the walk when the search found nothing, as the place is then the size of the list.
    if (at + 1 >= siblings.size())
        return nullptr;
    siblings[at + 1]->m_SiblingIndex = at + 1;
    return siblings[at + 1].get();
}

const CSettingsGroup& CSettingsGroup::GetNextSibling() const
{
    const CSettingsGroup* found = GetNextSiblingRef();
    return found ? *found : GetEmptyGroup();
}

// Counts direct children only; an empty tag counts them all.
unsigned CSettingsGroup::EnumChildren(const Identifier& tag) const
{
    if (tag.empty())
        return static_cast<unsigned>(m_Children.size());
    unsigned count = 0;
    for (const SettingsGroupPtrT& child : m_Children)
        count += *child->m_Name == tag ? 1 : 0;
    return count;
}

// The index follows the sorted order of the names, not the order in the document. One past the end
// gives the empty name.
const Identifier& CSettingsGroup::GetAttribute(unsigned index) const
{
    return index < m_Attributes.size() ? *m_Attributes[index].name : *EmptyName();
}

// Binary search of the sorted attributes.
const CSettingsGroup::Attribute* CSettingsGroup::FindAttribute(const Identifier& name) const
{
    // Works only while AddValue keeps the list in Compare order. The pointer returned leads into
    // the vector, so it must not be kept across an AddValue, which can move the elements.
    auto found =
        std::lower_bound(m_Attributes.begin(), m_Attributes.end(), name,
                         [](const Attribute& a, const Identifier& n) { return a.name->Compare(n) < 0; });
    return found != m_Attributes.end() && *found->name == name ? &*found : nullptr;
}

// A missing value and one that is present but empty look the same here; IsValue tells them apart.
// The reference leads to the pooled text, so copy it if the value may be replaced while it is in
// use.
const std::string& CSettingsGroup::GetValue(const Identifier& name) const
{
    static const std::string empty;
    const Attribute* found = FindAttribute(name);
    return found ? found->value.Get() : empty;
}

bool CSettingsGroup::IsValue(const Identifier& name) const
{
    return FindAttribute(name) != nullptr;
}

// Replaces the value of an existing name in place, otherwise inserts at the position the search
// found, which keeps the order that FindAttribute needs.
void CSettingsGroup::AddValue(const Identifier& name, const std::string& value)
{
    auto at =
        std::lower_bound(m_Attributes.begin(), m_Attributes.end(), name,
                         [](const Attribute& a, const Identifier& n) { return a.name->Compare(n) < 0; });
    if (at != m_Attributes.end() && *at->name == name)
        at->value = CSettingsRefCountedConstString(value);
    else
        m_Attributes.insert(at, Attribute{Pooled(name), CSettingsRefCountedConstString(value)});
}

void CSettingsGroup::AddValue(const char* name, const char* value)
{
    AddValue(Identifier(name ? name : ""), std::string(value ? value : ""));
}

template <> std::string CSettingsGroup::GetValueAs<std::string>(const Identifier& name) const
{
    return GetValue(name);
}

template <> std::wstring CSettingsGroup::GetValueAs<std::wstring>(const Identifier& name) const
{
    return misc::AnsiToWide(GetValue(name));
}

template <> Identifier CSettingsGroup::GetValueAs<Identifier>(const Identifier& name) const
{
    return Identifier(GetValue(name).c_str());
}

template <> misc::Vector<float> CSettingsGroup::GetValueAs<misc::Vector<float>>(const Identifier& name) const
{
    // Two numbers, as "%f %f" reads them: a second that is not there is 0.
    const std::string& text = GetValue(name);
    const float largest = std::numeric_limits<float>::max();
    float read[2] = {0, 0};
    const char* problem = nullptr;
    const char* p = text.c_str();
    for (float& value : read)
    {
        const char* end = p;
        const diag::NumberRead<float> number = diag::ReadDataFloatAt(p, &end, -largest, largest);
        // No progress means there is no further number. The text "3" gives 3 and 0 without a
        // report, and an empty text gives 0 and 0.
        if (end == p)
            break;
        value = number.value;
        // The first problem is the one reported, unless text is left over after the numbers.
        problem = problem ? problem : number.problem;
        p = end;
    }
    // "1 2 x" returns 1 and 2 but is reported for the rest; "abc" stops at the first number,
    // returns 0 and 0 and is reported as well.
    if (*diag::SkipBlanks(p))
        problem = diag::NotANumber;
    if (problem)
        diag::ReportData(LogChannel, *this, name.c_str(), problem, text,
                         diag::DataFloatText(read[0]) + " " + diag::DataFloatText(read[1]));
    return misc::Vector<float>(read[0], read[1]);
}

template <> graphics::Color CSettingsGroup::GetValueAs<graphics::Color>(const Identifier& name) const
{
    return graphics::Color::FromString(GetValue(name).c_str());
}

// Adds the data's groups after those already present and removes none. If two merged files both
// have a root element "fonts", the settings hold two such children and GetChild finds the earlier
// one. Groups read before a parse error stay.
bool CSettings::MergeXml(const void* data, size_t size, const char* source)
{
    MergeContext context{this, source};
    return ParseXml(data, size, &context, &OnElementBegin, &OnAttribute, nullptr, nullptr, nullptr, source);
}

bool CSettings::LoadXml(const std::string& path)
{
    diag::CLog* log = diag::CLog::GetInstance();
    log->Write(LogChannel, diag::LogTrace, "CSettings::LoadXml loading %s", DisplayPath(path).c_str());
    CGamePack* pack = CGamePack::GetInstance();
    uint32_t size = 0;
    const void* data = pack->LoadFile(path.c_str(), &size);
    bool loaded = false;
    if (data)
    {
        loaded = MergeXml(data, size, path.c_str());
        pack->FreeFile(data);
    }
    // A file that cannot be loaded and one that does not parse end in the same log line and the
    // same false.
    if (!loaded)
        log->Write(LogChannel, diag::LogError, "CSettings::LoadXml failed on file %s",
                   DisplayPath(path).c_str());
    return loaded;
}

// Reads through a file mapping instead of the pack. The absolute path also becomes the source name
// of the groups, in UTF-8.
bool CSettings::LoadXmlDirect(const std::wstring& path)
{
    diag::CLog* log = diag::CLog::GetInstance();
    const std::wstring absolute = MakeAbsolutePath(path);
    log->WriteW(LogChannel, diag::LogTrace, L"CSettings::LoadXml loading %ls", DisplayPath(absolute).c_str());
    uint32_t size = 0;
    const void* data = MapFileW(absolute, &size);
    bool loaded = false;
    if (data)
    {
        loaded = MergeXml(data, size, misc::WideToUtf8(absolute).c_str());
        // The mapping can go now, since the groups hold their names and values as pooled copies.
        UnmapFile(data);
    }
    if (!loaded)
        log->WriteW(LogChannel, diag::LogError, L"CSettings::LoadXml failed on file %ls",
                    DisplayPath(absolute).c_str());
    return loaded;
}
} // namespace core
} // namespace bw
