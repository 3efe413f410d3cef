/*
 * Carries out Direct3D 9 calls for a 2D pipeline with OpenGL. Most Set calls just check and
 * record; at a draw, PrepareDraw makes this device's context current and sends what differs from
 * the bindings the device remembers. Code that changes such a binding elsewhere must call the
 * matching Forget method, or a later draw skips a bind it needs. Frames are drawn straight into
 * the window or into one of two back-buffer textures that Present copies there. Resources register
 * themselves without being owned, so that Reset can look for default-pool ones and the destructor
 * can orphan those still alive.
 */
#include "backends/d3d9/gldevice.h"

#include "backends/d3d9/framecapture.h"
#include "backends/d3d9/glbuffer.h"
#include "backends/d3d9/glpixelshader.h"
#include "backends/d3d9/glquery.h"
#include "backends/d3d9/gltexture.h"
#include "backends/d3d9/seaminternal.h"
#include "platform/window/framemapping.h"
#include "platform/window/sdlwindow.h"

#include <algorithm>
#include <cstring>

namespace
{
// The device whose context is current on this (the main) thread.
CGLDevice* s_Current = nullptr;

// The one vertex layout accepted. SetFVF, the stream source and the draws compare with these two
// values, so the attribute offsets in PointAttributes can be fixed.
const DWORD g_VertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
const UINT g_VertexStride = 32;
const unsigned g_OwnWindowWidth = 1024, g_OwnWindowHeight = 768;

struct RenderStateInfo
{
    D3DRENDERSTATETYPE state;
    DWORD initial;
};

// Render states the device keeps, with their Direct3D defaults. Only the
// three blend states change what is drawn: there is no depth buffer, vertices
// arrive transformed and lit, and nothing is culled.
const RenderStateInfo g_RenderStates[] = {
    {D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_ZENABLE, FALSE},          {D3DRS_ZWRITEENABLE, TRUE},     {D3DRS_CULLMODE, 3},
    {D3DRS_DITHERENABLE, FALSE},     {D3DRS_SPECULARENABLE, FALSE},  {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
};
// Positions in g_RenderStates, and so in m_RenderStates: the three blend states must stay first
// and in this order in the table.
enum
{
    StateAlphaBlend = 0,
    StateSourceBlend = 1,
    StateDestBlend = 2
};

// The position found here is also the state's index in m_RenderStates; -1 means that the device
// does not keep the state, and SetRenderState refuses it.
int RenderStateIndex(D3DRENDERSTATETYPE state)
{
    for (size_t i = 0; i < sizeof g_RenderStates / sizeof g_RenderStates[0]; ++i)
        if (g_RenderStates[i].state == state)
            return static_cast<int>(i);
    return -1;
}

struct BlendFactor
{
    DWORD blend;
    GLenum factor;
};

const BlendFactor g_BlendFactors[] = {
    {D3DBLEND_ZERO, GL_ZERO},
    {D3DBLEND_ONE, GL_ONE},
    {D3DBLEND_SRCALPHA, GL_SRC_ALPHA},
    {D3DBLEND_INVSRCALPHA, GL_ONE_MINUS_SRC_ALPHA},
};

bool FindBlendFactor(DWORD blend, GLenum* factor)
{
    // Leaves *factor untouched when the blend is unknown, so ApplyBlend can preset a default.
    for (const BlendFactor& entry : g_BlendFactors)
        if (entry.blend == blend)
        {
            *factor = entry.factor;
            return true;
        }
    return false;
}

bool IsStageState(DWORD type)
{
    static const DWORD kinds[] = {D3DTSS_COLOROP,   D3DTSS_COLORARG1, D3DTSS_COLORARG2,    D3DTSS_ALPHAOP,
                                  D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_TEXCOORDINDEX};
    return std::find(std::begin(kinds), std::end(kinds), type) != std::end(kinds);
}

bool IsTextureOp(DWORD type, DWORD value)
{
    // Only the two operations have their value checked; arguments and coordinate indices pass with
    // any value.
    if (type != D3DTSS_COLOROP && type != D3DTSS_ALPHAOP)
        return true;
    return value >= D3DTOP_DISABLE && value <= D3DTOP_MODULATE;
}

bool IsSamplerStateValid(DWORD type, DWORD value)
{
    switch (type)
    {
    case D3DSAMP_ADDRESSU:
    case D3DSAMP_ADDRESSV:
        return value == D3DTADDRESS_WRAP || value == D3DTADDRESS_CLAMP;
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER:
    case D3DSAMP_MIPFILTER:
        return value <= D3DTEXF_LINEAR;
    default:
        return false;
    }
}

GLint GLAddress(DWORD address)
{
    // Two modes get past IsSamplerStateValid, so whatever is not wrap is clamp here.
    return address == D3DTADDRESS_WRAP ? GL_REPEAT : GL_CLAMP_TO_EDGE;
}

GLint GLFilter(DWORD filter)
{
    return filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
}

// Turns a primitive count into a vertex count. Four triangles take 3 * 4 + 0 = 12 vertices as a
// list, but 1 * 4 + 2 = 6 as a strip or a fan.
struct PrimitiveInfo
{
    GLenum mode;
    UINT perPrimitive; // vertices = perPrimitive * count + extra
    UINT extra;
};

// Indexed by D3DPRIMITIVETYPE 1..6.
const PrimitiveInfo g_Primitives[] = {
    {GL_POINTS, 1, 0},    {GL_LINES, 2, 0},          {GL_LINE_STRIP, 1, 1},
    {GL_TRIANGLES, 3, 0}, {GL_TRIANGLE_STRIP, 1, 2}, {GL_TRIANGLE_FAN, 1, 2},
};

const PrimitiveInfo* FindPrimitive(D3DPRIMITIVETYPE type)
{
    // The type comes from the caller, so its range is checked before it indexes the table; type 1
    // is entry 0.
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN)
        return nullptr;
    return &g_Primitives[type - D3DPT_POINTLIST];
}

// The device an object was made by.
CGLDevice* OwnerOf(const CGLTexture* texture)
{
    return texture->Device();
}
CGLDevice* OwnerOf(const CGLPixelShader* shader)
{
    return shader->Device();
}
// Serves vertex and index buffers alike: the device is kept by their storage, and is null once
// that device is gone.
template <typename Buffer> CGLDevice* OwnerOf(const Buffer* buffer)
{
    return buffer->Storage().Device();
}

// Keeps a reference to next (null allowed) in place of the one held; an
// object of another device is refused.
template <typename T, typename Interface> HRESULT Rebind(T*& held, Interface* next, CGLDevice* device)
{
    T* object = static_cast<T*>(next);
    if (object && OwnerOf(object) != device)
        return D3DERR_INVALIDCALL;
    // The new reference is taken before the old one is dropped: binding again an object that only
    // the device still holds would otherwise destroy it in between.
    if (object)
        object->AddRef();
    if (held)
        held->Release();
    held = object;
    return D3D_OK;
}

// SDL reads these when a window and its context are created, so Init sets them before either.
void SetContextAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}
} // namespace

