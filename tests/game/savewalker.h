// Walks every sequence of a few saves, each either completed or stopped just
// before one of its commits (CAtomicFile's commit hook), as a kill at that
// point would leave the folder. The stop unwinds the save out of its commit;
// nothing forks, so the walk runs in a process that runs threads too.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bwtest
{
struct WalkedSave
{
    int number;      // 1-based, in the sequence
    int stoppedAt;   // the commit it stopped before (0-based); -1: it completed
    bool wroteWhole; // its commit of the document took place
};
typedef std::vector<WalkedSave> SaveSequence;

class SaveWalker
{
public:
    // Saves write into folder; the commit of the file named document (a
    // name of that folder) marks a whole new document.
    SaveWalker(const std::string& folder, const std::string& document);

    // save(n) makes save number n of a sequence: true when it reported
    // success; it must hold nothing that outlives the call. check(sequence) runs after every sequence
    // with the folder as the sequence left it; what it changes there is
    // undone before the walk goes on. The number of sequences walked.
    int Walk(int maxSaves, const std::function<bool(int)>& save,
             const std::function<void(const SaveSequence&)>& check);

    // The newest document the sequence wrote whole (0: the one before the
    // sequence), and the one it wrote whole before that (0 at least).
    static int NewestWhole(const SaveSequence& sequence);
    static int WholeBefore(const SaveSequence& sequence, int number);

private:
    typedef std::map<std::string, std::string> Snapshot;
    Snapshot Take() const;
    void Restore(const Snapshot& snapshot) const;
    WalkedSave Run(int number, int stopAt, const std::function<bool(int)>& save) const;
    int WalkFrom(const SaveSequence& prefix, int remaining, const std::function<bool(int)>& save,
                 const std::function<void(const SaveSequence&)>& check);

    std::string m_Folder;
    std::string m_Document;
};
} // namespace bwtest
