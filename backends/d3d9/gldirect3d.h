// The Direct3D object of the GL device: the video system, the adapter's
// display modes and capabilities, and device creation.
#pragma once

#include "backends/d3d9/d3d9.h"
#include "platform/win32/comrefcount.h"

class CGLDirect3D : public CComRefCounted<IDirect3D9>
{
public:
    CGLDirect3D();
    // Starts the video system; false when it cannot be started.
    bool Init();

    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* result) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

private:
    ~CGLDirect3D() override;
};
