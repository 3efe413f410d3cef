// The registration API: one line per class, constructor, method, operator,
// member, property, constant and free function.
//
//   raderero::Registration scope(host);                 // PushHost ... PopHost
//   NamespaceDeclaration& ns = NamespaceDeclaration::Create("bw.misc");
//   ns.AddClass(Class<Vec>("Vec")
//                   .Base<CBase>()                        // script-visible base
//                   .Constructor<float, float>()          // scripts call bw.misc.Vec(1, 2)
//                   .Method("Dot", &Vec::Dot)             // member or free function(Vec&, ...)
//                   .Method("Get", Overload<int() const>(&Vec::Get))
//                   .Member("X", &Vec::X)                 // data member
//                   .Property("Length", &Vec::GetLength, &Vec::SetLength)
//                   .Operator(Op::Mul, &Scale)            // Vec Scale(const Vec&, float)
//                   .Operator(Op::Mul, &ScaleLeft)        // Vec ScaleLeft(float, const Vec&): 2 * v
//                   .Constant("Dimensions", 2));
//   ns.AddFunction(Function("Adopted", &MakeVec, Adopt(-1)));
//   ns.AddConstant(Constant("Zero", 0));
//   host.Declare(ns);
//
// Overloads are several declarations under one name; the best score wins.
//
// What a call keeps of a script's live object (bw::misc::CLiveObject) it keeps
// as a checked handle: the parameter is a bw::misc::CLiveRef, as in
//   .Method("SetTexture", &CImage::SetTexture)   // (CLiveRef<const CTexture>, bool)
// A constructor, a function or a method that can change its object and takes
// a live object by raw pointer or modifiable reference does not compile
// unless it says Borrows() (used during the call only) or KeepsSafely() (kept
// in a form that cannot dangle); a data member or a property setter of such a
// pointer never compiles.
#pragma once

#include "script/convert.h"

#include <tuple>
#include <utility>

