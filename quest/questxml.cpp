/*
 * Turns the attributes of a settings node into numbers, vectors, identifiers, texts and colours,
 * and builds scene objects from whole elements. The readers fetch their text through Text, and
 * those with a fallback ask Has first, so that an absent attribute can be told from an empty one.
 * Bad input does not stop a load: a usable value is returned and the problem goes to ReportData.
 * CreateObject and CSceneGroup::Load call each other, which is how a group element brings in its
 * states.
 */
#include "quest/questxml.h"

#include "core/datareport.h"
#include "core/numberreader.h"
#include "core/settings.h"
#include "core/textconvert.h"
#include "core/xmlwriter.h"
#include "quest/clipobject.h"
#include "quest/imageobject.h"
#include "quest/scenegroup.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace qe
{
namespace xml
{
namespace
{
using bw::diag::NumberRule;

// The lower bound passed along with this is -Largest, because numeric_limits<float>::min() is the
// smallest positive normal value and not the most negative one.
const float Largest = std::numeric_limits<float>::max();

// The number read, what was wrong with its text logged.
template <typename T>
T Logged(const CSettingsGroup* node, const char* name, const std::string& text,
         const bw::diag::NumberRead<T>& read)
{
    if (read.problem)
        bw::diag::ReportData("quest", *node, name, read.problem, text, read.used);
    return read.value;
}

int ParseInt(const CSettingsGroup* node, const char* name, const std::string& text)
{
    return int(
        Logged(node, name, text, bw::diag::ReadDataInt(text.c_str(), NumberRule::Leading, INT_MIN, INT_MAX)));
}

float ParseFloat(const CSettingsGroup* node, const char* name, const std::string& text)
{
    return Logged(node, name, text,
                  bw::diag::ReadDataFloat(text.c_str(), NumberRule::Leading, -Largest, Largest));
}

// The second component is read only behind a first; a missing one is 0.
FloatVector ParseVector(const CSettingsGroup* node, const char* name, const std::string& text)
{
    FloatVector v;
    const char* start = text.c_str();
    const char* end = start;
    bool malformed = false, clamped = false;
    // Both calls share end, so the second goes on where the first stopped. The two flags only
    // gather what went wrong, which lets the whole attribute give one log line at most.
    const auto read = [&](float& component)
    {
        const char* at = end;
        const bw::diag::NumberRead<float> number = bw::diag::ReadDataFloatAt(at, &end, -Largest, Largest);
        component = number.value;
        // Nothing read is a missing component; an infinity or NaN spelt out
        // is no number.
        malformed = malformed || (number.problem == bw::diag::NotANumber && end != at);
        clamped = clamped || number.problem == bw::diag::OutOfRange;
    };
    read(v.X);
    if (end != start)
        read(v.Y);
    // Text left over behind the components counts as malformed. For "abc" the first read consumes
    // nothing, Y is not tried, and the remaining "a" sets the flag; for "3 4x" both components are
    // kept and the "x" sets it.
    malformed = malformed || *bw::diag::SkipBlanks(end);
    const std::string x = bw::diag::DataFloatText(v.X), y = bw::diag::DataFloatText(v.Y);
    if (!text.empty() && malformed)
        bw::diag::ReportData("quest", *node, name, bw::diag::NotANumber, text, x + " " + y);
    else if (clamped)
        bw::diag::ReportData("quest", *node, name, bw::diag::OutOfRange, text,
                             std::fabs(v.X) > std::fabs(v.Y) ? x : y);
    return v;
}
} // namespace

// Hands on the reference that GetValue gives, so a caller that alters the text, as Ansi does, must
// take a copy first.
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
    // Assign has already stored what fits when it returns false, so the log can quote the
    // identifier as it will be used. The message is a temporary string that lives until ReportData
    // returns.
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
    // bytes is the size of the text handed to the conversion; without it, a text that was empty
    // from the start would be logged as a failure.
    if (bytes && converted.empty())
        bw::diag::ReportData("quest", *node, name, "is too long to convert", Bytes(bytes), "an empty text");
    return converted;
}
} // namespace

std::string Ansi(const CSettingsGroup* node, const char* name, size_t limit)
{
    std::string text = Text(node, name);
    // Taken before the first cut, since the check and the log line below need the original size.
    const size_t bytes = text.size();
    bw::misc::CutToFit(text, limit);
    std::string ansi = Reported(node, name, text.size(), bw::misc::Utf8ToAnsi(text));
    // Malformed bytes become U+FFFD, three bytes each.
    const size_t converted = ansi.size();
    // The conversion can make a text longer, so the first cut alone does not keep the limit. With
    // a limit of 10, four malformed bytes pass the first cut, become 12 bytes and are cut again
    // here.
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

// Must be asked before CreateObject, which would also build a group. Elements with other tags are
// turned down without a log line.
bool IsStateElement(const CSettingsGroup* group, const CSettingsGroup* child)
{
    const char* tag = child->GetId().c_str();
    if (std::strcmp(tag, "group") == 0)
        bw::diag::ReportData("quest", *group, "", "holds a group, which a group cannot hold",
                             Text(child, "id"), "nothing of it");
    return std::strcmp(tag, "object") == 0;
}

// An absent attribute gives fallback, but one that is present and empty gives 0 without a log
// line. Float makes the same distinction.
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

// The caller owns the result. Load runs before the caller can set a parent group or scene, so
// loaders must not count on either. An "object" of another type gives null, just as an unknown tag
// does.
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
