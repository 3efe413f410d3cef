#include "quest/questxml.h"

#include "core/datareport.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/textconvert.h"
#include "core/xmlwriter.h"
#include "quest/clipobject.h"
#include "quest/imageobject.h"
#include "quest/scenegroup.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace qe
{
namespace xml
{
namespace
{
// used: what the number is read as.
void LogMalformed(const CSettingsGroup* node, const char* name, const std::string& text,
                  const std::string& used)
{
    bw::diag::ReportData("quest", *node, name, bw::diag::NotANumber, text, used);
}

void LogClamped(const CSettingsGroup* node, const char* name, const std::string& text,
                const std::string& used)
{
    bw::diag::ReportData("quest", *node, name, bw::diag::OutOfRange, text, used);
}

std::string Shown(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

bool OnlyBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    return *p == 0;
}

// One float from p on, as far as it goes: 0 for none or for an infinity or
// NaN spelt out (malformed), the largest float of its sign beyond the range
// (clamped).
float ReadFloat(const char* p, char** end, bool& malformed, bool& clamped)
{
    errno = 0;
    const double value = std::strtod(p, end);
    if (*end == p || std::isnan(value) || (std::isinf(value) && errno != ERANGE))
    {
        malformed = malformed || *end != p;
        return 0;
    }
    const double limit = std::numeric_limits<float>::max();
    clamped = clamped || std::fabs(value) > limit;
    return static_cast<float>(std::max(-limit, std::min(limit, value)));
}

int ParseInt(const CSettingsGroup* node, const char* name, const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    (void)std::strtoll(start, &end, 10);
    bool clamped = false;
    const int value = bw::misc::ParseSaturatedInt(start, &clamped);
    if (end == start || !OnlyBlanks(end))
        LogMalformed(node, name, text, std::to_string(value));
    else if (clamped)
        LogClamped(node, name, text, std::to_string(value));
    return value;
}

float ParseFloat(const CSettingsGroup* node, const char* name, const std::string& text)
{
    char* end = nullptr;
    bool malformed = false, clamped = false;
    const float value = ReadFloat(text.c_str(), &end, malformed, clamped);
    if (malformed || end == text.c_str() || !OnlyBlanks(end))
        LogMalformed(node, name, text, Shown(value));
    else if (clamped)
        LogClamped(node, name, text, Shown(value));
    return value;
}

FloatVector ParseVector(const CSettingsGroup* node, const char* name, const std::string& text)
{
    FloatVector v;
    char* end = nullptr;
    bool malformed = false, clamped = false;
    v.X = ReadFloat(text.c_str(), &end, malformed, clamped);
    if (end != text.c_str())
    {
        const char* p = end;
        v.Y = ReadFloat(p, &end, malformed, clamped);
    }
    if (!text.empty() && (malformed || !OnlyBlanks(end)))
        LogMalformed(node, name, text, Shown(v.X) + " " + Shown(v.Y));
    else if (clamped)
        LogClamped(node, name, text, Shown(std::fabs(v.X) > std::fabs(v.Y) ? v.X : v.Y));
    return v;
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

ObjectId Id(const CSettingsGroup* node, const char* name)
{
    const std::string& text = Text(node, name);
    ObjectId id;
    if (!id.Assign(text.c_str()))
        bw::diag::ReportData(
            "quest", *node, name,
            ("is longer than " + std::to_string(ObjectId::Capacity - 1) + " characters").c_str(), text,
            "\"" + std::string(id.c_str()) + "\"");
    return id;
}

namespace
{
std::string Bytes(size_t count)
{
    return std::to_string(count) + " bytes";
}

// An empty result of a text that is not empty: the conversion failed.
template <class Converted>
Converted Reported(const CSettingsGroup* node, const char* name, size_t bytes, Converted converted)
{
    if (bytes && converted.empty())
        bw::diag::ReportData("quest", *node, name, "is too long to convert", Bytes(bytes), "an empty text");
    return converted;
}
} // namespace

std::string Ansi(const CSettingsGroup* node, const char* name, size_t limit)
{
    std::string text = Text(node, name);
    const size_t bytes = text.size();
    bw::misc::CutToFit(text, limit);
    std::string ansi = Reported(node, name, text.size(), bw::misc::Utf8ToAnsi(text));
    // Malformed bytes become U+FFFD, three bytes each.
    const size_t converted = ansi.size();
    bw::misc::CutToFit(ansi, limit);
    if (bytes > limit || converted > limit)
        bw::diag::ReportData("quest", *node, name, "is too long for the binary form", Bytes(bytes),
                             "the text cut to " + Bytes(ansi.size()));
    return ansi;
}

std::wstring Wide(const CSettingsGroup* node, const char* name)
{
    const std::string& text = Text(node, name);
    return Reported(node, name, text.size(), bw::misc::Utf8ToWide(text));
}

bool IsStateElement(const CSettingsGroup* group, const CSettingsGroup* child)
{
    const char* tag = child->GetId().c_str();
    if (std::strcmp(tag, "group") == 0)
        bw::diag::ReportData("quest", *group, "", "holds a group, which a group cannot hold",
                             Text(child, "id"), "nothing of it");
    return std::strcmp(tag, "object") == 0;
}

int Int(const CSettingsGroup* node, const char* name, int fallback)
{
    if (!Has(node, name))
        return fallback;
    const std::string& text = Text(node, name);
    return text.empty() ? 0 : ParseInt(node, name, text);
}

float Float(const CSettingsGroup* node, const char* name, float fallback)
{
    if (!Has(node, name))
        return fallback;
    const std::string& text = Text(node, name);
    return text.empty() ? 0.0f : ParseFloat(node, name, text);
}

FloatVector Vector(const CSettingsGroup* node, const char* name, const FloatVector& fallback)
{
    return Has(node, name) ? ParseVector(node, name, Text(node, name)) : fallback;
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