// The remembered bindings start at ~0, a value that none of the first real bindings equals, so the
// first use of each is sent to GL. The constructor makes no GL call, as there is no context before
// Init.
CGLDevice::CGLDevice(IDirect3D9* direct3D, HWND focusWindow)
    : m_Direct3D(direct3D), m_Window(reinterpret_cast<SDL_Window*>(focusWindow)),
      m_OwnWindow(focusWindow == nullptr), m_Context(nullptr), m_NeedsReset(false), m_InScene(false),
      m_BackWidth(0), m_BackHeight(0), m_BackIndex(0), m_Direct(false), m_HasPresented(false),
      m_BackBufferSurface(nullptr), m_RenderStates(sizeof g_RenderStates / sizeof g_RenderStates[0], 0),
      m_Textures(), m_RenderTarget(nullptr), m_PixelShader(nullptr), m_ConstantsVersion(1), m_FVF(0),
      m_SamplerDirty(true), m_VertexArray(0), m_VertexBuffer(0), m_Sampler(0), m_BoundTexture(~0u),
      m_BoundFramebuffer(~0u), m_BoundProgram(~0u), m_BlendSent(~0u), m_StreamSource(nullptr),
      m_StreamOffset(0), m_Indices(nullptr), m_AttributeBuffer(~0u), m_AttributeOffset(0), m_PresentCount(0),
      m_FinishedFrame(0), m_MostInFlight(0)
{
    // Keeps the creating object alive as long as the device; the destructor releases it last.
    m_Direct3D->AddRef();
    std::memset(m_StageStates, 0, sizeof m_StageStates);
    std::memset(m_SamplerStates, 0, sizeof m_SamplerStates);
    std::memset(m_Constants, 0, sizeof m_Constants);
}

HRESULT CGLDevice::Init(D3DPRESENT_PARAMETERS* parameters)
{
    SetContextAttributes();
    // Without a focus window the device makes a hidden one of its own, because GL needs a window
    // to create the context for. A zero width or height takes the default.
    if (m_OwnWindow)
    {
        const int width =
            parameters->BackBufferWidth ? static_cast<int>(parameters->BackBufferWidth) : g_OwnWindowWidth;
        const int height =
            parameters->BackBufferHeight ? static_cast<int>(parameters->BackBufferHeight) : g_OwnWindowHeight;
        m_Window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!m_Window)
            return D3DERR_NOTAVAILABLE;
    }
    m_Context = SDL_GL_CreateContext(m_Window);
    if (!m_Context)
        return D3DERR_NOTAVAILABLE;
    // SDL makes a new context current as it creates it, so this records the fact without going
    // through Activate.
    s_Current = this;
    // Interval 0 lets the buffer swap go ahead without waiting for the display's refresh.
    SDL_GL_SetSwapInterval(0);
    if (!LoadGLApi() || !CreatePipeline())
        return D3DERR_NOTAVAILABLE;
    // A surface without a texture stands for the back buffer, whichever framebuffer that is at the
    // moment. m_RenderTarget borrows the pointer without a reference of its own.
    m_BackBufferSurface = new CGLSurface();
    m_RenderTarget = m_BackBufferSurface;
    HRESULT result = ApplyPresentParameters(parameters);
    if (FAILED(result))
        return result;
    // The default states come after the size is settled, and the choice of mode last, since it
    // compares the window's pixels with the back buffer's size.
    ResetStates();
    ChooseBackBufferMode();
    return D3D_OK;
}

CGLDevice::~CGLDevice()
{
    if (m_Context)
    {
        // The deletions below act on the current context, which may be another device's.
        Activate();
        // Dropping these references can destroy resources, which then unregister themselves. It
        // has to happen before the loop below walks m_Resources.
        ReleaseBindings();
        // Objects the caller still holds lose their GL part now, while the context exists, and
        // outlive the device as empty shells.
        for (CGLResource* resource : m_Resources)
            resource->Orphan();
        m_Resources.clear();
        for (auto& entry : m_FixedPrograms)
            DestroyProgram(&entry.second);
        DeleteBackBuffers();
        if (!m_FillQueries.empty())
            gl.DeleteQueries(static_cast<GLsizei>(m_FillQueries.size()), m_FillQueries.data());
        if (m_VertexBuffer)
            gl.DeleteBuffers(1, &m_VertexBuffer);
        if (m_VertexArray)
            gl.DeleteVertexArrays(1, &m_VertexArray);
        if (m_Sampler)
            gl.DeleteSamplers(1, &m_Sampler);
        // The context is detached before it is deleted, and the window goes after the context made
        // for it.
        SDL_GL_MakeCurrent(m_Window, nullptr);
        SDL_GL_DeleteContext(m_Context);
    }
    if (s_Current == this)
        s_Current = nullptr;
    if (m_BackBufferSurface)
        m_BackBufferSurface->Release();
    if (m_OwnWindow && m_Window)
        SDL_DestroyWindow(m_Window);
    m_Direct3D->Release();
}

void CGLDevice::PointAttributes(GLuint buffer, UINT offset)
{
    // Setting three attribute pointers for each draw is saved when the source is unchanged.
    // CGLBufferStorage calls ForgetVertexSource when it deletes a buffer, because GL may give the
    // same name to new storage.
    if (buffer == m_AttributeBuffer && offset == m_AttributeOffset)
        return;
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    // Offsets into the bound buffer, passed as GL takes them: as pointers
    // (arithmetic on a null pointer would be undefined).
    auto at = [offset](uintptr_t field) { return reinterpret_cast<const void*>(uintptr_t(offset) + field); };
    gl.VertexAttribPointer(AttributePosition, 4, GL_FLOAT, GL_FALSE, g_VertexStride, at(0));
    // The diffuse 0xAARRGGBB lies in memory as B, G, R, A on a little-endian machine, which
    // GL_BGRA puts in order. Position takes bytes 0 to 15, diffuse 16 to 19 and the texture
    // coordinate 24 to 31; the specular colour at 20 is not read.
    gl.VertexAttribPointer(AttributeDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, g_VertexStride, at(16));
    gl.VertexAttribPointer(AttributeTexCoord, 2, GL_FLOAT, GL_FALSE, g_VertexStride, at(24));
    m_AttributeBuffer = buffer;
    m_AttributeOffset = offset;
}

