/*
 * Checks the bw.diag script table by running Lua chunks and comparing two outcomes: what reached
 * the captured log and what LastError reports for a refused call. The log line has the form
 * "][script][2]: text", so one search covers source, level and message together. Levels go in as
 * Lua numbers or booleans and are cut to a whole number before the range check. The fixture shares
 * one piece of global state with the engine, the suppression of message boxes, and puts it back
 * after each test.
 */
#include "tests/bindings/boundlua.h"

#include "core/messagebox.h"
#include "tests/core/logcapture.h"

namespace
{
class DiagApiTest : public bwtest::BoundApiTest
{
protected:
    // Suppression is set through a free function and so outlasts the fixture object; without this
    // reset, SuppressedBoxesOnlyLog would leave it on for the tests that run after it.
    void TearDown() override { bw::diag::message::Supress(false); }
    bwtest::LogCapture log;
};
} // namespace

TEST_F(DiagApiTest, EveryNameIsDeclared)
{
    EXPECT_TRUE(
        RunLua("local d = bw.diag\n"
               "assert(d.LogTrace == 0 and d.LogInfo == 1 and d.LogWarning == 2 and d.LogError == 3)\n"
               "assert(type(d.LogA) == 'function' and type(d.LogW) == 'function')\n"
               "local m = d.message\n"
               "assert(type(m.ShowA) == 'function' and type(m.ShowW) == 'function')\n"
               "assert(type(m.Supress) == 'function')\n"
               "assert(type(bw.sound) == 'table' and next(bw.sound) == nil)"));
}

TEST_F(DiagApiTest, LevelsAreNumbersOrBooleansAndTextsStayAsTheyAre)
{
    EXPECT_TRUE(RunLua("bw.diag.LogA('script', bw.diag.LogWarning, '100%d of %s')\n"
                       "bw.diag.LogW('script', false, 'wide %n')\n"
                       "bw.diag.LogA('script', 2.9, 'cut')"));
    // The level false is logged as 0 and 2.9 as 2. The %d, %s and %n in the messages must come out
    // unchanged, which shows that a script's text is not used as a format string.
    const std::string text = log.Text();
    EXPECT_NE(std::string::npos, text.find("][script][2]: 100%d of %s"));
    EXPECT_NE(std::string::npos, text.find("][script][0]: wide %n"));
    EXPECT_NE(std::string::npos, text.find("][script][2]: cut"));
    EXPECT_FALSE(RunLua("bw.diag.LogA('script', 'loud', 'text')"));
    EXPECT_EQ("Can't match function to call bw.diag.LogA, candidates are:\n"
              "bw.diag.LogA(const char*, enum bw::diag::LogLevel, const char*)\n"
              "Parameters are:\n* string\n* string\n* string\nCaused by: no one can be used.\n",
              LastError());
}

// A level that is none of the four is refused as a mismatch; nothing is logged.
TEST_F(DiagApiTest, LevelsOutsideTheFourAreRefused)
{
    // Each entry is pasted into the call as Lua source, so 0/0 gives NaN and 1/0 infinity. 4 is
    // the first whole number past LogError, which is 3.
    for (const char* level : {"99", "-1", "4", "0/0", "1e30", "-1e30", "4294967295", "2^31", "1/0"})
    {
        const std::string call = std::string("bw.diag.LogA('script', ") + level + ", 'never')";
        EXPECT_FALSE(RunLua(call)) << call;
        EXPECT_EQ("Can't match function to call bw.diag.LogA, candidates are:\n"
                  "bw.diag.LogA(const char*, enum bw::diag::LogLevel, const char*)\n"
                  "Parameters are:\n* string\n* number\n* string\nCaused by: no one can be used.\n",
                  LastError())
            << call;
    }
    EXPECT_FALSE(RunLua("bw.diag.LogW('script', 7, 'never')"));
    EXPECT_EQ(std::string::npos, log.Text().find("never"));
    // The fraction is dropped before the range check: 3.7 becomes 3 and is accepted, while 4 is
    // refused. true counts as level 1.
    EXPECT_TRUE(RunLua("bw.diag.LogA('script', 3.7, 'three'); bw.diag.LogA('script', true, 'one')"));
    EXPECT_NE(std::string::npos, log.Text().find("][script][3]: three"));
    EXPECT_NE(std::string::npos, log.Text().find("][script][1]: one"));
}

TEST_F(DiagApiTest, SuppressedBoxesOnlyLog)
{
    EXPECT_TRUE(RunLua("bw.diag.message.Supress(true)\n"
                       "bw.diag.message.ShowA('Title', 'body')"));
    // A suppressed box still leaves one log entry at level 1, with caption and body on separate
    // lines, and doesn't count as an error.
    EXPECT_EQ(0u, ErrorCount());
    EXPECT_NE(std::string::npos, log.Text().find("][message][1]: caption: Title\nmessage: body"));
}
