/*
 * Parses XML in one forward pass over the caller's buffer and reports what it meets through
 * callbacks. Run checks the declaration first, then jumps from one "<" to the next, and
 * ParseMarkup picks the routine for the markup found there. Those routines take the read position
 * by reference and move it only on success, so a failure can still name the place where the markup
 * began. Open elements sit in a fixed array of levels indexed by depth, and one scratch buffer,
 * shared by values and texts, holds whatever contains "&".
 */
#include "core/xml.h"

#include "core/log.h"
#include "core/textconvert.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace bw
{
namespace core
{
namespace
{
// Bytes of XML names: ASCII letters and digits, "_", ":", "-", ".", and every
// byte of 0x80 and above (the non-ASCII name characters arrive as UTF-8). A
// name does not start with "-" or ".".
struct NameBytes
{
    bool is[256];
    bool starts[256];
    constexpr NameBytes() : is(), starts()
    {
        for (int c = 0; c < 256; ++c)
        {
            // Digits count as a start too, so <1a> is read as an element.
            starts[c] = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        c == '_' || c == ':' || c >= 0x80;
            is[c] = starts[c] || c == '-' || c == '.';
        }
    }
};
constexpr NameBytes g_NameBytes;

inline bool IsNameByte(char c)
{
    // The cast keeps bytes of 0x80 and above from becoming negative indexes where char is signed.
    return g_NameBytes.is[static_cast<unsigned char>(c)];
}

inline bool IsNameStart(char c)
{
    return g_NameBytes.starts[static_cast<unsigned char>(c)];
}

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The declaration is looked for in this many bytes up to the first ">".
const size_t DeclarationWindow = 255;
const size_t MinScratchBytes = 128;
// A reference is shown in messages up to this many bytes.
const int MaxShownReference = 24;

struct NamedEntity
{
    const char* name;
    size_t length;
    char value;
};
const NamedEntity g_NamedEntities[] = {
    {"lt", 2, '<'}, {"gt", 2, '>'}, {"amp", 3, '&'}, {"quot", 4, '"'}, {"apos", 4, '\''},
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int DecimalDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Code point of the digits in [p, end) ("x" first for hexadecimal; leading
// zeros allowed), -1 when they are no number, -2 when the number names no
// character (a surrogate or beyond U+10FFFF).
long ParseCharacterReference(const char* p, const char* end)
{
    int base = 10;
    int (*digit)(char) = &DecimalDigit;
    if (p < end && *p == 'x')
    {
        base = 16;
        digit = &HexDigit;
        ++p;
    }
    // No digits at all, as in "&#;" or "&#x;".
    if (p == end)
        return -1;
    long value = 0;
    for (; p < end; ++p)
    {
        int d = digit(*p);
        if (d < 0)
            return -1;
        // Capped at one past the last code point, so any number of digits stays clear of overflow:
        // the largest product is 0x110000 * 16 + 15. Once there the value stays there, as a
        // further digit can only raise it, and it ends as -2.
        value = std::min(value * base + d, 0x110000L);
    }
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return -2;
    return value;
}

const char* Find(const char* p, const char* end, char c)
{
    // An empty range has to return here, before the difference is cast to an unsigned size.
    if (p >= end)
        return nullptr;
    return static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p)));
}

const char* FindText(const char* p, const char* end, const char* text)
{
    size_t n = std::strlen(text);
    if (end - p < static_cast<ptrdiff_t>(n))
        return nullptr;
    // The last place where text still fits, so the memcmp below stays inside the range: in 10
    // bytes a 3-byte text starts at offset 7 at the latest.
    const char* last = end - n;
    for (; p <= last; ++p)
    {
        p = Find(p, last + 1, text[0]);
        if (!p)
            return nullptr;
        if (std::memcmp(p, text, n) == 0)
            return p;
    }
    return nullptr;
}

class CXmlParser
{
public:
    // Copies neither the data nor the source name; both must outlive Run.
    CXmlParser(const char* data, size_t size, const char* source)
        : m_Begin(data), m_End(data + size), m_Source(source ? source : "(memory)")
    {
    }

    void* context = nullptr;
    XmlElementCallback onElementBegin = nullptr;
    XmlAttributeCallback onAttribute = nullptr;
    XmlElementCallback onStartTagEnd = nullptr;
    XmlElementCallback onElementEnd = nullptr;
    XmlTextCallback onText = nullptr;

    bool Run();

private:
    bool Fail(const char* at, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void Warn(const char* at, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void Report(int level, const char* kind, const char* at, const char* format, va_list args);
    bool ReadDeclaration(const char*& p);
    bool ParseMarkup(const char*& p);
    bool ParseEndTag(const char*& p);
    bool SkipSection(const char*& p, const char* open, const char* close, const char* what);
    bool SkipDoctype(const char*& p);
    bool ParseStartTag(const char*& p);
    bool ParseAttribute(const char*& p);
    bool DeliverText(const char* endTag);
    bool Decode(const char* b, const char* e, size_t& length);
    bool DecodeReference(const char* amp, const char* semicolon, char*& out);
    const char* ReferenceEnd(const char* amp, const char* end) const;
    char* Scratch(size_t bytes);

    const char* m_Begin;
    const char* m_End;
    const char* m_Source;
    // Entries below m_Depth are the open elements; the one at m_Depth is the element being opened
    // or closed at the moment.
    XmlLevel m_Levels[XmlMaxDepth] = {};
    int m_Depth = 0;
    bool m_Utf8 = false;
    // Overwritten by the next value or text that needs decoding.
    std::unique_ptr<char[]> m_Scratch;
    size_t m_ScratchSize = 0;
};

void CXmlParser::Report(int level, const char* kind, const char* at, const char* format, va_list args)
{
    // Longer messages are cut to 255 bytes, which bounds the element and attribute names they
    // quote.
    char what[256];
    vsnprintf(what, sizeof(what), format, args);
    long line = 1 + std::count(m_Begin, std::min(at, m_End), '\n');
    diag::CLog::GetInstance()->Write("xml", level, "%s in \"%s\" at line %ld: %s", kind, m_Source, line,
                                     what);
}

// Returns false so that a caller can log and stop in one statement.
bool CXmlParser::Fail(const char* at, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(diag::LogError, "parse error", at, format, args);
    va_end(args);
    return false;
}

void CXmlParser::Warn(const char* at, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(diag::LogWarning, "warning", at, format, args);
    va_end(args);
}

// Grows but never shrinks, and growing drops the old contents, so the full size has to be asked
// for before the first byte is written. A request for 20 bytes allocates 128, a later one for 300
// allocates 300.
char* CXmlParser::Scratch(size_t bytes)
{
    if (bytes > m_ScratchSize)
    {
        m_ScratchSize = std::max(bytes, MinScratchBytes);
        m_Scratch.reset(new char[m_ScratchSize]);
    }
    return m_Scratch.get();
}

// Finds "xml" anywhere in the window, not just behind "<?". For <?xml version="1.0"?> the ">" is
// at offset 20, so the window is 21 bytes and reading goes on at offset 21.
bool CXmlParser::ReadDeclaration(const char*& p)
{
    const char* close = Find(m_Begin, m_End, '>');
    if (close)
    {
        const char* windowEnd =
            m_Begin + std::min<size_t>(static_cast<size_t>(close + 1 - m_Begin), DeclarationWindow);
        if (FindText(m_Begin, windowEnd, "xml"))
        {
            // Just these two spellings count: "Utf-8", or an encoding named beyond the window,
            // leaves the flag false.
            m_Utf8 = FindText(m_Begin, windowEnd, "utf-8") || FindText(m_Begin, windowEnd, "UTF-8");
            p = close + 1;
            return true;
        }
    }
    return Fail(m_Begin, "no XML declaration");
}

bool CXmlParser::Run()
{
    // Lengths are handed out as int, and this bound keeps the casts from size and pointer
    // differences in range.
    if (m_End - m_Begin > INT_MAX)
        return Fail(m_Begin, "more than %d bytes", INT_MAX);
    const char* p = nullptr;
    if (!ReadDeclaration(p))
        return false;
    while (p < m_End)
    {
        // Character data is jumped over here; it is delivered later from the Text pointer its
        // element has kept. What stands outside the root is ignored.
        p = Find(p, m_End, '<');
        if (!p)
            break;
        if (!ParseMarkup(p))
            return false;
    }
    if (m_Depth > 0)
    {
        const XmlLevel& open = m_Levels[m_Depth - 1];
        return Fail(m_End, "element <%.*s> is not closed at the end of the data", open.NameLength, open.Name);
    }
    return true;
}

bool CXmlParser::ParseMarkup(const char*& p)
{
    if (m_End - p < 2)
        return Fail(p, "unexpected end of data inside a tag");
    // End tags go first because they deliver the open element's Text, which the next step clears.
    if (p[1] == '/')
        return ParseEndTag(p);
    // A child, comment or processing instruction ends the parent's claim to text for good:
    // <a>x<b/>y</a> delivers neither "x" nor "y".
    if (m_Depth > 0)
        m_Levels[m_Depth - 1].Text = nullptr;
    if (p[1] == '!')
    {
        // The length tests come first so that memcmp does not read past the end of the buffer.
        if (m_End - p >= 4 && std::memcmp(p, "<!--", 4) == 0)
            return SkipSection(p, "<!--", "-->", "comment");
        if (m_End - p >= 9 && std::memcmp(p, "<!DOCTYPE", 9) == 0)
            return SkipDoctype(p);
        if (m_End - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0)
            return Fail(p, "CDATA sections are not supported");
        return Fail(p, "unknown markup after \"<!\"");
    }
    if (p[1] == '?')
        return SkipSection(p, "<?", "?>", "processing instruction");
    return ParseStartTag(p);
}

bool CXmlParser::SkipSection(const char*& p, const char* open, const char* close, const char* what)
{
    // The search starts behind the opening mark, so the dashes of "<!-->" do not close the comment
    // they open.
    const char* end = FindText(p + std::strlen(open), m_End, close);
    if (!end)
        return Fail(p, "%s is not closed", what);
    p = end + std::strlen(close);
    return true;
}

// "<!DOCTYPE ...>" with an optional internal subset in brackets.
bool CXmlParser::SkipDoctype(const char*& p)
{
    const char* q = p + 9;
    int brackets = 0;
    char quote = 0;
    for (; q < m_End; ++q)
    {
        char c = *q;
        // Within quotes only the same quote character counts; a ">" or bracket there is plain
        // text. Outside them, a ">" inside the internal subset is passed over because brackets is
        // still 1.
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[')
            ++brackets;
        else if (c == ']')
            --brackets;
        else if (c == '>' && brackets <= 0)
        {
            p = q + 1;
            return true;
        }
    }
    return Fail(p, "document type declaration is not closed");
}

bool CXmlParser::ParseEndTag(const char*& p)
{
    const char* close = Find(p + 2, m_End, '>');
    if (!close)
        return Fail(p, "unexpected end of data inside a tag");
    if (m_Depth == 0)
        return Fail(p, "end tag without an open element");
    // Lowered before the callbacks, so that m_Depth is the index of the element being closed,
    // which DeliverText relies on.
    --m_Depth;
    if (close != p + 2) // the bare "</>" only closes the level
    {
        XmlLevel& level = m_Levels[m_Depth];
        if (level.Text)
        {
            // The bytes between the start tag's ">" and this "<": 2 for <a>hi</a>. For <a></a> it
            // is 0, and onText is still called. Set even without onText, so onElementEnd can read
            // it.
            level.TextLength = static_cast<int>(p - level.Text);
            if (onText && !DeliverText(p))
                return false;
        }
        if (onElementEnd)
            onElementEnd(context, m_Levels, m_Depth);
    }
    p = close + 1;
    return true;
}

// Hands the text to onText, straight from the buffer when there is nothing to decode. "a&amp;b" is
// 7 bytes in the buffer and arrives as "a&b" with a TextLength of 4, the terminator included.
bool CXmlParser::DeliverText(const char* endTag)
{
    XmlLevel& level = m_Levels[m_Depth];
    if (!Find(level.Text, endTag, '&'))
    {
        onText(context, m_Levels, m_Depth, m_Utf8);
        return true;
    }
    size_t length = 0;
    if (!Decode(level.Text, endTag, length))
        return false;
    // Decode reserved this extra byte.
    m_Scratch[length] = '\0';
    const char* text = level.Text;
    int textLength = level.TextLength;
    level.Text = m_Scratch.get();
    level.TextLength = static_cast<int>(length + 1);
    onText(context, m_Levels, m_Depth, m_Utf8);
    // Back to the source bytes, so onElementEnd sees the undecoded text and no level keeps a
    // pointer into the scratch buffer.
    level.Text = text;
    level.TextLength = textLength;
    return true;
}

bool CXmlParser::ParseStartTag(const char*& p)
{
    const char* q = p + 1;
    // Only spaces are allowed before the name; a tab or line break there is an error.
    while (q < m_End && *q == ' ')
        ++q;
    if (q == m_End)
        return Fail(p, "unexpected end of data inside a tag");
    if (!IsNameStart(*q))
        return Fail(p, "element name expected after \"<\"");
    // Must precede the use of m_Levels[m_Depth]: valid indexes end at XmlMaxDepth - 1.
    if (m_Depth >= XmlMaxDepth)
        return Fail(p, "elements nested deeper than %d levels", XmlMaxDepth);
    const char* name = q;
    while (q < m_End && IsNameByte(*q))
        ++q;
    // The entry is reused by every element at this depth. User is left alone, so onElementBegin
    // finds what an earlier sibling stored and has to reset it if that matters.
    XmlLevel& level = m_Levels[m_Depth];
    level.Name = name;
    level.NameLength = static_cast<int>(q - name);
    level.Text = nullptr;
    level.TextLength = 0;
    if (onElementBegin)
        onElementBegin(context, m_Levels, m_Depth);
    // Blanks between attributes are optional, since ParseAttribute stops right behind the closing
    // quote: a="1"b="2" gives two attributes.
    for (;;)
    {
        while (q < m_End && IsBlank(*q))
            ++q;
        if (q == m_End)
            return Fail(p, "unexpected end of data inside a tag");
        if (*q == '/' || *q == '>')
            break;
        if (!IsNameStart(*q))
            return Fail(q, "unexpected \"%c\" in the start tag of <%.*s>", *q, level.NameLength, level.Name);
        if (!ParseAttribute(q))
            return false;
    }
    // Called before the "/" is checked, so a start tag ending in "/ >" has had this callback when
    // the parse fails.
    if (onStartTagEnd)
        onStartTagEnd(context, m_Levels, m_Depth);
    if (*q == '/')
    {
        if (q + 1 == m_End || q[1] != '>')
            return Fail(q, "\"/\" not followed by \">\" in the start tag of <%.*s>", level.NameLength,
                        level.Name);
        // An empty element never raises m_Depth and gets no onText.
        if (onElementEnd)
            onElementEnd(context, m_Levels, m_Depth);
        p = q + 2;
        return true;
    }
    level.Text = q + 1;
    ++m_Depth;
    // At the deepest allowed level there is no next entry to clear.
    if (m_Depth < XmlMaxDepth)
        m_Levels[m_Depth].Text = nullptr;
    p = q + 1;
    return true;
}

// name="value" (or 'value'); anything but "<" and ">" may stand between the
// name and the opening quote, as the engine's files were read.
bool CXmlParser::ParseAttribute(const char*& q)
{
    const char* name = q;
    while (q < m_End && IsNameByte(*q))
        ++q;
    XmlSpan nameSpan{name, static_cast<int>(q - name)};
    // Stops at the first quote of either kind. A "<" or ">" before it means the value is missing,
    // and without this test the quote of a later tag would be taken.
    for (; q < m_End && *q != '"' && *q != '\''; ++q)
        if (*q == '<' || *q == '>')
            return Fail(q, "attribute \"%.*s\" has no quoted value", nameSpan.Length, name);
    if (q == m_End)
        return Fail(name, "unexpected end of data inside a tag");
    const char* value = q + 1;
    // Only the quote that opened the value closes it, so the value may hold the other kind as well
    // as "<" and ">".
    const char* close = Find(value, m_End, *q);
    if (!close)
        return Fail(name, "value of attribute \"%.*s\" is not closed", nameSpan.Length, name);
    XmlSpan valueSpan{value, static_cast<int>(close - value)};
    if (Find(value, close, '&'))
    {
        size_t length = 0;
        if (!Decode(value, close, length))
            return false;
        // Unlike a decoded text, a decoded value gets no terminator and its length counts none.
        // The callback has to copy it to keep it, as the next decoding reuses the buffer.
        valueSpan = XmlSpan{m_Scratch.get(), static_cast<int>(length)};
    }
    if (onAttribute)
        onAttribute(context, m_Levels, m_Depth, nameSpan, valueSpan, m_Utf8);
    q = close + 1;
    return true;
}

// The ";" of the reference that amp starts: "&" + a name or "#" + name bytes,
// then ";". Null when the "&" starts no reference.
const char* CXmlParser::ReferenceEnd(const char* amp, const char* end) const
{
    const char* p = amp + 1;
    if (p < end && *p == '#')
        ++p;
    else if (p == end || !IsNameStart(*p))
        return nullptr;
    while (p < end && IsNameByte(*p))
        ++p;
    // "&amp;" gives its ";", while "& Jerry" and "&;" give null and are read as they stand. "&#;"
    // does pass, and then fails as a malformed character reference.
    return p < end && *p == ';' && p > amp + 1 ? p : nullptr;
}

// Decodes [b, e) into the scratch buffer (with room for a terminator behind).
// References never grow: the decoded text is at most as long as the source.
bool CXmlParser::Decode(const char* b, const char* e, size_t& length)
{
    // Sized once for the whole range, so out stays valid through the loop.
    char* out = Scratch(static_cast<size_t>(e - b) + 1);
    const char* p = b;
    while (p < e)
    {
        const char* amp = Find(p, e, '&');
        if (!amp)
            amp = e;
        std::memcpy(out, p, static_cast<size_t>(amp - p));
        out += amp - p;
        if (amp == e)
            break;
        const char* semicolon = ReferenceEnd(amp, e);
        if (!semicolon)
        {
            Warn(amp, "\"&\" starts no reference and is read as itself");
            *out++ = '&';
            // Only the "&" is consumed; what follows is scanned again and may hold a real
            // reference.
            p = amp + 1;
            continue;
        }
        if (!DecodeReference(amp, semicolon, out))
            return false;
        p = semicolon + 1;
    }
    length = static_cast<size_t>(out - m_Scratch.get());
    return true;
}

bool CXmlParser::DecodeReference(const char* amp, const char* semicolon, char*& out)
{
    const char* name = amp + 1;
    size_t n = static_cast<size_t>(semicolon - name);
    // Counts the "&" and the ";", and limits how much of an overlong reference the message quotes.
    const int shown = static_cast<int>(std::min<ptrdiff_t>(semicolon + 1 - amp, MaxShownReference));
    if (*name != '#')
    {
        for (const NamedEntity& entity : g_NamedEntities)
            if (n == entity.length && std::memcmp(name, entity.name, n) == 0)
            {
                *out++ = entity.value;
                return true;
            }
        return Fail(amp, "unknown entity \"%.*s\"", shown, amp);
    }
    long cp = ParseCharacterReference(name + 1, semicolon);
    if (cp == -1)
        return Fail(amp, "malformed character reference \"%.*s\"", shown, amp);
    if (cp == -2)
        return Fail(amp, "character reference \"%.*s\" names no character", shown, amp);
    // A zero byte would cut the text short: the reference is left out.
    if (cp == 0)
    {
        Warn(amp, "character reference \"%.*s\" to U+0000 is left out", shown, amp);
        return true;
    }
    // Written as UTF-8 whatever the declaration names: "&#xE9;" becomes the two bytes C3 A9.
    out = misc::PutUtf8(out, static_cast<char32_t>(cp));
    return true;
}
} // namespace

bool ParseXml(const void* data, size_t size, void* context, XmlElementCallback onElementBegin,
              XmlAttributeCallback onAttribute, XmlElementCallback onStartTagEnd,
              XmlElementCallback onElementEnd, XmlTextCallback onText, const char* source)
{
    // Null data counts as empty and fails for want of a declaration. The parser ends with this
    // call, and the levels and decoded text go with it; undecoded names, values and texts point
    // into the caller's buffer.
    CXmlParser parser(static_cast<const char*>(data), data ? size : 0, source);
    parser.context = context;
    parser.onElementBegin = onElementBegin;
    parser.onAttribute = onAttribute;
    parser.onStartTagEnd = onStartTagEnd;
    parser.onElementEnd = onElementEnd;
    parser.onText = onText;
    return parser.Run();
}
} // namespace core
} // namespace bw
