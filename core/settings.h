// The settings tree: "game.xml" and the XML property files merged into one
// tree of groups whose attributes are short texts. Every XML element becomes a
// group named by its tag; a "named_object" wrapper makes no group of its own
// but registers its content under its "name" in the group that encloses it.
//
// Attribute values live once each in a process-wide pool of reference-counted
// texts. The tree is used from the main thread.
#pragma once

#include "core/color.h"
#include "core/geometry.h"
#include "core/idpool.h"
#include "core/liveobject.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace bw
{
namespace core
{
// A handle on a pooled value text; each handle holds one reference. The pool
// keeps one node per distinct text and, when a release leaves more than 10 %
// of its bytes (above 4096 bytes in all) unreferenced, erases every
// unreferenced node.
class CSettingsRefCountedConstString
{
public:
    CSettingsRefCountedConstString();
    explicit CSettingsRefCountedConstString(const std::string& text);
    CSettingsRefCountedConstString(const CSettingsRefCountedConstString& other);
    CSettingsRefCountedConstString& operator=(const CSettingsRefCountedConstString& other);
    ~CSettingsRefCountedConstString();

    const std::string& Get() const;

    // Pool figures: bytes count each text's length + 1.
    static size_t GetTotalBytes();
    static size_t GetReferencedBytes();
    // References held on text; -1 when the pool has no node for it.
    static int GetReferenceCount(const std::string& text);

    struct Node;

private:
    const Node* m_Node;
};

class CSettingsGroup;
typedef boost::shared_ptr<CSettingsGroup> SettingsGroupPtrT;

class CSettingsGroup : public misc::CLiveObject
{
public:
    CSettingsGroup();
    explicit CSettingsGroup(const Identifier& name);
    virtual ~CSettingsGroup();
    CSettingsGroup(const CSettingsGroup&) = delete;
    CSettingsGroup& operator=(const CSettingsGroup&) = delete;

    // The group that lookups answer when they find nothing: no name, no
    // attributes, no children.
    static const CSettingsGroup& GetEmptyGroup();

    const Identifier& GetId() const { return *m_Name; }
    CSettingsGroup* GetParent() const { return m_Parent; }
    // The file the group was read from (the source named to MergeXml, kept
    // on each file's root element), found on the way up; empty for groups
    // built in code.
    const std::string& GetSourceFile() const;
    void SetSourceFile(const char* source);
    // Where the group sits in the tree: its tags from the top, each with its
    // "id" when it has one ("window[loading]/button_widget[ok]").
    std::string GetPath() const;
    // The file and the path, as log lines name a group ("gui.xml:
    // window[loading]/button_widget[ok]"); the path alone without a file.
    std::string GetLocation() const;

    // Appends child; a non-empty name also registers it as a named child.
    void AddChild(const SettingsGroupPtrT& child, const Identifier& name);
    // Removes the group from the children and every registration of it.
    void RemoveChild(const CSettingsGroup& group);
    // Gives target this group's name, copies of the children (added after
    // target's own) and this group's attributes (in place of target's).
    void CopyTo(CSettingsGroup& target) const;

    // The first child named tag; with recursive, each child's subtree is
    // searched right after the child itself.
    const CSettingsGroup& GetChild(const Identifier& tag, bool recursive = false) const;
    const CSettingsGroup* GetChildRef(const Identifier& tag, bool recursive = false) const;
    // The first child named tag whose attribute has exactly value.
    const CSettingsGroup& GetChildByAttribute(const Identifier& tag, const Identifier& attribute,
                                              const std::string& value, bool recursive = false) const;
    const CSettingsGroup* GetChildByAttributeRef(const Identifier& tag, const Identifier& attribute,
                                                 const std::string& value, bool recursive = false) const;
    // What the thread's last GetChildByAttribute sought when it found nothing
    // and answered the empty group (all empty when its last one found its
    // group): whoever is handed the empty group can name what is missing.
    struct Lookup
    {
        std::string tag;
        std::string attribute;
        std::string value;
    };
    static const Lookup& GetLastMissedLookup();
    // The first child registered under name; with recursive, after each
    // registration that does not match, that group's own registrations.
    const CSettingsGroup& GetNamedChild(const Identifier& name, bool recursive = false) const;
    const CSettingsGroup* GetNamedChildRef(const Identifier& name, bool recursive = false) const;
    const CSettingsGroup& GetFirstChild() const;
    const CSettingsGroup* GetFirstChildRef() const;
    // The child behind this one in its parent's list (none for a group
    // without name or parent).
    const CSettingsGroup& GetNextSibling() const;
    const CSettingsGroup* GetNextSiblingRef() const;
    // Children named tag; all of them for an empty tag.
    unsigned EnumChildren(const Identifier& tag) const;

    // Attributes are kept sorted by name.
    unsigned EnumAttributes() const { return static_cast<unsigned>(m_Attributes.size()); }
    // The name at index; the empty name when out of range.
    const Identifier& GetAttribute(unsigned index) const;
    // The value text; an empty text when missing.
    const std::string& GetValue(const Identifier& name) const;
    bool IsValue(const Identifier& name) const;
    // Adds the attribute, or replaces the value of an existing one.
    void AddValue(const Identifier& name, const std::string& value);
    void AddValue(const char* name, const char* value);

    // The value as std::string, std::wstring (from the ANSI code page),
    // Identifier (cut to its room), misc::Vector<float> (read with "%f %f",
    // unread components 0) or graphics::Color (Color::FromString). A missing
    // attribute reads as an empty text.
    template <class T> T GetValueAs(const Identifier& name) const;
    // Sets target only when the attribute exists.
    template <class T> void ReadValue(const Identifier& name, T& target) const
    {
        if (IsValue(name))
            target = GetValueAs<T>(name);
    }

private:
    struct Attribute
    {
        const Identifier* name;
        CSettingsRefCountedConstString value;
    };
    struct NamedChild
    {
        const Identifier* name;
        SettingsGroupPtrT group;
    };

    const Attribute* FindAttribute(const Identifier& name) const;
    const Identifier* RegistrationOf(const CSettingsGroup* child) const;

    const Identifier* m_Name;
    CSettingsGroup* m_Parent;
    // Where this group stood in its parent's children when last seen there,
    // so that walking the siblings takes a step each.
    mutable size_t m_SiblingIndex;
    const std::string* m_Source = nullptr;
    std::vector<SettingsGroupPtrT> m_Children;
    std::vector<NamedChild> m_NamedChildren;
    std::vector<Attribute> m_Attributes;
};

template <> std::string CSettingsGroup::GetValueAs<std::string>(const Identifier& name) const;
template <> std::wstring CSettingsGroup::GetValueAs<std::wstring>(const Identifier& name) const;
template <> Identifier CSettingsGroup::GetValueAs<Identifier>(const Identifier& name) const;
template <> misc::Vector<float> CSettingsGroup::GetValueAs<misc::Vector<float>>(const Identifier& name) const;
template <> graphics::Color CSettingsGroup::GetValueAs<graphics::Color>(const Identifier& name) const;

// The root of a settings tree; each loaded file's elements become groups
// under it, beside those of earlier files.
class CSettings : public CSettingsGroup
{
public:
    // Through the pack file system. False (after a log line) when the file
    // is missing or does not parse; what was read stays in the tree.
    bool LoadXml(const std::string& path);
    // From disk, bypassing the pack; a relative path is taken from the
    // working folder.
    bool LoadXmlDirect(const std::wstring& path);
    // The parse step on its own; source names the data in messages.
    bool MergeXml(const void* data, size_t size, const char* source);
};
} // namespace core
} // namespace bw
