// The script namespace std: std.string and std.wstring with their iterator
// classes, and the mathematical functions of the C library.
//
// Positions and counts cross as unsigned 32-bit numbers, 4294967295 being
// npos. A position beyond a string is refused with "invalid string
// position"; a count beyond a text given with it is cut to the text; a
// string that would grow beyond what a Lua string of the script memory's
// reserve holds, or the state's container limit (repeated characters, a
// size to reserve or resize to, appending, inserting, joining), is refused
// with "string too long", before anything is allocated.
#include "bindings/bindings.h"

#include "script/lua.h"
#include "script/raderero.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace bw
{
namespace bindings
{
namespace
{
using namespace raderero;

// Adapts the standard strings to script calls and adds the C mathematical functions beside them.
// StringOps is written once for both character widths, and AddMembers hangs its functions on the
// class that BindStlString builds. A typical call checks its position, asks Grow for room and only
// then changes the string, so a refused call leaves the string as it was. Searches pass through
// Run, with Pos translating npos on the way in and Result on the way out. The random functions
// share one state per thread.
const unsigned NoPosition = 0xFFFFFFFFu;

// Used as a template argument, so that each kind of search becomes a function of its own whose
// address can be registered.
enum class Search
{
    Find,
    RFind,
    FirstOf,
    LastOf,
    FirstNotOf,
    LastNotOf
};

// Everything is static and keeps no state: a function registered as a method takes the string it
// is called on as its first parameter.
template <class S> struct StringOps
{
    typedef typename S::value_type Ch;
    typedef TextSpan<Ch> Text;
    typedef detail::StlOps<S> Seq;
    typedef typename Seq::It It;
    typedef typename Seq::CIt CIt;
    typedef typename Seq::RIt RIt;
    typedef typename Seq::CRIt CRIt;

    // Where size_t has 64 bits, npos is not 4294967295; without this step the scripts' npos would
    // be an ordinary, very large number.
    static size_t Pos(unsigned p) { return p == NoPosition ? S::npos : p; }
    // The way back: index 5 stays 5, and not found becomes 4294967295.
    static unsigned Result(size_t p) { return p == S::npos ? NoPosition : static_cast<unsigned>(p); }
    // The end itself is a valid position: for "abc", 3 passes and 4 is refused. npos is no
    // exception here, since it is translated only for counts and for the start of a search.
    static void CheckPos(const S& s, unsigned pos)
    {
        if (pos > s.size())
            throw std::out_of_range("invalid string position");
    }
    // Room for more characters in s; the count.
    static size_t Grow(const S& s, size_t more)
    {
        const size_t most =
            std::min(CHost::TextUnitLimit(sizeof(Ch)), CHost::ContainerElementLimit(sizeof(Ch)));
        // The first test keeps most - more from wrapping below zero in the second. With a limit of
        // 100 and 60 characters present, 40 more pass (60 > 60 is false) and 41 are refused (60 >
        // 59).
        if (more > most || s.size() > most - more)
            throw std::length_error("string too long");
        // Handing the count back lets a caller check and use it in one expression, as an argument
        // of the call that grows the string.
        return more;
    }
    // A count of characters to make.
    static unsigned Many(unsigned n) { return static_cast<unsigned>(Grow(S(), n)); }
    // The first n units of the text, never more than it has.
    static size_t Count(const Text& text, unsigned n) { return std::min<size_t>(text.length, n); }

    // The length comes from the span, not from a closing zero, so zeros inside the text are
    // copied. A count of 10 on a text of 3 copies 3.
    static S FromTextCount(Text text, unsigned n) { return S(text.data, Count(text, n)); }
    // A position equal to the length gives an empty string.
    static S FromStringPos(const S& s, unsigned pos)
    {
        CheckPos(s, pos);
        return s.substr(pos);
    }
    // The count needs no check: substr cuts it to what is left, and npos means the rest.
    static S FromStringPosCount(const S& s, unsigned pos, unsigned n)
    {
        CheckPos(s, pos);
        return s.substr(pos, Pos(n));
    }
    // Many refuses an excessive count before the constructor can allocate for it.
    static S Repeated(unsigned n, Ch c) { return S(Many(n), c); }

    // Stricter than CheckPos, because a character must exist there: for "abc", 2 is the last
    // position accepted. The index operator makes no such check itself.
    static Ch At(const S& s, unsigned pos)
    {
        if (pos >= s.size())
            throw std::out_of_range("invalid string position");
        return s[pos];
    }

    // Scripts should rely only on the sign of the result; the standard does not fix its size. This
    // holds for all four comparisons.
    static int CompareText(const S& s, const Ch* text) { return s.compare(text); }
    // Only the part of s from pos, at most n characters, is compared, and it is compared with the
    // whole text.
    static int CompareRangeText(const S& s, unsigned pos, unsigned n, const Ch* text)
    {
        CheckPos(s, pos);
        return s.compare(pos, Pos(n), text);
    }
    static int CompareString(const S& s, const S& other) { return s.compare(other); }
    static int CompareRangeString(const S& s, unsigned pos, unsigned n, const S& other)
    {
        CheckPos(s, pos);
        return s.compare(pos, Pos(n), other);
    }

    // Expects pos already translated and n as the true length of the text. A start beyond the
    // string is not refused as elsewhere: forward searches then find nothing, and backward ones
    // begin at the end.
    static size_t Run(const S& s, Search kind, const Ch* text, size_t pos, size_t n)
    {
        switch (kind)
        {
        case Search::Find:
            return s.find(text, pos, n);
        case Search::RFind:
            return s.rfind(text, pos, n);
        case Search::FirstOf:
            return s.find_first_of(text, pos, n);
        case Search::LastOf:
            return s.find_last_of(text, pos, n);
        case Search::FirstNotOf:
            return s.find_first_not_of(text, pos, n);
        case Search::LastNotOf:
            return s.find_last_not_of(text, pos, n);
        }
        // Reached only by a value outside the enumeration; each listed kind returns from its case.
        return S::npos;
    }
    // The text is measured up to its closing zero.
    template <Search K> static unsigned SearchText(const S& s, const Ch* text, unsigned pos)
    {
        return Result(Run(s, K, text, Pos(pos), std::char_traits<Ch>::length(text)));
    }
    // Uses the size of the string, so a zero inside the searched text takes part in the match.
    template <Search K> static unsigned SearchString(const S& s, const S& text, unsigned pos)
    {
        return Result(Run(s, K, text.data(), Pos(pos), text.size()));
    }
    // Searches for the first n characters of the text. Scripts give the start before the count,
    // and Run takes them in the same order.
    template <Search K> static unsigned SearchCount(const S& s, Text text, unsigned pos, unsigned n)
    {
        return Result(Run(s, K, text.data, Pos(pos), Count(text, n)));
    }
    // Start at npos to search the whole string backwards.
    static unsigned RFindChar(const S& s, Ch c, unsigned pos) { return Result(s.rfind(c, Pos(pos))); }

    // Points into the string itself, so the pointer is good only until the string is changed or
    // destroyed.
    static const Ch* CStr(const S& s) { return s.c_str(); }
    static unsigned Length(const S& s) { return static_cast<unsigned>(s.size()); }
    static unsigned Capacity(const S& s) { return static_cast<unsigned>(s.capacity()); }
    // A fixed answer by character width, 2^32 - 2 for one byte and 2^31 - 2 for wider ones. It is
    // not the limit that Grow enforces.
    static unsigned MaxSize(const S&) { return sizeof(Ch) == 1 ? 4294967294u : 2147483646u; }
    // For "hello", position 3 with count 10 gives "lo", and position 5 gives an empty string.
    static S Substr(const S& s, unsigned pos, unsigned n)
    {
        CheckPos(s, pos);
        return s.substr(pos, Pos(n));
    }

    // Grow is asked for the whole replacement; the characters it displaces are not deducted. With
    // a limit of 100, a string of 90 accepts a replacement of at most 10 characters, whatever n
    // is.
    static S& ReplaceString(S& s, unsigned pos, unsigned n, const S& text)
    {
        CheckPos(s, pos);
        Grow(s, text.size());
        return s.replace(pos, Pos(n), text);
    }
    static S& ReplaceText(S& s, unsigned pos, unsigned n, const Ch* text)
    {
        CheckPos(s, pos);
        Grow(s, std::char_traits<Ch>::length(text));
        return s.replace(pos, Pos(n), text);
    }
    // n counts the characters taken out of s, k those taken from the text. The position is checked
    // in a statement of its own, so it is reported before a length error.
    static S& ReplaceTextCount(S& s, unsigned pos, unsigned n, Text text, unsigned k)
    {
        CheckPos(s, pos);
        return s.replace(pos, Pos(n), text.data, Grow(s, Count(text, k)));
    }
    // Here n characters make way for k copies of c; a k of 0 simply removes them.
    static S& ReplaceChars(S& s, unsigned pos, unsigned n, unsigned k, Ch c)
    {
        CheckPos(s, pos);
        return s.replace(pos, Pos(n), Grow(s, k), c);
    }

    static void PushBack(S& s, Ch c)
    {
        Grow(s, 1);
        s.push_back(c);
    }
    // The number is a total, not an addition, so Many measures it against an empty string rather
    // than against s.
    static void Reserve(S& s, unsigned n) { s.reserve(Many(n)); }
    // A smaller size cuts the end off; a larger one fills the new places with c.
    static void Resize(S& s, unsigned n, Ch c) { s.resize(Many(n), c); }

    // Grow runs while the arguments are evaluated, hence before append touches s.
    static S& AppendText(S& s, const Ch* text)
    {
        return s.append(text, Grow(s, std::char_traits<Ch>::length(text)));
    }
    static S& AppendTextCount(S& s, Text text, unsigned n)
    {
        return s.append(text.data, Grow(s, Count(text, n)));
    }
    // The check must come first, or text.size() - pos could wrap. For a text of 10 with position 7
    // and count npos, room is asked for 3 characters.
    static S& AppendPart(S& s, const S& text, unsigned pos, unsigned n)
    {
        CheckPos(text, pos);
        Grow(s, std::min<size_t>(text.size() - pos, Pos(n)));
        return s.append(text, pos, Pos(n));
    }
    static S& AppendChars(S& s, unsigned n, Ch c) { return s.append(Grow(s, n), c); }
    static S& AppendString(S& s, const S& text)
    {
        Grow(s, text.size());
        return s.append(text);
    }
    // The range is first collected into a string of its own. That gives its length for the check,
    // and growing s cannot disturb the iterators even when they point into s. One template serves
    // the four iterator classes.
    template <class H> static void AppendRange(S& s, const H& first, const H& last)
    {
        S range = Seq::Range(first, last);
        Grow(s, range.size());
        s.append(range);
    }

    // Assigning from a text needs no Grow: the old content goes, and the new one is no longer than
    // the text given.
    static S& AssignText(S& s, const Ch* text) { return s.assign(text); }
    static S& AssignTextCount(S& s, Text text, unsigned n) { return s.assign(text.data, Count(text, n)); }
    // The position belongs to the source text, not to s, which is replaced as a whole.
    static S& AssignPart(S& s, const S& text, unsigned pos, unsigned n)
    {
        CheckPos(text, pos);
        return s.assign(text, pos, Pos(n));
    }
    // Unlike the other assignments, this one makes characters from a bare number, so the number
    // must pass Many.
    static S& AssignChars(S& s, unsigned n, Ch c) { return s.assign(Many(n), c); }
    static S& AssignString(S& s, const S& text) { return s.assign(text); }

    // Inserting at the length of s appends.
    static S& InsertString(S& s, unsigned pos, const S& text)
    {
        CheckPos(s, pos);
        Grow(s, text.size());
        return s.insert(pos, text);
    }
    static S& InsertText(S& s, unsigned pos, const Ch* text)
    {
        CheckPos(s, pos);
        return s.insert(pos, text, Grow(s, std::char_traits<Ch>::length(text)));
    }
    static S& InsertTextCount(S& s, unsigned pos, Text text, unsigned n)
    {
        CheckPos(s, pos);
        return s.insert(pos, text.data, Grow(s, Count(text, n)));
    }
    // Two positions, each checked against its own string. As in AppendPart, the second check keeps
    // the subtraction below from wrapping.
    static S& InsertPart(S& s, unsigned pos, const S& text, unsigned from, unsigned n)
    {
        CheckPos(s, pos);
        CheckPos(text, from);
        Grow(s, std::min<size_t>(text.size() - from, Pos(n)));
        return s.insert(pos, text, from, Pos(n));
    }
    static S& InsertChars(S& s, unsigned pos, unsigned n, Ch c)
    {
        CheckPos(s, pos);
        return s.insert(pos, Grow(s, n), c);
    }

    // The place is an iterator, so there is no numeric position to check; only the growth is
    // checked before the sequence part inserts.
    static void InsertCharsAt(S& s, const It& where, unsigned n, const Ch& c)
    {
        Grow(s, n);
        Seq::InsertCount(s, where, n, c);
    }

    // The count is cut to what is left: npos erases to the end, and a position at the end erases
    // nothing.
    static S& Erase(S& s, unsigned pos, unsigned n)
    {
        CheckPos(s, pos);
        return s.erase(pos, Pos(n));
    }

    // Neither operand changes. The limit applies to the sum of both lengths, checked here as b
    // being added to a.
    static S Join(const S& a, const S& b)
    {
        Grow(a, b.size());
        return a + b;
    }
    static S JoinText(const S& a, const Ch* b)
    {
        Grow(a, std::char_traits<Ch>::length(b));
        return a + b;
    }
    // Measured from b, the only operand that is a string object; the sum is the same either way
    // round.
    static S TextJoin(const Ch* a, const S& b)
    {
        Grow(b, std::char_traits<Ch>::length(a));
        return a + b;
    }
    // Compares full lengths, zeros included. The two text forms below measure the text to its
    // first zero, so a string with a zero inside equals no such text.
    static bool Equal(const S& a, const S& b) { return a == b; }
    static bool EqualText(const S& a, const Ch* b) { return a == b; }
    static bool TextEqual(const Ch* a, const S& b) { return a == b; }

    // The string's own members, after the sequence part.
    static void AddMembers(ClassDecl<S>& cls)
    {
        // A repeated name is one more signature of the same script function, so a new overload
        // needs its own entry here. The concatenation operator is declared for a text on either
        // side, while the addition operator takes two strings only.
        cls.template Constructor<const Ch*>()
            .template Creator<&FromTextCount>()
            .template Creator<&FromStringPos>()
            .template Creator<&FromStringPosCount>()
            .template Creator<&Repeated>()
            .Method("erase", &Erase)
            .Method("insert", &InsertString)
            .Method("insert", &InsertText)
            .Method("insert", &InsertTextCount)
            .Method("insert", &InsertPart)
            .Method("insert", &InsertChars)
            .Method("insert", &InsertCharsAt)
            .Method("insert", &Seq::InsertOne)
            .Method("append", &AppendText)
            .Method("append", &AppendTextCount)
            .Method("append", &AppendPart)
            .Method("append", &AppendChars)
            .Method("append", &AppendRange<It>)
            .Method("append", &AppendRange<CIt>)
            .Method("append", &AppendRange<RIt>)
            .Method("append", &AppendRange<CRIt>)
            .Method("append", &AppendString)
            .Method("assign", &AssignText)
            .Method("assign", &AssignTextCount)
            .Method("assign", &AssignPart)
            .Method("assign", &AssignChars)
            .Method("assign", &Seq::template AssignRange<It>)
            .Method("assign", &Seq::template AssignRange<CIt>)
            .Method("assign", &Seq::template AssignRange<RIt>)
            .Method("assign", &Seq::template AssignRange<CRIt>)
            .Method("assign", &AssignString)
            .Method("at", &At)
            .Method("compare", &CompareText)
            .Method("compare", &CompareRangeText)
            .Method("compare", &CompareString)
            .Method("compare", &CompareRangeString)
            .Method("find", &SearchCount<Search::Find>)
            .Method("find", &SearchText<Search::Find>)
            .Method("find", &SearchString<Search::Find>)
            .Method("find_last_of", &SearchText<Search::LastOf>)
            .Method("find_last_of", &SearchString<Search::LastOf>)
            .Method("find_last_of", &SearchCount<Search::LastOf>)
            .Method("find_first_of", &SearchText<Search::FirstOf>)
            .Method("find_first_of", &SearchString<Search::FirstOf>)
            .Method("find_first_of", &SearchCount<Search::FirstOf>)
            .Method("find_last_not_of", &SearchText<Search::LastNotOf>)
            .Method("find_last_not_of", &SearchString<Search::LastNotOf>)
            .Method("find_last_not_of", &SearchCount<Search::LastNotOf>)
            .Method("find_first_not_of", &SearchText<Search::FirstNotOf>)
            .Method("find_first_not_of", &SearchString<Search::FirstNotOf>)
            .Method("find_first_not_of", &SearchCount<Search::FirstNotOf>)
            .Method("c_str", &CStr)
            .Method("rfind", &SearchText<Search::RFind>)
            .Method("rfind", &SearchString<Search::RFind>)
            .Method("rfind", &RFindChar)
            .Method("rfind", &SearchCount<Search::RFind>)
            .Method("length", &Length)
            .Method("substr", &Substr)
            .Method("capacity", &Capacity)
            .Method("max_size", &MaxSize)
            .Method("replace", &ReplaceString)
            .Method("replace", &ReplaceText)
            .Method("replace", &ReplaceTextCount)
            .Method("replace", &ReplaceChars)
            .Method("push_back", &PushBack)
            .Method("reserve", &Reserve)
            .Method("resize", &Resize)
            .Operator(Op::ToString, &CStr)
            .Operator(Op::Add, &Join)
            .Operator(Op::Eq, &Equal)
            .Operator(Op::Eq, &EqualText)
            .Operator(Op::Eq, &TextEqual)
            .Operator(Op::Concat, &Join)
            .Operator(Op::Concat, &JoinText)
            .Operator(Op::Concat, &TextJoin)
            .Constant("npos", NoPosition);
    }
};

// The C library's generator, as scripts have always seen it: one 32-bit
// state per thread, 1 until seeded.
thread_local uint32_t g_RandState = 1;

// Affects the calling thread only. A negative seed wraps, -1 becoming 4294967295, and the same
// seed repeats the same sequence.
void SeedRandom(int seed)
{
    g_RandState = static_cast<uint32_t>(seed);
}

// Results run from 0 to 32767, taken from bits 16 to 30 of the new state. Unseeded, the state goes
// from 1 to 214013 + 2531011 = 2745024, and shifting that by 16 gives 41.
int NextRandom()
{
    // The arithmetic is unsigned so that overflow wraps, which the sequence depends on; signed
    // overflow would be undefined.
    g_RandState = g_RandState * 214013u + 2531011u;
    return static_cast<int>((g_RandState >> 16) & 32767u);
}

// Reads the number a text begins with: "3.5abc" gives 3.5, and a text without a number gives 0.
double Atof(const char* text)
{
    return std::atof(text);
}

// The casts to these types pick the double version of each overloaded function; without them its
// address would be ambiguous.
typedef double (*Unary)(double);
typedef double (*Binary)(double, double);
} // namespace

void BindStd(lua::CLua& lua)
{
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("std");
    // abs is bound to fabs, so fractions survive: -2.5 gives 2.5.
    ns.AddNamespace(BindStlString<std::string>("string", &StringOps<std::string>::AddMembers))
        .AddNamespace(BindStlString<std::wstring>("wstring", &StringOps<std::wstring>::AddMembers))
        .AddFunction(Function("abs", static_cast<Unary>(&std::fabs)))
        .AddFunction(Function("acos", static_cast<Unary>(&std::acos)))
        .AddFunction(Function("asin", static_cast<Unary>(&std::asin)))
        .AddFunction(Function("atan", static_cast<Unary>(&std::atan)))
        .AddFunction(Function("atan2", static_cast<Binary>(&std::atan2)))
        .AddFunction(Function("atof", &Atof))
        .AddFunction(Function("ceil", static_cast<Unary>(&std::ceil)))
        .AddFunction(Function("cos", static_cast<Unary>(&std::cos)))
        .AddFunction(Function("sin", static_cast<Unary>(&std::sin)))
        .AddFunction(Function("tan", static_cast<Unary>(&std::tan)))
        .AddFunction(Function("cosh", static_cast<Unary>(&std::cosh)))
        .AddFunction(Function("sinh", static_cast<Unary>(&std::sinh)))
        .AddFunction(Function("tanh", static_cast<Unary>(&std::tanh)))
        .AddFunction(Function("exp", static_cast<Unary>(&std::exp)))
        .AddFunction(Function("floor", static_cast<Unary>(&std::floor)))
        .AddFunction(Function("log", static_cast<Unary>(&std::log)))
        .AddFunction(Function("log10", static_cast<Unary>(&std::log10)))
        .AddFunction(Function("pow", static_cast<Binary>(&std::pow)))
        .AddFunction(Function("rand", &NextRandom))
        .AddFunction(Function("srand", &SeedRandom))
        .AddFunction(Function("sqrt", static_cast<Unary>(&std::sqrt)));
    // Comes last, once the tree holds both string namespaces and the functions.
    lua.Declare(ns);
}
} // namespace bindings
} // namespace bw
