/*
 * Game time comes from one replaceable function kept in a static; while that function is empty,
 * the engine's time manager answers.
 */
#include "game/gameclock.h"

#include "core/timemanager.h"

namespace game
{
namespace
{
TimeSource& Source()
{
    static TimeSource source;
    return source;
}
} // namespace

int GetGameTime()
{
    return Source() ? Source()() : bw::core::CTimeManager::GetInstance()->GetCurrentTime();
}

void SetTimeSource(TimeSource source)
{
    Source() = source;
}
} // namespace game
