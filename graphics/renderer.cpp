/*
 * Turns lines, filled quads, textured rectangles, nine-patch boxes and text into vertices for the
 * batch, and keeps a device ready for them. A draw takes its colour, transform, clip, blend mode
 * and shader from the state stack, requests the matching states and then adds its vertices, so the
 * requests must come before the vertices. Textured rectangles first try to repeat the last quad,
 * then to go in as one quad, and only then take the general road through transform and clip.
 * BeginScene has to succeed before drawing: it checks the device, has a lost one reset or made
 * again, and forgets what was remembered from the frame before.
 */
#include "graphics/renderer.h"

#include "core/geometry.h"
#include "core/log.h"
#include "core/numbers.h"
#include "graphics/pixelshader.h"
#include "graphics/quadwriting.h"
#include "graphics/renderbatch.h"
#include "graphics/renderdevice.h"
#include "graphics/rendererhost.h"
#include "graphics/renderstatestack.h"
#include "graphics/renderstats.h"
#include "graphics/surface.h"
#include "graphics/textrender.h"
#include "graphics/texturemanager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace bw
{
namespace graphics
{
using misc::FloatMatrix;
using misc::Poly4;
using misc::Rect;
using misc::Vector;
using quads::ChannelBits;
using quads::QuadCorners;
using quads::ScaledUV;
using quads::Vertex;

namespace
{
// The values of D3DPT_LINELIST and D3DPT_TRIANGLELIST.
const unsigned PrimitiveLineList = 2;
const unsigned PrimitiveTriangleList = 4;

// The six vertices of a rectangle.
unsigned RectangleVertices(const Rect<float>& r, const UVRect& uv, uint32_t colour, RenderVertex* out)
{
    // Both triangles share the diagonal from the top right to the bottom left corner, with
    // identical coordinates, so no pixel along it is missed or drawn twice.
    const float right = r.X + r.Width, bottom = r.Y + r.Height;
    out[0] = Vertex(r.X, r.Y, colour, uv.u1, uv.v1);
    out[1] = Vertex(right, r.Y, colour, uv.u2, uv.v1);
    out[2] = Vertex(r.X, bottom, colour, uv.u1, uv.v2);
    out[3] = Vertex(r.X, bottom, colour, uv.u1, uv.v2);
    out[4] = Vertex(right, r.Y, colour, uv.u2, uv.v1);
    out[5] = Vertex(right, bottom, colour, uv.u2, uv.v2);
    return 6;
}

// Four triangles around the quad's centre.
unsigned QuadVertices(const Poly4& poly, const UVRect& uv, uint32_t colour, RenderVertex* out)
{
    // The centre takes the mean of the texture coordinates. With two triangles only, a quad that
    // is no parallelogram would show its texture bent along the one diagonal; four triangles
    // spread the distortion evenly.
    const Vector<float> c = misc::Poly4ConvertToAbsPos(poly, Vector<float>(0.5f, 0.5f));
    const RenderVertex centre = Vertex(c.X, c.Y, colour, (uv.u1 + uv.u2) / 2, (uv.v1 + uv.v2) / 2);
    const float us[4] = {uv.u1, uv.u2, uv.u2, uv.u1}, vs[4] = {uv.v1, uv.v1, uv.v2, uv.v2};
    RenderVertex corner[4];
    for (int i = 0; i < 4; ++i)
        corner[i] = Vertex(poly.Points[i].X, poly.Points[i].Y, colour, us[i], vs[i]);
    // (C, p0, p3), (C, p1, p0), (C, p2, p1), (C, p3, p2)
    const int order[4][2] = {{0, 3}, {1, 0}, {2, 1}, {3, 2}};
    // Each triangle is the centre and two neighbouring corners; together they use every edge of
    // the quad once.
    for (int t = 0; t < 4; ++t)
    {
        out[3 * t] = centre;
        out[3 * t + 1] = corner[order[t][0]];
        out[3 * t + 2] = corner[order[t][1]];
    }
    return 12;
}

// One cell of a nine-patch strip: its size and its texture range.
struct BoxCell
{
    float size, from, to;
};

// One direction of a nine-patch box cut at a third and two thirds of the
// texture range: the start cell, the whole middle cells, a middle cell cut
// short when at least a pixel remains, and the end cell.
struct BoxStrip
{
    // cell is the length of an uncut cell; t1, ta, tb and t2 are the texture coordinates of the
    // four cuts; whole counts the uncut middle cells; rest is the length left over after them.
    float cell, t1, ta, tb, t2;
    int whole;
    float rest;

    // For a total of 105 and cells of 10, whole is floor(85 / 10) = 8 and rest is 105 - 100 = 5.
    // The members are initialised in the order of their declaration, and rest reads whole, so
    // whole must stay declared before it.
    BoxStrip(float total, float cellSize, float from, float to)
        : cell(cellSize), t1(from), ta(from + (to - from) / 3), tb(from + 2 * (to - from) / 3), t2(to),
          whole(static_cast<int>(std::floor((total - 2 * cellSize) / cellSize))),
          rest(total - static_cast<float>(whole + 2) * cellSize)
    {
    }
    // The start and end cells, the whole cells and, if rest is at least 1, the cut one: 11 for a
    // total of 105 and cells of 10. A shorter rest is left undrawn.
    int Count() const { return whole + (rest >= 1 ? 3 : 2); }
    // Expects i from 0 to Count() - 1. With a total of 105 and cells of 10, cells 1 to 8 are
    // whole, cell 9 is the cut one and cell 10 the end.
    BoxCell At(int i) const
    {
        if (i == 0)
            return BoxCell{cell, t1, ta};
        if (i <= whole)
            return BoxCell{cell, ta, tb};
        if (i == Count() - 1)
            return BoxCell{cell, tb, t2};
        // The cut cell shows the same share of the middle texture range as it has of the length,
        // so the pattern is cut off and not squeezed: 5 of 10 units show half the range.
        return BoxCell{rest, ta, ta + (rest / cell) * (tb - ta)};
    }
};

// Each channel 255.
const uint64_t kOpaqueWhiteBits = 0x00FF00FF00FF00FFull;

// trunc(a * b / 255), clamped to 0..255.
uint32_t Modulate(int a, int b)
{
    // 128 and 128 give 64.25 and so 64; a factor of 255 leaves the other value as it is.
    const int product = static_cast<int>(static_cast<float>(a * b) / 255.0f);
    return static_cast<uint32_t>(std::min(255, std::max(0, product)));
}

// The colour modulated by the top colour, packed.
uint32_t Modulated(const Color& color, const Color& top)
{
    return Modulate(color.Alpha, top.Alpha) << 24 | Modulate(color.Red, top.Red) << 16 |
           Modulate(color.Green, top.Green) << 8 | Modulate(color.Blue, top.Blue);
}

diag::CLog* Log()
{
    return diag::CLog::GetInstance();
}
} // namespace

// The two bounds may come in either order.
float Clamp(float value, float a, float b)
{
    const float low = std::min(a, b), high = std::max(a, b);
    return std::min(high, std::max(low, value));
}

// Finds the scale from source to window coordinates and the offset that centres the picture. A
// source of 800x600 in a window of 1920x1080, proportions kept, becomes 1440 wide: k is 1.8 both
// ways and offset is (240, 0). Without keep each axis is stretched on its own and the offset stays
// 0.
void CalculateAspect(int sourceWidth, int sourceHeight, unsigned windowWidth, unsigned windowHeight,
                     bool keep, Vector<float>* k, Vector<float>* offset)
{
    *offset = Vector<float>(0, 0);
    *k = Vector<float>(1, 1);
    // Sizes not yet known or already equal leave the scale 1 and the offset 0 set above.
    if ((sourceWidth == 0 && sourceHeight == 0) || windowWidth == 0 || windowHeight == 0 ||
        (static_cast<unsigned>(sourceWidth) == windowWidth &&
         static_cast<unsigned>(sourceHeight) == windowHeight))
        return;
    // One side 0 would divide by zero below: treated as nothing to map.
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return;
    const float rs = static_cast<float>(sourceWidth) / static_cast<float>(sourceHeight);
    const float rw = static_cast<float>(windowWidth) / static_cast<float>(windowHeight);
    float width = static_cast<float>(windowWidth), height = static_cast<float>(windowHeight);
    // The window is wider than the source, so the height is filled and bars remain at the sides.
    // Ratios within 0.001 of each other fill the whole window, which avoids slivers of bars from
    // rounding.
    if (keep && rw - rs > 0.001f)
    {
        width = static_cast<float>(static_cast<int>(height * rs));
        offset->X = (static_cast<float>(windowWidth) - width) * 0.5f;
    }
    else if (keep && rs - rw > 0.001f)
    {
        // The picture's side is cut to whole pixels, so the two scales may differ very slightly.
        height = static_cast<float>(static_cast<int>(width / rs));
        offset->Y = (static_cast<float>(windowHeight) - height) * 0.5f;
    }
    *k = Vector<float>(width / static_cast<float>(sourceWidth), height / static_cast<float>(sourceHeight));
}

CRenderer::CRenderer()
    : m_KeepProportions(true), m_IsFullscreen(false), m_Width(0), m_Height(0), m_Bpp32(false),
      m_StateStack(std::make_unique<CRenderStateStack>()), m_TextRender(std::make_unique<CTextRender>()),
      m_Batch(std::make_unique<CRenderBatch>()), m_DeviceLost(false), m_SourceWidth(0), m_SourceHeight(0),
      m_AspectK(1, 1), m_AspectOffset(0, 0), m_DisplayChangePending(false), m_PendingBpp32(false),
      m_Host(nullptr)
{
}

CRenderer::~CRenderer()
{
    // The batch must outlive ReleaseAllDeviceObjects, which releases the buffers through it.
    m_TextRender.reset();
    ReleaseAllDeviceObjects();
    m_Resolutions.clear();
    m_StateStack.reset();
    m_Batch.reset();
}

HWND CRenderer::WindowHandle() const
{
    return m_Host ? m_Host->GetWindowHandle() : nullptr;
}

// Buffers, shaders and textures were made by the device, so they are released before the device
// itself.
void CRenderer::ReleaseAllDeviceObjects()
{
    m_Batch->ReleaseDeviceBuffers();
    CPixelShader::ReleaseAllDeviceShaders();
    core::CTextureManager::Instance()->ReleaseAll();
    CRenderDevice::Instance().Release(false);
}

// Settings equal to the present ones do nothing. New ones are stored before the attempt, so that
// after a failure CheckDevice tries again with the same values.
bool CRenderer::InitWindow(bool fullscreen, bool bpp32, unsigned width, unsigned height)
{
    if (fullscreen == m_IsFullscreen && bpp32 == m_Bpp32 && width == m_Width && height == m_Height)
        return true;
    m_IsFullscreen = fullscreen;
    m_Bpp32 = bpp32;
    m_Width = width;
    m_Height = height;
    m_StateStack->SetScreenSize(static_cast<float>(width), static_cast<float>(height));
    return InitGraphics();
}

// Makes or resets the device for the stored settings. The reset needs render targets and back
// buffer released first; the aspect needs the window's size; the batch's states need a device. It
// runs when the window is set up and again from CheckDevice while the device is lost.
bool CRenderer::InitGraphics()
{
    ReleaseDevice(true);
    CRenderDevice& device = CRenderDevice::Instance();
    // In a window the client area decides the size, whatever was asked for; fullscreen keeps the
    // requested mode.
    if (!m_IsFullscreen)
        UpdateWindowInfo();
    const InitAttempt attempt{m_SourceWidth, m_SourceHeight, m_Width, m_Height, m_IsFullscreen};
    // A device that cannot be had is tried again each frame: the lines of an
    // attempt are written when it is not the one that failed last.
    const bool told = !m_FailedInit || !(*m_FailedInit == attempt);
    if (told)
        Log()->Write(
            "renderer", diag::LogInfo,
            "CRenderer::InitGraphics called with m_SourceWidth=%i m_SourceHeight=%i m_Width=%i m_Height=%i "
            "m_IsFullscreen=%i",
            m_SourceWidth, m_SourceHeight, static_cast<int>(m_Width), static_cast<int>(m_Height),
            m_IsFullscreen ? 1 : 0);
    m_DeviceLost = true;
    const bool ready = device.CreateOrReset(WindowHandle(), m_Width, m_Height, m_IsFullscreen);
    CalculateAspect();
    if (told)
        Log()->Write(
            "renderer", diag::LogInfo,
            "CRenderer::InitGraphics calculated aspect: m_AspectK.X=%f m_AspectK.Y=%f m_AspectOffset.Y=%f "
            "m_AspectOffset.X=%f",
            static_cast<double>(m_AspectK.X), static_cast<double>(m_AspectK.Y),
            static_cast<double>(m_AspectOffset.Y), static_cast<double>(m_AspectOffset.X));
    if (device.m_Device)
        m_Batch->InitDeviceStates();
    // A device that could not be made or reset stays lost: the next frame
    // tries again, and the caller hears of the failure.
    m_DeviceLost = !ready;
    NoteInitOutcome(attempt, ready, told);
    return ready;
}

// Counts equal failures in a row. If one attempt fails three times, the first is told and sets the
// count to 1, the others raise it to 3, and a success then logs 3 failed attempts. An attempt with
// other settings starts from 0 again.
void CRenderer::NoteInitOutcome(const InitAttempt& attempt, bool ready, bool told)
{
    m_FailedInitCount = told ? 0 : m_FailedInitCount;
    if (ready)
    {
        if (!told)
            Log()->Write("renderer", diag::LogInfo,
                         "CRenderer::InitGraphics succeeded after %u failed attempts", m_FailedInitCount);
        m_FailedInit.reset();
        return;
    }
    ++m_FailedInitCount;
    m_FailedInit = attempt;
}

bool CRenderer::InitAttempt::operator==(const InitAttempt& other) const
{
    return SourceWidth == other.SourceWidth && SourceHeight == other.SourceHeight && Width == other.Width &&
           Height == other.Height && Fullscreen == other.Fullscreen;
}

void CRenderer::UpdateWindowInfo()
{
    if (m_Host)
        m_Host->GetClientSize(&m_Width, &m_Height);
}

// Has to run after any change of source size, window size or proportions: the stack draws with the
// result and the host is given the same rectangle and scale, so the two would disagree if one were
// left out.
void CRenderer::CalculateAspect()
{
    graphics::CalculateAspect(m_SourceWidth, m_SourceHeight, m_Width, m_Height, m_KeepProportions, &m_AspectK,
                              &m_AspectOffset);
    m_StateStack->SetAspectTransform(m_AspectK, m_AspectOffset);
    if (m_Host)
        m_Host->SetViewTransform(GetActiveRect(), m_AspectK);
}

void CRenderer::SetSourceResolution(int width, int height)
{
    m_SourceWidth = width;
    m_SourceHeight = height;
    CalculateAspect();
}

void CRenderer::SetKeepProportions(bool keep)
{
    m_KeepProportions = keep;
    CalculateAspect();
}

// The part of the window the picture fills, without the bars: a width of 1920 with an offset of
// 240 on each side leaves 1440.
Rect<float> CRenderer::GetActiveRect() const
{
    return Rect<float>(m_AspectOffset.X, m_AspectOffset.Y, static_cast<float>(m_Width) - 2 * m_AspectOffset.X,
                       static_cast<float>(m_Height) - 2 * m_AspectOffset.Y);
}

bool CRenderer::EnumerateResolutions()
{
    return m_Batch->EnumerateDisplayModes(m_Resolutions);
}

void CRenderer::GetAvailableResolutions(std::list<Resolution>& resolutions) const
{
    if (&resolutions != &m_Resolutions)
        resolutions = m_Resolutions;
}

// For a reset only the render targets and the back-buffer reference go, with the device's bindings
// to them; device and other textures stay. Otherwise everything is released and the next check
// makes a new device.
void CRenderer::ReleaseDevice(bool forReset)
{
    if (forReset)
    {
        core::CTextureManager::Instance()->ReleaseRenderTargets();
        CRenderDevice::Instance().Release(true);
        return;
    }
    ReleaseAllDeviceObjects();
}

// True when the frame may try to begin. Afterwards the device can still be null, if the host was
// asked to change the screen mode, so BeginScene tests it once more.
bool CRenderer::CheckDevice()
{
    if (IDirect3DDevice9* device = CRenderDevice::Instance().m_Device)
    {
        const HRESULT result = device->TestCooperativeLevel();
        if (CheckResult(result, "Test cooperative level", diag::LogTrace))
        {
            m_DeviceLost = true;
            // A device that can't be reset yet ends the frame here. D3DERR_DEVICENOTRESET means
            // that a reset is now possible, and control goes on to InitGraphics below.
            if (result != D3DERR_DEVICENOTRESET)
                return false;
        }
    }
    // In fullscreen a pending display change is taken up once the device is lost. Everything is
    // released first, so the host changes the mode with no device left over from the old one.
    if (m_DeviceLost && m_DisplayChangePending && m_IsFullscreen)
    {
        m_DisplayChangePending = false;
        ReleaseAllDeviceObjects();
        if (m_Host)
            m_Host->ChangeScreenMode(true, m_PendingBpp32, 0, 0);
        return true;
    }
    if (m_DeviceLost || !CRenderDevice::Instance().m_Device)
        return InitGraphics();
    return true;
}

// Only notes the change. CheckDevice carries it out in fullscreen and ApplyPendingDisplayChange in
// a window.
void CRenderer::SetDisplayChangePending(bool bpp32)
{
    m_DisplayChangePending = true;
    m_PendingBpp32 = bpp32;
}

void CRenderer::ApplyPendingDisplayChange()
{
    if (!m_DisplayChangePending || m_IsFullscreen)
        return;
    // Cleared before the host is called, so that a call back into this method during the change
    // finds nothing to do.
    m_DisplayChangePending = false;
    int width = 0, height = 0;
    if (m_Host)
    {
        m_Host->GetWindowSize(&width, &height);
        m_Host->ChangeScreenMode(false, m_PendingBpp32, width, height);
    }
}

bool CRenderer::BeginScene()
{
    if (!CheckDevice() || !CRenderDevice::Instance().m_Device)
        return false;
    if (!m_Batch->BeginScene())
    {
        // Makes the next CheckDevice go through InitGraphics even if the device itself reports no
        // loss.
        m_DeviceLost = true;
        return false;
    }
    m_StateStack->Reset();
    // The texture and the quad remembered from the last frame are dropped, so the first textured
    // draw looks everything up afresh.
    m_TextureOf = nullptr;
    m_Repeat = RepeatedQuad{};
    CRenderStats::Instance().NextFrame();
    return true;
}

bool CRenderer::EndScene()
{
    m_Batch->EndScene();
    return true;
}

// Null selects the back buffer. A surface that wasn't made as a render target is ignored, and the
// target requested before stays in force.
void CRenderer::SetRenderTarget(CSurface* surface)
{
    if (!surface)
        m_Batch->SetRenderTarget(nullptr);
    else if (surface->GetFlags() & SurfaceRenderTarget)
        m_Batch->SetRenderTarget(surface->GetD3DTexture());
}

void CRenderer::PushState()
{
    m_StateStack->Push();
}

void CRenderer::PopState()
{
    m_StateStack->Pop();
}

void CRenderer::PushMatrix()
{
    m_StateStack->PushMatrix();
}

void CRenderer::PopMatrix()
{
    m_StateStack->PopMatrix();
}

void CRenderer::PushColor()
{
    m_StateStack->PushColor();
}

void CRenderer::PopColor()
{
    m_StateStack->PopColor();
}

void CRenderer::PushBlendMode()
{
    m_StateStack->PushBlendMode();
}

void CRenderer::PopBlendMode()
{
    m_StateStack->PopBlendMode();
}

void CRenderer::ApplyMatrix(const FloatMatrix& matrix)
{
    m_StateStack->ApplyMatrix(matrix);
}

const FloatMatrix& CRenderer::GetMatrix() const
{
    return m_StateStack->GetMatrix();
}

void CRenderer::SetColor(const Color& color)
{
    m_StateStack->SetColor(color);
}

const Color& CRenderer::GetColor() const
{
    return m_StateStack->GetColor();
}

void CRenderer::SetBlendMode(BlendModes mode)
{
    m_StateStack->SetBlendMode(mode);
}

BlendModes CRenderer::GetBlendMode() const
{
    return m_StateStack->GetBlendMode();
}

void CRenderer::SetClipPoly(const Poly4& poly)
{
    m_StateStack->IntersectClipPoly(poly);
}

// Opaque white on top, the usual case, leaves the colour as it is; the last
// colour packed that way is kept, so that a run of draws in one colour packs
// it once.
inline bool CRenderer::ModulatedColor(const Color& color, uint32_t* packed)
{
    const Color& top = m_StateStack->GetColor();
    // With either alpha at 0 there is nothing to draw; packed is then left unwritten, so callers
    // must stop on false.
    if (color.Alpha == 0 || top.Alpha == 0)
        return false;
    if (__builtin_expect(ChannelBits(top) != kOpaqueWhiteBits, false))
        *packed = Modulated(color, top);
    else if (__builtin_expect(ChannelBits(color) == m_PackedColorBits, true))
        *packed = m_PackedColor;
    else
    {
        // Key and packed value are replaced together, since the branch above trusts one to belong
        // to the other.
        m_PackedColorBits = ChannelBits(color);
        *packed = m_PackedColor = color.ToARGB();
    }
    return true;
}

// Black drawn over a target that is still all black stays black: the source adds 0 and the black
// beneath, whatever its factor, gives 0 as well. A pixel shader could turn the black into another
// colour, so with one set the draw is made.
bool CRenderer::LeavesFrameAsItIs(uint32_t colour) const
{
    // An armed snapshot still lists the primitive.
    return (colour & 0xFFFFFFu) == 0 && !m_StateStack->GetShader() && m_Batch->IsTargetClearBlack() &&
           !m_Batch->IsSnapshotArmed();
}

void CRenderer::RenderLine(const Vector<float>& from, const Vector<float>& to, const Color& color)
{
    uint32_t colour;
    if (!ModulatedColor(color, &colour) || LeavesFrameAsItIs(colour))
        return;
    // Larger than the two vertices need, because TransformVertices is told it has room for
    // VertexBufferSize of them.
    RenderVertex vertices[VertexBufferSize];
    vertices[0] = Vertex(from.X, from.Y, colour, 0, 0);
    vertices[1] = Vertex(to.X, to.Y, colour, 0, 0);
    unsigned count = 2;
    m_StateStack->TransformVertices(vertices, count, /*noClip=*/false, /*skipOffscreenTest=*/true,
                                    VertexBufferSize);
    // The clip left nothing of the line.
    if (count < 2)
        return;
    // A draw without a texture counts as an opaque source, so full alpha under BlendNormal may go
    // unblended.
    RequestStates(nullptr, BlendFor(colour, true, nullptr));
    m_Batch->AddVertices(PrimitiveLineList, vertices, 2);
}

// Each corner starts one edge and ends another. The edges are separate lines, so each is
// transformed and clipped on its own.
void CRenderer::RenderRect(const Rect<float>& rect, const Color& color)
{
    const Poly4 p = misc::Poly4FromRect(rect);
    RenderLine(p.Points[0], p.Points[3], color);
    RenderLine(p.Points[1], p.Points[0], color);
    RenderLine(p.Points[2], p.Points[1], color);
    RenderLine(p.Points[3], p.Points[2], color);
}

void CRenderer::RenderFilledPoly4(const Poly4& poly, const Color& color)
{
    uint32_t colour;
    if (!ModulatedColor(color, &colour) || LeavesFrameAsItIs(colour))
        return;
    RenderVertex vertices[VertexBufferSize];
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    unsigned count = 6;
    // A window transform that only moves the points (a widget's offsets) is
    // added as the vertices are made: the same sums as TransformVertices's.
    const bool moves = m_StateStack->IsWindowTranslation();
    const FloatMatrix& w = m_StateStack->GetWindowTransform();
    // m[6] and m[7] hold the matrix's translation. Without a pure translation both stay 0 and the
    // full transform is applied below.
    const float dx = moves ? w.m[6] : 0.0f, dy = moves ? w.m[7] : 0.0f;
    for (int i = 0; i < 6; ++i)
        vertices[i] = Vertex(poly.Points[order[i]].X + dx, poly.Points[order[i]].Y + dy, colour, 0, 0);
    // The points are already moved here; TransformVertices would move them a second time, so only
    // the steps after the transform are left to do.
    if (moves)
        m_StateStack->FinishVertices(vertices, count, /*noClip=*/false, /*skipOffscreenTest=*/true,
                                     VertexBufferSize);
    else
        m_StateStack->TransformVertices(vertices, count, /*noClip=*/false, /*skipOffscreenTest=*/true,
                                        VertexBufferSize);
    if (count < 3)
        return;
    // Squeezed onto the window's edges rather than cut.
    for (unsigned i = 0; i < count; ++i)
    {
        vertices[i].x = Clamp(vertices[i].x, 0, static_cast<float>(m_Width));
        vertices[i].y = Clamp(vertices[i].y, 0, static_cast<float>(m_Height));
    }
    RequestStates(nullptr, BlendFor(colour, true, nullptr));
    m_Batch->AddVertices(PrimitiveTriangleList, vertices, count);
}

// The general road for textured triangles. The array must have room for VertexBufferSize vertices,
// since clipping may change their number, and all vertices must share one colour, because the
// first one's alone decides the blending.
void CRenderer::DrawTextured(const CTexture* texture, RenderVertex* vertices, unsigned count)
{
    m_StateStack->TransformVertices(vertices, count, /*noClip=*/false, /*skipOffscreenTest=*/true,
                                    VertexBufferSize);
    // Tested before the texture is asked for, so a draw that is clipped away entirely loads
    // nothing.
    if (count < 3)
        return;
    // A surface whose texture cannot be loaded draws nothing (not a blank quad).
    CSurface* surface = texture->GetSurface();
    IDirect3DTexture9* deviceTexture = DeviceTexture(surface);
    if (!deviceTexture)
        return;
    RequestStates(deviceTexture, BlendFor(vertices[0].diffuse, surface->IsOpaque(), deviceTexture));
    m_Batch->AddVertices(PrimitiveTriangleList, vertices, count);
}

// Remembers the texture of the last surface, so a run of draws from one surface asks for it once.
// Any change in the count of texture changes makes it ask again, which keeps a released texture
// from being used.
inline IDirect3DTexture9* CRenderer::DeviceTexture(CSurface* surface)
{
    if (__builtin_expect(surface == m_TextureOf && CSurface::TextureChanges() == m_TextureChangesSeen, true))
        return m_DeviceTexture;
    m_DeviceTexture = surface->GetD3DTexture();
    // One that cannot be made is asked for again at the next draw.
    m_TextureOf = m_DeviceTexture ? surface : nullptr;
    // Read after GetD3DTexture, so that a change made by that very call doesn't make the new entry
    // stale at once.
    m_TextureChangesSeen = CSurface::TextureChanges();
    return m_DeviceTexture;
}

// Either mode gives the same pixels, so a batch of the same texture under
// BlendNormal keeps it rather than being cut in two; a pixel shader decides
// alpha itself and keeps the stack's mode.
inline BlendModes CRenderer::BlendFor(uint32_t colour, bool opaqueSource, IDirect3DTexture9* texture) const
{
    const BlendModes mode = m_StateStack->GetBlendMode();
    // Only a fully opaque draw under BlendNormal can change mode: with an alpha of 255 the source
    // counts fully and the destination not at all, just as under BlendNone. A colour such as
    // 0x80FFFFFF keeps BlendNormal.
    if (mode != BlendNormal || (colour >> 24) != 0xFF || !opaqueSource || m_StateStack->GetShader() ||
        (m_Batch->GetRequestedBlendMode() == BlendNormal && m_Batch->GetRequestedStage(0).texture == texture))
        return mode;
    return BlendNone;
}

// Every draw, textured or not, asks for the blend mode and shader of the state
// stack, so that a line or a fill never inherits another draw's.
inline void CRenderer::RequestStates(IDirect3DTexture9* texture, BlendModes blend)
{
    CPixelShader* shader = m_StateStack->GetShader();
    m_Batch->SetPixelShader(shader ? shader->GetDeviceShader() : nullptr);
    m_Batch->SetBlendMode(blend);
    m_Batch->SetTexture(0, texture);
}

// The usual textured draw: a rectangle under a transform that only scales and
// moves it, which the clip keeps whole or drops, goes to the batch as one
// quad, with the same corners, colour and texture coordinates as the general
// road would give it. False when that road must draw it.
inline bool CRenderer::DrawRectangleQuad(CSurface* surface, const Rect<float>& r, const UVRect& uv,
                                         uint32_t colour, const Color& color)
{
    WindowRectangle w;
    const ClipOutcome outcome = m_StateStack->PlaceRectangle(r.X, r.Y, r.X + r.Width, r.Y + r.Height, &w);
    // Nothing means that the clip dropped the rectangle: the draw is finished and the answer is
    // true. Any other outcome but Whole goes back as false, for the triangles to be cut.
    if (outcome != ClipOutcome::Whole)
        return outcome == ClipOutcome::Nothing;
    IDirect3DTexture9* texture = DeviceTexture(surface);
    if (!texture)
        return true;
    RequestStates(texture, BlendFor(colour, surface->IsOpaque(), texture));
    m_Batch->AddQuad(QuadCorners(w, colour, uv));
    // After AddQuad, because the record takes down the batch's count of quad openings, which must
    // be the one that holds with this quad in place.
    RememberQuad(surface, color, colour);
    return true;
}

// Without a clip to test, what made the quad holds for the next one of the
// same surface and colour until the stack, the batch's states or the
// textures change.
inline void CRenderer::RememberQuad(const CSurface* surface, const Color& color, uint32_t colour)
{
    RepeatedQuad& q = m_Repeat;
    if (m_StateStack->GetClip())
    {
        // A null surface matches no draw, since DrawTexturedRect turns null surfaces away before
        // it tries to repeat.
        q.surface = nullptr;
        return;
    }
    q.surface = surface;
    q.inverseWidth = surface->GetInverseWidth();
    q.inverseHeight = surface->GetInverseHeight();
    // The surface gives an inverse of 0 when its size isn't made of powers of two; the texture
    // coordinates then need a division.
    q.powersOfTwo = q.inverseWidth != 0;
    q.colorBits = ChannelBits(color);
    q.colour = colour;
    q.scale = m_StateStack->GetAxisScale();
    q.unit = CRenderStateStack::IsUnit(q.scale);
    // The three counts mark the moment of this record. A later change of stack, batch or textures
    // moves a count on, and the record no longer fits.
    q.stackChanges = m_StateStack->Changes();
    q.batchOpenings = m_Batch->GetQuadOpenings();
    q.textureChanges = CSurface::TextureChanges();
}

// True when the quad was put. The remembered colour, scale and texture are used again, and only
// the corners and texture coordinates come from this call.
inline bool CRenderer::RepeatQuad(const CSurface* surface, const Rect<float>& r, const UVRect& uv,
                                  const Color& color)
{
    if (!RepeatedQuadHolds(surface, color))
        return false;
    PutRepeatedQuad(r.X, r.Y, r.X + r.Width, r.Y + r.Height, uv);
    return true;
}

void CRenderer::DrawTexturedRectangle(const CTexture* texture, const Rect<float>& rect, const UVRect& uv,
                                      uint32_t colour)
{
    RenderVertex vertices[VertexBufferSize];
    // RectangleVertices fills the array while the arguments are worked out, so the vertices are
    // ready when DrawTextured starts.
    DrawTextured(texture, vertices, RectangleVertices(rect, uv, colour, vertices));
}

// All textured rectangles come through here, cheapest road first. A repeat needs neither the
// colour packed nor the texture looked up; a false from DrawRectangleQuad means that nothing was
// drawn yet, so the general road can't draw the rectangle twice.
inline void CRenderer::DrawTexturedRect(const CTexture* texture, const Rect<float>& rect, const UVRect& uv,
                                        const Color& color)
{
    CSurface* surface = texture ? texture->GetSurface() : nullptr;
    if (!surface || __builtin_expect(RepeatQuad(surface, rect, uv, color), true))
        return;
    uint32_t colour;
    if (ModulatedColor(color, &colour) && !DrawRectangleQuad(surface, rect, uv, colour, color))
        DrawTexturedRectangle(texture, rect, uv, colour);
}

// Pixels over the page's size; a page of powers of two multiplies by their
// exact inverses instead, which gives the same quotients.
UVRect CRenderer::SourceToUV(const CTexture* texture, const Rect<short>& source) const
{
    const CSurface* surface = texture->GetSurface();
    // On a page 256 wide, a source from 64 with a width of 32 gives 0.25 to 0.375 on either road.
    // An inverse of 0 marks a page that has to be divided.
    const float iw = surface->GetInverseWidth(), ih = surface->GetInverseHeight();
    if (iw != 0)
        return ScaledUV(source, iw, ih);
    const float x1 = source.X, y1 = source.Y;
    const float x2 = static_cast<float>(source.X + source.Width),
                y2 = static_cast<float>(source.Y + source.Height);
    const float w = static_cast<float>(surface->GetWidth()), h = static_cast<float>(surface->GetHeight());
    return UVRect{x1 / w, y1 / h, x2 / w, y2 / h};
}

// A source without width or height stands for the texture's whole rectangle. The box drawn from a
// source doesn't use this: there an empty source draws nothing.
inline UVRect CRenderer::SourceOrWhole(const CTexture* texture, const Rect<short>& source) const
{
    const bool whole = source.Width == 0 || source.Height == 0;
    return whole ? texture->GetSurfaceRect() : SourceToUV(texture, source);
}

// A free quad has no fixed axes, so it skips the quad shortcuts and goes in as twelve vertices on
// the general road.
void CRenderer::RenderTexture(const CTexture* texture, const Poly4& poly, const UVRect& uv,
                              const Color& color)
{
    uint32_t colour;
    if (!texture || !texture->GetSurface() || !ModulatedColor(color, &colour))
        return;
    RenderVertex vertices[VertexBufferSize];
    DrawTextured(texture, vertices, QuadVertices(poly, uv, colour, vertices));
}

void CRenderer::RenderTexture(const CTexture* texture, const Rect<float>& rect, const UVRect& uv,
                              const Color& color)
{
    DrawTexturedRect(texture, rect, uv, color);
}

void CRenderer::RenderTexture(const CTexture* texture, const Poly4& poly, const Rect<short>& source,
                              const Color& color)
{
    if (texture && texture->GetSurface())
        RenderTexture(texture, poly, SourceOrWhole(texture, source), color);
}

void CRenderer::RenderTexture(const CTexture* texture, const Poly4& poly, unsigned frame, const Color& color)
{
    if (texture)
        RenderTexture(texture, poly, texture->GetFrameSurfaceRect(frame), color);
}

__attribute__((noinline)) void CRenderer::DrawSourceRect(const CTexture* texture, Rect<float> rect,
                                                         const Rect<short>& source, const Color& color)
{
    if (texture && texture->GetSurface())
        DrawTexturedRect(texture, rect, SourceOrWhole(texture, source), color);
}

void CRenderer::RenderTexture(const CTexture* texture, const Rect<float>& rect, unsigned frame,
                              const Color& color)
{
    if (texture)
        DrawTexturedRect(texture, rect, texture->GetFrameSurfaceRect(frame), color);
}

// Drawn at the texture's own size, with x and y as its top left corner.
void CRenderer::RenderTexture(const CTexture* texture, float x, float y, unsigned frame, const Color& color)
{
    if (texture)
        DrawTexturedRect(texture,
                         Rect<float>(x, y, static_cast<float>(texture->GetWidth()),
                                     static_cast<float>(texture->GetHeight())),
                         texture->GetFrameSurfaceRect(frame), color);
}

void CRenderer::RenderTextureBox(const CTexture* texture, const Rect<float>& rect, const Rect<short>& source,
                                 const Color& color)
{
    if (!texture || !texture->GetSurface())
        return;
    RenderTextureBox(texture, rect, SourceToUV(texture, source), color);
}

void CRenderer::RenderTextureBox(const CTexture* texture, const Rect<float>& rect, unsigned frame,
                                 const Color& color)
{
    if (texture)
        RenderTextureBox(texture, rect, texture->GetFrameSurfaceRect(frame), color);
}

// Draws a nine-patch: the source is cut into three by three cells, the corners appear once, and
// edges and middle repeat to fill the box. A source of 30x30 in a box of 100x50 has cells of 10x10
// and makes 10 columns and 5 rows, 50 rectangles in all.
void CRenderer::RenderTextureBox(const CTexture* texture, const Rect<float>& d, const UVRect& uv,
                                 const Color& color)
{
    // A box with a side or a source that is no finite number draws nothing.
    const float sides[] = {d.Width, d.Height, uv.u1, uv.u2, uv.v1, uv.v2};
    if (!texture ||
        !std::all_of(std::begin(sides), std::end(sides), [](float v) { return std::isfinite(v); }))
        return;
    const UVRect b = texture->GetSurfaceRect();
    const float bw = b.u2 - b.u1, bh = b.v2 - b.v1;
    if (bw == 0 || bh == 0)
        return;
    // Size of the source in pixels, as its share of the texture's own rectangle: half the range of
    // a texture 64 wide gives 32. It may come out negative for a mirrored range; 0 leaves nothing
    // to cut and would divide by zero below.
    const float pw = static_cast<float>(texture->GetWidth()) * (uv.u2 - uv.u1) / bw;
    const float ph = static_cast<float>(texture->GetHeight()) * (uv.v2 - uv.v1) / bh;
    if (pw == 0 || ph == 0)
        return;
    // A box smaller than the source in either direction has no room for the cells, and one of the
    // same size needs no repeats; both are drawn as one stretched rectangle.
    if (pw > d.Width || ph > d.Height || (pw == d.Width && ph == d.Height))
    {
        RenderTexture(texture, d, uv, color);
        return;
    }
    // A box at most 2^15 cells wide and 2^18 cells in all keeps the draw bounded.
    const float cw = pw / 3, ch = ph / 3;
    const float maxCells = 32768, maxAllCells = 262144;
    const double across = std::fabs(d.Width / cw), down = std::fabs(d.Height / ch);
    // Written as a negation so that a product that is no number is refused too. It stands before
    // the strips are made, because their conversion of the cell count to int needs a value in
    // range.
    if (!(across <= maxCells && down <= maxCells && across * down <= maxAllCells))
    {
        if (!m_BoxLimitLogged)
            Log()->Write(
                "renderer", diag::LogWarning,
                "Box of %gx%g is not drawn: its cells of %gx%g exceed the limit of %g in a row or %g "
                "in all",
                static_cast<double>(d.Width), static_cast<double>(d.Height), static_cast<double>(cw),
                static_cast<double>(ch), static_cast<double>(maxCells), static_cast<double>(maxAllCells));
        // One warning for the renderer's life; a box drawn in each frame would otherwise repeat it
        // each time.
        m_BoxLimitLogged = true;
        return;
    }
    const BoxStrip columns(d.Width, cw, uv.u1, uv.u2), rows(d.Height, ch, uv.v1, uv.v2);
    float y = d.Y;
    for (int r = 0; r < rows.Count(); ++r)
    {
        const BoxCell row = rows.At(r);
        float x = d.X;
        for (int c = 0; c < columns.Count(); ++c)
        {
            const BoxCell column = columns.At(c);
            DrawTexturedRect(texture, Rect<float>(x, y, column.size, row.size),
                             UVRect{column.from, row.from, column.to, row.to}, color);
            // The next cell starts at the same sum that the last one used as its right edge, so
            // neighbours meet without a gap.
            x += column.size;
        }
        y += row.size;
    }
}

// Turns an anchor point into a box of 1000x1000 for RenderText. With x at 400, hAlign 0 gives a
// box from -100 to 900, centred on 400; hAlign 1 gives one from -600 to 400, ending there; any
// other value starts at 400. vAlign works the same way downwards.
bool CRenderer::RenderString(const CFont* font, const std::wstring& text, float x, float y, int hAlign,
                             int vAlign, float, const Color& textColor, const Color& backColor)
{
    if (!font || text.empty())
        return false;
    unsigned flags = 0;
    if (hAlign == 0)
        x -= 500, flags |= TextAlignCenterH;
    else if (hAlign == 1)
        x -= 1000, flags |= TextAlignRight;
    if (vAlign == 0)
        y -= 500, flags |= TextAlignCenterV;
    else if (vAlign == 1)
        y -= 1000, flags |= TextAlignBottom;
    // Saturated, because converting a float outside the range of int is undefined.
    const Rect<int> box(misc::SaturateToInt(x), misc::SaturateToInt(y), 1000, 1000);
    const Color none(0, 0, 0, 0);
    // The selection runs from -1 to -1 and its colours are fully transparent, as a plain string
    // has none.
    return RenderText(font, text.c_str(), box, flags, 0, textColor, backColor, none, none, -1, -1);
}

// Null text draws nothing; the test must come first, since a std::wstring can't be built from
// null.
void CRenderer::RenderString(const CFont* font, const wchar_t* text, float x, float y, int hAlign, int vAlign,
                             float unused, const Color& textColor, const Color& backColor)
{
    if (text)
        RenderString(font, std::wstring(text), x, y, hAlign, vAlign, unused, textColor, backColor);
}

bool CRenderer::RenderText(const CFont* font, const std::wstring& text, const Rect<int>& box, unsigned flags,
                           unsigned length, const Color& textColor, const Color& backColor,
                           const Color& selectedTextColor, const Color& selectionColor, int selStart,
                           int selEnd)
{
    return RenderText(font, text.c_str(), box, flags, length, textColor, backColor, selectedTextColor,
                      selectionColor, selStart, selEnd);
}

// The other text calls end here. The text renderer gets this renderer and its state stack, so
// glyphs are drawn under the same transform, clip and colour state as other draws.
bool CRenderer::RenderText(const CFont* font, const wchar_t* text, const Rect<int>& box, unsigned flags,
                           unsigned length, const Color& textColor, const Color& backColor,
                           const Color& selectedTextColor, const Color& selectionColor, int selStart,
                           int selEnd)
{
    return m_TextRender->RenderText(this, m_StateStack.get(), font, text, &box, flags, length, textColor,
                                    backColor, selectedTextColor, selectionColor, selStart, selEnd);
}
} // namespace graphics
} // namespace bw
