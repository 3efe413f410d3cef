/*
 * Lets one process per product and user hold a file lock, and lets later starts knock on its local
 * socket. Acquire finds the folder, takes the lock and only then opens the socket. A process that
 * is told InstanceHeldElsewhere can call NotifyRunning, which connects and waits until the holder
 * closes the connection. The holder does that in PollNotifications, so it has to call it
 * regularly. The kernel drops the lock when the process ends, even after a crash.
 */
#include "platform/window/singleinstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace bw
{
namespace platform
{
namespace
{
// A product name as one file-name component.
std::string FileComponent(const std::string& product)
{
    // Keeps the name inside its folder: "a/b" becomes "a_b" and not a file b in a folder a.
    std::string name = product;
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    return name;
}

// Acquire and NotifyRunning both build the path here and must agree on it: folder "/run/x" and
// product "Game" give "/run/x/NotifyGame".
std::string SocketPath(const std::string& folder, const std::string& product)
{
    return folder + "/Notify" + FileComponent(product);
}

std::string ErrorText(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

// A folder that no other account can plant files or links in.
bool IsPrivateFolder(const std::string& folder, std::string* problem)
{
    struct stat info;
    // lstat looks at a symbolic link itself, so a link to a folder fails the S_ISDIR test below.
    if (lstat(folder.c_str(), &info) != 0)
    {
        *problem = ErrorText("folder " + folder + " cannot be read", errno);
        return false;
    }
    // The permission bits must be exactly 0700; 0750 is refused as well as 0777.
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 0777) != 0700)
    {
        *problem = "folder " + folder + " is not this user's own folder with mode 0700";
        return false;
    }
    return true;
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // sun_path has a fixed size and must also hold the closing zero, so a path exactly as long as
    // the array is already too long.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int ListenOn(const std::string& path)
{
    sockaddr_un address;
    if (!FillAddress(path, address))
        return -1;
    // Non-blocking, so that the accept loop in PollNotifications ends when nobody is waiting.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A socket left by a crashed instance: safe to replace while we hold the lock.
    unlink(path.c_str());
    // The folder is private; the socket is narrowed to the user as well.
    bool ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
              chmod(path.c_str(), 0600) == 0 && listen(fd, 8) == 0;
    if (!ok)
    {
        close(fd);
        return -1;
    }
    return fd;
}
} // namespace

bool InstanceFolder(std::string* folder, std::string* problem)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty variable counts as unset.
    if (runtime && *runtime)
    {
        *folder = runtime;
        return true;
    }
    const char* tmp = std::getenv("TMPDIR");
    *folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/bw-" + std::to_string(getuid());
    // An existing folder is normal after an earlier start; IsPrivateFolder then decides whether it
    // can be used.
    if (mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST)
    {
        *problem = ErrorText("folder " + *folder + " cannot be made", errno);
        return false;
    }
    return IsPrivateFolder(*folder, problem);
}

AcquireResult CSingleInstance::Acquire(const std::string& product)
{
    // A flock belongs to one opening of the file, so a second Acquire on this object would
    // otherwise be blocked by its own lock.
    Release();
    std::string folder;
    if (!InstanceFolder(&folder, &m_Problem))
        return InstanceUnguarded;
    std::string lockPath = folder + "/" + FileComponent(product) + "MutexBW";
    // The file's existence means nothing, only the lock on it does. O_CLOEXEC keeps a started
    // program from inheriting the descriptor and holding the lock after this process is gone.
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
    {
        m_Problem = ErrorText("lock file " + lockPath + " cannot be made", errno);
        return InstanceUnguarded;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return InstanceHeldElsewhere;
        m_Problem = ErrorText("lock file " + lockPath + " cannot be locked", error);
        return InstanceUnguarded;
    }
    m_LockFd = fd;
    m_SocketPath = SocketPath(folder, product);
    // A socket that cannot be opened leaves -1 here; the lock still counts as acquired and
    // PollNotifications then reports 0.
    m_ListenFd = ListenOn(m_SocketPath);
    return InstanceAcquired;
}

bool CSingleInstance::NotifyRunning(const std::string& product)
{
    std::string folder, problem;
    sockaddr_un address;
    if (!InstanceFolder(&folder, &problem) || !FillAddress(SocketPath(folder, product), address))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The connection is the notice; the byte may find it already taken.
    bool sent = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (sent)
    {
        // Without MSG_NOSIGNAL, a connection the other side has already closed would raise SIGPIPE
        // and by default end this process.
        send(fd, "N", 1, MSG_NOSIGNAL);
        // The running instance closes the connection once it has taken the
        // notice; a hung one is given up on after a while.
        shutdown(fd, SHUT_WR);
        // The other side's close makes the descriptor readable too; recv then gives 0 or an error,
        // and either ends the loop.
        pollfd wait = {fd, POLLIN, 0};
        char byte;
        if (poll(&wait, 1, NotifyAnswerTimeoutMs) > 0)
            while (recv(fd, &byte, 1, 0) > 0)
            {
            }
    }
    close(fd);
    return sent;
}

int CSingleInstance::PollNotifications()
{
    if (m_ListenFd < 0)
        return 0;
    int count = 0;
    for (;;)
    {
        // Each waiting connection is one start, so three starts since the last call give 3. An
        // error, including "nobody is waiting", ends the loop.
        int client = accept4(m_ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            break;
        ++count;
        // This close is the answer that NotifyRunning waits for.
        close(client);
    }
    return count;
}

void CSingleInstance::Release()
{
    // The socket is removed while the lock is still held; afterwards a new instance could already
    // have made its own socket at this path, and unlink would remove that one.
    if (m_ListenFd >= 0)
    {
        close(m_ListenFd);
        unlink(m_SocketPath.c_str());
    }
    // Closing the descriptor lets the lock go; the lock file itself stays on disk.
    if (m_LockFd >= 0)
        close(m_LockFd);
    m_ListenFd = -1;
    m_LockFd = -1;
    m_SocketPath.clear();
}
} // namespace platform
} // namespace bw
