#include "core/resources.h"

#include "core/gamepack.h"
#include "core/log.h"
#include "core/textutils.h"
#include "core/xml.h"

#include <cstdlib>
#include <set>

namespace bw
{
namespace core
{
namespace
{
const char* const LogChannel = "resdecl";

const Identifier* EmptyId()
{
    static const Identifier* id = InternString(Identifier());
    return id;
}

const Identifier* Pooled(const char* text, size_t length)
{
    return InternString(Identifier(text, length));
}

// What a level of the XML stands for (the reader's first two user words).
enum class LevelKind
{
    None,
    Group,
    Declaration
};
} // namespace

// Feeds the XML reader's events into a target group.
class DeclarationParser
{
public:
    explicit DeclarationParser(CDeclarationGroup& target) : m_Target(target) {}

    static void OnElementBegin(void* context, XmlLevel* levels, int depth)
    {
        static_cast<DeclarationParser*>(context)->ElementBegin(levels, depth);
    }
    static void OnAttribute(void* context, XmlLevel* levels, int depth, const XmlSpan& name,
                            const XmlSpan& value, bool)
    {
        static_cast<DeclarationParser*>(context)->Attribute(levels[depth], name, value);
    }
    static void OnStartTagEnd(void* context, XmlLevel* levels, int depth)
    {
        static_cast<DeclarationParser*>(context)->StartTagEnd(levels[depth]);
    }

private:
    static void SetLevel(XmlLevel& level, LevelKind kind, void* object)
    {
        level.User[0] = object;
        level.User[1] = reinterpret_cast<void*>(static_cast<uintptr_t>(kind));
    }
    static LevelKind KindOf(const XmlLevel& level)
    {
        return static_cast<LevelKind>(reinterpret_cast<uintptr_t>(level.User[1]));
    }

    void ElementBegin(XmlLevel* levels, int depth)
    {
        XmlLevel& level = levels[depth];
        SetLevel(level, LevelKind::None, nullptr);
        if (depth == 0)
        {
            SetLevel(level, LevelKind::Group, &m_Target);
            return;
        }
        // Only groups hold groups and declarations.
        if (KindOf(levels[depth - 1]) != LevelKind::Group)
            return;
        CDeclarationGroup& parent = *static_cast<CDeclarationGroup*>(levels[depth - 1].User[0]);
        const size_t length = static_cast<size_t>(level.NameLength);
        if (misc::EqualsIgnoringCase(level.Name, length, "group"))
        {
            parent.m_ChildGroups.emplace_back();
            SetLevel(level, LevelKind::Group, &parent.m_ChildGroups.back());
        }
        else if (misc::EqualsIgnoringCase(level.Name, length, "font"))
        {
            parent.m_Declarations.emplace_back();
            parent.m_Declarations.back().SetFlags(parent.m_Flags);
            m_Open = &parent.m_Declarations;
            SetLevel(level, LevelKind::Declaration, &parent.m_Declarations.back());
        }
    }

    void Attribute(XmlLevel& level, const XmlSpan& name, const XmlSpan& value)
    {
        const size_t nameLength = static_cast<size_t>(name.Length);
        const size_t valueLength = static_cast<size_t>(value.Length);
        switch (KindOf(level))
        {
        case LevelKind::Group:
        {
            CDeclarationGroup& group = *static_cast<CDeclarationGroup*>(level.User[0]);
            if (misc::EqualsIgnoringCase(name.Ptr, nameLength, "id"))
                group.m_Name = Pooled(value.Ptr, valueLength);
            else if (misc::EqualsIgnoringCase(name.Ptr, nameLength, "flags"))
                group.m_Flags = 0;
            break;
        }
        case LevelKind::Declaration:
            static_cast<Declaration*>(level.User[0])
                ->SetAttribute(name.Ptr, nameLength, value.Ptr, valueLength);
            break;
        case LevelKind::None:
            break;
        }
    }

    void StartTagEnd(XmlLevel& level)
    {
        if (KindOf(level) != LevelKind::Declaration)
            return;
        Declaration& declaration = *static_cast<Declaration*>(level.User[0]);
        declaration.OnStartTagEnd();
        // Pooled ids compare by pointer.
        if (m_Ids.insert(&declaration.GetId()).second)
            return;
        diag::CLog::GetInstance()->Write(LogChannel, diag::LogWarning,
                                         "Resource declaration \"%s\" already loaded.",
                                         declaration.GetId().c_str());
        m_Open->pop_back();
        SetLevel(level, LevelKind::None, nullptr);
    }

    CDeclarationGroup& m_Target;
    std::set<const Identifier*> m_Ids;
    // The declarations that the open declaration was appended to.
    std::vector<FontDeclaration>* m_Open = nullptr;
};

Declaration::Declaration() : m_Id(EmptyId()), m_Flags(0) {}

FontDeclaration::FontDeclaration() : m_Image(EmptyId()) {}

void FontDeclaration::SetAttribute(const char* name, size_t nameLength, const char* value, size_t valueLength)
{
    const Identifier text(value, valueLength);
    if (misc::EqualsIgnoringCase(name, nameLength, "id"))
        m_Id = InternString(text);
    else if (misc::EqualsIgnoringCase(name, nameLength, "image"))
        m_Image = InternString(text);
    else if (misc::EqualsIgnoringCase(name, nameLength, "file"))
        m_File = text.c_str();
    else if (misc::EqualsIgnoringCase(name, nameLength, "color"))
        // The low 32 bits: "-1" and "4294967295" are both opaque white.
        m_Color = graphics::Color::FromARGB(static_cast<uint32_t>(std::strtoll(text.c_str(), nullptr, 10)));
}

CDeclarationGroup::CDeclarationGroup() : m_Name(EmptyId()), m_Flags(0) {}

bool CResourceDeclarations::Parse(const void* data, size_t size, const Identifier& groupName,
                                  const char* source)
{
    CDeclarationGroup* target = this;
    if (!groupName.empty())
    {
        target = nullptr;
        for (CDeclarationGroup& group : m_ChildGroups)
            if (group.GetName() == groupName)
            {
                target = &group;
                break;
            }
        if (!target)
        {
            m_ChildGroups.emplace_back();
            target = &m_ChildGroups.back();
        }
    }
    DeclarationParser parser(*target);
    const bool parsed =
        ParseXml(data, size, &parser, &DeclarationParser::OnElementBegin, &DeclarationParser::OnAttribute,
                 &DeclarationParser::OnStartTagEnd, nullptr, nullptr, source);
    if (!groupName.empty())
        target->m_Name = InternString(groupName);
    return parsed;
}

bool CResourceDeclarations::LoadXml(const char* path, const Identifier& groupName)
{
    CGamePack* pack = CGamePack::GetInstance();
    uint32_t size = 0;
    const void* data = pack->LoadFile(path, &size);
    if (!data)
        return false;
    const bool parsed = Parse(data, size, groupName, path);
    pack->FreeFile(data);
    return parsed;
}
} // namespace core
} // namespace bw
