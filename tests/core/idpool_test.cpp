#include "core/blockpool.h"
#include "core/idpool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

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

// A chain appended behind another: the first chain's room is used first,
// then the appended blocks' room; one free releases both. Appended to no
// chain, it becomes the chain.
TEST(BlockPool, AnAppendedChainServesAfterTheFirst)
{
    BlockPoolBlock* head = nullptr;
    BlockPoolBlock* chain = nullptr;
    char* a = static_cast<char*>(BlockPoolAlloc(head, 64, 50));
    char* b = static_cast<char*>(BlockPoolAlloc(chain, 64, 40));
    bw::core::BlockPoolAppend(head, chain);
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(BlockPoolAlloc(head, 64, 6), a + 50);
    EXPECT_EQ(BlockPoolAlloc(head, 64, 16), b + 40);
    BlockPoolFree(head);

    BlockPoolBlock* none = nullptr;
    char* c = static_cast<char*>(BlockPoolAlloc(chain, 64, 10));
    bw::core::BlockPoolAppend(none, chain);
    EXPECT_EQ(BlockPoolAlloc(none, 64, 4), c + 10);
    BlockPoolFree(none);
    EXPECT_EQ(none, nullptr);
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

// The bytes from the pooled copy of a text new to the pool to that of another
// new text interned right after it: the first one's record. A block of the
// pool may end between the two; the next pair then lies in a fresh block.
// The texts are of bytes that no other test interns.
ptrdiff_t RecordSize(size_t length)
{
    static unsigned char mark = 0x80;
    ptrdiff_t gap = 0;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const std::string text(length, static_cast<char>(mark++)), next(1, static_cast<char>(mark++));
        const bw::Identifier* first = bw::InternString(bw::Identifier(text.c_str()));
        const bw::Identifier* second = bw::InternString(bw::Identifier(next.c_str()));
        gap = reinterpret_cast<const char*>(second) - reinterpret_cast<const char*>(first);
        if (gap > 0 && gap < 64)
            break;
    }
    return gap;
}

TEST(IdentifierPool, RecordsTakeTheirOwnSize)
{
    // The empty identifier has one unit of room, as a one-letter one.
    const bw::Identifier* empty = bw::InternString(bw::Identifier(""));
    EXPECT_EQ(empty->CapacityField(), 2);
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(bw::InternString(bw::Identifier("")), empty);
    // Header, the letters, the terminator; odd sizes are rounded up so that
    // the next record stays aligned.
    const struct
    {
        size_t length;
        ptrdiff_t bytes;
    } cases[] = {{1, 10}, {2, 12}, {3, 12}, {4, 14}};
    for (const auto& c : cases)
        EXPECT_EQ(RecordSize(c.length), c.bytes) << c.length;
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
