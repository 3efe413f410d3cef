/*
 * Carries one save at a time through Open, Write and Commit, with m_Ok as the gate: Open sets it,
 * Failed clears it, and a successful Commit clears it too, so more writing needs a new Open.
 * m_Temporary names the file this object still has to delete and is empty when there is none,
 * which lets Open, a failed Commit and the destructor share Discard. The helpers above the class
 * build temporary names and parse them back to find the process that made them.
 */
#include "core/atomicfile.h"

#include "platform/system/folders.h"
#include "platform/system/process.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bw
{
namespace core
{
namespace
{
// Atomic so that threads saving at the same time draw different numbers.
std::atomic<unsigned> g_Sequence{0};

const char TemporaryMark[] = ".~bw";
const size_t MarkLength = sizeof(TemporaryMark) - 1;
const size_t HashDigits = 8;

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // A file directly in the root has its slash at 0, where substr would give an empty folder.
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path up to and with its last "/" (empty for a bare name).
std::string FolderPart(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".~bw" and the hash of the target's file name (FNV-1a), then ".".
std::string TemporaryPrefix(const std::string& target)
{
    uint32_t hash = 2166136261u;
    // Read as unsigned char so that bytes above 127 are not sign-extended before the xor.
    for (unsigned char c : FileNameOf(target))
        hash = (hash ^ c) * 16777619u;
    char text[MarkLength + HashDigits + 2];
    std::snprintf(text, sizeof(text), "%s%08x.", TemporaryMark, static_cast<unsigned>(hash));
    return text;
}

// The process that made a temporary of ours, or 0 for any other name.
int OwnerOf(const char* name)
{
    // In ".~bw0123abcd.77.5" the dot is at 12 and the pid starts at 13, giving 77. The length is
    // tested before name[12] is read.
    const size_t pidAt = MarkLength + HashDigits + 1;
    if (std::strncmp(name, TemporaryMark, MarkLength) != 0 || std::strlen(name) <= pidAt ||
        name[pidAt - 1] != '.')
        return 0;
    for (size_t i = MarkLength; i < MarkLength + HashDigits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])))
            return 0;
    char* end = nullptr;
    errno = 0;
    long pid = std::strtol(name + pidAt, &end, 10);
    // errno catches a number too large for long, INT_MAX one that fits long but not int.
    if (errno != 0 || end == name + pidAt || *end != '.' || pid <= 0 || pid > INT_MAX)
        return 0;
    return static_cast<int>(pid);
}

// A regular file of this user whose maker is gone.
bool IsStale(const std::string& path, int owner)
{
    return platform::IsOwnRegularFile(path) && platform::IsProcessGone(owner);
}

// Removes the stale temporaries whose names start with prefix; with recurse,
// in the folders below too.
int RemoveStale(const std::string& folder, const std::string& prefix, bool recurse)
{
    int removed = 0;
    std::vector<std::string> below;
    for (const platform::FolderEntry& entry : platform::ListFolderEntries(folder))
    {
        const std::string path = folder + "/" + entry.name;
        const int owner = OwnerOf(entry.name.c_str());
        // An entry that matches here is never descended into, even if it is a folder.
        if (owner != 0 && entry.name.compare(0, prefix.size(), prefix) == 0)
        {
            if (IsStale(path, owner) && platform::RemoveFileName(path))
                ++removed;
        }
        else if (recurse && entry.isFolder)
            below.push_back(path);
    }
    for (const std::string& path : below)
        removed += RemoveStale(path, prefix, true);
    return removed;
}

} // namespace

CAtomicFile::~CAtomicFile()
{
    Discard();
}

bool CAtomicFile::Failed(int error)
{
    m_Error = std::strerror(error);
    m_Ok = false;
    return false;
}

void CAtomicFile::Discard()
{
    m_File.Close();
    if (!m_Temporary.empty())
        platform::RemoveFileName(m_Temporary);
    m_Temporary.clear();
}

bool CAtomicFile::Open(const std::string& systemPath)
{
    // Drops the temporary of an earlier Open that was not committed, so one object can serve
    // several saves.
    Discard();
    m_Target = systemPath;
    m_Error.clear();
    const std::string prefix = TemporaryPrefix(systemPath);
    // Should another file name share the hash, its temporaries still go only when their process is
    // gone.
    RemoveStale(FolderOf(systemPath), prefix, false);
    // Created like fopen's files (0666 less the umask); the name is unique
    // within the process, and taking only a free name keeps other processes'
    // files safe.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string name = FolderPart(systemPath) + prefix + std::to_string(platform::CurrentProcessId()) +
                           "." + std::to_string(g_Sequence++);
        if (m_File.CreateNew(name))
        {
            // A replaced file keeps its permissions.
            m_File.CopyPermissionsFrom(systemPath);
            // Set only once the file has been created here, so Discard cannot delete a file that
            // belongs to another save.
            m_Temporary = name;
            m_Ok = true;
            return true;
        }
        // A taken name is tried again with the next number; any other error ends the attempts at
        // once.
        if (m_File.Error() != EEXIST)
            break;
    }
    return Failed(m_File.Error());
}

int CAtomicFile::RemoveStaleTemporaries(const std::string& systemFolder, bool below)
{
    // The bare mark as prefix matches the temporaries of every target.
    return RemoveStale(systemFolder, TemporaryMark, below);
}

bool CAtomicFile::Write(const void* data, size_t size)
{
    if (!m_Ok)
        return false;
    return m_File.WriteAll(data, size) || Failed(m_File.Error());
}

bool CAtomicFile::Save(const std::string& systemPath, const void* data, size_t size)
{
    return Open(systemPath) && Write(data, size) && Commit();
}

namespace
{
CAtomicFile::CommitHook g_CommitHook = nullptr;
}

void CAtomicFile::SetCommitHook(CommitHook hook)
{
    g_CommitHook = hook;
}

bool CAtomicFile::Commit()
{
    bool ok = m_Ok;
    // The bytes must be on disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (ok && !m_File.Sync())
        ok = Failed(m_File.Error());
    // Closes even after a failure, but records the close error only if nothing failed before, so
    // LastError keeps the first cause.
    if (!m_File.Close() && ok)
        ok = Failed(m_File.Error());
    if (ok && g_CommitHook)
        g_CommitHook(m_Target);
    if (ok && std::rename(m_Temporary.c_str(), m_Target.c_str()) != 0)
        ok = Failed(errno);
    if (!ok)
    {
        Discard();
        return false;
    }
    // After the rename the temporary name is gone, so Discard must have nothing left to remove.
    m_Temporary.clear();
    m_Ok = false;
    // The rename changes the folder, which is synced apart from the file. The target is already
    // replaced, so the answer stays true whatever happens here.
    platform::SyncFolder(FolderOf(m_Target));
    return true;
}
} // namespace core
} // namespace bw
