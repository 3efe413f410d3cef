// The engine's shared random generator: one process-wide 32-bit seed, 7 at
// start; each draw sets seed = seed * 16807 (mod 2^32). The particle system and
// the game layer's random helper take their draws from it. Main thread only:
// the seed is not locked.
#pragma once

#include <cstdint>

namespace bw
{
namespace core
{
const uint32_t InitialRandomSeed = 7;

uint32_t GetRandomSeed();
void SetRandomSeed(uint32_t seed);

// One draw: advances the seed and returns it.
uint32_t NextRandomSeed();
// One draw as ((seed >> 16) & 0x7FFF) / 32767: a float in [0, 1].
float RandomUnit();
} // namespace core
} // namespace bw