void CGLDevice::Activate()
{
    if (s_Current == this)
        return;
    // After a switch nothing remembered is relied on: the next draw sends its texture,
    // framebuffer, program and blending again. The attribute pointers need no such step, as they
    // are stored in this device's own vertex array.
    SDL_GL_MakeCurrent(m_Window, m_Context);
    s_Current = this;
    ForgetBoundTexture();
    ForgetBoundFramebuffer();
    ForgetProgram();
    ForgetBlend();
}

void CGLDevice::Register(CGLResource* resource)
{
    // Registering takes no reference: each resource must take itself out before it dies, as
    // CGLBufferStorage does in its destructor.
    m_Resources.insert(resource);
}

void CGLDevice::Unregister(CGLResource* resource)
{
    m_Resources.erase(resource);
}

bool CGLDevice::CreatePipeline()
{
    // Building one program up front makes a GL that cannot compile the stage shaders fail at
    // creation instead of at the first draw.
    if (!FixedFunctionProgram())
        return false;
    gl.GenVertexArrays(1, &m_VertexArray);
    // Stays bound for the life of the context, since a core context draws nothing without a vertex
    // array.
    gl.BindVertexArray(m_VertexArray);
    gl.GenBuffers(1, &m_VertexBuffer);
    gl.EnableVertexAttribArray(AttributePosition);
    gl.EnableVertexAttribArray(AttributeDiffuse);
    gl.EnableVertexAttribArray(AttributeTexCoord);
    PointAttributes(m_VertexBuffer, 0);
    gl.GenSamplers(1, &m_Sampler);
    // A sampler object on unit 0 overrides the filter and wrap settings of whatever texture is
    // bound there, so sampler state need not be set again for each texture.
    gl.BindSampler(0, m_Sampler);
    gl.ActiveTexture(GL_TEXTURE0);
    return true;
}

bool CGLDevice::CreateBackBuffers(unsigned width, unsigned height)
{
    // The old pair goes first, so two sets never take up memory at once.
    DeleteBackBuffers();
    for (BackBuffer& back : m_Back)
    {
        gl.GenTextures(1, &back.texture);
        gl.BindTexture(GL_TEXTURE_2D, back.texture);
        // Declares the texture complete with its single level; GL otherwise expects a full chain
        // of smaller ones.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                      0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        gl.GenFramebuffers(1, &back.framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, back.framebuffer);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, back.texture, 0);
        if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
        // New storage has undefined contents, so both buffers start as opaque black.
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    ForgetBoundTexture();
    ForgetBoundFramebuffer();
    m_BackWidth = width;
    m_BackHeight = height;
    // A frame kept earlier went with its texture, so there is nothing to read back until the next
    // present.
    m_BackIndex = 0;
    m_HasPresented = false;
    return true;
}

void CGLDevice::DeleteBackBuffers()
{
    for (BackBuffer& back : m_Back)
    {
        if (back.framebuffer)
            gl.DeleteFramebuffers(1, &back.framebuffer);
        if (back.texture)
            gl.DeleteTextures(1, &back.texture);
        // Zeroes the names, so deleting twice does no harm; the destructor and CreateBackBuffers
        // both come through here.
        back = BackBuffer();
    }
    ForgetBoundTexture();
    ForgetBoundFramebuffer();
}

HRESULT CGLDevice::ApplyPresentParameters(D3DPRESENT_PARAMETERS* parameters)
{
    if (parameters->BackBufferFormat != D3DFMT_UNKNOWN && parameters->BackBufferFormat != D3DFMT_X8R8G8B8)
        return D3DERR_INVALIDCALL;
    const bool fullscreen = !parameters->Windowed;
    unsigned width = parameters->BackBufferWidth, height = parameters->BackBufferHeight;
    // A window can supply a missing size, but full screen needs both numbers from the caller.
    if (fullscreen && (width == 0 || height == 0))
        return D3DERR_INVALIDCALL;
    if (m_OwnWindow)
    {
        // The own window is never shown: full screen only sizes the back buffer.
        if (width && height)
            SDL_SetWindowSize(m_Window, static_cast<int>(width), static_cast<int>(height));
    }
    else if (fullscreen)
    {
        if (!bw::platform::EnterFullscreen(m_Window, static_cast<int>(width), static_cast<int>(height)))
            return D3DERR_NOTAVAILABLE;
    }
    else if (!bw::platform::LeaveFullscreen(m_Window))
        return D3DERR_NOTAVAILABLE;
    // The client size, as the window reports it to the engine (on a high-DPI
    // display Present scales the frame to the window's pixels).
    if (width == 0 || height == 0)
    {
        int clientWidth = 0, clientHeight = 0;
        SDL_GetWindowSize(m_Window, &clientWidth, &clientHeight);
        width = static_cast<unsigned>(std::max(clientWidth, 1));
        height = static_cast<unsigned>(std::max(clientHeight, 1));
    }
    // The back buffers are textures, so their size is bound by GL's texture limit.
    GLint maxSize = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > static_cast<unsigned>(maxSize) || height > static_cast<unsigned>(maxSize))
        return D3DERR_INVALIDCALL;
    // The buffers are kept when the size is unchanged. On the first call the recorded size is 0 by
    // 0, so they are created.
    if ((width != m_BackWidth || height != m_BackHeight) && !CreateBackBuffers(width, height))
        return D3DERR_OUTOFVIDEOMEMORY;
    // The window's input maps into these frames as Present lays them over it.
    bw::platform::SetFrameSize(m_Window, static_cast<int>(width), static_cast<int>(height));
    // The caller's record is filled in with what was really chosen: a windowed request of 0 by 0
    // comes back with the client size, and a buffer count of 0 as 1.
    parameters->BackBufferWidth = width;
    parameters->BackBufferHeight = height;
    parameters->BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters->BackBufferCount = std::max(parameters->BackBufferCount, 1u);
    return D3D_OK;
}

