/*
 * Hands out bytes from a linked chain of malloc'ed blocks, each a header with its room right
 * behind it. The caller owns the chain through its head pointer, which starts null and is filled
 * in by the first allocation.
 */
#include "core/blockpool.h"

#include <cstdlib>
#include <new>

namespace bw
{
namespace core
{
namespace
{
// The size the original header took inside each block.
const size_t LegacyHeaderBytes = 8;
} // namespace

struct alignas(16) BlockPoolBlock
{
    BlockPoolBlock* next;
    size_t free;

    unsigned char* Room() { return reinterpret_cast<unsigned char*>(this + 1); }
};

size_t BlockPoolRoom(size_t blockSize)
{
    return blockSize > LegacyHeaderBytes ? blockSize - LegacyHeaderBytes : 0;
}

namespace
{
BlockPoolBlock* NewBlock(size_t room)
{
    void* memory = std::malloc(sizeof(BlockPoolBlock) + room);
    if (!memory)
        return nullptr;
    return new (memory) BlockPoolBlock{nullptr, room};
}
} // namespace

void* BlockPoolAlloc(BlockPoolBlock*& head, size_t blockSize, size_t count)
{
    size_t room = BlockPoolRoom(blockSize);
    // Checked first, because the loop below would otherwise keep adding blocks that can never fit
    // the request.
    if (count > room)
        return nullptr;
    if (!head && !(head = NewBlock(room)))
        return nullptr;
    BlockPoolBlock* block = head;
    while (block->free < count)
    {
        if (!block->next && !(block->next = NewBlock(room)))
            return nullptr;
        block = block->next;
    }
    // The used part lies at the low end: with a blockSize of 1024 the room is 1016, and once 100
    // bytes are taken free is 916, so the next result starts at offset 100.
    unsigned char* result = block->Room() + (room - block->free);
    block->free -= count;
    return result;
}

void BlockPoolAppend(BlockPoolBlock*& head, BlockPoolBlock*& chain)
{
    BlockPoolBlock** end = &head;
    while (*end)
        end = &(*end)->next;
    *end = chain;
    chain = nullptr;
}

void BlockPoolFree(BlockPoolBlock*& head)
{
    while (head)
    {
        BlockPoolBlock* next = head->next;
        std::free(head);
        head = next;
    }
}
} // namespace core
} // namespace bw
