// Folders and file names of the operating system.
#pragma once

#include <string>
#include <vector>

namespace bw
{
namespace platform
{
struct FolderEntry
{
    std::string name;
    // A real folder: a link to one does not count.
    bool isFolder;
};

// The entries of a folder but "." and "..", in the system's order; none when
// it cannot be read.
std::vector<FolderEntry> ListFolderEntries(const std::string& folder);
// The folder's entries reach the disk, where its file system syncs folders.
void SyncFolder(const std::string& folder);
// A regular file (not a link to one) that belongs to this user.
bool IsOwnRegularFile(const std::string& path);
// Removes a file's name (never a folder's).
bool RemoveFileName(const std::string& path);
// Gives a file the name to, in the same file system; false, and nothing
// changes, when to exists already.
bool MoveFileNameNoReplace(const std::string& from, const std::string& to);
// The user may read (read) and write (write) path; with neither, it exists.
bool CanAccess(const std::string& path, bool read, bool write);
} // namespace platform
} // namespace bw
