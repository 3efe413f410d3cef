/*
 * Hands out message ids by name from one map, guarded by a mutex for callers on several threads.
 */
#include "platform/window/registeredmessages.h"

#include <map>
#include <mutex>

namespace bw
{
namespace platform
{
UINT RegisterWindowMessage(const std::string& name)
{
    static std::mutex lock;
    static std::map<std::string, UINT> ids;
    std::lock_guard<std::mutex> guard(lock);
    auto it = ids.find(name);
    if (it != ids.end())
        return it->second;
    // Names are never removed, so the map's size is the next free offset: the third name gets
    // FirstRegisteredMessage + 2.
    UINT id = FirstRegisteredMessage + static_cast<UINT>(ids.size());
    if (id > LastRegisteredMessage)
        return 0;
    ids[name] = id;
    return id;
}
} // namespace platform
} // namespace bw
