/*
 * Checks iterators that walk a list or vector through IsEnd, Next and Get and that notice when
 * their container changed under them. A vector walk holds an index, while a list walk holds on to
 * its element. Reading at the end throws std::out_of_range, and using a walk whose position is
 * gone throws std::logic_error.
 */
#include "core/genericiterator.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

using bw::misc::CConstGenericIterator;
using bw::misc::CGenericIterator;

namespace
{
// Takes the iterator by value, so the caller's own position does not move. Elements are appended
// as characters, so an int element 3 becomes the byte 3.
template <class C> std::string Walk(C it)
{
    std::string seen;
    for (; !it.IsEnd(); it.Next())
        seen += it.Get();
    return seen;
}
} // namespace

TEST(GenericIterator, WalksListsAndVectorsInOrder)
{
    std::list<char> list{'a', 'b', 'c'};
    std::vector<char> vector{'x', 'y'};
    EXPECT_EQ(Walk(CGenericIterator<std::list<char>>(list)), "abc");
    EXPECT_EQ(Walk(CConstGenericIterator<std::vector<char>>(vector)), "xy");
    // A default-made iterator has no container and behaves like one at its end.
    EXPECT_EQ(Walk(CGenericIterator<std::vector<char>>()), "");
    std::list<char> empty;
    EXPECT_TRUE(CGenericIterator<std::list<char>>(empty).IsEnd());
}

TEST(GenericIterator, NextAtTheEndStaysAtTheEnd)
{
    std::list<int> list{1, 2};
    CGenericIterator<std::list<int>> it(list);
    it.Next();
    it.Next();
    ASSERT_TRUE(it.IsEnd());
    it.Next();
    EXPECT_TRUE(it.IsEnd());
    EXPECT_THROW(it.Get(), std::out_of_range);
    CGenericIterator<std::list<int>> none;
    none.Next();
    EXPECT_TRUE(none.IsEnd());
}

TEST(GenericIterator, GetIsTheElementItself)
{
    std::vector<int> vector{1, 2};
    CGenericIterator<std::vector<int>> it(vector);
    it.Next();
    it.Get() = 5;
    EXPECT_EQ(vector[1], 5);
    // A read-only copy walks on from the same position.
    CConstGenericIterator<std::vector<int>> view = it;
    EXPECT_EQ(view.Get(), 5);
    view.Next();
    EXPECT_TRUE(view.IsEnd());
    EXPECT_FALSE(it.IsEnd());
}

TEST(GenericIterator, WalksOutliveChangesOfTheirContainer)
{
    // A vector that grows keeps the walk on its index.
    std::vector<int> vector{1, 2};
    CGenericIterator<std::vector<int>> v(vector);
    v.Next();
    for (int i = 0; i < 100; ++i)
        vector.push_back(i);
    EXPECT_EQ(v.Get(), 2);
    // Shrunk below the position: refused, not read.
    vector.resize(1);
    // The index is 1. A size above 1 makes it readable, a size of exactly 1 makes it the end, and
    // a size of 0 makes the walk invalid, so that even IsEnd throws. Growing back to two elements
    // makes it usable again.
    EXPECT_TRUE(v.IsEnd());
    vector.clear();
    EXPECT_FALSE(v.IsValid());
    EXPECT_THROW(v.Get(), std::logic_error);
    EXPECT_THROW(v.IsEnd(), std::logic_error);
    EXPECT_THROW(v.Next(), std::logic_error);
    vector.push_back(6);
    vector.push_back(7);
    EXPECT_EQ(v.Get(), 7);

    // A list element erased under the walk.
    std::list<int> list{1, 2, 3};
    CGenericIterator<std::list<int>> l(list);
    l.Next();
    CConstGenericIterator<std::list<int>> view = l;
    list.push_front(0);
    EXPECT_EQ(l.Get(), 2);
    // After the push_front the list is 0, 1, 2, 3, so this erases the 2 that both walks stand on.
    list.erase(std::next(list.begin(), 2));
    EXPECT_FALSE(l.IsValid());
    EXPECT_FALSE(view.IsValid());
    EXPECT_THROW(l.Get(), std::logic_error);
    EXPECT_THROW(view.Next(), std::logic_error);
    // Other walks of the list go on.
    EXPECT_EQ(Walk(CConstGenericIterator<std::list<int>>(list)), std::string("\0\1\3", 3));
}
