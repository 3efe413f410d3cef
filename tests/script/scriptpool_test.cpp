#include "script/scriptpool.h"

#include <gtest/gtest.h>

#include <cstring>

using raderero::CScriptPool;

namespace
{
const size_t H = CScriptPool::HeaderSize;

// A pool where everything is handed out except the given free payloads, made
// by carving the arena and freeing every other block.
struct CarvedPool
{
    CScriptPool pool;
    std::vector<void*> kept;

    explicit CarvedPool(const std::vector<size_t>& freeSizes)
    {
        size_t total = 0;
        for (size_t s : freeSizes)
            total += s + 8 + 2 * H;
        pool.Init(total + 2 * H + 64);
        std::vector<void*> toFree;
        for (size_t s : freeSizes)
        {
            toFree.push_back(pool.Alloc(s));
            kept.push_back(pool.Alloc(8));
        }
        // The rest, taken whole, so that the large list is empty.
        std::vector<size_t> rest = pool.FreeBlocks();
        kept.push_back(pool.Alloc(rest.back()));
        for (void* p : toFree)
            pool.Free(p);
    }
};
} // namespace

TEST(ScriptPool, HeaderIsNaturalOn64Bit)
{
    EXPECT_EQ(40u, H);
}

TEST(ScriptPool, FreshArenaIsOneFreeBlockAtTheTop)
{
    CScriptPool pool;
    ASSERT_EQ(0, pool.Init(5242880));
    EXPECT_EQ(std::vector<size_t>{5242880 - 2 * H}, pool.FreeBlocks());
    EXPECT_EQ(5242880 - 2 * H, pool.TopBlockSize());
    EXPECT_EQ(0u, pool.LargeListLength());
    EXPECT_EQ(0u, pool.HighWaterBytes());
}

TEST(ScriptPool, RequestsRoundUpToEightBytes)
{
    CScriptPool pool;
    pool.Init(65536);
    EXPECT_EQ(8u, CScriptPool::PayloadSize(pool.Alloc(1)));
    EXPECT_EQ(8u, CScriptPool::PayloadSize(pool.Alloc(8)));
    EXPECT_EQ(16u, CScriptPool::PayloadSize(pool.Alloc(9)));
}

TEST(ScriptPool, FirstRequestSplitsTheArena)
{
    CScriptPool pool;
    pool.Init(5242880);
    void* p = pool.Alloc(16);
    EXPECT_EQ(16u, CScriptPool::PayloadSize(p));
    EXPECT_EQ(std::vector<size_t>{5242880 - 2 * H - 16 - H}, pool.FreeBlocks());
    EXPECT_EQ(5242880 - 2 * H - 16 - H, pool.TopBlockSize());
    EXPECT_EQ(H + 16, pool.HighWaterBytes());
}

// Free memory below the top serves a request before the top is cut: the
// touched part of the arena does not grow while a block that fits is free.
TEST(ScriptPool, TheTopIsCutOnlyWhenNothingBelowFits)
{
    CScriptPool pool;
    pool.Init(65536);
    void* hole = pool.Alloc(2000);
    pool.Alloc(8);
    pool.Free(hole);
    void* big = pool.Alloc(3000); // does not fit the hole: cut from the top
    const size_t highWater = pool.HighWaterBytes();
    void* small = pool.Alloc(100);
    EXPECT_LT(small, big);
    EXPECT_EQ(hole, small);
    EXPECT_EQ(highWater, pool.HighWaterBytes());
}

// A small request splits a larger small block before a large one, and a
// large request takes the large block that fits it best: the big holes stay
// whole for the big requests.
TEST(ScriptPool, SplitsKeepTheLargeHolesWhole)
{
    CarvedPool carved({400, 4000, 1504});
    std::vector<size_t> before = carved.pool.FreeBlocks();
    ASSERT_EQ((std::vector<size_t>{400, 4000, 1504}), before);
    void* small = carved.pool.Alloc(24);
    ASSERT_NE(nullptr, small);
    EXPECT_EQ((std::vector<size_t>{400 - 24 - H, 4000, 1504}), carved.pool.FreeBlocks());
    void* large = carved.pool.Alloc(1200);
    ASSERT_NE(nullptr, large);
    EXPECT_EQ((std::vector<size_t>{400 - 24 - H, 4000, 1504 - 1200 - H}), carved.pool.FreeBlocks());
}

