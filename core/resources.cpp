/*
 * Fills a tree of declaration groups from XML while the reader walks it. Parse picks the target
 * group and hands a parser object to ParseXml, whose three callbacks do the work: the element
 * callback creates the group or declaration, the attribute callback collects names and values, and
 * the end of the start tag applies them. The reader's per-level user words carry the object an
 * open element stands for, so a child finds its parent one level up. A declaration therefore
 * exists before its id is known, and a duplicate is taken out again once its tag is whole.
 */
#include "core/resources.h"

#include "core/datareport.h"
#include "core/gamepack.h"
#include "core/log.h"
#include "core/numberreader.h"
#include "core/textutils.h"
#include "core/xml.h"
#include "core/xmlplace.h"

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bw
{
namespace core
{
namespace
{
const char* const LogChannel = "resdecl";

const Identifier* EmptyId()
{
    // Interned once and shared, so that a new declaration or group starts with an id its getters
    // can dereference without a null test.
    static const Identifier* id = InternString(Identifier());
    return id;
}

const Identifier* Pooled(const char* text, size_t length)
{
    return InternString(Identifier(text, length));
}

bool IsName(const std::string& name, const char* expected)
{
    return misc::EqualsIgnoringCase(name.c_str(), name.size(), expected);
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
    DeclarationParser(CDeclarationGroup& target, const char* source)
        : m_Target(target), m_Places(LogChannel, source ? source : "")
    {
    }

    static void OnElementBegin(void* context, XmlLevel* levels, int depth)
    {
        static_cast<DeclarationParser*>(context)->ElementBegin(levels, depth);
    }
    static void OnAttribute(void* context, XmlLevel*, int, const XmlSpan& name, const XmlSpan& value, bool)
    {
        static_cast<DeclarationParser*>(context)->m_Attributes.emplace_back(
            std::string(name.Ptr, static_cast<size_t>(name.Length)),
            std::string(value.Ptr, static_cast<size_t>(value.Length)));
    }
    // The attributes are taken when the start tag is whole, so that a report
    // names the element by its id.
    static void OnStartTagEnd(void* context, XmlLevel* levels, int depth)
    {
        DeclarationParser& parser = *static_cast<DeclarationParser*>(context);
        // Two passes: when color is written before id, the first pass still makes the id known
        // before the second can report the colour.
        for (const auto& attribute : parser.m_Attributes)
            if (IsName(attribute.first, "id"))
                parser.m_Places.SetId(depth, attribute.second);
        for (const auto& attribute : parser.m_Attributes)
            parser.Attribute(levels[depth], depth, attribute.first, attribute.second);
        parser.m_Attributes.clear();
        parser.StartTagEnd(levels[depth], depth);
    }

private:
    static void SetLevel(XmlLevel& level, LevelKind kind, void* object)
    {
        // The two words belong together: the kind in word 1 tells which type the pointer in word 0
        // may be cast to.
        level.User[0] = object;
        level.User[1] = reinterpret_cast<void*>(static_cast<uintptr_t>(kind));
    }
    static LevelKind KindOf(const XmlLevel& level)
    {
        return static_cast<LevelKind>(reinterpret_cast<uintptr_t>(level.User[1]));
    }

    void ElementBegin(XmlLevel* levels, int depth)
    {
        m_Places.Begin(levels, depth);
        m_Attributes.clear();
        XmlLevel& level = levels[depth];
        // Set before the early returns, so that an element that is not taken reads as None. Its
        // children then fail the parent test below and are ignored as well.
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
            // The new group starts with flags 0; it does not take over its parent's.
            parent.m_ChildGroups.emplace_back();
            SetLevel(level, LevelKind::Group, &parent.m_ChildGroups.back());
        }
        else if (misc::EqualsIgnoringCase(level.Name, length, "font"))
        {
            // The level keeps a pointer into this vector. It stays good while the font is open,
            // because nothing inside a font can append a declaration and make the vector grow.
            parent.m_Declarations.emplace_back();
            parent.m_Declarations.back().SetFlags(parent.m_Flags);
            m_Open = &parent.m_Declarations;
            SetLevel(level, LevelKind::Declaration, &parent.m_Declarations.back());
        }
    }

    void Report(int depth, const std::string& attribute, const char* problem, const std::string& found,
                const std::string& used)
    {
        m_Places.Report(depth, attribute.c_str(), problem, found, used);
    }

    void Attribute(XmlLevel& level, int depth, const std::string& name, const std::string& value)
    {
        const LevelKind kind = KindOf(level);
        if (kind == LevelKind::None)
            return;
        // Every value goes through an identifier's room.
        const Identifier text(value.c_str(), value.size());
        // A value of 100 characters leaves 87 in text, so the lengths differ and the cut is
        // reported.
        if (text.Length() != value.size())
            Report(depth, name, "is longer than 87 characters", value,
                   "\"" + std::string(text.c_str()) + "\"");
        if (kind == LevelKind::Group)
        {
            CDeclarationGroup& group = *static_cast<CDeclarationGroup*>(level.User[0]);
            if (IsName(name, "id"))
                group.m_Name = Pooled(value.c_str(), value.size());
            else if (IsName(name, "flags"))
            {
                // An empty text and exactly "0" pass in silence; "00" or "1" is reported. The
                // flags become 0 in each case.
                if (!value.empty() && value != "0")
                    Report(depth, name, diag::IgnoredValue, value, "0");
                group.m_Flags = 0;
            }
            return;
        }
        if (IsName(name, "color"))
        {
            // Read here only to report a problem with its place in the document; SetAttribute
            // reads the text again for the colour it stores.
            const diag::NumberRead<uint32_t> color =
                diag::ReadDataArgb(text.c_str(), diag::EmptyText::NoNumber);
            if (color.problem)
                Report(depth, name, color.problem, value, color.used);
        }
        // Gets the uncut value, since SetAttribute makes its own cut.
        static_cast<Declaration*>(level.User[0])
            ->SetAttribute(name.c_str(), name.size(), value.c_str(), value.size());
    }

    void StartTagEnd(XmlLevel& level, int depth)
    {
        if (KindOf(level) != LevelKind::Declaration)
            return;
        // The ids cover the whole parse, across groups, so the same id in two different groups is
        // a duplicate too. A font without an id keeps the empty id, which counts like any other:
        // the second such font is dropped.
        Declaration& declaration = *static_cast<Declaration*>(level.User[0]);
        declaration.OnStartTagEnd();
        // Pooled ids compare by pointer.
        if (m_Ids.insert(&declaration.GetId()).second)
            return;
        // The report must come before pop_back, which destroys the declaration that the reference
        // names. The level is then set to None so that its pointer to the destroyed object is not
        // followed.
        Report(depth, "id", diag::DuplicateId, declaration.GetId().c_str(), "the first declaration");
        m_Open->pop_back();
        SetLevel(level, LevelKind::None, nullptr);
    }

    CDeclarationGroup& m_Target;
    CXmlPlaces m_Places;
    std::vector<std::pair<std::string, std::string>> m_Attributes;
    std::set<const Identifier*> m_Ids;
    // The declarations that the open declaration was appended to.
    std::vector<FontDeclaration>* m_Open = nullptr;
};

Declaration::Declaration() : m_Id(EmptyId()), m_Flags(0) {}

FontDeclaration::FontDeclaration() : m_Image(EmptyId()) {}

void FontDeclaration::SetAttribute(const char* name, size_t nameLength, const char* value, size_t valueLength)
{
    // A name that matches none of the four is ignored, and a repeated attribute overwrites the
    // earlier one.
    const Identifier text(value, valueLength);
    if (misc::EqualsIgnoringCase(name, nameLength, "id"))
        m_Id = InternString(text);
    else if (misc::EqualsIgnoringCase(name, nameLength, "image"))
        m_Image = InternString(text);
    else if (misc::EqualsIgnoringCase(name, nameLength, "file"))
        m_File = text.c_str();
    else if (misc::EqualsIgnoringCase(name, nameLength, "color"))
        m_Color = graphics::Color::FromARGB(diag::ReadDataArgb(text.c_str()).value);
}

CDeclarationGroup::CDeclarationGroup() : m_Name(EmptyId()), m_Flags(0) {}

// Adds to what the target already holds. Nothing is rolled back on failure: a group created here
// and the declarations read before the error stay. Duplicate ids are looked for within one call
// only, so a second call may declare an id again.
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
    DeclarationParser parser(*target, source);
    const bool parsed =
        ParseXml(data, size, &parser, &DeclarationParser::OnElementBegin, &DeclarationParser::OnAttribute,
                 &DeclarationParser::OnStartTagEnd, nullptr, nullptr, source);
    // Done after the parse because an "id" on the root element would have renamed the target, and
    // the next call with this groupName would not find it. It also gives a newly created group its
    // name.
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
    // The result is held until the file's data is given back, which happens whether or not the
    // parse succeeded.
    const bool parsed = Parse(data, size, groupName, path);
    pack->FreeFile(data);
    return parsed;
}
} // namespace core
} // namespace bw
