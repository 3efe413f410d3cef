// The event query of the GL device, over a GL fence.
#pragma once

#include "backends/d3d9/d3d9.h"
#include "backends/d3d9/glapi.h"
#include "backends/d3d9/glresource.h"
#include "platform/win32/comrefcount.h"

#include <cstdint>

class CGLDevice;

class CGLQuery : public CComRefCounted<IDirect3DQuery9>, public CGLResource
{
public:
    explicit CGLQuery(CGLDevice* device);

    HRESULT Issue(DWORD flags) override;
    HRESULT GetData(void* data, DWORD size, DWORD flags) override;
    void Orphan() override;

private:
    ~CGLQuery() override;
    void DeleteFence();

    CGLDevice* m_Device;
    GLsync m_Fence;
    uint64_t m_Frame; // the frame being built when Issue was called
};
