// A Direct3D-9-shaped device for the engine's 2D pipeline, implemented over
// OpenGL 3.3 core. Objects are reference counted: the last Release frees.
// Objects made by a device (textures, shaders, queries, buffers) stay safe to
// Release after the device is gone; their other calls then fail with
// D3DERR_INVALIDCALL.
#pragma once

#include "backends/d3d9/d3d9types.h"

// The compiled pixel-shader form CreatePixelShader takes: these 4 bytes, a
// little-endian u32 version, then the GLSL text.
const char BWPS_MAGIC[4] = {'B', 'W', 'P', 'S'};
const DWORD BWPS_VERSION = 1;
// Pixel-shader constant registers c0..c31, four floats each.
const UINT BWPS_CONSTANT_REGISTERS = 32;
// The names a pixel shader's GLSL meets the device with: the vertex stage's
// bw_uv (texture coordinate 0) and bw_color (diffuse), stage 0's texture
// bw_tex0, the constant registers bw_c, and the colour written, bw_out.
const char BWPS_GLSL_INTERFACE[] = "#version 330 core\n"
                                   "in vec2 bw_uv;\n"
                                   "in vec4 bw_color;\n"
                                   "uniform sampler2D bw_tex0;\n"
                                   "uniform vec4 bw_c[32];\n"
                                   "out vec4 bw_out;\n";

class IDirect3DUnknown9
{
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IDirect3DUnknown9() = default;
};

// A render target: the back buffer or the level-0 surface of a
// render-target texture (whose reference count it shares).
class IDirect3DSurface9 : public IDirect3DUnknown9
{
};

class IDirect3DTexture9 : public IDirect3DUnknown9
{
public:
    // Managed textures only. The pitch is the byte length of one row (one row
    // of 4x4 blocks for DXT formats); a read lock returns the pixels last
    // written. Unlocking uploads what was written unless the lock was
    // D3DLOCK_READONLY.
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
};

class IDirect3DPixelShader9 : public IDirect3DUnknown9
{
};

// Vertex and index buffers live in D3DPOOL_MANAGED and are kept over a reset.
// Lock hands out memory for the bytes [offset, offset + size) (size 0: to the
// end) to be written; Unlock sends them to the GPU. D3DLOCK_DISCARD gives the
// buffer fresh storage, leaving what earlier draws read untouched;
// D3DLOCK_NOOVERWRITE is the caller's promise that no earlier draw of this
// frame or a pending one reads the locked bytes, and never waits for the GPU.
// A buffer cannot be drawn from while locked.
class IDirect3DVertexBuffer9 : public IDirect3DUnknown9
{
public:
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
};

// 16-bit indices (D3DFMT_INDEX16).
class IDirect3DIndexBuffer9 : public IDirect3DUnknown9
{
public:
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
};

// The event query: GetData answers S_FALSE until the GPU has passed the
// point where Issue (D3DISSUE_END) was called, then S_OK.
class IDirect3DQuery9 : public IDirect3DUnknown9
{
public:
    virtual HRESULT Issue(DWORD flags) = 0;
    virtual HRESULT GetData(void* data, DWORD size, DWORD flags) = 0;
};

class IDirect3DDevice9 : public IDirect3DUnknown9
{
public:
    // D3D_OK, D3DERR_DEVICELOST (cannot be reset yet) or D3DERR_DEVICENOTRESET.
    virtual HRESULT TestCooperativeLevel() = 0;
    // Fails with D3DERR_INVALIDCALL while a D3DPOOL_DEFAULT texture or a
    // reference to the back buffer taken with GetRenderTarget is alive; the
    // device then stays in need of a reset. Every state returns to its
    // default.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow, const RGNDATA* dirty) = 0;

    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // Whole render target only: count 0 and no rectangles.
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;

    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    // The device holds a reference to the bound texture until it is replaced.
    virtual HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture) = 0;
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    // Vertices of the layout D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR
    // | D3DFVF_TEX1, stride 32; positions in render-target pixels with pixel
    // centres at whole numbers.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                    UINT stride) = 0;

    // D3DPOOL_MANAGED only; usage 0 or D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY.
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE* shared) = 0;
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, HANDLE* shared) = 0;
    // Stream 0 only, stride 32, the same vertex layout as DrawPrimitiveUP's.
    // The device holds a reference to the buffers set until they are replaced.
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                    UINT stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
    // From the stream source, from vertex startVertex on.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    // Indices from startIndex on, each added to baseVertex; every vertex they
    // name must lie in the stream source.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                         UINT vertexCount, UINT startIndex, UINT primitiveCount) = 0;

    // One level; D3DUSAGE_RENDERTARGET goes with D3DPOOL_DEFAULT and
    // D3DFMT_A8R8G8B8, everything else is D3DPOOL_MANAGED. DXT sizes are
    // multiples of 4.
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) = 0;
    virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) = 0;
    virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;

    // The code is the compiled form "BWPS", u32 version 1, then a GLSL 3.30
    // fragment shader as NUL-terminated UTF-8 (declared as BWPS_GLSL_INTERFACE).
    virtual HRESULT CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    virtual HRESULT SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) = 0;

    virtual HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) = 0;
};

class IDirect3D9 : public IDirect3DUnknown9
{
public:
    // The adapter's modes of the given format (D3DFMT_X8R8G8B8: every mode of
    // 24 or 32 bits per pixel), in the adapter's order.
    virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
    virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* result) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    // The focus window is the platform window's SDL_Window* (created with
    // SDL_WINDOW_OPENGL), or null for a hidden window of the device's own.
    // A windowed back buffer of size 0 takes the window's client size (the
    // own window: 1024 x 768); the chosen size is written back.
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) = 0;
};

// Null when the video system cannot be started.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);
