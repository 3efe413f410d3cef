/*
 * Checks the readers that turn texts from data files into integers, decimals and colours. A read
 * gives the value to use, a problem that is null when the text was fine, and, if there was a
 * problem, the used value as text for the report. The rules differ in what they accept around a
 * number: exact takes no blanks, whole takes them in front, leading takes whatever number the text
 * starts with. Tables of texts are run through the readers with ranges and fallbacks chosen so
 * that a clamped value, a fallback and a plain zero can be told apart.
 */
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

// Short names for the problem columns of the tables; null stands for a text read without
// complaint.
const char* const None = nullptr;
const char* const NaN = bw::diag::NotANumber;
const char* const Far = bw::diag::OutOfRange;

// Makes a string of a problem that may be null, so that two problems are compared by their wording
// and not by address, and a failure prints something readable.
std::string Problem(const char* problem)
{
    return problem ? problem : "no problem";
}

// A text read by the exact, the whole and the leading rule: the values and
// problems expected of each, and the value text of a line.
template <typename T, typename Read, typename Show>
void ExpectByEachRule(const char* text, const T (&values)[3], const char* const (&problems)[3], Read read,
                      Show show)
{
    // The order must match the columns of the tables: index 0 is exact, 1 whole, 2 leading.
    const NumberRule rules[] = {NumberRule::Exact, NumberRule::Whole, NumberRule::Leading};
    for (int i = 0; i < 3; ++i)
    {
        // Names the text and rule in a failure, which the line number alone would not tell.
        SCOPED_TRACE(std::string("\"") + text + "\" by rule " + std::to_string(i));
        const bw::diag::NumberRead<T> got = read(text, rules[i]);
        EXPECT_EQ(got.value, values[i]);
        EXPECT_EQ(Problem(got.problem), Problem(problems[i]));
        // The used text is empty for a good read and otherwise shows the very value returned, be
        // it fallback, range end or leading number.
        EXPECT_EQ(got.used, problems[i] ? show(values[i]) : "");
    }
}

