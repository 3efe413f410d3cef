// A fixed pool of C functions, each of which calls the entry and data that
// its slot holds: a bound call's C function that needs one pointer of its
// own finds it there, without reading an upvalue.
#pragma once

#include <lua.hpp>

#include <cstddef>

namespace raderero
{
namespace i
{
typedef int (*SlotEntry)(lua_State* L, const void* data);

constexpr size_t EntrySlotCount = 4096;

// A free slot now holding entry and data, or -1 when every slot is taken.
int AcquireEntrySlot(SlotEntry entry, const void* data);
// The slot's entry is entry from now on; its data stays.
void SetEntrySlot(int slot, SlotEntry entry);
// The slot's C function, which calls entry(L, data).
lua_CFunction EntrySlotFunction(int slot);
// Frees the slot; nothing calls its function any more.
void ReleaseEntrySlot(int slot);
// Slots taken, for tests.
size_t EntrySlotsInUse();
} // namespace i
} // namespace raderero
