/*
 * Starts SDL video and the GL library, reports the display modes and shader version of adapter 0,
 * and creates devices. Direct3DCreate9 and CreateDevice work alike: the seam's TakeFailure is
 * asked before anything is built, then an object is made, and it is handed out only if its Init
 * succeeds. The mode count and the enumeration each rebuild the same filtered list, so an index
 * from one fits the other only while SDL reports the same modes.
 */
#include "backends/d3d9/gldirect3d.h"

#include "backends/d3d9/gldevice.h"
#include "backends/d3d9/seaminternal.h"

#include <SDL2/SDL.h>

#include <vector>

namespace
{
// X8R8G8B8 stands for every mode of 24 or 32 bits per pixel.
std::vector<SDL_DisplayMode> TrueColourModes()
{
    std::vector<SDL_DisplayMode> modes;
    const int count = SDL_GetNumDisplayModes(0);
    // A negative count, SDL's error result, skips the loop and gives an empty list.
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        // Skipped modes close up the numbering: if SDL's modes 0 and 2 pass and 1 has 16 bits,
        // SDL's mode 2 becomes mode 1 here.
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0 &&
            SDL_BITSPERPIXEL(mode.format) >= 24)
            modes.push_back(mode);
    }
    return modes;
}
} // namespace

CGLDirect3D::CGLDirect3D() = default;

bool CGLDirect3D::Init()
{
    // Shared by all objects of the process: one success is never repeated, while a failed load is
    // tried again by the next Init.
    static bool s_Loaded = false;
    if (!d3d9seam::StartVideo())
        return false;
    // One more load than unloads keeps the GL driver in memory when the last
    // GL window closes.
    if (!s_Loaded)
        s_Loaded = SDL_GL_LoadLibrary(nullptr) == 0;
    return s_Loaded;
}

// The video system and its GL driver stay up to the end of the process once
// started, like a driver library would.
CGLDirect3D::~CGLDirect3D() = default;

UINT CGLDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    if (adapter != 0 || format != D3DFMT_X8R8G8B8)
        return 0;
    return static_cast<UINT>(TrueColourModes().size());
}

HRESULT CGLDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* result)
{
    if (adapter != 0 || format != D3DFMT_X8R8G8B8 || !result)
        return D3DERR_INVALIDCALL;
    const std::vector<SDL_DisplayMode> modes = TrueColourModes();
    if (mode >= modes.size())
        return D3DERR_INVALIDCALL;
    result->Width = static_cast<UINT>(modes[mode].w);
    result->Height = static_cast<UINT>(modes[mode].h);
    result->RefreshRate = static_cast<UINT>(modes[mode].refresh_rate);
    result->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

HRESULT CGLDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    if (adapter != 0 || type != D3DDEVTYPE_HAL || !caps)
        return D3DERR_INVALIDCALL;
    // The only field written; the others keep what the caller put there.
    caps->PixelShaderVersion = D3DPS_VERSION(2, 0);
    return D3D_OK;
}

HRESULT CGLDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD,
                                  D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    if (adapter != 0 || type != D3DDEVTYPE_HAL || !parameters || !device)
        return D3DERR_INVALIDCALL;
    HRESULT result = d3d9seam::TakeFailure(d3d9seam::Call::CreateDevice);
    if (FAILED(result))
        return result;
    CGLDevice* created = new CGLDevice(this, focusWindow);
    result = created->Init(parameters);
    if (FAILED(result))
    {
        // The caller's device pointer is left unwritten on this path.
        created->Release();
        return result;
    }
    *device = created;
    return D3D_OK;
}

IDirect3D9* Direct3DCreate9(UINT)
{
    if (FAILED(d3d9seam::TakeFailure(d3d9seam::Call::Direct3DCreate)))
        return nullptr;
    CGLDirect3D* direct3D = new CGLDirect3D();
    if (!direct3D->Init())
    {
        direct3D->Release();
        return nullptr;
    }
    return direct3D;
}
