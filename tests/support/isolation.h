// Each test of a binary run whole starts from the process as the test before
// it found it. After every test the environment and the working folder are
// compared with what they were when it started: a test that changed either
// fails, naming the change, and both are put back. Before every test the
// engine's log is closed and the lines kept since the last test are dropped,
// so that a test reads its own lines only. A fatal failure ends the test even
// in a helper.
#pragma once

#include <string>

namespace bwtest
{
// Installs the checks on the running GoogleTest binary (once, from main).
void InstallTestIsolation();

// Sets (or, given null, removes) an environment variable while it lives;
// the value of before comes back when it dies.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_Name;
    std::string m_Old;
    bool m_HadValue;
};
} // namespace bwtest