// Each text by each rule, as an integer into [-1000, 1000] with 7 as the
// fallback, and as a decimal into [-100, 100] with 0.5 as the fallback.
TEST(NumberReader, TextsByEachRule)
{
    const struct
    {
        // Blanks decide between the rules: " 5" fails the exact rule alone, "5 " fails exact and
        // whole, and the leading rule takes both without a problem. Letters behind the number are
        // a problem even for the leading rule, which still returns the number: "12px" gives 12.
        const char* text;
        // Integers are read in base 10 here, so "0x10" has the leading number 0, and "1.5" and
        // "1e1" have 1. "99999999999x" under the leading rule is held to 1000, yet its problem is
        // the trailing letter and not the range.
        long long ints[3]; // by the exact, the whole and the leading rule
        const char* intProblems[3];
        // Decimals accept hexadecimal and exponents, so "0x10" is 16 and "1e1" is 10, but the
        // words for infinity and not-a-number are refused. "1e999" is held to 100, while "1e-400"
        // is too small to represent and becomes 0 without a problem.
        float decimals[3];
        const char* decimalProblems[3];
    } cases[] = {
        {"", {0, 0, 0}, {None, None, None}, {0, 0, 0}, {None, None, None}},
        {"42", {42, 42, 42}, {None, None, None}, {42, 42, 42}, {None, None, None}},
        {"-5", {-5, -5, -5}, {None, None, None}, {-5, -5, -5}, {None, None, None}},
        {"+7", {7, 7, 7}, {None, None, None}, {7, 7, 7}, {None, None, None}},
        {" 5", {7, 5, 5}, {NaN, None, None}, {0.5f, 5, 5}, {NaN, None, None}},
        {"5 ", {7, 7, 5}, {NaN, NaN, None}, {0.5f, 0.5f, 5}, {NaN, NaN, None}},
        {" \t5\r\n", {7, 7, 5}, {NaN, NaN, None}, {0.5f, 0.5f, 5}, {NaN, NaN, None}},
        {"12px", {7, 7, 12}, {NaN, NaN, NaN}, {0.5f, 0.5f, 12}, {NaN, NaN, NaN}},
        {"0x10", {7, 7, 0}, {NaN, NaN, NaN}, {16, 16, 16}, {None, None, None}},
        {"1.5", {7, 7, 1}, {NaN, NaN, NaN}, {1.5f, 1.5f, 1.5f}, {None, None, None}},
        {"1e1", {7, 7, 1}, {NaN, NaN, NaN}, {10, 10, 10}, {None, None, None}},
        {"two", {7, 7, 7}, {NaN, NaN, NaN}, {0.5f, 0.5f, 0.5f}, {NaN, NaN, NaN}},
        {"-", {7, 7, 7}, {NaN, NaN, NaN}, {0.5f, 0.5f, 0.5f}, {NaN, NaN, NaN}},
        {"  ", {7, 7, 7}, {NaN, NaN, NaN}, {0.5f, 0.5f, 0.5f}, {NaN, NaN, NaN}},
        {"nan", {7, 7, 7}, {NaN, NaN, NaN}, {0.5f, 0.5f, 0.5f}, {NaN, NaN, NaN}},
        {"-inf", {7, 7, 7}, {NaN, NaN, NaN}, {0.5f, 0.5f, 0.5f}, {NaN, NaN, NaN}},
        {"infinity", {7, 7, 7}, {NaN, NaN, NaN}, {0.5f, 0.5f, 0.5f}, {NaN, NaN, NaN}},
        {"150", {150, 150, 150}, {None, None, None}, {100, 100, 100}, {Far, Far, Far}},
        {"1001", {1000, 1000, 1000}, {Far, Far, Far}, {100, 100, 100}, {Far, Far, Far}},
        {"-99999999999999999999",
         {-1000, -1000, -1000},
         {Far, Far, Far},
         {-100, -100, -100},
         {Far, Far, Far}},
        {"99999999999x", {7, 7, 1000}, {NaN, NaN, NaN}, {0.5f, 0.5f, 100}, {NaN, NaN, NaN}},
        {"-1e300", {7, 7, -1}, {NaN, NaN, NaN}, {-100, -100, -100}, {Far, Far, Far}},
        {"1e999", {7, 7, 1}, {NaN, NaN, NaN}, {100, 100, 100}, {Far, Far, Far}},
        {"1e999x", {7, 7, 1}, {NaN, NaN, NaN}, {0.5f, 0.5f, 100}, {NaN, NaN, NaN}},
        {"1e-400", {7, 7, 1}, {NaN, NaN, NaN}, {0, 0, 0}, {None, None, None}},
    };
    for (const auto& c : cases)
    {
        // The lambdas fix range and fallback, so one helper serves both number types. The
        // integer's used text is plain to_string.
        ExpectByEachRule(
            c.text, c.ints, c.intProblems,
            [](const char* text, NumberRule rule)
            { return bw::diag::ReadDataInt(text, rule, -1000, 1000, 7); },
            [](long long value) { return std::to_string(value); });
        // A decimal's used text comes from DataFloatText, the function the reports are expected to
        // agree with.
        ExpectByEachRule(
            c.text, c.decimals, c.decimalProblems,
            [](const char* text, NumberRule rule)
            { return bw::diag::ReadDataFloat(text, rule, -100, 100, 0.5f); },
            [](float value) { return bw::diag::DataFloatText(value); });
    }
}

TEST(NumberReader, IntegerRangesGoBeyondThe32BitsAndTheBaseMayBeScanfs)
{
    const struct
    {
        const char* text;
        // The limits are 64 bits wide, so one range can reach from INT_MIN up to UINT_MAX.
        long long low, high;
        // Base 0 lets the prefix decide: "0x10" is 16 and "010" is octal 8.
        int base;
        // "-4294967296" would be 0 if cut to 32 bits, but has to give INT_MIN. "0x8000" is 32768,
        // one too many for 16 bits, and gives 32767. The empty text counts as 0, which lies below
        // the range 1 to 10, so it is held to 1 and reported.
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
        // No row expects the fallback 0, so a read that fell back by mistake is noticed.
        const auto read = bw::diag::ReadDataInt(c.text, NumberRule::Exact, c.low, c.high, 0, c.base);
        EXPECT_EQ(read.value, c.value) << c.text;
        EXPECT_EQ(Problem(read.problem), Problem(c.problem)) << c.text;
    }
}

