// The engine's 2D drawing service. It sets up the window's device and resets
// it after a loss or a display change, maps the design resolution (source
// resolution) onto the window, letterboxed when proportions are kept, owns the
// state stack, the text renderer and the batch, brackets frames and draws
// lines, rectangles, filled quads, textured quads, nine-patch boxes and text.
// Drawing goes: source pixels -> top matrix -> source-to-window -> clip ->
// batch. Main thread only.
#pragma once

#include "backends/d3d9/d3d9.h"
#include "core/color.h"
#include "core/geometry.h"
#include "graphics/quadwriting.h"
#include "graphics/renderbatch.h"
#include "graphics/renderstatestack.h"
#include "graphics/resolution.h"
#include "graphics/surface.h"
#include "graphics/texture.h"

#include <list>
#include <memory>
#include <optional>
#include <string>

namespace bw
{
namespace graphics
{
class CFont;
class CRenderBatch;
class CRenderStateStack;
class CSurface;
class CTextRender;
class IRendererHost;
struct RenderVertex;

class CRenderer
{
public:
    CRenderer();
    ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // The window, the application and the GUI; null: a hidden window of the
    // device's own and no view transform to hand on.
    void SetHost(IRendererHost* host) { m_Host = host; }

    // Window, device and frame.
    bool InitWindow(bool fullscreen, bool bpp32, unsigned width, unsigned height);
    // False when the device could not be created or reset.
    bool InitGraphics();
    void UpdateWindowInfo();
    void SetSourceResolution(int width, int height);
    misc::Vector<int> GetSourceResolution() const { return misc::Vector<int>(m_SourceWidth, m_SourceHeight); }
    void SetKeepProportions(bool keep);
    bool GetKeepProportions() const { return m_KeepProportions; }
    misc::Rect<float> GetActiveRect() const;
    const misc::Vector<float>& GetScale() const { return m_AspectK; }
    unsigned GetWidth() const { return m_Width; }
    unsigned GetHeight() const { return m_Height; }
    bool Is32BPP() const { return m_Bpp32; }
    bool IsFullscreen() const { return m_IsFullscreen; }
    bool EnumerateResolutions();
    void GetAvailableResolutions(std::list<Resolution>& resolutions) const;
    void ReleaseDevice(bool forReset);
    bool CheckDevice();
    void ApplyPendingDisplayChange();
    // Set by the platform window on a display change; read the next frame.
    void SetDisplayChangePending(bool bpp32);
    bool BeginScene();
    bool EndScene();
    void SetRenderTarget(CSurface* surface);
    bool IsDeviceLost() const { return m_DeviceLost; }

    // State.
    void PushState();
    void PopState();
    void PushMatrix();
    void PopMatrix();
    void PushColor();
    void PopColor();
    void PushBlendMode();
    void PopBlendMode();
    void ApplyMatrix(const misc::FloatMatrix& matrix);
    const misc::FloatMatrix& GetMatrix() const;
    void SetColor(const Color& color);
    const Color& GetColor() const;
    void SetBlendMode(BlendModes mode);
    BlendModes GetBlendMode() const;
    void SetClipPoly(const misc::Poly4& poly);

    // Drawing.
    void RenderLine(const misc::Vector<float>& from, const misc::Vector<float>& to, const Color& color);
    void RenderRect(const misc::Rect<float>& rect, const Color& color);
    void RenderFilledPoly4(const misc::Poly4& poly, const Color& color);
    void RenderTexture(const CTexture* texture, const misc::Poly4& poly, const misc::Rect<short>& source,
                       const Color& color);
    void RenderTexture(const CTexture* texture, const misc::Poly4& poly, const UVRect& uv,
                       const Color& color);
    void RenderTexture(const CTexture* texture, const misc::Poly4& poly, unsigned frame, const Color& color);
    void RenderTexture(const CTexture* texture, const misc::Rect<float>& rect,
                       const misc::Rect<short>& source, const Color& color);
    void RenderTexture(const CTexture* texture, const misc::Rect<float>& rect, const UVRect& uv,
                       const Color& color);
    void RenderTexture(const CTexture* texture, const misc::Rect<float>& rect, unsigned frame,
                       const Color& color);
    void RenderTexture(const CTexture* texture, float x, float y, const misc::Rect<short>& source,
                       const Color& color);
    void RenderTexture(const CTexture* texture, float x, float y, unsigned frame, const Color& color);
    void RenderTextureBox(const CTexture* texture, const misc::Rect<float>& rect,
                          const misc::Rect<short>& source, const Color& color);
    void RenderTextureBox(const CTexture* texture, const misc::Rect<float>& rect, unsigned frame,
                          const Color& color);
    void RenderTextureBox(const CTexture* texture, const misc::Rect<float>& rect, const UVRect& uv,
                          const Color& color);

