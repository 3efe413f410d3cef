// The timers that widgets own for their fades: in the time manager's root
// group, destroyed with the widget.
#pragma once

namespace bw
{
namespace core
{
class CTimer;
}

namespace gui
{
core::CTimer* NewWidgetTimer();
// Nothing for null or a timer the manager no longer has.
void DestroyWidgetTimer(core::CTimer* timer);
} // namespace gui
} // namespace bw
