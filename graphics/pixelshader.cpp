/*
 * Compiles pixel shaders from the game pack and keeps the compiled code apart from the device
 * shader made from it. A map shared by all CPixelShader objects links the two, so
 * ReleaseAllDeviceShaders can drop the device's objects while the code survives. GetDeviceShader
 * then recreates a shader from its code when it is next asked for.
 */
#include "graphics/pixelshader.h"

#include "core/gamepack.h"
#include "core/log.h"
#include "graphics/renderdevice.h"

#include <map>

namespace bw
{
namespace graphics
{
namespace
{
// Compiled code -> device shader; null after ReleaseAllDeviceShaders.
typedef std::map<ID3DXBuffer*, IDirect3DPixelShader9*> DeviceShaderMap;

// Built on first use, so it exists even for a shader loaded during static initialisation.
DeviceShaderMap& DeviceShaders()
{
    static DeviceShaderMap shaders;
    return shaders;
}

IDirect3DDevice9* Device()
{
    return CRenderDevice::Instance().m_Device;
}

// Null, after "CreatePixelShader failed", when the device refuses the code.
IDirect3DPixelShader9* CreateDeviceShader(IDirect3DDevice9* device, ID3DXBuffer* code)
{
    IDirect3DPixelShader9* shader = nullptr;
    if (FAILED(device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader)))
    {
        diag::CLog::GetInstance()->Write("graphics", diag::LogError, "CreatePixelShader failed");
        return nullptr;
    }
    return shader;
}
} // namespace

CPixelShader::CPixelShader() : m_Code(nullptr), m_Constants(nullptr) {}

CPixelShader::~CPixelShader()
{
    Release();
}

bool CPixelShader::LoadShader(const char* path, const char* entry, const char* profile)
{
    // The old shader goes first, so a failed load leaves none of it behind.
    Release();
    IDirect3DDevice9* device = Device();
    if (!device)
        return false;
    core::CGamePack* pack = core::CGamePack::GetInstance();
    uint32_t size = 0;
    const void* source = pack->LoadFile(path, &size);
    if (!source)
        return false;
    ID3DXBuffer* errors = nullptr;
    HRESULT result = D3DXCompileShader(static_cast<const char*>(source), size, nullptr, nullptr, entry,
                                       profile, 0, &m_Code, &errors, &m_Constants);
    // The source is needed only until compilation ends, so it is freed before the result is
    // examined, on success and failure alike.
    pack->FreeFile(source);
    if (FAILED(result) && errors)
        diag::CLog::GetInstance()->Write("graphics", diag::LogError, "LoadShader failed: %s",
                                         static_cast<const char*>(errors->GetBufferPointer()));
    // The compiler can also return messages on success; they are released without being logged.
    if (errors)
        errors->Release();
    if (FAILED(result))
        return false;
    IDirect3DPixelShader9* shader = CreateDeviceShader(device, m_Code);
    // The code and constants stay held until Release, but without a map entry GetDeviceShader
    // returns null.
    if (!shader)
        return false;
    DeviceShaders()[m_Code] = shader;
    return true;
}

void CPixelShader::Release()
{
    if (m_Constants)
        m_Constants->Release();
    m_Constants = nullptr;
    if (!m_Code)
        return;
    DeviceShaderMap& shaders = DeviceShaders();
    // The entry must go before the code is released: its key is the buffer's address, which a
    // later buffer could receive again.
    auto found = shaders.find(m_Code);
    if (found != shaders.end())
    {
        // Null when ReleaseAllDeviceShaders ran and the shader hasn't been requested since.
        if (found->second)
            found->second->Release();
        shaders.erase(found);
    }
    m_Code->Release();
    m_Code = nullptr;
}

// The map keeps the reference; the caller gets a borrowed pointer, valid until Release or
// ReleaseAllDeviceShaders.
IDirect3DPixelShader9* CPixelShader::GetDeviceShader()
{
    if (!m_Code)
        return nullptr;
    DeviceShaderMap& shaders = DeviceShaders();
    auto found = shaders.find(m_Code);
    if (found == shaders.end())
        return nullptr;
    if (!found->second)
    {
        IDirect3DDevice9* device = Device();
        // The entry stays, so a later call tries again once there is a device.
        if (!device)
            return nullptr;
        IDirect3DPixelShader9* shader = CreateDeviceShader(device, m_Code);
        if (!shader)
        {
            // Not asked for again, so that the failure is logged once.
            shaders.erase(found);
            return nullptr;
        }
        found->second = shader;
    }
    return found->second;
}

void CPixelShader::ReleaseAllDeviceShaders()
{
    for (auto& entry : DeviceShaders())
    {
        if (entry.second)
            entry.second->Release();
        // The entry itself is kept, since a null value is what tells GetDeviceShader to recreate
        // the shader.
        entry.second = nullptr;
    }
}
} // namespace graphics
} // namespace bw
