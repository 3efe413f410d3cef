/*
 * Draws the parts of a text as it is walked: line backgrounds, glyphs, selection bars, underlines
 * and strikethroughs. The modules react to callbacks for the walk's start, its placed lines, its
 * characters and its end, and take positions and colours from the shared WalkContext. Backgrounds,
 * bars and lines go to the renderer during the walk, a bar when its run ends. Glyphs are
 * collected, already clipped, and sent to the batch in one call at the end.
 */
#include "graphics/textwalkmodules.h"

#include "graphics/font.h"
#include "graphics/pixelshader.h"
#include "graphics/renderbatch.h"
#include "graphics/renderer.h"
#include "graphics/renderstatestack.h"
#include "graphics/surface.h"
#include "graphics/texture.h"

#include <algorithm>

namespace bw
{
namespace graphics
{
namespace
{
const Color NoColor(0, 0, 0, 0);
const int UnderlineDrop = 8;
// Glyph lists are grown for the whole text up to this many vertices; a
// longer text grows the list as it goes.
const size_t MaxReservedVertices = size_t(1) << 20;

// Per channel trunc(a * b / 255), clamped.
Color Modulate(const Color& a, const Color& b)
{
    // 128 x 128 gives 16384 / 255 = 64.25, so 64; a channel of 255 leaves the other unchanged.
    auto channel = [](int x, int y) { return static_cast<int>(static_cast<float>(x * y) / 255.0f); };
    Color c(channel(a.Red, b.Red), channel(a.Green, b.Green), channel(a.Blue, b.Blue),
            channel(a.Alpha, b.Alpha));
    c.Clamp();
    return c;
}

bool InSelection(const CTextRender::WalkContext& context, int index)
{
    // Both ends are included: 2 to 4 selects three characters, and a start beyond the end selects
    // none.
    return context.selStart <= index && index <= context.selEnd;
}

RenderVertex Vertex(float x, float y, uint32_t colour, float u, float v)
{
    return RenderVertex{x, y, 0.0f, 1.0f, colour, 0, u, v};
}

// A glyph's cell from (x1, y1) to (x2, y2) as two triangles, each vertex
// made in place: a copy of one just written would wait on its stores.
void GlyphQuad(float x1, float y1, float x2, float y2, uint32_t colour, const FontGlyph& glyph,
               RenderVertex* out)
{
    out[0] = Vertex(x1, y1, colour, glyph.U1, glyph.V1);
    out[1] = Vertex(x2, y1, colour, glyph.U2, glyph.V1);
    out[2] = Vertex(x1, y2, colour, glyph.U1, glyph.V2);
    out[3] = Vertex(x1, y2, colour, glyph.U1, glyph.V2);
    out[4] = Vertex(x2, y1, colour, glyph.U2, glyph.V1);
    out[5] = Vertex(x2, y2, colour, glyph.U2, glyph.V2);
}
} // namespace

// Must run before the walk, whose callbacks use these pointers without a check; renderer and stack
// must outlast it.
void WalkModuleNormalRender::Start(CRenderer* renderer, CRenderStateStack* stack)
{
    m_Renderer = renderer;
    m_Stack = stack;
    m_Batch = renderer->GetBatch();
}

bool WalkModuleNormalRender::OnWalkStart(CTextRender::WalkContext& context)
{
    // Just the count is reset; the vertex storage is kept for the next walk.
    m_Used = 0;
    const Color& state = m_Stack->GetColor();
    const Color& fontColour = context.font->GetColor();
    // Mixed once per walk, so a glyph merely picks one of two finished colours.
    m_Colour = Modulate(Modulate(*context.textColor, state), fontColour).ToARGB();
    m_SelectedColour = Modulate(Modulate(*context.selectedTextColor, state), fontColour).ToARGB();
    const CTexture* texture = context.font->GetTexture();
    CSurface* surface = texture ? texture->GetSurface() : nullptr;
    // May load the texture. With null the glyphs are skipped, while line backgrounds are still
    // drawn.
    m_Texture = surface ? surface->GetD3DTexture() : nullptr;
    return true;
}

bool WalkModuleNormalRender::OnLinePlaced(CTextRender::WalkContext& context, int, int y, int x, int width)
{
    if (*context.backColor == NoColor)
        return true;
    const misc::Rect<int>& box = *context.box;
    const misc::Rect<float> back(static_cast<float>(box.X + x), static_cast<float>(box.Y + y),
                                 static_cast<float>(width), context.lineHeight);
    // Issued at once, while the glyphs wait for OnWalkEnd, so the backgrounds come before the
    // walk's glyphs.
    m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(back), *context.backColor);
    return true;
}

// The list grown to the text's length x 6 vertices the first time, and past
// that as it goes when the text is longer.
__attribute__((noinline)) void WalkModuleNormalRender::Grow(const CTextRender::WalkContext& context,
                                                            size_t count)
{
    // A text of 100 characters gets 600 vertices at once. Past that estimate the list grows to at
    // least twice what is used, which keeps regrowth rare. Growing may move the vertices, so no
    // pointer into the list may be held across it.
    const size_t wanted = std::max(m_Used + count, std::min(size_t(context.length) * 6, MaxReservedVertices));
    m_Vertices.resize(std::max(wanted, m_Used * 2));
}

// Glyphs without a cell (space, newline) would be quads of no area.
inline void WalkModuleNormalRender::PlaceGlyph(const CTextRender::WalkContext& context,
                                               const CTextRender::CharInfo& info)
{
    if (info.glyph->Width == 0)
        return;
    const FontGlyph& glyph = *info.glyph;
    const misc::Rect<int>& box = *context.box;
    // The cell begins left of the character's position by the font's padding. The subtraction is
    // done in long long and then clamped, so it cannot overflow an int.
    const float left =
        static_cast<float>(box.X + CTextRender::ClampCoordinate(static_cast<long long>(info.x) -
                                                                context.font->GetPadding().Left));
    const float right = left + glyph.Width;
    const float top = static_cast<float>(box.Y + info.y);
    const float bottom = top + context.lineHeight;
    const uint32_t colour = InSelection(context, info.index) ? m_SelectedColour : m_Colour;
    WindowRectangle w;
    const ClipOutcome outcome = m_Stack->PlaceRectangle(left, top, right, bottom, &w);
    if (outcome == ClipOutcome::Nothing)
        return;
    if (outcome == ClipOutcome::Whole)
    {
        // w already holds window coordinates, so these vertices skip TransformVertices.
        GlyphQuad(w.x1, w.y1, w.x2, w.y2, colour, glyph, Room(context, 6));
        m_Used += 6;
        return;
    }
    // Placed straight into the list where it is transformed and clipped, with
    // room for the most clipping can make of it.
    RenderVertex* quad = Room(context, CRenderer::VertexBufferSize);
    GlyphQuad(left, top, right, bottom, colour, glyph, quad);
    unsigned count = 6;
    m_Stack->TransformVertices(quad, count, /*noClip=*/false, /*skipOffscreenTest=*/true,
                               CRenderer::VertexBufferSize);
    // Clipping changes the count, down to nothing or above six. A result below one triangle is
    // dropped by not advancing m_Used, and the next glyph overwrites it.
    if (count >= 3)
        m_Used += count;
}

bool WalkModuleNormalRender::OnChar(CTextRender::WalkContext& context, const CTextRender::CharInfo& info)
{
    if (m_Texture)
        PlaceGlyph(context, info);
    return true;
}

bool WalkModuleNormalRender::OnChars(CTextRender::WalkContext& context, const CTextRender::CharInfo* chars,
                                     unsigned count)
{
    if (m_Texture)
        for (unsigned i = 0; i < count; ++i)
            PlaceGlyph(context, chars[i]);
    return true;
}

bool WalkModuleNormalRender::OnWalkEnd(CTextRender::WalkContext&)
{
    if (m_Used != 0)
        SubmitGlyphs();
    return true;
}

// Every glyph, transformed and clipped as it was placed, goes to the batch
// at once.
void WalkModuleNormalRender::SubmitGlyphs()
{
    // The state is set before the vertices that are to be drawn with it. Shader and blend mode are
    // those on the stack at the end of the walk, whereas the colours were taken at its start.
    CPixelShader* shader = m_Stack->GetShader();
    m_Batch->SetPixelShader(shader ? shader->GetDeviceShader() : nullptr);
    m_Batch->SetBlendMode(m_Stack->GetBlendMode());
    m_Batch->SetTexture(0, m_Texture);
    m_Batch->AddVertices(D3DPT_TRIANGLELIST, m_Vertices.data(), static_cast<unsigned>(m_Used));
}

bool WalkModuleSelectionRender::OnWalkStart(CTextRender::WalkContext&)
{
    m_Open = false;
    return true;
}

void WalkModuleSelectionRender::Close(const CTextRender::WalkContext& context)
{
    // Callers close at every point where a run may end, so having no open run is normal.
    if (!m_Open)
        return;
    m_Open = false;
    m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(m_Rect), *context.selectionColor);
}

