/*
 * Wraps one file descriptor, with -1 for none, and turns system calls into true or false plus a
 * kept errno. The opening methods go through Open, which closes the file held before, so an object
 * can be used again. Ownership ends with Close, the destructor or ReleaseToStream.
 */
#include "platform/system/systemfile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw
{
namespace platform
{
CSystemFile::~CSystemFile()
{
    if (m_Fd >= 0)
        close(m_Fd);
}

bool CSystemFile::Fail()
{
    // Must run straight after the failed call, before another one changes errno. It returns false
    // so that callers can write "call || Fail()".
    m_Error = errno;
    return false;
}

bool CSystemFile::Open(const std::string& path, int flags, unsigned mode)
{
    Close();
    // O_CLOEXEC keeps programs started later from inheriting the descriptor.
    m_Fd = open(path.c_str(), flags | O_CLOEXEC, mode);
    return m_Fd >= 0 || Fail();
}

bool CSystemFile::OpenForReading(const std::string& path)
{
    return Open(path, O_RDONLY, 0);
}

bool CSystemFile::OpenForWriting(const std::string& path)
{
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW;
    if (Open(path, flags, 0644))
        return true;
    // A link in the file's place is replaced, never followed.
    struct stat info;
    // O_NOFOLLOW reports a link at the end of the path as ELOOP, but a loop among the folders
    // gives the same error, so lstat confirms the link before the name is removed.
    if (m_Error != ELOOP || lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) ||
        unlink(path.c_str()) != 0)
        return false;
    // O_EXCL makes this fail if something took the name after the unlink.
    return Open(path, flags | O_EXCL, 0644);
}

bool CSystemFile::CreateNew(const std::string& path)
{
    return Open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
}

size_t CSystemFile::RegularFileSize() const
{
    struct stat info;
    if (m_Fd < 0 || fstat(m_Fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return 0;
    return static_cast<size_t>(info.st_size);
}

bool CSystemFile::ReadAll(void* buffer, size_t size)
{
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size)
    {
        // One read may return less than asked: after 60 of 100 bytes, the next pass asks for 40 at
        // offset 60.
        const ssize_t got = read(m_Fd, out + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Fail();
        if (got == 0)
        {
            m_Error = EIO; // shorter than it said
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

bool CSystemFile::WriteAll(const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t n = write(m_Fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail();
        if (n == 0)
        {
            m_Error = EIO;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void CSystemFile::CopyPermissionsFrom(const std::string& path)
{
    struct stat existing;
    // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644.
    if (m_Fd >= 0 && stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        fchmod(m_Fd, existing.st_mode & 07777);
}

bool CSystemFile::TryLockExclusive()
{
    // A lock held elsewhere fails at once, with EWOULDBLOCK as the error.
    return flock(m_Fd, LOCK_EX | LOCK_NB) == 0 || Fail();
}

bool CSystemFile::Truncate()
{
    // The write position does not move, so bytes written after earlier ones would follow a gap of
    // zeros.
    return ftruncate(m_Fd, 0) == 0 || Fail();
}

bool CSystemFile::Sync()
{
    return fsync(m_Fd) == 0 || Fail();
}

bool CSystemFile::Close()
{
    if (m_Fd < 0)
        return true;
    const int fd = m_Fd;
    // Forgotten before close, so that even after a failed close the destructor does not close a
    // number that may belong to another file by then.
    m_Fd = -1;
    return close(fd) == 0 || Fail();
}

FILE* CSystemFile::ReleaseToStream(const char* mode)
{
    FILE* stream = m_Fd >= 0 ? fdopen(m_Fd, mode) : nullptr;
    if (!stream)
    {
        Fail();
        return nullptr;
    }
    // The stream closes the descriptor from now on, and keeping it here would close it twice.
    m_Fd = -1;
    return stream;
}

const unsigned char* CSystemFile::MapReadOnly(size_t size) const
{
    if (m_Fd < 0 || size == 0)
        return nullptr;
    void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, m_Fd, 0);
    // mmap reports failure as MAP_FAILED, which is not null.
    return view == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(view);
}

void UnmapReadOnly(const unsigned char* data, size_t size)
{
    // Null is accepted, so the result of a failed mapping can be passed on. The size must be the
    // one that was mapped.
    if (data)
        munmap(const_cast<unsigned char*>(data), size);
}
} // namespace platform
} // namespace bw
