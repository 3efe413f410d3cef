#include "game/questengine.h"

#include "bindings/bindquest.h"
#include "quest/effects.h"
#include "quest/quest.h"
#include "quest/questdata.h"
#include "quest/threadmanager.h"

namespace game
{
namespace questengine
{
std::wstring GetQuestEngineVersion()
{
    return qe::GetQuestEngineVersion();
}

void BindQE(bw::lua::CLua& lua)
{
    bw::bindings::BindQE(lua);
}

void LoadQuestData()
{
    qe::CQuestData::Instance()->Load();
}

void UpdateQuestEngine()
{
    qe::CLuaThreadManager::Instance()->ManageThreads();
    qe::CEffectsList::Instance()->Update();
}
} // namespace questengine
} // namespace game
