// The script API bound into a Lua state as the engine binds it, with the
// error reports (the "Lua Error" boxes) recorded.
#pragma once

#include "bindings/bindings.h"
#include "bindings/lifetimes.h"
#include "core/messagebox.h"
#include "script/lua.h"
#include "script/raderero.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace bwtest
{
// The reports as "caption: text" lines, for a failure's message.
inline std::string ReportLines(const bw::diag::message::CMessageBoxRecorder& boxes)
{
    std::string text;
    for (const auto& box : boxes.Boxes())
        text += box.caption + ": " + box.text + "\n";
    return text;
}

// Runs the chunk to its end and gives the texts of the reports made on the
// way; with a caption, each report must have it.
inline std::vector<std::string> ReportedBy(bw::lua::CLua& lua, const std::string& code,
                                           const char* caption = nullptr)
{
    bw::diag::message::CMessageBoxRecorder boxes;
    EXPECT_TRUE(lua.Run(code)) << ReportLines(boxes);
    std::vector<std::string> texts;
    for (const auto& box : boxes.Boxes())
    {
        if (caption)
        {
            EXPECT_EQ(caption, box.caption);
        }
        texts.push_back(box.text);
    }
    return texts;
}

// Runs the chunk: every assert in it must hold and nothing be reported.
inline void ExpectQuiet(bw::lua::CLua& lua, const std::string& code)
{
    bw::diag::message::CMessageBoxRecorder boxes;
    EXPECT_TRUE(lua.Run(code)) << ReportLines(boxes);
    EXPECT_TRUE(boxes.Boxes().empty()) << ReportLines(boxes);
}

class BoundLua
{
public:
    BoundLua()
    {
        bw::bindings::InstallScriptApi();
        bw::lua::CLua::BindBW(lua);
    }
    ~BoundLua() { bw::lua::CLua::SetScriptApi(bw::lua::CLua::ScriptApi()); }
    BoundLua(const BoundLua&) = delete;
    BoundLua& operator=(const BoundLua&) = delete;

    // Runs a chunk; true when it ran and reported nothing.
    bool RunLua(const std::string& code)
    {
        size_t before = boxes.Boxes().size();
        bool ran = lua.Run(code) && boxes.Boxes().size() == before;
        if (!ran)
            std::cerr << "script reported: " << LastError() << "\n";
        return ran;
    }
    // The text of the last report, empty when there was none.
    std::string LastError() const { return boxes.Boxes().empty() ? "" : boxes.Boxes().back().text; }
    size_t ErrorCount() const { return boxes.Boxes().size(); }

    // Declares engine objects for the scripts as functions of the table test.
    template <class... F> void Expose(const char* name, F... functions)
    {
        raderero::Registration scope(lua);
        raderero::NamespaceDeclaration& ns = raderero::NamespaceDeclaration::Create("test");
        (ns.AddFunction(raderero::Function(name, functions)), ...);
        lua.Declare(ns);
    }

    bw::diag::message::CMessageBoxRecorder boxes;
    bw::lua::CLua lua{"main", false};
};

class BoundApiTest : public ::testing::Test, public BoundLua
{
};

// Calls that match nothing, each with the candidates its report lists.
struct CandidatesCase
{
    const char* call;
    const char* candidates;
};
template <size_t N> void ExpectCandidates(bw::lua::CLua& lua, const CandidatesCase (&cases)[N])
{
    for (const CandidatesCase& c : cases)
    {
        const std::vector<std::string> reports = ReportedBy(lua, c.call);
        ASSERT_EQ(1u, reports.size()) << c.call;
        EXPECT_NE(std::string::npos, reports[0].find(std::string("candidates are:\n") + c.candidates))
            << reports[0];
    }
}

// A script gets an object the engine owns (or a part of it), the engine lets
// the owner go or replaces it, the collector runs, the script uses what it
// got: the use is refused with report, never undefined, and the script goes on.
struct LifetimeCase
{
    const char* get;
    const char* release;
    const char* use;
    const char* report;
};
template <size_t N> void ExpectSafeAfterRelease(bw::lua::CLua& lua, const LifetimeCase (&cases)[N])
{
    for (const LifetimeCase& c : cases)
    {
        SCOPED_TRACE(c.get);
        ExpectQuiet(lua, c.get);
        ExpectQuiet(lua, std::string(c.release) + "\ncollectgarbage(); collectgarbage()");
        std::vector<std::string> reports = ReportedBy(lua, c.use);
        if (*c.report)
        {
            ASSERT_EQ(1u, reports.size()) << c.use;
            EXPECT_EQ(c.report, reports[0]) << c.use;
        }
        else
            EXPECT_TRUE(reports.empty()) << c.use << ": " << (reports.empty() ? "" : reports[0]);
    }
}
} // namespace bwtest
