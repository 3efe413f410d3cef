// Helpers of the script tests: a host that records what it reports, and
// running Lua text in it.
#pragma once

#include "script/raderero.h"

#include <string>
#include <vector>

namespace scripttest
{
// Reports and carries on, as the engine's Lua host does.
class RecordingHost : public raderero::CHost
{
public:
    RecordingHost();
    void ReportError(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    // Runs a chunk; the Lua error text, or empty on success.
    std::string Run(const std::string& code);
    // Runs "return <expression>" and gives the result as tostring shows it.
    std::string Eval(const std::string& expression);
    // Calls the function under its arguments on the stack as the host's own
    // calls are made; the Lua status, with the error value on top.
    int Call(int arguments, int results) { return ProtectedCall(arguments, results); }

    std::vector<std::string> errors;
};
} // namespace scripttest
