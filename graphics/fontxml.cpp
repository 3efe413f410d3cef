/*
 * Turns a font's XML into a FontSource, and a FontSource plus the surface size into the binary
 * block that FontData reads. During parsing, static callbacks get the parser as their context,
 * mark each element with its kind, and send its attributes through a name table to a setter. Font
 * setters fill the metrics and keep the kerning texts, Char setters fill one shared glyph that is
 * stored when the element ends, and kerning is paired up after the last element. Problems are held
 * until the end, since a file of font declarations is not to be complained about. BuildFontBlock
 * then lays out header, glyphs and pairs.
 */
#include "graphics/fontxml.h"

#include "core/datareport.h"
#include "core/littleendian.h"
#include "core/numberreader.h"
#include "core/numbers.h"
#include "core/textconvert.h"
#include "core/textutils.h"
#include "core/xml.h"
#include "core/xmlplace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bw
{
namespace graphics
{
namespace
{
const uint16_t SpaceCode = 32;
const uint16_t NewlineCode = 10;

// Tokens between runs of spaces.
std::vector<std::string> SplitOnSpaces(const std::string& text)
{
    // Only the space character separates; a tab or line break stays inside its token. " 1  2"
    // gives "1" and "2".
    std::vector<std::string> tokens;
    size_t pos = 0;
    while (pos < text.size())
    {
        const size_t start = text.find_first_not_of(' ', pos);
        if (start == std::string::npos)
            break;
        // Without a further space find returns npos, which the minimum turns into the end of the
        // text.
        const size_t end = std::min(text.find(' ', start), text.size());
        tokens.push_back(text.substr(start, end - start));
        pos = end;
    }
    return tokens;
}

// The first UTF-16 unit of a UTF-8 text, 0 for an empty one.
uint16_t FirstUnit(const std::string& utf8)
{
    const std::wstring wide = misc::Utf8ToWide(utf8);
    return wide.empty() ? 0 : static_cast<uint16_t>(wide[0]);
}

enum class ElementKind
{
    Other,
    Font,
    Char
};

const char* const kChannel = "font";

// Whole-number tokens between blanks, as scanf's %i reads them, each held to
// [low, high]; what is wrong with them is told with the attribute.
struct ReadInts
{
    const char* worst = nullptr; // the problem told
    int read = 0;                // numbers taken, up to the first that is none
    std::string extra;           // tokens beyond those asked for
};

// The caller fills out with defaults first: entries without a token of their own keep them. For
// the padding text "1 2 x 4" the first two numbers are stored, reading stops at "x", and the last
// two sides stay as they were.
ReadInts ReadIntTokens(const std::string& text, int count, long long low, long long high, long long* out)
{
    ReadInts result;
    const std::vector<std::string> tokens = SplitOnSpaces(text);
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        if (int(i) == count)
        {
            result.extra = text.substr(text.find(tokens[i], 0));
            break;
        }
        const diag::NumberRead<long long> read =
            diag::ReadDataInt(tokens[i].c_str(), diag::NumberRule::Leading, low, high, 0, 0);
        if (read.problem == diag::NotANumber)
        {
            result.worst = read.problem;
            break;
        }
        out[i] = read.value;
        result.read = int(i) + 1;
        // A later problem replaces an earlier one, so one message stands for the whole attribute.
        if (read.problem)
            result.worst = read.problem;
    }
    return result;
}

std::string IntsText(const long long* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + std::to_string(values[i]);
    return text;
}

// Lives for one parse. It keeps a reference to the FontSource, which must outlive it, and state
// that passes from one callback to the next: the current depth and attribute, the declaration
// being read, the glyph under construction and the kerning texts.
class FontXmlParser
{
public:
    FontXmlParser(FontSource& font, const char* source)
        : m_Font(font), m_Place(kChannel, source ? source : "(memory)")
    {
    }

    bool Parse(const void* data, size_t size, const char* source)
    {
        // Until the end it is not known whether the file is a font's or one
        // of font declarations (named by mistake): only a font's is told.
        m_Place.Defer();
        const bool parsed = core::ParseXml(data, size, this, &OnElementBegin, &OnAttribute, &OnStartTagEnd,
                                           &OnElementEnd, nullptr, source);
        // Has to run before the held problems are told or dropped, so that those of the kerning
        // share their fate. It also runs after a failed parse, on whatever was read by then.
        CollectKerning();
        if (m_Font.Declared.empty())
            m_Place.Tell();
        else
            m_Place.Drop();
        return parsed;
    }

private:
    // Setters take the attribute's text alone; where it stood is known from m_Depth and
    // m_Attribute, which must be set before the call.
    typedef void (FontXmlParser::*AttributeHandler)(const std::string& value);
    struct AttributeEntry
    {
        const char* name;
        AttributeHandler handler;
    };

    static const AttributeEntry FontAttributes[];
    static const AttributeEntry CharAttributes[];

    // The kind is stored as a number in the level's user pointer. OnElementBegin writes it for
    // every element, before the other callbacks read it.
    static ElementKind KindOf(const core::XmlLevel& level)
    {
        return static_cast<ElementKind>(reinterpret_cast<uintptr_t>(level.User[0]));
    }
    static void OnElementBegin(void* context, core::XmlLevel* levels, int depth)
    {
        FontXmlParser& parser = *static_cast<FontXmlParser*>(context);
        parser.m_Place.Begin(levels, depth);
        core::XmlLevel& level = levels[depth];
        const size_t length = static_cast<size_t>(level.NameLength);
        ElementKind kind = ElementKind::Other;
        if (misc::EqualsIgnoringCase(level.Name, length, "font"))
            kind = ElementKind::Font;
        else if (misc::EqualsIgnoringCase(level.Name, length, "char"))
            kind = ElementKind::Char;
        else
            parser.m_Place.Hold(depth, "", diag::IgnoredValue, std::string(level.Name, length), "");
        level.User[0] = reinterpret_cast<void*>(static_cast<uintptr_t>(kind));
        if (depth == 0)
            parser.m_Font.Root = parser.m_Place.Location(0);
        // Not set back when an element ends. Only attribute handling reads it, and an element's
        // attributes come before its children; OnElementEnd uses its own depth argument.
        parser.m_Depth = depth;
        // Cleared for each element, so that a Font without id or file does not take over those of
        // an earlier one.
        parser.m_DeclaredId.clear();
        parser.m_DeclaredFile.clear();
        parser.m_DeclaresFile = false;
    }
    static void OnAttribute(void* context, core::XmlLevel* levels, int depth, const core::XmlSpan& name,
                            const core::XmlSpan& value, bool)
    {
        FontXmlParser& parser = *static_cast<FontXmlParser*>(context);
        const std::string text(value.Ptr, static_cast<size_t>(value.Length));
        const size_t length = static_cast<size_t>(name.Length);
        switch (KindOf(levels[depth]))
        {
        case ElementKind::Font:
            // A font declaration's attributes, in a file of them.
            if (misc::EqualsIgnoringCase(name.Ptr, length, "id"))
            {
                parser.m_DeclaredId = text;
                parser.m_Place.SetId(depth, value.Ptr, static_cast<size_t>(value.Length));
            }
            else if (misc::EqualsIgnoringCase(name.Ptr, length, "file"))
            {
                parser.m_DeclaredFile = text;
                parser.m_DeclaresFile = true;
            }
            // "id" and "file" are not in the table, so Apply holds them as ignored values. In a
            // file of declarations that is dropped at the end; in a glyph file it is told.
            parser.Apply(FontAttributes, name, text);
            break;
        case ElementKind::Char:
            if (misc::EqualsIgnoringCase(name.Ptr, length, "code"))
                parser.m_Place.SetId(depth, value.Ptr, static_cast<size_t>(value.Length));
            parser.Apply(CharAttributes, name, text);
            break;
        // The element itself was already held as ignored when it began, so its attributes add
        // nothing.
        case ElementKind::Other:
            break;
        }
    }
    // By now all attributes of the tag have been seen, so id and file may stand in either order. A
    // Font counts as a declaration when it has a file attribute, even an empty one.
    static void OnStartTagEnd(void* context, core::XmlLevel* levels, int depth)
    {
        FontXmlParser& parser = *static_cast<FontXmlParser*>(context);
        if (KindOf(levels[depth]) == ElementKind::Font && parser.m_DeclaresFile)
            parser.m_Font.Declared.push_back(
                FontDeclared{parser.m_DeclaredId, parser.m_DeclaredFile, parser.m_Place.Location(depth)});
        parser.m_Place.Flush(depth);
    }
    // The glyph is copied into the map here and m_Glyph is not reset. An attribute that a Char
    // leaves out therefore keeps the value of the Char before it: without Width, it gets the
    // previous advance.
    static void OnElementEnd(void* context, core::XmlLevel* levels, int depth)
    {
        FontXmlParser& parser = *static_cast<FontXmlParser*>(context);
        if (KindOf(levels[depth]) != ElementKind::Char)
            return;
        const uint16_t code = parser.m_Glyph.Code;
        // A later Char of a code replaces the earlier one.
        if (parser.m_Font.Glyphs.count(code))
            parser.m_Place.Report(depth, "Code", diag::DuplicateId, parser.m_CodeText, "this Char");
        parser.m_Font.Glyphs[code] = parser.m_Glyph;
    }

    // The first entry whose name matches, whatever the case, gets the value. The walk ends at the
    // entry with a null name, so each table must close with one. A name that is not found is held
    // as ignored.
    void Apply(const AttributeEntry* table, const core::XmlSpan& name, const std::string& value)
    {
        for (const AttributeEntry* entry = table; entry->name; ++entry)
            if (misc::EqualsIgnoringCase(name.Ptr, static_cast<size_t>(name.Length), entry->name))
            {
                // Set before the handler runs, since the handler names this attribute when it
                // holds a problem.
                m_Attribute = entry->name;
                (this->*entry->handler)(value);
                return;
            }
        m_Place.Hold(m_Depth, std::string(name.Ptr, static_cast<size_t>(name.Length)).c_str(),
                     diag::IgnoredValue, value, "");
    }
    void Tell(const char* problem, const std::string& value, const std::string& used)
    {
        if (problem)
            m_Place.Hold(m_Depth, m_Attribute, problem, value, used);
    }
    // The range asked for is that of int32_t, so the final cast loses nothing.
    int32_t ReadInt(const std::string& value)
    {
        const diag::NumberRead<long long> read =
            diag::ReadDataInt(value.c_str(), diag::NumberRule::Leading, INT32_MIN, INT32_MAX);
        Tell(read.problem, value, read.used);
        return int32_t(read.value);
    }

    // Font: "left top right bottom", each as by %i; missing ones unchanged.
    void SetPadding(const std::string& value)
    {
        misc::Insets<int>& padding = m_Font.Metrics.Padding;
        // Starting from the present sides is what leaves the missing ones unchanged. The text
        // order is left, top, right, bottom; the block stores left, right, top, bottom.
        long long sides[4] = {padding.Left, padding.Top, padding.Right, padding.Bottom};
        const ReadInts read = ReadIntTokens(value, 4, INT32_MIN, INT32_MAX, sides);
        padding.Left = int(sides[0]);
        padding.Top = int(sides[1]);
        padding.Right = int(sides[2]);
        padding.Bottom = int(sides[3]);
        Tell(read.worst, value, IntsText(sides, 4));
        if (!read.extra.empty())
            m_Place.Hold(m_Depth, m_Attribute, diag::IgnoredValue, read.extra, "");
    }
    void SetSpace(const std::string& value) { m_Font.Metrics.SpaceWidth = ReadInt(value); }
    void SetLineGap(const std::string& value) { m_Font.Metrics.LineSpacing = ReadInt(value); }
    void SetSymbolGap(const std::string& value) { m_Font.Metrics.SymbolGap = ReadInt(value); }
    // Stores the height without the vertical padding: 40 with top 2 and bottom 3 gives 35. It uses
    // the padding read so far, so Padding has to stand before PixHeight in the tag. The
    // subtraction is done in double, because the difference of two extreme ints would overflow int
    // before it could be limited.
    void SetPixHeight(const std::string& value)
    {
        const misc::Insets<int>& padding = m_Font.Metrics.Padding;
        m_Font.Metrics.PixHeight = misc::SaturateToInt(double(ReadInt(value)) - padding.Top - padding.Bottom);
    }
    // Turns the given distance around by taking it from the stored, already reduced height: with
    // 35 stored, 10 gives 25. PixHeight has to stand before Baseline, or the subtraction starts
    // from 0.
    void SetBaseline(const std::string& value)
    {
        m_Font.Metrics.Baseline = misc::SaturateToInt(double(m_Font.Metrics.PixHeight) - ReadInt(value));
    }
    // Spaces part the pairs, so a pair that contains a space cannot be given. The texts are only
    // kept here; CollectKerning matches them with the amounts, so KernPairs and KernData may come
    // in either order.
    void SetKernPairs(const std::string& value) { m_PairTexts = SplitOnSpaces(value); }
    void SetKernData(const std::string& value)
    {
        m_Amounts = SplitOnSpaces(value);
        m_KernDepth = m_Depth;
    }

    // Char: "x1 y1 x2 y2"; the height counts both end rows, the width not.
    void SetRect(const std::string& value)
    {
        long long corners[4] = {0, 0, 0, 0};
        const ReadInts read = ReadIntTokens(value, 4, INT16_MIN, INT16_MAX, corners);
        // "10 20 18 31" gives width 8 and height 12. A corner that is missing counts as 0.
        const long long width = corners[2] - corners[0], height = corners[3] - corners[1] + 1;
        // Each corner fits 16 bits but their difference may not: from -30000 to 30000 the width is
        // 60000, kept as 32767.
        const long long keptWidth = std::max<long long>(INT16_MIN, std::min<long long>(INT16_MAX, width));
        const long long keptHeight = std::max<long long>(INT16_MIN, std::min<long long>(INT16_MAX, height));
        m_Glyph.X = static_cast<int16_t>(corners[0]);
        m_Glyph.Y = static_cast<int16_t>(corners[1]);
        m_Glyph.Width = static_cast<int16_t>(keptWidth);
        m_Glyph.Height = static_cast<int16_t>(keptHeight);
        const bool sizeKept = keptWidth == width && keptHeight == height;
        // A problem with the numbers themselves goes first; a limited width or height is told only
        // when the corners were read without one.
        Tell(!read.worst && !sizeKept ? diag::OutOfRange : read.worst, value, IntsText(corners, 4));
        if (!read.extra.empty())
            m_Place.Hold(m_Depth, m_Attribute, diag::IgnoredValue, read.extra, "");
    }
    // This is the advance of the pen, not the width of the rectangle. The fraction is cut off, so
    // 7.9 becomes 7, and the message shows the whole number in use. Limiting to 0..65535
    // beforehand keeps the cast in range.
    void SetWidth(const std::string& value)
    {
        const diag::NumberRead<float> read =
            diag::ReadDataFloat(value.c_str(), diag::NumberRule::Leading, 0, UINT16_MAX);
        m_Glyph.Advance = static_cast<uint16_t>(read.value);
        Tell(read.problem, value, std::to_string(m_Glyph.Advance));
    }
    // The attribute holds the character itself, not its number: "A" is code 65, while "65" is
    // taken as the character "6", code 54, and told as more than one character.
    void SetCode(const std::string& value)
    {
        const std::wstring wide = misc::Utf8ToWide(value);
        m_Glyph.Code = FirstUnit(value);
        // Kept as written, for OnElementEnd to show if the code turns out to be a duplicate.
        m_CodeText = value;
        if (wide.empty())
            m_Place.Hold(m_Depth, m_Attribute, "is empty", value, "code 0");
        else if (wide.size() > 1)
            m_Place.Hold(m_Depth, m_Attribute, "is more than one character", value,
                         "\"" + misc::WideToUtf8(wide.substr(0, 1)) + "\"");
    }

    // Matches pair and amount by position: "AV To" with "-2 -1" puts V after A at -2 and o after T
    // at -1. Entries keep the order of the text, which lets BuildFontBlock have the last of equal
    // pairs win.
    void CollectKerning()
    {
        for (size_t i = 0; i < m_PairTexts.size(); ++i)
        {
            const std::wstring pair = misc::Utf8ToWide(m_PairTexts[i]);
            // A longer text is reported and cut to its first two characters. A shorter one is
            // skipped, but its amount is passed over with it, so the pairs that follow still meet
            // their own amounts.
            if (pair.size() != 2)
                m_Place.Report(m_KernDepth, "KernPairs",
                               pair.size() < 2 ? diag::IgnoredValue : "is more than a pair", m_PairTexts[i],
                               pair.size() < 2 ? "" : "\"" + misc::WideToUtf8(pair.substr(0, 2)) + "\"");
            if (pair.size() < 2)
                continue;
            // A pair beyond the end of the amounts is kept with amount 0.
            int32_t amount = 0;
            if (i < m_Amounts.size())
            {
                const diag::NumberRead<long long> read =
                    diag::ReadDataInt(m_Amounts[i].c_str(), diag::NumberRule::Leading, INT16_MIN, INT16_MAX);
                amount = int32_t(read.value);
                if (read.problem)
                    m_Place.Report(m_KernDepth, "KernData", read.problem, m_Amounts[i], read.used);
            }
            m_Font.Kerning.push_back(FontKerningEntry{static_cast<uint16_t>(pair[0]),
                                                      static_cast<uint16_t>(pair[1]),
                                                      static_cast<int16_t>(amount)});
        }
        // Amounts left over have no pair to belong to; they are reported one by one and not used.
        for (size_t i = m_PairTexts.size(); i < m_Amounts.size(); ++i)
            m_Place.Report(m_KernDepth, "KernData", diag::IgnoredValue, m_Amounts[i], "");
    }

    FontSource& m_Font;
    core::CXmlPlaces m_Place;
    int m_Depth = 0;              // of the element being read
    int m_KernDepth = 0;          // of the element that gave KernData
    const char* m_Attribute = ""; // the attribute being read
    std::string m_DeclaredId, m_DeclaredFile;
    bool m_DeclaresFile = false;
    std::string m_CodeText;
    // One glyph under construction for all Chars.
    FontGlyph m_Glyph = FontGlyph();
    std::vector<std::string> m_PairTexts;
    std::vector<std::string> m_Amounts;
};

// Names are compared without regard to case. The null entry at the end stops the search in Apply.
const FontXmlParser::AttributeEntry FontXmlParser::FontAttributes[] = {
    {"Padding", &FontXmlParser::SetPadding},
    {"Space", &FontXmlParser::SetSpace},
    {"LineGap", &FontXmlParser::SetLineGap},
    {"SymbolGap", &FontXmlParser::SetSymbolGap},
    {"PixHeight", &FontXmlParser::SetPixHeight},
    {"Baseline", &FontXmlParser::SetBaseline},
    {"KernPairs", &FontXmlParser::SetKernPairs},
    {"KernData", &FontXmlParser::SetKernData},
    {nullptr, nullptr}};

const FontXmlParser::AttributeEntry FontXmlParser::CharAttributes[] = {{"Rect", &FontXmlParser::SetRect},
                                                                       {"Width", &FontXmlParser::SetWidth},
                                                                       {"Code", &FontXmlParser::SetCode},
                                                                       {nullptr, nullptr}};

// The rectangle and the texture coordinates stay zero, so the glyph has no area and only moves the
// pen.
FontGlyph BlankGlyph(uint16_t code, int advance)
{
    FontGlyph glyph = FontGlyph();
    glyph.Code = code;
    glyph.Advance = static_cast<uint16_t>(advance);
    return glyph;
}

// A surface without size gives zero UVs.
void SetUV(FontGlyph& glyph, unsigned surfaceWidth, unsigned surfaceHeight)
{
    if (!surfaceWidth || !surfaceHeight)
        return;
    const float w = static_cast<float>(surfaceWidth), h = static_cast<float>(surfaceHeight);
    // On a 256 by 128 surface, a glyph at 64, 32 of size 16 by 16 gets 0.25, 0.25 and 0.3125,
    // 0.375. The sums for the far edges are made in int, so two int16_t values cannot overflow
    // there.
    glyph.U1 = glyph.X / w;
    glyph.V1 = glyph.Y / h;
    glyph.U2 = (glyph.X + glyph.Width) / w;
    glyph.V2 = (glyph.Y + glyph.Height) / h;
}

void PutHeader(unsigned char* p, const FontMetrics& m, uint32_t size, uint32_t glyphs)
{
    // The order here is the file order: nine fields from byte 8 to 43, followed by the glyph count
    // at 44. A change has to be matched in FontData::Read, and old caches would no longer fit.
    const int32_t fields[] = {m.PixHeight,    m.SpaceWidth,    m.LineSpacing, m.SymbolGap,     m.Baseline,
                              m.Padding.Left, m.Padding.Right, m.Padding.Top, m.Padding.Bottom};
    core::WriteU32LE(p, FontData::Magic);
    core::WriteU32LE(p + 4, size);
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
        core::WriteU32LE(p + 8 + 4 * i, static_cast<uint32_t>(fields[i]));
    core::WriteU32LE(p + 44, glyphs);
}

// Takes the offset of the pairs separately because the block counts in bytes from its start, while
// FontGlyph::FirstPair is an index into the pair list.
void PutGlyph(unsigned char* p, const FontGlyph& glyph, uint32_t pairOffset)
{
    core::WriteU16LE(p, glyph.Code);
    core::WriteU16LE(p + 2, glyph.Advance);
    const int16_t rect[] = {glyph.X, glyph.Y, glyph.Width, glyph.Height};
    // The casts keep the bits of negative values: -1 is written as 0xFFFF.
    for (size_t i = 0; i < 4; ++i)
        core::WriteU16LE(p + 4 + 2 * i, static_cast<uint16_t>(rect[i]));
    const float uv[] = {glyph.U1, glyph.V1, glyph.U2, glyph.V2};
    for (size_t i = 0; i < 4; ++i)
        core::WriteF32LE(p + 12 + 4 * i, uv[i]);
    core::WriteU32LE(p + 28, glyph.PairCount);
    core::WriteU32LE(p + 32, pairOffset);
}
} // namespace

// The result is only that of the XML parse. Glyphs and declarations are added to what font already
// holds, so callers pass a fresh one, and after a failure it may be partly filled.
bool ParseFontXml(const void* data, size_t size, FontSource& font, const char* source)
{
    return FontXmlParser(font, source).Parse(data, size, source);
}

std::vector<unsigned char> BuildFontBlock(const FontSource& font, unsigned surfaceWidth,
                                          unsigned surfaceHeight)
{
    std::map<uint16_t, FontGlyph> glyphs = font.Glyphs;
    for (auto& entry : glyphs)
        SetUV(entry.second, surfaceWidth, surfaceHeight);
    // Space and newline are put in whether or not the XML has them, replacing any Char with these
    // codes. A block thus has at least two glyphs. The map keeps the codes unique and ascending,
    // as the block requires.
    glyphs[SpaceCode] = BlankGlyph(SpaceCode, font.Metrics.SpaceWidth);
    glyphs[NewlineCode] = BlankGlyph(NewlineCode, 0);

    // Pairs by glyph, then by previous code; a later entry of a pair wins.
    std::map<uint16_t, std::map<uint16_t, int16_t>> pairs;
    // Second is the glyph that owns the pair, First the character before it. Pairs of a glyph that
    // is not in the table have no record to hang on and are left out, as are those of space and
    // newline.
    for (const FontKerningEntry& entry : font.Kerning)
        if (entry.Second != SpaceCode && entry.Second != NewlineCode && glyphs.count(entry.Second))
            pairs[entry.Second][entry.First] = entry.Amount;

    // With 3 glyphs and 2 kerning entries the pairs start at 48 + 3 * 36 = 156 and the block has
    // 164 bytes. Room is made for every entry, so entries left out or overridden leave zero bytes
    // at the end, which the size field counts too.
    const size_t pairsStart = FontData::HeaderSize + FontData::GlyphSize * glyphs.size();
    std::vector<unsigned char> block(pairsStart + FontData::PairSize * font.Kerning.size(), 0);
    PutHeader(block.data(), font.Metrics, static_cast<uint32_t>(block.size()),
              static_cast<uint32_t>(glyphs.size()));
    // Two write positions move through the block together, one over the glyph records and one over
    // the pairs.
    size_t glyphAt = FontData::HeaderSize, pairAt = pairsStart;
    for (auto& entry : glyphs)
    {
        FontGlyph& glyph = entry.second;
        const auto own = pairs.find(glyph.Code);
        glyph.PairCount = own == pairs.end() ? 0 : static_cast<uint32_t>(own->second.size());
        // A glyph without pairs gets the offset where the next run will start, so offsets never go
        // down from one glyph to the next.
        PutGlyph(block.data() + glyphAt, glyph, static_cast<uint32_t>(pairAt));
        glyphAt += FontData::GlyphSize;
        if (own == pairs.end())
            continue;
        // The inner map gives the previous codes in ascending order, which the search in FontData
        // depends on.
        for (const auto& pair : own->second)
        {
            core::WriteU16LE(block.data() + pairAt, pair.first);
            core::WriteU16LE(block.data() + pairAt + 2, static_cast<uint16_t>(pair.second));
            pairAt += FontData::PairSize;
        }
    }
    return block;
}
} // namespace graphics
} // namespace bw