void CGLDevice::ReleaseBindings()
{
    for (CGLTexture*& texture : m_Textures)
    {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
    // The back-buffer surface is held through m_BackBufferSurface alone, so releasing it here as
    // well would drop one reference too many.
    if (m_RenderTarget && m_RenderTarget != m_BackBufferSurface)
        m_RenderTarget->Release();
    m_RenderTarget = m_BackBufferSurface;
    if (m_PixelShader)
        m_PixelShader->Release();
    m_PixelShader = nullptr;
    if (m_StreamSource)
        m_StreamSource->Release();
    m_StreamSource = nullptr;
    if (m_Indices)
        m_Indices->Release();
    m_Indices = nullptr;
}

void CGLDevice::ResetStates()
{
    // Nothing stays bound over a reset: the caller has to set its textures, shader, buffers and
    // render target again.
    ReleaseBindings();
    for (size_t i = 0; i < m_RenderStates.size(); ++i)
        m_RenderStates[i] = g_RenderStates[i].initial;
    std::memset(m_StageStates, 0, sizeof m_StageStates);
    for (unsigned stage = 0; stage < StageCount; ++stage)
    {
        DWORD* states = m_StageStates[stage];
        // Stage 0 starts as texture times diffuse for colour and the texture's own value for
        // alpha; the later stages start disabled.
        states[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        states[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        states[D3DTSS_COLORARG2] = D3DTA_DIFFUSE;
        states[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        states[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        states[D3DTSS_ALPHAARG2] = D3DTA_DIFFUSE;
        states[D3DTSS_TEXCOORDINDEX] = stage;
        DWORD* sampler = m_SamplerStates[stage];
        // The state arrays are indexed by Direct3D's own numbers for the states, so the slots that
        // no number names stay zero.
        sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    }
    std::memset(m_Constants, 0, sizeof m_Constants);
    // Each program compares this number with the one it last saw, so the zeroed constants reach
    // all programs that use them.
    ++m_ConstantsVersion;
    // Draws are refused until SetFVF is called again.
    m_FVF = 0;
    m_SamplerDirty = true;
    m_InScene = false;
}

bool CGLDevice::HasDefaultPoolResources() const
{
    for (const CGLResource* resource : m_Resources)
        if (resource->IsDefaultPool())
            return true;
    return false;
}

HRESULT CGLDevice::TestCooperativeLevel()
{
    // A forced result is used up by this call. Just the two lost-device codes also mark the device
    // as needing a reset; any other failure is returned and changes nothing.
    HRESULT forced = d3d9seam::TakeFailure(d3d9seam::Call::TestCooperativeLevel);
    if (FAILED(forced))
    {
        if (forced == D3DERR_DEVICELOST || forced == D3DERR_DEVICENOTRESET)
            m_NeedsReset = true;
        return forced;
    }
    return m_NeedsReset ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT CGLDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters)
        return D3DERR_INVALIDCALL;
    HRESULT result = d3d9seam::TakeFailure(d3d9seam::Call::Reset);
    // Refused while a default-pool resource is alive or the caller still holds the back-buffer
    // surface: one reference is the device's own, so two or more mean that someone else has it.
    if (SUCCEEDED(result) && (HasDefaultPoolResources() || m_BackBufferSurface->References() > 1))
        result = D3DERR_INVALIDCALL;
    if (SUCCEEDED(result))
    {
        Activate();
        result = ApplyPresentParameters(parameters);
    }
    // Any failure from here on, forced or real, leaves the device lost until a later Reset
    // succeeds. A null parameters pointer returned earlier and changes nothing.
    m_NeedsReset = FAILED(result);
    if (SUCCEEDED(result))
    {
        ResetStates();
        ChooseBackBufferMode();
    }
    return result;
}

HRESULT CGLDevice::Present(const RECT*, const RECT*, HWND, const RGNDATA*)
{
    HRESULT forced = d3d9seam::TakeFailure(d3d9seam::Call::Present);
    if (FAILED(forced))
        return forced;
    // Checked before any GL call: a lost device shows nothing and counts no present.
    if (m_NeedsReset)
        return D3DERR_DEVICELOST;
    Activate();
    unsigned presented = 0;
    // In direct mode the frame is already in the window's framebuffer, so there is nothing to copy
    // and the presented count stays 0.
    if (!m_Direct)
    {
        int drawableWidth = 0, drawableHeight = 0;
        SDL_GL_GetDrawableSize(m_Window, &drawableWidth, &drawableHeight);
        const bw::platform::FrameArea to =
            bw::platform::GetFrameMapping(m_Window).AreaIn(drawableWidth, drawableHeight);
        const bool sameSize =
            to.width == static_cast<int>(m_BackWidth) && to.height == static_cast<int>(m_BackHeight);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_Back[m_BackIndex].framebuffer);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Rows are stored from the top; the window's row 0 is at the bottom.
        const GLint bottom = drawableHeight - to.y - to.height;
        // The target's top and bottom are swapped to turn the picture over. With a drawable 1200
        // high and an area at y 60 that is 1080 high, bottom is 60: the frame's first row lands at
        // 1140 and its last at 60. Equal sizes copy texel for texel; others are smoothed.
        gl.BlitFramebuffer(0, 0, static_cast<GLint>(m_BackWidth), static_cast<GLint>(m_BackHeight), to.x,
                           bottom + to.height, to.x + to.width, bottom, GL_COLOR_BUFFER_BIT,
                           sameSize ? GL_NEAREST : GL_LINEAR);
        // The copy has changed both framebuffer bindings behind BindTarget's back.
        ForgetBoundFramebuffer();
        presented = static_cast<unsigned>(to.width * to.height);
    }
    // Comes before the swap and waits for the GPU while counting is on.
    FinishFrameFill(presented);
    SDL_GL_SwapWindow(m_Window);
    ++m_PresentCount;
    // Taken right after the count goes up, so it includes the frame just presented.
    m_MostInFlight = std::max(m_MostInFlight, FramesInFlight());
    // A kept frame stays in its framebuffer; the next one is drawn into the other.
    m_HasPresented = !m_Direct && d3d9seam::KeepsLastFrame();
    // Switching keeps the frame just shown intact for ReadLastFrame, which reads the other buffer.
    // When frames are not kept, the same buffer is used again.
    if (m_HasPresented)
        m_BackIndex ^= 1;
    // Needs m_HasPresented and the switched index, so it follows both.
    CaptureIfWanted();
    d3d9seam::NotifyPresent();
    return D3D_OK;
}

// Called after PrepareDraw, because it records the blending that was actually sent. It adds one
// entry to the draws and one to the queries, so equal positions in the two lists belong to the
// same draw. The pixel count stays 0 until FinishFrameFill fills it in.
GLuint CGLDevice::StartFillCount(UINT vertices)
{
    if (!d3d9seam::CountsFill())
        return 0;
    GLuint query = 0;
    gl.GenQueries(1, &query);
    gl.BeginQuery(GL_SAMPLES_PASSED, query);
    unsigned width, height;
    TargetSize(&width, &height);
    const DWORD* sampler = m_SamplerStates[0];
    m_Fill.draws.push_back(
        {0, vertices, m_Textures[0] ? m_Textures[0]->Name() : 0, m_RenderTarget != m_BackBufferSurface,
         m_BlendSent != 0, m_PixelShader != nullptr,
         sampler[D3DSAMP_MAGFILTER] != D3DTEXF_LINEAR && sampler[D3DSAMP_MINFILTER] != D3DTEXF_LINEAR,
         m_StageStates[0][D3DTSS_COLOROP], width, height});
    m_FillQueries.push_back(query);
    return query;
}

void CGLDevice::EndFillCount(GLuint query)
{
    // The query covers a single draw, as GL allows one samples-passed query to run at a time. A
    // zero name means that none was begun.
    if (query)
        gl.EndQuery(GL_SAMPLES_PASSED);
}

void CGLDevice::CountClear()
{
    if (!d3d9seam::CountsFill())
        return;
    unsigned width, height;
    TargetSize(&width, &height);
    // Widened before multiplying, so a large target cannot overflow 32 bits.
    m_Fill.cleared += uint64_t(width) * height;
}

void CGLDevice::FinishFrameFill(unsigned presentedPixels)
{
    if (!d3d9seam::CountsFill())
        return;
    m_Fill.presented = presentedPixels;
    for (size_t i = 0; i < m_FillQueries.size(); ++i)
    {
        GLuint64 pixels = 0;
        // Asking for the result itself, not for whether it is ready, blocks until the GPU has
        // finished that draw.
        gl.GetQueryObjectui64v(m_FillQueries[i], GL_QUERY_RESULT, &pixels);
        m_Fill.draws[i].pixels = pixels;
    }
    if (!m_FillQueries.empty())
        gl.DeleteQueries(static_cast<GLsizei>(m_FillQueries.size()), m_FillQueries.data());
    m_FillQueries.clear();
    d3d9seam::KeepFrameFill(std::move(m_Fill));
    // The record was moved away, so a fresh one starts the next frame.
    m_Fill = d3d9seam::FrameFill();
}

unsigned CGLDevice::FramesInFlight() const
{
    // The difference of two running counts: 7 presented with frame 5 known to be finished leaves
    // 2. It is clamped at 0 so the unsigned result cannot wrap.
    return m_PresentCount > m_FinishedFrame ? static_cast<unsigned>(m_PresentCount - m_FinishedFrame) : 0;
}

void CGLDevice::ChooseBackBufferMode()
{
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(m_Window, &drawableWidth, &drawableHeight);
    const bw::platform::FrameArea to =
        bw::platform::GetFrameMapping(m_Window).AreaIn(drawableWidth, drawableHeight);
    // Drawing straight into the window needs a frame that covers all of it, pixel for pixel, and
    // that nobody wants kept. A frame of 800 by 600 in a drawable of 1600 by 1200 fails this and
    // goes through a back buffer, to be scaled by Present.
    m_Direct = !d3d9seam::KeepsLastFrame() && to.x == 0 && to.y == 0 && to.width == drawableWidth &&
               to.height == drawableHeight && to.width == static_cast<int>(m_BackWidth) &&
               to.height == static_cast<int>(m_BackHeight);
    // The window and a back buffer are told apart by their framebuffer names,
    // so the binding BindTarget keeps stays right whichever is chosen.
}

void CGLDevice::CaptureIfWanted()
{
    CFrameCapture& capture = CFrameCapture::Instance();
    // Asked first, since reading the pixels back makes the GPU and the processor wait for each
    // other.
    if (!capture.Wanted())
        return;
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    if (ReadLastFrame(&pixels, &width, &height))
        capture.Write(pixels, width, height);
}

bool CGLDevice::ReadLastFrame(std::vector<uint32_t>* pixels, unsigned* width, unsigned* height)
{
    if (!m_HasPresented)
        return false;
    Activate();
    pixels->assign(static_cast<size_t>(m_BackWidth) * m_BackHeight, 0);
    // Present has already switched to the buffer for the next frame, so the last one is in the
    // other.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_Back[m_BackIndex ^ 1].framebuffer);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    // This format and type yield each pixel as one 0xAARRGGBB number. The rows need no turning, as
    // the back buffers store them from the top.
    gl.ReadPixels(0, 0, static_cast<GLsizei>(m_BackWidth), static_cast<GLsizei>(m_BackHeight), GL_BGRA,
                  GL_UNSIGNED_INT_8_8_8_8_REV, pixels->data());
    ForgetBoundFramebuffer();
    // The back buffer is X8R8G8B8: its alpha is not part of the picture.
    for (uint32_t& pixel : *pixels)
        pixel |= 0xFF000000u;
    *width = m_BackWidth;
    *height = m_BackHeight;
    return true;
}

HRESULT CGLDevice::BeginScene()
{
    HRESULT forced = d3d9seam::TakeFailure(d3d9seam::Call::BeginScene);
    if (FAILED(forced))
        return forced;
    // Scenes do not nest, and a forced failure above leaves the device outside a scene.
    if (m_InScene)
        return D3DERR_INVALIDCALL;
    m_InScene = true;
    // The window may have changed size since the last frame, so the choice between window and back
    // buffer is made again before the scene's draws.
    ChooseBackBufferMode();
    return D3D_OK;
}

HRESULT CGLDevice::EndScene()
{
    if (!m_InScene)
        return D3DERR_INVALIDCALL;
    m_InScene = false;
    return D3D_OK;
}

HRESULT CGLDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD)
{
    // Only a clear of the whole colour target is carried out; rectangles, depth and stencil are
    // refused.
    if (count != 0 || rects || flags != D3DCLEAR_TARGET)
        return D3DERR_INVALIDCALL;
    // A lost device reports success and draws nothing, so the caller learns of the loss from
    // Present or TestCooperativeLevel.
    if (m_NeedsReset)
        return D3D_OK;
    Activate();
    BindTarget();
    // Splits the 0xAARRGGBB colour into fractions: 0x80FF0000 gives red 1, green 0, blue 0 and
    // alpha 128 / 255, about 0.5.
    gl.ClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                  (color >> 24) / 255.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    CountClear();
    return D3D_OK;
}

HRESULT CGLDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    const int index = RenderStateIndex(state);
    GLenum factor;
    // A blend value without a GL counterpart is refused here, so ApplyBlend finds a factor for
    // whatever is recorded. Other states are recorded with any value.
    if (index < 0 ||
        ((index == StateSourceBlend || index == StateDestBlend) && !FindBlendFactor(value, &factor)))
        return D3DERR_INVALIDCALL;
    m_RenderStates[static_cast<size_t>(index)] = value;
    return D3D_OK;
}

HRESULT CGLDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= StageCount || !IsStageState(type) || !IsTextureOp(type, value))
        return D3DERR_INVALIDCALL;
    m_StageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT CGLDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= StageCount || !IsSamplerStateValid(type, value))
        return D3DERR_INVALIDCALL;
    // A frame's start sets every state again; only a change is sent.
    if (m_SamplerStates[sampler][type] == value)
        return D3D_OK;
    m_SamplerStates[sampler][type] = value;
    // Draws sample through stage 0 alone, so a change to another stage is recorded but sends
    // nothing to GL.
    m_SamplerDirty = m_SamplerDirty || sampler == 0;
    return D3D_OK;
}

