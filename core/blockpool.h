// Block allocator for many small objects that are never freed one by one:
// a chain of blocks of one size, each handing out its room from the low end.
#pragma once

#include <cstddef>

namespace bw
{
namespace core
{
struct BlockPoolBlock;

// Room of a block of blockSize bytes: blockSize - 8 (the block header of the
// original 32-bit layout; the in-memory header sits outside that room).
size_t BlockPoolRoom(size_t blockSize);

// count bytes from the first block of the chain with enough room, else from a
// new block linked at the end. Null when count exceeds a block's room or the
// memory cannot be had. Requests are not rounded: a caller that needs
// alignment A asks only for multiples of A from its chain (every block's
// room starts 16-byte aligned).
void* BlockPoolAlloc(BlockPoolBlock*& head, size_t blockSize, size_t count);

// Links the blocks of chain behind those of head (whose room is used first)
// and sets chain to null.
void BlockPoolAppend(BlockPoolBlock*& head, BlockPoolBlock*& chain);

// Frees every block of the chain and sets head to null.
void BlockPoolFree(BlockPoolBlock*& head);
} // namespace core
} // namespace bw
