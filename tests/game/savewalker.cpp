/*
 * Walks the tree of save sequences depth first: each save is tried with a stop before its first
 * commit, then its second, until it completes. A process-wide hook counts commits and throws at
 * the chosen one. Each attempt starts from an in-memory snapshot of the folder, and what it leaves
 * there is the start of the next save in the sequence. The hook's state is global, so one save
 * runs at a time.
 */
#include "tests/game/savewalker.h"

#include "core/atomicfile.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bwtest
{
namespace
{
// The save's stop: the commit to stop before, those counted so far, and
// whether the document's commit was among them.
int g_StopAt = -1;
int g_Commits = 0;
bool g_WroteWhole = false;
std::string g_Document;

// Thrown from the commit hook: the save ends there, its files left as a kill
// would leave them but for its own unfinished temporary.
struct SaveStopped
{
};

void CountCommit(const std::string& target)
{
    // Compared before the increment: a stop at 1 lets the first commit through and throws at the
    // second. The throw precedes the name test, so a stopped commit of the document does not count
    // as written.
    if (g_Commits++ == g_StopAt)
        throw SaveStopped();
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
    // Files that the snapshot lacks have to go too, or one attempt's leftovers would show up in
    // the next.
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
        if (entry.is_regular_file())
            std::filesystem::remove(entry.path());
    for (const auto& file : snapshot)
        WriteFile(m_Folder + "/" + file.first, file.second);
}

WalkedSave SaveWalker::Run(int number, int stopAt, const std::function<bool(int)>& save) const
{
    g_StopAt = stopAt;
    g_Commits = 0;
    g_WroteWhole = false;
    g_Document = m_Document;
    bw::core::CAtomicFile::SetCommitHook(&CountCommit);
    bool stopped = false;
    bool saved = false;
    try
    {
        saved = save(number);
    }
    catch (const SaveStopped&)
    {
        stopped = true;
    }
    bw::core::CAtomicFile::SetCommitHook(nullptr);
    // A stop is an expected outcome; only a save that ran to its end and returned false fails the
    // test.
    if (!stopped && !saved)
        ADD_FAILURE() << "save " << number << " failed";
    return WalkedSave{number, stopped ? stopAt : -1, g_WroteWhole};
}

int SaveWalker::WalkFrom(const SaveSequence& prefix, int remaining, const std::function<bool(int)>& save,
                         const std::function<void(const SaveSequence&)>& check)
{
    const Snapshot start = Take();
    int walked = 0;
    // A save of two commits takes three turns: stopped at 0, stopped at 1, and completed at 2,
    // where no third commit comes and stoppedAt is -1.
    for (int stopAt = 0; stopAt < MaxCommitsPerSave; ++stopAt)
    {
        Restore(start);
        SaveSequence sequence = prefix;
        sequence.push_back(Run(static_cast<int>(prefix.size()) + 1, stopAt, save));
        const Snapshot left = Take();
        check(sequence);
        ++walked;
        Restore(left);
        // Sequences cut short count as well: two saves of two commits each give 3 + 3 x 3 = 12.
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
    // Numbers ascend, so the last match is the newest. With 1 and 3 whole and 2 not, the answer
    // before 3 is 1.
    int newest = 0;
    for (const WalkedSave& save : sequence)
        if (save.number < number && save.wroteWhole)
            newest = save.number;
    return newest;
}
} // namespace bwtest
