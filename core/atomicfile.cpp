#include "core/atomicfile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw
{
namespace core
{
namespace
{
std::atomic<unsigned> g_Sequence{0};

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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
    // Created like fopen's files (0666 less the umask); the name is unique
    // within the process and O_EXCL keeps other processes' files safe.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string name = systemPath + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(g_Sequence++);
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
