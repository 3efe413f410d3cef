// The insert and find rules that every child list of the quest tree shares:
// levels, scenes, objects, areas, group states and area points.
#pragma once

#include <algorithm>
#include <iterator>

namespace qe
{
// An empty holder is no child: true, logged on "quest" with the insert
// operation's name, when child is null.
bool RefusedAsEmpty(const void* child, const char* operation);

// The first entry holding child, or the end.
template <class List, class Child> typename List::iterator FindEntry(List& list, const Child* child)
{
    return std::find_if(list.begin(), list.end(),
                        [child](const typename List::value_type& c) { return c.get() == child; });
}

template <class List, class Child> bool ContainsEntry(const List& list, const Child* child)
{
    return std::any_of(list.begin(), list.end(),
                       [child](const typename List::value_type& c) { return c.get() == child; });
}

// Behind after when after is in the list, else at the front.
template <class List, class Child>
void InsertBehind(List& list, const typename List::value_type& child, const Child* after)
{
    // Behind the last one is the loaders' case: no search.
    if (after && !list.empty() && list.back().get() == after)
    {
        list.push_back(child);
        return;
    }
    auto at = after ? FindEntry(list, after) : list.end();
    list.insert(at == list.end() ? list.begin() : std::next(at), child);
}
} // namespace qe
