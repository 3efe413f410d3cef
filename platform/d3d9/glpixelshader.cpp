#include "platform/d3d9/glpixelshader.h"

#include "platform/d3d9/gldevice.h"
#include "platform/d3d9/seaminternal.h"

#include <cstring>

namespace
{
const char g_Magic[4] = {'B', 'W', 'P', 'S'};
const uint32_t g_Version = 1;

uint32_t ReadLittle32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
} // namespace

CGLPixelShader::CGLPixelShader(CGLDevice* device) : m_Device(device), m_Count(1)
{
    m_Device->Register(this);
}

CGLPixelShader::~CGLPixelShader()
{
    if (m_Device)
    {
        m_Device->Unregister(this);
        Orphan();
    }
}

bool CGLPixelShader::Create(const DWORD* code)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(code);
    if (std::memcmp(bytes, g_Magic, sizeof g_Magic) != 0 || ReadLittle32(bytes + 4) != g_Version)
    {
        d3d9seam::SetLastShaderError("not a BWPS version 1 shader");
        return false;
    }
    m_Device->Activate();
    std::string error;
    if (!BuildProgram(reinterpret_cast<const char*>(bytes + 8), &m_Program, &error))
    {
        d3d9seam::SetLastShaderError(error);
        return false;
    }
    m_Device->ForgetProgram();
    return true;
}

ULONG CGLPixelShader::AddRef()
{
    return ++m_Count;
}

ULONG CGLPixelShader::Release()
{
    ULONG left = --m_Count;
    if (left == 0)
        delete this;
    return left;
}

void CGLPixelShader::Orphan()
{
    m_Device->Activate();
    DestroyProgram(&m_Program);
    m_Device->ForgetProgram();
    m_Device = nullptr;
}
