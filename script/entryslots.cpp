/*
 * Gives bound calls plain C functions that each reach a pointer of their own. The compiler makes
 * one function per slot number, and at call time it reads the entry and data stored under that
 * number. Taking, changing and freeing slots share one mutex-guarded pool, while the call itself
 * takes no lock, so a slot may be released only when nothing can still call its function.
 */
#include "script/entryslots.h"

#include <array>
#include <mutex>
#include <utility>
#include <vector>

namespace raderero
{
namespace i
{
namespace
{
struct Slot
{
    SlotEntry entry;
    const void* data;
};

// A slot is written under the lock before its function is handed out, and
// only the thread whose state holds the function calls it.
Slot g_Slots[EntrySlotCount];

template <size_t N> int SlotFunction(lua_State* L)
{
    const Slot& slot = g_Slots[N];
    return slot.entry(L, slot.data);
}

template <size_t... N>
constexpr std::array<lua_CFunction, sizeof...(N)> MakeSlotFunctions(std::index_sequence<N...>)
{
    return {{&SlotFunction<N>...}};
}
constexpr std::array<lua_CFunction, EntrySlotCount> g_Functions =
    MakeSlotFunctions(std::make_index_sequence<EntrySlotCount>());

struct Pool
{
    std::mutex mutex;
    std::vector<int> freed;
    size_t fresh = 0; // slots from here on were never taken
};
Pool& ThePool()
{
    // Built on first use, so slots can be taken while other globals are still being constructed.
    static Pool pool;
    return pool;
}
} // namespace

int AcquireEntrySlot(SlotEntry entry, const void* data)
{
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    int slot = -1;
    if (!pool.freed.empty())
    {
        slot = pool.freed.back();
        pool.freed.pop_back();
    }
    else if (pool.fresh < EntrySlotCount)
        slot = static_cast<int>(pool.fresh++);
    else
        return -1;
    g_Slots[slot] = Slot{entry, data};
    return slot;
}

void SetEntrySlot(int slot, SlotEntry entry)
{
    std::lock_guard<std::mutex> lock(ThePool().mutex);
    g_Slots[slot].entry = entry;
}

lua_CFunction EntrySlotFunction(int slot)
{
    return g_Functions[static_cast<size_t>(slot)];
}

void ReleaseEntrySlot(int slot)
{
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    g_Slots[slot] = Slot{nullptr, nullptr};
    pool.freed.push_back(slot);
}

size_t EntrySlotsInUse()
{
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    // Freed slots stay counted in fresh: with five taken and two given back, 5 - 2 leaves 3.
    return pool.fresh - pool.freed.size();
}
} // namespace i
} // namespace raderero