HRESULT CGLDevice::SetTexture(DWORD stage, IDirect3DTexture9* texture)
{
    if (stage >= StageCount)
        return D3DERR_INVALIDCALL;
    // Textures of all stages are held with a reference, though a draw reads stage 0's.
    return Rebind(m_Textures[stage], texture, this);
}

HRESULT CGLDevice::SetFVF(DWORD fvf)
{
    if (fvf != g_VertexFormat)
        return D3DERR_INVALIDCALL;
    m_FVF = fvf;
    return D3D_OK;
}

GLuint CGLDevice::TargetFramebuffer() const
{
    // Framebuffer 0 is GL's name for the window. ApplyProgramState relies on it to know when the
    // picture must be flipped.
    if (m_RenderTarget == m_BackBufferSurface)
        return m_Direct ? 0 : m_Back[m_BackIndex].framebuffer;
    return m_RenderTarget->Texture()->Framebuffer();
}

void CGLDevice::TargetSize(unsigned* width, unsigned* height) const
{
    if (m_RenderTarget == m_BackBufferSurface)
    {
        *width = m_BackWidth;
        *height = m_BackHeight;
        return;
    }
    *width = m_RenderTarget->Texture()->Width();
    *height = m_RenderTarget->Texture()->Height();
}

void CGLDevice::BindTarget()
{
    const GLuint framebuffer = TargetFramebuffer();
    // The viewport is set together with the framebuffer, so whoever changes the viewport or the
    // framebuffer elsewhere has to forget the binding.
    if (framebuffer == m_BoundFramebuffer)
        return;
    unsigned width, height;
    TargetSize(&width, &height);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.Viewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    m_BoundFramebuffer = framebuffer;
}

