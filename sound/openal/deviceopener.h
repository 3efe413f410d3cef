// Tests: the output opens its device through `open`, and makes the context
// with `attributes` (a zero-ended list or null), instead of the default
// device: e.g. a loopback device that renders only when asked. Null brings
// the default device back.
#pragma once

#include <AL/alc.h>

namespace bw
{
namespace sound
{
namespace openal
{
typedef ALCdevice* (*DeviceOpener)();
void SetDeviceOpener(DeviceOpener open, const ALCint* attributes);
} // namespace openal
} // namespace sound
} // namespace bw
