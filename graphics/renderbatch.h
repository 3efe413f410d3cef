// The draw batch. Its device-state half keeps the texture stages, sampler
// states, render target, pixel shader and blend mode twice, as requested and
// as applied, and sends only what changed; it also brackets frames. Its vertex
// half collects the vertices of consecutive draws with equal states in one
// buffer and hands them over in one DrawPrimitiveUP. Main thread only.
#pragma once

#include "core/color.h"
#include "graphics/rendersnapshot.h"
#include "graphics/rendervertex.h"
#include "graphics/resolution.h"
#include "platform/d3d9/d3d9.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace bw
{
namespace graphics
{
class CRenderBatch
{
public:
    static constexpr unsigned StageCount = 2;
    static constexpr unsigned StageSlots = 25; // numbered like the texture-stage states
    static constexpr unsigned BufferBytes = 192000;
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

    // After every creation or reset of the device: the render states, the
    // vertex format and every stage, all sent. False without a device.
    bool InitDeviceStates();
    void ApplyStates(bool force);

    // Requests; each raises the dirty flag when the value changes.
    void SetTexture(unsigned stage, IDirect3DTexture9* texture);
    void SetBlendMode(BlendModes mode);
    void SetPixelShader(IDirect3DPixelShader9* shader);
    // Null is the back buffer.
    void SetRenderTarget(IDirect3DTexture9* texture);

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
    void Flush();
    bool IsStateDirty() const;

    // The next frame is recorded and its report written into folder when it
    // ends (nothing in the engine asks for it).
    void ArmSnapshot(const std::string& folder);
    bool IsSnapshotArmed() const { return m_SnapshotArmed; }
    bool IsWaitingForGpu() const { return m_WaitForGpu; }
    const Stage& GetRequestedStage(unsigned stage) const { return m_Requested[stage]; }
    const Stage& GetAppliedStage(unsigned stage) const { return m_Applied[stage]; }
    unsigned GetVertexCount() const { return m_Count; }

private:
    static IDirect3DDevice9* Device();
    void ApplyStage(IDirect3DDevice9* device, unsigned stage, bool force);
    void ApplyBlendMode(IDirect3DDevice9* device);
    void ClearStageTextures();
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

    // Vertex half.
    uint32_t m_Type;
    uint32_t m_FVF;
    uint32_t m_Stride;
    uint32_t m_Count;
    alignas(16) unsigned char m_Buffer[BufferBytes];

    std::unique_ptr<CRenderSnapshot> m_Snapshot;
    std::string m_SnapshotFolder;
};
} // namespace graphics
} // namespace bw