namespace raderero
{
enum class Op
{
    Add = i::OpAdd,
    Sub = i::OpSub,
    Mul = i::OpMul,
    Div = i::OpDiv,
    Mod = i::OpMod,
    Unm = i::OpUnm,
    Eq = i::OpEq,
    Lt = i::OpLt,
    Le = i::OpLe,
    ToString = i::OpToString,
    Concat = i::OpConcat,
    Call = i::OpCall
};

// Ownership transfer for a call: -1 the result (Lua takes it over), 0 the
// object (the engine takes it over), k > 0 argument k.
inline i::AdoptPolicy Adopt(int index)
{
    return i::AdoptPolicy(index);
}

// Lifetime for a call: the value at dependent keeps the value at owner alive
// (-1 the result or the new object, 0 the object, k > 0 argument k).
inline i::KeepAlivePolicy KeepAlive(int dependent, int owner)
{
    return i::KeepAlivePolicy(dependent, owner);
}

namespace detail
{
// What a registration says of the script objects it is given by raw pointer
// or modifiable reference (compile-time marks, no policies at run time).
struct BorrowsMark
{
};
struct KeepsSafelyMark
{
};
} // namespace detail

// For a call that takes a script's live object (a texture, a font, a
// timer...) by raw pointer or modifiable reference and could keep it: it
// uses the object during the call only,
inline detail::BorrowsMark Borrows()
{
    return {};
}
// or it keeps it in a form of its own that cannot dangle (taken over by a
// holder, a timer tied to its one holder, a state link), never as a raw
// pointer.
inline detail::KeepsSafelyMark KeepsSafely()
{
    return {};
}

// Picks one overload: Overload<bool(const std::string&)>(&CLua::Run),
// Overload<int() const>(&X::Get), Overload<void(int)>(&FreeFunction).
template <class Sig, class C> constexpr Sig C::*Overload(Sig C::*member)
{
    return member;
}
template <class Sig> constexpr Sig* Overload(Sig* function)
{
    return function;
}

namespace detail
{
template <class... A> struct TypeList
{
};

template <class P>
constexpr bool IsMark = std::is_same<P, BorrowsMark>::value || std::is_same<P, KeepsSafelyMark>::value;

// Objects a script may own or the engine may free, and that nothing counts:
// a raw pointer the engine keeps to one outlives it unchecked.
template <class T>
constexpr bool IsLiveClass = std::is_base_of<bw::misc::CLiveObject, T>::value && !RefCountTraits<T>::Counted;
// A parameter that hands such an object over as a raw pointer or a
// modifiable reference (a const reference is read or copied).
template <class P> constexpr bool HandsOverRaw()
{
    typedef std::remove_reference_t<P> N;
    if constexpr (std::is_pointer<Bare<P>>::value)
        return IsLiveClass<std::remove_cv_t<std::remove_pointer_t<Bare<P>>>>;
    else if constexpr (std::is_lvalue_reference<P>::value && !std::is_const<N>::value)
        return IsLiveClass<std::remove_cv_t<N>>;
    else
        return false;
}
template <class... A> constexpr bool AnyHandedOverRaw(TypeList<A...>)
{
    return (HandsOverRaw<A>() || ... || false);
}
// A call that may keep its arguments (a constructor, a function, a method
// that can change its object) and takes a live object raw says how it
// keeps it: as a checked handle (a parameter of type bw::misc::CLiveRef), or
// by one of the marks.
template <class Args, class... P> constexpr bool KeepsNothingUnchecked()
{
    return !AnyHandedOverRaw(Args()) || (IsMark<P> || ... || false);
}
template <bool MayKeep, class Args, class... P> void RefuseRawKeep()
{
    static_assert(!MayKeep || KeepsNothingUnchecked<Args, P...>(),
                  "a call takes a live object by raw pointer or modifiable reference and could keep it past "
                  "the object: keep it as a bw::misc::CLiveRef parameter, or say Borrows() (used during the "
                  "call only) or KeepsSafely() (kept in a form that cannot dangle)");
}

template <class... A> struct Params
{
    static constexpr int Count = sizeof...(A);
    // No argument builds a temporary object.
    static constexpr bool Plain = (PlainArg<A>::value && ... && true);
    typedef std::tuple<typename Arg<A>::Holder...> Holders;

    static int Match(lua_State* L, int first, int count, bool implicit)
    {
        int available = lua_gettop(L) - first + 1;
        if (count == 0 ? available != Count : (available < count || count < Count))
            return ScoreUnusable;
        return MatchTypes(L, first, implicit);
    }

    // The score of the Count values from first, their count known.
    static int MatchTypes(lua_State* L, int first, bool implicit)
    {
        int score = ScoreExact;
        int index = first;
        (void)L;
        (void)implicit;
        (void)index;
        bool usable = (Step(score, Arg<A>::Match(L, index++, implicit)) && ... && true);
        return usable ? score : ScoreUnusable;
    }

    static CompactString Signature(CHost& host)
    {
        std::string text;
        (void)host;
        ((text += (text.empty() ? "" : ", "), text += Arg<A>::TypeName(host).c_str()), ...);
        return CompactString(text);
    }

    template <size_t... I> static bool Extract(CallContext& call, Holders& holders, std::index_sequence<I...>)
    {
        return (Arg<A>::Extract(call, call.first + static_cast<int>(I), std::get<I>(holders)) && ... && true);
    }

    // Every parameter is scored and read in one look (ReadArg): a single
    // overload's entry matches and reads its arguments at once.
    static constexpr bool ReadsAtOnce = (ReadArg<A>::value && ... && true);
    // Reads exactly Count arguments from first to the top; false, the
    // holders partly read, when their count or one of them does not fit.
    template <size_t... I>
    static bool Read(lua_State* L, int first, Holders& holders, std::index_sequence<I...>)
    {
        return lua_gettop(L) - first + 1 == Count &&
               ReadCounted(L, first, holders, std::index_sequence<I...>());
    }
    // The same when the count of arguments is known to be Count.
    template <size_t... I>
    static bool ReadCounted(lua_State* L, int first, Holders& holders, std::index_sequence<I...>)
    {
        (void)L;
        (void)first;
        (void)holders;
        return ((Arg<A>::Read(L, first + static_cast<int>(I), std::get<I>(holders)) < ScoreUnusable) && ... &&
                true);
    }

    // Multiplies one argument's score in; false once the call is unusable.
    static bool Step(int& score, int argument)
    {
        long long product = static_cast<long long>(score) * argument;
        score = product >= ScoreUnusable ? ScoreUnusable : static_cast<int>(product);
        return score < ScoreUnusable;
    }
};

// Calls fn with the arguments read into holders (counted in calls) and
// pushes its result.
template <class R, class... A, class Fn, size_t... I>
int CallWith(CallContext& call, Fn&& fn, typename Params<A...>::Holders& holders, std::index_sequence<I...>,
             uint64_t& calls)
{
    (void)holders;
    ++calls;
    if constexpr (std::is_void<R>::value)
    {
        fn(Arg<A>::Get(std::get<I>(holders))...);
        return 0;
    }
    else
        return Ret<R>::Push(call, fn(Arg<A>::Get(std::get<I>(holders))...));
}

// Reads the arguments, calls fn with them (counted in calls) and pushes its
// result; nothing is called when an argument cannot be read.
template <class R, class... A, class Fn, size_t... I>
int InvokeWith(CallContext& call, Fn&& fn, std::index_sequence<I...>, uint64_t& calls)
{
    typename Params<A...>::Holders holders;
    if (!Params<A...>::Extract(call, holders, std::index_sequence<I...>()))
        return 0;
    return CallWith<R, A...>(call, std::forward<Fn>(fn), holders, std::index_sequence<I...>(), calls);
}

// Free functions.
template <class F> struct Callable;
template <class R, class... A> struct Callable<R (*)(A...)>
{
    typedef R Result;
    typedef TypeList<A...> Args;
};
template <class R, class... A> struct Callable<R (*)(A...) noexcept> : Callable<R (*)(A...)>
{
};

// Calls made on an object of the bound class T: member functions of T or a
// base, and free functions taking the object first.
template <class T, class F> struct ObjectCall;

template <class T, class R, class C, class... A> struct ObjectCall<T, R (C::*)(A...)>
{
    typedef R Result;
    typedef TypeList<A...> Rest;
    static constexpr bool Const = false;
    static constexpr bool Member = true;
    template <class F, class... X> static R Invoke(F f, T* object, X&&... args)
    {
        return (object->*f)(std::forward<X>(args)...);
    }
};
template <class T, class R, class C, class... A>
struct ObjectCall<T, R (C::*)(A...) const> : ObjectCall<T, R (C::*)(A...)>
{
    static constexpr bool Const = true;
};
template <class T, class R, class C, class... A>
struct ObjectCall<T, R (C::*)(A...) noexcept> : ObjectCall<T, R (C::*)(A...)>
{
};
template <class T, class R, class C, class... A>
struct ObjectCall<T, R (C::*)(A...) const noexcept> : ObjectCall<T, R (C::*)(A...) const>
{
};

template <class T, class R, class S, class... A> struct ObjectCall<T, R (*)(S, A...)>
{
    typedef std::remove_pointer_t<std::remove_reference_t<S>> Self;
    static_assert(std::is_pointer<S>::value || std::is_reference<S>::value,
                  "a free function bound as a method takes the object by reference or pointer first");
    typedef R Result;
    typedef TypeList<A...> Rest;
    static constexpr bool Const = std::is_const<Self>::value;
    static constexpr bool Member = false;
    template <class F, class... X> static R Invoke(F f, T* object, X&&... args)
    {
        if constexpr (std::is_pointer<S>::value)
            return f(object, std::forward<X>(args)...);
        else
            return f(*object, std::forward<X>(args)...);
    }
};
template <class T, class R, class S, class... A>
struct ObjectCall<T, R (*)(S, A...) noexcept> : ObjectCall<T, R (*)(S, A...)>
{
};

template <class F, class Args = typename Callable<F>::Args> class FunctionAdapter;
template <class F, class... A> class FunctionAdapter<F, TypeList<A...>> final : public i::GenericFunction
{
public:
    typedef typename Callable<F>::Result R;
    FunctionAdapter(const char* name, F f, i::PolicyList* policies)
        : GenericFunction(name, &Params<A...>::Match, &Params<A...>::Signature, policies, sizeof...(A),
                          policies ? nullptr : &Entry, &FitCall, policies ? nullptr : &OfArity),
          m_Function(f)
    {
    }
    // The single overload's road, called from its name's entry slot with the
    // overload set: matched and called in one piece. Once the name has other
    // overloads the set's dispatcher takes the call. A set only grows: while
    // it holds one function, that is the one whose entry the slot calls. A
    // function with policies has none.
    static int Entry(lua_State* L, const void* data)
    {
        const CHost::OverloadSet* set = static_cast<const CHost::OverloadSet*>(data);
        const FunctionAdapter* self = static_cast<const FunctionAdapter*>(set->single);
        if (!self)
            return i::DispatchOverloads(L, set);
        return Enter<false>(L, set, *self);
    }
    // The same road for the one overload that takes the arguments' count.
    static int OfArity(lua_State* L, const void* data, const GenericFunction& function)
    {
        return Enter<true>(L, static_cast<const CHost::OverloadSet*>(data),
                           static_cast<const FunctionAdapter&>(function));
    }
    int Call(CallContext& call) const override { return Run(call, m_Policies); }
    int CallIfFits(CallContext& call) const override { return FitCall(*this, call); }

private:
    // Arguments read in one look are read as they are matched; arguments
    // that do not fit go to the set's choice among all its overloads, which
    // reports them. Counted: the arguments are known to be as many as the
    // parameters.
    template <bool Counted>
    __attribute__((always_inline)) static int Enter(lua_State* L, const CHost::OverloadSet* set,
                                                    const FunctionAdapter& self)
    {
        if constexpr (Params<A...>::ReadsAtOnce)
        {
            typename Params<A...>::Holders holders;
            const bool read = Counted
                                  ? Params<A...>::ReadCounted(L, 1, holders, std::index_sequence_for<A...>())
                                  : Params<A...>::Read(L, 1, holders, std::index_sequence_for<A...>());
            if (!read)
                return i::ChooseOverload(L, set);
            return set->host->GuardOrRaise(L,
                                           [&self, &holders](CHost& host, lua_State* state)
                                           {
                                               CallContext call(host, state, nullptr, 0);
                                               return self.RunRead(call, holders);
                                           });
        }
        else
        {
            const int score =
                Counted ? Params<A...>::MatchTypes(L, 1, true) : Params<A...>::Match(L, 1, 0, true);
            if (score >= ScoreUnusable)
                return i::ChooseOverload(L, set);
            return set->host->GuardOrRaise(L,
                                           [&self](CHost& host, lua_State* state)
                                           {
                                               CallContext call(host, state, nullptr, 0);
                                               return self.Run(call, nullptr);
                                           });
        }
    }
    static int FitCall(const GenericFunction& function, CallContext& call)
    {
        const FunctionAdapter& self = static_cast<const FunctionAdapter&>(function);
        return Params<A...>::MatchTypes(call.L, 1, true) < ScoreUnusable ? self.Run(call, self.m_Policies)
                                                                         : NoMatch;
    }
    __attribute__((always_inline)) int Run(CallContext& call, const i::PolicyList* policies) const
    {
        return i::RunGuarded<Params<A...>::Plain>(
            call, policies, m_FullName,
            [&]()
            { return InvokeWith<R, A...>(call, m_Function, std::index_sequence_for<A...>(), m_Calls); });
    }
    // Run without policies, the arguments read already.
    __attribute__((always_inline)) int RunRead(CallContext& call,
                                               typename Params<A...>::Holders& holders) const
    {
        return i::RunGuarded<Params<A...>::Plain>(
            call, nullptr, m_FullName,
            [&]() {
                return CallWith<R, A...>(call, m_Function, holders, std::index_sequence_for<A...>(), m_Calls);
            });
    }

    F m_Function;
};

template <class T, class F, class Rest = typename ObjectCall<T, F>::Rest> class MethodAdapter;
template <class T, class F, class... A>
class MethodAdapter<T, F, TypeList<A...>> final : public i::GenericMethod
{
public:
    typedef ObjectCall<T, F> Shape;
    typedef typename Shape::Result R;
    MethodAdapter(const char* name, F f, i::PolicyList* policies)
        : GenericMethod(name, Shape::Const, false, &Params<A...>::Match, &Params<A...>::Signature, policies,
                        sizeof...(A), policies ? nullptr : &Entry, policies ? nullptr : &FromSlot),
          m_Function(f)
    {
    }
    // The value of a method that is its name's only overload on the
    // object's own class: checked and called in one piece. A gone object, a
    // const one and arguments that do not fit take the generic road, which
    // reports them. A method with policies has none.
    static int Entry(lua_State* L)
    {
        const i::GenericClass::LookupEntry* entry =
            static_cast<const i::GenericClass::LookupEntry*>(lua_touserdata(L, lua_upvalueindex(2)));
        const MethodAdapter* self =
            static_cast<const MethodAdapter*>(entry->owner->Methods()[entry->first].method);
        return Enter(L, self, [L]() -> CHost& { return *CHost::FromState(L); });
    }
    // The same from the look-up entry's slot, which holds the method and the host.
    static int FromSlot(lua_State* L, const void* data)
    {
        const i::MethodSlot* slot = static_cast<const i::MethodSlot*>(data);
        CHost* host = slot->host;
        return Enter(L, static_cast<const MethodAdapter*>(slot->method),
                     [host]() -> CHost& { return *host; });
    }
    int Call(CallContext& call) const override { return Run(call, m_Policies); }
    int CallIfFits(CallContext& call) const override
    {
        return (!call.self->isConst || Shape::Const) &&
                       Params<A...>::MatchTypes(call.L, 1, true) < ScoreUnusable
                   ? Call(call)
                   : NoMatch;
    }

private:
    // The object (upvalue 1) checked, the arguments read and the method
    // called under the host's guard.
    template <class HostOf>
    __attribute__((always_inline)) static int Enter(lua_State* L, const MethodAdapter* self, HostOf hostOf)
    {
        CustomLuaVariable* record = static_cast<CustomLuaVariable*>(lua_touserdata(L, lua_upvalueindex(1)));
        if (record->anchor == AnchorLive)
            CheckAnchor(record);
        if (!record->object || (record->isConst && !Shape::Const))
            return i::LuaMethodCallProxieFunction(L);
        if constexpr (Params<A...>::ReadsAtOnce)
        {
            typename Params<A...>::Holders holders;
            if (!Params<A...>::Read(L, 1, holders, std::index_sequence_for<A...>()))
                return i::LuaMethodCallProxieFunction(L);
            return hostOf().GuardOrRaise(L,
                                         [self, record, &holders](CHost& host, lua_State* state)
                                         {
                                             CallContext call(host, state, record, lua_upvalueindex(1));
                                             return self->RunRead(call, holders);
                                         });
        }
        else
        {
            if (Params<A...>::Match(L, 1, 0, true) >= ScoreUnusable)
                return i::LuaMethodCallProxieFunction(L);
            return hostOf().GuardOrRaise(L,
                                         [self, record](CHost& host, lua_State* state)
                                         {
                                             CallContext call(host, state, record, lua_upvalueindex(1));
                                             return self->Run(call, nullptr);
                                         });
        }
    }
    __attribute__((always_inline)) int Run(CallContext& call, const i::PolicyList* policies) const
    {
        T* object = static_cast<T*>(call.self->object);
        return i::RunGuarded<Params<A...>::Plain>(
            call, policies, m_Name,
            [&]()
            { return InvokeWith<R, A...>(call, Bound(object), std::index_sequence_for<A...>(), m_Calls); });
    }
    // Run without policies, the arguments read already.
    __attribute__((always_inline)) int RunRead(CallContext& call,
                                               typename Params<A...>::Holders& holders) const
    {
        T* object = static_cast<T*>(call.self->object);
        return i::RunGuarded<Params<A...>::Plain>(call, nullptr, m_Name,
                                                  [&]() {
                                                      return CallWith<R, A...>(
                                                          call, Bound(object), holders,
                                                          std::index_sequence_for<A...>(), m_Calls);
                                                  });
    }
    // The method on object, as a function of its arguments.
    auto Bound(T* object) const
    {
        return [this, object](auto&&... args) -> R
        { return Shape::Invoke(m_Function, object, std::forward<decltype(args)>(args)...); };
    }

