#include "core/idpool.h"

#include "core/blockpool.h"

#include <mutex>
#include <new>
#include <set>

namespace bw
{
namespace
{
const size_t PoolBlockSize = 65536;
const size_t RecordHeader = 8;

struct Pool
{
    std::set<const Identifier*, StringLess> ids;
    core::BlockPoolBlock* blocks = nullptr;
    std::mutex lock;
};

Pool* g_Pool = nullptr;
std::once_flag g_PoolOnce;

Pool& ThePool()
{
    // Never destroyed: pooled pointers stay valid until the process ends.
    std::call_once(g_PoolOnce, [] { g_Pool = new Pool(); });
    return *g_Pool;
}

// A record of the text's own size: header, the characters, the terminator.
// Sizes are rounded up to even so that every record's 16-bit fields stay
// aligned.
const Identifier* NewPooledCopy(Pool& pool, const Identifier& id)
{
    size_t units = (id.Length() > 0 ? id.Length() : 1) + 1;
    size_t bytes = (RecordHeader + units + 1) & ~size_t(1);
    void* memory = core::BlockPoolAlloc(pool.blocks, PoolBlockSize, bytes);
    if (!memory)
        throw std::bad_alloc();
    unsigned char* record = static_cast<unsigned char*>(memory);
    // The header fields in the record's own (native) layout.
    const uint16_t header[4] = {static_cast<uint16_t>(id.Length()), static_cast<uint16_t>(units),
                                id.CachedHash(), 0};
    std::memcpy(record, header, sizeof(header));
    std::memcpy(record + RecordHeader, id.c_str(), id.Length());
    record[RecordHeader + id.Length()] = 0;
    return reinterpret_cast<const Identifier*>(record);
}
} // namespace

void CreateStringPool()
{
    ThePool();
}

const Identifier* InternString(const Identifier& id)
{
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    auto it = pool.ids.lower_bound(&id);
    if (it != pool.ids.end() && id.Compare(**it) >= 0)
        return *it;
    const Identifier* copy = NewPooledCopy(pool, id);
    pool.ids.insert(it, copy);
    return copy;
}
} // namespace bw
