#include "tests/support/isolation.h"

#include "core/datareport.h"
#include "core/liveobject.h"
#include "core/log.h"
#include "core/singleton.h"
#include "platform/system/quitrequest.h"
#include "script/lua.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include <unistd.h>

extern char** environ;

namespace bwtest
{
namespace
{
typedef std::map<std::string, std::string> Environment;

Environment CurrentEnvironment()
{
    Environment variables;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return variables;
}

std::string CurrentFolder()
{
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

// Puts the variables back as they were; gives what changed, one per line.
std::string RestoreEnvironment(const Environment& before)
{
    std::string changes;
    const Environment after = CurrentEnvironment();
    for (const auto& [name, value] : after)
    {
        const auto old = before.find(name);
        if (old == before.end())
        {
            changes += "  set " + name + "=" + value + "\n";
            unsetenv(name.c_str());
        }
        else if (old->second != value)
        {
            changes += "  changed " + name + "=" + value + " (was " + old->second + ")\n";
            setenv(name.c_str(), old->second.c_str(), 1);
        }
    }
    for (const auto& [name, value] : before)
        if (!after.count(name))
        {
            changes += "  removed " + name + " (was " + value + ")\n";
            setenv(name.c_str(), value.c_str(), 1);
        }
    return changes;
}

// What the engine keeps for the life of the process, as the first test finds it.
void StartProcessStateAgain()
{
    bw::core::DestroyRenewableSingletons();
    bw::diag::CLog::GetInstance()->Reset();
    bw::diag::ForgetDataReports();
    bw::platform::ForgetQuitRequests();
    bw::lua::CLua::RestartGarbageCollectionPacer();
}

// What the test left of the engine's process-wide state that the next test
// would find, one per line; the log and the quit requests are put back. The
// live objects are counted only when liveObjectsBefore is given.
std::string RestoreEngineState(const unsigned* liveObjectsBefore)
{
    std::string changes;
    if (bw::diag::CLog::GetInstance()->IsOpen())
        changes += "  the log is open\n";
    if (bw::platform::IsQuitPending())
        changes += "  a quit request waits\n";
    // What they hold is theirs, and made again by the next test that uses them.
    bw::core::DestroyRenewableSingletons();
    const unsigned live = bw::misc::CLiveObject::LiveCount();
    if (liveObjectsBefore && live > *liveObjectsBefore)
        changes += "  " + std::to_string(live - *liveObjectsBefore) + " more live engine objects (" +
                   std::to_string(live) + ", was " + std::to_string(*liveObjectsBefore) + ")\n";
    StartProcessStateAgain();
    return changes;
}

class TestIsolation : public ::testing::EmptyTestEventListener
{
public:
    void OnTestIterationStart(const ::testing::UnitTest&, int iteration) override { m_Pass = iteration; }

    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_InTest = true;
        StartProcessStateAgain();
        m_Environment = CurrentEnvironment();
        m_Folder = CurrentFolder();
        m_LiveObjects = bw::misc::CLiveObject::LiveCount();
    }

    // A fatal failure ends the test, wherever it comes from: an ASSERT in a
    // helper would otherwise end the helper only, and the test go on with
    // what the helper did not make. Printed first, by the listener before.
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (result.fatally_failed() && m_InTest && std::this_thread::get_id() == m_MainThread)
            throw ::testing::AssertionException(result);
    }

    // Runs before the result is printed: a failure added here is the test's.
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        m_InTest = false;
        const std::string changes = RestoreEnvironment(m_Environment);
        if (!changes.empty())
            ADD_FAILURE_AT(test.file(), test.line()) << "the test left the environment changed:\n" << changes;
        const std::string folder = CurrentFolder();
        if (folder != m_Folder)
        {
            ADD_FAILURE_AT(test.file(), test.line())
                << "the test left the working folder at " << folder << " (was " << m_Folder << ")";
            std::error_code ec;
            std::filesystem::current_path(m_Folder, ec);
        }
        // The first pass makes what is made once (singletons, first-use
        // statics); a later one that leaves more keeps something every time.
        const std::string engine = RestoreEngineState(m_Pass > 0 ? &m_LiveObjects : nullptr);
        if (!engine.empty())
            ADD_FAILURE_AT(test.file(), test.line()) << "the test left the engine's state changed:\n"
                                                     << engine;
    }

private:
    const std::thread::id m_MainThread = std::this_thread::get_id();
    bool m_InTest = false;
    Environment m_Environment;
    std::string m_Folder;
    unsigned m_LiveObjects = 0;
    int m_Pass = 0;
};
} // namespace

void InstallTestIsolation()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestIsolation());
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_Name(name)
{
    const char* old = std::getenv(name);
    m_HadValue = old != nullptr;
    if (old)
        m_Old = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_HadValue)
        setenv(m_Name.c_str(), m_Old.c_str(), 1);
    else
        unsetenv(m_Name.c_str());
}

AppFolder::AppFolder()
    : m_DataHome("XDG_DATA_HOME", File("data").c_str()), m_Runtime("XDG_RUNTIME_DIR", File("run").c_str())
{
}

AppFolder::~AppFolder()
{
    std::error_code ec;
    if (!m_Previous.empty())
        std::filesystem::current_path(m_Previous, ec);
}

bool AppFolder::Enter()
{
    std::error_code ec;
    m_Previous = std::filesystem::current_path(ec).string();
    std::filesystem::create_directory(File("game"), ec);
    std::filesystem::create_directory(File("run"), ec);
    std::filesystem::permissions(File("run"), std::filesystem::perms::owner_all, ec);
    std::filesystem::current_path(File("game"), ec);
    return !ec;
}
} // namespace bwtest