bool WalkModuleSelectionRender::OnLinePlaced(CTextRender::WalkContext& context, int, int, int, int)
{
    // A new line ends the run, as one rectangle cannot cover two lines.
    Close(context);
    return true;
}

bool WalkModuleSelectionRender::OnChar(CTextRender::WalkContext& context, const CTextRender::CharInfo& info)
{
    if (!InSelection(context, info.index))
    {
        Close(context);
        return true;
    }
    const misc::Rect<int>& box = *context.box;
    const float x = static_cast<float>(box.X + info.x);
    const float end = x + info.glyph->Advance;
    // The width is measured from the run's start, not summed: a run from x 10 whose second glyph
    // ends at 26 is 16 wide, spacing between glyphs included. Top and height stay those of the
    // first glyph.
    if (m_Open)
        m_Rect.Width = end - m_Rect.X;
    else
        m_Rect = misc::Rect<float>(x, static_cast<float>(box.Y + info.y), end - x, context.lineHeight);
    m_Open = true;
    return true;
}

bool WalkModuleSelectionRender::OnWalkEnd(CTextRender::WalkContext& context)
{
    Close(context);
    return true;
}

bool WalkModuleLineRender::OnLinePlaced(CTextRender::WalkContext& context, int, int y, int x, int width)
{
    const misc::Rect<int>& box = *context.box;
    const float left = static_cast<float>(box.X + x);
    // Depth supplies the distance from the line's top, which is where underline and strikethrough
    // differ.
    const float at =
        static_cast<float>(box.Y + y + Depth(CTextRender::ClampCoordinate(context.font->GetBaseline())));
    m_Renderer->RenderLine(misc::Vector<float>(left, at), misc::Vector<float>(left + width, at),
                           *context.textColor);
    return true;
}

int WalkModuleUnderlineRender::Depth(int baseline) const
{
    // A baseline of 20 puts the underline 28 below the line's top.
    return baseline + UnderlineDrop;
}

int WalkModuleStrikethroughRender::Depth(int baseline) const
{
    // Integer division: a baseline of 20 gives 20 + 6 = 26.
    return baseline + baseline / 3;
}
} // namespace graphics
} // namespace bw
