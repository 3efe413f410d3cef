#include "game/constants.h"

#include "core/app/application.h"
#include "core/settings.h"

namespace bw
{
namespace game
{
const core::CSettingsGroup& GetConstantsSettings()
{
    const core::CSettings* root = core::g_Application ? core::g_Application->GetSettings() : nullptr;
    return root ? root->GetChild("Constants") : core::CSettingsGroup::GetEmptyGroup();
}
} // namespace game
} // namespace bw