    // Text.
    bool RenderString(const CFont* font, const std::wstring& text, float x, float y, int hAlign, int vAlign,
                      float unused, const Color& textColor, const Color& backColor);
    void RenderString(const CFont* font, const wchar_t* text, float x, float y, int hAlign, int vAlign,
                      float unused, const Color& textColor, const Color& backColor);
    bool RenderText(const CFont* font, const std::wstring& text, const misc::Rect<int>& box, unsigned flags,
                    unsigned length, const Color& textColor, const Color& backColor,
                    const Color& selectedTextColor, const Color& selectionColor, int selStart, int selEnd);
    bool RenderText(const CFont* font, const wchar_t* text, const misc::Rect<int>& box, unsigned flags,
                    unsigned length, const Color& textColor, const Color& backColor,
                    const Color& selectedTextColor, const Color& selectionColor, int selStart, int selEnd);

    CRenderStateStack* GetStateStack() const { return m_StateStack.get(); }
    CTextRender* GetTextRender() const { return m_TextRender.get(); }
    CRenderBatch* GetBatch() const { return m_Batch.get(); }

    // Vertices built by one drawing call: a textured quad (12) cut by a
    // 12-point clip polygon at the worst.
    static constexpr unsigned VertexBufferSize = 156;

private:
    void CalculateAspect();
    HWND WindowHandle() const;
    void ReleaseAllDeviceObjects();
    // The draw colour modulated by the top colour, packed 0xAARRGGBB; false
    // when either is transparent.
    bool ModulatedColor(const Color& color, uint32_t* packed);
    void DrawTexturedRect(const CTexture* texture, const misc::Rect<float>& rect, const UVRect& uv,
                          const Color& color);
    // colour is color as ModulatedColor packed it.
    bool DrawRectangleQuad(CSurface* surface, const misc::Rect<float>& rect, const UVRect& uv,
                           uint32_t colour, const Color& color);
    void RememberQuad(const CSurface* surface, const Color& color, uint32_t colour);
    bool RepeatSourceQuad(const CTexture* texture, float left, float top, float right, float bottom,
                          const misc::Rect<short>& source, const Color& color);
    // RenderTexture of a source rectangle, the whole way.
    void DrawSourceRect(const CTexture* texture, misc::Rect<float> rect, const misc::Rect<short>& source,
                        const Color& color);
    // m_Repeat still holds for a quad of this surface (not null) and colour.
    bool RepeatedQuadHolds(const CSurface* surface, const Color& color) const;
    void PutRepeatedQuad(float left, float top, float right, float bottom, const UVRect& uv);
    // The quad of RememberQuad's surface and colour added again at rect with
    // uv, when nothing it was made with has changed; false when not.
    bool RepeatQuad(const CSurface* surface, const misc::Rect<float>& rect, const UVRect& uv,
                    const Color& color);
    // The general road of a textured rectangle: transformed, clipped, drawn.
    void DrawTexturedRectangle(const CTexture* texture, const misc::Rect<float>& rect, const UVRect& uv,
                               uint32_t colour);
    void DrawTextured(const CTexture* texture, RenderVertex* vertices, unsigned count);
    // The surface's texture, looked up again when the surface or any texture
    // changed since, and at each frame's start; null when it cannot be made.
    IDirect3DTexture9* DeviceTexture(CSurface* surface);
    // The blend mode to draw with: the state stack's, or none for an opaque
    // draw under BlendNormal, which shows the same.
    BlendModes BlendFor(uint32_t colour, bool opaqueSource, IDirect3DTexture9* texture) const;
    void RequestStates(IDirect3DTexture9* texture, BlendModes blend);
    // An untextured draw of this colour leaves the frame as it is: black
    // (in any blend mode, of any alpha) over the black of the frame's clear.
    bool LeavesFrameAsItIs(uint32_t colour) const;
    UVRect SourceToUV(const CTexture* texture, const misc::Rect<short>& source) const;
    // Source pixels as UV, or the texture's own region when they are empty.
    // What InitGraphics was asked.
    struct InitAttempt
    {
        int SourceWidth, SourceHeight;
        unsigned Width, Height;
        bool Fullscreen;
        bool operator==(const InitAttempt& other) const;
    };
    void NoteInitOutcome(const InitAttempt& attempt, bool ready, bool told);
    UVRect SourceOrWhole(const CTexture* texture, const misc::Rect<short>& source) const;

