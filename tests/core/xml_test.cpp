/*
 * Runs ParseXml over short documents and compares what its callbacks report, and what it logs,
 * with expected text. A Recorder passes itself as the context pointer; its static callbacks turn
 * that back into the object and append an event each, which Joined puts into one string. Depth
 * indexes the array of levels, 0 being an outermost element. The fixture catches the log for the
 * length of one test, so in a loop over cases the lines pile up and the tests look at the last
 * ones.
 */
#include "core/xml.h"

#include "tests/core/logcapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
using bw::core::ParseXml;
using bw::core::XmlLevel;
using bw::core::XmlSpan;

// Every callback appends one event; bytes outside printable ASCII show as \xHH.
struct Recorder
{
    std::vector<std::string> events;
    bool withUtf8 = false;

    static std::string Bytes(const char* p, int n)
    {
        std::string out;
        for (int i = 0; i < n; ++i)
        {
            // As a signed char, a byte such as 0xE9 would reach %02X as a negative int and print
            // as FFFFFFE9.
            unsigned char c = static_cast<unsigned char>(p[i]);
            if (c >= 0x20 && c < 0x7F)
                out += static_cast<char>(c);
            else
            {
                char hex[8];
                snprintf(hex, sizeof(hex), "\\x%02X", c);
                out += hex;
            }
        }
        return out;
    }
    // Gives name and depth, as in "b/1". The name's bytes are not escaped here, unlike attributes
    // and text, so expected strings with non-ASCII names mix both forms.
    static std::string Name(const XmlLevel* levels, int depth)
    {
        return std::string(levels[depth].Name, static_cast<size_t>(levels[depth].NameLength)) + "/" +
               std::to_string(depth);
    }
    std::string Flag(bool utf8) const { return withUtf8 ? (utf8 ? " utf8" : " ansi") : ""; }

    static Recorder& Of(void* context) { return *static_cast<Recorder*>(context); }
    static void Begin(void* c, XmlLevel* levels, int depth)
    {
        Of(c).events.push_back("begin " + Name(levels, depth));
    }
    static void TagEnd(void* c, XmlLevel* levels, int depth)
    {
        Of(c).events.push_back("tagend " + Name(levels, depth));
    }
    static void End(void* c, XmlLevel* levels, int depth)
    {
        Of(c).events.push_back("end " + Name(levels, depth));
    }
    static void Attribute(void* c, XmlLevel* levels, int depth, const XmlSpan& name, const XmlSpan& value,
                          bool utf8)
    {
        Recorder& r = Of(c);
        r.events.push_back("attr " + Bytes(name.Ptr, name.Length) + "=" + Bytes(value.Ptr, value.Length) +
                           "/" + std::to_string(depth) + r.Flag(utf8));
        (void)levels;
    }
    static void Text(void* c, XmlLevel* levels, int depth, bool utf8)
    {
        Recorder& r = Of(c);
        const XmlLevel& level = levels[depth];
        // The length is shown because it also counts the zero byte behind decoded text: "a&amp;b"
        // is reported as 4 bytes, "ab" as 2.
        r.events.push_back("text " + Bytes(level.Text, level.TextLength) + "[" +
                           std::to_string(level.TextLength) + "]/" + std::to_string(depth) + r.Flag(utf8));
    }

    bool Parse(const std::string& doc, const char* source = "doc.xml")
    {
        return ParseXml(doc.data(), doc.size(), this, &Begin, &Attribute, &TagEnd, &End, &Text, source);
    }
    std::string Joined() const
    {
        std::string out;
        for (const std::string& e : events)
            out += (out.empty() ? "" : "; ") + e;
        return out;
    }
};

const std::string Decl = "<?xml version=\"1.0\"?>";

class XmlTest : public ::testing::Test
{
protected:
    // The log's lines after "log created", without their prefixes.
    std::vector<std::string> LogLines()
    {
        std::string text = m_Log.Text();
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        {
            std::string line = text.substr(start, end - start);
            size_t body = line.find("]: ");
            // Cuts the first bracketed field and keeps the next two, as in "[xml][3]: ...".
            // Without "][" find returns npos, npos + 1 wraps to 0, and the whole line stays.
            lines.push_back(body == std::string::npos ? line : line.substr(line.find("][") + 1));
        }
        if (!lines.empty())
            lines.erase(lines.begin());
        return lines;
    }

    bwtest::LogCapture m_Log;
};

struct EventCase
{
    std::string doc;
    std::string events;
};

