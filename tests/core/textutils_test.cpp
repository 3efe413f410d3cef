/*
 * Runs EqualsIgnoringCase over a table of texts and words: only whole matches count, so a prefix
 * is unequal, and a null text fails.
 */
#include "core/textutils.h"

#include <gtest/gtest.h>

namespace
{
TEST(EqualsIgnoringCase, WholeWordsOfEitherCase)
{
    struct Case
    {
        const char* text;
        const char* word;
        bool equal;
    };
    const Case cases[] = {
        {"Pressed", "pressed", true},
        {"VALUE_CHANGED", "value_changed", true},
        {"press", "pressed", false},
        {"pressed!", "pressed", false},
        {"", "", true},
        {"", "a", false},
        {nullptr, "pressed", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bw::misc::EqualsIgnoringCase(c.text, c.word), c.equal) << (c.text ? c.text : "null");
    // The length 3 ends the comparison before "tail".
    EXPECT_TRUE(bw::misc::EqualsIgnoringCase("TAGtail", 3, "tag"));
}
} // namespace
