#include "gui/attributes.h"

#include "core/log.h"
#include "core/settings.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace bw
{
namespace gui
{
namespace
{
void LogMalformed(const core::CSettingsGroup& element, const char* name, const std::string& text)
{
    diag::CLog::GetInstance()->Write("gui", diag::LogWarning, "%s: attribute \"%s\" is not a number: \"%s\"",
                                     ElementPath(element).c_str(), name, text.c_str());
}

// The whole text as a number within [low, high]; an empty text gives 0.
bool ParseWholeInt(const std::string& text, long long low, long long high, long long* value)
{
    if (text.empty())
    {
        *value = 0;
        return true;
    }
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || end == text.c_str() || text[0] == ' ' || v < low || v > high)
        return false;
    *value = v;
    return true;
}

bool ParseWholeFloat(const std::string& text, float* value)
{
    if (text.empty())
    {
        *value = 0;
        return true;
    }
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    if (*end != '\0' || end == text.c_str() || text[0] == ' ' || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Values below 0 wrap into an unsigned type.
template <typename T, long long Low, long long High> bool ParseWholeInteger(const std::string& text, T* value)
{
    long long v;
    if (!ParseWholeInt(text, Low, High, &v))
        return false;
    *value = static_cast<T>(v);
    return true;
}

template <typename T, typename Parse>
bool ReadNumber(const core::CSettingsGroup& element, const char* name, T& value, Parse parse)
{
    if (!element.IsValue(name))
        return false;
    const std::string& text = element.GetValue(name);
    if (!parse(text, &value))
    {
        LogMalformed(element, name, text);
        return false;
    }
    return true;
}
} // namespace

bool ReadFloatAttribute(const core::CSettingsGroup& element, const char* name, float& value)
{
    return ReadNumber(element, name, value, &ParseWholeFloat);
}

misc::Insets<float> ReadInsets(const core::CSettingsGroup& group, const misc::Insets<float>& kept)
{
    misc::Insets<float> insets = kept;
    const struct
    {
        const char* name;
        float& value;
    } margins[] = {
        {"left", insets.Left}, {"top", insets.Top}, {"right", insets.Right}, {"bottom", insets.Bottom}};
    for (const auto& m : margins)
        if (group.IsValue(m.name))
        {
            m.value = 0;
            ReadFloatAttribute(group, m.name, m.value);
        }
    return insets;
}

bool ReadUnsignedAttribute(const core::CSettingsGroup& element, const char* name, unsigned& value)
{
    return ReadNumber(element, name, value, &ParseWholeInteger<unsigned, INT_MIN, UINT_MAX>);
}

bool ReadIntAttribute(const core::CSettingsGroup& element, const char* name, int& value)
{
    return ReadNumber(element, name, value, &ParseWholeInteger<int, INT_MIN, INT_MAX>);
}

bool ReadBoolAttribute(const core::CSettingsGroup& element, const char* name, bool& value)
{
    if (!element.IsValue(name))
        return false;
    value = element.GetValue(name) == "true";
    return true;
}

const core::CSettingsGroup& FindTemplate(const core::CSettingsGroup& templates, const char* tag,
                                         const core::CSettingsGroup& element)
{
    const Identifier name(tag);
    if (!element.IsValue(name))
        return core::CSettingsGroup::GetEmptyGroup();
    return templates.GetChildByAttribute(name, Identifier("id"), element.GetValue(name));
}

std::string ElementPath(const core::CSettingsGroup& element)
{
    std::string path;
    for (const core::CSettingsGroup* group = &element; group && group->GetParent();
         group = group->GetParent())
    {
        std::string step = group->GetId().c_str();
        const std::string& id = group->GetValue("id");
        if (!id.empty())
            step += "[" + id + "]";
        path = path.empty() ? step : step + "/" + path;
    }
    return path.empty() ? std::string(element.GetId().c_str()) : path;
}
} // namespace gui
} // namespace bw
