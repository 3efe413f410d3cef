// The services of bw.misc: XML writing, the string table, file watching,
// files and folders, message boxes, bit operations and text order.
#include "tests/bindings/apitest.h"

#include "core/crc.h"
#include "core/filewatcher.h"
#include "core/messagebox.h"
#include "tests/support/secondprocess.h"

using bwtest::ApiTest;

namespace
{
// A Lua string literal of a path.
std::string Quoted(const std::string& path)
{
    // The path goes in as it is, so it must hold no quote and no backslash.
    return "'" + path + "'";
}
} // namespace

class XmlWriter : public ApiTest
{
protected:
    bwtest::TempDir dir;
    // Built from dir, which therefore has to be declared before it.
    std::string file = dir.File("out.xml");
};

TEST_F(XmlWriter, ElementsAttributesAndSaving)
{
    // The second Flush of item must add nothing, and saving twice must replace the file, not
    // append to it. The start tag of root is finished when its first child is made, so its
    // attribute has to be set before that.
    EXPECT_TRUE(Run("local w = bw.misc.CXmlWriter(true)\n"
                    "local root = bw.misc.CXmlElement(w, 'save')\n"
                    "root.Attr('v', '1')\n"
                    "local item = bw.misc.CXmlElement(root, 'item')\n"
                    "item.Flush()\n"
                    "item.Flush()\n"
                    "root.Flush()\n"
                    "same(w.SaveToFile(" +
                    Quoted(file) +
                    "), true)\n"
                    "same(w.SaveToFile(" +
                    Quoted(file) + "), true)"));
    // An element without children closes in place as <item />, one with children gets an end tag
    // of its own.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<save v=\"1\" >\n<item />\n</save>\n",
              bwtest::ReadFile(file));
}

TEST_F(XmlWriter, ConstructorsAndWrites)
{
    // The length limits what is written: 3 of 'abcdef' gives abc, 0 gives nothing, -1 the whole
    // text, and 1000 stops at the end of 'short'. The call without a length takes the wide text
    // overload, and its markup characters and the control character 1 come out as entities.
    EXPECT_TRUE(Run("local w = bw.misc.CXmlWriter(false, true)\n"
                    "w.Write('abcdef', 3)\n"
                    "w.Write('-', 0)\n"
                    "w.Write('xy', -1)\n"
                    "w.Write('short', 1000)\n"
                    "w.Write('<&\"\\1>')\n"
                    "w.SaveToFile(" +
                    Quoted(file) +
                    ")\n"
                    "local d = bw.misc.CXmlWriter()\n"
                    "d.SaveToFile(" +
                    Quoted(dir.File("d.xml")) + ")"));
    EXPECT_EQ("abcxyshort&lt;&amp;&quot;&#x01;&gt;", bwtest::ReadFile(file));
    // Without arguments the writer starts with the XML declaration, as it does for true.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", bwtest::ReadFile(dir.File("d.xml")));
}

TEST_F(XmlWriter, AttributeValuesAreEscaped)
{
    // Written raw, the quote in the value would end the attribute and y would become a second one.
    EXPECT_TRUE(Run("local w = bw.misc.CXmlWriter(false)\n"
                    "local e = bw.misc.CXmlElement(w, 'a')\n"
                    "e.Attr('title', 'x\" y=\"<z>&')\n"
                    "e.Flush()\n"
                    "w.SaveToFile(" +
                    Quoted(file) + ")"));
    EXPECT_EQ("<a title=\"x&quot; y=&quot;&lt;z&gt;&amp;\" />\n", bwtest::ReadFile(file));
}

TEST_F(XmlWriter, CollectedElementsCloseIntoTheirLiveWriter)
{
    // Only the element is held: the writer lives on through it, and the
    // element closes itself when it goes.
    EXPECT_TRUE(Run("e = bw.misc.CXmlElement(bw.misc.CXmlWriter(false), 'gone')\n"
                    "child = bw.misc.CXmlElement(e, 'kid')\n"
                    "collectgarbage(); collectgarbage()\n"
                    "w = bw.misc.CXmlWriter(false)\n"
                    "do local open = bw.misc.CXmlElement(w, 'open') end\n"
                    "collectgarbage(); collectgarbage()\n"
                    "w.SaveToFile(" +
                    Quoted(file) +
                    ")\n"
                    "child = nil; e = nil\n"
                    "collectgarbage(); collectgarbage()"));
    // The element named open was never flushed, so its text is here only because its collection
    // closed it. The file is saved before e and child are let go; for those two the test asks only
    // that their collection goes through, in whatever order it takes them.
    EXPECT_EQ("<open />\n", bwtest::ReadFile(file));
}

TEST_F(XmlWriter, AnUnwritableFileGivesFalse)
{
    // The parent folder does not exist, so the file can't be created; the script gets a plain
    // false and no error.
    EXPECT_TRUE(Run("same(bw.misc.CXmlWriter().SaveToFile(" + Quoted(dir.File("no/such/folder/x.xml")) +
                    "), false)"));
}

typedef ApiTest StringTable;