    bool m_KeepProportions;
    bool m_IsFullscreen;
    unsigned m_Width, m_Height;
    bool m_Bpp32;
    std::list<Resolution> m_Resolutions;
    std::unique_ptr<CRenderStateStack> m_StateStack;
    std::unique_ptr<CTextRender> m_TextRender;
    std::unique_ptr<CRenderBatch> m_Batch;
    bool m_DeviceLost;
    // What InitGraphics was last asked, while it failed.
    std::optional<InitAttempt> m_FailedInit;
    unsigned m_FailedInitCount = 0;
    int m_SourceWidth, m_SourceHeight;
    misc::Vector<float> m_AspectK;
    misc::Vector<float> m_AspectOffset;
    bool m_DisplayChangePending;
    bool m_PendingBpp32;
    IRendererHost* m_Host;
    // A box too wide to draw is logged once.
    bool m_BoxLimitLogged = false;
    // What the last quad DrawRectangleQuad added was made with: a quad of the
    // same surface and colour goes straight into the batch's room, with the
    // same packed colour and window scale, while RepeatedQuadHolds.
    struct RepeatedQuad
    {
        const CSurface* surface = nullptr; // null: none to go by (a clip, a frame's start)
        uint64_t colorBits = 0;            // the colour asked for, as ChannelBits
        // The counts of changes it was made under (RepeatedQuadHolds says
        // what bumps each).
        uint32_t stackChanges = 0, batchOpenings = 0, textureChanges = 0;
        uint32_t colour = 0;                       // the colour as packed for the vertices
        float inverseWidth = 0, inverseHeight = 0; // the surface's
        AxisScale scale{};                         // the window transform's
        bool unit = false;                         // scale neither scales nor moves
        bool powersOfTwo = false; // the surface's sides are: source pixels scale by the inverses
    };
    RepeatedQuad m_Repeat;
    // The last colour packed as it is, and its channels.
    uint32_t m_PackedColor = 0xFFFFFFFF;
    uint64_t m_PackedColorBits = 0x00FF00FF00FF00FFull; // opaque white
    // The texture DeviceTexture found last, of this surface, at this count
    // of texture changes.
    CSurface* m_TextureOf = nullptr;
    IDirect3DTexture9* m_DeviceTexture = nullptr;
    uint32_t m_TextureChangesSeen = 0;
};

// Restores the renderer's state on leaving a scope: PopState in the
// destructor (the caller pushed before constructing it).
class CRenderStateScope
{
public:
    explicit CRenderStateScope(CRenderer* renderer) : m_Renderer(renderer) {}
    ~CRenderStateScope() { m_Renderer->PopState(); }
    CRenderStateScope(const CRenderStateScope&) = delete;
    CRenderStateScope& operator=(const CRenderStateScope&) = delete;

private:
    CRenderer* m_Renderer;
};

// value clamped into the interval between a and b, in either order.
float Clamp(float value, float a, float b);

// The aspect mapping: source size onto window size, letterboxed when keep is
// set; k is the scale, offset the left and top bar widths.
void CalculateAspect(int sourceWidth, int sourceHeight, unsigned windowWidth, unsigned windowHeight,
                     bool keep, misc::Vector<float>* k, misc::Vector<float>* offset);

// The road of a sprite like the last, inline in its callers; the rest of the
// renderer lies in renderer.cpp.

// The same surface and colour, under the same counts of changes.
inline bool CRenderer::RepeatedQuadHolds(const CSurface* surface, const Color& color) const
{
    const RepeatedQuad& q = m_Repeat;
    return surface == q.surface && quads::ChannelBits(color) == q.colorBits &&
           // bumped by every change of the top levels, the window transform or the screen size
           m_StateStack->Changes() == q.stackChanges &&
           // bumped by every texture made or released, or whose opacity changed, of any surface
           CSurface::TextureChanges() == q.textureChanges &&
           // bumped by every opening of room for quads; a change of the batch's states empties it
           m_Batch->HasQuadRoom(q.batchOpenings);
}

// Under a unit window transform (the window at the source size) the corners
// are placed without the multiplications, which give the same.
inline void CRenderer::PutRepeatedQuad(float left, float top, float right, float bottom, const UVRect& uv)
{
    if (m_Repeat.unit)
        m_Batch->PutQuad(
            quads::QuadCorners(CRenderStateStack::PlaceWhole(left, top, right, bottom), m_Repeat.colour, uv));
    else
        m_Batch->PutQuad(quads::QuadCorners(
            CRenderStateStack::PlaceWhole(m_Repeat.scale, left, top, right, bottom), m_Repeat.colour, uv));
}

// A source rectangle of a page of powers of two, a quad like the last: the
// usual sprite, kept apart from the rest so that it stays short.
inline bool CRenderer::RepeatSourceQuad(const CTexture* texture, float left, float top, float right,
                                        float bottom, const misc::Rect<short>& source, const Color& color)
{
    const CSurface* surface = texture ? texture->GetSurface() : nullptr;
    if (!surface || !m_Repeat.powersOfTwo || source.Width == 0 || source.Height == 0 ||
        !RepeatedQuadHolds(surface, color))
        return false;
    PutRepeatedQuad(left, top, right, bottom,
                    quads::ScaledUV(source, m_Repeat.inverseWidth, m_Repeat.inverseHeight));
    return true;
}

inline void CRenderer::RenderTexture(const CTexture* texture, const misc::Rect<float>& rect,
                                     const misc::Rect<short>& source, const Color& color)
{
    if (!RepeatSourceQuad(texture, rect.X, rect.Y, rect.X + rect.Width, rect.Y + rect.Height, source, color))
        DrawSourceRect(texture, rect, source, color);
}

inline void CRenderer::RenderTexture(const CTexture* texture, float x, float y,
                                     const misc::Rect<short>& source, const Color& color)
{
    const float width = source.Width, height = source.Height;
    if (!RepeatSourceQuad(texture, x, y, x + width, y + height, source, color))
        DrawSourceRect(texture, misc::Rect<float>(x, y, width, height), source, color);
}
} // namespace graphics
} // namespace bw
