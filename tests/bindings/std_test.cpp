// The table std: std.string, std.wstring, their iterators and the
// mathematical functions.
#include "tests/bindings/apitest.h"

using bwtest::ApiTest;

// Each chunk sets up its own objects, calls the bound methods and checks the results in Lua with
// helpers such as same and text. A bound call that is refused writes a report and gives nil
// instead of stopping the chunk, so Run can succeed on code that fails on purpose, and Reported
// then looks for the message. The alias gives these tests their own suite name on the shared
// fixture.
typedef ApiTest StdString;

TEST_F(StdString, ConstructorsPickByScore)
{
    // The type of the first argument decides what a lone number after it means. A Lua text with 1
    // keeps one character, 'a', while a std.string with 1 starts at position 1 and gives 'bc'.
    // npos is 2^32 - 1, the largest unsigned 32-bit number.
    EXPECT_TRUE(Run(R"(
        same(text(std.string()), '')
        same(text(std.string('abc')), 'abc')
        same(text(std.string('abc', 1)), 'a')           -- text and count beat string and position
        same(text(std.string(std.string('abc'), 1)), 'bc')
        same(text(std.string(std.string('abcd'), 1, 2)), 'bc')
        same(text(std.string(3, 'x')), 'xxx')
        same(text(std.string('ab', 10)), 'ab')          -- a count beyond the text is cut to it
        same(text(std.wstring('wide')), 'wide')
        same(std.string.npos, 4294967295)
        same(std.wstring.npos, 4294967295)
    )"));
}

TEST_F(StdString, WrongCharactersMatchNoConstructor)
{
    // The character parameter takes a text of exactly one character, so 'xy' and '' both fail. The
    // assert is reached because a failed match gives nil and the chunk goes on.
    EXPECT_TRUE(Run("x = std.string(3, 'xy'); y = std.string(3, ''); assert(x == nil and y == nil)"));
    EXPECT_TRUE(Reported("Can't match constructor to create std.string, candidates are:"));
    EXPECT_TRUE(Reported("string(unsigned, char)\n"));
}

TEST_F(StdString, SearchesCountFromZeroAndGiveNpos)
{
    // In 'abcabc' the second 'abc' starts at 3. A position of -1 becomes 4294967295, so the
    // backward searches start at the end: rfind('abc', -1) gives 3. With 2 as the limit,
    // rfind('bc', 2) may not use the match at 4 and gives 1. In find('cax', 0, 2) just the first
    // two characters, 'ca', are looked for, and they are found at 2.
    EXPECT_TRUE(Run(R"(
        local s = std.string('abcabc')
        same(s.find('b', 0), 1)
        same(s.find('x', 0), std.string.npos)
        same(s.find('c', 10), std.string.npos)
        same(s.find(std.string('ca'), 0), 2)
        same(s.find('cax', 0, 2), 2)
        same(s.rfind('abc', -1), 3)
        same(s.rfind('bc', 2), 1)
        same(s.find_first_of('cb', 0), 1)
        same(s.find_last_of('ab', -1), 4)
        same(s.find_first_not_of('ab', 0), 2)
        same(s.find_last_not_of('c', -1), 4)
        same(s.find_first_of(std.string('c'), 3), 5)
        same(s.find('xx', 0, 100), std.string.npos)     -- a count beyond the text reads no further
    )"));
}

TEST_F(StdString, OneCharacterRfindIsAmbiguousOnNarrowOnly)
{
    // The call is refused although 'a' occurs in the text, and n is left nil. The same call on a
    // wide string finds 3, and a text of two characters is clear on the narrow one too, as 'ca' at
    // 2 shows.
    EXPECT_TRUE(Run("n = std.string('abca').rfind('a', 9)"));
    EXPECT_TRUE(Reported("Can't match method to call 'std.string.rfind'"));
    EXPECT_TRUE(Reported("Caused by: ambiguity."));
    EXPECT_TRUE(
        Run("same(std.wstring('abca').rfind('a', 9), 3)\nsame(std.string('abca').rfind('ca', 9), 2)"));
}

TEST_F(StdString, PositionsBeyondTheStringAreReportedAndChangeNothing)
{
    // The string has size 3. Reading a character at 3 is already too far, while substr, erase,
    // insert and compare may start at 3 and fail from 4 on. In the last case the position 3 is
    // beyond the appended 'ab', not beyond s.
    const char* cases[] = {
        "r = s.at(3)",
        "r = s.substr(4, 1)",
        "r = s.erase(4, 1)",
        "r = s.insert(4, 'x')",
        "r = s.replace(9, 1, 'x')",
        "r = s.compare(4, 1, 'x')",
        "r = std.string(s, 4)",
        "r = s.append(std.string('ab'), 3, 1)",
    };
    for (const char* c : cases)
    {
        // Every case builds s anew and checks it after the refused call, so an edit that was half
        // done before the position check would show up.
        ExpectReport(std::string("s = std.string('abc')\n") + c + "\nsame(text(s), 'abc')\nsame(r, nil)",
                     "C++ exception: invalid string position");
    }
}

// An unsigned position is the number truncated and cut to 32 bits; one with no
// 32-bit value (NaN, the infinities, beyond the range) matches no overload.
TEST_F(StdString, PositionsWithoutAnIntegerMatchNoOverload)
{
    // An empty report marks a call that must succeed. The others separate two kinds of failure: -1
    // turns into 4294967295, finds its overload and is refused by the string, whereas 2^32 has no
    // 32-bit value and is refused before any method runs.
    const struct
    {
        const char* call;
        const char* report;
    } cases[] = {
        {"r = s.at(2.9)", ""},
        {"r = s.at(-1)", "C++ exception: invalid string position"},
        {"r = s.at(2^32 - 1)", "C++ exception: invalid string position"},
        {"r = s.at(0/0)", "Can't match method to call 'std.string.at'"},
        {"r = s.at(1/0)", "Can't match method to call 'std.string.at'"},
        {"r = s.at(-1/0)", "Can't match method to call 'std.string.at'"},
        {"r = s.at(2^32)", "Can't match method to call 'std.string.at'"},
        {"r = s.at(-1e30)", "Can't match method to call 'std.string.at'"},
        {"r = s.substr(0, 0/0)", "Can't match method to call 'std.string.substr'"},
        {"r = s.erase(1e30, 1)", "Can't match method to call 'std.string.erase'"},
    };
    for (const auto& c : cases)
    {
        // r starts as nil, so a value found in it afterwards can only come from this case's call.
        const std::string code =
            std::string("s = std.string('abc'); r = nil\n") + c.call + "\nsame(text(s), 'abc')";
        if (*c.report == 0)
        {
            // 2.9 is cut to 2, and index 2 of 'abc' is 'c'.
            EXPECT_TRUE(Run(code + "\nsame(r, 'c')")) << c.call;
            continue;
        }
        ExpectReport(code + "\nsame(r, nil)", c.report);
    }
}

TEST_F(StdString, EditingMethodsReturnTheStringItself)
{
    // The steps build on each other, so a changed line alters the expected texts after it.
    // Appending 3 characters of 'a\0b' to 'xy' gives size 5, though text sees just 'xya'. On
    // 'Jello', replace(1, 4, 2, 'o') swaps the four characters 'ello' for two 'o'. A substr that
    // starts at the size, 3, is allowed and gives an empty string. The escapes reach Lua undecoded
    // because the C++ literal is raw.
    EXPECT_TRUE(Run(R"(
        local s = std.string('')
        s.append('x').append('y')
        same(text(s), 'xy')
        same(s.append('a\0b', 3).size(), 5)
        same(text(s), 'xya')                            -- c_str and tostring stop at the zero
        same(s.c_str(), 'xya')
        s.assign('hello')
        s.replace(0, 1, 'J')
        same(text(s), 'Jello')
        s.replace(1, 4, 2, 'o')
        same(text(s), 'Joo')
        s.insert(0, 2, '-').insert(2, std.string('>'))
        same(text(s), '-->Joo')
        s.erase(0, 3)
        same(text(s), 'Joo')
        same(text(s.substr(1, -1)), 'oo')
        same(text(s.substr(3, 1)), '')
        s.resize(5, ' ')
        same(text(s), 'Joo  ')
        s.push_back('!')
        same(s.length(), 6)
        same(s.compare('Joo  !'), 0)
        assert(s.compare(std.string('K')) < 0)
        same(s.at(0), 'J')
    )"));
}

TEST_F(StdString, OperatorsMakeNewStrings)
{
    // A plain text may stand on either side of the .. operator. The check of a after the additions
    // shows that the operands stay as they were.
    EXPECT_TRUE(Run(R"(
        local a = std.string('a')
        same(text(a .. 'b'), 'ab')
        same(text('z' .. a), 'za')
        same(text(a + std.string('b')), 'ab')
        same(text(a), 'a')
        assert(a == std.string('a'))
        assert(a ~= 'a')                                 -- Lua compares an object and a string as unequal
        same(text(std.wstring('w') .. 'x'), 'wx')
    )"));
    // Lua itself would join a text and a number, but the bound operator does not turn the number
    // into text.
    EXPECT_TRUE(Run("x = std.string('a') .. 1"));
    EXPECT_TRUE(Reported("Can't match method to call 'std.string.__concat'"));
}

TEST_F(StdString, NilTextIsEmptyAndAtEndIsReported)
{
    // Faults of the old binding: a nil text crashed, at(size) ended the process.
    EXPECT_TRUE(Run("s = std.string(nil)\nsame(text(s), '')\ns.append(nil)\nsame(s.size(), 0)\nc = s.at(0)"));
    // Position 0 equals the size of the empty string, so it designates no character.
    EXPECT_TRUE(Reported("at: C++ exception: invalid string position"));
}

TEST_F(StdString, HugeCountsAreRefusedBeforeAllocating)
{
    // A count of -1 arrives as 4294967295. The cases go through each way of giving a count:
    // constructor, append, assign, insert by position and by iterator, replace, resize and
    // reserve.
    const char* cases[] = {
        "r = std.string(-1, 'x')",
        "r = s.append(4294967295, 'x')",
        "r = s.assign(2000000, 'x')",
        "r = s.insert(0, 2000000, 'x')",
        "r = s.replace(0, 1, -1, 'x')",
        "s.resize(-1, 'x')",
        "s.reserve(-1)",
        "s.insert(s.begin(), -1, 'x')",
    };
    for (const char* c : cases)
    {
        ExpectReport(std::string("s = std.string('abc')\n") + c + "\nsame(text(s), 'abc')",
                     "C++ exception: string too long");
    }
    // An ordinary count must still pass: 3 + 1000 = 1003.
    EXPECT_TRUE(Run("same(std.string(3, 'x').append(1000, 'y').size(), 1003)"));
    // A string that doubles itself stops at the limit, still a Lua string.
    ExpectReport("local s = std.string('ab')\n"
                 "for i = 1, 40 do local t = s + s; if not t then break end; s = t end\n"
                 "assert(s.size() >= 2 ^ 16 and #s.c_str() == s.size())",
                 "C++ exception: string too long");
    // Here the string grows in place, so a refused append leaves s as it was and the remaining
    // rounds are refused as well. Starting from 2 characters, 40 doublings would go far beyond any
    // 32-bit size, so the limit must be met within the loop. The wide string is only required to
    // reach half the length asked of the narrow one.
    ExpectReport("local s = std.wstring('ab')\n"
                 "for i = 1, 40 do s.append(s) end\n"
                 "assert(s.size() >= 2 ^ 15 and #s.c_str() == s.size())",
                 "C++ exception: string too long");
}

TEST_F(StdString, SwapCapacityAndSizes)
{
    // Swapping a string with itself must keep its text. The sizes are exact values seen by
    // scripts: the narrow maximum is npos - 1, and the wide one is 2^31 - 2.
    EXPECT_TRUE(Run(R"(
        local a, b = std.string('one'), std.string('two!')
        a.swap(a)
        same(text(a), 'one')
        a.swap(b)
        same(text(a), 'two!')
        same(text(b), 'one')
        same(std.string().capacity(), 15)
        same(std.string().max_size(), 4294967294)
        same(std.wstring().max_size(), 2147483646)
        assert(std.string().empty())
    )"));
}

typedef ApiTest StdIterator;

TEST_F(StdIterator, WalkReadWriteAndCompare)
{
    // inc moves the iterator itself and returns nothing, while + and - give a new one. Offsets are
    // cut to whole numbers and true counts as 1, so 1.9 and true both reach 'b'. The name _end is
    // needed because end is a Lua keyword. Writing through it, which stands on index 1, changes
    // the string itself to 'aXc'.
    EXPECT_TRUE(Run(R"(
        local s = std.string('abc')
        local it = s.begin()
        same(it.value, 'a')
        same(it.inc(), nil)
        same(it.value, 'b')
        same((s.begin() + 2).value, 'c')
        same((s.begin() + 1.9).value, 'b')
        same((s.begin() + true).value, 'b')
        same((s._end() - 1).value, 'c')
        assert(s.begin() == s.begin())
        assert(s.begin() < s._end())
        assert(s.begin() <= s.begin())
        local r = s.rbegin()
        same(r.value, 'c')
        r.inc()
        same(r.value, 'b')
        assert(s.rbegin() < s.rend())
        it.value = 'X'
        same(text(s), 'aXc')
        local empty = std.string('')
        assert(empty.begin() == empty._end())
    )"));
}

TEST_F(StdIterator, WideCharactersCrossAsText)
{
    // '\195\169' is the UTF-8 form of one character, so five bytes of Lua text become a wide
    // string of size 4. Reading that character back gives both bytes again.
    EXPECT_TRUE(Run(R"(
        local w = std.wstring('caf\195\169')
        same(w.size(), 4)
        local last = w.rbegin()
        same(last.value, '\195\169')
        w.begin().value = 'C'
        w.push_back('!')
        same(text(w), 'Caf\195\169!')
        same(w.at(3), '\195\169')
        same(text(FormatString('%s', w)), 'Caf\195\169!')
    )"));
}

TEST_F(StdIterator, RangesInsertAppendAndErase)
{
    // Reverse iterators hand over 'ab' as 'ba', which lands before the 'x' and gives 'bax'. After
    // an erase or insert the script should go on with the returned iterator: it stands on the
    // element after the erased one, or on the inserted one.
    EXPECT_TRUE(Run(R"(
        local x, ab = std.string('x'), std.string('ab')
        x.insert(x.begin(), ab.rbegin(), ab.rend())
        same(text(x), 'bax')
        x.append(ab.begin(), ab._end())
        same(text(x), 'baxab')
        local e = std.string('abc')
        local after = e.erase(e.begin())
        same(text(e), 'bc')
        same(after.value, 'b')
        local w = std.string('ac')
        same(w.insert(w.begin() + 1, 'b').value, 'b')
        same(text(w), 'abc')
        w.assign(ab.rbegin(), ab.rend())
        same(text(w), 'ba')
    )"));
}

TEST_F(StdIterator, MisuseIsReported)
{
    struct Case
    {
        const char* code;
        const char* report;
    };
    // An element takes a text of one character, so neither 'xy' nor 7 can be assigned. The offset
    // must stand to the right of the iterator: it + 1 works, 1 + it matches nothing. The end may
    // be held and compared, but neither read nor passed.
    const Case cases[] = {
        {"s = std.string('ab'); it = s.begin(); it.value = 'xy'",
         "FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.\nParameters "
         "are:\n* string"},
        {"s = std.string('ab'); s.rbegin().value = 7", "can't convert params to call setter"},
        {"s = std.string('ab'); it = s.begin(); x = 1 + it", "Can't match method to call"},
        {"s = std.string('ab'); x = s._end().value", "an iterator at the end designates no element"},
        {"s = std.string('ab'); x = s._end() + 1", "the iterator would leave its container"},
    };
    for (const Case& c : cases)
    {
        ExpectReport(c.code, c.report);
    }
    // A valid write still goes through after the refused ones.
    EXPECT_TRUE(Run("s = std.string('ab'); s.begin().value = 'z'; same(text(s), 'zb')"));
}

TEST_F(StdIterator, ConstStringsGiveConstIteratorsWithoutSetter)
{
    // The state's name is a const reference to the engine's string.
    EXPECT_TRUE(Run(R"(
        local id = bw.lua.CLua.GetLua('main').GetId()
        same(text(id), 'main')
        local it = id.begin()
        same(__get_typeex(it), 'std.string.const_iterator owned')
        same(it.value, 'm')
        same(__get_typeex(id.rbegin()), 'std.string.const_reverse_iterator owned')
        it.value = 'x'
        same(text(id), 'main')
        id.append('x')
        same(text(id), 'main')
    )"));
    // The assignment through the const iterator is reported and skipped, which is why the chunk
    // finds 'main' unchanged and runs on.
    EXPECT_TRUE(Reported("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available."));
    // The report adds const to the method name when the object is const, since only const
    // overloads are candidates then.
    EXPECT_TRUE(Reported("Can't match method to call 'std.string.append const'"));
}

typedef ApiTest StdMath;

TEST_F(StdMath, FunctionsOfTheCLibrary)
{
    // floor goes down, not towards zero, so -0.5 gives -1. atof reads the longest leading number
    // and gives 0 when there is none or the text is nil. The last check relies on NaN being
    // unequal to itself.
    EXPECT_TRUE(Run(R"(
        same(std.abs(-2.5), 2.5)
        same(std.floor(-0.5), -1)
        same(std.floor(true), 1)
        same(std.ceil(1.2), 2)
        same(std.pow(2, 10), 1024)
        near(std.atan2(1, 0), math.pi / 2)
        same(std.atof('3.5abc'), 3.5)
        same(std.atof('abc'), 0)
        same(std.atof('1.5e2'), 150)
        same(std.atof(nil), 0)
        same(std.sqrt(true), 1)
        near(std.cos(0), 1)
        near(std.log10(1000), 3)
        assert(std.sqrt(-1) ~= std.sqrt(-1))            -- NaN
    )"));
    // Lua arithmetic would accept '4' as a number, but the binding does not convert it.
    EXPECT_TRUE(Run("x = std.sqrt('4')"));
    EXPECT_TRUE(Reported("Can't match function to call std.sqrt, candidates are:\nstd.sqrt(double)\n"));
}

TEST_F(StdMath, RandFollowsTheCLibrarySequence)
{
    // The first three values after seed 1 are pinned, so a generator with another sequence fails
    // even if it repeats itself properly. The seed 3.9 is cut to 3, hence the equal first numbers.
    EXPECT_TRUE(Run(R"(
        std.srand(1)
        same(std.rand(), 41)
        same(std.rand(), 18467)
        same(std.rand(), 6334)
        std.srand(3.9)
        local a = std.rand()
        std.srand(3)
        same(std.rand(), a)
    )"));
}
