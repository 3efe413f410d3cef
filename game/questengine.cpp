#include "game/questengine.h"

namespace game
{
namespace questengine
{
std::wstring GetQuestEngineVersion()
{
    return L"Brimwell Framework Quest Engine 1.0.0:10001 (branches)";
}

void BindQE(bw::lua::CLua& lua)
{
    (void)lua;
}

void LoadQuestData() {}

void UpdateQuestEngine() {}

bool SaveQuestBindump()
{
    return false;
}
} // namespace questengine
} // namespace game
