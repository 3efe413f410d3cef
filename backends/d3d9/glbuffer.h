// Vertex and index buffers of the GL device, one GL buffer each. A vertex
// buffer's lock maps the GPU storage itself; an index buffer keeps its indices
// in memory too, so that a draw can be checked to name only vertices that
// exist.
#pragma once

#include "backends/d3d9/d3d9.h"
#include "backends/d3d9/glapi.h"
#include "backends/d3d9/glresource.h"
#include "platform/win32/comrefcount.h"

#include <cstdint>
#include <vector>

class CGLDevice;

// The GL buffer and its locking, shared by both kinds.
class CGLBufferStorage : public CGLResource
{
public:
    CGLBufferStorage(CGLDevice* device, UINT length, bool keepCopy);
    ~CGLBufferStorage() override;
    CGLBufferStorage(const CGLBufferStorage&) = delete;
    CGLBufferStorage& operator=(const CGLBufferStorage&) = delete;

    // False when the GPU refuses the storage.
    bool Create();
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    void Orphan() override;

    CGLDevice* Device() const { return m_Device; }
    GLuint Name() const { return m_Name; }
    UINT Length() const { return m_Length; }
    bool IsLocked() const { return m_Locked; }
    const uint8_t* Copy() const { return m_Copy.data(); }
    // The range of the last lock.
    UINT LockedOffset() const { return m_LockOffset; }
    UINT LockedSize() const { return m_LockSize; }

private:
    void* Map(UINT offset, UINT size, DWORD flags);
    void DeleteBuffer();

    CGLDevice* m_Device;
    UINT m_Length;
    bool m_KeepCopy;
    std::vector<uint8_t> m_Copy;
    GLuint m_Name;
    bool m_Locked;
    UINT m_LockOffset, m_LockSize;
};

class CGLVertexBuffer : public CComRefCounted<IDirect3DVertexBuffer9>
{
public:
    CGLVertexBuffer(CGLDevice* device, UINT length) : m_Storage(device, length, false) {}
    bool Create() { return m_Storage.Create(); }

    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        return m_Storage.Lock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return m_Storage.Unlock(); }

    const CGLBufferStorage& Storage() const { return m_Storage; }

private:
    ~CGLVertexBuffer() override = default;

    CGLBufferStorage m_Storage;
};

class CGLIndexBuffer : public CComRefCounted<IDirect3DIndexBuffer9>
{
public:
    CGLIndexBuffer(CGLDevice* device, UINT length);
    bool Create() { return m_Storage.Create(); }

    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;

    const CGLBufferStorage& Storage() const { return m_Storage; }
    UINT IndexCount() const { return m_Storage.Length() / 2; }
    // The highest of the indices [start, start + count), which must exist.
    UINT HighestIndex(UINT start, UINT count) const;

private:
    ~CGLIndexBuffer() override = default;
    uint16_t Index(UINT i) const;

    CGLBufferStorage m_Storage;
    // highest[i]: the highest of the indices 0..i, for draws from index 0.
    std::vector<uint16_t> m_Highest;
};
