// How the objects the GUI hands to its script handlers stay safe there (the
// rules of raderero::Lifetime): the renderer lives as long as the engine.
#pragma once

#include "graphics/renderer.h"
#include "script/convert.h"

namespace raderero
{
template <> struct Lifetime<bw::graphics::CRenderer> : LivesWithTheEngine
{
};
} // namespace raderero
