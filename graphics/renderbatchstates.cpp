// The device-state half of the batch and the frame bracket.
#include "graphics/renderbatch.h"

#include "core/log.h"
#include "graphics/renderdevice.h"
#include "graphics/texturemanager.h"

#include <cstring>
#include <thread>
#include <utility>

namespace bw
{
namespace graphics
{
namespace
{
// One state that the batch keeps for each texture stage, with its defaults and the device call
// that sends it. The tables below are walked from end to end, so a new state needs a new row and
// no new code.
struct SlotInfo
{
    // Index into a stage's state array. For a row that is no sampler state it is also the
    // D3DTEXTURESTAGESTATETYPE handed to the device, so it can't be renumbered.
    unsigned slot;
    bool sampler; // sent as a sampler state of this type
    D3DSAMPLERSTATETYPE samplerType;
    uint32_t stage0; // default of stage 0
    uint32_t others; // default of the other stages
};

// Fills the column in rows whose sampler is false; ApplyStage reads samplerType only when sampler
// is true.
const D3DSAMPLERSTATETYPE NotSampler = static_cast<D3DSAMPLERSTATETYPE>(0);

// IsStateDirty compares whole state arrays, while ApplyStage copies just the slots listed here: a
// value requested in a slot without a row would never reach the device and would keep the states
// dirty. By default stage 0 multiplies texture and vertex colour, and the other stages are
// disabled.
const SlotInfo g_Slots[] = {
    {D3DTSS_COLOROP, false, NotSampler, D3DTOP_MODULATE, D3DTOP_DISABLE},
    {D3DTSS_COLORARG1, false, NotSampler, D3DTA_TEXTURE, D3DTA_TEXTURE},
    {D3DTSS_COLORARG2, false, NotSampler, D3DTA_DIFFUSE, D3DTA_DIFFUSE},
    {D3DTSS_ALPHAOP, false, NotSampler, D3DTOP_MODULATE, D3DTOP_DISABLE},
    {D3DTSS_ALPHAARG1, false, NotSampler, D3DTA_TEXTURE, D3DTA_TEXTURE},
    {D3DTSS_ALPHAARG2, false, NotSampler, D3DTA_DIFFUSE, D3DTA_DIFFUSE},
    {D3DTSS_TEXCOORDINDEX, false, NotSampler, 0, 0},
    {13, true, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP},
    {14, true, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP},
    {16, true, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
    {17, true, D3DSAMP_MINFILTER, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
    {18, true, D3DSAMP_MIPFILTER, D3DTEXF_NONE, D3DTEXF_NONE},
};

struct BlendInfo
{
    uint32_t mode;
    D3DBLEND dest, source;
};

// Blending stays enabled on the device, so an unblended draw is made by factors: source times one
// plus destination times zero. Under BlendNormal a source alpha of 0.25 gives a quarter of the
// source and three quarters of what was there.
const BlendInfo g_Blends[] = {
    {BlendNone, D3DBLEND_ZERO, D3DBLEND_ONE},
    {BlendNormal, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA},
    {BlendAdditive, D3DBLEND_ONE, D3DBLEND_SRCALPHA},
};

struct RenderStateValue
{
    D3DRENDERSTATETYPE state;
    DWORD value;
};

const RenderStateValue g_InitialRenderStates[] = {
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_LIGHTING, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_ZWRITEENABLE, FALSE},
    {D3DRS_ZENABLE, FALSE},
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_CLIPPING, FALSE},
    {D3DRS_DITHERENABLE, FALSE},
};
} // namespace

// Read from the device holder at each call and not kept, since the device may be released and made
// again. Null while there is none, which is why the callers test it.
IDirect3DDevice9* CRenderBatch::Device()
{
    return CRenderDevice::Instance().m_Device;
}

// Called once a device has been created or reset, when it has lost the states it was given. The
// requests go back to their defaults and all of them are sent, whatever the record of applied
// states says. False only without a device.
bool CRenderBatch::InitDeviceStates()
{
    IDirect3DDevice9* device = Device();
    if (!device)
        return false;
    // A query of the device before a reset or of a device since released.
    DropPendingQuery();
    CreateDeviceBuffers(device);
    m_Dirty = false;
    m_ClearPending = false;
    // The requests start again: no quad goes into the room made before.
    m_QuadRoom = 0;
    m_RequestedBlend = BlendNormal;
    m_AppliedBlend = 0;
    m_RequestedShader = m_AppliedShader = nullptr;
    // Both are null, so ApplyStates sees no change of target and makes no clear; being forced, it
    // still sets the back buffer on the device.
    m_RequestedTarget = m_AppliedTarget = nullptr;
    for (const RenderStateValue& entry : g_InitialRenderStates)
        device->SetRenderState(entry.state, entry.value);
    device->SetFVF(RenderVertexFVF);
    for (unsigned stage = 0; stage < m_StageCount; ++stage)
    {
        Stage& requested = m_Requested[stage];
        requested.texture = nullptr;
        for (const SlotInfo& slot : g_Slots)
            requested.state[slot.slot] = stage == 0 ? slot.stage0 : slot.others;
    }
    // Forced, because m_Applied may still describe the states from before the reset and a
    // comparison would then leave out needed calls.
    ApplyStates(true);
    return true;
}

// Sends what differs between the requested and the applied record of one stage, or everything when
// forced, and brings the record up to date with each call. DrawAsLookedAt relies on that record
// when it puts the device's states back.
void CRenderBatch::ApplyStage(IDirect3DDevice9* device, unsigned stage, bool force)
{
    Stage& requested = m_Requested[stage];
    Stage& applied = m_Applied[stage];
    for (const SlotInfo& slot : g_Slots)
    {
        const uint32_t value = requested.state[slot.slot];
        if (value == applied.state[slot.slot] && !force)
            continue;
        if (slot.sampler)
            device->SetSamplerState(stage, slot.samplerType, value);
        else
            device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(slot.slot), value);
        applied.state[slot.slot] = value;
    }
    // Past this point the texture changed or the call is forced, so the snapshot hears of no
    // texture that merely stayed bound.
    if (requested.texture == applied.texture && !force)
        return;
    device->SetTexture(stage, requested.texture);
    applied.texture = requested.texture;
    // Stage 1 is always disabled: only stage 0 decides what is drawn.
    if (m_Snapshot && stage == 0)
        m_Snapshot->OnTextureChange(
            requested.texture ? core::CTextureManager::Instance()->FindSurfaceByTexture(requested.texture)
                              : nullptr);
}

// False for a mode without a row in the table; source and dest are then left unwritten, so the
// caller must test the result before using them.
bool CRenderBatch::GetBlendFactors(uint32_t mode, D3DBLEND* source, D3DBLEND* dest)
{
    for (const BlendInfo& blend : g_Blends)
        if (blend.mode == mode)
        {
            *source = blend.source;
            *dest = blend.dest;
            return true;
        }
    return false;
}

// A mode without factors leaves the device's factors as they are, but is still recorded as
// applied. Otherwise IsStateDirty would go on reporting a difference that no call could remove.
void CRenderBatch::ApplyBlendMode(IDirect3DDevice9* device)
{
    D3DBLEND source, dest;
    if (GetBlendFactors(m_RequestedBlend, &source, &dest))
    {
        device->SetRenderState(D3DRS_DESTBLEND, dest);
        device->SetRenderState(D3DRS_SRCBLEND, source);
    }
    if (m_Snapshot)
        m_Snapshot->OnBlendChange(m_RequestedBlend);
    m_AppliedBlend = m_RequestedBlend;
}

// Textures are sent before the render target, so a texture that leaves its stage is unbound before
// it becomes the target. Direct3D 9 doesn't define what happens when a texture is read and drawn
// to at once.
void CRenderBatch::ApplyStates(bool force)
{
    IDirect3DDevice9* device = Device();
    if (!device)
        return;
    for (unsigned stage = 0; stage < m_StageCount; ++stage)
        ApplyStage(device, stage, force);
    if (m_RequestedTarget != m_AppliedTarget || force)
    {
        // The waiting clear belongs to the target that is being left, so it is made before the
        // switch. A forced call without a change of target lets the clear go on waiting, as
        // BeginScene needs.
        if (m_RequestedTarget != m_AppliedTarget)
            ClearIfPending();
        if (m_RequestedTarget)
        {
            IDirect3DSurface9* level = nullptr;
            if (SUCCEEDED(m_RequestedTarget->GetSurfaceLevel(0, &level)))
            {
                device->SetRenderTarget(0, level);
                // GetSurfaceLevel added a reference for this caller; the device holds its own once
                // the target is set.
                level->Release();
            }
        }
        else if (IDirect3DSurface9* back = CRenderDevice::Instance().m_BackBuffer)
            device->SetRenderTarget(0, back);
        m_AppliedTarget = m_RequestedTarget;
    }
    if (m_RequestedShader != m_AppliedShader || force)
    {
        device->SetPixelShader(m_RequestedShader);
        m_AppliedShader = m_RequestedShader;
    }
    if (m_RequestedBlend != m_AppliedBlend || force)
        ApplyBlendMode(device);
}

// Compares requests with what the device was last given, so a state changed and then changed back
// doesn't count as dirty.
bool CRenderBatch::IsStateDirty() const
{
    if (m_RequestedTarget != m_AppliedTarget || m_RequestedShader != m_AppliedShader ||
        m_RequestedBlend != m_AppliedBlend)
        return true;
    for (unsigned stage = 0; stage < m_StageCount; ++stage)
        if (m_Requested[stage].texture != m_Applied[stage].texture ||
            std::memcmp(m_Requested[stage].state, m_Applied[stage].state, sizeof m_Requested[stage].state) !=
                0)
            return true;
    return false;
}

void CRenderBatch::ClearStageTextures()
{
    for (unsigned stage = 0; stage < m_StageCount; ++stage)
        SetTexture(stage, nullptr);
}

// False when there is no device or it refuses the scene; the renderer then marks the device lost.
// After success the batch is empty, has no primitive type and all states have been sent again.
bool CRenderBatch::BeginScene()
{
    IDirect3DDevice9* device = Device();
    if (!device || CheckResult(device->BeginScene(), "Begin scene", diag::LogTrace))
        return false;
    // The clear goes to the target still set on the device, made before
    // anything else needs that target.
    m_ClearPending = true;
    // The waiting clear is black, and a null applied target means the back buffer; a frame that
    // begins on a texture target isn't counted as cleared to black.
    m_ClearBlack = !m_AppliedTarget;
    // Made before the states are applied, so that the forced ApplyStates below reports the frame's
    // first texture and blend mode to it.
    if (m_SnapshotArmed)
        m_Snapshot.reset(new CRenderSnapshot());
    ClearStageTextures();
    ApplyStates(true);
    CloseQuadStream();
    m_Count = 0;
    m_Quads = 0;
    m_Logged.clear();
    m_Type = NoPrimitive;
    return true;
}

void CRenderBatch::WaitForPreviousFrame()
{
    if (!m_PendingQuery)
        return;
    char done = 0;
    // GetData gives S_FALSE while the GPU hasn't reached the query; any other result, an error of
    // a lost device included, ends the wait. The flush sends queued commands on, without which the
    // query might never be reached.
    while (m_PendingQuery->GetData(&done, 1, D3DGETDATA_FLUSH) == S_FALSE)
        std::this_thread::yield();
    DropPendingQuery();
}

void CRenderBatch::DropPendingQuery()
{
    if (m_PendingQuery)
        m_PendingQuery->Release();
    m_PendingQuery = nullptr;
}

// The caller owns the returned query. Null means that no waiting is wanted or that the query could
// not be created; in the second case waiting is switched off, so the creation isn't tried and
// logged again each frame.
IDirect3DQuery9* CRenderBatch::IssueFrameQuery(IDirect3DDevice9* device)
{
    if (!m_WaitForGpu)
        return nullptr;
    IDirect3DQuery9* query = nullptr;
    if (CheckResult(device->CreateQuery(D3DQUERYTYPE_EVENT, &query), "Create query", diag::LogWarning))
        query = nullptr;
    if (query)
        query->Issue(D3DISSUE_END);
    else
        m_WaitForGpu = false;
    return query;
}

// The CPU may build the next frame while the GPU draws this one, but no
// further: the previous frame's query is waited for just before this frame
// is presented, so at most one frame is ever queued.
bool CRenderBatch::EndScene()
{
    // Flushed before the clear is settled: a last draw that covers the back buffer may still make
    // the clear needless, and a frame without any draw gets its clear just after.
    Flush();
    ClearIfPending();
    ClearStageTextures();
    IDirect3DDevice9* device = Device();
    if (!device)
        return true;
    device->EndScene();
    WaitForPreviousFrame();
    IDirect3DQuery9* query = IssueFrameQuery(device);
    const bool presented =
        !CheckResult(device->Present(nullptr, nullptr, nullptr, nullptr), "Present", diag::LogTrace);
    // Only a presented frame is waited for later. The query of a frame that failed to present has
    // no other owner and is released here.
    if (query && presented)
        m_PendingQuery = query;
    else if (query)
        query->Release();
    if (m_SnapshotArmed)
    {
        if (m_Snapshot)
            m_Snapshot->Write(m_SnapshotFolder);
        m_LastSnapshot = std::move(m_Snapshot);
        m_SnapshotArmed = false;
    }
    return true;
}

// Made at once, and it replaces the frame's waiting clear, which would otherwise wipe this colour
// out later. The target no longer counts as black, even when the colour given is black.
void CRenderBatch::Clear(const Color& color)
{
    m_ClearBlack = false;
    m_ClearPending = false;
    if (IDirect3DDevice9* device = Device())
        device->Clear(0, nullptr, D3DCLEAR_TARGET, color.ToARGB(), 0.0f, 0);
}

// Lists the modes of the first adapter in the back buffer's own format. Modes that can't be read
// are left out, and without a Direct3D object the list is empty; the result is true in either
// case.
bool CRenderBatch::EnumerateDisplayModes(std::list<Resolution>& modes)
{
    modes.clear();
    IDirect3D9* direct3D = CRenderDevice::Instance().m_Direct3D;
    if (!direct3D)
        return true;
    const UINT count = direct3D->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < count; ++i)
    {
        D3DDISPLAYMODE mode;
        if (SUCCEEDED(direct3D->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &mode)))
            modes.push_back(Resolution{mode.Width, mode.Height, true});
    }
    return true;
}

// Takes effect at the next BeginScene, which makes the snapshot; the EndScene after it writes the
// snapshot to the folder and disarms, so one call covers one frame.
void CRenderBatch::ArmSnapshot(const std::string& folder)
{
    m_SnapshotArmed = true;
    m_SnapshotFolder = folder;
}
} // namespace graphics
} // namespace bw