TEST_F(XmlTest, CallbacksInDocumentOrder)
{
    // Text is reported right before the end event, and only for an element whose content is a
    // single run of characters: a child, a comment or a processing instruction inside suppresses
    // it, "<b></b>" gives a text of length 0 and "<a/>" none. An end tag closes the innermost
    // element whatever its name, so "</c>" ends b. Several outermost elements may follow each
    // other, each at depth 0.
    const EventCase cases[] = {
        {Decl + "<a x='1' y=\"2\">t</a>",
         "begin a/0; attr x=1/0; attr y=2/0; tagend a/0; text t[1]/0; end a/0"},
        {Decl + "<a>t<b/>u</a>", "begin a/0; tagend a/0; begin b/1; tagend b/1; end b/1; end a/0"},
        {Decl + "<a>t<!-- c --></a>", "begin a/0; tagend a/0; end a/0"},
        {Decl + "<a><b>x</c></a>",
         "begin a/0; tagend a/0; begin b/1; tagend b/1; text x[1]/1; end b/1; end a/0"},
        {Decl + "<a/><b></b>", "begin a/0; tagend a/0; end a/0; begin b/0; tagend b/0; text [0]/0; end b/0"},
        {Decl + "\r\n<a\tx = \"1\"\r\n   y='it\"s' />",
         "begin a/0; attr x=1/0; attr y=it\"s/0; tagend a/0; end a/0"},
        {Decl + "<a font-size=\"3\" v='<>'/>",
         "begin a/0; attr font-size=3/0; attr v=<>/0; tagend a/0; end a/0"},
        // The bare "</>" closes a level and reports nothing.
        {Decl + "<a><b></></a>", "begin a/0; tagend a/0; begin b/1; tagend b/1; end a/0"},
        {Decl + "<!DOCTYPE a [<!ELEMENT a ANY>]><?pi x?><a>t</a>",
         "begin a/0; tagend a/0; text t[1]/0; end a/0"},
        {Decl + "<a><?pi?></a>", "begin a/0; tagend a/0; end a/0"},
    };
    for (const EventCase& c : cases)
    {
        Recorder r;
        EXPECT_TRUE(r.Parse(c.doc)) << c.doc;
        EXPECT_EQ(r.Joined(), c.events) << c.doc;
    }
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(XmlTest, ReferencesAreDecoded)
{
    // Attribute values show no counted zero, unlike decoded text. In the row of UTF-8 results the
    // characters take 2 + 3 + 4 + 2 = 11 bytes, and the zero makes 12.
    const EventCase cases[] = {
        {Decl + "<a>&lt;&#x41;&#x4;</a>", "text <A\\x04\\x00[4]/0"},
        {Decl + "<a>a&amp;b</a>", "text a&b\\x00[4]/0"},
        {Decl + "<a>ab</a>", "text ab[2]/0"},
        {Decl + "<a v=\"&quot;x&apos;&gt;\"/>", "attr v=\"x'>/0"},
        {Decl + "<a v='&#65;&#x4a;&#x4A;&#x0041;'/>", "attr v=AJJA/0"},
        // Above 0x7F a character reference becomes its UTF-8 bytes.
        {Decl + "<a>&#xE9;&#x20AC;&#x1F600;&#233;</a>",
         "text \\xC3\\xA9\\xE2\\x82\\xAC\\xF0\\x9F\\x98\\x80\\xC3\\xA9\\x00[12]/0"},
        {Decl + "<a>\xD0\x96&amp;</a>", "text \\xD0\\x96&\\x00[4]/0"},
        // Leading zeros, any number of them.
        {Decl + "<a v='&#x00000041;&#0000066;&#x000000000000000000000000000000043;'/>", "attr v=ABC/0"},
    };
    for (const EventCase& c : cases)
    {
        Recorder r;
        ParseXml(c.doc.data(), c.doc.size(), &r, nullptr, &Recorder::Attribute, nullptr, nullptr,
                 &Recorder::Text, "x");
        EXPECT_EQ(r.Joined(), c.events) << c.doc;
    }
}

TEST_F(XmlTest, NamesHoldDashesDotsColonsAndNonAsciiLetters)
{
    Recorder r;
    ASSERT_TRUE(r.Parse(
        Decl +
        "<my-list.v2 xml:lang='de' data-x.y='1' _a='2'><\xC3\xA9l \xC3\xA9t\xC3\xA9='3'/></my-list.v2>"));
    EXPECT_EQ(r.Joined(),
              "begin my-list.v2/0; attr xml:lang=de/0; attr data-x.y=1/0; attr _a=2/0; tagend my-list.v2/0; "
              "begin \xC3\xA9l/1; attr \\xC3\\xA9t\\xC3\\xA9=3/1; tagend \xC3\xA9l/1; end \xC3\xA9l/1; "
              "end my-list.v2/0");
    EXPECT_TRUE(LogLines().empty());
}

// An "&" that starts no reference is the character itself, with a warning
// naming the file and the line; so is a reference to U+0000 left out.
TEST_F(XmlTest, SlipsInReferencesAreReadOnWithAWarning)
{
    // Reading goes on after a warning. "Tom & Jerry" is 11 characters plus the zero, 12. "&amp"
    // without its semicolon stays as written, and a dropped U+0000 leaves nothing behind: "onetwo"
    // is 6 plus the zero, 7. A warning that starts with "..." stands for the log's repeat line.
    const struct
    {
        std::string body;
        std::string events;
        std::vector<std::string> warnings;
    } cases[] = {
        {"<a>Tom & Jerry</a>",
         "text Tom & Jerry\\x00[12]/0",
         {"line 2: \"&\" starts no reference and is read as itself"}},
        {"<a v='AT&T'/>", "attr v=AT&T/0", {"line 2: \"&\" starts no reference and is read as itself"}},
        {"<a>\nx&amp</a>",
         "text \\x0Ax&amp\\x00[7]/0",
         {"line 3: \"&\" starts no reference and is read as itself"}},
        {"<a v='&#x41 &'/>",
         "attr v=&#x41 &/0",
         {"line 2: \"&\" starts no reference and is read as itself", "... repeated 1 time"}},
        {"<a>&&amp;&</a>",
         "text &&&\\x00[4]/0",
         {"line 2: \"&\" starts no reference and is read as itself", "... repeated 1 time"}},
        {"<a>one&#0;two&#x0000;</a>",
         "text onetwo\\x00[7]/0",
         {"line 2: character reference \"&#0;\" to U+0000 is left out",
          "line 2: character reference \"&#x0000;\" to U+0000 is left out"}},
    };
    for (const auto& c : cases)
    {
        Recorder r;
        const std::string doc = Decl + "\n" + c.body;
        EXPECT_TRUE(ParseXml(doc.data(), doc.size(), &r, nullptr, &Recorder::Attribute, nullptr, nullptr,
                             &Recorder::Text, "properties/strings.xml"))
            << c.body;
        EXPECT_EQ(r.Joined(), c.events) << c.body;
        std::vector<std::string> lines = LogLines();
        std::vector<std::string> expected;
        // The same warning again within one parse is folded into the log's count.
        for (const std::string& w : c.warnings)
            expected.push_back(w.compare(0, 3, "...") == 0
                                   ? "[xml][2]: " + w
                                   : "[xml][2]: warning in \"properties/strings.xml\" at " + w);
        // Lines from earlier cases are still in the log, so only as many as expected are taken
        // from the end; std::min keeps the start from lying before begin() when fewer were logged.
        std::vector<std::string> tail(lines.end() - std::min(lines.size(), expected.size()), lines.end());
        EXPECT_EQ(tail, expected) << c.body;
    }
}

TEST_F(XmlTest, PlainTextPointsIntoTheBufferUnterminated)
{
    std::string doc = Decl + "<a>ab</a>";
    struct Seen
    {
        const char* text = nullptr;
        int length = 0;
    } seen;
    auto onText = [](void* c, XmlLevel* levels, int depth, bool)
    {
        static_cast<Seen*>(c)->text = levels[depth].Text;
        static_cast<Seen*>(c)->length = levels[depth].TextLength;
    };
    ASSERT_TRUE(ParseXml(doc.data(), doc.size(), &seen, nullptr, nullptr, nullptr, nullptr, onText));
    // Text without references is not copied: it points behind the declaration and the 3 bytes of
    // "<a>", lives only as long as the buffer, and is followed by the "<" of the end tag. Callers
    // must go by TextLength.
    EXPECT_EQ(seen.text, doc.data() + Decl.size() + 3);
    EXPECT_EQ(seen.length, 2);
    EXPECT_EQ(seen.text[2], '<');
}

TEST_F(XmlTest, TheDeclarationNamesTheEncoding)
{
    struct Case
    {
        std::string decl;
        const char* flag;
    };
    // The encoding name is compared without regard to case, a byte order mark may stand before the
    // declaration, and a declaration without an encoding counts as ansi. The flag only informs the
    // callback: the bytes C3 A9 arrive unchanged in every case.
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "utf8"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "utf8"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "utf8"},
        {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>", "ansi"},
        {"<?xml version=\"1.0\"?>", "ansi"},
    };
    for (const Case& c : cases)
    {
        Recorder r;
        r.withUtf8 = true;
        EXPECT_TRUE(r.Parse(c.decl + "<a v='\xC3\xA9'>t</a>"));
        EXPECT_EQ(r.Joined(), std::string("begin a/0; attr v=\\xC3\\xA9/0 ") + c.flag +
                                  "; tagend a/0; text t[1]/0 " + c.flag + "; end a/0")
            << c.decl;
    }
}

