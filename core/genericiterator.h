// A walk over an engine list or vector that scripts can hold: the container
// and a position in it. Next at the end stays at the end.
//
// A walk outlives changes of its container safely: a vector's position is an
// index (growth moves nothing it refers to), a list's position is checked to
// be still in the list before each use. A position that is gone, or an index
// beyond the end, makes IsValid false and every use throw.
#pragma once

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <type_traits>

namespace bw
{
namespace misc
{
template <class C, bool Const> class BasicGenericIterator
{
public:
    typedef std::conditional_t<Const, const C, C> Container;
    typedef std::conditional_t<Const, typename C::const_iterator, typename C::iterator> Position;
    typedef std::conditional_t<Const, const typename C::value_type&, typename C::value_type&> Reference;
    static constexpr bool RandomAccess =
        std::is_base_of<std::random_access_iterator_tag,
                        typename std::iterator_traits<typename C::iterator>::iterator_category>::value;

    // An iterator of no container: at its end.
    BasicGenericIterator() = default;
    // At the container's first element (its end when empty).
    explicit BasicGenericIterator(Container& container) : BasicGenericIterator(container, container.begin())
    {
    }
    BasicGenericIterator(Container& container, Position position) : m_Container(&container)
    {
        if constexpr (RandomAccess)
            m_Index = static_cast<size_t>(position - container.begin());
        else
            m_Position = position;
    }
    // A read-only copy of a writable iterator.
    template <bool Other, class = std::enable_if_t<Const && !Other>>
    BasicGenericIterator(const BasicGenericIterator<C, Other>& other) : m_Container(other.GetContainer())
    {
        if constexpr (RandomAccess)
            m_Index = other.GetIndex();
        else
            m_Position = other.GetPosition();
    }

    bool IsEnd() const
    {
        Check();
        return !m_Container || At() == m_Container->end();
    }
    // The element at the position; there is none at the end.
    Reference Get() const
    {
        if (IsEnd())
            throw std::out_of_range("the iterator is at the end");
        return *At();
    }
    void Next()
    {
        if (IsEnd())
            return;
        if constexpr (RandomAccess)
            ++m_Index;
        else
            ++m_Position;
    }

    // Whether the position is still one of the container's, or its end.
    bool IsValid() const
    {
        if (!m_Container)
            return true;
        if constexpr (RandomAccess)
            return m_Index <= m_Container->size();
        else
        {
            for (auto it = m_Container->begin(); it != m_Container->end(); ++it)
                if (it == m_Position)
                    return true;
            return m_Position == m_Container->end();
        }
    }

    Container* GetContainer() const { return m_Container; }
    Position GetPosition() const
    {
        Check();
        return At();
    }
    size_t GetIndex() const { return m_Index; }

private:
    void Check() const
    {
        if (!IsValid())
            throw std::logic_error("the iterator's element left its container");
    }
    Position At() const
    {
        if constexpr (RandomAccess)
            return m_Container->begin() + static_cast<std::ptrdiff_t>(m_Index);
        else
            return m_Position;
    }

    Container* m_Container = nullptr;
    Position m_Position{};
    size_t m_Index = 0;
};

template <class C> using CGenericIterator = BasicGenericIterator<C, false>;
template <class C> using CConstGenericIterator = BasicGenericIterator<C, true>;
} // namespace misc
} // namespace bw
