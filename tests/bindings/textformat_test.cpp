// The global text functions FormatString, T_ and _T, and the nine
// fixed-capacity string classes.
#include "tests/bindings/apitest.h"

using bwtest::ApiTest;

// The format is checked against the arguments before any text is made, and a bad one ends in a
// report and a nil result. The alias gives the suite its name; the fixture is the shared one.
typedef ApiTest FormatString;

TEST_F(FormatString, FillsNumbersAndTextsInOrder)
{
    // '100%%' uses up no argument, and the spare 1 is ignored. With '%05.3d' the precision makes 7
    // into '007', and because a precision switches off the zero flag, the width is filled with
    // spaces. -1 under %u is read as unsigned 32-bit. A zero given to %c ends the visible text, so
    // the 'b' after it is not seen.
    EXPECT_TRUE(Run(R"(
        local r = FormatString('%d of %d', 3, 7)
        same(__get_typeex(r), 'std.wstring owned')
        same(text(r), '3 of 7')
        same(text(FormatString('%s: %d', 'gold', 5)), 'gold: 5')
        same(text(FormatString('%d %s', 5, 'apples')), '5 apples')
        same(text(FormatString('%s and %s', 'a', std.wstring('b'))), 'a and b')
        same(text(FormatString('%5d|%-4d|', 42, 7)), '   42|7   |')
        same(text(FormatString('100%%', 1)), '100%')
        same(text(FormatString('a%cb', 0)), 'a')
        same(text(FormatString('%c%c', 72, 105)), 'Hi')
        same(text(FormatString('%x/%X', 255, 255)), 'ff/FF')
        same(text(FormatString('%o|%u', 8, -1)), '10|4294967295')
        same(text(FormatString('%05.3d', 7)), '  007')
    )"));
}

TEST_F(FormatString, LongOutputIsCutAt32767Characters)
{
    // A width of 40000 asks for more than the limit of 2^15 - 1 characters and is cut without a
    // report. A text argument ends at its first zero character.
    EXPECT_TRUE(Run(R"(
        local r = FormatString('%40000d', 1)
        same(r.size(), 32767)
        same(text(FormatString('%s', 'ab\0cd')), 'ab')
    )"));
}

TEST_F(FormatString, FormatsThatDoNotFitTheArgumentsAreRefused)
{
    // The format comes from the script: it never reaches the C library.
    struct Case
    {
        const char* call;
        const char* report;
    };
    // Conversions are counted from 1, but arguments include the format itself, so the first value
    // is argument 2. A lone % at the end counts as an unsupported conversion, not as a plain
    // character.
    const Case cases[] = {
        {"FormatString('%s', 5)", "conversion 1 of the format takes a text, argument 2 is a number"},
        {"FormatString('%d', 'x')", "conversion 1 of the format takes a number, argument 2 is a text"},
        {"FormatString('%d %d %d', 1, 2)", "the format has more conversions than arguments"},
        {"FormatString('%n', 1)", "the format has a conversion that is not"},
        {"FormatString('%f', 1)", "the format has a conversion that is not"},
        {"FormatString('50%', 1)", "the format has a conversion that is not"},
    };
    for (const Case& c : cases)
    {
        // The name appears twice because the report starts with the called function and the
        // exception text then starts with its own prefix.
        ExpectReport(std::string("r = ") + c.call + "\nsame(r, nil)",
                     std::string("FormatString: C++ exception: FormatString: ") + c.report);
    }
}

TEST_F(FormatString, MismatchListsTheOverloadsWithTheirTypeTexts)
{
    // A table can't become a text, so all six overloads drop out at their first parameter.
    EXPECT_TRUE(Run("r = FormatString({}, 1)"));
    // The whole list is compared, so adding, removing or reordering overloads changes this
    // expected text.
    EXPECT_TRUE(Reported("Can't match function to call FormatString, candidates are:\n"
                         "FormatString(const std.wstring&, int, const std.wstring&)\n"
                         "FormatString(const std.wstring&, const std.wstring&, int)\n"
                         "FormatString(const std.wstring&, int, int)\n"
                         "FormatString(const std.wstring&, const std.wstring&, const std.wstring&)\n"
                         "FormatString(const std.wstring&, int)\n"
                         "FormatString(const std.wstring&, const std.wstring&)\n"
                         "Parameters are:\n* table\n* number\nCaused by: no one can be used."));
}

TEST_F(FormatString, ConversionsBetweenNarrowAndWide)
{
    // _T gives a wide string and T_ a narrow one, whichever kind goes in. When the kind is already
    // right the result is still a new string, so appending to the copy leaves the source alone.
    // nil counts as empty text.
    EXPECT_TRUE(Run(R"(
        local w = _T('abc')
        same(__get_typeex(w), 'std.wstring owned')
        same(text(w), 'abc')
        same(__get_typeex(_T(std.string('n'))), 'std.wstring owned')
        local n = T_(std.wstring('caf\195\169'))
        same(__get_typeex(n), 'std.string owned')
        same(text(n), 'caf\195\169')
        local original = std.string('keep')
        local copy = T_(original)
        copy.append('!')
        same(text(original), 'keep')
        local wide = std.wstring('w')
        local wcopy = _T(wide)
        wcopy.append('!')
        same(text(wide), 'w')
        same(text(_T(nil)), '')
    )"));
}

typedef ApiTest FixedString;

TEST_F(FixedString, ConstructFindJoinAndCompare)
{
    // An empty text is found at the position asked for, here 3, while a start beyond the end gives
    // 4294967295 for not found. Joining makes a new object of the same class and leaves both
    // operands unchanged. Equality minds the case, and an object never equals a plain Lua text.
    EXPECT_TRUE(Run(R"(
        local e = bw.StringA24()
        assert(e.empty())
        same(e.c_str(), '')
        same(tostring(e), '')
        local s = bw.StringA88('ab_cd')
        assert(not s.empty())
        same(s.find('_', 0), 2)
        same(s.find('x', 0), 4294967295)
        same(s.find('', 3), 3)
        same(s.find('a', 99), 4294967295)
        local ab, cd = bw.StringA32('ab'), bw.StringA32('cd')
        local j = ab + cd
        same(__get_typeex(j), 'bw.StringA32 owned')
        same(tostring(j), 'abcd')
        same(tostring(ab), 'ab')
        assert(bw.StringA56('Same') == bw.StringA56('Same'))
        assert(bw.StringA56('Same') ~= bw.StringA56('same'))
        assert(bw.StringA56('Same') ~= 'Same')
        same(bw.StringW60('wide text').c_str(), 'wide text')
        same(bw.StringW28('w').find('w', 0), 0)
        same(tostring(bw.StringA24(nil)), '')
    )"));
}

TEST_F(FixedString, TextsBeyondTheCapacityAreCut)
{
    // One place of the capacity goes to the terminating zero, so 24 leaves 23 characters and 28
    // leaves 27. Joining 20 and 20 characters keeps all of the left text and the first 23 - 20 = 3
    // of the right.
    EXPECT_TRUE(Run(R"(
        local long = string.rep('x', 30)
        same(#tostring(bw.StringA24(long)), 23)
        local j = bw.StringA24(string.rep('a', 20)) + bw.StringA24(string.rep('b', 20))
        same(tostring(j), string.rep('a', 20) .. 'bbb')
        same(#tostring(bw.StringW28(string.rep('w', 40))), 27)
    )"));
}

TEST_F(FixedString, ClassesLiveUnderBwOnly)
{
    // The name is passed to assert as its message, so a failure tells which class is absent.
    EXPECT_TRUE(Run(R"(
        for _, name in ipairs({'StringA24', 'StringA32', 'StringA40', 'StringA56', 'StringA88', 'StringA120',
                               'StringW28', 'StringW60', 'StringW124'}) do
            assert(type(bw[name]) == 'table', name)
            same(bw.misc[name], nil)
        end
    )"));
}

TEST_F(FixedString, WrongKindsMatchNothing)
{
    // Both operands must be of the same class; a string of another capacity is not converted, even
    // if its text would fit.
    EXPECT_TRUE(Run("x = bw.StringA32('a') + bw.StringA40('b')"));
    EXPECT_TRUE(Reported("Can't match method to call 'bw.StringA32.__add', candidates are:\n"
                         "__add(const bw.StringA32&, const bw.StringA32&)\n"));
    EXPECT_TRUE(Run("x = bw.StringA32({})"));
    EXPECT_TRUE(Reported("Can't match constructor to create bw.StringA32"));
}
