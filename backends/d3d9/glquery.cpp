#include "backends/d3d9/glquery.h"

#include "backends/d3d9/gldevice.h"

#include <algorithm>
#include <cstring>

namespace
{
// How long a flushing GetData waits in the driver before answering S_FALSE:
// longer than any frame takes, so that a caller polling for the frame's end
// sleeps there once, woken when the GPU is done, instead of coming back again
// and again.
const GLuint64 g_FlushWaitNanoseconds = 1000000000;
} // namespace

CGLQuery::CGLQuery(CGLDevice* device) : m_Device(device), m_Fence(nullptr), m_Frame(0)
{
    m_Device->Register(this);
}

CGLQuery::~CGLQuery()
{
    if (m_Device)
    {
        m_Device->Unregister(this);
        Orphan();
    }
}

HRESULT CGLQuery::Issue(DWORD flags)
{
    if (!m_Device || !(flags & D3DISSUE_END))
        return D3DERR_INVALIDCALL;
    m_Device->Activate();
    DeleteFence();
    m_Fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    m_Frame = m_Device->PresentCount() + 1;
    return D3D_OK;
}

HRESULT CGLQuery::GetData(void* data, DWORD size, DWORD flags)
{
    if (!m_Device)
        return D3DERR_INVALIDCALL;
    if (m_Device->IsLost())
        return D3DERR_DEVICELOST;
    if (m_Fence)
    {
        m_Device->Activate();
        const bool flush = (flags & D3DGETDATA_FLUSH) != 0;
        const GLenum state = gl.ClientWaitSync(m_Fence, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0,
                                               flush ? g_FlushWaitNanoseconds : 0);
        if (state == GL_TIMEOUT_EXPIRED)
            return S_FALSE;
        m_Device->NoteFrameFinished(m_Frame);
    }
    const BOOL done = TRUE;
    if (data)
        std::memcpy(data, &done, std::min<size_t>(size, sizeof done));
    return D3D_OK;
}

void CGLQuery::Orphan()
{
    m_Device->Activate();
    DeleteFence();
    m_Device = nullptr;
}

void CGLQuery::DeleteFence()
{
    if (m_Fence)
        gl.DeleteSync(m_Fence);
    m_Fence = nullptr;
}
