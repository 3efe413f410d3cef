// Where the misc registration puts its names.
#include "tests/bindings/apitest.h"

using bwtest::ApiTest;

typedef ApiTest MiscRegistration;

TEST_F(MiscRegistration, NamesLandInTheirTables)
{
    // The name is also the assert message, so a failure tells which one is absent. The nil checks
    // guard the scope: a function meant for bw.misc must not turn up in a class or in
    // g_StringTable, and FormatString is a global that neither bw nor bw.misc repeats.
    EXPECT_TRUE(Run(R"(
        for _, name in ipairs({'BitwiseAnd', 'GetAngle', 'MessageBox', 'MatrixInvert', 'CalcFileCRC', 'Poly4',
                               'FloatVector', 'IntVector', 'FloatRect', 'IntRect', 'ShortRect', 'FloatMatrix',
                               'Location', 'BoolFloatPair', 'CFileWatcher', 'CStringTable', 'CLocalString',
                               'CRefCountedObj', 'CXmlWriter', 'CXmlElement'}) do
            assert(bw.misc[name] ~= nil, name)
        end
        same(bw.misc.anim.CClip.BitwiseAnd, nil)
        same(bw.misc.g_StringTable.MessageBox, nil)
        same(type(bw.misc.g_StringTable.Instance), 'function')
        same(type(bw.misc.anim.CImageObject.GetClassType), 'function')
        same(bw.misc.anim.GetClassType, nil)
        same(bw.misc.anim.ReloadClips, nil)
        same(type(bw.misc.anim.CClipObject.LoadPathHelper), 'table')
        same(bw.misc.StringA88, nil)
        same(type(bw.StringA88), 'table')
        same(type(FormatString), 'function')
        same(type(T_), 'function')
        same(type(_T), 'function')
        same(bw.FormatString, nil)
        same(bw.misc.FormatString, nil)
        same(type(std.string.iterator), 'table')
        same(type(std.wstring.const_reverse_iterator), 'table')
        same(type(std.sqrt), 'function')
    )"));
}

TEST_F(MiscRegistration, ASecondStateGetsItsOwnTree)
{
    bw::lua::CLua other("other", false);
    bw::lua::CLua::BindBW(other);
    // The marker is written in the second state only; if the two states shared their bw tables,
    // the first would see it below.
    EXPECT_TRUE(other.Run("bw.misc.marker = 1\nassert(std.string('x').size() == 1)"));
    // Binding another state must leave the first one working: 5 is 101 and 3 is 011 in binary,
    // they differ in 110, which is 6.
    EXPECT_TRUE(Run("same(bw.misc.marker, nil)\nsame(bw.misc.BitwiseXor(5, 3), 6)"));
}
