// One open file of the operating system, closed with the object. Failures
// keep the system's error number (errno values) for the caller's message.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace bw
{
namespace platform
{
class CSystemFile
{
public:
    CSystemFile() = default;
    ~CSystemFile();
    CSystemFile(const CSystemFile&) = delete;
    CSystemFile& operator=(const CSystemFile&) = delete;

    bool OpenForReading(const std::string& path);
    // Write-only, kept as it is; created with mode 0644 when missing. A
    // symbolic link at path is replaced by a new file, never followed.
    bool OpenForWriting(const std::string& path);
    // Only a name nobody has taken (the error is then EEXIST); the mode is
    // 0666 less the umask, as for fopen's files.
    bool CreateNew(const std::string& path);

    bool IsOpen() const { return m_Fd >= 0; }
    int Error() const { return m_Error; }

    // The size of a regular file, 0 for anything else (and for none).
    size_t RegularFileSize() const;
    // Exactly size bytes, or false.
    bool ReadAll(void* buffer, size_t size);
    bool WriteAll(const void* data, size_t size);
    // Takes the permission bits of path when it names a regular file.
    void CopyPermissionsFrom(const std::string& path);
    // An exclusive lock, without waiting; held while the file is open, also
    // against other opens in this process.
    bool TryLockExclusive();
    bool Truncate();
    // The data reaches the disk.
    bool Sync();
    bool Close();

    // The file as a stdio stream, which owns it from then on; null (the file
    // stays here) when that fails.
    FILE* ReleaseToStream(const char* mode);
    // A read-only mapping of the first size bytes; null when it fails. The
    // mapping outlives the file's closing.
    const unsigned char* MapReadOnly(size_t size) const;

private:
    bool Open(const std::string& path, int flags, unsigned mode);
    bool Fail();

    int m_Fd = -1;
    int m_Error = 0;
};

// Ends a mapping made by MapReadOnly.
void UnmapReadOnly(const unsigned char* data, size_t size);
} // namespace platform
} // namespace bw
