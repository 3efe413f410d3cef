// The vertex half of the batch.
#include "graphics/renderbatch.h"

#include <cstring>

namespace bw
{
namespace graphics
{
namespace
{
struct PrimitiveInfo
{
    unsigned granularity; // vertices per step
    unsigned minimum;     // vertices of the first primitive
};

// Indexed by the primitive type 1..6.
const PrimitiveInfo g_Primitives[] = {{1, 1}, {2, 2}, {1, 2}, {3, 3}, {1, 3}, {1, 3}};

const PrimitiveInfo* FindPrimitive(uint32_t type)
{
    return type >= 1 && type <= 6 ? &g_Primitives[type - 1] : nullptr;
}
} // namespace

CRenderBatch::CRenderBatch()
    : m_WaitForGpu(true), m_PendingQuery(nullptr), m_Dirty(false), m_SnapshotArmed(false),
      m_StageCount(StageCount), m_Requested(), m_Applied(), m_RequestedBlend(BlendNormal), m_AppliedBlend(0),
      m_RequestedShader(nullptr), m_AppliedShader(nullptr), m_RequestedTarget(nullptr),
      m_AppliedTarget(nullptr), m_Type(NoPrimitive), m_FVF(0), m_Stride(0), m_Count(0)
{
}

CRenderBatch::~CRenderBatch()
{
    DropPendingQuery();
}

void CRenderBatch::AddVertices(unsigned type, const RenderVertex* vertices, unsigned count)
{
    AddVertices(type, vertices, count, RenderVertexFVF, sizeof(RenderVertex));
}

void CRenderBatch::AddVertices(unsigned type, const void* vertices, unsigned count, unsigned fvf,
                               unsigned stride)
{
    const PrimitiveInfo* primitive = FindPrimitive(type);
    // A stride too wide for one primitive in the buffer could never be drawn.
    if (!primitive || !vertices || stride == 0 || stride * primitive->minimum > BufferBytes)
        return;
    if ((m_Dirty && IsStateDirty()) || type != m_Type || fvf != m_FVF || stride != m_Stride)
    {
        Flush();
        ApplyStates(false);
        m_Type = type;
        m_FVF = fvf;
        m_Stride = stride;
    }
    const unsigned char* source = static_cast<const unsigned char*>(vertices);
    unsigned room = BufferBytes / stride - m_Count;
    while (count > room)
    {
        unsigned whole = room / primitive->granularity * primitive->granularity;
        if (whole < primitive->minimum)
            whole = 0;
        std::memcpy(m_Buffer + static_cast<size_t>(m_Count) * stride, source,
                    static_cast<size_t>(whole) * stride);
        m_Count += whole;
        source += static_cast<size_t>(whole) * stride;
        count -= whole;
        Flush();
        room = BufferBytes / stride - m_Count;
    }
    std::memcpy(m_Buffer + static_cast<size_t>(m_Count) * stride, source,
                static_cast<size_t>(count) * stride);
    m_Count += count;
    m_Dirty = false;
}

void CRenderBatch::Flush()
{
    if (m_Count == 0)
        return;
    const PrimitiveInfo* primitive = FindPrimitive(m_Type);
    IDirect3DDevice9* device = Device();
    if (device && primitive && m_Count >= primitive->minimum)
    {
        const unsigned primitives =
            (m_Count - (primitive->minimum - primitive->granularity)) / primitive->granularity;
        device->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(m_Type), primitives, m_Buffer, m_Stride);
    }
    if (m_Snapshot && m_Stride == sizeof(RenderVertex))
        m_Snapshot->OnPrimitive(m_Type, reinterpret_cast<const RenderVertex*>(m_Buffer), m_Count);
    m_Count = 0;
}
} // namespace graphics
} // namespace bw
