// One running instance per product and user: a lock file "<product>MutexBW"
// held while the instance runs, and a local socket "Notify<product>" on which
// the running instance hears of later starts. Both live in $XDG_RUNTIME_DIR,
// else in a private folder of the temporary folder.
#pragma once

#include <string>

namespace bw
{
namespace platform
{
// The folder of the lock and the socket: $XDG_RUNTIME_DIR, else
// "<temp>/bw-<uid>", created (mode 0700) when missing and used only when it is
// a real folder of this user with mode 0700. False, with the reason in
// problem, when there is no such folder.
bool InstanceFolder(std::string* folder, std::string* problem);

enum AcquireResult
{
    InstanceAcquired,      // this process holds the lock
    InstanceHeldElsewhere, // another process holds it
    InstanceUnguarded      // no lock can be made here (see Problem)
};

class CSingleInstance
{
public:
    static const int NotifyAnswerTimeoutMs = 2000;

    CSingleInstance() : m_LockFd(-1), m_ListenFd(-1) {}
    ~CSingleInstance() { Release(); }
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Takes the product's lock (and listens for notifications). The lock
    // file is opened without following a symbolic link.
    AcquireResult Acquire(const std::string& product);
    // Why the last Acquire gave InstanceUnguarded.
    const std::string& Problem() const { return m_Problem; }
    // Tells the running instance that another start happened and waits (at
    // most NotifyAnswerTimeoutMs) until it has taken the notice; false when
    // nobody listens.
    static bool NotifyRunning(const std::string& product);
    // Counts the notifications that arrived since the last call.
    int PollNotifications();
    void Release();

private:
    int m_LockFd;
    int m_ListenFd;
    std::string m_SocketPath;
    std::string m_Problem;
};
} // namespace platform
} // namespace bw
