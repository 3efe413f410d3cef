#include "core/singleton.h"

#include <vector>

namespace bw
{
namespace core
{
namespace
{
struct RenewableKinds
{
    std::mutex lock;
    std::vector<Loki::atexit_pfn_t> destroyers;
};

// Never destroyed: a kind may be made first while static objects go.
RenewableKinds& Kinds()
{
    static RenewableKinds* kinds = new RenewableKinds;
    return *kinds;
}
} // namespace

void AddRenewableSingleton(Loki::atexit_pfn_t destroyNow)
{
    RenewableKinds& kinds = Kinds();
    std::lock_guard<std::mutex> guard(kinds.lock);
    kinds.destroyers.push_back(destroyNow);
}

void DestroyRenewableSingletons()
{
    std::vector<Loki::atexit_pfn_t> destroyers;
    {
        RenewableKinds& kinds = Kinds();
        std::lock_guard<std::mutex> guard(kinds.lock);
        destroyers = kinds.destroyers;
    }
    for (auto destroy = destroyers.rbegin(); destroy != destroyers.rend(); ++destroy)
        (*destroy)();
}
} // namespace core
} // namespace bw
