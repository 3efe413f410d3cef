// Standard containers as script classes with the container's own operations
// and iterator classes:
//
//   ns.AddNamespace(BindStlList<std::list<Resolution>>("ResolutionsT"));
//
// declares ResolutionsT with ResolutionsT.iterator, .const_iterator and
// .reverse_iterator (BindStlVector and BindStlString alike, with
// .const_reverse_iterator too; their iterators also compare with < and <=
// and move by + n and - n). Iterators keep their container alive; stepping past an
// end, reading an end, using an iterator of another container and the
// element operations of an empty container are reported, never undefined.
// A random-access iterator holds an index, so growing a vector never leaves
// it dangling; a list iterator whose element was erased is reported. An
// element a script holds by reference (front, back, at, value) is checked
// against its container at every use: once the container let it go, the use
// is reported.
#pragma once

#include "script/declare.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <stdexcept>

namespace raderero
{
// Elements compare with == unless this is specialised (list's remove). Lists
// and vectors also need default-constructible elements (resize, the count
// constructor).
template <class T> struct ElementEquals
{
    static bool Equal(const T& a, const T& b) { return a == b; }
};

// One position of a container; reverse holders keep the forward position one
// past the element they designate, as std::reverse_iterator does.
template <class C, bool Const, bool Reverse> class STLIteratorHolder
{
public:
    typedef std::conditional_t<Const, const C, C> Container;
    typedef std::conditional_t<Const, typename C::const_iterator, typename C::iterator> Iterator;
    typedef typename C::value_type Value;
    typedef std::conditional_t<Const, const Value&, Value&> Reference;
    static constexpr bool RandomAccess =
        std::is_same<typename std::iterator_traits<Iterator>::iterator_category,
                     std::random_access_iterator_tag>::value;

    STLIteratorHolder() = default;
    STLIteratorHolder(Container& container, Iterator position)
        : m_Container(&container), m_Index(RandomAccess ? Offset(container, position) : 0),
          m_Iterator(position)
    {
    }

    Container& Owner() const
    {
        if (!m_Container)
            throw std::logic_error("the iterator belongs to no container");
        return *m_Container;
    }
    // The forward position; checked against the container (its size, or its
    // nodes for a list: a list position is valid while the list holds it).
    Iterator Position() const
    {
        Container& c = Owner();
        if constexpr (RandomAccess)
        {
            if (m_Index > c.size())
                throw std::out_of_range("the iterator is beyond the end of its container");
            return c.begin() + static_cast<std::ptrdiff_t>(m_Index);
        }
        else
        {
            if (!Holds(c, m_Iterator))
                throw std::logic_error("the iterator's element no longer exists in its container");
            return m_Iterator;
        }
    }
    // Random access: the forward position as an index.
    size_t Index() const
    {
        Position();
        return m_Index;
    }
    // Random access: a copy moved n steps in its own direction, within the
    // container.
    STLIteratorHolder Moved(long long n) const
    {
        static_assert(RandomAccess, "only random-access iterators move by an offset");
        long long index = static_cast<long long>(Index()) + (Reverse ? -n : n);
        if (index < 0 || index > static_cast<long long>(Owner().size()))
            throw std::out_of_range("the iterator would leave its container");
        STLIteratorHolder moved = *this;
        moved.m_Index = static_cast<size_t>(index);
        return moved;
    }
    // Random access: whether this one comes first in the iterators' direction.
    bool ComesBefore(const STLIteratorHolder& other) const
    {
        if (m_Container != other.m_Container)
            throw std::invalid_argument("the iterators belong to different containers");
        return Reverse ? Index() > other.Index() : Index() < other.Index();
    }
    // The position as the iterator of its own direction.
    auto Directed() const
    {
        if constexpr (Reverse)
            return std::reverse_iterator<Iterator>(Position());
        else
            return Position();
    }
    bool AtEnd() const { return Reverse ? Position() == Owner().begin() : Position() == Owner().end(); }
    bool AtBegin() const { return Reverse ? Position() == Owner().end() : Position() == Owner().begin(); }

    void Inc()
    {
        if (AtEnd())
            throw std::out_of_range("can't step an iterator past the end");
        Move(Reverse ? -1 : 1);
    }
    void Dec()
    {
        if (AtBegin())
            throw std::out_of_range("can't step an iterator before the beginning");
        Move(Reverse ? 1 : -1);
    }
    Reference Get() const
    {
        if (AtEnd())
            throw std::out_of_range("an iterator at the end designates no element");
        Iterator p = Position();
        if constexpr (Reverse)
            --p;
        return *p;
    }
    void Set(const Value& value) const { const_cast<Value&>(static_cast<const Value&>(Get())) = value; }
    bool operator==(const STLIteratorHolder& other) const
    {
        return m_Container == other.m_Container && (!m_Container || Position() == other.Position());
    }
    // Throws unless the iterator belongs to c.
    void CheckOwner(const C& c) const
    {
        if (&Owner() != &c)
            throw std::invalid_argument("the iterator belongs to another container");
    }

private:
    static size_t Offset(Container& c, Iterator p)
    {
        return static_cast<size_t>(std::distance(c.begin(), p));
    }
    // Compares positions only: a stale list position is never followed.
    // A list is walked only when some container may have let go of elements
    // since this position was last found in it: a check is O(1) otherwise.
    bool Holds(Container& c, Iterator p) const
    {
        const uint64_t changes = ContainerChanges();
        if (m_Found == changes)
            return true;
        for (Iterator q = c.begin();; ++q)
        {
            if (q == p)
            {
                m_Found = changes;
                return true;
            }
            if (q == c.end())
                return false;
        }
    }
    void Move(int step)
    {
        if constexpr (RandomAccess)
            m_Index = step > 0 ? m_Index + 1 : m_Index - 1;
        else if (step > 0)
            ++m_Iterator;
        else
            --m_Iterator;
        // The neighbour of a position the list holds is held too.
    }

    Container* m_Container = nullptr;
    size_t m_Index = 0;
    Iterator m_Iterator{};
    mutable uint64_t m_Found = ContainerChanges(); // made at a position its container holds
};

template <class C, bool Const> struct ElementRef
{
    typedef typename C::value_type Value;
    typedef std::conditional_t<Const, const Value, Value> Element;
    const C* container;
    Element* element;
};

namespace detail
{
template <class C, class = void> struct IsContiguous : std::false_type
{
};
template <class C>
struct IsContiguous<C, std::void_t<decltype(std::declval<const C&>().data())>> : std::true_type
{
};

// Whether container still holds element (by address).
template <class C> bool ContainerHolds(const void* container, const void* element)
{
    const C& c = *static_cast<const C*>(container);
    typedef typename C::value_type T;
    const T* e = static_cast<const T*>(element);
    if constexpr (IsContiguous<C>::value)
        return std::less_equal<const T*>()(c.data(), e) && std::less<const T*>()(e, c.data() + c.size());
    else
        return std::any_of(c.begin(), c.end(), [e](const T& x) { return &x == e; });
}
} // namespace detail

// An element by reference: a bound object anchored to its container, a
// text or a number as its value.
template <class C, bool Const> struct Ret<ElementRef<C, Const>>
{
    typedef Bare<typename C::value_type> E;
    static int Push(CallContext& call, const ElementRef<C, Const>& ref)
    {
        if constexpr (detail::IsBoundClass<E> || detail::IsText<E>::value)
        {
            if constexpr (detail::IsText<E>::value || detail::CountedPointer<E>::Is)
                if (!IsClassDeclared(call.host, KeyOf<E>()))
                    return Ret<const E&>::Push(call, *ref.element);
            ElementAnchor anchor{&detail::ContainerHolds<C>, ref.container, ref.element,
                                 AnchorOf(call.record)};
            int pushed = PushObjectPointer(call.host, call.L, KeyOf<E>(), ref.element, Const, &anchor);
            if (pushed)
                detail::KeepOwner(call);
            return pushed;
        }
        else
            return Ret<const E&>::Push(call, *ref.element);
    }
};

namespace detail
{
template <class C> struct StlOps
{
    typedef typename C::value_type T;
    typedef STLIteratorHolder<C, false, false> It;
    typedef STLIteratorHolder<C, true, false> CIt;
    typedef STLIteratorHolder<C, false, true> RIt;
    typedef STLIteratorHolder<C, true, true> CRIt;

    static It Begin(C& c) { return It(c, c.begin()); }
    static CIt BeginConst(const C& c) { return CIt(c, c.begin()); }
    static It End(C& c) { return It(c, c.end()); }
    static CIt EndConst(const C& c) { return CIt(c, c.end()); }
    static RIt RBegin(C& c) { return RIt(c, c.end()); }
    static CRIt RBeginConst(const C& c) { return CRIt(c, c.end()); }
    static RIt REnd(C& c) { return RIt(c, c.begin()); }
    static CRIt REndConst(const C& c) { return CRIt(c, c.begin()); }
    static void Clear(C& c)
    {
        NoteContainerChange();
        c.clear();
    }
    static bool Empty(const C& c) { return c.empty(); }
    static unsigned Size(const C& c) { return static_cast<unsigned>(c.size()); }
    static unsigned MaxSize(const C& c)
    {
        return static_cast<unsigned>(std::min<size_t>(c.max_size(), 0xFFFFFFFFu));
    }
    static void Swap(C& c, C& other)
    {
        NoteContainerChange();
        c.swap(other);
    }

    // What a script call may make a container hold at most (the calling
    // state's limit): a count from a script never allocates without bound.
    static size_t MaxElements() { return CHost::ContainerElementLimit(sizeof(T)); }
    static size_t Room(const C& c, size_t more)
    {
        const size_t most = MaxElements();
        if (more > most || c.size() > most - more)
            throw std::length_error("a container of a script holds at most " + std::to_string(most) +
                                    " elements");
        return more;
    }
    static C* MakeCount(unsigned n) { return new C(Room(C(), n)); }
    static C* MakeCountOf(unsigned n, const T& value) { return new C(Room(C(), n), value); }

    // A checked position of c; an end position is refused where an element is needed.
    static typename C::iterator At(C& c, const It& position, bool element)
    {
        position.CheckOwner(c);
        if (element && position.AtEnd())
            throw std::out_of_range("the iterator is at the end");
        return position.Position();
    }
    // A copy of [first, last) of one container; a range whose last iterator
    // comes before its first is refused.
    template <class H> static C Range(const H& first, const H& last)
    {
        if (&first.Owner() != &last.Owner())
            throw std::invalid_argument("the range's iterators belong to different containers");
        constexpr bool IsReverse = std::is_same<H, RIt>::value || std::is_same<H, CRIt>::value;
        auto& owner = first.Owner();
        auto stop = H(owner, IsReverse ? owner.begin() : owner.end()).Directed();
        C copy;
        for (auto from = first.Directed(), to = last.Directed(); from != to; ++from)
        {
            if (from == stop)
                throw std::invalid_argument("the range's last iterator comes before its first");
            copy.insert(copy.end(), *from);
        }
        return copy;
    }

    static It Erase(C& c, const It& position)
    {
        typename C::iterator at = At(c, position, true);
        NoteContainerChange();
        return It(c, c.erase(at));
    }
    static It EraseRange(C& c, const It& first, const It& last)
    {
        typename C::iterator a = At(c, first, false);
        typename C::iterator b = At(c, last, false);
        for (auto p = a; p != b; ++p)
            if (p == c.end())
                throw std::invalid_argument("the range's last iterator comes before its first");
        NoteContainerChange();
        return It(c, c.erase(a, b));
    }
    // The range is copied first: it may come from this very container.
    template <class H> static void InsertRange(C& c, const It& position, const H& first, const H& last)
    {
        C copy = Range(first, last);
        Room(c, copy.size());
        c.insert(At(c, position, false), copy.begin(), copy.end());
    }
    template <class H> static void AssignRange(C& c, const H& first, const H& last)
    {
        C copy = Range(first, last);
        NoteContainerChange();
        c.swap(copy);
    }
    static void AssignCount(C& c, unsigned n, const T& value)
    {
        NoteContainerChange();
        c.assign(Room(C(), n), value);
    }
    typedef ElementRef<C, false> Ref;
    typedef ElementRef<C, true> ConstRef;
    static Ref Front(C& c)
    {
        if (c.empty())
            throw std::out_of_range("front of an empty container");
        return Ref{&c, &c.front()};
    }
    static ConstRef FrontConst(const C& c) { return ConstRef{&c, Front(const_cast<C&>(c)).element}; }
    static Ref Back(C& c)
    {
        if (c.empty())
            throw std::out_of_range("back of an empty container");
        return Ref{&c, &c.back()};
    }
    static ConstRef BackConst(const C& c) { return ConstRef{&c, Back(const_cast<C&>(c)).element}; }
    static void PopBack(C& c)
    {
        if (c.empty())
            throw std::out_of_range("pop_back of an empty container");
        NoteContainerChange();
        c.pop_back();
    }
    static void PopFront(C& c)
    {
        if (c.empty())
            throw std::out_of_range("pop_front of an empty container");
        NoteContainerChange();
        c.pop_front();
    }
    static void PushBack(C& c, const T& value)
    {
        Room(c, 1);
        c.push_back(value);
    }
    static void PushFront(C& c, const T& value)
    {
        Room(c, 1);
        c.push_front(value);
    }
    static void InsertCount(C& c, const It& position, unsigned n, const T& value)
    {
        typename C::iterator at = At(c, position, false);
        c.insert(at, Room(c, n), value);
    }
    static It InsertOne(C& c, const It& position, const T& value)
    {
        typename C::iterator at = At(c, position, false);
        Room(c, 1);
        return It(c, c.insert(at, value));
    }
    // Everything of other goes to the end, in order; other is left empty.
    static void Merge(C& c, C& other)
    {
        if (&c == &other)
            return;
        Room(c, other.size());
        NoteContainerChange();
        c.splice(c.end(), other);
    }
    static void Remove(C& c, const T& value)
    {
        NoteContainerChange();
        c.remove_if([&value](const T& e) { return ElementEquals<T>::Equal(e, value); });
    }
    static void ReverseAll(C& c) { c.reverse(); }
    static void ResizeWith(C& c, unsigned n, const T& value)
    {
        NoteContainerChange();
        c.resize(Room(C(), n), value);
    }
    static void Resize(C& c, unsigned n)
    {
        NoteContainerChange();
        c.resize(Room(C(), n));
    }
    static Ref AtIndex(C& c, unsigned n) { return Ref{&c, &c.at(n)}; }
    static ConstRef AtIndexConst(const C& c, unsigned n) { return ConstRef{&c, &c.at(n)}; }
    static unsigned Capacity(const C& c) { return static_cast<unsigned>(c.capacity()); }
    static void Reserve(C& c, unsigned n) { c.reserve(Room(C(), n)); }

    template <class H> static void IteratorInc(H& it) { it.Inc(); }
    template <class H> static void IteratorDec(H& it) { it.Dec(); }
    template <class H> static bool IteratorEquals(const H& a, const H& b) { return a == b; }
    template <class H>
    static ElementRef<C, std::is_const<typename H::Container>::value> IteratorValue(const H& it)
    {
        return {&it.Owner(), &it.Get()};
    }
    template <class H> static bool IteratorLess(const H& a, const H& b) { return a.ComesBefore(b); }
    template <class H> static bool IteratorLessEqual(const H& a, const H& b)
    {
        return a == b || a.ComesBefore(b);
    }
    template <class H> static H IteratorAdd(const H& it, int n) { return it.Moved(n); }
    template <class H> static H IteratorSub(const H& it, int n)
    {
        return it.Moved(-static_cast<long long>(n));
    }
    template <class H> static void IteratorSetValue(const H& it, const T& value) { it.Set(value); }
};
} // namespace detail

// One iterator class: __eq, inc, dec and the property value (read only for
// the const kinds). Iterators come from their container only.
template <class H> ClassDecl<H> BindStlIterator(const char* name)
{
    typedef detail::StlOps<std::remove_const_t<std::remove_reference_t<decltype(std::declval<H>().Owner())>>>
        Ops;
    ClassDecl<H> cls(name);
    cls.KeepsOwnerAlive()
        .Operator(Op::Eq, &Ops::template IteratorEquals<H>)
        .Method("inc", &Ops::template IteratorInc<H>)
        .Method("dec", &Ops::template IteratorDec<H>);
    if constexpr (std::is_const<typename H::Container>::value)
        cls.Property("value", &Ops::template IteratorValue<H>);
    else
        cls.Property("value", &Ops::template IteratorValue<H>, &Ops::template IteratorSetValue<H>);
    return cls;
}

// A random-access iterator class: also <, <= (in the iterator's direction),
// + n and - n (a new iterator n steps on or back).
template <class H> ClassDecl<H> BindStlRandomAccessIterator(const char* name)
{
    typedef detail::StlOps<std::remove_const_t<std::remove_reference_t<decltype(std::declval<H>().Owner())>>>
        Ops;
    ClassDecl<H> cls = BindStlIterator<H>(name);
    cls.Operator(Op::Lt, &Ops::template IteratorLess<H>)
        .Operator(Op::Le, &Ops::template IteratorLessEqual<H>)
        .Operator(Op::Add, &Ops::template IteratorAdd<H>)
        .Operator(Op::Sub, &Ops::template IteratorSub<H>);
    return cls;
}

namespace detail
{
template <class H> ClassDecl<H> IteratorClass(const char* name)
{
    if constexpr (H::RandomAccess)
        return BindStlRandomAccessIterator<H>(name);
    else
        return BindStlIterator<H>(name);
}
} // namespace detail

// What every sequence container offers.
template <class C> ClassDecl<C> BindStlSequence(const char* name)
{
    typedef detail::StlOps<C> Ops;
    typedef typename Ops::It It;
    return ClassDecl<C>(name)
        .Container()
        .template Constructor<>()
        .template Constructor<const C&>()
        .Method("begin", &Ops::Begin)
        .Method("begin", &Ops::BeginConst)
        .Method("clear", &Ops::Clear)
        .Method("empty", &Ops::Empty)
        .Method("_end", &Ops::End) // "end" is a Lua keyword
        .Method("_end", &Ops::EndConst)
        .Method("erase", &Ops::Erase)
        .Method("erase", &Ops::EraseRange)
        .Method("insert", &Ops::template InsertRange<It>)
        .Method("insert", &Ops::template InsertRange<typename Ops::CIt>)
        .Method("insert", &Ops::template InsertRange<typename Ops::RIt>)
        .Method("insert", &Ops::template InsertRange<typename Ops::CRIt>)
        .Method("rbegin", &Ops::RBegin)
        .Method("rbegin", &Ops::RBeginConst)
        .Method("rend", &Ops::REnd)
        .Method("rend", &Ops::REndConst)
        .Method("size", &Ops::Size)
        .Method("swap", &Ops::Swap);
}

namespace detail
{
// The assign, element and insert operations shared by lists and vectors.
template <class C> void AddEndOperations(ClassDecl<C>& cls)
{
    typedef StlOps<C> Ops;
    // Explicit, as in C++: a number never turns into a container.
    cls.template ExplicitCreator<&Ops::MakeCount>()
        .template Creator<&Ops::MakeCountOf>()
        .Method("assign", &Ops::AssignCount)
        .Method("assign", &Ops::template AssignRange<typename Ops::It>)
        .Method("assign", &Ops::template AssignRange<typename Ops::CIt>)
        .Method("assign", &Ops::template AssignRange<typename Ops::RIt>)
        .Method("assign", &Ops::template AssignRange<typename Ops::CRIt>)
        .Method("back", &Ops::Back)
        .Method("back", &Ops::BackConst)
        .Method("front", &Ops::Front)
        .Method("front", &Ops::FrontConst)
        .Method("insert", &Ops::InsertCount)
        .Method("insert", &Ops::InsertOne)
        .Method("max_size", &Ops::MaxSize)
        .Method("pop_back", &Ops::PopBack)
        .Method("push_back", &Ops::PushBack)
        .Method("resize", &Ops::ResizeWith)
        .Method("resize", &Ops::Resize);
}

// The iterator classes in a scope of the container's name; the const
// reverse one where the container has it as a class (a list has none: its
// const rbegin and rend report that no class is declared for what they give).
template <class C>
NamespaceDeclaration& WithIterators(ClassDecl<C>& cls, const char* name, bool constReverse = true)
{
    typedef StlOps<C> Ops;
    NamespaceDeclaration& declaration = NamespaceDeclaration::Create("");
    declaration.AddClass(cls);
    NamespaceDeclaration& iterators = NamespaceDeclaration::Create(name);
    iterators.AddClass(IteratorClass<typename Ops::It>("iterator"))
        .AddClass(IteratorClass<typename Ops::CIt>("const_iterator"))
        .AddClass(IteratorClass<typename Ops::RIt>("reverse_iterator"));
    if (constReverse)
        iterators.AddClass(IteratorClass<typename Ops::CRIt>("const_reverse_iterator"));
    return declaration.AddNamespace(iterators);
}
} // namespace detail

// A std::list: the sequence part, the list's own operations and the
// iterator classes, in an unnamed declaration to add where the list belongs.
template <class C> NamespaceDeclaration& BindStlList(const char* name)
{
    typedef detail::StlOps<C> Ops;
    ClassDecl<C> cls = BindStlSequence<C>(name);
    detail::AddEndOperations(cls);
    cls.Method("merge", &Ops::Merge)
        .Method("pop_front", &Ops::PopFront)
        .Method("push_front", &Ops::PushFront)
        .Method("remove", &Ops::Remove)
        .Method("reverse", &Ops::ReverseAll);
    return detail::WithIterators(cls, name, false);
}

// A std::string or std::wstring: the sequence part and the iterator classes.
// extend(cls) adds the string's own constructors and methods to the class
// before it is wrapped up.
template <class S, class Extend> NamespaceDeclaration& BindStlString(const char* name, Extend extend)
{
    ClassDecl<S> cls = BindStlSequence<S>(name);
    extend(cls);
    return detail::WithIterators(cls, name);
}
template <class S> NamespaceDeclaration& BindStlString(const char* name)
{
    return BindStlString<S>(name, [](ClassDecl<S>&) {});
}

// A std::vector: the sequence part, indexed access and capacity.
template <class C> NamespaceDeclaration& BindStlVector(const char* name)
{
    typedef detail::StlOps<C> Ops;
    ClassDecl<C> cls = BindStlSequence<C>(name);
    detail::AddEndOperations(cls);
    cls.Method("at", &Ops::AtIndex)
        .Method("at", &Ops::AtIndexConst)
        .Method("capacity", &Ops::Capacity)
        .Method("reserve", &Ops::Reserve);
    return detail::WithIterators(cls, name);
}
} // namespace raderero
