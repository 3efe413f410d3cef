#include "core/atomicfile.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw
{
namespace core
{
namespace
{
std::atomic<unsigned> g_Sequence{0};

const char TemporaryMark[] = ".~bw";
const size_t MarkLength = sizeof(TemporaryMark) - 1;
const size_t HashDigits = 8;

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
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
    for (unsigned char c : FileNameOf(target))
        hash = (hash ^ c) * 16777619u;
    char text[MarkLength + HashDigits + 2];
    std::snprintf(text, sizeof(text), "%s%08x.", TemporaryMark, static_cast<unsigned>(hash));
    return text;
}

// The process that made a temporary of ours, or 0 for any other name.
pid_t OwnerOf(const char* name)
{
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
    if (errno != 0 || end == name + pidAt || *end != '.' || pid <= 0 || pid > INT_MAX)
        return 0;
    return static_cast<pid_t>(pid);
}

bool IsGone(pid_t pid)
{
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// The folder's entry for the renamed file reaches the disk too.
void SyncFolder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        fsync(fd); // not every file system syncs folders; the data is safe
        close(fd);
    }
}

bool IsFolderEntry(const std::string& path, const dirent& entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsDotName(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// A regular file of this user whose maker is gone.
bool IsStale(const std::string& path, pid_t owner)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid() &&
           IsGone(owner);
}

// Removes the stale temporaries whose names start with prefix; with recurse,
// in the folders below too.
int RemoveStale(const std::string& folder, const std::string& prefix, bool recurse)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    std::vector<std::string> below;
    while (const dirent* entry = readdir(dir))
    {
        const std::string path = folder + "/" + entry->d_name;
        const pid_t owner = OwnerOf(entry->d_name);
        if (owner != 0 && std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
        {
            if (IsStale(path, owner) && unlink(path.c_str()) == 0)
                ++removed;
        }
        else if (recurse && !IsDotName(entry->d_name) && IsFolderEntry(path, *entry))
            below.push_back(path);
    }
    closedir(dir);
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
    if (m_Fd >= 0)
        close(m_Fd);
    if (!m_Temporary.empty())
        unlink(m_Temporary.c_str());
    m_Fd = -1;
    m_Temporary.clear();
}

bool CAtomicFile::Open(const std::string& systemPath)
{
    Discard();
    m_Target = systemPath;
    m_Error.clear();
    const std::string prefix = TemporaryPrefix(systemPath);
    RemoveStale(FolderOf(systemPath), prefix, false);
    // Created like fopen's files (0666 less the umask); the name is unique
    // within the process and O_EXCL keeps other processes' files safe.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string name =
            FolderPart(systemPath) + prefix + std::to_string(getpid()) + "." + std::to_string(g_Sequence++);
        m_Fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_Fd >= 0)
        {
            // A replaced file keeps its permissions.
            struct stat existing;
            if (stat(systemPath.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
                fchmod(m_Fd, existing.st_mode & 07777);
            m_Temporary = name;
            m_Ok = true;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    return Failed(errno);
}

int CAtomicFile::RemoveStaleTemporaries(const std::string& systemFolder)
{
    return RemoveStale(systemFolder, TemporaryMark, true);
}

bool CAtomicFile::Write(const void* data, size_t size)
{
    if (!m_Ok)
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        ssize_t n = write(m_Fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Failed(n < 0 ? errno : EIO);
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CAtomicFile::Save(const std::string& systemPath, const void* data, size_t size)
{
    return Open(systemPath) && Write(data, size) && Commit();
}

bool CAtomicFile::Commit()
{
    bool ok = m_Ok;
    if (ok && fsync(m_Fd) != 0)
        ok = Failed(errno);
    if (m_Fd >= 0 && close(m_Fd) != 0 && ok)
        ok = Failed(errno);
    m_Fd = -1;
    if (ok && rename(m_Temporary.c_str(), m_Target.c_str()) != 0)
        ok = Failed(errno);
    if (!ok)
    {
        Discard();
        return false;
    }
    m_Temporary.clear();
    m_Ok = false;
    SyncFolder(FolderOf(m_Target));
    return true;
}
} // namespace core
} // namespace bw
