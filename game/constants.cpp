/*
 * Looks up settings groups by tag and option elements by id, falling back to the shared empty
 * group or to null when there is no application, settings root or usable option, so callers can go
 * on to their own defaults.
 */
#include "game/constants.h"

#include "app/application.h"
#include "core/settings.h"

namespace game
{
const bw::core::CSettingsGroup& GetApplicationSettings(const char* tag)
{
    const bw::core::CSettings* root =
        bw::core::g_Application ? bw::core::g_Application->GetSettings() : nullptr;
    return root ? root->GetChild(tag) : bw::core::CSettingsGroup::GetEmptyGroup();
}

const bw::core::CSettingsGroup& GetConstantsSettings()
{
    return GetApplicationSettings("Constants");
}

const bw::core::CSettingsGroup* OptionElement(const bw::core::CSettingsGroup& group, const char* id)
{
    const bw::core::CSettingsGroup* option = group.GetChildByAttributeRef("option", "id", id);
    return option && option->IsValue("value") ? option : nullptr;
}

const std::string* OptionValue(const bw::core::CSettingsGroup& group, const char* id)
{
    const bw::core::CSettingsGroup* option = OptionElement(group, id);
    // Points at the string GetValue refers to, not at a copy.
    return option ? &option->GetValue("value") : nullptr;
}
} // namespace game
