#include "core/random.h"

namespace bw
{
namespace core
{
namespace
{
uint32_t g_Seed = InitialRandomSeed;
} // namespace

uint32_t GetRandomSeed()
{
    return g_Seed;
}

void SetRandomSeed(uint32_t seed)
{
    g_Seed = seed;
}

uint32_t NextRandomSeed()
{
    g_Seed *= 16807u; // unsigned arithmetic wraps modulo 2^32
    return g_Seed;
}

float RandomUnit()
{
    return static_cast<float>((NextRandomSeed() >> 16) & 0x7FFFu) / 32767.0f;
}
} // namespace core
} // namespace bw
