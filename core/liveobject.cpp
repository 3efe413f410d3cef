/*
 * Keeps a process-wide map from the address of each living object to a serial number drawn from a
 * rising counter. Both constructors enter the object, the destructor erases it, and the static
 * queries look it up by address without reading it. One mutex guards the map and the counter.
 */
#include "core/liveobject.h"

#include <mutex>
#include <unordered_map>

namespace bw
{
namespace misc
{
namespace
{
// Objects are made on loader threads too.
struct Registry
{
    std::mutex lock;
    std::unordered_map<const CLiveObject*, uint64_t> live;
    // Starts at 1, which leaves 0 for SerialOf to mean no live object.
    uint64_t next = 1;
};

// Never destroyed: static objects unregister themselves at exit.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

uint64_t Register(const CLiveObject* object)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    uint64_t serial = r.next++;
    r.live[object] = serial;
    return serial;
}
} // namespace

CLiveObject::CLiveObject() : m_Serial(Register(this)) {}

CLiveObject::CLiveObject(const CLiveObject&) : m_Serial(Register(this)) {}

CLiveObject::~CLiveObject()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.live.erase(this);
}

bool CLiveObject::IsLive(const CLiveObject* object, uint64_t serial)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto found = r.live.find(object);
    // The serial must match too: if object 5 dies and object 9 is made at its address, a query for
    // 5 gives false.
    return found != r.live.end() && found->second == serial;
}

uint64_t CLiveObject::SerialOf(const CLiveObject* object)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto found = r.live.find(object);
    return found == r.live.end() ? 0 : found->second;
}

unsigned CLiveObject::LiveCount()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return static_cast<unsigned>(r.live.size());
}
} // namespace misc
} // namespace bw
