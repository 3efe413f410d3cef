// The call-all suite (tests/bindings/data/callall.lua) run in a state: every
// callable the state's registrations list, called with nil, each wrong type
// and extreme numbers in every argument position, on the objects it makes,
// the seeds it is given, and those again after their owners let them go.
#pragma once

#include <string>

namespace bw
{
namespace lua
{
class CLua;
}
} // namespace bw

namespace bwtest
{
struct CallAllCounts
{
    double calls = 0;
    double objects = 0;
    double outOfMemory = 0;
    // Rows called with every probe (once per object for methods and per pass).
    double exercised = 0;
};

// skip: a Lua chunk that returns function(row) telling what must not run in
// this state (true) or runs with plausible arguments only ('plausible');
// seeds: a chunk that returns objects to call methods on (by
// their class name, or listed under their own type). A refused call is
// reported by the state and returns: the script goes on.
CallAllCounts RunCallAll(bw::lua::CLua& lua, const std::string& skip, const std::string& seeds);
// callables() in the state: the rows the suite calls, {kind, owner, name,
// parameters, texts, const} each.
void RegisterCallables(bw::lua::CLua& lua);
} // namespace bwtest