TEST(NumberReader, DecimalsBeyondAFloatAreHeldToItsRangeAndShownAsItReadsBack)
{
    // 1e39 fits a double but no float, whose largest value is about 3.4e38; the read must stop
    // there and not become infinity.
    const float largest = std::numeric_limits<float>::max();
    const auto read = bw::diag::ReadDataFloat("1e39", NumberRule::Exact, -largest, largest);
    EXPECT_EQ(read.value, largest);
    EXPECT_STREQ(read.problem, bw::diag::OutOfRange);
    EXPECT_EQ(read.used, "3.40282347e+38");
    // Nine significant digits are enough to get the same float back. That is why 0.1f is shown as
    // 0.100000001 in the check that follows.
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
        // An index into the text. After "1.5 2" it is 3, at the blank. It stays 0 if no number was
        // found, so a loop over a list must stop when the end has not moved. "nan" and "1e999" are
        // passed over although their values are not used. In "-50y" the y belongs to the next
        // read, so the range is the only problem.
        size_t end; // where the next read starts
    } cases[] = {
        {"1.5 2", 1.5f, None, 3}, {" -2,3", -2, None, 3}, {"", 9, NaN, 0},         {"  ", 9, NaN, 0},
        {"x1", 9, NaN, 0},        {"nan 1", 9, NaN, 3},   {"1e999 1", 10, Far, 5}, {"-50y", -10, Far, 3},
    };
    for (const auto& c : cases)
    {
        const char* end = nullptr;
        // The fallback 9 lies within the range but differs from both of its ends, so it can't be
        // taken for a clamped value.
        const auto read = bw::diag::ReadDataFloatAt(c.text, &end, -10, 10, 9);
        EXPECT_EQ(read.value, c.value) << c.text;
        EXPECT_EQ(Problem(read.problem), Problem(c.problem)) << c.text;
        EXPECT_EQ(size_t(end - c.text), c.end) << c.text;
    }
}
} // namespace

// An attribute that stands in the data with nothing in it is no number; one
// a settings tree gives as empty because it is absent reads as 0.
TEST(NumberReader, AnEmptyTextIsZeroOrNoNumberAsTheLoaderSays)
{
    const NumberRule rules[] = {NumberRule::Exact, NumberRule::Whole, NumberRule::Leading};
    for (NumberRule rule : rules)
    {
        // The fallback is 3, so a 0 can only come from the empty text being taken as zero.
        const auto zeroInt = bw::diag::ReadDataInt("", rule, -5, 5, 3, 10, bw::diag::EmptyText::Zero);
        EXPECT_EQ(zeroInt.value, 0);
        EXPECT_EQ(zeroInt.problem, None);
        const auto noInt = bw::diag::ReadDataInt("", rule, -5, 5, 3, 10, bw::diag::EmptyText::NoNumber);
        EXPECT_EQ(noInt.value, 3);
        EXPECT_EQ(Problem(noInt.problem), Problem(NaN));
        EXPECT_EQ(noInt.used, "3");
        // The decimal reader has no base, so the choice for an empty text follows the fallback
        // directly.
        const auto noFloat = bw::diag::ReadDataFloat("", rule, -5, 5, 2.5f, bw::diag::EmptyText::NoNumber);
        EXPECT_EQ(noFloat.value, 2.5f);
        EXPECT_EQ(Problem(noFloat.problem), Problem(NaN));
        EXPECT_EQ(noFloat.used, "2.5");
    }
}

// Texts from -2147483648 to 4294967295 are read without a problem, so a colour may be written
// signed or unsigned: "-1" and "4294967295" give the same bits. Beyond that the low 32 bits are
// still used, with a report: 99999999999 less 23 times 2^32 is 1215752191. The twenty-digit text
// exceeds 64 bits and gives all ones, like the low half of the largest 64-bit integer.
TEST(NumberReader, AColourIsTheLow32BitsOfItsSignedDecimal)
{
    const struct
    {
        const char* text;
        uint32_t bits;
        const char* problem;
        // The used bits are written as a signed decimal, so 0xFFFFFFFF is reported as "-1".
        const char* used;
    } cases[] = {
        {"-16777216", 0xFF000000u, None, ""},
        {"-1", 0xFFFFFFFFu, None, ""},
        {"4294967295", 0xFFFFFFFFu, None, ""},
        {" 255 ", 0xFFu, None, ""},
        {"-2147483648", 0x80000000u, None, ""},
        {"red", 0, NaN, "0"},
        {"12px", 12, NaN, "12"},
        {"4294967296", 0, Far, "0"},
        {"99999999999", 1215752191u, Far, "1215752191"},
        {"-2147483649", 0x7FFFFFFFu, Far, "2147483647"},
        {"99999999999999999999", 0xFFFFFFFFu, Far, "-1"},
        {"", 0, None, ""},
    };
    for (const auto& c : cases)
    {
        const auto read = bw::diag::ReadDataArgb(c.text);
        EXPECT_EQ(read.value, c.bits) << c.text;
        EXPECT_EQ(Problem(read.problem), Problem(c.problem)) << c.text;
        EXPECT_EQ(read.used, c.used) << c.text;
    }
    // The table's last row shows that an empty colour is 0 without a problem by default; here the
    // caller asks for it to be reported.
    const auto empty = bw::diag::ReadDataArgb("", bw::diag::EmptyText::NoNumber);
    EXPECT_EQ(empty.value, 0u);
    EXPECT_EQ(Problem(empty.problem), Problem(NaN));
    EXPECT_EQ(empty.used, "0");
}
