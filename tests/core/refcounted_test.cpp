/*
 * Checks the intrusive reference count: the last holder deletes the object, a copy starts with its
 * own count, and the count stops at 255 instead of wrapping. Deaths are counted in an integer that
 * belongs to the test, so it can be read after the object has gone.
 */
#include "core/refcounted.h"

#include "tests/core/logcapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Tracked : bw::misc::CRefCountedObj
{
    explicit Tracked(int* deaths) : m_Deaths(deaths) {}
    ~Tracked() override { ++*m_Deaths; }
    int* m_Deaths;
};

TEST(RefCounted, LastReleaseDeletesThroughTheVirtualDestructor)
{
    int deaths = 0;
    {
        // Held through the base type, so the count of deaths rises only if the base destructor is
        // virtual.
        boost::intrusive_ptr<bw::misc::CRefCountedObj> base(new Tracked(&deaths));
        boost::intrusive_ptr<bw::misc::CRefCountedObj> other = base;
        EXPECT_EQ(base->GetRefCount(), 2u);
        other.reset();
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(RefCounted, CopiesStartWithoutHolders)
{
    int deaths = 0;
    boost::intrusive_ptr<Tracked> a(new Tracked(&deaths));
    // The copy takes over the pointer to the death counter but not the count; with a's count
    // copied as well, b would report 2. Assignment must leave the target's count alone in the same
    // way.
    boost::intrusive_ptr<Tracked> b(new Tracked(*a));
    EXPECT_EQ(b->GetRefCount(), 1u);
    *b = *a;
    EXPECT_EQ(b->GetRefCount(), 1u);
}

TEST(RefCounted, Holds255AndFreesAfterTheLast)
{
    int deaths = 0;
    Tracked* object = new Tracked(&deaths);
    {
        std::vector<boost::intrusive_ptr<Tracked>> holders;
        for (int i = 0; i < 255; ++i)
            holders.emplace_back(object);
        EXPECT_EQ(object->GetRefCount(), 255u);
        EXPECT_FALSE(object->IsSaturated());
    }
    EXPECT_EQ(deaths, 1);
}

TEST(RefCounted, A256thHolderSaturatesInsteadOfWrapping)
{
    bwtest::LogCapture capture;

    int deaths = 0;
    Tracked* object = new Tracked(&deaths);
    {
        std::vector<boost::intrusive_ptr<Tracked>> holders;
        // A count of 8 bits that wrapped would stand at 300 - 256 = 44 and reach zero after 44
        // releases, with 256 holders left.
        for (int i = 0; i < 300; ++i)
            holders.emplace_back(object);
        EXPECT_TRUE(object->IsSaturated());
        EXPECT_EQ(object->GetRefCount(), 255u);
    }
    // Kept alive: freeing it after 300 releases of a wrapped count would have
    // happened while holders still pointed at it.
    EXPECT_EQ(deaths, 0);
    const std::string log = capture.Text();
    EXPECT_NE(log.find("[core][3]: reference count of object "), std::string::npos) << log;
    EXPECT_NE(log.find(" passed 255; the object is kept alive\n"), std::string::npos) << log;
    // The first and last match are at the same place, so the 45 surplus holders caused a single
    // line.
    EXPECT_EQ(log.find("passed 255"), log.rfind("passed 255")) << "reported once";
    // Saturated, the object outlives its holders, so the test deletes it once they are all gone.
    delete object;
}
} // namespace
