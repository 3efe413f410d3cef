/*
 * Owns the Direct3D object, the device and a reference to its back buffer, and makes or resets
 * them on request. An attempt runs through creation or reset, capabilities and back buffer, and
 * stops at the first step that fails. Before a reset the caller must call Release with keepDevice,
 * since a reset fails while the back buffer or a render-target texture is still held. Failures
 * pass through one filter that keeps a retry in each frame from filling the log.
 */
#include "graphics/renderdevice.h"

#include "core/log.h"
#include "core/singleton.h"

#include <cstring>

namespace bw
{
namespace graphics
{
namespace
{
typedef core::Singleton<CRenderDevice, Loki::DefaultLifetime> RenderDeviceHolder;

// A windowed size stays 0, for which Direct3D takes the window's client size and writes it back
// into the structure. The immediate interval presents without waiting for the vertical retrace.
D3DPRESENT_PARAMETERS PresentParameters(unsigned width, unsigned height, bool fullscreen)
{
    D3DPRESENT_PARAMETERS parameters;
    std::memset(&parameters, 0, sizeof parameters);
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    parameters.Windowed = fullscreen ? FALSE : TRUE;
    if (fullscreen)
    {
        parameters.BackBufferWidth = width;
        parameters.BackBufferHeight = height;
    }
    return parameters;
}

// Nulling the pointer makes a second release do nothing and lets the other methods test for what
// is there.
template <typename T> void ReleaseInterface(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}
} // namespace

CRenderDevice& CRenderDevice::Instance()
{
    return RenderDeviceHolder::Instance();
}

CRenderDevice::CRenderDevice()
    : m_Direct3D(nullptr), m_Device(nullptr), m_BackBuffer(nullptr), m_BackBufferWidth(0),
      m_BackBufferHeight(0)
{
    std::memset(&m_Caps, 0, sizeof m_Caps);
    m_Direct3D = Direct3DCreate9(D3D_SDK_VERSION);
}

CRenderDevice::~CRenderDevice()
{
    // The back buffer belongs to the device and the device to the Direct3D object, so they go in
    // that order.
    ReleaseInterface(m_BackBuffer);
    ReleaseInterface(m_Device);
    ReleaseInterface(m_Direct3D);
}

bool CRenderDevice::CreateOrReset(HWND window, unsigned width, unsigned height, bool fullscreen)
{
    const bool ready = Attempt(window, width, height, fullscreen);
    if (ready)
        m_ToldOperation = nullptr;
    return ready;
}

// True when result is a failure. The operation is compared by address, so callers pass string
// literals; a different step or a different result is logged again.
bool CRenderDevice::Failed(HRESULT result, const char* operation)
{
    if (!FAILED(result))
        return false;
    if (operation != m_ToldOperation || result != m_ToldResult)
        CheckResult(result, operation, diag::LogError);
    m_ToldOperation = operation;
    m_ToldResult = result;
    return true;
}

// An existing device is reset and kept even if the reset fails, so a later attempt resets it
// again; only a failed creation leaves m_Device null.
bool CRenderDevice::Attempt(HWND window, unsigned width, unsigned height, bool fullscreen)
{
    if (!m_Direct3D)
        m_Direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (Failed(m_Direct3D ? D3D_OK : D3DERR_NOTAVAILABLE, "Direct3DCreate9"))
        return false;
    D3DPRESENT_PARAMETERS parameters = PresentParameters(width, height, fullscreen);
    if (m_Device)
    {
        if (Failed(m_Device->Reset(&parameters), "Reset D3D device"))
            return false;
    }
    else if (Failed(m_Direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                             &parameters, &m_Device),
                    "Create D3D device"))
    {
        m_Device = nullptr;
        return false;
    }
    if (Failed(m_Direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &m_Caps), "Get device capabilities"))
        return false;
    // Read after the creation or reset, when Direct3D has replaced a windowed 0 by the real size.
    m_BackBufferWidth = parameters.BackBufferWidth;
    m_BackBufferHeight = parameters.BackBufferHeight;
    ReleaseInterface(m_BackBuffer);
    return !Failed(m_Device->GetRenderTarget(0, &m_BackBuffer), "Get render target");
}

void CRenderDevice::Release(bool keepDevice)
{
    if (m_Device && m_BackBuffer)
    {
        // The device holds what is bound to it; a render-target texture bound
        // there would outlive its owner's release and make the reset fail.
        m_Device->SetRenderTarget(0, m_BackBuffer);
        m_Device->SetTexture(0, nullptr);
        m_Device->SetTexture(1, nullptr);
    }
    ReleaseInterface(m_BackBuffer);
    if (keepDevice)
        return;
    ReleaseInterface(m_Device);
    ReleaseInterface(m_Direct3D);
}

bool CheckResult(HRESULT result, const char* operation, int level)
{
    if (!FAILED(result))
        return false;
    diag::CLog::GetInstance()->Write("graphics", level, "%s failed, result: %x", operation,
                                     static_cast<unsigned>(result));
    return true;
}
} // namespace graphics
} // namespace bw
