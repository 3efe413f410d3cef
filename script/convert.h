// How values cross between Lua and the engine, per C++ type: Arg<P> scores a
// Lua value for a parameter of declared type P, extracts it and names the
// type; Ret<R> pushes a result of declared type R. Specialise Arg and Ret for
// a type of your own; bound classes need nothing.
//
// Rules every parameter inherits: nil where a text is expected is an empty
// text; a number becomes an integer as script/integers.h says, and one that
// has no integer (NaN, the infinities, beyond the range) matches no integer
// parameter; a
// non-const reference or pointer never receives an implicitly built
// temporary; a value that cannot be converted abandons the call.
#pragma once

#include "core/bwstring.h"
#include "core/liveobject.h"
#include "core/refcounted.h"
#include "script/dispatch.h"
#include "script/genericclass.h"
#include "script/host.h"
#include "script/integers.h"

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

namespace raderero
{
template <class T> using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

// Text between Lua (UTF-8 bytes) and wide strings (UTF-16 units).
std::wstring LuaTextToWide(const char* text, size_t length);
std::string WideToLuaText(const wchar_t* text, size_t length);

inline float SaturatedFloat(double value)
{
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// Non-template halves of the class conversions.
int MatchClass(lua_State* L, int index, bool implicit, bool acceptConst, const ClassKey& key);
// The object pointer for a parameter; false when the call must be abandoned
// (reported). nullable: nil and empty holders give null instead.
bool ExtractClass(CallContext& call, int index, bool acceptConst, bool implicit, bool nullable,
                  const ClassKey& key, void (*deleter)(void*), void*& object);
// anchor: the object is an element of a container and lives only while the
// container holds it.
int PushObjectPointer(CHost& host, lua_State* L, const ClassKey& key, const void* object, bool isConst,
                      const ElementAnchor* anchor = nullptr);
// The userdata for an owned copy (then FinishOwnedPush), or null (reported).
// A view (a class whose values keep their owner alive) made by a call on a
// container's element shares the element's anchor.
CustomLuaVariable* BeginOwnedPush(CHost& host, lua_State* L, const ClassKey& key,
                                  const CustomLuaVariable* owner = nullptr);
void FinishOwnedPush(CustomLuaVariable* record, void* object, bool isConst);
// Whether the script may take one more counted reference to object (count
// reads its count, which never goes beyond limit). The results of calls in
// a loop hold a reference each until the collector comes round: near the
// limit a full collection first lets go of those that nothing reaches.
bool RoomForReference(CHost& host, lua_State* L, const void* object, unsigned (*count)(const void*),
                      unsigned limit);
bool IsClassDeclared(CHost& host, const ClassKey& key);
void PushText(lua_State* L, const char* text, size_t length);
void PushWideText(lua_State* L, const wchar_t* text, size_t length);

// Text types: Lua strings convert to them, and they reach Lua as strings
// unless their script class is declared. A Lua string builds a narrow text
// (score 3) and, at a worse score, a wide one, which needs the conversion:
// of an overload pair on narrow and wide text the narrow one wins.
template <class S> struct TextTraits
{
    static constexpr bool IsText = false;
};
template <> struct TextTraits<std::string>
{
    static constexpr bool IsText = true;
    static void FromLua(std::string& text, const char* lua, size_t length) { text.assign(lua, length); }
    static void ToLua(lua_State* L, const std::string& text) { PushText(L, text.data(), text.size()); }
    static const char* Name() { return "std::string"; }
    static constexpr int LuaScore = ScoreConstruction;
};
template <> struct TextTraits<std::wstring>
{
    static constexpr bool IsText = true;
    static void FromLua(std::wstring& text, const char* lua, size_t length)
    {
        text = LuaTextToWide(lua, length);
    }
    static void ToLua(lua_State* L, const std::wstring& text) { PushWideText(L, text.data(), text.size()); }
    static const char* Name() { return "std::wstring"; }
    static constexpr int LuaScore = ScoreConstruction * ScoreConversion;
};
// Fixed-capacity strings take what fits and cut the rest.
template <size_t N> struct TextTraits<bw::String<char, N>>
{
    static constexpr bool IsText = true;
    static void FromLua(bw::String<char, N>& text, const char* lua, size_t length)
    {
        text.AssignRange(lua, length);
    }
    static void ToLua(lua_State* L, const bw::String<char, N>& text)
    {
        PushText(L, text.c_str(), text.Length());
    }
    static const char* Name() { return "String<char>"; }
    static constexpr int LuaScore = ScoreConstruction;
};
template <size_t N> struct TextTraits<bw::String<wchar_t, N>>
{
    static constexpr bool IsText = true;
    static void FromLua(bw::String<wchar_t, N>& text, const char* lua, size_t length)
    {
        std::wstring wide = LuaTextToWide(lua, length);
        text.AssignRange(wide.data(), wide.size());
    }
    static void ToLua(lua_State* L, const bw::String<wchar_t, N>& text)
    {
        PushWideText(L, text.c_str(), text.Length());
    }
    static const char* Name() { return "String<wchar_t>"; }
    static constexpr int LuaScore = ScoreConstruction * ScoreConversion;
};

// A reference to an element of a container (stlcontainer.h): the script
// finds out when the container lets the element go.
template <class C, bool Const> struct ElementRef;

// Reference counting, below: a type is counted when RefCountTraits says so.
template <class T, class Enable = void> struct RefCountTraits;

// A pointer to an object that something else owns and may let go of while
// the script still holds it: at every use holds(container, object) tells
// whether the container still has it, and the object's serial that it is
// still the same object (a new one at a freed one's address never passes);
// a use after that is reported. A clip hands out its objects so.
template <class T> struct Anchored
{
    T* object;
    bool (*holds)(const void* container, const void* element);
    const void* container;
};

// How an object of a bound class that a call hands out by reference or
// pointer stays safe for the script:
// - counted classes (RefCountTraits): the script holds a counted reference;
// - live objects (bw::misc::CLiveObject): the script's handle is checked at
//   every use and reports once the engine let the object go;
// - a part of the object the call ran on (a member, the object itself):
//   a reference that lives as that object does;
// - any other class says which rule it takes:
//     template <> struct raderero::Lifetime<CApplication> : raderero::LivesWithTheEngine {};
//     template <> struct raderero::Lifetime<Color> : raderero::CopiedOut {};
//     template <> struct raderero::Lifetime<Stats> : raderero::PartOfItsOwner {};
//   the first for objects that live as long as the engine's states (the
//   application and its managers), the second for small values (a copy),
//   the third for objects only ever handed out as parts (anything else is
//   refused).
// Holders of counted objects are copied (a copy holds a reference). A class
// without a rule does not compile as such a result.
enum class ResultRule
{
    Undeclared,
    Counted,
    Checked,
    Engine,
    Copied,
    Part
};
template <class T, class Enable = void> struct Lifetime
{
    static constexpr ResultRule Rule = ResultRule::Undeclared;
};
struct LivesWithTheEngine
{
    static constexpr ResultRule Rule = ResultRule::Engine;
};
struct CopiedOut
{
    static constexpr ResultRule Rule = ResultRule::Copied;
};
struct PartOfItsOwner
{
    static constexpr ResultRule Rule = ResultRule::Part;
};

// How many times a container that scripts reach may have let go of
// elements: a position found in a list since the last change is still in it.
// Every erasing operation of the container classes counts, and so does a
// container handed to the engine to change.
uint64_t ContainerChanges();
void NoteContainerChange();

// A live object by its handle: checked at every use. Its identity (the
// serial) comes from the registry, or from a checked handle that already
// knows it: never from the object, which may be gone. One that is gone is
// reported, not pushed (0).
int PushLiveObject(CHost& host, lua_State* L, const ClassKey& key, const void* object, bool isConst,
                   const bw::misc::CLiveObject* live);
int PushLiveObject(CHost& host, lua_State* L, const ClassKey& key, const void* object, bool isConst,
                   const bw::misc::CLiveObject* live, uint64_t serial);

// The values an enumeration parameter takes from a script: every enumeration
// that a call takes says which, where it is registered, as a range, a list
// or open (any value of its fixed underlying type):
//   template <> struct raderero::EnumValues<LogLevel> : raderero::EnumRange<LogTrace, LogError> {};
//   template <> struct raderero::EnumValues<Edge> : raderero::EnumList<Left, Right, Top> {};
//   template <> struct raderero::EnumValues<Stretch> : raderero::OpenEnum<Stretch> {};
// A number outside them matches no overload: the call reports the mismatch,
// and no enumeration is ever loaded from a value it does not have.
template <class E, class Enable = void> struct EnumValues
{
    static constexpr bool Declared = false;
    static bool Holds(double) { return false; }
};
template <auto Low, auto High> struct EnumRange
{
    static_assert(Low <= High, "an enumeration's range runs from low to high");
    static constexpr bool Declared = true;
    static bool Holds(double v)
    {
        return v >= static_cast<double>(static_cast<long long>(Low)) &&
               v <= static_cast<double>(static_cast<long long>(High));
    }
};
template <auto... Values> struct EnumList
{
    static constexpr bool Declared = true;
    static bool Holds(double v)
    {
        return ((v == static_cast<double>(static_cast<long long>(Values))) || ...);
    }
};
namespace detail
{
// Only an enumeration of a fixed underlying type has every value of it.
template <class E, class = void> struct HasFixedUnderlyingType : std::false_type
{
};
template <class E>
struct HasFixedUnderlyingType<E, std::void_t<decltype(E{std::declval<std::underlying_type_t<E>>()})>>
    : std::true_type
{
};
} // namespace detail
template <class E> struct OpenEnum
{
    static_assert(detail::HasFixedUnderlyingType<E>::value,
                  "an open enumeration has a fixed underlying type (enum E : int)");
    static constexpr bool Declared = true;
    static bool Holds(double v)
    {
        typedef std::underlying_type_t<E> U;
        return v >= static_cast<double>(std::numeric_limits<U>::min()) &&
               v <= static_cast<double>(std::numeric_limits<U>::max());
    }
};

namespace detail
{
template <class T> struct IsText : std::integral_constant<bool, TextTraits<T>::IsText>
{
};
template <class T> struct IsElementRef : std::false_type
{
};
template <class C, bool Const> struct IsElementRef<ElementRef<C, Const>> : std::true_type
{
};

template <class T>
constexpr bool IsNumber = std::is_arithmetic<T>::value && !std::is_same<T, bool>::value &&
                          !std::is_same<T, char>::value && !std::is_same<T, wchar_t>::value;
template <class T> struct IsAnchored : std::false_type
{
};
template <class T> struct IsAnchored<Anchored<T>> : std::true_type
{
};
template <class T> struct IsLiveRef : std::false_type
{
};
template <class X> struct IsLiveRef<bw::misc::CLiveRef<X>> : std::true_type
{
    typedef X Pointee; // with its const
};
template <class T>
constexpr bool IsBoundClass = std::is_class<T>::value && !IsText<T>::value && !IsElementRef<T>::value &&
                              !IsAnchored<T>::value && !IsLiveRef<T>::value;

// A counted pointer whose own script class is not declared crosses as the
// object it holds: pushed as that object (Lua's hold counts), read from that
// object or nil.
template <class T> struct CountedPointer
{
    static constexpr bool Is = false;
};
template <class X> struct CountedPointer<boost::intrusive_ptr<X>>
{
    static constexpr bool Is = true;
    typedef X Pointee;
};
template <class T> bool CrossesAsPointee(CHost& host)
{
    if constexpr (CountedPointer<T>::Is)
        return !IsClassDeclared(host, KeyOf<T>());
    else
        return (void)host, false;
}

template <class T> void DeleteTemporary(void* object);

inline int MatchNumber(lua_State* L, int index)
{
    int type = lua_type(L, index);
    return type == LUA_TNUMBER ? ScoreExact : type == LUA_TBOOLEAN ? ScoreConversion : ScoreUnusable;
}

inline int MatchBool(lua_State* L, int index)
{
    int type = lua_type(L, index);
    return type == LUA_TBOOLEAN ? ScoreExact : type == LUA_TNUMBER ? ScoreConversion : ScoreUnusable;
}

inline int MatchChar(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TSTRING && lua_objlen(L, index) == 1 ? ScoreExact : ScoreUnusable;
}

inline int MatchNarrowText(lua_State* L, int index)
{
    int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNIL ? ScoreExact : ScoreUnusable;
}

inline int MatchWideText(lua_State* L, int index)
{
    int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNIL ? ScoreConversion : ScoreUnusable;
}

// The integer type an integer or enumeration parameter is read as.
template <class N, class = void> struct IntegerOf
{
    typedef N Type;
};
template <class N> struct IntegerOf<N, std::enable_if_t<std::is_enum<N>::value>>
{
    typedef std::underlying_type_t<N> Type;
};
// Reports a number with no integer at index; false.
bool ReportNoInteger(CallContext& call, int index);

// An enumeration's value from a number, truncated toward zero (NaN stays
// NaN: no value); the declared values decide whether it is one.
inline double EnumNumber(double d)
{
    return std::trunc(d);
}
// A number, a boolean as 0 or 1, anything else 0.
inline double ToNumber(lua_State* L, int index)
{
    double value = lua_tonumber(L, index);
    if (value != 0)
        return value;
    return lua_type(L, index) == LUA_TBOOLEAN && lua_toboolean(L, index) ? 1.0 : 0.0;
}

inline bool ToBool(lua_State* L, int index)
{
    int type = lua_type(L, index);
    if (type == LUA_TBOOLEAN)
        return lua_toboolean(L, index) != 0;
    if (type == LUA_TNUMBER)
    {
        double d = lua_tonumber(L, index);
        return d >= 1.0 || d <= -1.0; // truncated toward zero, then compared with 0
    }
    return false;
}

inline const char* ToText(lua_State* L, int index, size_t* length)
{
    if (lua_type(L, index) == LUA_TSTRING)
        return lua_tolstring(L, index, length);
    if (length)
        *length = 0;
    return "";
}

} // namespace detail

// Argument traits by category; the default is a bound class type.
template <class P, class Enable = void> struct Arg;

// Numbers, by value or const reference: a number 1, a boolean 2.
template <class P>
struct Arg<
    P, std::enable_if_t<(detail::IsNumber<Bare<P>> || std::is_enum<Bare<P>>::value) &&
                        (!std::is_reference<P>::value || std::is_const<std::remove_reference_t<P>>::value)>>
{
    typedef Bare<P> Holder;
    static constexpr bool Plain = true;
    // An integer scores only a number that has one (script/integers.h), an
    // enumeration only one of its values: both look at the value.
    static int Match(lua_State* L, int index, bool)
    {
        if constexpr (std::is_floating_point<Holder>::value)
            return detail::MatchNumber(L, index);
        else
        {
            Holder value;
            return Read(L, index, value);
        }
    }
    // The score and, when it is usable, the value: the value is looked at once.
    __attribute__((always_inline)) static int Read(lua_State* L, int index, Holder& value)
    {
        static_assert(!std::is_enum<Holder>::value || EnumValues<Holder>::Declared,
                      "an enumeration parameter declares the values scripts may give: specialise "
                      "raderero::EnumValues for it (EnumRange, EnumList or OpenEnum)");
        const int type = lua_type(L, index);
        double d;
        int score;
        if (type == LUA_TNUMBER)
        {
            d = lua_tonumber(L, index);
            score = ScoreExact;
        }
        else if (type == LUA_TBOOLEAN)
        {
            d = lua_toboolean(L, index) ? 1.0 : 0.0;
            score = ScoreConversion;
        }
        else
            return ScoreUnusable;
        if constexpr (std::is_enum<Holder>::value)
            if (!EnumValues<Holder>::Holds(detail::EnumNumber(d)))
                return ScoreUnusable;
        return FromNumber(d, value) ? score : ScoreUnusable;
    }
    static bool Extract(CallContext& call, int index, Holder& value)
    {
        // The match has let only numbers with an integer through.
        return FromNumber(detail::ToNumber(call.L, index), value) || detail::ReportNoInteger(call, index);
    }
    // A float saturates; an integer is false when the number has none.
    static bool FromNumber(double d, Holder& value)
    {
        if constexpr (std::is_floating_point<Holder>::value)
        {
            value = sizeof(Holder) == sizeof(float) ? static_cast<Holder>(SaturatedFloat(d))
                                                    : static_cast<Holder>(d);
            return true;
        }
        else
        {
            typedef typename detail::IntegerOf<Holder>::Type I;
            I integer = 0;
            const bool has = ToScriptInteger(d, integer);
            value = static_cast<Holder>(integer);
            return has;
        }
    }
    static const Holder& Get(const Holder& value) { return value; }
    static CompactString TypeName(CHost&);
};

template <class P>
struct Arg<
    P, std::enable_if_t<std::is_same<Bare<P>, bool>::value &&
                        (!std::is_reference<P>::value || std::is_const<std::remove_reference_t<P>>::value)>>
{
    typedef bool Holder;
    static constexpr bool Plain = true;
    static int Match(lua_State* L, int index, bool) { return detail::MatchBool(L, index); }
    static int Read(lua_State* L, int index, bool& value)
    {
        const int score = detail::MatchBool(L, index);
        if (score < ScoreUnusable)
            value = detail::ToBool(L, index);
        return score;
    }
    static bool Extract(CallContext& call, int index, bool& value)
    {
        value = detail::ToBool(call.L, index);
        return true;
    }
    static bool Get(bool value) { return value; }
    static CompactString TypeName(CHost&) { return "bool"; }
};

// A character: a string of exactly one byte.
template <class P>
struct Arg<
    P, std::enable_if_t<(std::is_same<Bare<P>, char>::value || std::is_same<Bare<P>, wchar_t>::value) &&
                        (!std::is_reference<P>::value || std::is_const<std::remove_reference_t<P>>::value)>>
{
    typedef Bare<P> Holder;
    static constexpr bool Plain = true;
    static int Match(lua_State* L, int index, bool) { return detail::MatchChar(L, index); }
    static bool Extract(CallContext& call, int index, Holder& value)
    {
        size_t length = 0;
        const char* text = detail::ToText(call.L, index, &length);
        value = length == 1 ? static_cast<Holder>(static_cast<unsigned char>(text[0])) : Holder(0);
        return true;
    }
    static Holder Get(Holder value) { return value; }
    static CompactString TypeName(CHost&) { return std::is_same<Holder, char>::value ? "char" : "wchar_t"; }
};

template <> struct Arg<const char*>
{
    typedef const char* Holder;
    static constexpr bool Plain = true;
    static int Match(lua_State* L, int index, bool) { return detail::MatchNarrowText(L, index); }
    static bool Extract(CallContext& call, int index, const char*& value)
    {
        value = detail::ToText(call.L, index, nullptr);
        return true;
    }
    static const char* Get(const char* value) { return value; }
    static CompactString TypeName(CHost&) { return "const char*"; }
};

template <> struct Arg<const wchar_t*>
{
    typedef std::wstring Holder;
    static constexpr bool Plain = true;
    static int Match(lua_State* L, int index, bool) { return detail::MatchWideText(L, index); }
    static bool Extract(CallContext& call, int index, std::wstring& value)
    {
        size_t length = 0;
        const char* text = detail::ToText(call.L, index, &length);
        value = LuaTextToWide(text, length);
        return true;
    }
    static const wchar_t* Get(const std::wstring& value) { return value.c_str(); }
    static CompactString TypeName(CHost&) { return "const wchar_t*"; }
};

// A text with its length, for calls that take a count of its units: the
// parameter matches and is named as const char* (const wchar_t*), and the
// length tells how many units really are there (zero units included).
template <class C> struct TextSpan
{
    const C* data;
    size_t length;
};

template <> struct Arg<TextSpan<char>>
{
    typedef TextSpan<char> Holder;
    static constexpr bool Plain = true;
    static int Match(lua_State* L, int index, bool) { return detail::MatchNarrowText(L, index); }
    static bool Extract(CallContext& call, int index, Holder& value)
    {
        value.data = detail::ToText(call.L, index, &value.length);
        return true;
    }
    static Holder Get(const Holder& value) { return value; }
    static CompactString TypeName(CHost&) { return "const char*"; }
};

// Read as const wchar_t*, handed on with the length of the converted text.
template <> struct Arg<TextSpan<wchar_t>> : Arg<const wchar_t*>
{
    static TextSpan<wchar_t> Get(const std::wstring& value) { return {value.data(), value.size()}; }
};

// A bound class: T, const T&, T&, const T*, T*. Only const and by-value
// parameters accept an implicitly built temporary.
template <class P>
struct Arg<P, std::enable_if_t<detail::IsBoundClass<Bare<std::remove_pointer_t<Bare<P>>>> &&
                               !std::is_pointer<std::remove_pointer_t<Bare<P>>>::value>>
{
    static constexpr bool IsPointer = std::is_pointer<Bare<P>>::value;
    typedef std::remove_pointer_t<Bare<P>> Pointee; // with its const
    typedef std::remove_const_t<Pointee> T;
    static constexpr bool AcceptsConst =
        IsPointer ? std::is_const<Pointee>::value
                  : (!std::is_reference<P>::value || std::is_const<std::remove_reference_t<P>>::value);

    // A counted pointer by value or const reference may stand for its object.
    static constexpr bool MayCrossAsPointee = detail::CountedPointer<T>::Is && !IsPointer && AcceptsConst;
    typedef Pointee* Holder;
    static int Match(lua_State* L, int index, bool implicit)
    {
        if constexpr (MayCrossAsPointee)
            if (detail::CrossesAsPointee<T>(*CHost::FromState(L)))
                return Arg<typename detail::CountedPointer<T>::Pointee*>::Match(L, index, implicit);
        if (IsPointer && lua_isnil(L, index))
            return ScoreConversion;
        return MatchClass(L, index, implicit && AcceptsConst, AcceptsConst, KeyOf<T>());
    }
    static bool Extract(CallContext& call, int index, Holder& value)
    {
        if constexpr (MayCrossAsPointee)
            if (detail::CrossesAsPointee<T>(call.host))
                return ExtractPointee(call, index, value);
        void* object = nullptr;
        bool ok = ExtractClass(call, index, AcceptsConst, AcceptsConst, IsPointer, KeyOf<T>(),
                               &detail::DeleteTemporary<T>, object);
        value = static_cast<Holder>(object);
        return ok;
    }
    static decltype(auto) Get(Holder value)
    {
        if constexpr (IsPointer)
            return value;
        else
            return static_cast<Pointee&>(*value);
    }
    static CompactString TypeName(CHost& host)
    {
        if constexpr (MayCrossAsPointee)
            if (detail::CrossesAsPointee<T>(host))
                return Arg<typename detail::CountedPointer<T>::Pointee*>::TypeName(host);
        CompactString name = DescribeClassType(
            host, KeyOf<T>(),
            std::is_const<Pointee>::value || (!IsPointer && AcceptsConst && std::is_reference<P>::value));
        return IsPointer ? name.ConcatCStr("*") : std::is_reference<P>::value ? name.ConcatCStr("&") : name;
    }

private:
    // The object (or nil) read as its pointee and held by a temporary pointer.
    static bool ExtractPointee(CallContext& call, int index, Holder& value)
    {
        typedef typename detail::CountedPointer<T>::Pointee X;
        typename Arg<X*>::Holder pointee = nullptr;
        if (!Arg<X*>::Extract(call, index, pointee))
            return false;
        T* holder = new T(pointee);
        call.host.AddTemporary(holder, &detail::DeleteTemporary<T>);
        value = holder;
        return true;
    }
};

// A checked handle on a live object (bw::misc::CLiveRef), by value or const
// reference: what the engine keeps of a script's object. It is given as the
// object's pointer is (nil for none) and named so; the engine reads it as
// gone once the object goes, whoever frees it.
template <class P> struct Arg<P, std::enable_if_t<detail::IsLiveRef<Bare<P>>::value>>
{
    typedef typename detail::IsLiveRef<Bare<P>>::Pointee X;
    typedef Arg<X*> Pointer;
    typedef typename Pointer::Holder Holder;
    static int Match(lua_State* L, int index, bool implicit) { return Pointer::Match(L, index, implicit); }
    static bool Extract(CallContext& call, int index, Holder& value)
    {
        return Pointer::Extract(call, index, value);
    }
    static bw::misc::CLiveRef<X> Get(Holder value) { return bw::misc::CLiveRef<X>(value); }
    static CompactString TypeName(CHost& host) { return Pointer::TypeName(host); }
};

// Standard strings: an object of their script class when it is declared,
// else (and for const or by-value parameters also) a Lua string or nil, built
// into a temporary.
template <class P> struct Arg<P, std::enable_if_t<detail::IsText<Bare<P>>::value>>
{
    typedef Bare<P> S;
    static constexpr bool AcceptsConst =
        !std::is_reference<P>::value || std::is_const<std::remove_reference_t<P>>::value;
    struct Holder
    {
        S* object = nullptr;
        S storage;
    };
    static int Match(lua_State* L, int index, bool implicit)
    {
        int type = lua_type(L, index);
        if (type == LUA_TSTRING || type == LUA_TNIL)
            return AcceptsConst && implicit ? TextTraits<S>::LuaScore : ScoreUnusable;
        return MatchClass(L, index, false, AcceptsConst, KeyOf<S>());
    }
    static bool Extract(CallContext& call, int index, Holder& value)
    {
        int type = lua_type(call.L, index);
        if (AcceptsConst && (type == LUA_TSTRING || type == LUA_TNIL))
        {
            size_t length = 0;
            const char* text = detail::ToText(call.L, index, &length);
            TextTraits<S>::FromLua(value.storage, text, length);
            value.object = &value.storage;
            return true;
        }
        void* object = nullptr;
        bool ok = ExtractClass(call, index, AcceptsConst, false, false, KeyOf<S>(), nullptr, object);
        value.object = static_cast<S*>(object);
        return ok;
    }
    static S& Get(Holder& value) { return *value.object; }
    static CompactString TypeName(CHost& host)
    {
        if (!IsClassDeclared(host, KeyOf<S>()))
            return CompactString(AcceptsConst ? "const " : "")
                .ConcatCStr(TextTraits<S>::Name())
                .ConcatCStr("&");
        CompactString name = DescribeClassType(host, KeyOf<S>(), AcceptsConst && std::is_reference<P>::value);
        return std::is_reference<P>::value ? name.ConcatCStr("&") : name;
    }
};

// Pointers to standard strings: nil is a null pointer; anything else is read
// as for a reference to the string.
template <class P>
struct Arg<P, std::enable_if_t<std::is_pointer<Bare<P>>::value &&
                               detail::IsText<Bare<std::remove_pointer_t<Bare<P>>>>::value>>
{
    typedef std::remove_pointer_t<Bare<P>> Pointee; // with its const
    typedef Arg<Pointee&> Text;
    struct Holder
    {
        typename Text::Holder text;
        bool null = false;
    };
    static int Match(lua_State* L, int index, bool implicit)
    {
        return lua_isnil(L, index) ? ScoreConversion : Text::Match(L, index, implicit);
    }
    static bool Extract(CallContext& call, int index, Holder& value)
    {
        value.null = lua_isnil(call.L, index);
        return value.null || Text::Extract(call, index, value.text);
    }
    static Pointee* Get(Holder& value) { return value.null ? nullptr : &Text::Get(value.text); }
    static CompactString TypeName(CHost& host)
    {
        CompactString name = Text::TypeName(host);
        std::string text = name.c_str();
        if (!text.empty() && text.back() == '&')
            text.back() = '*';
        return CompactString(text);
    }
};

template <class P>
CompactString Arg<P, std::enable_if_t<(detail::IsNumber<Bare<P>> || std::is_enum<Bare<P>>::value) &&
                                      (!std::is_reference<P>::value ||
                                       std::is_const<std::remove_reference_t<P>>::value)>>::TypeName(CHost&)
{
    typedef Bare<P> N;
    if constexpr (std::is_enum<N>::value)
        return CompactString("enum ").ConcatCStr(ReadableTypeName(typeid(N)).c_str());
    else if constexpr (std::is_same<N, int>::value)
        return "int";
    else if constexpr (std::is_same<N, unsigned>::value)
        return "unsigned";
    else if constexpr (std::is_same<N, float>::value)
        return "float";
    else if constexpr (std::is_same<N, double>::value)
        return "double";
    else
        return CompactString(ReadableTypeName(typeid(N)));
}

namespace detail
{
// Whether reading a P never builds a temporary object (its Arg says Plain).
template <class P, class = void> struct PlainArg : std::false_type
{
};
template <class P> struct PlainArg<P, std::enable_if_t<Arg<P>::Plain>> : std::true_type
{
};
// Whether a P is scored and read in one look at the value (its Arg has Read:
// numbers, enumerations, booleans).
template <class P, class = void> struct ReadArg : std::false_type
{
};
template <class P> struct ReadArg<P, std::void_t<decltype(&Arg<P>::Read)>> : std::true_type
{
};

// Converts the one value at index for a parameter of type P and hands it to
// apply, destroying any temporary afterwards; false, with nothing called,
// when the value does not convert.
template <class P, class Apply> bool ConvertValue(CallContext& call, int index, Apply apply)
{
    if (Arg<P>::Match(call.L, index, true) >= ScoreUnusable)
        return false;
    TemporaryObjectsGuard guard(call.host);
    typename Arg<P>::Holder holder{};
    call.first = index;
    if (Arg<P>::Extract(call, index, holder))
        apply(Arg<P>::Get(holder));
    return true;
}
} // namespace detail

// Result traits.
template <class R, class Enable = void> struct Ret;

namespace detail
{
// Results referring into the object a method ran on keep that object alive.
void KeepOwner(CallContext& call);

// Holders (smart pointers) of a counted object: each copy is one reference.
template <class T, class = void> struct CountedHeld
{
    static constexpr bool Value = false;
};
template <class T> struct CountedHeld<T, std::void_t<decltype(std::declval<const T&>().get())>>
{
    typedef std::remove_cv_t<std::remove_pointer_t<decltype(std::declval<const T&>().get())>> Type;
    static constexpr bool Value =
        std::is_pointer<decltype(std::declval<const T&>().get())>::value && RefCountTraits<Type>::Counted;
    static unsigned Count(const void* object)
    {
        return RefCountTraits<Type>::Count(static_cast<const Type*>(object));
    }
};

// Whether a copy of holder may be the script's; reported when the count of
// what it holds is full.
template <class T> bool RoomForHolderCopy(CallContext& call, const T& holder)
{
    typedef CountedHeld<T> Held;
    const void* object = holder.get();
    if (!object ||
        RoomForReference(call.host, call.L, object, &Held::Count, RefCountTraits<typename Held::Type>::Limit))
        return true;
    call.host.ReportError("CreateCustomLuaVariable<ByVal>: error - the reference count of a %s is full.\n",
                          DescribeClassType(call.host, KeyOf<typename Held::Type>(), false).c_str());
    return false;
}

// Whether object (of size bytes) lies within the object the call runs on: a
// member, or that object itself.
bool IsPartOfCallObject(const CallContext& call, const void* object, size_t size);
// A part of the call's object, by reference: it lives as that object does.
int PushPart(CallContext& call, const ClassKey& key, const void* object, bool isConst);
// Reports an object of a class that is handed out only as a part, given out
// as none; 0.
int RefuseForeignPart(CallContext& call, const ClassKey& key);

template <class T> constexpr ResultRule RuleOf()
{
    if constexpr (RefCountTraits<T>::Counted)
        return ResultRule::Counted;
    else if constexpr (std::is_base_of<bw::misc::CLiveObject, T>::value)
        return ResultRule::Checked;
    else if constexpr (CountedHeld<T>::Value || CountedPointer<T>::Is)
        return ResultRule::Copied;
    else
        return Lifetime<T>::Rule;
}

// An owned copy for the script.
template <class T, class V> int PushCopy(CallContext& call, V&& value, bool isConst)
{
    if constexpr (CountedHeld<T>::Value)
        if (!RoomForHolderCopy(call, value))
            return 0;
    CustomLuaVariable* record = BeginOwnedPush(call.host, call.L, KeyOf<T>(), call.record);
    if (!record)
        return 0;
    FinishOwnedPush(record, new T(std::forward<V>(value)), isConst);
    if (record->cls->KeepsOwner())
        KeepOwner(call);
    return 1;
}

// An object a call hands out by reference or pointer, as its class's rule
// says; null is nil.
template <class T> int PushHandedOut(CallContext& call, const T* object, bool isConst, bool isReference)
{
    constexpr ResultRule Rule = RuleOf<T>();
    static_assert(Rule != ResultRule::Undeclared,
                  "a call hands out an object by reference or pointer whose class has no lifetime rule: "
                  "make it counted or a bw::misc::CLiveObject, or specialise raderero::Lifetime for it");
    if (!object)
    {
        lua_pushnil(call.L);
        return 1;
    }
    if constexpr (Rule == ResultRule::Counted)
    {
        // A reference read from a container's element lives as long as the element.
        const ElementAnchor* anchor = isReference ? AnchorOf(call.record) : nullptr;
        int pushed = PushObjectPointer(call.host, call.L, KeyOf<T>(), object, isConst, anchor);
        if (pushed)
            KeepOwner(call);
        return pushed;
    }
    else
    {
        if (IsPartOfCallObject(call, object, sizeof(T)))
            return PushPart(call, KeyOf<T>(), object, isConst);
        if constexpr (Rule == ResultRule::Checked)
        {
            // A script's own owner stays as long as the handle: its parts with it.
            int pushed = PushLiveObject(call.host, call.L, KeyOf<T>(), object, isConst,
                                        static_cast<const bw::misc::CLiveObject*>(object));
            if (pushed)
                KeepOwner(call);
            return pushed;
        }
        else if constexpr (Rule == ResultRule::Engine)
            return PushObjectPointer(call.host, call.L, KeyOf<T>(), object, isConst);
        else if constexpr (Rule == ResultRule::Copied)
            return PushCopy<T>(call, *object, isConst);
        else
            return RefuseForeignPart(call, KeyOf<T>());
    }
}
} // namespace detail

template <class R> struct Ret<R, std::enable_if_t<std::is_same<Bare<R>, bool>::value>>
{
    static int Push(CallContext& call, bool value)
    {
        lua_pushboolean(call.L, value);
        return 1;
    }
};

template <class R> struct Ret<R, std::enable_if_t<detail::IsNumber<Bare<R>> || std::is_enum<Bare<R>>::value>>
{
    static int Push(CallContext& call, Bare<R> value)
    {
        lua_pushnumber(call.L, static_cast<lua_Number>(value));
        return 1;
    }
};

template <class R>
struct Ret<R, std::enable_if_t<std::is_same<Bare<R>, char>::value || std::is_same<Bare<R>, wchar_t>::value>>
{
    static int Push(CallContext& call, Bare<R> value)
    {
        if (std::is_same<Bare<R>, char>::value)
            PushText(call.L, reinterpret_cast<const char*>(&value), value ? 1 : 0);
        else
        {
            wchar_t text = static_cast<wchar_t>(value);
            PushWideText(call.L, &text, value ? 1 : 0);
        }
        return 1;
    }
};

template <class R>
struct Ret<R,
           std::enable_if_t<std::is_same<Bare<R>, const char*>::value || std::is_same<Bare<R>, char*>::value>>
{
    static int Push(CallContext& call, const char* value)
    {
        if (value)
            lua_pushstring(call.L, value);
        else
            lua_pushnil(call.L);
        return 1;
    }
};

template <class R>
struct Ret<R, std::enable_if_t<std::is_same<Bare<R>, const wchar_t*>::value ||
                               std::is_same<Bare<R>, wchar_t*>::value>>
{
    static int Push(CallContext& call, const wchar_t* value)
    {
        if (value)
            PushWideText(call.L, value, std::char_traits<wchar_t>::length(value));
        else
            lua_pushnil(call.L);
        return 1;
    }
};

// A bound class: by value an owned copy (const when the declared result is);
// by reference or pointer as its class's lifetime rule says (ResultRuleOf).
template <class R>
struct Ret<R, std::enable_if_t<detail::IsBoundClass<Bare<std::remove_pointer_t<Bare<R>>>> &&
                               !std::is_pointer<std::remove_pointer_t<Bare<R>>>::value>>
{
    static constexpr bool IsPointer = std::is_pointer<Bare<R>>::value;
    static constexpr bool IsReference = std::is_reference<R>::value;
    typedef std::remove_pointer_t<Bare<R>> Pointee;
    typedef std::remove_const_t<std::conditional_t<IsPointer, Pointee, std::remove_reference_t<R>>> T;
    static constexpr bool IsConst =
        std::is_const<std::conditional_t<IsPointer, Pointee, std::remove_reference_t<R>>>::value;

    template <class V> static int Push(CallContext& call, V&& value)
    {
        if constexpr (detail::CountedPointer<T>::Is)
            if (detail::CrossesAsPointee<T>(call.host))
                return PushPointee(call, value);
        if constexpr (IsPointer || IsReference)
        {
            const T* object;
            if constexpr (IsPointer)
                object = value;
            else
                object = &value;
            return detail::PushHandedOut<T>(call, object, IsConst, IsReference);
        }
        else
            return detail::PushCopy<T>(call, std::forward<V>(value), IsConst);
    }

private:
    template <class V> static int PushPointee(CallContext& call, const V& value)
    {
        typedef typename detail::CountedPointer<T>::Pointee X;
        const T* holder;
        if constexpr (IsPointer)
            holder = value;
        else
            holder = &value;
        return Ret<X*>::Push(call, holder ? holder->get() : nullptr);
    }
};

template <class T> struct Ret<Anchored<T>>
{
    static_assert(std::is_base_of<bw::misc::CLiveObject, std::remove_const_t<T>>::value,
                  "an anchored element is known by its identity, not by its address: derive it from "
                  "bw::misc::CLiveObject");
    static int Push(CallContext& call, const Anchored<T>& value)
    {
        const bw::misc::CLiveObject* live = value.object;
        ElementAnchor anchor{value.holds,  value.container,
                             value.object, AnchorOf(call.record),
                             live,         live ? bw::misc::CLiveObject::SerialOf(live) : 0};
        int pushed = PushObjectPointer(call.host, call.L, KeyOf<std::remove_const_t<T>>(), value.object,
                                       std::is_const<T>::value, &anchor);
        if (pushed && value.object)
            detail::KeepOwner(call);
        return pushed;
    }
};

// A checked handle: its object while it lives (with the handle's own
// identity, never read from the object), else nil.
template <class R> struct Ret<R, std::enable_if_t<detail::IsLiveRef<Bare<R>>::value>>
{
    typedef typename detail::IsLiveRef<Bare<R>>::Pointee X;
    typedef std::remove_const_t<X> T;
    static int Push(CallContext& call, const Bare<R>& handle)
    {
        X* object = handle.Get();
        if (!object)
        {
            lua_pushnil(call.L);
            return 1;
        }
        if (detail::IsPartOfCallObject(call, object, sizeof(T)))
            return detail::PushPart(call, KeyOf<T>(), object, std::is_const<X>::value);
        int pushed = PushLiveObject(call.host, call.L, KeyOf<T>(), object, std::is_const<X>::value, object,
                                    handle.GetSerial());
        if (pushed)
            detail::KeepOwner(call);
        return pushed;
    }
};

// Standard strings: their script class when declared, else a Lua string.
template <class R>
struct Ret<R, std::enable_if_t<detail::IsText<Bare<std::remove_pointer_t<Bare<R>>>>::value>>
{
    static constexpr bool IsPointer = std::is_pointer<Bare<R>>::value;
    static constexpr bool IsReference = std::is_reference<R>::value;
    typedef std::remove_pointer_t<Bare<R>> Pointee;
    typedef std::remove_const_t<Pointee> S;
    static constexpr bool IsConst =
        std::is_const<std::conditional_t<IsPointer, Pointee, std::remove_reference_t<R>>>::value;

    template <class V> static int Push(CallContext& call, V&& value)
    {
        const S* text;
        if constexpr (IsPointer)
            text = value;
        else
            text = &value;
        if (!text)
        {
            lua_pushnil(call.L);
            return 1;
        }
        if (!IsClassDeclared(call.host, KeyOf<S>()))
        {
            TextTraits<S>::ToLua(call.L, *text);
            return 1;
        }
        // A text handed out by reference is copied unless it is the call's
        // object or a member of it: anything else may go with its owner.
        if ((IsPointer || IsReference) && detail::IsPartOfCallObject(call, text, sizeof(S)))
            return detail::PushPart(call, KeyOf<S>(), text, IsConst);
        CustomLuaVariable* record = BeginOwnedPush(call.host, call.L, KeyOf<S>());
        if (!record)
            return 0;
        FinishOwnedPush(record, new S(*text), IsConst);
        return 1;
    }
};

// Reference counting: a type is counted when RefCountTraits says so (every
// CRefCountedObj is); Lua then holds a counted reference on what it keeps.
template <class T, class Enable> struct RefCountTraits
{
    static constexpr bool Counted = false;
    static void AddRef(T*) {}
    static void Release(T*) {}
    static unsigned Count(const T*) { return 0; }
    static constexpr unsigned Limit = 0;
};

// The engine's shared objects.
template <class T>
struct RefCountTraits<T, std::enable_if_t<std::is_base_of<bw::misc::CRefCountedObj, T>::value>>
{
    static constexpr bool Counted = true;
    static void AddRef(T* p) { p->AddRef(); }
    static void Release(T* p) { p->Release(); }
    static unsigned Count(const T* p) { return p->GetRefCount(); }
    static constexpr unsigned Limit = bw::misc::CRefCountedObj::MaxRefs;
};

// How an object that Lua owns (or a temporary) is destroyed: deleted,
// unless this is specialised (an XML element closes itself first).
template <class T, class Enable = void> struct DestroyTraits
{
    static void Destroy(T* p) { delete p; }
};

namespace detail
{
template <class T> void DeleteTemporary(void* object)
{
    T* p = static_cast<T*>(object);
    // A counted temporary that the engine took a reference to lives on.
    if (RefCountTraits<T>::Counted && RefCountTraits<T>::Count(p) != 0)
        return;
    if constexpr (std::is_destructible<T>::value)
        DestroyTraits<T>::Destroy(p);
}

template <class T> i::ObjectHooks MakeHooks()
{
    typedef RefCountTraits<T> Counting;
    i::ObjectHooks hooks{nullptr, nullptr, nullptr, nullptr, Counting::Limit, sizeof(T)};
    if constexpr (std::is_destructible<T>::value)
        hooks.destroy = [](void* p) { DestroyTraits<T>::Destroy(static_cast<T*>(p)); };
    if constexpr (Counting::Counted)
    {
        hooks.addRef = [](void* p) { Counting::AddRef(static_cast<T*>(p)); };
        hooks.release = [](void* p) { Counting::Release(static_cast<T*>(p)); };
        hooks.refCount = [](const void* p) { return Counting::Count(static_cast<const T*>(p)); };
    }
    return hooks;
}
} // namespace detail
} // namespace raderero
