// Free functions: overload choice, the mismatch listings and the conversions
// every parameter inherits.
#include "tests/script/scripttest.h"

#include "script/entryslots.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

using namespace raderero;
using scripttest::RecordingHost;

namespace
{
// Remember copies its argument here so that a test can look at the text after the call. It
// outlives the fixture, so its value carries over between tests.
std::string g_Last;

// The By... functions ignore their arguments and return a word for their parameter list, so the
// result in the script tells which overload was called.
const char* ByInt(int)
{
    return "int";
}
const char* ByFloat(float)
{
    return "float";
}
const char* ByBool(bool)
{
    return "bool";
}
const char* ByText(const char*)
{
    return "text";
}
const char* ByTwo(int, int)
{
    return "two";
}
int Int(int x)
{
    return x;
}
double Unsigned(unsigned x)
{
    return x;
}
int Short(short x)
{
    return x;
}
double UnsignedShort(unsigned short x)
{
    return x;
}
// A double holds whole numbers exactly up to 2^53 and may round larger ones, so the 64-bit cases
// use values that a double can represent.
double Int64(long long x)
{
    return static_cast<double>(x);
}
float Float(float x)
{
    return x;
}
bool Bool(bool x)
{
    return x;
}
std::string Char(char c)
{
    return std::string(1, c);
}
// Building a std::string from a null pointer is undefined behaviour, so this function relies on
// the binding to pass an empty text for nil. WideUnits and Remember rely on it in the same way.
size_t TextLength(const char* text)
{
    return std::string(text).size();
}
std::string Echo(const std::string& text)
{
    return "[" + text + "]";
}
// The appended character lies outside ASCII and takes two bytes in UTF-8, c3 a9, so the result
// shows whether the way back to Lua encodes the text.
std::wstring Widen(const std::wstring& text)
{
    return text + L"\u00e9";
}
size_t WideUnits(const wchar_t* text)
{
    return std::wstring(text).size();
}
int OptionalLength(const std::wstring* text)
{
    return text ? static_cast<int>(text->size()) : -1;
}
const char* NullText()
{
    return nullptr;
}
void Throws()
{
    throw std::out_of_range("index 7 out of range");
}
void Remember(const char* text)
{
    g_Last = text;
}
typedef bw::String<char, 8> ShortName;
std::string Stored(const ShortName& name)
{
    return std::string(name.c_str()) + "|" + std::to_string(name.Length());
}
bw::String<wchar_t, 4> WideName()
{
    return bw::String<wchar_t, 4>(L"ab\u00e9");
}

enum Colour
{
    Red = 1,
    Green = 2
};
} // namespace
// A specialization has to stand in a namespace that encloses the template, which is why the
// anonymous namespace is closed around it. It must also come before the first use that would
// instantiate EnumValues<Colour>.
template <> struct raderero::EnumValues<Colour> : raderero::EnumList<Red, Green>
{
};
namespace
{
// The factor ten keeps the result apart from the enumerator: Red is 1 and gives 10, so a 10 shows
// that the function ran.
int ColourValue(Colour c)
{
    return static_cast<int>(c) * 10;
}

class CallTest : public ::testing::Test
{
protected:
    // GoogleTest calls this before each test, on a new fixture with a new host. Adding a name
    // again gives it another overload, and the order of the AddFunction calls is the order in
    // which the mismatch listings show the candidates.
    void SetUp() override
    {
        Registration scope(host);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("t");
        ns.AddFunction(Function("IntOrFloat", &ByInt))
            .AddFunction(Function("IntOrFloat", &ByFloat))
            .AddFunction(Function("IntOrBool", &ByInt))
            .AddFunction(Function("IntOrBool", &ByBool))
            .AddFunction(Function("Pick", &ByInt))
            .AddFunction(Function("Pick", &ByText))
            .AddFunction(Function("Pick", &ByTwo))
            .AddFunction(Function("Int", &Int))
            .AddFunction(Function("Unsigned", &Unsigned))
            .AddFunction(Function("Short", &Short))
            .AddFunction(Function("UnsignedShort", &UnsignedShort))
            .AddFunction(Function("Int64", &Int64))
            .AddFunction(Function("Float", &Float))
            .AddFunction(Function("Bool", &Bool))
            .AddFunction(Function("Char", &Char))
            .AddFunction(Function("TextLength", &TextLength))
            .AddFunction(Function("Echo", &Echo))
            .AddFunction(Function("Widen", &Widen))
            .AddFunction(Function("WideUnits", &WideUnits))
            .AddFunction(Function("NullText", &NullText))
            .AddFunction(Function("OptionalLength", &OptionalLength))
            .AddFunction(Function("Throws", &Throws))
            .AddFunction(Function("Remember", &Remember))
            .AddFunction(Function("Colour", &ColourValue))
            .AddFunction(Function("Stored", &Stored))
            .AddFunction(Function("WideName", &WideName))
            .AddConstant(Constant("Red", Red))
            .AddConstant(Constant("Name", "engine"))
            .AddConstant(Constant("Ratio", 0.5));
        host.Declare(ns);
    }