// Source times one plus destination times zero is the source as it is:
// blending off draws the same, without reading what lies under it, and lets
// the rasteriser drop what a draw covers whole.
void CGLDevice::ApplyBlend()
{
    GLenum source = GL_ONE, dest = GL_ZERO;
    FindBlendFactor(m_RenderStates[StateSourceBlend], &source);
    FindBlendFactor(m_RenderStates[StateDestBlend], &dest);
    const bool blend = m_RenderStates[StateAlphaBlend] && !(source == GL_ONE && dest == GL_ZERO);
    // Packs both factors into one number for the comparison: source alpha (0x0302) and one minus
    // source alpha (0x0303) give 0x03020303.
    const uint32_t sent = blend ? static_cast<uint32_t>(source) << 16 | static_cast<uint32_t>(dest) : 0;
    if (sent == m_BlendSent)
        return;
    if (blend)
    {
        gl.Enable(GL_BLEND);
        gl.BlendFunc(source, dest);
    }
    else
        gl.Disable(GL_BLEND);
    m_BlendSent = sent;
}

GLProgram* CGLDevice::FixedFunctionProgram()
{
    const DWORD* stage = m_StageStates[0];
    // Whether a texture is bound is part of the key, so binding or unbinding one can select
    // another program even with the same stage states.
    const StageSetting setting = {stage[D3DTSS_COLOROP],   stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2],
                                  stage[D3DTSS_ALPHAOP],   stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2],
                                  m_Textures[0] != nullptr};
    // Each distinct setting is compiled once, at the first draw that needs it, and kept until the
    // device is destroyed.
    auto found = m_FixedPrograms.find(setting.Key());
    if (found != m_FixedPrograms.end())
        return &found->second;
    GLProgram program;
    std::string error;
    if (!BuildProgram(FixedFunctionSource(setting).c_str(), &program, &error))
    {
        d3d9seam::SetLastShaderError(error);
        return nullptr;
    }
    // Makes SelectProgram call UseProgram again, whatever the build left in use.
    ForgetProgram();
    return &m_FixedPrograms.emplace(setting.Key(), program).first->second;
}

GLProgram* CGLDevice::SelectProgram()
{
    // A bound pixel shader replaces the stage settings completely. A null result means that the
    // stage program could not be built, and the draw fails.
    GLProgram* program = m_PixelShader ? &m_PixelShader->Program() : FixedFunctionProgram();
    if (program && program->id != m_BoundProgram)
    {
        gl.UseProgram(program->id);
        m_BoundProgram = program->id;
    }
    return program;
}

void CGLDevice::ApplyProgramState(GLProgram& program)
{
    unsigned width, height;
    TargetSize(&width, &height);
    // The window stores its rows from the bottom: flipped (the vertex stage
    // keeps edges on pixel centres as Direct3D fills them).
    const float down = TargetFramebuffer() == 0 ? -1.0f : 1.0f;
    const float scaleY = down * 2.0f / static_cast<float>(height);
    // Scale and offset from pixels to GL's -1 to 1 range. For a window 600 high scaleY is -1/300
    // with offset 1, so y 0 gives 1 and y 600 gives -1; a texture target has 1/300 and -1 instead,
    // which puts y 0 at -1. The fifth value is 1/64 of a pixel in that range for the window and 0
    // otherwise.
    const float target[5] = {2.0f / static_cast<float>(width), scaleY, -1.0f, -down,
                             scaleY < 0.0f ? -scaleY / 64.0f : 0.0f};
    // Uniforms belong to the program and keep their values, so each program remembers what it was
    // last sent. The program must be in use here, as the uniform calls act on the current one.
    if (std::memcmp(target, program.targetSent, sizeof target) != 0)
    {
        gl.Uniform4f(program.target, target[0], target[1], target[2], target[3]);
        gl.Uniform1f(program.up, target[4]);
        std::memcpy(program.targetSent, target, sizeof target);
    }
    // A negative location means that the program has no constants. The version number spares
    // comparing all registers: it grows with each change, and a program left unused for a while
    // catches up at its next draw.
    if (program.constants >= 0 && program.constantsSent != m_ConstantsVersion)
    {
        gl.Uniform4fv(program.constants, ConstantRegisters, &m_Constants[0][0]);
        program.constantsSent = m_ConstantsVersion;
    }
}

void CGLDevice::ApplyTexture()
{
    // Without a texture the name is 0, which unbinds the previous one.
    const GLuint name = m_Textures[0] ? m_Textures[0]->Name() : 0;
    if (name == m_BoundTexture)
        return;
    gl.BindTexture(GL_TEXTURE_2D, name);
    m_BoundTexture = name;
}

