/*
 * Turns shader code, a magic and a little-endian version in 8 bytes followed by GLSL text, into a
 * linked GL program, which is deleted when the shader or its device goes, whichever is first.
 */
#include "backends/d3d9/glpixelshader.h"

#include "backends/d3d9/gldevice.h"
#include "backends/d3d9/seaminternal.h"
#include "platform/win32/littleendian.h"

#include <cstring>

CGLPixelShader::CGLPixelShader(CGLDevice* device) : m_Device(device)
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
    if (std::memcmp(bytes, BWPS_MAGIC, sizeof BWPS_MAGIC) != 0 ||
        bw::platform::ReadU32LE(bytes + 4) != BWPS_VERSION)
    {
        d3d9seam::SetLastShaderError("not a BWPS version 1 shader");
        return false;
    }
    m_Device->Activate();
    std::string error;
    // No length is passed, so the text must end in a zero byte.
    if (!BuildProgram(reinterpret_cast<const char*>(bytes + 8), &m_Program, &error))
    {
        d3d9seam::SetLastShaderError(error);
        return false;
    }
    // BuildProgram leaves the new program in use, which makes the device's record of the bound one
    // stale.
    m_Device->ForgetProgram();
    return true;
}

void CGLPixelShader::Orphan()
{
    m_Device->Activate();
    DestroyProgram(&m_Program);
    m_Device->ForgetProgram();
    m_Device = nullptr;
}
