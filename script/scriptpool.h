// The memory arena of every Lua state: one block taken once from the C heap,
// carved into blocks with boundary headers, exact-size free lists for small
// payloads and one unsorted list for large ones. The free block at the top of
// the arena (below the end sentinel) is kept in no list and is cut only when
// no other free block can serve a request: memory the arena has touched is
// used again before fresh pages are, so that over hours of play the touched
// part levels off instead of creeping upwards as the blocks below fragment.
// A full arena answers null, so that Lua raises its memory error instead of
// the process ending.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace raderero
{
class CScriptPool
{
public:
    // Header in front of every payload (natural layout: 40 bytes on 64-bit).
    struct Block
    {
        Block* prev;     // neighbour below in address order, null for the first
        Block* next;     // neighbour above, null only for the end sentinel
        size_t sizeWord; // payload bytes, FreeBit set while free
        Block* nextFree; // free-list links, null when last or not listed
        Block* prevFree;
    };

    static constexpr size_t HeaderSize = sizeof(Block);
    static constexpr size_t FreeBit = size_t(1) << (sizeof(size_t) * 8 - 1);
    static constexpr size_t SmallLists = 128;
    static constexpr size_t SmallLimit = SmallLists * 8; // payloads below this are "small"
    // A split leaves the rest free only when it can hold a header and 8 bytes.
    static constexpr size_t MinSplitSpare = HeaderSize + 8;

    CScriptPool() = default;
    ~CScriptPool();
    CScriptPool(const CScriptPool&) = delete;
    CScriptPool& operator=(const CScriptPool&) = delete;

    // Takes the arena from the C heap; 0, or -1 when the heap refuses it (the
    // pool then answers every request with null). Only the first call acts.
    int Init(size_t size);
    bool IsReady() const { return m_Base != nullptr; }

    // Payload of at least n bytes (n rounded up to 8), or null when nothing fits.
    void* Alloc(size_t n);
    void Free(void* p);
    // Null p allocates; n 0 frees and answers null. On failure the old block
    // stays valid and null is answered, except when shrinking, which never fails.
    void* Realloc(void* p, size_t n);

    // Inspection (tests, statistics).
    size_t ArenaSize() const { return m_Size; }
    static size_t PayloadSize(const void* p);
    // Payload sizes of the free blocks in address order, sentinel excluded.
    std::vector<size_t> FreeBlocks() const;
    size_t LargeListLength() const;
    // Payload of the free block at the top of the arena, 0 when there is none.
    size_t TopBlockSize() const { return m_Top ? SizeOf(m_Top) : 0; }
    size_t UsedBytes() const { return m_Used; }
    // The end of the highest block ever handed out, from the arena's base:
    // the part of the arena that has been touched.
    size_t HighWaterBytes() const { return m_HighWater; }

private:
    static Block* BlockOf(const void* p);
    static void* PayloadOf(Block* b);
    static size_t SizeOf(const Block* b) { return b->sizeWord & ~FreeBit; }
    static bool IsFree(const Block* b) { return (b->sizeWord & FreeBit) != 0; }

    Block** ListFor(size_t payload);
    void Link(Block* b);
    void Unlink(Block* b);
    Block* TakeHead(size_t list);
    Block* TakeFirstSmall(size_t first, size_t last);
    Block* FindLarge(size_t r);
    Block* TakeTop(size_t r);
    void Split(Block* b, size_t r);
    void* Hand(Block* b);
    void Absorb(Block* low, Block* high);

    unsigned char* m_Base = nullptr;
    size_t m_Size = 0;
    Block* m_Sentinel = nullptr;
    Block* m_Small[SmallLists] = {};
    uint64_t m_SmallUsed[SmallLists / 64] = {}; // a bit for each non-empty small list
    Block* m_Large = nullptr;
    Block* m_Top = nullptr; // the free block right below the sentinel
    size_t m_Used = 0;
    size_t m_HighWater = 0;
};

// The process-wide arena shared by all Lua states.
CScriptPool& ScriptPool();
// Size in bytes of the arena the first host creates (default 5242880).
void ScriptPoolSetSize(size_t bytes);
size_t ScriptPoolGetSize();
int ScriptPoolInit(size_t bytes);
bool ScriptPoolIsReady();
void* MyAlloc(size_t n);
void MyFree(void* p);
void* MyRealloc(void* p, size_t n);
} // namespace raderero
