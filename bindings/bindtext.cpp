// Text for scripts: FormatString, T_ and _T, and the fixed-capacity strings.
//
// FormatString reads the format itself: a conversion must match the kind of
// the argument it takes (%s a text; %d %i %u %x %X %o %c a number), in
// order. A format that asks for anything else is refused with a report; a
// script's format never reaches the C library.
#include "bindings/bindmisc.h"
#include "bindings/lifetimes.h"

#include "core/bwstring.h"
#include "core/textconvert.h"

#include <climits>
#include <cstdint>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

namespace bw
{
namespace bindings
{
namespace misc
{
namespace
{
using namespace raderero;

// Gives scripts formatting, conversion between narrow and wide text, and string classes of fixed
// capacity. The FormatString overloads differ only in the kinds of their arguments: each packs
// them into an array for FormatWide, which walks the format once and has Convert write each
// conversion from a specification it rebuilt. FixedString turns one character type and capacity
// into a script class. TextFunctions and AddFixedStrings are the two ways in from outside.
const size_t FormatLimit = 32767; // characters of a result
const unsigned NoPosition = 0xFFFFFFFFu;

// The text is borrowed, not copied, so it must outlive the formatting. The pointer also tells the
// two kinds apart.
struct FormatArgument
{
    const std::wstring* text; // null for a number
    int number;
};

FormatArgument Number(int value)
{
    return {nullptr, value};
}
// Stores the address of value; a temporary passed here would be gone before FormatWide reads it.
FormatArgument Text(const std::wstring& value)
{
    return {&value, 0};
}

[[noreturn]] void Refuse(const std::string& why)
{
    throw std::invalid_argument("FormatString: " + why);
}

// Digits of a width or precision, kept within the result's limit.
size_t ReadCount(const wchar_t*& p)
{
    // Capping at every digit keeps the number from overflowing: 99999 goes 9999, then 32767, and
    // stays there while further digits are still consumed.
    size_t n = 0;
    while (*p >= L'0' && *p <= L'9')
        n = std::min<size_t>(n * 10 + static_cast<size_t>(*p++ - L'0'), FormatLimit);
    return n;
}

// One conversion ("%-5d"), its argument given; appends the characters written.
template <class V> void Convert(std::wstring& out, const std::wstring& spec, size_t room, V value)
{
    // room covers width, precision and text length; the 64 extra leave space for a number's own
    // digits, sign, prefix and the closing zero.
    std::vector<wchar_t> buffer(room + 64);
    // A negative result means the conversion failed, and then nothing is appended.
    int n = std::swprintf(buffer.data(), buffer.size(), spec.c_str(), value);
    if (n > 0)
        out.append(buffer.data(), static_cast<size_t>(n));
}

// Arguments left over after the last conversion are ignored; too few are refused.
std::wstring FormatWide(const std::wstring& format, const FormatArgument* args, size_t count)
{
    std::wstring out;
    size_t next = 0;
    // The limit is tested between steps, so one conversion may overshoot it; the final resize cuts
    // the excess.
    for (const wchar_t* p = format.c_str(); *p && out.size() < FormatLimit;)
    {
        if (*p != L'%')
        {
            out += *p++;
            continue;
        }
        // "%%" writes one percent sign. A lone "%" at the end leaves p on the closing zero and is
        // refused at the kind check below.
        if (*++p == L'%')
        {
            out += *p++;
            continue;
        }
        std::wstring spec = L"%";
        // *p is tested first because wcschr also finds the closing zero, which would carry the
        // loop past the end.
        while (*p && std::wcschr(L"-+ 0#", *p))
            spec += *p++;
        // Only digits count as a width, so a "*" stays unread and is refused as an unknown kind;
        // it can never consume an argument.
        size_t room = ReadCount(p);
        if (room)
            spec += std::to_wstring(room);
        // A dot without digits means precision 0.
        if (*p == L'.')
        {
            ++p;
            size_t precision = ReadCount(p);
            spec += L"." + std::to_wstring(precision);
            room += precision;
        }
        // Length modifiers are dropped, since the argument types are fixed here and the matching
        // modifier is added below.
        while (*p == L'l' || *p == L'h')
            ++p;
        wchar_t kind = *p;
        // The zero test is needed for the same reason as in the flag loop.
        if (!kind || !std::wcschr(L"sdiuxXoc", kind))
            Refuse("the format has a conversion that is not %s, %d, %i, %u, %x, %X, %o or %c");
        ++p;
        if (next >= count)
            Refuse("the format has more conversions than arguments");
        // next now counts from 1, and the format itself is the script's first argument. A mismatch
        // in the first conversion is therefore reported as conversion 1, argument 2.
        const FormatArgument& arg = args[next++];
        bool wantsText = kind == L's';
        if (wantsText != (arg.text != nullptr))
            Refuse("conversion " + std::to_string(next) + " of the format takes " +
                   (wantsText ? "a text" : "a number") + ", argument " + std::to_string(next + 1) + " is " +
                   (arg.text ? "a text" : "a number"));
        // "ls" and "lc" ask for wide text and a wide character, where a plain "s" would mean
        // narrow text in standard swprintf. For %c the number is cut to 16 bits: 65601 becomes 65,
        // an "A".
        if (wantsText)
        {
            const wchar_t* text = arg.text->c_str();
            Convert(out, spec + L"ls", room + std::wcslen(text), text);
        }
        else if (kind == L'c')
            Convert(out, spec + L"lc", room, static_cast<wint_t>(static_cast<uint16_t>(arg.number)));
        else
            Convert(out, spec + kind, room, arg.number);
    }
    // Ends the result at its first zero character, which %c with 0 can write, or at the limit,
    // whichever comes first.
    out.resize(std::min(out.find(L'\0'), std::min(out.size(), FormatLimit)));
    return out;
}

// The parameters own the texts until the call returns, so the borrowed pointers hold. The count
// must match the array.
std::wstring FormatIntText(const std::wstring& f, int a, const std::wstring& b)
{
    FormatArgument args[] = {Number(a), Text(b)};
    return FormatWide(f, args, 2);
}
std::wstring FormatTextInt(const std::wstring& f, const std::wstring& a, int b)
{
    FormatArgument args[] = {Text(a), Number(b)};
    return FormatWide(f, args, 2);
}
std::wstring FormatIntInt(const std::wstring& f, int a, int b)
{
    FormatArgument args[] = {Number(a), Number(b)};
    return FormatWide(f, args, 2);
}
std::wstring FormatTextText(const std::wstring& f, const std::wstring& a, const std::wstring& b)
{
    FormatArgument args[] = {Text(a), Text(b)};
    return FormatWide(f, args, 2);
}
std::wstring FormatInt(const std::wstring& f, int a)
{
    FormatArgument args[] = {Number(a)};
    return FormatWide(f, args, 1);
}
std::wstring FormatText(const std::wstring& f, const std::wstring& a)
{
    FormatArgument args[] = {Text(a)};
    return FormatWide(f, args, 1);
}

// Converts up to the first zero character, because only the pointer is passed on.
std::string NarrowOfWide(const std::wstring& text)
{
    return bw::misc::WideToAnsi(text.c_str());
}
// Lets scripts apply T_ to text that is already narrow.
std::string NarrowCopy(const std::string& text)
{
    return text;
}
std::wstring WideOfText(const char* text)
{
    return bw::misc::AnsiToWide(text);
}
std::wstring WideOfNarrow(const std::string& text)
{
    return bw::misc::AnsiToWide(text.c_str());
}
std::wstring WideCopy(const std::wstring& text)
{
    return text;
}

template <class C, size_t N> struct FixedString
{
    typedef bw::String<C, N> S;

    static const C* CStr(const S& s) { return s.c_str(); }
    static bool Empty(const S& s) { return s.empty(); }
    // The search takes an int, so a start above INT_MAX, npos included, counts as not found
    // instead of turning negative.
    static unsigned Find(const S& s, const C* text, unsigned pos)
    {
        int found = pos > INT_MAX ? -1 : s.Find(text, static_cast<int>(pos));
        return found < 0 ? NoPosition : static_cast<unsigned>(found);
    }
    // What does not fit the capacity is cut.
    static S Join(const S& a, const S& b)
    {
        S joined(a);
        joined.Append(b);
        return joined;
    }
    static bool Equal(const S& a, const S& b) { return a == b; }
    static bool EqualText(const S& a, const C* text) { return a.CompareChars(text) == 0; }

    // Each capacity becomes a separate script class, and its operators take strings of that same
    // capacity.
    static ClassDecl<S> Bind(const char* name)
    {
        return Class<S>(name)
            .template Constructor<>()
            .template Constructor<const C*>()
            .Method("c_str", &CStr)
            .Method("empty", &Empty)
            .Method("find", &Find)
            .Operator(Op::ToString, &CStr)
            .Operator(Op::Add, &Join)
            .Operator(Op::Eq, &Equal)
            .Operator(Op::Eq, &EqualText);
    }
};
} // namespace

// Only builds the functions under an empty name; declaring them is left to the caller.
NamespaceDeclaration& TextFunctions()
{
    return NamespaceDeclaration::Create("")
        .AddFunction(Function("FormatString", &FormatIntText))
        .AddFunction(Function("FormatString", &FormatTextInt))
        .AddFunction(Function("FormatString", &FormatIntInt))
        .AddFunction(Function("FormatString", &FormatTextText))
        .AddFunction(Function("FormatString", &FormatInt))
        .AddFunction(Function("FormatString", &FormatText))
        .AddFunction(Function("T_", &NarrowOfWide))
        .AddFunction(Function("T_", &NarrowCopy))
        .AddFunction(Function("_T", &WideOfText))
        .AddFunction(Function("_T", &WideOfNarrow))
        .AddFunction(Function("_T", &WideCopy));
}

// The number in each script name must agree with the capacity argument beside it.
void AddFixedStrings(NamespaceDeclaration& bw)
{
    bw.AddClass(FixedString<char, 24>::Bind("StringA24"))
        .AddClass(FixedString<char, 32>::Bind("StringA32"))
        .AddClass(FixedString<char, 40>::Bind("StringA40"))
        .AddClass(FixedString<char, 56>::Bind("StringA56"))
        .AddClass(FixedString<char, 88>::Bind("StringA88"))
        .AddClass(FixedString<char, 120>::Bind("StringA120"))
        .AddClass(FixedString<wchar_t, 28>::Bind("StringW28"))
        .AddClass(FixedString<wchar_t, 60>::Bind("StringW60"))
        .AddClass(FixedString<wchar_t, 124>::Bind("StringW124"));
}
} // namespace misc
} // namespace bindings
} // namespace bw
