/*
 * Reads typed attributes out of the GUI description's settings groups. The float and integer
 * readers share ReadNumber, which fetches the text, runs the conversion it is given and reports a
 * problem under "gui". Results are written into the caller's variable, so a caller puts its
 * default there first and may ignore the returned bool.
 */
#include "gui/attributes.h"

#include "core/datareport.h"
#include "core/numberreader.h"
#include "core/settings.h"

#include <climits>
#include <limits>

namespace bw
{
namespace gui
{
namespace
{
// The whole text is the number; one that is no number leaves value as it
// was, one beyond [low, high] is clamped to it.
template <typename T, typename Read>
bool ReadNumber(const core::CSettingsGroup& element, const char* name, T& value, Read read)
{
    if (!element.IsValue(name))
        return false;
    const std::string& text = element.GetValue(name);
    const auto number = read(text.c_str(), value);
    if (number.problem)
        diag::ReportData("gui", element, name, number.problem, text, number.used);
    // Other problems, such as a number out of range, still store the adjusted value and return
    // true.
    if (number.problem == diag::NotANumber)
        return false;
    // Values below 0 wrap into an unsigned type.
    value = static_cast<T>(number.value);
    return true;
}

// The lower limit is INT_MIN for unsigned types too: -1 passes the reader, and the cast in
// ReadNumber makes it 4294967295. The upper limit is that of T.
template <typename T> bool ReadInteger(const core::CSettingsGroup& element, const char* name, T& value)
{
    return ReadNumber(element, name, value,
                      [](const char* text, T kept)
                      {
                          return diag::ReadDataInt(text, diag::NumberRule::Exact, INT_MIN,
                                                   std::numeric_limits<T>::max(),
                                                   static_cast<long long>(kept));
                      });
}
} // namespace

bool ReadFloatAttribute(const core::CSettingsGroup& element, const char* name, float& value)
{
    // The lower limit has to be -largest, as numeric_limits<float>::min() is the smallest positive
    // normal value.
    const float largest = std::numeric_limits<float>::max();
    return ReadNumber(element, name, value,
                      [largest](const char* text, float kept) {
                          return diag::ReadDataFloat(text, diag::NumberRule::Exact, -largest, largest, kept);
                      });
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
            // Cleared first, so that a text that is no number gives 0 and not the margin from
            // kept.
            m.value = 0;
            ReadFloatAttribute(group, m.name, m.value);
        }
    return insets;
}

bool ReadUnsignedAttribute(const core::CSettingsGroup& element, const char* name, unsigned& value)
{
    return ReadInteger(element, name, value);
}

bool ReadIntAttribute(const core::CSettingsGroup& element, const char* name, int& value)
{
    return ReadInteger(element, name, value);
}

bool ReadBoolAttribute(const core::CSettingsGroup& element, const char* name, bool& value)
{
    if (!element.IsValue(name))
        return false;
    // Any other text, "True" and "1" included, stores false and still returns true.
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
