/*
 * Reads the quest description and builds its levels on demand. Load creates one blank level per
 * "level" element, and GetLevelById fills these from the front in the order they are asked for,
 * not in the order of the description. An empty id marks a slot as free.
 */
#include "game/levelloader.h"

#include "core/log.h"
#include "core/settings.h"

#include <algorithm>

namespace game
{
CGameQuest::CGameQuest() = default;

CGameQuest::~CGameQuest() = default;

const bw::core::CSettingsGroup* CGameQuest::Root() const
{
    return m_Tree ? m_Tree->GetFirstChildRef() : nullptr;
}

void CGameQuest::Load()
{
    bw::diag::CLog::GetInstance()->Write("app", bw::diag::LogTrace, "CGameQuest::Load(): start");
    m_Levels.clear();
    m_Tree.reset(new bw::core::CSettings);
    m_Tree->LoadXml("properties/quest.xml");
    const bw::core::CSettingsGroup* root = Root();
    const unsigned count = root ? root->EnumChildren("level") : 0;
    for (unsigned i = 0; i < count; ++i)
        m_Levels.push_back(qe::LevelPtrT(new qe::CLevel));
    bw::diag::CLog::GetInstance()->Write("app", bw::diag::LogTrace, "CGameQuest::Load(): done");
}

qe::CLevel* CGameQuest::GetLevelById(const bw::Identifier& id)
{
    if (!m_Tree)
        Load();
    const bw::core::CSettingsGroup* root = Root();
    if (!root || id.empty())
        return nullptr;
    const auto isFree = [](const qe::LevelPtrT& level) { return level->GetId().empty(); };
    const auto firstFree = std::find_if(m_Levels.begin(), m_Levels.end(), isFree);
    // Filled slots come before the free ones, so the search ends at the first free slot. If "b"
    // and then "a" are asked for, they take slots 0 and 1.
    for (auto level = m_Levels.begin(); level != firstFree; ++level)
        if ((*level)->GetId() == id)
            return level->get();
    const bw::core::CSettingsGroup* element = root->GetChildByAttributeRef("level", "id", id.c_str());
    if (!element || firstFree == m_Levels.end())
        return nullptr;
    (*firstFree)->Load(element, false);
    // A level still without an id leaves its slot free for the next request.
    if ((*firstFree)->GetId().empty())
        return nullptr;
    return firstFree->get();
}
} // namespace game