TEST(ScriptPool, SmallListsTakeWholeOrSplit)
{
    // A 24-byte request finds list 3 to 6 empty and the large list empty: the
    // 80-byte block of list 10 is split into 24 and a free block of 16.
    CarvedPool split({80});
    void* p = split.pool.Alloc(24);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(24u, CScriptPool::PayloadSize(p));
    EXPECT_EQ(std::vector<size_t>{80 - 24 - H}, split.pool.FreeBlocks());

    // A 48-byte block in list 6 (k + 3) is handed out whole.
    CarvedPool whole({48});
    void* q = whole.pool.Alloc(24);
    EXPECT_EQ(48u, CScriptPool::PayloadSize(q));
    EXPECT_TRUE(whole.pool.FreeBlocks().empty());
}

TEST(ScriptPool, FreeingMergesNeighbours)
{
    CScriptPool pool;
    pool.Init(65536);
    void* a = pool.Alloc(64);
    void* b = pool.Alloc(128);
    void* c = pool.Alloc(256);
    void* guard = pool.Alloc(8);
    std::vector<size_t> before = pool.FreeBlocks();
    pool.Free(a);
    pool.Free(c);
    pool.Free(b);
    std::vector<size_t> after = pool.FreeBlocks();
    ASSERT_EQ(2u, after.size());
    EXPECT_EQ(64u + 128u + 256u + 2 * H, after[0]);
    EXPECT_EQ(before, std::vector<size_t>{after[1]});
    pool.Free(guard);
    EXPECT_EQ(std::vector<size_t>{65536 - 2 * H}, pool.FreeBlocks());
    EXPECT_EQ(0u, pool.UsedBytes());
}

TEST(ScriptPool, ReallocKeepsSmallShrinksInPlace)
{
    CScriptPool pool;
    pool.Init(65536);
    void* p = pool.Alloc(64);
    std::memset(p, 0x5A, 64);
    EXPECT_EQ(p, pool.Realloc(p, 57));
    void* moved = pool.Realloc(p, 56);
    EXPECT_NE(p, moved);
    EXPECT_EQ(56u, CScriptPool::PayloadSize(moved));
    EXPECT_EQ(0x5A, static_cast<unsigned char*>(moved)[55]);
    EXPECT_EQ(nullptr, pool.Realloc(moved, 0));
    EXPECT_EQ(0u, pool.UsedBytes());
}

TEST(ScriptPool, FullArenaAnswersNullAndKeepsBlocks)
{
    CScriptPool pool;
    pool.Init(4096);
    void* big = pool.Alloc(2000);
    ASSERT_NE(nullptr, big);
    std::memset(big, 7, 2000);
    EXPECT_EQ(nullptr, pool.Alloc(4096));
    // Growing fails and leaves the block as it was.
    EXPECT_EQ(nullptr, pool.Realloc(big, 3000));
    EXPECT_EQ(7, static_cast<unsigned char*>(big)[1999]);
    // Shrinking never fails, even with nothing left to move into.
    void* rest = pool.Alloc(pool.FreeBlocks().back());
    ASSERT_NE(nullptr, rest);
    EXPECT_EQ(big, pool.Realloc(big, 100));
}

TEST(ScriptPool, UpperSmallRequestsFallToTheLargeList)
{
    for (size_t n : {993u, 1000u, 1016u})
    {
        CScriptPool pool;
        pool.Init(1500);
        void* p = pool.Alloc(n);
        ASSERT_NE(nullptr, p) << n;
        // Nothing of that size is left anywhere: exhaustion answers null.
        EXPECT_EQ(nullptr, pool.Alloc(n)) << n;
    }
}

TEST(ScriptPool, UninitialisedPoolAnswersNull)
{
    CScriptPool pool;
    EXPECT_FALSE(pool.IsReady());
    EXPECT_EQ(nullptr, pool.Alloc(8));
    EXPECT_EQ(-1, pool.Init(16));
}
