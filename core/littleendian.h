// The engine's little-endian field access (see platform/win32/littleendian.h).
#pragma once

#include "platform/win32/littleendian.h"

namespace bw
{
namespace core
{
using platform::ReadF32LE;
using platform::ReadI32LE;
using platform::ReadU16LE;
using platform::ReadU32LE;
using platform::WriteF32LE;
using platform::WriteU16LE;
using platform::WriteU32LE;
} // namespace core
} // namespace bw
