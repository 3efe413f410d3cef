// Replaces a file as a whole: the bytes go to a temporary file in the target's
// folder, which is flushed to disk and then renamed over the target. Readers
// see the old file or the complete new one, never a partial write; a failed
// save leaves the old file as it was.
//
// The temporary name is short, whatever the target's length:
//   ".~bw" <8 hex digits: hash of the target's file name> "." <pid> "." <n>
// A save killed mid-write leaves its temporary behind; the next save of the
// same target removes those whose process is gone, and RemoveStaleTemporaries
// sweeps the folders the engine saves into (at the start of the game).
#pragma once

#include "platform/system/systemfile.h"

#include <string>

namespace bw
{
namespace core
{
class CAtomicFile
{
public:
    CAtomicFile() = default;
    // An uncommitted temporary file is removed.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the temporary file next to systemPath (a path as the operating
    // system takes it). False when it cannot be created.
    bool Open(const std::string& systemPath);
    // False once any write failed; later writes do nothing.
    bool Write(const void* data, size_t size);
    // Syncs, closes and renames over the target; false on any failure, and
    // the temporary file is then removed.
    bool Commit();
    // Open, Write and Commit of one block of bytes.
    bool Save(const std::string& systemPath, const void* data, size_t size);

    // Removes, in folder (and with below, in the folders below it), the
    // temporaries of saves whose process is gone. Returns how many were
    // removed.
    static int RemoveStaleTemporaries(const std::string& systemFolder, bool below = true);

    // Called with the target of every commit once its temporary is synced,
    // just before the rename (tests stop the process there); null: none.
    typedef void (*CommitHook)(const std::string& systemPath);
    static void SetCommitHook(CommitHook hook);

    // What failed last (the C library's text of the error).
    const std::string& LastError() const { return m_Error; }

private:
    bool Failed(int error);
    void Discard();

    platform::CSystemFile m_File;
    std::string m_Target;
    std::string m_Temporary;
    std::string m_Error;
    bool m_Ok = false;
};
} // namespace core
} // namespace bw
