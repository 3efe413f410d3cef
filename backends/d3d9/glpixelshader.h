// A pixel shader of the GL device: the fragment shader of its code, linked
// with the device's vertex stage.
#pragma once

#include "backends/d3d9/d3d9.h"
#include "backends/d3d9/glprogram.h"
#include "backends/d3d9/glresource.h"
#include "platform/win32/comrefcount.h"

class CGLDevice;

class CGLPixelShader : public CComRefCounted<IDirect3DPixelShader9>, public CGLResource
{
public:
    explicit CGLPixelShader(CGLDevice* device);
    // Reads the "BWPS" code and builds the program; false with the reason
    // given to the seam's last shader error.
    bool Create(const DWORD* code);

    void Orphan() override;

    CGLDevice* Device() const { return m_Device; }
    GLProgram& Program() { return m_Program; }

private:
    ~CGLPixelShader() override;

    CGLDevice* m_Device;
    GLProgram m_Program;
};
