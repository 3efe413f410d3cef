/*
 * Checks the readers that turn text from data files into numbers. Each gives back a value and a
 * problem: the value is what the C functions would read, even from bad text, and the problem is
 * null when the text is fine. A caller can therefore report bad data and still go on with the
 * usual value.
 */
#include "core/datanumbers.h"
#include "core/datareport.h"

#include <gtest/gtest.h>

#include <cmath>

using bw::diag::ReadDecimal;
using bw::diag::ReadWholeNumber;

TEST(DataNumbers, AWholeNumberIsWhatAtoiReadsAndTheTextSaysWhatIsWrong)
{
    const struct
    {
        const char* text;
        int32_t value;
        // Compared as a pointer, so a reader has to give back the named constant itself and not
        // another text with the same words.
        const char* problem;
    } cases[] = {
        {"12", 12, nullptr},
        {" -7 ", -7, nullptr},
        {"+3", 3, nullptr},
        {"12abc", 12, bw::diag::NotAWholeNumber},
        {"1.5", 1, bw::diag::NotAWholeNumber},
        {"1e30", 1, bw::diag::NotAWholeNumber},
        {"nan", 0, bw::diag::NotAWholeNumber},
        {"", 0, bw::diag::NotAWholeNumber},
        {"99999999999", 2147483647, bw::diag::OutOfRange},
        {"-99999999999", -2147483647 - 1, bw::diag::OutOfRange},
        {"2147483647", 2147483647, nullptr},
    };
    // Reading stops at the first character that does not fit, so "1e30" gives 1 and a problem. A
    // number beyond 32 bits gives the nearest limit.
    for (const auto& c : cases)
    {
        const bw::diag::WholeNumber number = ReadWholeNumber(c.text);
        EXPECT_EQ(number.value, c.value) << c.text;
        EXPECT_EQ(number.problem, c.problem) << c.text;
    }
}

TEST(DataNumbers, ADecimalIsWhatAtofReadsAndTheTextSaysWhatIsWrong)
{
    const struct
    {
        const char* text;
        double value;
        const char* problem;
    } cases[] = {
        {"0.5", 0.5, nullptr},
        {" 1e30 ", 1e30, nullptr},
        {"12abc", 12, bw::diag::NotANumber},
        {"", 0, bw::diag::NotANumber},
        {"1e39", 1e39, bw::diag::OutOfRange},
        {"-1e39", -1e39, bw::diag::OutOfRange},
        {"1e999", INFINITY, bw::diag::OutOfRange},
        {"inf", INFINITY, bw::diag::NotANumber},
    };
    // The range is that of a float although the value is a double: 1e39 is kept in full but
    // reported, since a float ends near 3.4e38.
    for (const auto& c : cases)
    {
        const bw::diag::Decimal number = ReadDecimal(c.text);
        EXPECT_EQ(number.value, c.value) << c.text;
        EXPECT_EQ(number.problem, c.problem) << c.text;
    }
    // NaN is unequal to itself, so it cannot stand in the table above.
    EXPECT_TRUE(std::isnan(ReadDecimal("nan").value));
    EXPECT_EQ(ReadDecimal("nan").problem, bw::diag::NotANumber);
}

// Floats one after another, as "%f %f" reads them.
TEST(DataNumbers, FloatsAreReadOneByOneAsScanfReadsThem)
{
    const char* const text = " 1.5 -2e39\tnan 7x";
    const char* p = text;
    const char* end = nullptr;
    const struct
    {
        float value;
        const char* problem;
    } expected[] = {
        {1.5f, nullptr}, {-INFINITY, bw::diag::OutOfRange}, {NAN, bw::diag::NotANumber}, {7, nullptr}};
    for (const auto& e : expected)
    {
        const bw::diag::Decimal number = bw::diag::ReadFloatAt(p, &end);
        // The end must have moved past a number; otherwise the loop would read the same place
        // again.
        ASSERT_NE(end, p);
        if (std::isnan(e.value))
            EXPECT_TRUE(std::isnan(number.value));
        else
            EXPECT_EQ(number.value, e.value);
        EXPECT_EQ(number.problem, e.problem);
        p = end;
    }
    // The remaining "x" was no problem for the 7 before it, because this reader looks at one
    // number and not at the whole text.
    EXPECT_FALSE(bw::diag::IsBlank(p));
    EXPECT_EQ(bw::diag::ReadFloatAt(p, &end).problem, bw::diag::NotANumber);
    // With no number to read, end stays at the start, which is how a caller knows when to stop.
    EXPECT_EQ(end, p);
    EXPECT_TRUE(bw::diag::IsBlank(" \t\r\n"));
}

TEST(DataNumbers, AFloatIsShownInItsShortestExactForm)
{
    EXPECT_EQ(bw::diag::ShownFloat(150), "150");
    EXPECT_EQ(bw::diag::ShownFloat(0.1f), "0.1");
    EXPECT_EQ(bw::diag::ShownFloat(-1e30f), "-1e+30");
    // Shortest means just enough digits to read back as the same float, so 3.40282347e38 loses its
    // last digit.
    EXPECT_EQ(bw::diag::ShownFloat(3.40282347e38f), "3.4028235e+38");
}