TEST_F(XmlTest, WithoutADeclarationNothingIsParsed)
{
    // The fourth has its declaration behind 300 blanks, the last is in UTF-16; its length of 14 is
    // given because the constructor would otherwise stop at the first zero byte.
    const std::string docs[] = {"<root/>", "no markup at all", "",
                                std::string(300, ' ') + "<?xml version=\"1.0\"?><a/>",
                                std::string("\xFF\xFE<\0?\0x\0m\0l\0>\0", 14)};
    for (const std::string& doc : docs)
    {
        Recorder r;
        EXPECT_FALSE(r.Parse(doc, "properties/gui.xml"));
        EXPECT_TRUE(r.events.empty());
    }
    EXPECT_FALSE(ParseXml(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    std::vector<std::string> lines = LogLines();
    // Five documents fail with the same message, so the log holds it once and then "repeated 4
    // times". The call with null data gave no source and is logged as "(memory)".
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[xml][3]: parse error in \"properties/gui.xml\" at line 1: no XML declaration");
    EXPECT_EQ(lines[1], "[xml][3]: ... repeated 4 times");
    EXPECT_EQ(lines[2], "[xml][3]: parse error in \"(memory)\" at line 1: no XML declaration");
}

struct ErrorCase
{
    std::string body; // behind the declaration and a line break
    // What was reported before the error; it is not taken back.
    std::string events;
    std::string message;
};

TEST_F(XmlTest, ErrorsStopTheParseAndNameTheFileAndLine)
{
    const ErrorCase cases[] = {
        {"<a>\n&foo;</a>", "begin a/0; tagend a/0", "line 3: unknown entity \"&foo;\""},
        {"<a>&#xZZ;</a>", "begin a/0; tagend a/0", "line 2: malformed character reference \"&#xZZ;\""},
        {"<a>&#;</a>", "begin a/0; tagend a/0", "line 2: malformed character reference \"&#;\""},
        {"<a>&#x;</a>", "begin a/0; tagend a/0", "line 2: malformed character reference \"&#x;\""},
        {"<a>&#x110000;</a>", "begin a/0; tagend a/0",
         "line 2: character reference \"&#x110000;\" names no character"},
        {"<a>&#99999999999999999999;</a>", "begin a/0; tagend a/0",
         "line 2: character reference \"&#99999999999999999999;\" names no character"},
        {"<a>&#xD800;</a>", "begin a/0; tagend a/0",
         "line 2: character reference \"&#xD800;\" names no character"},
        {"<a v='&#x000000000000000000000000041x;'/>", "begin a/0",
         "line 2: malformed character reference \"&#x000000000000000000000\""},
        {"<-a/>", "", "line 2: element name expected after \"<\""},
        {"<a .x='1'/>", "begin a/0", "line 2: unexpected \".\" in the start tag of <a>"},
        {"<a", "begin a/0", "line 2: unexpected end of data inside a tag"},
        {"<a x='1' ", "begin a/0; attr x=1/0", "line 2: unexpected end of data inside a tag"},
        {"<a>\n</a", "begin a/0; tagend a/0", "line 3: unexpected end of data inside a tag"},
        {"<a x=\"1", "begin a/0", "line 2: value of attribute \"x\" is not closed"},
        {"<a x>", "begin a/0", "line 2: attribute \"x\" has no quoted value"},
        {"<a/ >", "begin a/0; tagend a/0", "line 2: \"/\" not followed by \">\" in the start tag of <a>"},
        {"<a x='1' , y='2'/>", "begin a/0; attr x=1/0", "line 2: unexpected \",\" in the start tag of <a>"},
        {"<=a/>", "", "line 2: element name expected after \"<\""},
        {"<a/>\n</a>", "begin a/0; tagend a/0; end a/0", "line 3: end tag without an open element"},
        {"<a><b>", "begin a/0; tagend a/0; begin b/1; tagend b/1",
         "line 2: element <b> is not closed at the end of the data"},
        {"<a><!-- x ->\n</a>", "begin a/0; tagend a/0", "line 2: comment is not closed"},
        {"<a><?pi </a>", "begin a/0; tagend a/0", "line 2: processing instruction is not closed"},
        {"<a><![CDATA[x]]></a>", "begin a/0; tagend a/0", "line 2: CDATA sections are not supported"},
        {"<!ENTITY x 'y'>", "", "line 2: unknown markup after \"<!\""},
        {"<!DOCTYPE a [ <!ELEMENT a ANY> ", "", "line 2: document type declaration is not closed"},
    };
    for (const ErrorCase& c : cases)
    {
        Recorder r;
        EXPECT_FALSE(r.Parse(Decl + "\n" + c.body, "properties/strings.xml")) << c.body;
        EXPECT_EQ(r.Joined(), c.events) << c.body;
        std::vector<std::string> lines = LogLines();
        ASSERT_FALSE(lines.empty()) << c.body;
        EXPECT_EQ(lines.back(), "[xml][3]: parse error in \"properties/strings.xml\" at " + c.message)
            << c.body;
    }
}

// Puts each start tag on its own line after the declaration: element eN stands on line N + 2.
// "deep" follows the last line break, so the innermost text is 5 bytes.
std::string Nested(int levels)
{
    std::string doc = Decl + "\n";
    for (int i = 0; i < levels; ++i)
        doc += "<e" + std::to_string(i) + ">\n";
    doc += "deep";
    for (int i = levels - 1; i >= 0; --i)
        doc += "</e" + std::to_string(i) + ">";
    return doc;
}

TEST_F(XmlTest, SixtyFourLevelsParseAndTheSixtyFifthIsAnError)
{
    Recorder ok;
    EXPECT_TRUE(ok.Parse(Nested(64)));
    // Each level gives begin, tagend and end, and the innermost one text: 64 * 3 + 1 = 193. The
    // 128 begin and tagend events come first, so index 126 is the last begin and 128 the text.
    ASSERT_EQ(ok.events.size(), 64u * 3 + 1);
    EXPECT_EQ(ok.events[64 * 2 - 2], "begin e63/63");
    EXPECT_EQ(ok.events[64 * 2], "text \\x0Adeep[5]/63");
    EXPECT_EQ(ok.events.back(), "end e0/0");

    Recorder deep;
    EXPECT_FALSE(deep.Parse(Nested(65), "deep.xml"));
    EXPECT_EQ(deep.events.size(), 64u * 2);
    EXPECT_EQ(LogLines().back(),
              "[xml][3]: parse error in \"deep.xml\" at line 66: elements nested deeper than 64 levels");

    Recorder far;
    EXPECT_FALSE(far.Parse(Nested(1000), "far.xml"));
    EXPECT_EQ(far.events.size(), 64u * 2);
}

TEST_F(XmlTest, UserWordsStartAtZeroAndStayWithTheirLevel)
{
    struct Tree
    {
        int next = 0;
        std::vector<std::string> seen;
    } tree;
    // Each element stores its number in User[0] of its level and notes its parent's: a is 1, b 2,
    // c 3, so d sees 3. The word of a is still 1 when c reads it, after b has come and gone.
    auto begin = [](void* c, XmlLevel* levels, int depth)
    {
        Tree& t = *static_cast<Tree*>(c);
        // An outermost element has no levels[depth - 1] to read.
        void* parent = depth > 0 ? levels[depth - 1].User[0] : nullptr;
        t.seen.push_back(std::to_string(reinterpret_cast<intptr_t>(parent)) + "," +
                         std::to_string(reinterpret_cast<intptr_t>(levels[depth].User[1])));
        levels[depth].User[0] = reinterpret_cast<void*>(static_cast<intptr_t>(++t.next));
    };
    std::string doc = Decl + "<a><b/><c><d/></c></a>";
    ASSERT_TRUE(ParseXml(doc.data(), doc.size(), &tree, begin, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(tree.seen, (std::vector<std::string>{"0,0", "1,0", "1,0", "3,0"}));
}

TEST_F(XmlTest, MissingCallbacksAreSkipped)
{
    std::string doc = Decl + "<a x='&amp;'>t&lt;</a>";
    // Context and callbacks are all null, and both the attribute and the text hold references, so
    // decoding must cope with nobody to report to.
    EXPECT_TRUE(ParseXml(doc.data(), doc.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    // Errors are still found without callbacks.
    std::string bad = Decl + "<a x='&bad;'/>";
    EXPECT_FALSE(ParseXml(bad.data(), bad.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}
} // namespace
