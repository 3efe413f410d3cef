#include "gui/attributes.h"

#include "core/datareport.h"
#include "core/settings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace bw
{
namespace gui
{
namespace
{
enum class Parsed
{
    Whole,
    Clamped,
    Malformed
};

// used: the value kept for a text that is no number, the clamped one else.
void LogParsed(Parsed parsed, const core::CSettingsGroup& element, const char* name, const std::string& text,
               const std::string& used)
{
    if (parsed == Parsed::Malformed)
        diag::ReportData("gui", element, name, diag::NotANumber, text, used);
    else if (parsed == Parsed::Clamped)
        diag::ReportData("gui", element, name, diag::OutOfRange, text, used);
}

bool IsWholeNumberText(const std::string& text, const char* end)
{
    return *end == '\0' && end != text.c_str() && text[0] != ' ';
}

// The whole text as a number clamped to [low, high]; an empty text gives 0.
Parsed ParseWholeInt(const std::string& text, long long low, long long high, long long* value)
{
    *value = 0;
    if (text.empty())
        return Parsed::Whole;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (!IsWholeNumberText(text, end))
        return Parsed::Malformed;
    *value = std::max(low, std::min(high, v));
    return errno == ERANGE || *value != v ? Parsed::Clamped : Parsed::Whole;
}

// Beyond the float range the largest float of that sign; NaN and infinity
// are no numbers.
Parsed ParseWholeFloat(const std::string& text, float* value)
{
    *value = 0;
    if (text.empty())
        return Parsed::Whole;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // An infinity overflowed (a range error) or was spelt out (none).
    if (!IsWholeNumberText(text, end) || std::isnan(v) || (std::isinf(v) && errno != ERANGE))
        return Parsed::Malformed;
    const double limit = std::numeric_limits<float>::max();
    *value = static_cast<float>(std::max(-limit, std::min(limit, v)));
    return std::fabs(v) > limit ? Parsed::Clamped : Parsed::Whole;
}

std::string Shown(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}
std::string Shown(long long value)
{
    return std::to_string(value);
}

template <typename T, typename Parsed_, typename Parse>
bool ReadNumber(const core::CSettingsGroup& element, const char* name, T& value, Parse parse)
{
    if (!element.IsValue(name))
        return false;
    const std::string& text = element.GetValue(name);
    Parsed_ parsed;
    const Parsed result = parse(text, &parsed);
    LogParsed(result, element, name, text,
              result == Parsed::Malformed ? Shown(static_cast<Parsed_>(value)) : Shown(parsed));
    if (result == Parsed::Malformed)
        return false;
    // Values below 0 wrap into an unsigned type.
    value = static_cast<T>(parsed);
    return true;
}

template <long long Low, long long High> Parsed ParseInteger(const std::string& text, long long* value)
{
    return ParseWholeInt(text, Low, High, value);
}
} // namespace

bool ReadFloatAttribute(const core::CSettingsGroup& element, const char* name, float& value)
{
    return ReadNumber<float, float>(element, name, value, &ParseWholeFloat);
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
    return ReadNumber<unsigned, long long>(element, name, value, &ParseInteger<INT_MIN, UINT_MAX>);
}

bool ReadIntAttribute(const core::CSettingsGroup& element, const char* name, int& value)
{
    return ReadNumber<int, long long>(element, name, value, &ParseInteger<INT_MIN, INT_MAX>);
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
    return element.GetPath();
}
} // namespace gui
} // namespace bw
