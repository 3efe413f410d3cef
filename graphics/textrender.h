// Text layout in a box with a bitmap font: one walk breaks the text into
// lines, places every line and glyph and reports each step to a short list of
// walk modules, each doing one job (draw glyphs, selection, underline,
// strikethrough, find a character's position, hit-test, measure). Drawing,
// measuring, caret placement and mouse hits thus agree to the pixel.
//
// Text is UTF-16, one glyph per unit. Positions are in the caller's (source)
// pixels; nothing is clipped to the box: lines wider or lower than the box run
// outside it. One walk at a time (main thread).
#pragma once

#include "core/color.h"
#include "core/geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace bw
{
namespace graphics
{
class CFont;
class CRenderer;
class CRenderStateStack;
struct FontGlyph;

// Text flags: the one word every text operation takes.
enum TextFlags : unsigned
{
    // Measuring: alignment bits cleared (left, top), no word wrap.
    TextFlagMeasure = 0x0001,
    TextFlagNoWrap = 0x0002,
    // Excludes word wrap; no other effect.
    TextFlagReserved4 = 0x0004,
    // Lines break at the box width.
    TextFlagWordWrap = 0x0008,
    TextAlignLeft = 0x0020,
    TextAlignCenterH = 0x0040,
    TextAlignRight = 0x0080,
    TextAlignTop = 0x0100,
    TextAlignCenterV = 0x0200,
    TextAlignBottom = 0x0400,
    // Left, with the spaces of a line stretched to the box width.
    TextAlignJustify = 0x0800,
    TextFlagUnderline = 0x1000,
    TextFlagStrikethrough = 0x2000
};

class CTextRender
{
public:
    // What one operation lays out; overwritten by every operation.
    struct WalkContext
    {
        const CFont* font;
        const wchar_t* text;
        uint32_t length;
        const misc::Rect<int>* box;
        uint32_t flags;
        // Set by RenderText only.
        const Color* textColor;
        const Color* backColor; // (0, 0, 0, 0): no line background
        const Color* selectedTextColor;
        const Color* selectionColor; // (0, 0, 0, 0): no selection drawn
        int32_t selStart, selEnd;    // inclusive; -1, -1: none
        // Padding top + PixHeight + padding bottom: every glyph cell's height.
        float lineHeight;
    };

    // One placed character; x and y are the pen relative to the box's
    // top-left corner, y the top of the line.
    struct CharInfo
    {
        uint16_t character;
        int32_t index;
        int32_t x, y;
        const FontGlyph* glyph;
    };

    // A step of the walk; false from any call stops the walk (OnWalkEnd still
    // runs for every module). What a module does not override answers true.
    class WalkModule
    {
    public:
        virtual ~WalkModule() = default;
        virtual bool OnWalkStart(WalkContext&) { return true; }
        virtual bool OnLineStart(WalkContext&, int /*line*/, int /*y*/) { return true; }
        virtual bool OnLinePlaced(WalkContext&, int /*line*/, int /*y*/, int /*x*/, int /*width*/)
        {
            return true;
        }
        virtual bool OnChar(WalkContext&, const CharInfo&) { return true; }
        // The characters of one line in order, given at once to a walk's
        // only module: OnChar for each until one answers false.
        virtual bool OnChars(WalkContext& context, const CharInfo* chars, unsigned count)
        {
            for (unsigned i = 0; i < count; ++i)
                if (!OnChar(context, chars[i]))
                    return false;
            return true;
        }
        // Its result is not used.
        virtual bool OnWalkEnd(WalkContext&) { return true; }
        // Whether OnChar has anything to do on the line whose top is y: the
        // characters of a line that no module wants are placed without
        // being reported. Asked after OnLinePlaced; it never stops the walk.
        virtual bool WantsChars(WalkContext&, int /*y*/) { return true; }
    };

    // Pen positions, line heights and widths of the walk stay within
    // +-2^24 pixels whatever a font's numbers are: far past any screen, with
    // room left to add a glyph or a box to them.
    static int ClampCoordinate(long long value)
    {
        const long long limit = 1LL << 24;
        return static_cast<int>(value < -limit ? -limit : value > limit ? limit : value);
    }

    CTextRender();
    ~CTextRender();
    CTextRender(const CTextRender&) = delete;
    CTextRender& operator=(const CTextRender&) = delete;

    // A length of 0 is the whole zero-terminated text. Every operation first
    // checks the flags and the text (logged; false when they do not hold).

    // Lays the text out in the box and draws it: the selection background,
    // each line's background, the glyphs (in one batch, after all
    // backgrounds), then underline and strikethrough. True once the flags
    // were valid.
    bool RenderText(CRenderer* renderer, CRenderStateStack* stack, const CFont* font, const wchar_t* text,
                    const misc::Rect<int>* box, unsigned flags, unsigned length, const Color& textColor,
                    const Color& backColor, const Color& selectedTextColor, const Color& selectionColor,
                    int selStart, int selEnd);
    // The cell of character index: (box X + pen x, box Y + line top, glyph
    // advance, PixHeight). An empty text gives (box X, box Y, 0, 0); an index
    // at or past the length gives false. A character without a glyph gives
    // the next placed one (or the last before it when none follows).
    bool CalcCharPos(const CFont* font, const wchar_t* text, const misc::Rect<int>* box, unsigned flags,
                     unsigned length, unsigned index, misc::Rect<int>* out);
    // The size of the text unwrapped, placed at the top left: the widest
    // line, and the bottom of the last line's cell.
    bool CalcTextSize(const CFont* font, const wchar_t* text, const misc::Rect<int>* box, unsigned flags,
                      unsigned length, misc::Vector<int>* size);
    // The character under point (relative to the box's top-left corner).
    // Exact: only a hit inside a character's cell counts. Otherwise, on the
    // line that holds the point, the nearest character by its centre. index
    // is -1 without a hit; leftHalf and upperHalf tell which half was hit.
    bool HitTest(const CFont* font, const wchar_t* text, const misc::Rect<int>* box, unsigned flags,
                 unsigned length, const misc::Vector<int>* point, bool exact, int* index, bool* leftHalf,
                 bool* upperHalf);

private:
    class Modules;

    // One line from the text's character from up to to (exclusive).
    struct LineMeasure
    {
        // 1: the line ends before to (newline or wrap); 2: it runs to to.
        int result;
        // Without the newline or the whitespace a wrap consumed.
        int width;
        // Characters the line takes, its newline or consumed whitespace included.
        uint32_t length;
        // One more than the whitespace inside the width.
        int words;
    };
    // What measuring found of a character of the line, kept for placing it.
    struct MeasuredChar
    {
        const FontGlyph* glyph;
        int kerning;
        // The line's width before this character.
        int widthBefore;
        bool whitespace;
    };

    bool ValidateFlags(const CFont* font, const wchar_t* text, const misc::Rect<int>* box, unsigned flags,
                       unsigned length);
    void ClearModules();
    void AddModule(WalkModule* module);
    void Walk();
    bool WalkLines();
    bool WalkLine(int line, uint32_t start, const LineMeasure& measure, int y);
    // Every active module's OnChar; false when one stops the walk.
    bool ReportChar(const CharInfo& info);
    bool AnyWantsChars(int y);
    // Also keeps what it found of each character it passed in m_Measured.
    LineMeasure MeasureLine(uint32_t from, uint32_t to);
    int CountLines();

    WalkContext m_Context;
    // The characters of the line last measured, from its first one; as long
    // as the longest line measured yet.
    std::vector<MeasuredChar> m_Measured;
    // The placed characters of the line, while one module walks.
    std::vector<CharInfo> m_LineChars;
    // The operation's box with every field within the pen's range.
    misc::Rect<int> m_Box;
    std::unique_ptr<Modules> m_Modules;
    std::array<WalkModule*, 8> m_Active;
    unsigned m_ActiveCount;
};
} // namespace graphics
} // namespace bw
