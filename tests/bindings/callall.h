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
};

// skip: a Lua chunk that returns function(row) telling what must not run in
// this state; seeds: a chunk that returns objects to call methods on (by
// their class name, or listed under their own type). The counts are zero
// when the suite did not run to its end (a failure says why).
CallAllCounts RunCallAll(bw::lua::CLua& lua, const std::string& skip, const std::string& seeds);
} // namespace bwtest
