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
// The folder of the lock and the socket; created (mode 0700) when missing.
std::string InstanceFolder();

class CSingleInstance
{
public:
    static const int NotifyAnswerTimeoutMs = 2000;

    CSingleInstance() : m_LockFd(-1), m_ListenFd(-1) {}
    ~CSingleInstance() { Release(); }
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // True when this process now holds the product's lock (and listens for
    // notifications); false when another process holds it.
    bool Acquire(const std::string& product);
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
};
} // namespace platform
} // namespace bw
