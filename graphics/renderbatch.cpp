// The vertex half of the batch.
#include "graphics/renderbatch.h"

#include "core/log.h"
#include "graphics/renderdevice.h"

#include <cstring>

namespace bw
{
namespace graphics
{
// For lists both numbers are equal; in strips and fans each vertex after the first primitive makes
// another.
struct PrimitiveInfo
{
    unsigned granularity; // vertices per step
    unsigned minimum;     // vertices of the first primitive
};

namespace
{
// Indexed by the primitive type 1..6.
const PrimitiveInfo g_Primitives[] = {{1, 1}, {2, 2}, {1, 2}, {3, 3}, {1, 3}, {1, 3}};
const unsigned TriangleList = 4;
const unsigned QuadBytes = 4 * sizeof(RenderVertex);

// Null for a type outside 1 to 6, NoPrimitive included.
const PrimitiveInfo* FindPrimitive(uint32_t type)
{
    return type >= 1 && type <= 6 ? &g_Primitives[type - 1] : nullptr;
}

// Compares bytes, so 0.0 and -0.0 differ. A missed match costs a quad slot, not a wrong picture.
bool Same(const RenderVertex& a, const RenderVertex& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Two triangles that share an edge, as the four corners of the index pattern
// (0, 1, 2), (2, 1, 3). The rectangles of the renderer, glyphs and particles
// keep their vertex order exactly; the other pairs have their triangles'
// corners rotated, windings kept. False for any other pair.
bool MakeQuad(const RenderVertex* t, RenderVertex* quad)
{
    struct Pattern
    {
        int shared[2][2]; // vertex pairs that must be equal
        int corners[4];
    };
    // Traced for the second row: t[3] equals t[0] (a) and t[4] equals t[2] (c), so the corners 1,
    // 2, 0, 5 are b, c, a, d, which the index pattern draws as (b c a) and (a c d).
    static const Pattern patterns[] = {
        {{{3, 2}, {4, 1}}, {0, 1, 2, 5}}, // (a b c) (c b d)
        {{{3, 0}, {4, 2}}, {1, 2, 0, 5}}, // (a b c) (a c d)
        {{{3, 0}, {5, 1}}, {2, 0, 1, 4}}, // (a b c) (a d b)
    };
    for (const Pattern& pattern : patterns)
    {
        if (!Same(t[pattern.shared[0][0]], t[pattern.shared[0][1]]) ||
            !Same(t[pattern.shared[1][0]], t[pattern.shared[1][1]]))
            continue;
        for (int i = 0; i < 4; ++i)
            quad[i] = t[pattern.corners[i]];
        return true;
    }
    return false;
}

// A quad whose last two corners are equal is a lone triangle.
bool IsLoneTriangle(const RenderVertex* quad)
{
    // The second triangle (2, 1, 3) then has no area, so leaving it out changes nothing on screen.
    return Same(quad[2], quad[3]);
}
} // namespace

// NoPrimitive matches no accepted type, so the first AddVertices applies the states; a quad room
// of 0 sends the first AddQuad there too.
CRenderBatch::CRenderBatch()
    : m_WaitForGpu(true), m_PendingQuery(nullptr), m_Dirty(false), m_SnapshotArmed(false),
      m_StageCount(StageCount), m_Requested(), m_Applied(), m_RequestedBlend(BlendNormal), m_AppliedBlend(0),
      m_RequestedShader(nullptr), m_AppliedShader(nullptr), m_RequestedTarget(nullptr),
      m_AppliedTarget(nullptr), m_ClearBlack(false), m_ClearPending(false), m_Type(NoPrimitive), m_FVF(0),
      m_Stride(0), m_Count(0), m_Quads(0), m_QuadRoom(0), m_QuadOut(nullptr), m_QuadsInRing(false),
      m_Ring(nullptr), m_QuadIndices(nullptr), m_RingOffset(0)
{
}

CRenderBatch::~CRenderBatch()
{
    DropPendingQuery();
    ReleaseDeviceBuffers();
}

void CRenderBatch::CreateDeviceBuffers(IDirect3DDevice9* device)
{
    ReleaseDeviceBuffers();
    if (CheckResult(device->CreateVertexBuffer(RingBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                               RenderVertexFVF, D3DPOOL_MANAGED, &m_Ring, nullptr),
                    "Create vertex buffer", diag::LogWarning) ||
        CheckResult(device->CreateIndexBuffer(QuadSlots * 6 * sizeof(uint16_t), D3DUSAGE_WRITEONLY,
                                              D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_QuadIndices, nullptr),
                    "Create index buffer", diag::LogWarning))
    {
        // Both buffers or neither: with one missing, the batch draws from memory.
        ReleaseDeviceBuffers();
        return;
    }
    void* memory = nullptr;
    if (FAILED(m_QuadIndices->Lock(0, 0, &memory, 0)))
    {
        ReleaseDeviceBuffers();
        return;
    }
    uint16_t* index = static_cast<uint16_t*>(memory);
    static const uint16_t pattern[6] = {0, 1, 2, 2, 1, 3};
    // Quad 2 gets 8, 9, 10, 10, 9, 11. With 2,000 slots the highest index is 7,999, which fits 16
    // bits.
    for (unsigned quad = 0; quad < QuadSlots; ++quad)
        for (uint16_t corner : pattern)
            *index++ = static_cast<uint16_t>(quad * 4 + corner);
    m_QuadIndices->Unlock();
    m_RingOffset = 0;
}

void CRenderBatch::ReleaseDeviceBuffers()
{
    // The quads of the batch so far stay, drawn from memory.
    if (m_QuadsInRing)
    {
        // Must come before CloseQuadStream, which unlocks the ring and ends access to this memory.
        std::memcpy(m_Buffer, m_QuadOut, static_cast<size_t>(m_Quads) * QuadBytes);
        CloseQuadStream();
        // Closing cleared the pointer. m_Quads is unchanged, so later quads are appended behind
        // the copied ones.
        m_QuadOut = reinterpret_cast<RenderVertex*>(m_Buffer);
    }
    if (m_Ring)
        m_Ring->Release();
    if (m_QuadIndices)
        m_QuadIndices->Release();
    m_Ring = nullptr;
    m_QuadIndices = nullptr;
}

// The vertex format is not looked at: every triangle list of this stride is packed, though only
// RenderVertexFVF opens room for AddQuad.
bool CRenderBatch::IsPacked() const
{
    return m_Type == TriangleList && m_Stride == sizeof(RenderVertex);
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
    m_ClearBlack = false;
    // The old batch has to be drawn before ApplyStates sends the new states, or it would be drawn
    // with them. m_Dirty alone does not end a batch; IsStateDirty decides.
    if ((m_Dirty && IsStateDirty()) || type != m_Type || fvf != m_FVF || stride != m_Stride)
    {
        Flush();
        ApplyStates(false);
        m_Type = type;
        m_FVF = fvf;
        m_Stride = stride;
    }
    LookAt(type, vertices, count, fvf, stride);
    const unsigned char* source = static_cast<const unsigned char*>(vertices);
    unsigned room = BufferBytes / stride - m_Count;
    // Fills the batch with whole primitives and flushes. With 5,998 of 6,000 vertices taken, a
    // triangle list has room for 2, adds none, flushes and goes on with 6,000. The stride check
    // above ensures that an empty batch holds at least one primitive, so the loop ends.
    while (count > room)
    {
        unsigned whole = room / primitive->granularity * primitive->granularity;
        if (whole < primitive->minimum)
            whole = 0;
        AddRaw(source, whole);
        source += static_cast<size_t>(whole) * stride;
        count -= whole;
        Flush();
        room = BufferBytes / stride - m_Count;
    }
    AddRaw(source, count);
    m_Dirty = false;
    // Counted in steps of six vertices: after 18 of 6,000, 997 quads remain. Zero while a snapshot
    // runs, because PutQuad bypasses m_Logged.
    m_QuadRoom = IsPacked() && fvf == RenderVertexFVF && !m_Snapshot && m_QuadOut
                     ? (BufferBytes / sizeof(RenderVertex) - m_Count) / 6
                     : 0;
    ++m_QuadOpenings;
}

// This vertex order matches the first pattern of MakeQuad, which gives back the four corners
// unchanged.
void CRenderBatch::AddQuadAnew(const RenderVertex* c)
{
    const RenderVertex triangles[6] = {c[0], c[1], c[2], c[2], c[1], c[3]};
    AddVertices(TriangleList, triangles, 6);
}

RenderVertex* CRenderBatch::QuadStream()
{
    if (m_QuadOut)
        return m_QuadOut;
    m_QuadOut = reinterpret_cast<RenderVertex*>(m_Buffer);
    if (!HasDeviceBuffers())
        return m_QuadOut;
    // Locks room for the largest possible batch, since its final size is not known yet. If the
    // lock fails, m_QuadOut stays on the memory buffer.
    if (void* memory = LockRing(QuadSlots * QuadBytes))
    {
        m_QuadOut = static_cast<RenderVertex*>(memory);
        m_QuadsInRing = true;
    }
    return m_QuadOut;
}

// The ring takes the quads written into it; the next batch starts anew.
void CRenderBatch::CloseQuadStream()
{
    if (m_QuadsInRing)
    {
        m_Ring->Unlock();
        // Advances by what was written, not by what was locked: 10 quads move it 1,280 bytes.
        // m_Quads must therefore still hold the batch's count here.
        m_RingOffset += m_Quads * QuadBytes;
    }
    m_QuadsInRing = false;
    m_QuadOut = nullptr;
    m_QuadRoom = 0;
}

void CRenderBatch::AddRaw(const unsigned char* vertices, unsigned count)
{
    // The report lists the vertices as they were added.
    if (m_Snapshot && IsPacked())
        m_Logged.insert(m_Logged.end(), reinterpret_cast<const RenderVertex*>(vertices),
                        reinterpret_cast<const RenderVertex*>(vertices) + count);
    if (IsPacked())
        AddTriangles(reinterpret_cast<const RenderVertex*>(vertices), count);
    else
        std::memcpy(m_Buffer + static_cast<size_t>(m_Count) * m_Stride, vertices,
                    static_cast<size_t>(count) * m_Stride);
    m_Count += count;
}

// Whole triangles only: a run's last one or two vertices that make no
// triangle are counted but never drawn.
void CRenderBatch::AddTriangles(const RenderVertex* vertices, unsigned count)
{
    // Returns before QuadStream, so that a run without a triangle does not lock the ring.
    if (count < 3)
        return;
    RenderVertex* quad = QuadStream() + static_cast<size_t>(m_Quads) * 4;
    unsigned i = 0;
    for (; i + 3 <= count; ++m_Quads, quad += 4)
    {
        // Only neighbouring triangles are paired. Nine vertices whose first six share an edge make
        // two quads, the second with its last corner repeated.
        if (i + 6 <= count && MakeQuad(vertices + i, quad))
        {
            i += 6;
            continue;
        }
        std::memcpy(quad, vertices + i, 3 * sizeof(RenderVertex));
        quad[3] = vertices[i + 2];
        i += 3;
    }
}

void* CRenderBatch::LockRing(unsigned bytes)
{
    DWORD flags = D3DLOCK_NOOVERWRITE;
    // NOOVERWRITE promises not to touch bytes that earlier draws may still read, which holds
    // because the offset only grows until it wraps. At 800,000 a lock of 256,000 would pass
    // 1,048,576, so it restarts at 0 with DISCARD.
    if (m_RingOffset + bytes > RingBytes)
    {
        flags = D3DLOCK_DISCARD;
        m_RingOffset = 0;
    }
    void* memory = nullptr;
    return SUCCEEDED(m_Ring->Lock(m_RingOffset, bytes, &memory, flags)) ? memory : nullptr;
}

int CRenderBatch::Upload(const void* data, unsigned bytes)
{
    void* memory = LockRing(bytes);
    if (!memory)
        return -1;
    std::memcpy(memory, data, bytes);
    m_Ring->Unlock();
    // Taken before the offset moves. The division is exact because everything in the ring is a
    // multiple of sizeof(RenderVertex); Draw sends other strides from memory.
    const int first = static_cast<int>(m_RingOffset / sizeof(RenderVertex));
    m_RingOffset += bytes;
    return first;
}

// Reads m_Buffer, so it serves only batches whose quads are not in the ring. A full quad and a
// lone triangle give 9 vertices.
unsigned CRenderBatch::ExpandQuads()
{
    m_Expanded.clear();
    const RenderVertex* quad = reinterpret_cast<const RenderVertex*>(m_Buffer);
    for (unsigned q = 0; q < m_Quads; ++q, quad += 4)
    {
        m_Expanded.insert(m_Expanded.end(), quad, quad + 3);
        if (!IsLoneTriangle(quad))
            m_Expanded.insert(m_Expanded.end(), {quad[2], quad[1], quad[3]});
    }
    return static_cast<unsigned>(m_Expanded.size());
}

void CRenderBatch::Draw(IDirect3DDevice9* device, const PrimitiveInfo& primitive)
{
    const D3DPRIMITIVETYPE type = static_cast<D3DPRIMITIVETYPE>(m_Type);
    // Possible although vertices were counted: two runs of 2 vertices count 4 but make no
    // triangle.
    if (IsPacked() && m_Quads == 0)
        return;
    // A strip of 5 vertices gives (5 - (3 - 1)) / 1 = 3 triangles; a list of 6 gives 6 / 3 = 2.
    const unsigned primitives =
        (m_Count - (primitive.minimum - primitive.granularity)) / primitive.granularity;
    int first = -1;
    if (m_QuadsInRing)
    {
        // Must be read before CloseQuadStream moves the offset past this batch. The close also
        // unlocks the ring, which has to happen before drawing from it.
        first = static_cast<int>(m_RingOffset / sizeof(RenderVertex));
        CloseQuadStream();
    }
    else if (HasDeviceBuffers() && m_Stride == sizeof(RenderVertex))
        first = Upload(m_Buffer, IsPacked() ? m_Quads * QuadBytes : m_Count * m_Stride);
    if (first >= 0)
    {
        device->SetStreamSource(0, m_Ring, 0, sizeof(RenderVertex));
        if (IsPacked())
        {
            device->SetIndices(m_QuadIndices);
            // The base vertex shifts the fixed indices to where the batch starts in the ring, so
            // one index buffer serves every position.
            device->DrawIndexedPrimitive(type, first, 0, m_Quads * 4, 0, m_Quads * 2);
        }
        else
            device->DrawPrimitive(type, static_cast<UINT>(first), primitives);
    }
    else if (IsPacked())
    {
        // Reached without device buffers or after a failed lock; the vertices are then still in
        // m_Buffer.
        const unsigned expanded = ExpandQuads();
        device->DrawPrimitiveUP(type, expanded / 3, m_Expanded.data(), m_Stride);
    }
    else
        device->DrawPrimitiveUP(type, primitives, m_Buffer, m_Stride);
}

void CRenderBatch::Flush()
{
    if (m_Count == 0)
        return;
    const PrimitiveInfo* primitive = FindPrimitive(m_Type);
    IDirect3DDevice9* device = Device();
    if (device && primitive && m_Count >= primitive->minimum)
        DrawAsLookedAt(device, *primitive);
    // Also needed when nothing was drawn, so that the ring does not stay locked; after Draw has
    // closed it, this changes nothing.
    CloseQuadStream();
    // m_Buffer holds quads, or nothing when they went to the ring, so packed batches are reported
    // from m_Logged.
    if (m_Snapshot && IsPacked())
        m_Snapshot->OnPrimitive(m_Type, m_Logged.data(), m_Count);
    else if (m_Snapshot && m_Stride == sizeof(RenderVertex))
        m_Snapshot->OnPrimitive(m_Type, reinterpret_cast<const RenderVertex*>(m_Buffer), m_Count);
    // Type, format and stride stay, so a following run of the same kind with unchanged states
    // starts without ApplyStates.
    m_Count = 0;
    m_Quads = 0;
    m_Logged.clear();
}
} // namespace graphics
} // namespace bw
