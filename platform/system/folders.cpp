/*
 * Wraps POSIX and Linux file calls for listing folders, flushing them, and checking, removing or
 * moving names. Failures come back as false or an empty list, and SyncFolder() reports nothing.
 */
#include "platform/system/folders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw
{
namespace platform
{
namespace
{
bool IsDotName(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Some file systems leave d_type unknown, and only then is lstat needed. It does not follow links,
// so a link to a folder counts as no folder either way.
bool IsFolderEntry(const std::string& path, const dirent& entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

// A folder that cannot be opened gives the same empty list as an empty one. Entries keep readdir's
// order, which is not sorted.
std::vector<FolderEntry> ListFolderEntries(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return entries;
    while (const dirent* entry = readdir(dir))
        if (!IsDotName(entry->d_name))
            entries.push_back(
                FolderEntry{entry->d_name, IsFolderEntry(folder + "/" + entry->d_name, *entry)});
    closedir(dir);
    return entries;
}

void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd); // not every file system syncs folders; the data is safe
    close(fd);
}

bool IsOwnRegularFile(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid();
}

bool RemoveFileName(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

bool MoveFileNameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // File systems without the flag: a second link that cannot replace a name.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // Linking before unlinking means the file has a name at every moment.
    return link(from.c_str(), to.c_str()) == 0 && unlink(from.c_str()) == 0;
}

bool CanAccess(const std::string& path, bool read, bool write)
{
    // With neither flag set, only existence is tested.
    const int mode = (read ? R_OK : 0) | (write ? W_OK : 0);
    return access(path.c_str(), mode ? mode : F_OK) == 0;
}
} // namespace platform
} // namespace bw
