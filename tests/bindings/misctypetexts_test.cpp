// The parameter type texts of the misc classes in mismatch reports, and how
// their arguments convert.
#include "tests/bindings/apitest.h"

using bwtest::ApiTest;

typedef ApiTest MiscTypeTexts;

TEST_F(MiscTypeTexts, MismatchReportsNameTheParameterTypes)
{
    struct Case
    {
        const char* call;
        // Starts and ends with a line break, so that the signature has to fill its line and can't
        // match as part of a longer one.
        const char* candidate;
    };
    // Each call has a wrong argument type or count, so no overload fits and the report lists the
    // candidates. Where there are several, the text also fixes their order, as with the two forms
    // of Write. A const method shows a const after its parameters.
    const Case cases[] = {
        {"bw.misc.Location().IsContains(1)", "\nIsContains(const bw.misc.FloatVector&) const\n"},
        {"bw.misc.Poly4().IsIntersects(1)", "\nIsIntersects(const bw.misc.Poly4&) const\n"},
        {"x = bw.StringW60('a') + 1", "\n__add(const bw.StringW60&, const bw.StringW60&)\n"},
        {"bw.misc.anim.CClipViewObject().SetClip({})", "\nSetClip(const bw.StringA88&)\n"},
        {"x = bw.misc.CXmlElement(1, 'x')", "\nCXmlElement(bw.misc.CXmlElement&, const char*)\n"
                                            "CXmlElement(bw.misc.CXmlWriter&, const char*)\n"},
        {"bw.misc.MessageBoxW({}, 2)", "\nbw.misc.MessageBoxW(const std.wstring&, unsigned)\n"},
        {"bw.misc.ReadWindowsClipboardAsText(1)", "\nbw.misc.ReadWindowsClipboardAsText(std.wstring&)\n"},
        {"bw.misc.CFileWatcher({}, 1)", "\nCFileWatcher(bool, unsigned)\n"},
        {"bw.misc.CXmlWriter().Write({}, 1)", "\nWrite(const char*, int)\nWrite(const wchar_t*)\n"},
        {"bw.misc.ShortRect(1, 2)", "\nShortRect(short, short, short, short)\n"},
        {"bw.misc.Location(1, 2, 3)",
         "\nLocation(const bw.misc.FloatVector&, const bw.misc.Poly4&, float)\n"},
        {"bw.misc.anim.CImageObject().SetTime('x', true)", "\nSetTime(int, bool)\n"},
        {"bw.misc.anim.CClip().Load({})", "\nLoad(const bw.StringA88&, bool)\nLoad(const bw.StringA88&)\n"},
    };
    for (const Case& c : cases)
    {
        ExpectReport(c.call, c.candidate);
    }
}

TEST_F(MiscTypeTexts, ConstObjectsOnlyTakeConstMethods)
{
    // The size of a clip is a const reference: its X reads, but does not write.
    EXPECT_TRUE(Run("c = bw.misc.anim.CClip()\ns = c.GetSize()\ns.X = 5\nsame(s.X, 0)\nsame(s.ModSqr(), 0)"));
    EXPECT_TRUE(Reported("MetaOperatorNewIndex"));
}

TEST_F(MiscTypeTexts, BooleanParametersTruncateNumbers)
{
    bwtest::TempDir dir;
    const std::string half = dir.File("half.xml"), minus = dir.File("minus.xml");
    // A number is cut to an integer before it is tested: 0.5 becomes 0 and so false, although Lua
    // itself counts it as true, while -1 stays nonzero and turns the XML declaration on.
    EXPECT_TRUE(Run("bw.misc.CXmlWriter(0.5).SaveToFile('" + half +
                    "')\nbw.misc.CXmlWriter(-1).SaveToFile('" + minus + "')"));
    EXPECT_EQ("", bwtest::ReadFile(half));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", bwtest::ReadFile(minus));
}

TEST_F(MiscTypeTexts, LuaStringsStandForFixedStringParameters)
{
    // SetClip takes a bw.StringA88, yet a plain Lua string is accepted and converted. What
    // GetClipId returns is marked owned, so it belongs to the script.
    EXPECT_TRUE(
        Run("v = bw.misc.anim.CClipViewObject()\nv.SetClip('named')\nsame(v.GetClipId().c_str(), 'named')\n"
            "same(__get_typeex(v.GetClipId()), 'bw.StringA88 owned')"));
}
