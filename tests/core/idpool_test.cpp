#include "core/blockpool.h"
#include "core/idpool.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
using bw::core::BlockPoolAlloc;
using bw::core::BlockPoolBlock;
using bw::core::BlockPoolFree;

TEST(BlockPool, RequestsUpToTheRoomOfABlock)
{
    BlockPoolBlock* head = nullptr;
    EXPECT_EQ(BlockPoolAlloc(head, 32768, 32761), nullptr);
    EXPECT_EQ(head, nullptr);
    void* whole = BlockPoolAlloc(head, 32768, 32760);
    ASSERT_NE(whole, nullptr);
    static_cast<char*>(whole)[32759] = 1; // the whole room is usable
    BlockPoolFree(head);
    EXPECT_EQ(head, nullptr);
}

TEST(BlockPool, FillsBlocksInOrderAndChainsNewOnes)
{
    BlockPoolBlock* head = nullptr;
    char* a = static_cast<char*>(BlockPoolAlloc(head, 64, 40));
    char* b = static_cast<char*>(BlockPoolAlloc(head, 64, 10));
    EXPECT_EQ(b, a + 40);
    char* c = static_cast<char*>(BlockPoolAlloc(head, 64, 30)); // does not fit: new block
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c < a || c >= a + 56);
    char* d = static_cast<char*>(BlockPoolAlloc(head, 64, 6)); // first block still has 6
    EXPECT_EQ(d, a + 50);
    char* e = static_cast<char*>(BlockPoolAlloc(head, 64, 3)); // byte granular
    EXPECT_EQ(e, c + 30);
    EXPECT_EQ(BlockPoolAlloc(head, 64, 3), e + 3);
    BlockPoolFree(head);
    EXPECT_EQ(head, nullptr);
}

TEST(BlockPool, TinyBlocksHaveNoRoom)
{
    BlockPoolBlock* head = nullptr;
    EXPECT_EQ(BlockPoolAlloc(head, 8, 1), nullptr);
    EXPECT_EQ(bw::core::BlockPoolRoom(4), 0u);
}

TEST(IdentifierPool, EqualTextsShareOnePointer)
{
    bw::Identifier a("pool_widget"), b("pool_widget");
    const bw::Identifier* first = bw::InternString(a);
    const bw::Identifier* second = bw::InternString(b);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, &a);
    EXPECT_STREQ(first->c_str(), "pool_widget");
    EXPECT_EQ(first->Length(), 11u);
    EXPECT_EQ(first->CapacityField(), 12);
    EXPECT_NE(bw::InternString(bw::Identifier("pool_widget2")), first);
}

TEST(IdentifierPool, CopiesKeepTheGivenHashField)
{
    bw::Identifier hashed("pool_hashed");
    hashed.GetHash();
    EXPECT_EQ(bw::InternString(hashed)->CachedHash(), hashed.CachedHash());
    EXPECT_EQ(bw::InternString(bw::Identifier("pool_unhashed"))->CachedHash(), 0);
}

TEST(IdentifierPool, RecordsTakeTheirOwnSize)
{
    // The empty identifier has one unit of room and its terminator.
    const bw::Identifier* empty = bw::InternString(bw::Identifier(""));
    EXPECT_EQ(empty->CapacityField(), 2);
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(bw::InternString(bw::Identifier("")), empty);
    // A record is its 8-byte header, its units and terminator, rounded up
    // so that the next record stays aligned; texts no other test interns
    // follow each other, whatever ran before.
    const bw::Identifier* even = bw::InternString(bw::Identifier("pool_size_a"));
    const bw::Identifier* odd = bw::InternString(bw::Identifier("pool_size_ab"));
    const bw::Identifier* after = bw::InternString(bw::Identifier("pool_size_after"));
    EXPECT_EQ(reinterpret_cast<const char*>(odd) - reinterpret_cast<const char*>(even), 20);
    EXPECT_EQ(reinterpret_cast<const char*>(after) - reinterpret_cast<const char*>(odd), 22);
}

TEST(IdentifierPool, PooledViewsCopyAndCompareAsStrings)
{
    const bw::Identifier* pooled = bw::InternString(bw::Identifier("pool_copy"));
    bw::Identifier copy = *pooled;
    EXPECT_STREQ(copy.c_str(), "pool_copy");
    EXPECT_EQ(copy.CapacityField(), 88);
    EXPECT_TRUE(copy == *pooled);
    EXPECT_EQ(pooled->Compare(bw::Identifier("pool_copz")), -1);
}
} // namespace
