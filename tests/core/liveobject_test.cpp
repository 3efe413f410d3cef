// Checked handles on live objects: the object while it is the one the
// handle was made from; nothing once it is gone, also when a new object was
// made where the old one lay.
#include "core/liveobject.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
using bw::misc::CLiveObject;
using bw::misc::CLiveRef;

struct Thing : CLiveObject
{
    explicit Thing(int v) : value(v) {}
    int value;
};

TEST(LiveRef, NamesItsObjectUntilTheObjectGoes)
{
    auto thing = std::make_unique<Thing>(3);
    const CLiveRef<const Thing> handle(thing.get());
    ASSERT_EQ(thing.get(), handle.Get());
    EXPECT_EQ(3, handle.Get()->value);
    EXPECT_EQ(thing->GetLiveSerial(), handle.GetSerial());
    thing.reset();
    EXPECT_EQ(nullptr, handle.Get());
    EXPECT_TRUE(handle.IsSet());
}

TEST(LiveRef, ANewObjectAtTheSameAddressIsAnotherObject)
{
    std::optional<Thing> slot;
    slot.emplace(1);
    const Thing* first = &*slot;
    const CLiveRef<const Thing> handle(first);
    slot.reset();
    slot.emplace(2);
    ASSERT_EQ(first, &*slot); // the same storage
    EXPECT_EQ(nullptr, handle.Get());
    EXPECT_EQ(&*slot, CLiveRef<const Thing>(&*slot).Get());
}

TEST(LiveRef, TheRegistryAnswersForAnAddressWithoutReadingIt)
{
    std::optional<Thing> slot;
    slot.emplace(1);
    const uint64_t serial = CLiveObject::SerialOf(&*slot);
    EXPECT_EQ(slot->GetLiveSerial(), serial);
    EXPECT_TRUE(CLiveObject::IsLive(&*slot, serial));
    const CLiveObject* where = &*slot;
    slot.reset();
    EXPECT_EQ(0u, CLiveObject::SerialOf(where));
    EXPECT_FALSE(CLiveObject::IsLive(where, serial));
}

TEST(LiveRef, EmptyHandlesAndCopies)
{
    const CLiveRef<Thing> none;
    EXPECT_EQ(nullptr, none.Get());
    EXPECT_FALSE(none.IsSet());
    EXPECT_EQ(nullptr, CLiveRef<Thing>(nullptr).Get());
    Thing thing(5);
    CLiveRef<Thing> a(&thing);
    const CLiveRef<Thing> b = a;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == none);
    EXPECT_EQ(&thing, b.Get());
    // A copy of the object is another object: its own serial.
    const Thing copy(thing);
    EXPECT_FALSE(CLiveRef<const Thing>(&copy) == CLiveRef<const Thing>(&thing));
}
} // namespace
