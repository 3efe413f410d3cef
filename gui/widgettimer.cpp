/*
 * Attaches new timers to the time manager's root group, and destroys one after checking that the
 * manager still has it.
 */
#include "gui/widgettimer.h"

#include "core/timemanager.h"

namespace bw
{
namespace gui
{
core::CTimer* NewWidgetTimer()
{
    core::CTimeManager* time = core::CTimeManager::GetInstance();
    return time->AttachTimer(time->GetRootGroup());
}

void DestroyWidgetTimer(core::CTimer* timer)
{
    if (timer && core::CTimeManager::GetInstance()->HasTimer(timer))
        timer->Destroy();
}
} // namespace gui
} // namespace bw
