/*
 * Serves allocations from one malloc'ed arena, cut into blocks that are chained in address order
 * and end at a sentinel. Free blocks also sit in lists, one per exact small size with a bitmap of
 * the non-empty ones and a single one for large sizes, while the block touching the sentinel is
 * kept apart as the top. Alloc unlinks a block, splits it if the spare is worth it and hands it
 * out; Free merges it with free neighbours and links the result. Until Init succeeds, Alloc
 * returns null.
 */
#include "script/scriptpool.h"

#include <cstdlib>
#include <cstring>

namespace raderero
{
namespace
{
size_t g_ConfiguredSize = 5242880;

size_t RoundUp8(size_t n)
{
    return (n + 7) & ~size_t(7);
}
} // namespace

CScriptPool::~CScriptPool()
{
    std::free(m_Base);
}

int CScriptPool::Init(size_t size)
{
    // A second call keeps the existing arena and still reports success, whatever size it asks for.
    if (m_Base)
        return 0;
    size &= ~size_t(7);
    if (size < 2 * HeaderSize + 8)
        return -1;
    m_Base = static_cast<unsigned char*>(std::malloc(size));
    if (!m_Base)
        return -1;
    m_Size = size;
    Block* first = reinterpret_cast<Block*>(m_Base);
    // The sentinel is marked free with size 0, so Free has to test for it before merging upwards.
    m_Sentinel = reinterpret_cast<Block*>(m_Base + size - HeaderSize);
    *first = Block{nullptr, m_Sentinel, size - 2 * HeaderSize, nullptr, nullptr};
    *m_Sentinel = Block{first, nullptr, FreeBit, nullptr, nullptr};
    first->sizeWord |= FreeBit;
    Link(first);
    return 0;
}

CScriptPool::Block* CScriptPool::BlockOf(const void* p)
{
    return reinterpret_cast<Block*>(const_cast<unsigned char*>(static_cast<const unsigned char*>(p)) -
                                    HeaderSize);
}

void* CScriptPool::PayloadOf(Block* b)
{
    return reinterpret_cast<unsigned char*>(b) + HeaderSize;
}

size_t CScriptPool::PayloadSize(const void* p)
{
    return SizeOf(BlockOf(p));
}

// Payloads are multiples of 8, so a small list holds a single size: 24 bytes go to m_Small[3], bit
// 3 of the bitmap's word 0.
CScriptPool::Block** CScriptPool::ListFor(size_t payload)
{
    return payload < SmallLimit ? &m_Small[payload / 8] : &m_Large;
}

// Newest block at the head of its list; the top block stays apart.
void CScriptPool::Link(Block* b)
{
    if (b->next == m_Sentinel)
    {
        b->nextFree = b->prevFree = nullptr;
        m_Top = b;
        return;
    }
    const size_t size = SizeOf(b);
    Block** head = ListFor(size);
    b->prevFree = nullptr;
    b->nextFree = *head;
    if (*head)
        (*head)->prevFree = b;
    *head = b;
    if (size < SmallLimit)
        m_SmallUsed[size / 512] |= uint64_t(1) << (size / 8 % 64);
}

// Must run before the block's size changes, because the size picks the list and the bit to update.
void CScriptPool::Unlink(Block* b)
{
    if (b == m_Top)
    {
        m_Top = nullptr;
        return;
    }
    const size_t size = SizeOf(b);
    Block** head = ListFor(size);
    if (b->prevFree)
        b->prevFree->nextFree = b->nextFree;
    else
        *head = b->nextFree;
    if (!*head && size < SmallLimit)
        m_SmallUsed[size / 512] &= ~(uint64_t(1) << (size / 8 % 64));
    if (b->nextFree)
        b->nextFree->prevFree = b->prevFree;
    b->nextFree = b->prevFree = nullptr;
}

CScriptPool::Block* CScriptPool::TakeHead(size_t list)
{
    Block* b = m_Small[list];
    if (b)
        Unlink(b);
    return b;
}

CScriptPool::Block* CScriptPool::FindLarge(size_t r)
{
    Block* best = nullptr;
    for (Block* b = m_Large; b; b = b->nextFree)
    {
        const size_t size = SizeOf(b);
        if (size >= r && (!best || size < SizeOf(best)))
        {
            best = b;
            if (size == r)
                break;
        }
    }
    if (best)
        Unlink(best);
    return best;
}

CScriptPool::Block* CScriptPool::TakeTop(size_t r)
{
    Block* b = m_Top;
    if (!b || SizeOf(b) < r)
        return nullptr;
    Unlink(b);
    return b;
}

// The spare behind the first r bytes becomes a free block of its own.
void CScriptPool::Split(Block* b, size_t r)
{
    size_t payload = SizeOf(b);
    // A spare below MinSplitSpare stays with b, so the caller may get more than r bytes.
    if (payload < r + MinSplitSpare)
        return;
    Block* rest = reinterpret_cast<Block*>(static_cast<unsigned char*>(PayloadOf(b)) + r);
    *rest = Block{b, b->next, (payload - r - HeaderSize) | FreeBit, nullptr, nullptr};
    b->next->prev = rest;
    b->next = rest;
    b->sizeWord = r | (b->sizeWord & FreeBit);
    Link(rest);
}

void* CScriptPool::Hand(Block* b)
{
    b->sizeWord &= ~FreeBit;
    b->nextFree = b->prevFree = nullptr;
    m_Used += SizeOf(b);
    unsigned char* payload = static_cast<unsigned char*>(PayloadOf(b));
    const size_t end = static_cast<size_t>(payload + SizeOf(b) - m_Base);
    if (end > m_HighWater)
        m_HighWater = end;
    return payload;
}

// The head of the first non-empty small list from first to last, unlinked.
CScriptPool::Block* CScriptPool::TakeFirstSmall(size_t first, size_t last)
{
    for (size_t word = first / 64; word < SmallLists / 64 && word * 64 <= last; ++word)
    {
        uint64_t bits = m_SmallUsed[word];
        // Hides the lists below first: for first = 5, bits 0 to 4 are cleared.
        if (word == first / 64)
            bits &= ~uint64_t(0) << (first % 64);
        if (!bits)
            continue;
        // The lowest set bit is the smallest size on offer, so if it lies beyond last, the range
        // is empty.
        const size_t list = word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
        return list <= last ? TakeHead(list) : nullptr;
    }
    return nullptr;
}

// A small request takes a block of its own list, or of the next three lists,
// whole. Otherwise a block is split, the touched memory first: a larger
// small block, the best fitting large block, and only then the top.
void* CScriptPool::Alloc(size_t n)
{
    // Refusing n above the arena size also keeps RoundUp8 from wrapping to a tiny value for a huge
    // n.
    if (!m_Base || n > m_Size)
        return nullptr;
    const size_t r = RoundUp8(n);
    const size_t k = r / 8;
    // For n = 20, r is 24 and k is 3: lists 3 to 6 (24 to 48 bytes) are handed out unsplit, and
    // splitting starts at list 7.
    if (Block* whole = k < SmallLists ? TakeFirstSmall(k, k + 3 < SmallLists ? k + 3 : k) : nullptr)
        return Hand(whole);
    Block* b = k + 4 < SmallLists ? TakeFirstSmall(k + 4, SmallLists - 1) : nullptr;
    if (!b)
        b = FindLarge(r);
    if (!b)
        b = TakeTop(r);
    if (!b)
        return nullptr;
    Split(b, r);
    return Hand(b);
}

// low swallows its upper neighbour high (header included).
void CScriptPool::Absorb(Block* low, Block* high)
{
    low->sizeWord = (SizeOf(low) + HeaderSize + SizeOf(high)) | (low->sizeWord & FreeBit);
    low->next = high->next;
    high->next->prev = low;
}

void CScriptPool::Free(void* p)
{
    if (!p)
        return;
    Block* b = BlockOf(p);
    m_Used -= SizeOf(b);
    b->sizeWord |= FreeBit;
    // Merging on both sides keeps two free blocks from staying adjacent. Each neighbour is
    // unlinked before Absorb changes its size or swallows it.
    for (;;)
    {
        if (b->prev && IsFree(b->prev))
        {
            Block* low = b->prev;
            Unlink(low);
            Absorb(low, b);
            b = low;
        }
        else if (IsFree(b->next) && b->next != m_Sentinel)
        {
            Unlink(b->next);
            Absorb(b, b->next);
        }
        else
            break;
    }
    Link(b);
}

void* CScriptPool::Realloc(void* p, size_t n)
{
    if (!p)
        return Alloc(n);
    if (n == 0)
    {
        Free(p);
        return nullptr;
    }
    size_t current = PayloadSize(p);
    // Stays in place when the slack is under an eighth: an 80-byte block shrunk to 72 stays, to 64
    // it moves.
    if (current >= n && current - n < current / 8)
        return p;
    void* moved = Alloc(n);
    // A failed shrink keeps the old block, as Lua expects shrinking to succeed; a failed growth
    // returns null and leaves p valid.
    if (!moved)
        return current >= n ? p : nullptr;
    std::memcpy(moved, p, current < n ? current : n);
    Free(p);
    return moved;
}

std::vector<size_t> CScriptPool::FreeBlocks() const
{
    std::vector<size_t> sizes;
    if (!m_Base)
        return sizes;
    for (const Block* b = reinterpret_cast<const Block*>(m_Base); b != m_Sentinel; b = b->next)
        if (IsFree(b))
            sizes.push_back(SizeOf(b));
    return sizes;
}

// The top block isn't counted, however large, since it is in no list.
size_t CScriptPool::LargeListLength() const
{
    size_t count = 0;
    for (const Block* b = m_Large; b; b = b->nextFree)
        ++count;
    return count;
}

CScriptPool& ScriptPool()
{
    // Never destroyed: states closed during exit still free into it.
    static CScriptPool* pool = new CScriptPool;
    return *pool;
}

// Only records the figure ScriptPoolGetSize returns; the arena's size comes from the argument of
// ScriptPoolInit.
void ScriptPoolSetSize(size_t bytes)
{
    g_ConfiguredSize = bytes;
}
size_t ScriptPoolGetSize()
{
    return g_ConfiguredSize;
}
int ScriptPoolInit(size_t bytes)
{
    return ScriptPool().Init(bytes);
}
bool ScriptPoolIsReady()
{
    return ScriptPool().IsReady();
}
void* MyAlloc(size_t n)
{
    return ScriptPool().Alloc(n);
}
void MyFree(void* p)
{
    ScriptPool().Free(p);
}
void* MyRealloc(void* p, size_t n)
{
    return ScriptPool().Realloc(p, n);
}
} // namespace raderero
