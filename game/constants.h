// The settings group "Constants" of the application's settings, where the
// game layer finds its defaults.
#pragma once

namespace bw
{
namespace core
{
class CSettingsGroup;
}

namespace game
{
// Among the direct children of the application's settings root; the shared
// empty group without an application or without the group.
const core::CSettingsGroup& GetConstantsSettings();
} // namespace game
} // namespace bw