    F m_Function;
};

// Operators match every operand from argument 1: a member function's object is
// its first operand, and only an object of the class is that operand (2 * c
// never builds a c from 2; c * 2 may convert the 2).
template <class T, class F, class Rest = typename ObjectCall<T, F>::Rest> class MemberOperatorAdapter;
template <class T, class F, class... A>
class MemberOperatorAdapter<T, F, TypeList<A...>> final : public i::GenericMethod
{
public:
    typedef ObjectCall<T, F> Shape;
    typedef typename Shape::Result R;
    typedef std::conditional_t<Shape::Const, const T&, T&> Self;
    MemberOperatorAdapter(const char* name, F f, i::PolicyList* policies)
        : GenericMethod(name, Shape::Const, true, &Match, &Params<Self, A...>::Signature, policies,
                        1 + sizeof...(A)),
          m_Function(f)
    {
    }
    static int Match(lua_State* L, int first, int count, bool implicit)
    {
        if (count != 0 || lua_gettop(L) < first)
            return Params<Self, A...>::Match(L, first, count, implicit);
        int self = Arg<Self>::Match(L, first, false);
        if (self >= ScoreUnusable)
            return ScoreUnusable;
        int score = self;
        return Params<Self, A...>::Step(score, Params<A...>::Match(L, first + 1, 0, implicit))
                   ? score
                   : ScoreUnusable;
    }
    int Call(CallContext& call) const override
    {
        return i::RunGuarded<Params<Self, A...>::Plain>(
            call, m_Policies, m_Name,
            [&]()
            {
                return InvokeWith<R, Self, A...>(
                    call,
                    [&](Self self, auto&&... args) -> R {
                        return Shape::Invoke(m_Function, const_cast<T*>(&self),
                                             std::forward<decltype(args)>(args)...);
                    },
                    std::index_sequence_for<Self, A...>(), m_Calls);
            });
    }

private:
    F m_Function;
};

template <class F, class Args = typename Callable<F>::Args> class FreeOperatorAdapter;
template <class F, class... A> class FreeOperatorAdapter<F, TypeList<A...>> final : public i::GenericMethod
{
public:
    typedef typename Callable<F>::Result R;
    FreeOperatorAdapter(const char* name, F f, i::PolicyList* policies)
        : GenericMethod(name, false, true, &Params<A...>::Match, &Params<A...>::Signature, policies,
                        sizeof...(A)),
          m_Function(f)
    {
    }
    int Call(CallContext& call) const override
    {
        return i::RunGuarded<Params<A...>::Plain>(
            call, m_Policies, m_Name,
            [&]()
            { return InvokeWith<R, A...>(call, m_Function, std::index_sequence_for<A...>(), m_Calls); });
    }

private:
    F m_Function;
};

template <class T, class... A, size_t... I>
T* NewFromHolders(typename Params<A...>::Holders& holders, std::index_sequence<I...>)
{
    return new T(Arg<A>::Get(std::get<I>(holders))...);
}

template <class T, class... A> void* CreateNew(CallContext& call)
{
    typename Params<A...>::Holders holders;
    if (!Params<A...>::Extract(call, holders, std::index_sequence_for<A...>()))
        return nullptr;
    return NewFromHolders<T, A...>(holders, std::index_sequence_for<A...>());
}

// CreateNew for parameters read as they are matched (Params::ReadsAtOnce),
// the arguments known to be as many as the parameters; none builds a
// temporary.
template <class T, class... A>
int ConstructRead(i::GenericClass& cls, CallContext& call, const i::GenericConstructor& constructor)
{
    typename Params<A...>::Holders holders;
    if (!Params<A...>::ReadCounted(call.L, call.first, holders, std::index_sequence_for<A...>()))
        return NoMatch;
    return cls.ConstructWith<Params<A...>::Plain>(
        call, constructor,
        [&holders](CallContext&) -> void*
        { return NewFromHolders<T, A...>(holders, std::index_sequence_for<A...>()); });
}

// A constructor that a function stands for: it gives a new T (taken over by
// Lua) or a T by value (copied into a new one).
template <class T, auto F, class Args = typename Callable<decltype(F)>::Args> struct Creator;
template <class T, auto F, class... A> struct Creator<T, F, TypeList<A...>>
{
    typedef typename Callable<decltype(F)>::Result R;
    static_assert(std::is_same<R, T*>::value || std::is_same<Bare<R>, T>::value,
                  "a creator gives a new T or a T by value");
    typedef Params<A...> List;

    template <size_t... I> static T* Make(typename List::Holders& holders, std::index_sequence<I...>)
    {
        if constexpr (std::is_pointer<R>::value)
            return F(Arg<A>::Get(std::get<I>(holders))...);
        else
            return new T(F(Arg<A>::Get(std::get<I>(holders))...));
    }
    static void* Create(CallContext& call)
    {
        typename List::Holders holders;
        if (!List::Extract(call, holders, std::index_sequence_for<A...>()))
            return nullptr;
        T* object = Make(holders, std::index_sequence_for<A...>());
        if (!object)
            call.host.ReportError(
                "GenericClass::ConstructorCallDispatcher: error - the creator of %s gave no "
                "object.\n",
                DescribeClassType(call.host, KeyOf<T>(), false).c_str());
        return object;
    }
};

// A checked handle on a const object.
template <class M> constexpr bool PointsToConstLive()
{
    if constexpr (IsLiveRef<M>::value)
        return std::is_const<typename IsLiveRef<M>::Pointee>::value;
    else
        return false;
}

// Data members: reading a class-typed member gives a reference into the
// object (const when the object is); writing assigns a converted copy.
template <class T, class M, class C> class DataMember final : public i::GenericMember
{
public:
    explicit DataMember(M C::*member) : m_Member(member) {}
    int PerformIndexOperator(CallContext& call, CustomLuaVariable* owner) const override
    {
        T* object = static_cast<T*>(owner->object);
        // A member of a class without a rule of its own is a part of the object.
        if constexpr (IsBoundClass<Bare<M>> && RuleOf<Bare<M>>() == ResultRule::Undeclared)
            return PushPart(call, KeyOf<Bare<M>>(), &(object->*m_Member),
                            owner->isConst || std::is_const<M>::value);
        else if (owner->isConst)
            return Ret<const M&>::Push(call, object->*m_Member);
        else
            return Ret<M&>::Push(call, object->*m_Member);
    }
    int PerformNewIndexOperator(CallContext& call, CustomLuaVariable* owner, int valueIndex) const override
    {
        // A member pointing to a const object is read only too.
        if constexpr (std::is_const<M>::value || std::is_const<std::remove_pointer_t<M>>::value ||
                      PointsToConstLive<M>() || !std::is_copy_assignable<M>::value)
        {
            (void)owner;
            (void)valueIndex;
            call.host.ReportError(
                "MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n");
        }
        else
        {
            T* object = static_cast<T*>(owner->object);
            if (!ConvertValue<const M&>(call, valueIndex, [&](const M& value) { object->*m_Member = value; }))
                call.host.ReportError(
                    "MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n");
        }
        return 0;
    }

private:
    M C::*m_Member;
};

struct NoSetter
{
};

// Properties: a getter and an optional setter, member functions or free
// functions taking the object first.
template <class T, class G, class S> class PropertyMember final : public i::GenericMember
{
public:
    typedef ObjectCall<T, G> Getter;
    typedef typename Getter::Result R;

    PropertyMember(G getter, S setter) : m_Get(getter), m_Set(setter) {}
    int PerformIndexOperator(CallContext& call, CustomLuaVariable* owner) const override
    {
        if (owner->isConst && !Getter::Const)
        {
            call.host.ReportError(
                "FreePropertyClass::PerformIndexOperator: can't read property at const object.\n");
            return 0;
        }
        return Ret<R>::Push(call, Getter::Invoke(m_Get, static_cast<T*>(owner->object)));
    }
    int PerformNewIndexOperator(CallContext& call, CustomLuaVariable* owner, int valueIndex) const override
    {
        if constexpr (std::is_same<S, NoSetter>::value)
        {
            (void)owner;
            (void)valueIndex;
            call.host.ReportError(
                "FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n");
        }
        else
        {
            if (owner->isConst)
            {
                call.host.ReportError(
                    "FreePropertyClass::PerformNewIndexOperator: can't change property at const object.\n");
                return 0;
            }
            Assign(call, static_cast<T*>(owner->object), valueIndex, typename ObjectCall<T, S>::Rest());
        }
        return 0;
    }

private:
    template <class V> void Assign(CallContext& call, T* object, int valueIndex, TypeList<V>) const
    {
        auto set = [&](auto&& value)
        { ObjectCall<T, S>::Invoke(m_Set, object, std::forward<decltype(value)>(value)); };
        if (!ConvertValue<V>(call, valueIndex, set))
            call.host.ReportError("FreePropertyClass::PerformNewIndexOperator: can't convert params to call "
                                  "setter.\nParameters are:\n%s",
                                  DescribeLuaArguments(call.L, valueIndex).c_str());
    }

    G m_Get;
    S m_Set;
};

template <class V> class ValueConstant final : public i::GenericConstant
{
public:
    ValueConstant(const char* name, V value) : GenericConstant(name), m_Value(value) {}
    int Push(CHost& host, lua_State* L) const override
    {
        CallContext call(host, L, nullptr, 0);
        return Ret<V>::Push(call, m_Value);
    }

private:
    V m_Value;
};

template <class P> void AddPolicy(i::PolicyList* list, const P& policy)
{
    if constexpr (!IsMark<P>)
        list->items[list->count++] = CHost::NewDeclaration<P>(policy);
}
// The run-time policies; marks are left out.
template <class... P> i::PolicyList* MakePolicies(const P&... policies)
{
    constexpr size_t Count = ((IsMark<P> ? 0 : 1) + ... + 0);
    static_assert(Count <= i::PolicyList::Capacity, "too many policies");
    if constexpr (Count == 0)
    {
        ((void)policies, ...);
        return nullptr;
    }
    else
    {
        i::PolicyList* list = CHost::NewDeclaration<i::PolicyList>();
        (AddPolicy(list, policies), ...);
        return list;
    }
}

template <class T, class B> void* UpCast(void* object)
{
    return static_cast<B*>(static_cast<T*>(object));
}
template <class T, class B> void* DownCast(void* object)
{
    return dynamic_cast<T*>(static_cast<B*>(object));
}
template <class T, class B> void* StaticDownCast(void* object)
{
    return static_cast<T*>(static_cast<B*>(object));
}
// A virtual base admits no static down-cast.
template <class T, class B, class = void> struct HasStaticDownCast : std::false_type
{
};
template <class T, class B>
struct HasStaticDownCast<T, B, std::void_t<decltype(static_cast<T*>(std::declval<B*>()))>> : std::true_type
{
};
template <class T> void* HeldObject(void* holder)
{
    return static_cast<void*>(static_cast<T*>(holder)->get());
}
} // namespace detail

// The declaration of one bound class; converts to the class record that
// NamespaceDeclaration::AddClass takes.
template <class T> class ClassDecl
{
public:
    explicit ClassDecl(const char* name)
        : m_Class(CHost::NewDeclaration<i::CCl<T>>(name, KeyOf<T>(), detail::MakeHooks<T>()))
    {
    }

    template <class... A, class... P> ClassDecl& Constructor(const P&... policies)
    {
        detail::RefuseRawKeep<true, detail::TypeList<A...>, P...>();
        return AddConstructor<A...>(false, policies...);
    }
    // Never used to convert an argument implicitly.
    template <class... A, class... P> ClassDecl& ExplicitConstructor(const P&... policies)
    {
        detail::RefuseRawKeep<true, detail::TypeList<A...>, P...>();
        return AddConstructor<A...>(true, policies...);
    }
    // A constructor through a function, scored as constructors are, for
    // objects that no C++ constructor builds as such:
    // .Creator<&MakeWriter>() with T* MakeWriter(bool, bool) or T Centred(const Poly4&).
    template <auto F, class... P> ClassDecl& Creator(const P&... policies)
    {
        detail::RefuseRawKeep<true, typename detail::Callable<decltype(F)>::Args, P...>();
        return AddCreator<F>(false, policies...);
    }
    // Never used to convert an argument implicitly.
    template <auto F, class... P> ClassDecl& ExplicitCreator(const P&... policies)
    {
        detail::RefuseRawKeep<true, typename detail::Callable<decltype(F)>::Args, P...>();
        return AddCreator<F>(true, policies...);
    }
    // A member function (of T or a base) or a free function taking the object first.
    template <class F, class... P> ClassDecl& Method(const char* name, F f, const P&... policies)
    {
        detail::RefuseRawKeep<!detail::ObjectCall<T, F>::Const, typename detail::ObjectCall<T, F>::Rest,
                              P...>();
        m_Class->AddMethod(name, CHost::NewDeclaration<detail::MethodAdapter<T, F>>(
                                     name, f, detail::MakePolicies(policies...)));
        return *this;
    }

    // A member function (the object is the left operand) or a free function of
    // all operands; either operand may be the object.
    template <class F, class... P> ClassDecl& Operator(Op op, F f, const P&... policies)
    {
        const char* name = i::OperatorNames[static_cast<int>(op)];
        i::GenericMethod* method;
        if constexpr (std::is_member_function_pointer<F>::value)
            method = CHost::NewDeclaration<detail::MemberOperatorAdapter<T, F>>(
                name, f, detail::MakePolicies(policies...));
        else
            method = CHost::NewDeclaration<detail::FreeOperatorAdapter<F>>(name, f,
                                                                           detail::MakePolicies(policies...));
        m_Class->AddOperator(static_cast<int>(op), method);
        return *this;
    }

    // A data member (of T or a base).
    template <class M, class C> ClassDecl& Member(const char* name, M C::*member)
    {
        static_assert(!std::is_function<M>::value, "Member binds data members; use Property for functions");
        static_assert(!detail::HandsOverRaw<M>(),
                      "a data member that points to a live object is a bw::misc::CLiveRef: a raw "
                      "pointer outlives its object unchecked");
        m_Class->AddMember(name, CHost::NewDeclaration<detail::DataMember<T, M, C>>(member));
        return *this;
    }

    template <class G> ClassDecl& Property(const char* name, G getter)
    {
        m_Class->AddMember(name, CHost::NewDeclaration<detail::PropertyMember<T, G, detail::NoSetter>>(
                                     getter, detail::NoSetter()));
        return *this;
    }
    template <class G, class S> ClassDecl& Property(const char* name, G getter, S setter)
    {
        static_assert(!detail::AnyHandedOverRaw(typename detail::ObjectCall<T, S>::Rest()),
                      "a property setter keeps what it is given: a live object is set as a "
                      "bw::misc::CLiveRef, never as a raw pointer");
        m_Class->AddMember(name, CHost::NewDeclaration<detail::PropertyMember<T, G, S>>(getter, setter));
        return *this;
    }

    // A class constant: a number in the class table and on its objects.
    template <class V> ClassDecl& Constant(const char* name, V value)
    {
        m_Class->Constant(name, static_cast<double>(value));
        return *this;
    }

    // A script-visible base: objects are accepted where B is expected, B's
    // names are found on them and B's constants copied into the class table;
    // "__cast" goes down with dynamic_cast when B is polymorphic.
    template <class B> ClassDecl& Base()
    {
        static_assert(std::is_base_of<B, T>::value, "Base<B> needs B to be a base of the class");
        i::PointerCastFn down = nullptr;
        i::PointerCastFn uncheckedDown = nullptr;
        if constexpr (std::is_polymorphic<B>::value)
            down = &detail::DownCast<T, B>;
        if constexpr (detail::HasStaticDownCast<T, B>::value)
            uncheckedDown = &detail::StaticDownCast<T, B>;
        m_Class->AddConvertAdapter(CHost::NewDeclaration<i::ClassInheritanceConvertAdapter>(
            KeyOf<B>(), &detail::UpCast<T, B>, down, uncheckedDown));
        return *this;
    }
    // A holder (smart pointer) whose get() gives the U it holds.
    template <class U> ClassDecl& Holds()
    {
        m_Class->AddConvertAdapter(
            CHost::NewDeclaration<i::ClassUpCastConvertAdapter>(KeyOf<U>(), &detail::HeldObject<T>));
        m_Class->SetHolder();
        return *this;
    }
    // Values of the class returned by a call on an object keep that object alive.
    ClassDecl& KeepsOwnerAlive()
    {
        m_Class->SetKeepsOwner();
        return *this;
    }
    // A container: positions into it are checked after the engine changed it.
    ClassDecl& Container()
    {
        m_Class->SetContainer();
        return *this;
    }

    i::GenericClass* Get() const { return m_Class; }
    operator i::GenericClass*() const { return m_Class; }

private:
    template <auto F, class... P> ClassDecl& AddCreator(bool isExplicit, const P&... policies)
    {
        typedef detail::Creator<T, F> Made;
        m_Class->AddConstructor(CHost::NewDeclaration<i::GenericConstructor>(
            KeyOf<T>(), &Made::List::Match, &Made::List::Signature, &Made::Create,
            detail::MakePolicies(policies...), isExplicit, Made::List::Count));
        return *this;
    }
    template <class... A, class... P> ClassDecl& AddConstructor(bool isExplicit, const P&... policies)
    {
        typedef detail::Params<A...> List;
        i::GenericConstructor* constructor = CHost::NewDeclaration<i::GenericConstructor>(
            KeyOf<T>(), &List::Match, &List::Signature, &detail::CreateNew<T, A...>,
            detail::MakePolicies(policies...), isExplicit, List::Count);
        if constexpr (List::ReadsAtOnce)
            if (!constructor->m_Policies)
                constructor->m_ConstructIfFits = &detail::ConstructRead<T, A...>;
        m_Class->AddConstructor(constructor);
        return *this;
    }

    i::GenericClass* m_Class;
};

template <class T> ClassDecl<T> Class(const char* name)
{
    return ClassDecl<T>(name);
}

// A free function (overloads: several under one name).
template <class F, class... P> i::GenericFunction* Function(const char* name, F f, const P&... policies)
{
    detail::RefuseRawKeep<true, typename detail::Callable<F>::Args, P...>();
    return CHost::NewDeclaration<detail::FunctionAdapter<F>>(name, f, detail::MakePolicies(policies...));
}

// A namespace constant: numbers, booleans, texts, pointers to bound objects.
template <class V> i::GenericConstant* Constant(const char* name, V value)
{
    return CHost::NewDeclaration<detail::ValueConstant<V>>(name, value);
}
} // namespace raderero
