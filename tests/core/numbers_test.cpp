/*
 * Checks conversions, arithmetic and text parsing that stop at the ends of an integer type where
 * plain C++ would wrap or be undefined. The tests go from 32 bits to other widths and then to
 * texts, using values on both sides of each limit and operands whose exact result does not fit 64
 * bits.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace
{
TEST(SaturatedNumbers, ConversionsAndArithmeticStopAtTheIntegerRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        // Fractions are cut toward zero, so 2.9 gives 2 and -0.9 gives 0. Infinities go to the
        // matching end and not-a-number to 0.
        double value;
        int32_t expected;
    } conversions[] = {{0.0, 0},          {-0.9, 0},
                       {2.9, 2},          {-2147483648.0, INT32_MIN},
                       {1e30, INT32_MAX}, {-1e30, INT32_MIN},
                       {inf, INT32_MAX},  {-inf, INT32_MIN},
                       {std::nan(""), 0}, {2147483647.5, INT32_MAX}};
    for (const auto& c : conversions)
        EXPECT_EQ(bw::misc::SaturateToInt(c.value), c.expected) << c.value;
    EXPECT_EQ(bw::misc::SaturatedAdd(INT32_MAX, INT32_MAX), INT32_MAX);
    EXPECT_EQ(bw::misc::SaturatedAdd(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(bw::misc::SaturatedAdd(INT32_MAX, INT32_MIN), -1);
    EXPECT_EQ(bw::misc::SaturatedSub(0, INT32_MIN), INT32_MAX);
    EXPECT_EQ(bw::misc::SaturatedSub(INT32_MIN, 1), INT32_MIN);
    EXPECT_EQ(bw::misc::SaturatedMul(100000000, 100000), INT32_MAX);
    // The exact product is -4294967296, whose low 32 bits are zero, so a wrapped result would be
    // 0.
    EXPECT_EQ(bw::misc::SaturatedMul(-65536, 65536), INT32_MIN);
    // 46341 squared is 2147488281, just above the limit of 2147483647; 46340 squared is 2147395600
    // and still fits.
    EXPECT_EQ(bw::misc::SaturatedMul(-46341, -46341), INT32_MAX);
    EXPECT_EQ(bw::misc::SaturatedMul(-46340, 46340), -2147395600);
    EXPECT_EQ(bw::misc::ClampToInt(4294967295LL), INT32_MAX);
}

TEST(SaturatedNumbers, OtherWidthsSaturateAtTheirOwnRange)
{
    using namespace bw::misc;
    EXPECT_EQ(SaturateTo<int16_t>(-1e9), INT16_MIN);
    EXPECT_EQ(SaturateTo<int16_t>(32767.9), INT16_MAX);
    EXPECT_EQ(SaturateTo<int16_t>(std::nan("")), 0);
    EXPECT_EQ(SaturateTo<long long>(1e30), LLONG_MAX);
    EXPECT_EQ(SaturateTo<long long>(-std::numeric_limits<double>::infinity()), LLONG_MIN);
    // This is 2^63 - 1024, the largest double below 2^63, so it must convert exactly and not be
    // clamped.
    EXPECT_EQ(SaturateTo<long long>(9223372036854774784.0), 9223372036854774784LL); // below 2^63
    EXPECT_EQ(ClampTo<int16_t>(40000), INT16_MAX);
    EXPECT_EQ(SaturatedProduct<int16_t>(-300, 300), INT16_MIN);
    EXPECT_EQ(SaturatedSum<int16_t>(-32768, 32767), -1);
    // Operands whose exact result lies beyond 64 bits.
    EXPECT_EQ(SaturatedSum<int32_t>(LLONG_MAX, 1), INT32_MAX);
    // A 64-bit sum that wrapped would turn positive and be clamped to the wrong end.
    EXPECT_EQ(SaturatedSum<int32_t>(LLONG_MIN, -1), INT32_MIN);
    EXPECT_EQ(SaturatedDifference<int32_t>(LLONG_MIN, 1), INT32_MIN);
    EXPECT_EQ(SaturatedDifference<int32_t>(0, LLONG_MIN), INT32_MAX);
    EXPECT_EQ(SaturatedProduct<int32_t>(LLONG_MAX, -2), INT32_MIN);
    // The exact result is 2^63, one more than the type can hold.
    EXPECT_EQ(SaturatedProduct<long long>(LLONG_MIN, -1), LLONG_MAX);
}

TEST(SaturatedNumbers, TextsSayWhenTheirNumberIsClamped)
{
    const struct
    {
        // A number at the start is enough, so " 12abc" is 12; a text without one gives 0, and
        // neither counts as clamped.
        const char* text;
        int32_t expected;
        bool clamped;
    } cases[] = {{"2147483647", INT32_MAX, false},
                 {"-2147483648", INT32_MIN, false},
                 {"2147483648", INT32_MAX, true},
                 {"4294967295", INT32_MAX, true},
                 {"-99999999999999999999", INT32_MIN, true},
                 {" 12abc", 12, false},
                 {"nan", 0, false}};
    for (const auto& c : cases)
    {
        // Starts as the opposite of what is expected, so a call that never writes the flag fails.
        bool clamped = !c.clamped;
        EXPECT_EQ(bw::misc::ParseSaturatedInt(c.text, &clamped), c.expected) << c.text;
        EXPECT_EQ(clamped, c.clamped) << c.text;
        // The flag is optional and leaving it out must not change the value.
        EXPECT_EQ(bw::misc::ParseSaturatedInt(c.text), c.expected) << c.text;
    }
}
} // namespace
