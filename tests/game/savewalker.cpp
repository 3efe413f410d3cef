#include "tests/game/savewalker.h"

#include "core/atomicfile.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace bwtest
{
namespace
{
// The child's stop: the commit to stop before, those counted so far, and
// whether the document's commit was among them.
int g_StopAt = -1;
int g_Commits = 0;
bool g_WroteWhole = false;
std::string g_Document;

// Exit codes of the child.
const int ExitStopped = 10;
const int ExitCompleted = 20;
const int ExitFailed = 30;

void CountCommit(const std::string& target)
{
    if (g_Commits++ == g_StopAt)
        _exit(ExitStopped + (g_WroteWhole ? 1 : 0));
    if (std::filesystem::path(target).filename() == g_Document)
        g_WroteWhole = true;
}

// Sequences longer than this many commits are taken for a save that never
// ends.
const int MaxCommitsPerSave = 32;
} // namespace

SaveWalker::SaveWalker(const std::string& folder, const std::string& document)
    : m_Folder(folder), m_Document(document)
{
}

SaveWalker::Snapshot SaveWalker::Take() const
{
    Snapshot files;
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
}

void SaveWalker::Restore(const Snapshot& snapshot) const
{
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
        if (entry.is_regular_file())
            std::filesystem::remove(entry.path());
    for (const auto& file : snapshot)
        WriteFile(m_Folder + "/" + file.first, file.second);
}

WalkedSave SaveWalker::Run(int number, int stopAt, const std::function<bool(int)>& save) const
{
    const pid_t child = fork();
    if (child == 0)
    {
        g_StopAt = stopAt;
        g_Document = m_Document;
        bw::core::CAtomicFile::SetCommitHook(&CountCommit);
        const bool saved = save(number);
        _exit(saved ? ExitCompleted + (g_WroteWhole ? 1 : 0) : ExitFailed);
    }
    int status = -1;
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    const int code = waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != ExitStopped && code != ExitStopped + 1 && code != ExitCompleted && code != ExitCompleted + 1)
        ADD_FAILURE() << "save " << number << " stopped at commit " << stopAt << " ended with " << code;
    const bool completed = code >= ExitCompleted;
    return WalkedSave{number, completed ? -1 : stopAt, code % 10 == 1};
}

int SaveWalker::WalkFrom(const SaveSequence& prefix, int remaining, const std::function<bool(int)>& save,
                         const std::function<void(const SaveSequence&)>& check)
{
    const Snapshot start = Take();
    int walked = 0;
    for (int stopAt = 0; stopAt < MaxCommitsPerSave; ++stopAt)
    {
        Restore(start);
        SaveSequence sequence = prefix;
        sequence.push_back(Run(static_cast<int>(prefix.size()) + 1, stopAt, save));
        const Snapshot left = Take();
        check(sequence);
        ++walked;
        Restore(left);
        if (remaining > 1)
            walked += WalkFrom(sequence, remaining - 1, save, check);
        if (sequence.back().stoppedAt < 0 || ::testing::Test::HasFailure())
            break;
    }
    return walked;
}

int SaveWalker::Walk(int maxSaves, const std::function<bool(int)>& save,
                     const std::function<void(const SaveSequence&)>& check)
{
    const Snapshot start = Take();
    const int walked = WalkFrom(SaveSequence(), maxSaves, save, check);
    Restore(start);
    return walked;
}

int SaveWalker::NewestWhole(const SaveSequence& sequence)
{
    return WholeBefore(sequence, static_cast<int>(sequence.size()) + 1);
}

int SaveWalker::WholeBefore(const SaveSequence& sequence, int number)
{
    int newest = 0;
    for (const WalkedSave& save : sequence)
        if (save.number < number && save.wroteWhole)
            newest = save.number;
    return newest;
}
} // namespace bwtest
