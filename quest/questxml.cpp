#include "quest/questxml.h"

#include "core/log.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/xmlwriter.h"
#include "quest/clipobject.h"
#include "quest/imageobject.h"
#include "quest/scenegroup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qe
{
namespace xml
{
namespace
{
void LogMalformed(const char* name, const std::string& text)
{
    bw::diag::CLog::GetInstance()->Write("quest", bw::diag::LogWarning,
                                         "Malformed number \"%s\" in attribute \"%s\"", text.c_str(), name);
}

bool OnlyBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    return *p == 0;
}
} // namespace

const std::string& Text(const CSettingsGroup* node, const char* name)
{
    return node->GetValue(bw::Identifier(name));
}

bool Has(const CSettingsGroup* node, const char* name)
{
    return node->IsValue(bw::Identifier(name));
}

int ParseInt(const std::string& text, const char* name)
{
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    (void)std::strtol(start, &end, 10);
    if (end == start || !OnlyBlanks(end) || errno == ERANGE)
        LogMalformed(name, text);
    return bw::misc::ParseSaturatedInt(start);
}

float ParseFloat(const std::string& text, const char* name)
{
    const char* start = text.c_str();
    char* end = nullptr;
    const float value = std::strtof(start, &end);
    if (end == start || !OnlyBlanks(end))
        LogMalformed(name, text);
    return end == start ? 0.0f : value;
}

FloatVector ParseVector(const std::string& text, const char* name)
{
    FloatVector v;
    const char* p = text.c_str();
    char* end = nullptr;
    v.X = std::strtof(p, &end);
    if (end == p)
        v.X = 0;
    else
    {
        p = end;
        v.Y = std::strtof(p, &end);
        if (end == p)
            v.Y = 0;
    }
    if (!OnlyBlanks(end ? end : p) && !text.empty())
        LogMalformed(name, text);
    return v;
}

int Int(const CSettingsGroup* node, const char* name, int fallback)
{
    if (!Has(node, name))
        return fallback;
    const std::string& text = Text(node, name);
    return text.empty() ? 0 : ParseInt(text, name);
}

float Float(const CSettingsGroup* node, const char* name, float fallback)
{
    if (!Has(node, name))
        return fallback;
    const std::string& text = Text(node, name);
    return text.empty() ? 0.0f : ParseFloat(text, name);
}

FloatVector Vector(const CSettingsGroup* node, const char* name, const FloatVector& fallback)
{
    return Has(node, name) ? ParseVector(Text(node, name), name) : fallback;
}

Color ColorOf(const CSettingsGroup* node)
{
    return Has(node, "color") ? Color::FromString(Text(node, "color").c_str()) : Color();
}

void Attr(CXmlElement& element, const char* name, const std::string& value)
{
    element.Attr(name, bw::misc::EscapeXml(value).c_str());
}

CBaseSceneObject* CreateObject(const CSettingsGroup* node, bool stateOnly)
{
    CBaseSceneObject* object = nullptr;
    const char* tag = node->GetId().c_str();
    if (std::strcmp(tag, "group") == 0)
        object = new CSceneGroup();
    else if (std::strcmp(tag, "object") == 0)
    {
        const std::string& type = Text(node, "type");
        if (type == "image")
            object = new CImageObject();
        else if (type == "clip")
            object = new CClipObject();
    }
    if (object)
        object->Load(node, stateOnly);
    return object;
}
} // namespace xml
} // namespace qe