TEST_F(StringTable, EmptyTableExpandsIdsToTheNotFoundText)
{
    // A doubled $ stands for one $, so 'cost: $$5' keeps its 5 as text and 'ab$$' has length 3. A
    // single $ takes the digits after it as an id: '$7.' looks up 7 and keeps the dot, and a $
    // with no digits counts as id 0. A CLocalString made from another one takes the text already
    // expanded, since a second pass would read the remaining $ as an id.
    EXPECT_TRUE(Run(R"(
        local t = bw.misc.CStringTable()
        same(t.GetString(12), 'String "$12" has not found!')
        local f = t.FormatByStringsID('cost: $$5')
        same(__get_typeex(f), 'std.wstring owned')
        same(text(f), 'cost: $5')
        same(text(t.FormatByStringsID(std.string('$7.'))), 'String "$7" has not found!.')
        same(text(t.FormatByStringsID('100$')), '100String "$0" has not found!')
        same(t.GetStringLen('ab$$'), 3)
        same(__get_typeex(bw.misc.g_StringTable.Instance()), 'bw.misc.CStringTable') -- the engine's, not owned
        local l = bw.misc.CLocalString('a$$b')
        same(l.c_str(), 'a$b')
        same(bw.misc.CLocalString(l).c_str(), 'a$b')
        same(bw.misc.CLocalString().c_str(), '')
    )"));
}

// A string id is the number truncated and cut to 32 bits; one with no 32-bit
// value looks nothing up: the call reports the mismatch.
TEST_F(StringTable, IdsWithoutAnIntegerLookNothingUp)
{
    // The id is a Lua expression. Accepted values run from -2^31 to 2^32 - 1, and the upper half
    // wraps to negative: 2^32 - 1 has all 32 bits set and reads as -1. The fraction is dropped
    // toward zero, so -2.9 gives -2.
    const struct
    {
        const char* id;
        const char* result;
    } cases[] = {
        {"12.9", "'String \"$12\" has not found!'"},
        {"-2.9", "'String \"$-2\" has not found!'"},
        {"2^32 - 1", "'String \"$-1\" has not found!'"},
        {"2^31", "'String \"$-2147483648\" has not found!'"},
        {"2^32", "nil"},
        {"-2^31 - 1", "nil"},
        {"1e30", "nil"},
        {"0/0", "nil"},
        {"1/0", "nil"},
        {"-1/0", "nil"},
    };
    for (const auto& c : cases)
    {
        const std::string code =
            std::string("r = bw.misc.CStringTable().GetString(") + c.id + ")\nsame(r, " + c.result + ")";
        // Compared as std::string, because == on the two char pointers would compare addresses.
        if (std::string(c.result) == "nil")
            ExpectReport(code, "Can't match method to call 'bw.misc.CStringTable.GetString'");
        else
            EXPECT_TRUE(Run(code)) << c.id;
    }
}

class FileWatcher : public ApiTest
{
protected:
    bwtest::TempDir dir;
};

TEST_F(FileWatcher, PollingWatchesAndTheirChangedFiles)
{
    bwtest::WriteFile(dir.File("a.txt"), "a");
    std::string missing = Quoted(dir.File("missing.txt"));
    // A file that does not exist gives false but is watched all the same, which is why the same
    // call gives true the second time. With true as second argument a.txt counts as changed at
    // once, so it is the one file in the list, and ResetChanges empties that list.
    EXPECT_TRUE(Run("w = bw.misc.CFileWatcher(false, 10)\n"
                    "same(w.WatchFile(" +
                    missing +
                    ", false), false)\n"
                    "same(w.WatchFile(" +
                    missing +
                    ", false), true)\n"
                    "same(w.WatchFile(" +
                    Quoted(dir.File("a.txt")) +
                    ", true), true)\n"
                    "same(w.IsFilesChanged(), true)\n"
                    "local files = w.GetChangedFiles()\n"
                    "same(files.size(), 1)\n"
                    "same(text(files.at(0)), " +
                    Quoted(dir.File("a.txt")) +
                    ")\n"
                    "w.ResetChanges()\n"
                    "same(w.IsFilesChanged(), false)\n"
                    "same(w.GetChangedFiles().size(), 0)\n"
                    "w.ClearWatches(true)"));
}

TEST_F(FileWatcher, ThreadedWatchOfOnePathTwiceKeepsOne)
{
    bwtest::WriteFile(dir.File("b.txt"), "b");
    std::string path = Quoted(dir.File("b.txt"));
    // The repeated call gives true without adding an entry, and its false does not take back the
    // change noted by the first. ClearWatches drops the noted changes along with the watches.
    EXPECT_TRUE(Run("w = bw.misc.CFileWatcher(true, 1000)\n"
                    "same(w.WatchFile(" +
                    path +
                    ", true), true)\n"
                    "same(w.WatchFile(" +
                    path +
                    ", false), true)\n"
                    "same(w.GetChangedFiles().size(), 1)\n"
                    "w.ClearWatches(true)\n"
                    "same(w.GetChangedFiles().size(), 0)"));
}

class Files : public ApiTest
{
protected:
    bwtest::TempDir dir;
};

TEST_F(Files, ChecksumCompressionAndPaths)
{
    bwtest::WriteFile(dir.File("abc"), "abc");
    bwtest::WriteFile(dir.File("empty"), "");
    // Checksums come back as signed 32-bit numbers. An empty file and a missing one both give -1,
    // so that value alone does not tell them apart. AppendPath resolves the dots: a\b joined with
    // ..\c is a\c. When the joined path gets too long, as with 300 letters here, the result is
    // empty.
    EXPECT_TRUE(Run("local m = bw.misc\n"
                    "same(m.CalcFileCRC(" +
                    Quoted(dir.File("abc")) +
                    "), -899311408)\n"
                    "same(m.CalcFileCRC(" +
                    Quoted(dir.File("empty")) +
                    "), -1)\n"
                    "same(m.CalcFileCRC(" +
                    Quoted(dir.File("none")) +
                    "), -1)\n"
                    "same(m.Compress(" +
                    Quoted(dir.File("abc")) + ", " + Quoted(dir.File("abc.gz")) +
                    "), true)\n"
                    "same(m.Uncompress(" +
                    Quoted(dir.File("abc.gz")) + ", " + Quoted(dir.File("back")) +
                    "), true)\n"
                    "same(m.Compress(" +
                    Quoted(dir.File("none")) + ", " + Quoted(dir.File("x.gz")) +
                    "), false)\n"
                    "same(m.CheckExistPath(" +
                    Quoted(dir.File("abc")) +
                    "), true)\n"
                    "same(m.CheckExistPath(" +
                    Quoted(dir.File("none")) +
                    "), false)\n"
                    "same(text(m.AppendPath('a\\\\b', '..\\\\c')), 'a\\\\c')\n"
                    "same(text(m.AppendPath(string.rep('d', 300), 'e')), '')"));
    EXPECT_EQ("abc", bwtest::ReadFile(dir.File("back")));
}

TEST_F(Files, CurrentDirectory)
{
    // The current directory belongs to the whole process, so it is put back before the assert,
    // which could end the chunk early. Only the last part of the path is compared, since the
    // system may report the folders above it in another form. The final true makes find take the
    // name literally and not as a Lua pattern.
    EXPECT_TRUE(Run("local before = bw.misc.GetCurrentDirectory()\n"
                    "bw.misc.SetCurrentDirectory(" +
                    Quoted(dir.Path()) +
                    ")\n"
                    "local now = text(bw.misc.GetCurrentDirectory())\n"
                    "bw.misc.SetCurrentDirectory(before.c_str())\n"
                    "assert(now:find('" +
                    dir.Path().substr(dir.Path().rfind('/') + 1) + "', 1, true), now)"));
}

typedef ApiTest MiscFunctions;

TEST_F(MiscFunctions, BitsAndTextOrder)
{
    // -1 has all bits set, so the mask 255 comes back whole. StringCompare answers whether the
    // first text does not come after the second: equal texts give true, a prefix comes before the
    // longer text, and 'B' (66) comes before 'a' (97) because case is not folded.
    EXPECT_TRUE(Run(R"(
        local m = bw.misc
        same(m.BitwiseAnd(-1, 255), 255)
        same(m.BitwiseOr(4, 1), 5)
        same(m.BitwiseXor(5, 3), 6)
        same(m.StringCompare('abc', 'abd'), true)
        same(m.StringCompare('abd', 'abc'), false)
        same(m.StringCompare('abc', 'abc'), true)
        same(m.StringCompare('ab', 'abc'), true)
        same(m.StringCompare('B', 'a'), true)
    )"));
}

TEST_F(MiscFunctions, MessageBoxesLogAndShow)
{
    // Has to exist before the script runs, so that the boxes are recorded.
    bw::diag::message::CMessageBoxRecorder boxes;
    EXPECT_TRUE(
        Run("bw.misc.MessageBox('the text', 'the caption', 0)\nbw.misc.MessageBoxW('wide text', 16)"));
    EXPECT_TRUE(log.HasLine("message", 1, "caption: the caption\nmessage: the text"));
    // Stops the test here if a box is missing, as the lines below index the list.
    ASSERT_EQ(2u, boxes.Boxes().size());
    // MessageBoxW was given a text and a number but no caption, so the default one appears.
    EXPECT_EQ("Message", boxes.Boxes()[1].caption);
    EXPECT_EQ("wide text", boxes.Boxes()[1].text);
}

// The video system, once up, stays up for the process: the test runs again
// in a process of its own, where nothing started it.
TEST_F(MiscFunctions, ClipboardWithoutAVideoSystemFails)
{
    // The first process only starts the second and takes over its exit code; the return keeps it
    // from the checks below, which hold only in the second.
    if (!bwtest::IsRunAlone())
    {
        EXPECT_EQ(bwtest::RunThisTestAlone(), 0);
        return;
    }
    // A failed read also empties the string it was given: 'old' must be gone afterwards.
    EXPECT_TRUE(Run("local s = std.wstring('old')\n"
                    "same(bw.misc.ReadWindowsClipboardAsText(s), false)\n"
                    "same(text(s), '')\n"
                    "same(bw.misc.WriteWindowsClipboardAsText('x'), false)"));
}
