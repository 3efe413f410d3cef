#include "core/numberreader.h"

#include "core/datareport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <string>

namespace
{
using bw::diag::NumberRule;

const char* const None = nullptr;
const char* const NaN = bw::diag::NotANumber;
const char* const Far = bw::diag::OutOfRange;

std::string Problem(const char* problem)
{
    return problem ? problem : "no problem";
}

// Each text by each rule, into [-1000, 1000] with 7 as the fallback.
TEST(NumberReader, IntegersByTheirRule)
{
    const struct
    {
        const char* text;
        long long exact, whole, leading; // the values read
        const char *exactProblem, *wholeProblem, *leadingProblem;
    } cases[] = {
        {"", 0, 0, 0, None, None, None},
        {"42", 42, 42, 42, None, None, None},
        {"-5", -5, -5, -5, None, None, None},
        {"+7", 7, 7, 7, None, None, None},
        {" 5", 7, 5, 5, NaN, None, None},
        {"5 ", 7, 7, 5, NaN, NaN, None},
        {" \t5\r\n", 7, 7, 5, NaN, NaN, None},
        {"12px", 7, 7, 12, NaN, NaN, NaN},
        {"0x10", 7, 7, 0, NaN, NaN, NaN},
        {"1e3", 7, 7, 1, NaN, NaN, NaN},
        {"1.5", 7, 7, 1, NaN, NaN, NaN},
        {"two", 7, 7, 7, NaN, NaN, NaN},
        {"-", 7, 7, 7, NaN, NaN, NaN},
        {"  ", 7, 7, 7, NaN, NaN, NaN},
        {"1001", 1000, 1000, 1000, Far, Far, Far},
        {"-99999999999999999999", -1000, -1000, -1000, Far, Far, Far},
        {"99999999999x", 7, 7, 1000, NaN, NaN, NaN},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const struct
        {
            NumberRule rule;
            long long value;
            const char* problem;
        } rules[] = {{NumberRule::Exact, c.exact, c.exactProblem},
                     {NumberRule::Whole, c.whole, c.wholeProblem},
                     {NumberRule::Leading, c.leading, c.leadingProblem}};
        for (const auto& r : rules)
        {
            const bw::diag::NumberRead<long long> read =
                bw::diag::ReadDataInt(c.text, r.rule, -1000, 1000, 7);
            EXPECT_EQ(read.value, r.value) << int(r.rule);
            EXPECT_EQ(Problem(read.problem), Problem(r.problem)) << int(r.rule);
            EXPECT_EQ(read.used, r.problem ? std::to_string(r.value) : "") << int(r.rule);
        }
    }
}

TEST(NumberReader, IntegerRangesGoBeyondThe32BitsAndTheBaseMayBeScanfs)
{
    const struct
    {
        const char* text;
        long long low, high;
        int base;
        long long value;
        const char* problem;
    } cases[] = {
        {"4294967295", INT_MIN, UINT_MAX, 10, 4294967295LL, None},
        {"99999999999", INT_MIN, UINT_MAX, 10, 4294967295LL, Far},
        {"-4294967296", INT_MIN, INT_MAX, 10, INT_MIN, Far},
        {"2147483648", INT32_MIN, INT32_MAX, 10, INT32_MAX, Far},
        {"0x10", -100, 100, 0, 16, None},
        {"010", -100, 100, 0, 8, None},
        {"0x7fff", INT16_MIN, INT16_MAX, 0, INT16_MAX, None},
        {"0x8000", INT16_MIN, INT16_MAX, 0, INT16_MAX, Far},
        {"", 1, 10, 10, 1, Far},
    };
    for (const auto& c : cases)
    {
        const auto read = bw::diag::ReadDataInt(c.text, NumberRule::Exact, c.low, c.high, 0, c.base);
        EXPECT_EQ(read.value, c.value) << c.text;
        EXPECT_EQ(Problem(read.problem), Problem(c.problem)) << c.text;
    }
}

// Each text by each rule, into [-100, 100] with 0.5 as the fallback.
TEST(NumberReader, DecimalsByTheirRule)
{
    const struct
    {
        const char* text;
        float exact, whole, leading;
        const char *exactProblem, *wholeProblem, *leadingProblem;
    } cases[] = {
        {"", 0, 0, 0, None, None, None},
        {"2.5", 2.5f, 2.5f, 2.5f, None, None, None},
        {"-1e1", -10, -10, -10, None, None, None},
        {"0x10", 16, 16, 16, None, None, None},
        {" 3", 0.5f, 3, 3, NaN, None, None},
        {"3 ", 0.5f, 0.5f, 3, NaN, NaN, None},
        {"12abc", 0.5f, 0.5f, 12, NaN, NaN, NaN},
        {"abc", 0.5f, 0.5f, 0.5f, NaN, NaN, NaN},
        {"nan", 0.5f, 0.5f, 0.5f, NaN, NaN, NaN},
        {"-inf", 0.5f, 0.5f, 0.5f, NaN, NaN, NaN},
        {"infinity", 0.5f, 0.5f, 0.5f, NaN, NaN, NaN},
        {"150", 100, 100, 100, Far, Far, Far},
        {"-1e300", -100, -100, -100, Far, Far, Far},
        {"1e999", 100, 100, 100, Far, Far, Far},
        {"1e999x", 0.5f, 0.5f, 100, NaN, NaN, NaN},
        {"1e-400", 0, 0, 0, None, None, None},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const struct
        {
            NumberRule rule;
            float value;
            const char* problem;
        } rules[] = {{NumberRule::Exact, c.exact, c.exactProblem},
                     {NumberRule::Whole, c.whole, c.wholeProblem},
                     {NumberRule::Leading, c.leading, c.leadingProblem}};
        for (const auto& r : rules)
        {
            const bw::diag::NumberRead<float> read = bw::diag::ReadDataFloat(c.text, r.rule, -100, 100, 0.5f);
            EXPECT_EQ(read.value, r.value) << int(r.rule);
            EXPECT_EQ(Problem(read.problem), Problem(r.problem)) << int(r.rule);
            EXPECT_EQ(read.used, r.problem ? bw::diag::DataFloatText(r.value) : "") << int(r.rule);
        }
    }
}

TEST(NumberReader, DecimalsBeyondAFloatAreHeldToItsRangeAndShownAsItReadsBack)
{
    const float largest = std::numeric_limits<float>::max();
    const auto read = bw::diag::ReadDataFloat("1e39", NumberRule::Exact, -largest, largest);
    EXPECT_EQ(read.value, largest);
    EXPECT_STREQ(read.problem, bw::diag::OutOfRange);
    EXPECT_EQ(read.used, "3.40282347e+38");
    EXPECT_EQ(std::stof(read.used), largest);
    EXPECT_EQ(bw::diag::DataFloatText(0.1f), "0.100000001");
    EXPECT_EQ(bw::diag::DataFloatText(-0.5f), "-0.5");
}

// A list read number by number: each read ends where its number does.
TEST(NumberReader, ListsAreReadANumberAtATime)
{
    const struct
    {
        const char* text;
        float value;
        const char* problem;
        size_t end; // where the next read starts
    } cases[] = {
        {"1.5 2", 1.5f, None, 3}, {" -2,3", -2, None, 3}, {"", 9, NaN, 0},         {"  ", 9, NaN, 0},
        {"x1", 9, NaN, 0},        {"nan 1", 9, NaN, 3},   {"1e999 1", 10, Far, 5}, {"-50y", -10, Far, 3},
    };
    for (const auto& c : cases)
    {
        const char* end = nullptr;
        const auto read = bw::diag::ReadDataFloatAt(c.text, &end, -10, 10, 9);
        EXPECT_EQ(read.value, c.value) << c.text;
        EXPECT_EQ(Problem(read.problem), Problem(c.problem)) << c.text;
        EXPECT_EQ(size_t(end - c.text), c.end) << c.text;
    }
}
} // namespace
