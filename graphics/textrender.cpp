/*
 * Each public operation validates its arguments into m_Context, fills the list of active walk
 * modules and runs Walk, which lays out the text and leaves the drawing or the answer to those
 * modules. WalkLines measures one line at a time with MeasureLine, and WalkLine places its
 * characters from what that left in m_Measured, so no other line may be measured in between.
 * ValidateFlags must come first, because it resets the whole context. The modules keep their state
 * between operations, so each has to be started again before it is added.
 */
#include "graphics/textrender.h"

#include "core/log.h"
#include "graphics/font.h"
#include "graphics/textwalkmodules.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace bw
{
namespace graphics
{
namespace
{
const char* const LogChannel = "graphics";
const uint32_t HorizontalBits = TextAlignLeft | TextAlignCenterH | TextAlignRight | TextAlignJustify;
const uint32_t VerticalBits = TextAlignTop | TextAlignCenterV | TextAlignBottom;
// Every bit from TextAlignLeft to TextAlignJustify.
const uint32_t AlignmentBits = 0x0FE0;
const wchar_t Newline = L'\n';

bool MoreThanOneBit(uint32_t bits)
{
    // Clearing the lowest set bit leaves something only if a second one was set: 0x60 & 0x5F is
    // 0x40, while 0x40 & 0x3F is 0. Zero gives false, so a missing alignment passes and gets its
    // default later.
    return (bits & (bits - 1)) != 0;
}

// As the C library classifies wide characters; ASCII, classified alike in
// every locale, without the call.
bool IsWhitespace(wchar_t c)
{
    if (c >= 0 && c < 0x80)
        return c == L' ' || (c >= L'\t' && c <= L'\r');
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}
} // namespace

// The modules, created once with the text renderer.
class CTextRender::Modules
{
public:
    WalkModuleNormalRender normal;
    WalkModuleSelectionRender selection;
    WalkModuleCharPosCalculator charPos;
    WalkModuleHitTester hitTester;
    WalkModuleTextSizeCalculator textSize;
    WalkModuleUnderlineRender underline;
    WalkModuleStrikethroughRender strikethrough;
};

CTextRender::CTextRender() : m_Context(), m_Box(), m_Modules(new Modules()), m_Active(), m_ActiveCount(0) {}

// Defaulted here, where Modules is complete; in the header the unique_ptr could not delete the
// forward-declared class.
CTextRender::~CTextRender() = default;

bool CTextRender::ValidateFlags(const CFont* font, const wchar_t* text, const misc::Rect<int>* box,
                                unsigned flags, unsigned length)
{
    diag::CLog* log = diag::CLog::GetInstance();
    if (!text)
    {
        log->Write(LogChannel, diag::LogError, "CTextRender::RenderText - invalid string pointer");
        return false;
    }
    if (!font || !box)
    {
        log->Write(LogChannel, diag::LogError, "CTextRender::RenderText - invalid font or box pointer");
        return false;
    }
    // Cleared before the alignment checks, so a measuring call passes with conflicting alignment
    // bits, while conflicting wrap flags still fail it below.
    if (flags & TextFlagMeasure)
        flags &= ~AlignmentBits;
    if (MoreThanOneBit(flags & HorizontalBits))
    {
        log->Write(LogChannel, diag::LogWarning, "Invalid horizontal text alignment");
        return false;
    }
    if (!(flags & HorizontalBits))
        flags |= TextAlignLeft;
    if (MoreThanOneBit(flags & VerticalBits))
    {
        log->Write(LogChannel, diag::LogWarning, "Invalid vertical text alignment");
        return false;
    }
    if (!(flags & VerticalBits))
        flags |= TextAlignTop;
    if ((flags & TextFlagWordWrap) && (flags & (TextFlagReserved4 | TextFlagNoWrap)))
    {
        log->Write(LogChannel, diag::LogWarning, "Invalid text wrapping flags");
        return false;
    }
    if (flags & TextFlagMeasure)
        flags = (flags & ~TextFlagWordWrap) | TextFlagNoWrap;

    m_Context = WalkContext();
    m_Context.font = font;
    m_Context.text = text;
    // A count never reaches past the text's end.
    m_Context.length = static_cast<uint32_t>(length ? wcsnlen(text, length) : std::wcslen(text));
    // A member copy, so the context's box pointer stays valid and the walk works with clamped
    // numbers, whatever the caller's box holds.
    m_Box = misc::Rect<int>(ClampCoordinate(box->X), ClampCoordinate(box->Y), ClampCoordinate(box->Width),
                            ClampCoordinate(box->Height));
    m_Context.box = &m_Box;
    m_Context.flags = flags;
    m_Context.selStart = m_Context.selEnd = -1;
    return true;
}

void CTextRender::ClearModules()
{
    m_ActiveCount = 0;
}

void CTextRender::AddModule(WalkModule* module)
{
    // A module beyond the array's eight places is dropped without a sign; RenderText adds at most
    // four.
    if (m_ActiveCount < m_Active.size())
        m_Active[m_ActiveCount++] = module;
}

// Each character's advance is kerning after the previous one, the glyph's
// advance and the symbol gap; a character without a glyph advances nothing.
CTextRender::LineMeasure CTextRender::MeasureLine(uint32_t from, uint32_t to)
{
    const CFont& font = *m_Context.font;
    const FontData* data = font.GetData();
    const wchar_t* text = m_Context.text;
    const bool wrap = (m_Context.flags & TextFlagWordWrap) != 0;
    const int symbolGap = font.GetSymbolGap();
    const int boxWidth = m_Context.box->Width;
    // Kept as long as the longest line yet, so that it seldom grows.
    MeasuredChar* measured = m_Measured.data();
    size_t room = m_Measured.size();
    int sum = 0, whitespace = 0;
    uint16_t previous = 0;
    // previous moves on even past a character without a glyph, so the next one is kerned against
    // that character and not against the last one placed.
    for (uint32_t i = from; i < to; previous = static_cast<uint16_t>(text[i]), ++i)
    {
        const wchar_t c = text[i];
        // The newline adds to the length but not to the width, and no MeasuredChar is written for
        // it, so WalkLine must test for it before it reads an entry.
        if (c == Newline)
            return LineMeasure{1, sum, i - from + 1, whitespace + 1};
        // Grows from 0 to 64 and then doubles; the resize may move the storage, so the pointer and
        // the room are read again.
        if (__builtin_expect(i - from == room, false))
        {
            m_Measured.resize(std::max<size_t>(64, room * 2));
            measured = m_Measured.data();
            room = m_Measured.size();
        }
        const FontGlyph* glyph = data ? data->FindGlyph(static_cast<uint16_t>(c)) : nullptr;
        const bool space = IsWhitespace(c);
        const int kerning = glyph ? data->GetKerning(*glyph, previous) : 0;
        measured[i - from].glyph = glyph;
        measured[i - from].kerning = kerning;
        measured[i - from].widthBefore = sum;
        measured[i - from].whitespace = space;
        if (!glyph)
            continue;
        sum = ClampCoordinate(static_cast<long long>(sum) +
                              ClampCoordinate(static_cast<long long>(kerning) + glyph->Advance + symbolGap));
        if (space)
            ++whitespace;
        // A line that exactly fills the box breaks too. With advances of 10, no kerning or gap and
        // a box 30 wide, "ab cd" reaches 30 at the space: the search starts at that space, finds
        // it and returns width 20 and length 3, so the next line starts at c. The consumed space
        // is already counted in whitespace, which is why that return adds no 1.
        if (!wrap || sum < boxWidth)
            continue;
        // The line's first character is never a break: a line holds at
        // least one character. Broken at whitespace, the line is as wide as
        // what stands before it.
        for (uint32_t q = i; q > from; --q)
            if (measured[q - from].whitespace)
                return LineMeasure{1, measured[q - from].widthBefore, q - from + 1, whitespace};
        // No whitespace after the first character: the line is cut behind the character that
        // reached the box width, even when that character overruns it.
        return LineMeasure{1, sum, i - from + 1, whitespace};
    }
    return LineMeasure{2, sum, to - from, whitespace + 1};
}

// Breaks the text just as WalkLines will, overwriting m_Measured, so it has to run before the
// first line is placed. An empty text gives 1, and "ab\n" gives 2, because the empty line after
// the newline is counted.
int CTextRender::CountLines()
{
    int lines = 0;
    for (uint32_t at = 0;;)
    {
        const LineMeasure line = MeasureLine(at, m_Context.length);
        ++lines;
        at += line.length;
        if (line.result == 2 || line.length == 0)
            return lines;
    }
}

void CTextRender::Walk()
{
    const CFont& font = *m_Context.font;
    m_Context.lineHeight = static_cast<float>(ClampCoordinate(static_cast<long long>(font.GetPadding().Top) +
                                                              font.PixHeight + font.GetPadding().Bottom));
    bool going = true;
    for (unsigned i = 0; i < m_ActiveCount && going; ++i)
        going = m_Active[i]->OnWalkStart(m_Context);
    if (going)
        WalkLines();
    // Runs for every active module even if a start or a line stopped the walk, so OnWalkEnd can
    // come without an OnWalkStart before it.
    for (unsigned i = 0; i < m_ActiveCount; ++i)
        m_Active[i]->OnWalkEnd(m_Context);
}

bool CTextRender::WalkLines()
{
    const CFont& font = *m_Context.font;
    const misc::Rect<int>& box = *m_Context.box;
    // The step from line to line leaves out the padding that lineHeight includes, so the cells of
    // neighbouring lines may overlap.
    const int lineAdvance = ClampCoordinate(static_cast<long long>(font.PixHeight) + font.LineSpacing);
    int y = 0;
    if (m_Context.flags & (TextAlignCenterV | TextAlignBottom))
    {
        const int total = ClampCoordinate(static_cast<long long>(CountLines()) * lineAdvance);
        // For a box 100 high and three lines of 20 the total is 60: centred text starts at 20,
        // bottom text at 40. Text higher than the box would start above it and is moved down to 0.
        y = (m_Context.flags & TextAlignCenterV) ? (box.Height - total) / 2 : box.Height - total;
        y = y < 0 ? 0 : y;
    }
    uint32_t at = 0;
    for (int line = 0; at < m_Context.length;
         ++line, y = ClampCoordinate(static_cast<long long>(y) + lineAdvance))
    {
        for (unsigned i = 0; i < m_ActiveCount; ++i)
            if (!m_Active[i]->OnLineStart(m_Context, line, y))
                return false;
        const LineMeasure measure = MeasureLine(at, m_Context.length);
        if (!WalkLine(line, at, measure, y))
            return false;
        at += measure.length;
    }
    return true;
}

bool CTextRender::WalkLine(int line, uint32_t start, const LineMeasure& measure, int y)
{
    const CFont& font = *m_Context.font;
    const int boxWidth = m_Context.box->Width;
    const uint32_t flags = m_Context.flags;
    int gap = 0;
    // The extra width is shared by words - 1 spaces: a box of 100, a width of 70 and 4 words give
    // 30 / 3 = 10 pixels for each. The division drops its remainder, and a line with fewer than
    // two spaces is not stretched.
    if ((flags & TextAlignJustify) && measure.words > 2)
        gap = std::max(0, (boxWidth - measure.width) / (measure.words - 1));
    int x = 0;
    if (flags & TextAlignCenterH)
        x = (boxWidth - measure.width) / 2;
    else if (flags & TextAlignRight)
        x = boxWidth - measure.width;
    x = std::max(0, x);
    for (unsigned i = 0; i < m_ActiveCount; ++i)
        if (!m_Active[i]->OnLinePlaced(m_Context, line, y, x, measure.width))
            return false;
    // Comes after OnLinePlaced, so modules that work on whole lines have had their call before the
    // characters are skipped.
    if (!AnyWantsChars(y))
        return true;

    // The glyphs and kerning come from the measuring of this line; only a
    // newline, which measuring stops at, is looked at here. A walk of one
    // module gets the line's characters at once.
    static const FontGlyph NoGlyph = FontGlyph();
    const bool justify = (flags & TextAlignJustify) != 0;
    const bool oneModule = m_ActiveCount == 1;
    if (oneModule && m_LineChars.size() < measure.length)
        m_LineChars.resize(measure.length);
    CharInfo* const lineChars = m_LineChars.data();
    unsigned placed = 0;
    const wchar_t* const text = m_Context.text;
    const MeasuredChar* const measuredChars = m_Measured.data();
    const int symbolGap = font.GetSymbolGap();
    int pen = x;
    for (uint32_t at = start; at < start + measure.length; ++at)
    {
        const wchar_t c = text[at];
        CharInfo info;
        if (c == Newline)
        {
            // The newline is reported at the pen with its own glyph or an empty one, so that it
            // can be found by index or by point. It is the last character of its line, so the pen
            // need not move.
            const FontGlyph* newlineGlyph = font.FindGlyph(static_cast<uint16_t>(Newline));
            info = {static_cast<uint16_t>(c), static_cast<int32_t>(at), pen, y,
                    newlineGlyph ? newlineGlyph : &NoGlyph};
            if (oneModule)
                lineChars[placed++] = info;
            else if (!ReportChar(info))
                return false;
            continue;
        }
        const MeasuredChar& measured = measuredChars[at - start];
        if (const FontGlyph* glyph = measured.glyph)
        {
            // Kerning shifts the character itself, advance and gap only what follows: at pen 20
            // with kerning -1, advance 8 and gap 1, the character stands at 19 and the pen goes on
            // to 28.
            pen = ClampCoordinate(static_cast<long long>(pen) + measured.kerning);
            info = {static_cast<uint16_t>(c), static_cast<int32_t>(at), pen, y, glyph};
            if (oneModule)
                lineChars[placed++] = info;
            else if (!ReportChar(info))
                return false;
            pen = ClampCoordinate(static_cast<long long>(pen) + glyph->Advance + symbolGap);
        }
        if (justify && measured.whitespace)
            pen = ClampCoordinate(static_cast<long long>(pen) + gap);
    }
    return !oneModule || m_Active[0]->OnChars(m_Context, lineChars, placed);
}

bool CTextRender::AnyWantsChars(int y)
{
    // One yes is enough, and with several modules ReportChar then calls OnChar on those that
    // answered no as well.
    for (unsigned i = 0; i < m_ActiveCount; ++i)
        if (m_Active[i]->WantsChars(m_Context, y))
            return true;
    return false;
}

bool CTextRender::ReportChar(const CharInfo& info)
{
    for (unsigned i = 0; i < m_ActiveCount; ++i)
        if (!m_Active[i]->OnChar(m_Context, info))
            return false;
    return true;
}

bool CTextRender::RenderText(CRenderer* renderer, CRenderStateStack* stack, const CFont* font,
                             const wchar_t* text, const misc::Rect<int>* box, unsigned flags, unsigned length,
                             const Color& textColor, const Color& backColor, const Color& selectedTextColor,
                             const Color& selectionColor, int selStart, int selEnd)
{
    if (!renderer || !stack || !ValidateFlags(font, text, box, flags, length))
        return false;
    // These point at the caller's arguments and hold for this call only; the next ValidateFlags
    // clears them.
    m_Context.textColor = &textColor;
    m_Context.backColor = &backColor;
    m_Context.selectedTextColor = &selectedTextColor;
    m_Context.selectionColor = &selectionColor;
    m_Context.selStart = selStart;
    m_Context.selEnd = selEnd;
    ClearModules();
    Modules& modules = *m_Modules;
    // The order of adding is the order of calls at each step, so the selection comes before the
    // text, and underline and strikethrough come after it.
    if (selectionColor != Color(0, 0, 0, 0))
    {
        modules.selection.Start(renderer);
        AddModule(&modules.selection);
    }
    modules.normal.Start(renderer, stack);
    AddModule(&modules.normal);
    if (m_Context.flags & TextFlagUnderline)
    {
        modules.underline.Start(renderer);
        AddModule(&modules.underline);
    }
    if (m_Context.flags & TextFlagStrikethrough)
    {
        modules.strikethrough.Start(renderer);
        AddModule(&modules.strikethrough);
    }
    Walk();
    return true;
}

bool CTextRender::CalcCharPos(const CFont* font, const wchar_t* text, const misc::Rect<int>* box,
                              unsigned flags, unsigned length, unsigned index, misc::Rect<int>* out)
{
    if (!out || !ValidateFlags(font, text, box, flags, length))
        return false;
    // Handled before the index check, which would refuse index 0 in an empty text. The caller's
    // own box is used here, without the clamping.
    if (m_Context.length == 0)
    {
        *out = misc::Rect<int>(box->X, box->Y, 0, 0);
        return true;
    }
    if (index >= m_Context.length)
        return false;
    *out = misc::Rect<int>();
    ClearModules();
    m_Modules->charPos.Start(out, index);
    AddModule(&m_Modules->charPos);
    Walk();
    // The empty rectangle stored before the walk doubles as the sign that no character was placed.
    return *out != misc::Rect<int>();
}

bool CTextRender::CalcTextSize(const CFont* font, const wchar_t* text, const misc::Rect<int>* box,
                               unsigned flags, unsigned length, misc::Vector<int>* size)
{
    // The box has to be given although its numbers do not change the size, since measuring neither
    // wraps nor aligns. An empty text has no line to walk and gives a zero size with true; a
    // newline at the end starts no further line.
    if (!size || !ValidateFlags(font, text, box, flags | TextFlagMeasure, length))
        return false;
    *size = misc::Vector<int>();
    ClearModules();
    m_Modules->textSize.Start(size);
    AddModule(&m_Modules->textSize);
    Walk();
    return true;
}

bool CTextRender::HitTest(const CFont* font, const wchar_t* text, const misc::Rect<int>* box, unsigned flags,
                          unsigned length, const misc::Vector<int>* point, bool exact, int* index,
                          bool* leftHalf, bool* upperHalf)
{
    if (!point || !index || !ValidateFlags(font, text, box, flags, length))
        return false;
    *index = -1;
    ClearModules();
    m_Modules->hitTester.Start(point, exact, WalkModuleHitTester::Result{index, leftHalf, upperHalf});
    AddModule(&m_Modules->hitTester);
    Walk();
    // True means that the walk ran, not that something was hit: without a hit the index stays -1
    // and the halves are not written.
    return true;
}
} // namespace graphics
} // namespace bw
