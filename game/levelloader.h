// Single levels of the quest description "properties/quest.xml", each built
// as a quest-engine level the first time it is asked for.
#pragma once

#include "core/idpool.h"
#include "quest/quest.h"

#include <memory>
#include <vector>

namespace bw
{
namespace core
{
class CSettings;
}
} // namespace bw

namespace game
{
class CGameQuest
{
public:
    CGameQuest();
    ~CGameQuest();
    CGameQuest(const CGameQuest&) = delete;
    CGameQuest& operator=(const CGameQuest&) = delete;

    // (Re)reads the description. Levels handed out before stay valid for
    // their holders; this loader forgets them.
    void Load();
    // Null when no "level" element has that id (or the id is empty).
    qe::CLevel* GetLevelById(const bw::Identifier& id);

    int GetLevelCount() const { return static_cast<int>(m_Levels.size()); }

private:
    const bw::core::CSettingsGroup* Root() const;

    std::unique_ptr<bw::core::CSettings> m_Tree;
    std::vector<qe::LevelPtrT> m_Levels;
};
} // namespace game
