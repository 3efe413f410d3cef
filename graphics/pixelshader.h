// A pixel shader compiled at run time from HLSL source (through the pack file
// system) and the device shader made from it. Device shaders are kept in one
// process-wide map keyed by the compiled code, so that they can all be
// released when the device goes away; a shader released that way is made
// again from its kept code on the next device. Main thread only.
#pragma once

#include "backends/hlsl/d3dx9shader.h"

namespace bw
{
namespace graphics
{
class CPixelShader
{
public:
    CPixelShader();
    virtual ~CPixelShader();
    CPixelShader(const CPixelShader&) = delete;
    CPixelShader& operator=(const CPixelShader&) = delete;

    // False without a device or file (nothing logged), or when compiling
    // ("LoadShader failed: <compiler text>") or creating the device shader
    // ("CreatePixelShader failed") fails.
    bool LoadShader(const char* path, const char* entry, const char* profile);
    // Releases the constant table, the device shader and the code.
    void Release();
    // Null when nothing is loaded or the load failed. After
    // ReleaseAllDeviceShaders the device shader is made again from the kept
    // code as soon as there is a device.
    IDirect3DPixelShader9* GetDeviceShader();

    // Releases every device shader, keeping the code of each (called before
    // the device itself is released).
    static void ReleaseAllDeviceShaders();

    ID3DXBuffer* m_Code;
    ID3DXConstantTable* m_Constants;
};
} // namespace graphics
} // namespace bw