void CGLDevice::ApplySampler()
{
    if (!m_SamplerDirty)
        return;
    // The mip filter is recorded but not sent: CreateTexture accepts textures of one level only,
    // so there is nothing to choose between.
    const DWORD* sampler = m_SamplerStates[0];
    gl.SamplerParameteri(m_Sampler, GL_TEXTURE_WRAP_S, GLAddress(sampler[D3DSAMP_ADDRESSU]));
    gl.SamplerParameteri(m_Sampler, GL_TEXTURE_WRAP_T, GLAddress(sampler[D3DSAMP_ADDRESSV]));
    gl.SamplerParameteri(m_Sampler, GL_TEXTURE_MAG_FILTER, GLFilter(sampler[D3DSAMP_MAGFILTER]));
    gl.SamplerParameteri(m_Sampler, GL_TEXTURE_MIN_FILTER, GLFilter(sampler[D3DSAMP_MINFILTER]));
    m_SamplerDirty = false;
}

HRESULT CGLDevice::PrepareDraw()
{
    // Repeated here for the stream draws, which do not check the vertex format or the scene
    // themselves.
    if (m_FVF != g_VertexFormat || !m_InScene)
        return D3DERR_INVALIDCALL;
    Activate();
    // The program comes before its uniforms, and first of all, so that a failed build returns
    // before any other state is sent.
    GLProgram* program = SelectProgram();
    if (!program)
        return D3DERR_DRIVERINTERNALERROR;
    BindTarget();
    ApplyBlend();
    ApplyProgramState(*program);
    ApplyTexture();
    ApplySampler();
    return D3D_OK;
}

HRESULT CGLDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                   UINT stride)
{
    const PrimitiveInfo* primitive = FindPrimitive(type);
    if (!primitive || !vertices || primitiveCount == 0 || stride != g_VertexStride ||
        m_FVF != g_VertexFormat || !m_InScene)
        return D3DERR_INVALIDCALL;
    // Bad arguments fail even on a lost device; a valid draw is dropped and reported as done.
    if (m_NeedsReset)
        return D3D_OK;
    const UINT count = primitive->perPrimitive * primitiveCount + primitive->extra;
    const HRESULT prepared = PrepareDraw();
    if (FAILED(prepared))
        return prepared;
    // Leaves m_VertexBuffer on the array binding point, where the upload below goes. Skipping the
    // bind for an unchanged source is right because locks use another binding point.
    PointAttributes(m_VertexBuffer, 0);
    // Fresh storage each time: the GPU may still read the last draw's.
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * g_VertexStride, vertices, GL_STREAM_DRAW);
    // Follows the upload so that the query encloses the draw and nothing else.
    const GLuint counted = StartFillCount(count);
    gl.DrawArrays(primitive->mode, 0, static_cast<GLsizei>(count));
    EndFillCount(counted);
    d3d9seam::CountDrawCall();
    return D3D_OK;
}

namespace
{
// A new buffer of length bytes in *buffer; none when its storage cannot be had.
template <typename Buffer, typename Interface>
HRESULT CreateBuffer(CGLDevice* device, UINT length, Interface** buffer)
{
    Buffer* created = new Buffer(device, length);
    if (!created->Create())
    {
        // Dropping the creator's reference destroys the object, whose destructor also unregisters
        // it from the device.
        created->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *buffer = created;
    return D3D_OK;
}
} // namespace

HRESULT CGLDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                      IDirect3DVertexBuffer9** buffer, HANDLE* shared)
{
    const DWORD streaming = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    // Usage is either none or exactly dynamic with write-only; one of the two flags alone is
    // refused.
    if (!buffer || shared || length == 0 || (usage != 0 && usage != streaming) || pool != D3DPOOL_MANAGED ||
        (fvf != 0 && fvf != g_VertexFormat))
        return D3DERR_INVALIDCALL;
    // Taken after the argument checks, so an invalid call does not use up a failure that was meant
    // for a valid one.
    HRESULT forced = d3d9seam::TakeFailure(d3d9seam::Call::CreateVertexBuffer);
    if (FAILED(forced))
        return forced;
    return CreateBuffer<CGLVertexBuffer>(this, length, buffer);
}

HRESULT CGLDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     IDirect3DIndexBuffer9** buffer, HANDLE* shared)
{
    // Indices are 16 bits wide, so an odd length would end in half an index.
    if (!buffer || shared || length < 2 || length % 2 || (usage & ~D3DUSAGE_WRITEONLY) ||
        format != D3DFMT_INDEX16 || pool != D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    return CreateBuffer<CGLIndexBuffer>(this, length, buffer);
}

HRESULT CGLDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    // Null unbinds the buffer, and stride and offset are then ignored. Otherwise the offset must
    // be a whole number of vertices.
    if (stream != 0 || (buffer && (stride != g_VertexStride || offset % g_VertexStride)))
        return D3DERR_INVALIDCALL;
    const HRESULT result = Rebind(m_StreamSource, buffer, this);
    // Changes together with the buffer: when a buffer of another device is refused, the old one
    // keeps its old offset.
    if (SUCCEEDED(result))
        m_StreamOffset = buffer ? offset : 0;
    return result;
}

HRESULT CGLDevice::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    return Rebind(m_Indices, buffer, this);
}

UINT CGLDevice::StreamVertices() const
{
    // An offset at or past the end leaves no vertices; testing it first keeps the subtraction
    // below from wrapping.
    if (!m_StreamSource || m_StreamSource->Storage().Length() <= m_StreamOffset)
        return 0;
    // Only whole vertices count: 170 bytes from offset 64 leave 106 bytes, which is 3 vertices of
    // 32.
    return (m_StreamSource->Storage().Length() - m_StreamOffset) / g_VertexStride;
}

// False has two meanings that result tells apart: D3D_OK for a lost device, where the draw is
// dropped quietly, or a failure code from PrepareDraw. The caller returns result either way.
bool CGLDevice::StreamDrawGoesAhead(HRESULT& result)
{
    result = D3D_OK;
    if (m_NeedsReset)
        return false;
    result = PrepareDraw();
    if (FAILED(result))
        return false;
    // Must follow PrepareDraw, which makes this device's context current.
    PointAttributes(m_StreamSource->Storage().Name(), m_StreamOffset);
    return true;
}

