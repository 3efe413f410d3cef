// The draw batch. Its device-state half keeps the texture stages, sampler
// states, render target, pixel shader and blend mode twice, as requested and
// as applied, and sends only what changed; it also brackets frames. Its vertex
// half collects the vertices of consecutive draws with equal states in one
// buffer and hands them over in one draw. Triangle lists are kept as quads of
// four vertices where two triangles share an edge (a lone triangle takes a
// quad with its last corner repeated) and drawn through a fixed index buffer.
// Quads are written straight into a ring in a vertex buffer, locked for the
// batch while it grows, appended to without waiting and given fresh storage
// when it wraps; other primitives are copied into the ring when drawn. Main
// thread only.
#pragma once

#include "backends/d3d9/d3d9.h"
#include "core/color.h"
#include "graphics/rendersnapshot.h"
#include "graphics/rendervertex.h"
#include "graphics/resolution.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace bw
{
namespace graphics
{
struct PrimitiveInfo;

class CRenderBatch
{
public:
    static constexpr unsigned StageCount = 2;
    static constexpr unsigned StageSlots = 25; // numbered like the texture-stage states
    // Room of one batch, counted in the vertices as added: 1,000 quads.
    static constexpr unsigned BufferBytes = 192000;
    // Quads of one batch at the most: every triangle a quad of its own.
    static constexpr unsigned QuadSlots = BufferBytes / sizeof(RenderVertex) / 3;
    static constexpr unsigned RingBytes = 1 << 20;
    static constexpr uint32_t NoPrimitive = 0x7FFFFFFF;

    struct Stage
    {
        IDirect3DTexture9* texture;
        uint32_t state[StageSlots];
    };

    CRenderBatch();
    ~CRenderBatch();
    CRenderBatch(const CRenderBatch&) = delete;
    CRenderBatch& operator=(const CRenderBatch&) = delete;

    // The device's blend factors of a mode; false for a mode outside the table.
    static bool GetBlendFactors(uint32_t mode, D3DBLEND* source, D3DBLEND* dest);

    // After every creation or reset of the device: the render states, the
    // vertex format and every stage, all sent. False without a device.
    bool InitDeviceStates();
    void ApplyStates(bool force);

    // Requests; each raises the dirty flag when the value changes.
    void SetTexture(unsigned stage, IDirect3DTexture9* texture)
    {
        if (stage < m_StageCount)
            Request(m_Requested[stage].texture, texture);
    }
    void SetBlendMode(BlendModes mode) { Request(m_RequestedBlend, static_cast<uint32_t>(mode)); }
    void SetPixelShader(IDirect3DPixelShader9* shader) { Request(m_RequestedShader, shader); }
    // Null is the back buffer.
    void SetRenderTarget(IDirect3DTexture9* texture) { Request(m_RequestedTarget, texture); }
    uint32_t GetRequestedBlendMode() const { return m_RequestedBlend; }

    // Begin scene, clear to opaque black, all states sent; false when the
    // device refuses to begin.
    bool BeginScene();
    // Flush, end scene, wait until the GPU has drawn the previous frame
    // (unless the wait is off), then present.
    bool EndScene();
    void Clear(const Color& color);
    bool EnumerateDisplayModes(std::list<Resolution>& modes);

    // A run of primitives: 1 point list, 2 line list, 3 line strip, 4 triangle
    // list, 5 triangle strip, 6 triangle fan. The format and stride only
    // decide batching.
    void AddVertices(unsigned type, const RenderVertex* vertices, unsigned count);
    void AddVertices(unsigned type, const void* vertices, unsigned count, unsigned fvf, unsigned stride);
    // Two triangles sharing an edge, (c0, c1, c2) and (c2, c1, c3), as a
    // triangle list of their six vertices would add them (a rectangle's
    // corners top-left, top-right, bottom-left, bottom-right). write (a
    // RenderVertex*) puts the four corners where they go: straight into the
    // stream while the states stay and the batch has room.
    template <typename Write> void AddQuad(Write write)
    {
        if (__builtin_expect(m_QuadRoom == 0, false))
        {
            RenderVertex corners[4];
            write(corners);
            AddQuadAnew(corners);
            return;
        }
        PutQuad(write);
    }
    // The times the batch made room for quads; the room stays while no
    // request changes a state, so a quad added while HasQuadRoom(count) of
    // the count at an earlier quad is drawn with the states that one was.
    uint32_t GetQuadOpenings() const { return m_QuadOpenings; }
    bool HasQuadRoom(uint32_t openings) const { return m_QuadRoom != 0 && m_QuadOpenings == openings; }
    // AddQuad into the room HasQuadRoom found.
    template <typename Write> void PutQuad(Write write)
    {
        write(m_QuadOut + 4 * static_cast<size_t>(m_Quads));
        ++m_Quads;
        m_Count += 6;
        --m_QuadRoom;
    }
    void Flush();
    bool IsStateDirty() const;

    // The next frame is recorded and its report written into folder when it
    // ends (nothing in the engine asks for it).
    void ArmSnapshot(const std::string& folder);
    bool IsSnapshotArmed() const { return m_SnapshotArmed; }
    // The record of the frame last recorded; null before one.
    const CRenderSnapshot* GetLastSnapshot() const { return m_LastSnapshot.get(); }
    // The draws would land on the back buffer, which holds the opaque black
    // of this frame's clear and nothing since.
    bool IsTargetClearBlack() const { return m_ClearBlack && !m_RequestedTarget; }
    bool IsWaitingForGpu() const { return m_WaitForGpu; }
    const Stage& GetRequestedStage(unsigned stage) const { return m_Requested[stage]; }
    const Stage& GetAppliedStage(unsigned stage) const { return m_Applied[stage]; }
    unsigned GetVertexCount() const { return m_Count; }
    // Vertices and index buffer the batch draws through; false when the
    // device refused them (the batch then draws from memory).
    bool HasDeviceBuffers() const { return m_Ring && m_QuadIndices; }
    // Before the device goes: its buffers are let go, the quads of the batch
    // so far kept in memory.
    void ReleaseDeviceBuffers();

private:
    static IDirect3DDevice9* Device();
    template <typename T> void Request(T& requested, T value)
    {
        if (requested == value)
            return;
        requested = value;
        m_Dirty = true;
        m_QuadRoom = 0;
    }
    void AddQuadAnew(const RenderVertex* corners);
    // Where this batch's quads go: the ring, locked from the batch's first
    // quad to its draw, or the buffer when the ring cannot be had.
    RenderVertex* QuadStream();
    void CloseQuadStream();
    void ApplyStage(IDirect3DDevice9* device, unsigned stage, bool force);
    void ApplyBlendMode(IDirect3DDevice9* device);
    void ClearStageTextures();
    void CreateDeviceBuffers(IDirect3DDevice9* device);
    void AddTriangles(const RenderVertex* vertices, unsigned count);
    void AddRaw(const unsigned char* vertices, unsigned count);
    void Draw(IDirect3DDevice9* device, const PrimitiveInfo& primitive);
    // What the batch's vertices let its draw leave out (renderbatchfill.cpp),
    // looked at while the batch holds a few vertices, all added through
    // AddVertices.
    struct Shortcuts
    {
        bool known = false;
        bool whiteDiffuse = true;  // every vertex opaque white
        bool oneToOne = true;      // texel centres on pixel centres, unscaled
        bool coversTarget = false; // one rectangle over the whole back buffer
        unsigned vertices = 0;     // the batch's count the look covers
        float textureWidth = 0, textureHeight = 0;
    };
    void LookAt(unsigned type, const void* vertices, unsigned count, unsigned fvf, unsigned stride);
    bool ShortcutsHold() const;
    void DrawAsLookedAt(IDirect3DDevice9* device, const PrimitiveInfo& primitive);
    // The frame's clear waits for the first draw, which may make it needless.
    void ClearIfPending();
    // bytes of the ring from its offset on, or from its start on fresh
    // storage when they do not fit; null when the lock fails.
    void* LockRing(unsigned bytes);
    // Copies bytes into the ring; the vertex the copy starts at, or -1.
    int Upload(const void* data, unsigned bytes);
    // The buffered quads as a plain triangle list (in m_Expanded).
    unsigned ExpandQuads();
    bool IsPacked() const;
    void WaitForPreviousFrame();
    void DropPendingQuery();
    // The event query ending this frame; null when the wait is off.
    IDirect3DQuery9* IssueFrameQuery(IDirect3DDevice9* device);

    // Device-state half.
    bool m_WaitForGpu;
    IDirect3DQuery9* m_PendingQuery; // ends the frame last presented
    bool m_Dirty;
    bool m_SnapshotArmed;
    uint32_t m_StageCount;
    Stage m_Requested[StageCount];
    Stage m_Applied[StageCount];
    uint32_t m_RequestedBlend, m_AppliedBlend;
    IDirect3DPixelShader9* m_RequestedShader;
    IDirect3DPixelShader9* m_AppliedShader;
    IDirect3DTexture9* m_RequestedTarget;
    IDirect3DTexture9* m_AppliedTarget;
    bool m_ClearBlack;   // the back buffer is black from the clear, untouched since
    bool m_ClearPending; // the frame's clear is not made yet

    // Vertex half.
    uint32_t m_Type;
    uint32_t m_FVF;
    uint32_t m_Stride;
    uint32_t m_Count; // vertices as added
    uint32_t m_Quads; // quads made of them (triangle lists of RenderVertex)
    // Quads AddQuad may write without a look at states or room; 0 sends it
    // the long way.
    uint32_t m_QuadRoom;
    uint32_t m_QuadOpenings = 0;
    RenderVertex* m_QuadOut; // null until the batch's first quad
    bool m_QuadsInRing;      // m_QuadOut is the locked ring from m_RingOffset
    // Quads take 4 vertices of every 3 or 6 added; other kinds are kept as added.
    alignas(16) unsigned char m_Buffer[QuadSlots * 4 * sizeof(RenderVertex)];
    std::vector<RenderVertex> m_Expanded;
    std::vector<RenderVertex> m_Logged; // this batch's triangles, while a snapshot runs
    Shortcuts m_Shortcuts;
    IDirect3DVertexBuffer9* m_Ring;
    IDirect3DIndexBuffer9* m_QuadIndices;
    unsigned m_RingOffset;

    std::unique_ptr<CRenderSnapshot> m_Snapshot;
    std::unique_ptr<CRenderSnapshot> m_LastSnapshot;
    std::string m_SnapshotFolder;
};
} // namespace graphics
} // namespace bw
