// The one Direct3D object and device of the process: creation for the
// platform window, reset after a loss or a change of screen mode, the
// capabilities and the back-buffer reference. Main thread only.
#pragma once

#include "backends/d3d9/d3d9.h"

namespace bw
{
namespace graphics
{
class CRenderDevice
{
public:
    // Created on first use; using it after its destruction at exit throws
    // std::logic_error "Dead Reference Detected".
    static CRenderDevice& Instance();

    CRenderDevice();
    ~CRenderDevice();
    CRenderDevice(const CRenderDevice&) = delete;
    CRenderDevice& operator=(const CRenderDevice&) = delete;

    // Creates the device, or resets the existing one, for the window; a
    // windowed back buffer takes the window's size. A failure is logged; the
    // same failure again, as a retry each frame meets it, is not, until an
    // attempt succeeds.
    bool CreateOrReset(HWND window, unsigned width, unsigned height, bool fullscreen);
    // Always drops the back-buffer reference (and the device's bindings of
    // textures and render target, so that a reset can succeed); without
    // keepDevice also the device and the Direct3D object.
    void Release(bool keepDevice);

    IDirect3D9* m_Direct3D;
    IDirect3DDevice9* m_Device;
    D3DCAPS9 m_Caps;
    IDirect3DSurface9* m_BackBuffer;
    // The back buffer's size, as the last creation or reset chose it.
    unsigned m_BackBufferWidth, m_BackBufferHeight;

private:
    bool Failed(HRESULT result, const char* operation);
    bool Attempt(HWND window, unsigned width, unsigned height, bool fullscreen);

    // The failure last logged, empty once an attempt succeeds.
    const char* m_ToldOperation = nullptr;
    HRESULT m_ToldResult = D3D_OK;
};

// True when result is a failure, after logging "%s failed, result: %x" on
// "graphics" at the given level.
bool CheckResult(HRESULT result, const char* operation, int level);
} // namespace graphics
} // namespace bw
