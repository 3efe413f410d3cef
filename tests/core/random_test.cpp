/*
 * Checks the shared generator against numbers worked by hand: a step multiplies the global seed by
 * 16807 modulo 2^32, and RandomUnit divides bits 16 to 30 of the new seed by 32767.
 */
#include "core/random.h"

#include <gtest/gtest.h>

using namespace bw::core;

TEST(SharedRandom, SeedSevenTimes16807)
{
    SetRandomSeed(InitialRandomSeed);
    EXPECT_EQ(NextRandomSeed(), 117649u);
    EXPECT_EQ(GetRandomSeed(), 117649u);
    // 117649 * 16807 = 1977326743 = 0x75DB6C97: bits 16..30 are 30171.
    EXPECT_FLOAT_EQ(RandomUnit(), 30171.0f / 32767.0f);
    EXPECT_EQ(GetRandomSeed(), 1977326743u);
    // The product is taken in 64 bits and reduced afterwards.
    EXPECT_EQ(NextRandomSeed(), uint32_t(1977326743ull * 16807 % (1ull << 32)));
    // The ends of [0, 1]: 0 stays 0; 0x29E90000 * 16807 = 0x7FFF0000 (mod 2^32).
    SetRandomSeed(0);
    EXPECT_EQ(RandomUnit(), 0.0f);
    SetRandomSeed(0x29E90000u);
    EXPECT_EQ(RandomUnit(), 1.0f);
    EXPECT_EQ(GetRandomSeed(), 0x7FFF0000u);
}
