// Resource declarations read from XML: which fonts exist, under which id,
// with which texture image, properties file and colour, arranged in named
// groups. The font manager walks the groups to create its fonts.
//
// XML form: the file's root element (any tag) stands for the target group;
// inside it "group" elements (attributes "id", "flags") are child groups and
// "font" elements (attributes "id", "image", "file", "color") declarations,
// tags and attribute names in any case. Other elements are ignored with
// everything inside them. What is not taken as written is reported once with
// its element: a value cut to an identifier's room, a colour that is no
// 32-bit number, a group's flags text (never read) and a duplicate id.
#pragma once

#include "core/color.h"
#include "core/idpool.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace bw
{
namespace core
{
// A declared resource: an id and the flags of the group it was declared in.
class Declaration
{
public:
    Declaration();
    virtual ~Declaration() = default;

    // Takes one XML attribute (the value cut to an identifier's room).
    virtual void SetAttribute(const char* name, size_t nameLength, const char* value, size_t valueLength) = 0;
    // Called when the start tag is complete, before the declaration counts.
    virtual void OnStartTagEnd() {}

    const Identifier& GetId() const { return *m_Id; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }

protected:
    const Identifier* m_Id;
    uint32_t m_Flags;
};

class FontDeclaration : public Declaration
{
public:
    FontDeclaration();

    // "id", "image", "file", "color" (a signed decimal 0xAARRGGBB).
    void SetAttribute(const char* name, size_t nameLength, const char* value, size_t valueLength) override;

    const Identifier& GetImage() const { return *m_Image; }
    const std::string& GetFile() const { return m_File; }
    const graphics::Color& GetColor() const { return m_Color; }

private:
    const Identifier* m_Image;
    std::string m_File;
    graphics::Color m_Color;
};

// A named group of declarations and child groups, held by value.
class CDeclarationGroup
{
public:
    CDeclarationGroup();

    const Identifier& GetName() const { return *m_Name; }
    // Copied into every declaration made directly inside the group; a
    // "flags" attribute sets it to 0 (the text is not read).
    uint32_t GetFlags() const { return m_Flags; }
    // In document order.
    const std::list<CDeclarationGroup>& GetChildGroups() const { return m_ChildGroups; }
    const std::vector<FontDeclaration>& GetDeclarations() const { return m_Declarations; }

private:
    friend class DeclarationParser;
    friend class CResourceDeclarations;

    const Identifier* m_Name;
    uint32_t m_Flags;
    // A list, so that groups keep their place while others are added.
    std::list<CDeclarationGroup> m_ChildGroups;
    std::vector<FontDeclaration> m_Declarations;
};

// The root group.
class CResourceDeclarations : public CDeclarationGroup
{
public:
    // Reads the file through the pack file system into the group named
    // groupName (the root for an empty name). A missing file is skipped
    // silently; false when it is missing or does not parse.
    bool LoadXml(const char* path, const Identifier& groupName);
    // The parse step on its own; the first child group named groupName
    // (case-sensitive) is the target, a new one when there is none. A
    // declaration whose id was already declared in the same data is logged
    // and dropped: the first one wins. source names the data in reports.
    bool Parse(const void* data, size_t size, const Identifier& groupName, const char* source = nullptr);
};
} // namespace core
} // namespace bw
