// The script API bound into a state "main" for one test; script errors are
// read back from the log.
#pragma once

#include "bindings/bindings.h"
#include "bindings/lifetimes.h"
#include "script/lua.h"
#include "tests/core/logcapture.h"

#include <gtest/gtest.h>

#include <string>

namespace bwtest
{
class ApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bw::bindings::InstallScriptApi();
        bw::lua::CLua::BindBW(lua);
    }
    void TearDown() override { bw::lua::CLua::SetScriptApi(bw::lua::CLua::ScriptApi()); }

    // Runs a chunk; on failure the log tells why. The chunk may use
    // same(actual, expected) and near(actual, expected), which fail with both
    // values, and text(value), tostring of a string object.
    ::testing::AssertionResult Run(const std::string& code)
    {
        static const char* const Prelude =
            "local function same(a, b) if a ~= b then error(tostring(a) .. ' ~= ' .. tostring(b), 2) end "
            "end\n"
            "local function near(a, b) if math.abs(a - b) > 1e-4 then error(a .. ' !~ ' .. b, 2) end end\n"
            "local function text(s) return tostring(s) end\n";
        if (lua.Run(Prelude + code))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << log.Text();
    }
    // Runs code that must report text (once more than before) and go on.
    void ExpectReport(const std::string& code, const std::string& text)
    {
        size_t before = Occurrences(text);
        EXPECT_TRUE(Run(code)) << code;
        EXPECT_GT(Occurrences(text), before) << code << "\n" << log.Text();
    }
    size_t Occurrences(const std::string& text) const
    {
        const std::string all = log.Text();
        size_t count = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++count;
        return count;
    }
    // Whether a script error with this text was reported.
    bool Reported(const std::string& text) const { return log.Text().find(text) != std::string::npos; }

    LogCapture log;
    bw::lua::CLua lua{"main", false};
};
} // namespace bwtest
