#include "core/genericiterator.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

using bw::misc::CConstGenericIterator;
using bw::misc::CGenericIterator;

namespace
{
template <class C>
std::string Walk(C it)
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
