// The call-all suite (tests/bindings/data/callall.lua) run in a state: every
// callable the state's registrations list, called with nil, each wrong type
// and extreme numbers (also inside objects of value classes) in every
// argument position, on the objects it makes, the seeds it is given, those
// again after their owners let them go, and what held the owners that the
// suite let go of. Its results are per row: how often the engine reached the
// row's function, and how each of the suite's calls of it ended.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bw
{
namespace lua
{
class CLua;
}
} // namespace bw

namespace bwtest
{
struct CallAllRow
{
    // "bw.graphics.CImage.GetTexture()", "bw.misc.FloatVector(float, float)",
    // "bw.misc.Compress(const std.wstring&, const std.wstring&)", with " const"
    // after a const method's.
    std::string label;
    std::string kind;
    std::string owner;
    // Times the engine reached the row's function in the run: a method on a
    // live object, with arguments it could read.
    uint64_t engineCalls = 0;
    // The suite's calls of the row, and how each ended.
    double attempts = 0;
    double returned = 0;
    double reported = 0;
    double failed = 0;
    double memory = 0;
    std::string lastFailure;
};

struct CallAllResult
{
    std::vector<CallAllRow> rows;
    double calls = 0;
    double objects = 0;
    double outOfMemory = 0;
};

// skip: a Lua chunk that returns function(row) telling what must not run in
// this state (true) or runs with plausible arguments only ('plausible');
// seeds: a chunk that returns objects to call methods on (by
// their class name, or listed under their own type); reports: the number of
// reports the state made so far. A refused call is reported by the state
// and returns: the script goes on.
CallAllResult RunCallAll(bw::lua::CLua& lua, const std::string& skip, const std::string& seeds,
                         const std::function<double()>& reports);
// callables() in the state: the rows the suite calls, {kind, owner, name,
// parameters, texts, const} each.
void RegisterCallables(bw::lua::CLua& lua);

// A layout with a timeline, which a test writes into its folder as
// "timeline.xml", and a chunk that adds to the table seeds what scripts start
// from beyond what constructors make: the state "main", a window with the
// timeline loaded from that file, a bar of it with key points and an
// animation, and a display mode (an element of a list only it keeps).
extern const char* const CallAllTimeLineLayout;
extern const char* const CallAllSeeds;

// A row, or every row whose label starts with prefix, that no call of this
// state can reach, and why.
struct ListedRows
{
    const char* prefix;
    const char* reason;
};
// What no state runs, as a Lua condition on row: a modal loop waits for a
// window that nobody closes; a state made by the thousand (each with the
// whole API bound), or the whole API bound into a state again, leaves no
// script memory to the calls under test; a state's own methods would run the
// probes as scripts in it; a level started runs a quest of its own.
extern const char* const CallAllMustNotRun;
// Those rows, and the rows whose arguments no script can choose, with why.
std::vector<ListedRows> CallAllListedInEveryState();
// Per row of the scope: every call of the suite ended in a return or a
// report; the engine reached the row at least once, or it is listed. A
// listed row the engine reached fails too: the list says what is true.
// Prints how many rows were called, listed, and refused (tried but never
// reached).
void ExpectEveryRowCalledOrListed(const CallAllResult& result,
                                  const std::function<bool(const CallAllRow&)>& inScope,
                                  const std::vector<ListedRows>& listed);
} // namespace bwtest
