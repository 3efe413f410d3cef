/*
 * Keeps vertex and index data in GL buffers behind Direct3D's lock and unlock. Without a memory
 * copy, a lock maps the GPU storage and the unlock unmaps it; with one, a lock hands out the copy
 * and the unlock uploads the locked range. Index buffers use the copy to work out their highest
 * indices at each unlock, which the device compares with the vertices available before it draws.
 * Each storage is registered with its device, which may go first: Orphan then frees the GL buffer
 * and later locks are refused.
 */
#include "backends/d3d9/glbuffer.h"

#include "backends/d3d9/gldevice.h"

#include <algorithm>
#include <cstring>

namespace
{
// Lock and unlock go through a binding point that no draw state uses.
const GLenum g_LockTarget = GL_COPY_WRITE_BUFFER;

GLbitfield MapAccess(DWORD flags)
{
    // Discard is tested first and so wins over no-overwrite; it gives up the whole buffer's old
    // contents, not just the locked range. No-overwrite skips GL's wait for the GPU, so the caller
    // must leave alone what earlier draws still read. With neither flag the old contents stay and
    // GL may wait.
    if (flags & D3DLOCK_DISCARD)
        return GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
    if (flags & D3DLOCK_NOOVERWRITE)
        return GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
    return GL_MAP_WRITE_BIT;
}
} // namespace

CGLBufferStorage::CGLBufferStorage(CGLDevice* device, UINT length, bool keepCopy)
    : m_Device(device), m_Length(length), m_KeepCopy(keepCopy), m_Name(0), m_Locked(false), m_LockOffset(0),
      m_LockSize(0)
{
    if (keepCopy)
        m_Copy.assign(length, 0);
    m_Device->Register(this);
}

CGLBufferStorage::~CGLBufferStorage()
{
    // An orphaned storage has no device left and its GL buffer is already gone.
    if (m_Device)
    {
        m_Device->Unregister(this);
        Orphan();
    }
}

bool CGLBufferStorage::Create()
{
    m_Device->Activate();
    gl.GenBuffers(1, &m_Name);
    gl.BindBuffer(g_LockTarget, m_Name);
    // A kept copy is uploaded at once, so an index buffer that was never locked reads as zeros on
    // the GPU too. Without a copy the contents start undefined.
    gl.BufferData(g_LockTarget, static_cast<GLsizeiptr>(m_Length), m_KeepCopy ? m_Copy.data() : nullptr,
                  m_KeepCopy ? GL_STATIC_DRAW : GL_STREAM_DRAW);
    return m_Name != 0;
}

HRESULT CGLBufferStorage::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    if (!m_Device || m_Locked || !data || offset >= m_Length)
        return D3DERR_INVALIDCALL;
    // Size 0 means everything from offset to the end. The check below subtracts instead of adding
    // offset and size, which could wrap; offset is already known to be below the length.
    if (size == 0)
        size = m_Length - offset;
    if (size > m_Length - offset)
        return D3DERR_INVALIDCALL;
    void* memory = m_KeepCopy ? m_Copy.data() + offset : Map(offset, size, flags);
    if (!memory)
        return D3DERR_INVALIDCALL;
    *data = memory;
    m_Locked = true;
    m_LockOffset = offset;
    m_LockSize = size;
    return D3D_OK;
}

void* CGLBufferStorage::Map(UINT offset, UINT size, DWORD flags)
{
    m_Device->Activate();
    gl.BindBuffer(g_LockTarget, m_Name);
    return gl.MapBufferRange(g_LockTarget, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
                             MapAccess(flags));
}

HRESULT CGLBufferStorage::Unlock()
{
    if (!m_Device || !m_Locked)
        return D3DERR_INVALIDCALL;
    m_Device->Activate();
    gl.BindBuffer(g_LockTarget, m_Name);
    // Only the range of the last lock goes up; the rest of the GL buffer already equals the copy.
    if (m_KeepCopy)
        gl.BufferSubData(g_LockTarget, static_cast<GLintptr>(m_LockOffset),
                         static_cast<GLsizeiptr>(m_LockSize), m_Copy.data() + m_LockOffset);
    else
        gl.UnmapBuffer(g_LockTarget);
    m_Locked = false;
    return D3D_OK;
}

void CGLBufferStorage::Orphan()
{
    m_Device->Activate();
    DeleteBuffer();
    m_Device = nullptr;
}

void CGLBufferStorage::DeleteBuffer()
{
    if (!m_Name)
        return;
    if (m_Locked && !m_KeepCopy)
    {
        // A buffer deleted while locked is unmapped first; the pointer that Lock gave out is
        // invalid from here on.
        gl.BindBuffer(g_LockTarget, m_Name);
        gl.UnmapBuffer(g_LockTarget);
    }
    gl.DeleteBuffers(1, &m_Name);
    // GL may hand the name out again, to storage the attributes do not read.
    m_Device->ForgetVertexSource();
    m_Name = 0;
    m_Locked = false;
}

CGLIndexBuffer::CGLIndexBuffer(CGLDevice* device, UINT length)
    : m_Storage(device, length, true), m_Highest(length / 2, 0)
{
}

HRESULT CGLIndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    return m_Storage.Lock(offset, size, data, flags);
}

HRESULT CGLIndexBuffer::Unlock()
{
    const HRESULT result = m_Storage.Unlock();
    if (FAILED(result))
        return result;
    // Running maxima over the whole buffer: indices 2, 5, 3 give 2, 5, 5. One changed index can
    // alter all later entries, so the locked range alone would not do.
    uint16_t highest = 0;
    for (UINT i = 0; i < IndexCount(); ++i)
        m_Highest[i] = highest = std::max(highest, Index(i));
    return D3D_OK;
}

uint16_t CGLIndexBuffer::Index(UINT i) const
{
    uint16_t index;
    // Copied as bytes, since the storage is a byte array; the index is in the machine's own byte
    // order.
    std::memcpy(&index, m_Storage.Copy() + 2 * static_cast<size_t>(i), sizeof index);
    return index;
}

UINT CGLIndexBuffer::HighestIndex(UINT start, UINT count) const
{
    // From index 0 the answer is a lookup; another start scans its range. The count must be at
    // least 1, or the lookup would fall before the array.
    if (start == 0)
        return m_Highest[count - 1];
    uint16_t highest = 0;
    for (UINT i = start; i < start + count; ++i)
        highest = std::max(highest, Index(i));
    return highest;
}
