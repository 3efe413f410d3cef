// The settings group "Constants" of the application's settings, where the
// game layer finds its defaults, and the "option" elements of its groups.
#pragma once

#include <string>

namespace bw
{
namespace core
{
class CSettingsGroup;
}
} // namespace bw

namespace game
{
// The direct child of that tag of the application's settings root; the
// shared empty group without an application or without the group.
const bw::core::CSettingsGroup& GetApplicationSettings(const char* tag);
// GetApplicationSettings("Constants").
const bw::core::CSettingsGroup& GetConstantsSettings();

// The group's "option" child of that "id" when it has a "value", else null.
const bw::core::CSettingsGroup* OptionElement(const bw::core::CSettingsGroup& group, const char* id);
// The "value" of the group's "option" child of that "id", or null when the
// child or its value is missing.
const std::string* OptionValue(const bw::core::CSettingsGroup& group, const char* id);
} // namespace game
