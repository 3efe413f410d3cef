// Little-endian field access for the byte images of the graphics caches
// (texture table, alpha masks): records are read and written field by field.
#pragma once

#include "core/littleendian.h"

namespace bw
{
namespace graphics
{
using core::ReadF32LE;
using core::ReadU16LE;
using core::ReadU32LE;
using core::WriteF32LE;
using core::WriteU16LE;
using core::WriteU32LE;
} // namespace graphics
} // namespace bw
