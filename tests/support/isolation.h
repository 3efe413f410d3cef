// Each test of a binary run whole, shuffled or repeated, starts from the
// process as the test before it found it.
//
// Before every test, what the engine keeps for the life of the process starts
// again: the renewable singletons (core/singleton.h; the audio manager) are
// destroyed, to be made again on their next use; the log is closed, its kept
// lines dropped and its clock the real one; the data reports told so far are
// forgotten (each is told once per process); the quit requests and signals
// had so far are forgotten (a first signal asks again); the Lua collector's
// pacer starts again at frame time 0.
//
// After every test, what it must leave as it found it is compared with what
// it was when the test started: the environment, the working folder, the log
// (closed) and the quit requests (none waiting); from the second pass of a
// repeated run on, also the number of live engine objects (misc::CLiveObject,
// counted once the renewable singletons are gone): the first pass makes what
// is made once, a later test that leaves more keeps them every time it runs.
// A test that changed one fails, naming the change; the environment, the
// folder, the log and the requests are put back.
//
// A fatal failure ends the test even in a helper.
#pragma once

#include "tests/support/testsupport.h"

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

// The folders of an application under test: "data", its per-user folder
// (XDG_DATA_HOME), and "run", its runtime folder (XDG_RUNTIME_DIR), while
// the object lives; "game", its data folder, the current folder from Enter()
// until the object dies.
class AppFolder : public TempDir
{
public:
    AppFolder();
    ~AppFolder();
    // Makes "game" and "run" and enters "game"; false where that fails.
    bool Enter();

private:
    ScopedEnv m_DataHome;
    ScopedEnv m_Runtime;
    std::string m_Previous;
};
} // namespace bwtest
