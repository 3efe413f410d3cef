// Text layout and drawing with bitmap fonts. (The entry the renderer calls;
// the layout walk comes with the fonts.)
#pragma once

#include "core/color.h"
#include "core/geometry.h"

namespace bw
{
namespace graphics
{
class CFont;
class CRenderer;
class CRenderStateStack;

// Text flags: the one word every text operation takes.
enum TextFlags : unsigned
{
    TextFlagMeasure = 0x0001,
    TextFlagNoWrap = 0x0002,
    TextFlagReserved4 = 0x0004,
    TextFlagWordWrap = 0x0008,
    TextAlignLeft = 0x0020,
    TextAlignCenterH = 0x0040,
    TextAlignRight = 0x0080,
    TextAlignTop = 0x0100,
    TextAlignCenterV = 0x0200,
    TextAlignBottom = 0x0400,
    TextAlignJustify = 0x0800,
    TextFlagUnderline = 0x1000,
    TextFlagStrikethrough = 0x2000
};

class CTextRender
{
public:
    // Lays the text out in the box and draws it; a length of 0 is the whole
    // zero-terminated text. False when nothing could be laid out (without
    // fonts, always).
    bool RenderText(CRenderer* renderer, CRenderStateStack* stack, const CFont* font, const wchar_t* text,
                    const misc::Rect<int>* box, unsigned flags, unsigned length, const Color& textColor,
                    const Color& backColor, const Color& selectedTextColor, const Color& selectionColor,
                    int selStart, int selEnd);
};
} // namespace graphics
} // namespace bw