HRESULT CGLDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const PrimitiveInfo* primitive = FindPrimitive(type);
    // GL does not allow drawing from a buffer that is mapped, so a locked stream is refused.
    if (!primitive || primitiveCount == 0 || !m_StreamSource || m_StreamSource->Storage().IsLocked())
        return D3DERR_INVALIDCALL;
    // Computed in 64 bits, so a huge primitive count or start vertex cannot wrap round and pass
    // the range check.
    const uint64_t count = uint64_t(primitive->perPrimitive) * primitiveCount + primitive->extra;
    if (startVertex + count > StreamVertices())
        return D3DERR_INVALIDCALL;
    HRESULT result;
    if (!StreamDrawGoesAhead(result))
        return result;
    const GLuint counted = StartFillCount(static_cast<UINT>(count));
    gl.DrawArrays(primitive->mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
    EndFillCount(counted);
    d3d9seam::CountDrawCall();
    return D3D_OK;
}

HRESULT CGLDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT, UINT, UINT startIndex,
                                        UINT primitiveCount)
{
    // The caller's vertex range (the two unnamed parameters) is not used; the real range is worked
    // out from the indices below.
    const PrimitiveInfo* primitive = FindPrimitive(type);
    if (!primitive || primitiveCount == 0 || baseVertex < 0 || !m_StreamSource || !m_Indices ||
        m_StreamSource->Storage().IsLocked() || m_Indices->Storage().IsLocked())
        return D3DERR_INVALIDCALL;
    const uint64_t count = uint64_t(primitive->perPrimitive) * primitiveCount + primitive->extra;
    if (startIndex + count > m_Indices->IndexCount())
        return D3DERR_INVALIDCALL;
    // Needs the range check above, as HighestIndex reads those indices. With base vertex 4 and
    // highest index 3 the draw reaches vertex 7, so the stream must hold at least 8.
    const UINT highest = m_Indices->HighestIndex(startIndex, static_cast<UINT>(count));
    if (uint64_t(baseVertex) + highest >= StreamVertices())
        return D3DERR_INVALIDCALL;
    HRESULT result;
    if (!StreamDrawGoesAhead(result))
        return result;
    // The element binding belongs to the vertex array, which stays bound.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Indices->Storage().Name());
    const char* base = nullptr;
    const GLuint counted = StartFillCount(static_cast<UINT>(count));
    // With an element buffer bound, the pointer argument is a byte offset into it: start index 6
    // is byte 12. GL adds the base vertex to each index.
    gl.DrawElementsBaseVertex(primitive->mode, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                              base + 2 * static_cast<size_t>(startIndex), baseVertex);
    EndFillCount(counted);
    d3d9seam::CountDrawCall();
    return D3D_OK;
}

HRESULT CGLDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                 D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared)
{
    const PixelFormatInfo* info = FindPixelFormat(format);
    const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    // Render targets and the default pool go together: each one requires the other, and a render
    // target must be A8R8G8B8. Sizes must be whole blocks of the format, so a format with blocks
    // of 4 takes 64 by 32 but not 62 by 32.
    if (!texture || shared || !info || levels != 1 || width == 0 || height == 0 ||
        (usage & ~D3DUSAGE_RENDERTARGET) || (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED) ||
        renderTarget != (pool == D3DPOOL_DEFAULT) || (renderTarget && format != D3DFMT_A8R8G8B8) ||
        width % info->blockSide || height % info->blockSide)
        return D3DERR_INVALIDCALL;
    // The size limit is asked of the current context, so this device's must be current first.
    Activate();
    GLint maxSize = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > static_cast<UINT>(maxSize) || height > static_cast<UINT>(maxSize))
        return D3DERR_INVALIDCALL;
    HRESULT forced = d3d9seam::TakeFailure(d3d9seam::Call::CreateTexture);
    if (FAILED(forced))
        return forced;
    // The texture starts with one reference, which passes to the caller on success and is released
    // on failure.
    CGLTexture* created = new CGLTexture(this, width, height, *info, renderTarget);
    if (!created->Create())
    {
        created->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *texture = created;
    return D3D_OK;
}

HRESULT CGLDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    if (index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    // The caller gets a reference of its own and must release it; while it holds the back
    // buffer's, Reset is refused.
    m_RenderTarget->AddRef();
    *surface = m_RenderTarget;
    return D3D_OK;
}

HRESULT CGLDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    CGLSurface* next = static_cast<CGLSurface*>(surface);
    if (index != 0 || !next)
        return D3DERR_INVALIDCALL;
    const bool isTexture = next != m_BackBufferSurface;
    // Anything but this device's back buffer must be the surface of a render-target texture made
    // by this device. A surface without a texture here would be another device's back buffer.
    if (isTexture &&
        (!next->Texture() || next->Texture()->Device() != this || !next->Texture()->IsDefaultPool()))
        return D3DERR_INVALIDCALL;
    // Taken before the old target is released, so setting the current target again cannot destroy
    // it. The back buffer is borrowed and not counted in either direction.
    if (isTexture)
        next->AddRef();
    if (m_RenderTarget != m_BackBufferSurface)
        m_RenderTarget->Release();
    m_RenderTarget = next;
    return D3D_OK;
}

HRESULT CGLDevice::CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** shader)
{
    if (!code || !shader)
        return D3DERR_INVALIDCALL;
    HRESULT forced = d3d9seam::TakeFailure(d3d9seam::Call::CreatePixelShader);
    if (FAILED(forced))
        return forced;
    CGLPixelShader* created = new CGLPixelShader(this);
    // A shader that cannot be translated or compiled is reported as an invalid call, and *shader
    // stays as it was.
    if (!created->Create(code))
    {
        created->Release();
        return D3DERR_INVALIDCALL;
    }
    *shader = created;
    return D3D_OK;
}

HRESULT CGLDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    // Null returns drawing to the stage settings.
    return Rebind(m_PixelShader, shader, this);
}

HRESULT CGLDevice::SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount)
{
    // Written as a subtraction so that start plus count cannot wrap. A start at the very end is
    // accepted with a count of 0 and copies nothing.
    if (!data || startRegister > ConstantRegisters || vector4fCount > ConstantRegisters - startRegister)
        return D3DERR_INVALIDCALL;
    std::memcpy(m_Constants[startRegister], data, sizeof(float) * 4 * vector4fCount);
    // Marks the constants as newer than what any program has seen; they are sent at the next draw
    // of a program that uses them.
    ++m_ConstantsVersion;
    return D3D_OK;
}

HRESULT CGLDevice::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query)
{
    if (type != D3DQUERYTYPE_EVENT)
        return D3DERR_NOTAVAILABLE;
    // A null pointer just asks whether the type is supported, so it succeeds, creates nothing and
    // uses up no forced failure.
    if (!query)
        return D3D_OK;
    HRESULT forced = d3d9seam::TakeFailure(d3d9seam::Call::CreateQuery);
    if (FAILED(forced))
        return forced;
    *query = new CGLQuery(this);
    return D3D_OK;
}