    RecordingHost host;
};
} // namespace

// The number 3 would also convert to a bool, but int scores better. nil fits the text overload and
// not the integer one, and two arguments leave ByTwo as the sole candidate of that count.
TEST_F(CallTest, OverloadsPickTheBestScore)
{
    EXPECT_EQ("bool", host.Eval("t.IntOrBool(true)"));
    EXPECT_EQ("int", host.Eval("t.IntOrBool(3)"));
    EXPECT_EQ("int", host.Eval("t.Pick(3)"));
    EXPECT_EQ("text", host.Eval("t.Pick('x')"));
    EXPECT_EQ("text", host.Eval("t.Pick(nil)"));
    EXPECT_EQ("two", host.Eval("t.Pick(1, 2)"));
    EXPECT_TRUE(host.errors.empty());
}

// The number 1 fits int and float equally well. Neither is called, the result is nil, and the
// listing ends with "ambiguity" instead of "no one can be used".
TEST_F(CallTest, EqualScoresAreAnAmbiguity)
{
    EXPECT_EQ("nil", host.Eval("t.IntOrFloat(1)"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("Can't match function to call t.IntOrFloat, candidates are:\n"
              "t.IntOrFloat(int)\n"
              "t.IntOrFloat(float)\n"
              "Parameters are:\n"
              "* number\n"
              "Caused by: ambiguity.\n",
              host.errors[0]);
}

TEST_F(CallTest, EnumerationsAreNamedWithTheirKeyword)
{
    EXPECT_EQ("nil", host.Eval("t.Colour('red')"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("Can't match function to call t.Colour, candidates are:\n"
              "t.Colour(enum (anonymous namespace)::Colour)\n"
              "Parameters are:\n"
              "* string\n"
              "Caused by: no one can be used.\n",
              host.errors[0]);
}

// No overload takes four arguments, so the count alone rules out all three. The listing still
// gives the type of each argument, in call order.
TEST_F(CallTest, MismatchListsEveryCandidateAndTheArguments)
{
    // The call returns nothing and the script goes on.
    EXPECT_EQ("", host.Run("r = t.Pick({}, true, nil, 'x'); after = 1"));
    EXPECT_EQ("1", host.Eval("after"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("Can't match function to call t.Pick, candidates are:\n"
              "t.Pick(int)\n"
              "t.Pick(const char*)\n"
              "t.Pick(int, int)\n"
              "Parameters are:\n"
              "* table\n"
              "* boolean\n"
              "* lua type: nil\n"
              "* string\n"
              "Caused by: no one can be used.\n",
              host.errors[0]);
}

// Pick(int, int) is the only overload of two arguments: arguments that do
// not fit it are reported with every candidate, and the script goes on.
TEST_F(CallTest, TheOnlyOverloadOfACountReportsArgumentsThatDoNotFitIt)
{
    struct Case
    {
        const char* arguments;
        const char* described;
    };
    const Case cases[] = {
        {"{}, 2", "* table\n* number\n"},
        {"'x', 2", "* string\n* number\n"},
        {"1, nil", "* number\n* lua type: nil\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        host.errors.clear();
        EXPECT_EQ("", host.Run(std::string("r = t.Pick(") + c.arguments + "); after = 2"));
        EXPECT_EQ("2", host.Eval("after"));
        EXPECT_EQ("nil", host.Eval("r"));
        ASSERT_EQ(1u, host.errors.size());
        EXPECT_EQ(std::string("Can't match function to call t.Pick, candidates are:\n"
                              "t.Pick(int)\n"
                              "t.Pick(const char*)\n"
                              "t.Pick(int, int)\n"
                              "Parameters are:\n") +
                      c.described + "Caused by: no one can be used.\n",
                  host.errors[0]);
        // Without this, the value left by one case would satisfy the next case's check even if its
        // script had stopped at the call.
        host.Run("after = nil");
    }
}

// The fraction goes first, then the low bits are kept. 40000 as a short is 40000 - 65536 = -25536,
// 70000 as an unsigned short is 70000 - 65536 = 4464, and 1e6 is 15 * 65536 + 16960, which leaves
// 16960. A bool follows the truncated number, so 0.5 is false and -1.5 is true.
TEST_F(CallTest, NumbersBecomeIntegersTruncatedAndCutToTheirWidth)
{
    struct Case
    {
        const char* call;
        const char* result;
    } cases[] = {
        {"t.Int(2.9)", "2"},
        {"t.Int(-2.9)", "-2"},
        {"t.Int(true)", "1"},
        {"t.Int(2147483647.9)", "2147483647"},
        {"t.Int(-2147483648.9)", "-2147483648"},
        {"t.Int(2^31)", "-2147483648"},   // the 32 bits are kept
        {"t.Int(4294967295)", "-1"},      // likewise
        {"t.Unsigned(-1)", "4294967295"}, // likewise
        {"t.Unsigned(-2^31)", "2147483648"},
        {"t.Unsigned(4294967295.5)", "4294967295"},
        {"t.Short(40000)", "-25536"},
        {"t.Short(1e6)", "16960"}, // the low 16 bits of the 32-bit value
        {"t.Short(-2^31)", "0"},
        {"t.UnsignedShort(-1)", "65535"},
        {"t.UnsignedShort(70000)", "4464"},
        {"t.Int64(-1e18)", "-1e+18"},
        {"t.Int64(2^63)", "-9.2233720368548e+18"},
        {"t.Int64(2^64 - 2048)", "-2048"},
        {"t.Float(1e300)", "inf"},
        {"t.Bool(0.5)", "false"},
        {"t.Bool(-1.5)", "true"},
        {"t.Bool(0/0)", "false"},
        {"t.Colour(t.Red)", "10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, host.Eval(c.call)) << c.call;
    EXPECT_TRUE(host.errors.empty());
}

// NaN, the infinities and numbers beyond the range have no integer: the call
// reports the mismatch and returns nothing.
TEST_F(CallTest, NumbersWithoutAnIntegerMatchNoIntegerParameter)
{
    // Some limits sit right beside values that the test above accepts. A 32-bit target takes -2^31
    // up to 2^32 - 1 after truncation, so -2^31 - 1 and 2^32 are refused. The 16-bit types go
    // through the same 32-bit step: 2^32 is refused for a short although 1e6 is cut to fit.
    struct Case
    {
        const char* function;
        const char* type;
        const char* argument;
    } cases[] = {
        {"Int", "int", "1e20"},
        {"Int", "int", "-1e20"},
        {"Int", "int", "0/0"},
        {"Int", "int", "1/0"},
        {"Int", "int", "-1/0"},
        {"Int", "int", "2^32"},
        {"Int", "int", "-2^31 - 1"},
        {"Unsigned", "unsigned", "-1e10"},
        {"Unsigned", "unsigned", "1e10"},
        {"Unsigned", "unsigned", "0/0"},
        {"Short", "short", "2^32"},
        {"UnsignedShort", "unsigned short", "0/0"},
        {"Int64", "long long", "-1e30"},
        {"Int64", "long long", "2^64"},
        {"Int64", "long long", "1/0"},
        {"Colour", "enum (anonymous namespace)::Colour", "0/0"},
    };
    for (const Case& c : cases)
    {
        host.errors.clear();
        const std::string call = std::string("t.") + c.function + "(" + c.argument + ")";
        EXPECT_EQ("nil", host.Eval(call)) << call;
        ASSERT_EQ(1u, host.errors.size()) << call;
        EXPECT_EQ(std::string("Can't match function to call t.") + c.function + ", candidates are:\n" + "t." +
                      c.function + "(" + c.type +
                      ")\nParameters are:\n* number\nCaused by: no one can be used.\n",
                  host.errors[0])
            << call;
    }
    // Of an int and a float overload, such a number can only be the float.
    host.errors.clear();
    // t.IntOrFloat(1) is ambiguous, but 1e30 and NaN drop the int overload from the choice, and
    // the float one is left without a rival.
    EXPECT_EQ("float", host.Eval("t.IntOrFloat(1e30)"));
    EXPECT_EQ("float", host.Eval("t.IntOrFloat(0/0)"));
    EXPECT_TRUE(host.errors.empty());
}

// nil arrives as an empty text, which gives a length of 0 and "[]" from Echo. The other way round,
// a null text returned from C++ becomes nil and not an empty string.
TEST_F(CallTest, TextsNeverArriveAsNull)
{
    EXPECT_EQ("0", host.Eval("t.TextLength(nil)"));
    EXPECT_EQ("3", host.Eval("t.TextLength('abc')"));
    EXPECT_EQ("[]", host.Eval("t.Echo(nil)"));
    // Echo takes a std::string, so the zero byte does not end the text. The gsub turns that byte
    // into a visible backslash and 0, which can be compared as an ordinary C string.
    EXPECT_EQ("[a\\0b]", host.Eval("string.gsub(t.Echo('a\\0b'), '%z', '\\\\0')"));
    EXPECT_EQ("0", host.Eval("t.WideUnits(nil)"));
    // UTF-8 in, UTF-16 units inside, UTF-8 out.
    EXPECT_EQ("2", host.Eval("t.WideUnits('\\240\\159\\152\\128')"));
    EXPECT_EQ("caf\xc3\xa9", host.Eval("t.Widen('caf')"));
    EXPECT_EQ("nil", host.Eval("t.NullText()"));
    EXPECT_EQ("", host.Run("t.Remember(nil)"));
    EXPECT_EQ("", g_Last);
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(CallTest, APointerToATextIsNullOnlyForNil)
{
    EXPECT_EQ("-1", host.Eval("t.OptionalLength(nil)"));
    EXPECT_EQ("0", host.Eval("t.OptionalLength('')"));
    // Two characters of two bytes each: the length counts wide characters after the conversion,
    // not the four bytes.
    EXPECT_EQ("2", host.Eval("t.OptionalLength('\\195\\169\\195\\169')"));
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ("nil", host.Eval("t.OptionalLength(3)"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("Can't match function to call t.OptionalLength, candidates are:\n"
              "t.OptionalLength(const std::wstring*)\n"
              "Parameters are:\n* number\nCaused by: no one can be used.\n",
              host.errors[0]);
}

// Text beyond the capacity is cut without an error. Eight units hold seven characters and the
// terminator, so seven of the sixteen letters are kept.
TEST_F(CallTest, FixedCapacityStringsTakeWhatFits)
{
    EXPECT_EQ("abcdefg|7", host.Eval("t.Stored('abcdefghijklmnop')"));
    EXPECT_EQ("|0", host.Eval("t.Stored(nil)"));
    EXPECT_EQ("ab\xc3\xa9", host.Eval("t.WideName()"));
    EXPECT_TRUE(host.errors.empty());
}

// The string must have exactly one byte: 'ab' is refused rather than cut, and the number 65 is not
// taken as a character code.
TEST_F(CallTest, CharacterIsAOneByteString)
{
    EXPECT_EQ("a", host.Eval("t.Char('a')"));
    EXPECT_EQ("nil", host.Eval("t.Char('ab')"));
    EXPECT_EQ("nil", host.Eval("t.Char(65)"));
    ASSERT_EQ(2u, host.errors.size());
    EXPECT_NE(std::string::npos, host.errors[0].find("t.Char(char)"));
}

TEST_F(CallTest, NamespaceConstantsArePlainValues)
{
    EXPECT_EQ("1", host.Eval("t.Red"));
    EXPECT_EQ("engine", host.Eval("t.Name"));
    EXPECT_EQ("0.5", host.Eval("t.Ratio"));
}

// The binding catches the exception, records its text after the function's name and lets the
// script go on, so the next statement still sets its global.
TEST_F(CallTest, ExceptionsAreReportedAndNeverCrossLua)
{
    EXPECT_EQ("", host.Run("t.Throws(); after = 2"));
    EXPECT_EQ("2", host.Eval("after"));
    ASSERT_EQ(1u, host.errors.size());
    EXPECT_EQ("t.Throws: C++ exception: index 7 out of range\n", host.errors[0]);
}

TEST_F(CallTest, AFunctionReadBeforeItGainsAnOverloadCallsEveryOverload)
{
    // Each call declares the namespace t again with one function called Late. The parameter is
    // auto because &ByInt and &ByText have different types.
    auto declare = [this](auto function)
    {
        Registration scope(host);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("t");
        ns.AddFunction(Function("Late", function));
        host.Declare(ns);
    };
    declare(&ByInt);
    EXPECT_EQ("", host.Run("early = t.Late"));
    EXPECT_EQ("int", host.Eval("early(1)"));
    // The second declaration adds to the name instead of replacing it. The value in early was read
    // before that and reaches ByText too, so a kept function must not be tied to the overloads
    // known when it was read.
    declare(&ByText);
    EXPECT_EQ("text", host.Eval("early('x')"));
    EXPECT_EQ("int", host.Eval("early(1)"));
    EXPECT_EQ("text", host.Eval("t.Late('x')"));
    EXPECT_TRUE(host.errors.empty());
}

// A name's C function finds its overloads in an entry slot of its own while
// the shared pool lasts. A host that declares more names than the pool holds
// calls them all the same, and a host gives its slots back when it goes.
TEST(EntrySlotTest, NamesBeyondThePoolAreCalledAndAHostGivesItsSlotsBack)
{
    // The slots are shared beyond a single host, so the test compares with this starting count
    // instead of assuming zero.
    const size_t before = i::EntrySlotsInUse();
    {
        RecordingHost host;
        // The F names outnumber the free slots by two. With 10 slots free there would be 12 F
        // names, and Pair, one name with two overloads, brings the names without a slot to three.
        const size_t names = i::EntrySlotCount - before + 2;
        {
            Registration scope(host);
            NamespaceDeclaration& ns = NamespaceDeclaration::Create("t");
            for (size_t k = 0; k < names; ++k)
                ns.AddFunction(Function(("F" + std::to_string(k)).c_str(), &Int));
            ns.AddFunction(Function("Pair", &ByInt)).AddFunction(Function("Pair", &ByText));
            host.Declare(ns);
        }
        EXPECT_EQ(i::EntrySlotCount, i::EntrySlotsInUse());
        const std::string last = "t.F" + std::to_string(names - 1);
        EXPECT_EQ("3", host.Eval("t.F0(3)"));
        EXPECT_EQ("4", host.Eval(last + "(4)"));
        EXPECT_EQ("int", host.Eval("t.Pair(1)"));
        EXPECT_EQ("text", host.Eval("t.Pair('x')"));
        // A name beyond the pool that gains an overload after a script kept it.
        EXPECT_EQ("", host.Run("early = " + last));
        {
            Registration scope(host);
            NamespaceDeclaration& ns = NamespaceDeclaration::Create("t");
            ns.AddFunction(Function(("F" + std::to_string(names - 1)).c_str(), &ByText));
            host.Declare(ns);
        }
        EXPECT_EQ("5", host.Eval("early(5)"));
        EXPECT_EQ("text", host.Eval("early('x')"));
        EXPECT_TRUE(host.errors.empty());
    }
    // The host was destroyed at the end of the block. The host declared next then takes one slot
    // for its one name, which shows that returned slots can be used again.
    EXPECT_EQ(before, i::EntrySlotsInUse());

    RecordingHost next;
    {
        Registration scope(next);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("t");
        ns.AddFunction(Function("Twice", &Int));
        next.Declare(ns);
    }
    EXPECT_EQ(before + 1, i::EntrySlotsInUse());
    EXPECT_EQ("7", next.Eval("t.Twice(7)"));
}
