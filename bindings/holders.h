// Registration helpers shared by the script APIs: holders (intrusive
// pointers) with get and swap, walks over an owner's list, drawing calls
// that refuse a nil renderer and singleton scopes.
#pragma once

#include "bindings/lifetimes.h"
#include "core/genericiterator.h"
#include "script/raderero.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <stdexcept>
#include <string>
#include <type_traits>

namespace bw
{
namespace graphics
{
class CRenderer;
}
namespace bindings
{
template <class X> using Ptr = boost::intrusive_ptr<X>;
template <class C> using Walk = misc::CGenericIterator<C>;
template <class C> using ConstWalk = misc::CConstGenericIterator<C>;

// The class of a member function's object, const for a const member.
template <class F> struct Owner;
template <class R, class C, class... A> struct Owner<R (C::*)(A...)>
{
    typedef C Type;
};
template <class R, class C, class... A> struct Owner<R (C::*)(A...) const>
{
    typedef const C Type;
};
template <auto F> using OwnerOf = typename Owner<decltype(F)>::Type;

// A const member of the engine bound as scripts see it: Writable only for a
// modifiable object; ReadOnly gives a pointer result as a read-only object.
template <auto F> struct ConstMember;
template <class R, class C, class... A, R (C::*F)(A...) const> struct ConstMember<F>
{
    static R Writable(C& owner, A... args) { return (owner.*F)(args...); }
    static const std::remove_pointer_t<R>* ReadOnly(const C& owner, A... args) { return (owner.*F)(args...); }
};

// A member whose holder parameters (const references to a counted pointer)
// scripts see as what they are, holders by value: the type text is the
// holder's plain name.
template <class A> struct ScriptParameter
{
    typedef A Type;
};
template <class X> struct ScriptParameter<const Ptr<X>&>
{
    typedef Ptr<X> Type;
};
template <class X> struct ScriptParameter<const boost::shared_ptr<X>&>
{
    typedef boost::shared_ptr<X> Type;
};
template <auto F> struct HoldersByValue;
template <class R, class C, class... A, R (C::*F)(A...)> struct HoldersByValue<F>
{
    static R Call(C& owner, typename ScriptParameter<A>::Type... args) { return (owner.*F)(args...); }
};

// Holders: get, swap, a constructor that takes the object over.
template <class X> X* Held(const Ptr<X>& holder)
{
    return holder.get();
}
template <class X> void SwapHeld(Ptr<X>& holder, Ptr<X>& other)
{
    holder.swap(other);
}
template <class X> raderero::ClassDecl<Ptr<X>> Holder(const char* name)
{
    using namespace raderero;
    return Class<Ptr<X>>(name)
        .template Constructor<X*>(Adopt(1))
        .template Holds<X>()
        .Method("get", &Held<X>)
        .Method("swap", &SwapHeld<X>);
}

// Iterators: the element is given as a copy of its holder, so it stays valid
// whatever the container does afterwards.
template <class C> typename C::value_type ElementOf(Walk<C>& walk)
{
    return walk.Get();
}
template <class C> typename C::value_type ConstElementOf(const Walk<C>& walk)
{
    return walk.Get();
}
template <class C> typename C::value_type ElementOfConst(const ConstWalk<C>& walk)
{
    return walk.Get();
}
template <class C> raderero::ClassDecl<Walk<C>> Iterator(const char* name)
{
    return raderero::Class<Walk<C>>(name)
        .KeepsOwnerAlive()
        .Method("Get", &ConstElementOf<C>)
        .Method("Get", &ElementOf<C>)
        .Method("Next", &Walk<C>::Next)
        .Method("IsEnd", &Walk<C>::IsEnd);
}
template <class C> raderero::ClassDecl<ConstWalk<C>> ConstIterator(const char* name)
{
    return raderero::Class<ConstWalk<C>>(name)
        .KeepsOwnerAlive()
        .Method("Next", &ConstWalk<C>::Next)
        .Method("Get", &ElementOfConst<C>)
        .Method("IsEnd", &ConstWalk<C>::IsEnd);
}

// The getters of an owner's list: a walk, or a read-only walk on a const owner.
template <auto L> auto WalkOf(std::remove_const_t<OwnerOf<L>>& owner)
{
    typedef std::remove_const_t<std::remove_reference_t<decltype((owner.*L)())>> C;
    return Walk<C>(const_cast<C&>((owner.*L)()));
}
template <auto L> auto ConstWalkOf(OwnerOf<L>& owner)
{
    typedef std::remove_const_t<std::remove_reference_t<decltype((owner.*L)())>> C;
    return ConstWalk<C>((owner.*L)());
}

// The scope of an owner's two iterator classes.
template <class C>
raderero::NamespaceDeclaration& IteratorScope(const char* owner, const char* walk, const char* constWalk)
{
    return raderero::NamespaceDeclaration::Create(owner)
        .AddClass(Iterator<C>(walk))
        .AddClass(ConstIterator<C>(constWalk));
}

// Drawing needs a renderer: nil is refused, not drawn with.
inline graphics::CRenderer* NeedRenderer(graphics::CRenderer* renderer)
{
    if (!renderer)
        throw std::invalid_argument("a drawing method needs a renderer, not nil");
    return renderer;
}
template <auto F> void Drawing(OwnerOf<F>& owner, graphics::CRenderer* renderer)
{
    (owner.*F)(NeedRenderer(renderer));
}

// An enumeration comes from a script as a number; one that names none of its
// values, low to high, is refused, not stored.
template <class E> E Enumerated(int value, int low, int high, const char* what)
{
    if (value < low || value > high)
        throw std::invalid_argument(std::to_string(value) + " is no " + what);
    return static_cast<E>(value);
}

// A scope with the one function Instance that answers the singleton.
template <class S> S& Instance()
{
    return *S::Instance();
}
template <class S> raderero::NamespaceDeclaration& Singleton(const char* name)
{
    return raderero::NamespaceDeclaration::Create(name).AddFunction(
        raderero::Function("Instance", &Instance<S>));
}
} // namespace bindings
} // namespace bw
