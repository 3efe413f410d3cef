// A walk over an engine list or vector that scripts can hold: the container
// and a position in it. Next at the end stays at the end.
#pragma once

#include <stdexcept>
#include <type_traits>

namespace bw
{
namespace misc
{
template <class C, bool Const>
class BasicGenericIterator
{
public:
    typedef std::conditional_t<Const, const C, C> Container;
    typedef std::conditional_t<Const, typename C::const_iterator, typename C::iterator> Position;
    typedef std::conditional_t<Const, const typename C::value_type&, typename C::value_type&> Reference;

    // An iterator of no container: at its end.
    BasicGenericIterator() = default;
    // At the container's first element (its end when empty).
    explicit BasicGenericIterator(Container& container) : m_Container(&container), m_Position(container.begin()) {}
    BasicGenericIterator(Container& container, Position position) : m_Container(&container), m_Position(position) {}
    // A read-only copy of a writable iterator.
    template <bool Other, class = std::enable_if_t<Const && !Other>>
    BasicGenericIterator(const BasicGenericIterator<C, Other>& other)
        : m_Container(other.GetContainer()), m_Position(other.GetPosition())
    {
    }

    bool IsEnd() const { return !m_Container || m_Position == m_Container->end(); }
    // The element at the position; there is none at the end.
    Reference Get() const
    {
        if (IsEnd())
            throw std::out_of_range("the iterator is at the end");
        return *m_Position;
    }
    void Next()
    {
        if (!IsEnd())
            ++m_Position;
    }

    Container* GetContainer() const { return m_Container; }
    Position GetPosition() const { return m_Position; }

private:
    Container* m_Container = nullptr;
    Position m_Position{};
};

template <class C>
using CGenericIterator = BasicGenericIterator<C, false>;
template <class C>
using CConstGenericIterator = BasicGenericIterator<C, true>;
} // namespace misc
} // namespace bw
