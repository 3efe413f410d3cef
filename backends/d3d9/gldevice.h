// The Direct3D-9-shaped device over one GL 3.3 core context. The back buffer
// is the window itself while it has the window's size and no frame is kept;
// otherwise a framebuffer whose rows are stored from the top, which Present
// copies, flipped and scaled, to the window and keeps as the last presented
// frame. States are recorded by the setters and sent to GL when a draw needs
// them.
#pragma once

#include "backends/d3d9/d3d9.h"
#include "backends/d3d9/d3d9seam.h"
#include "backends/d3d9/glapi.h"
#include "backends/d3d9/glprogram.h"
#include "backends/d3d9/glresource.h"
#include "platform/win32/comrefcount.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

class CGLSurface;
class CGLTexture;
class CGLPixelShader;
class CGLVertexBuffer;
class CGLIndexBuffer;

class CGLDevice : public CComRefCounted<IDirect3DDevice9>
{
public:
    static constexpr unsigned StageCount = 2;
    static constexpr unsigned ConstantRegisters = BWPS_CONSTANT_REGISTERS;

    CGLDevice(IDirect3D9* direct3D, HWND focusWindow);
    // Opens the window (own or given) and the context; fills in the chosen
    // back-buffer size. A failure leaves a device that must only be released.
    HRESULT Init(D3DPRESENT_PARAMETERS* parameters);

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow, const RGNDATA* dirty) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                            UINT stride) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) override;
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;

    // For the objects the device makes.
    void Activate();
    void Register(CGLResource* resource);
    void Unregister(CGLResource* resource);
    void ForgetBoundTexture() { m_BoundTexture = ~0u; }
    void ForgetBoundFramebuffer() { m_BoundFramebuffer = ~0u; }
    void ForgetProgram() { m_BoundProgram = ~0u; }
    void ForgetVertexSource() { m_AttributeBuffer = ~0u; }
    void ForgetBlend() { m_BlendSent = ~0u; }
    bool IsLost() const { return m_NeedsReset; }
    // Frames are numbered from 1 by their Present; an event query seen done
    // marks the frame it was issued in, and every earlier one, finished.
    uint64_t PresentCount() const { return m_PresentCount; }
    void NoteFrameFinished(uint64_t frame) { m_FinishedFrame = std::max(m_FinishedFrame, frame); }

    // For the seam.
    bool ReadLastFrame(std::vector<uint32_t>* pixels, unsigned* width, unsigned* height);
    unsigned BackBufferWidth() const { return m_BackWidth; }
    unsigned BackBufferHeight() const { return m_BackHeight; }
    unsigned FramesInFlight() const;
    unsigned MostFramesInFlight() const { return m_MostInFlight; }

private:
    ~CGLDevice() override;

    struct BackBuffer
    {
        GLuint texture = 0;
        GLuint framebuffer = 0;
    };

    HRESULT ApplyPresentParameters(D3DPRESENT_PARAMETERS* parameters);
    bool CreateBackBuffers(unsigned width, unsigned height);
    void DeleteBackBuffers();
    bool CreatePipeline();
    void ResetStates();
    void ReleaseBindings();
    bool HasDefaultPoolResources() const;

    GLuint TargetFramebuffer() const;
    void TargetSize(unsigned* width, unsigned* height) const;
    void BindTarget();
    void ApplyBlend();
    // Null when the program of the stage setting cannot be built.
    GLProgram* SelectProgram();
    GLProgram* FixedFunctionProgram();
    void ApplyProgramState(GLProgram& program);
    void ApplyTexture();
    void ApplySampler();
    // Everything a draw needs sent; fails for a draw that must not happen.
    HRESULT PrepareDraw();
    // Whether a draw from the stream source goes ahead, everything sent; when
    // not, result is what the draw returns (D3D_OK while a reset is due).
    bool StreamDrawGoesAhead(HRESULT& result);
    // The vertex attributes read from buffer at offset.
    void PointAttributes(GLuint buffer, UINT offset);
    // Vertices of the stream source from startVertex on; 0 without one.
    UINT StreamVertices() const;
    void CaptureIfWanted();
    // Around each draw while the seam counts fill: a samples-passed query
    // (0 when not counting), read back by the frame's present.
    GLuint StartFillCount(UINT vertices);
    void EndFillCount(GLuint query);
    void CountClear();
    void FinishFrameFill(unsigned presentedPixels);
    // Decided at each frame's start and after every creation or reset.
    void ChooseBackBufferMode();

    IDirect3D9* m_Direct3D;
    SDL_Window* m_Window;
    bool m_OwnWindow;
    SDL_GLContext m_Context;
    bool m_NeedsReset;
    bool m_InScene;

    unsigned m_BackWidth, m_BackHeight;
    BackBuffer m_Back[2];
    unsigned m_BackIndex;
    bool m_Direct; // this frame's back buffer is the window
    bool m_HasPresented;
    CGLSurface* m_BackBufferSurface;

    std::vector<DWORD> m_RenderStates;
    DWORD m_StageStates[StageCount][32];
    DWORD m_SamplerStates[StageCount][8];
    CGLTexture* m_Textures[StageCount];
    CGLSurface* m_RenderTarget;
    CGLPixelShader* m_PixelShader;
    float m_Constants[ConstantRegisters][4];
    uint64_t m_ConstantsVersion;
    DWORD m_FVF;
    bool m_SamplerDirty;

    // Fragment stages made for the stage-0 settings met so far.
    std::map<uint32_t, GLProgram> m_FixedPrograms;
    GLuint m_VertexArray, m_VertexBuffer, m_Sampler;
    GLuint m_BoundTexture, m_BoundFramebuffer, m_BoundProgram;
    uint32_t m_BlendSent; // the factors sent (source << 16 | dest), 0 for blending off
    CGLVertexBuffer* m_StreamSource;
    UINT m_StreamOffset;
    CGLIndexBuffer* m_Indices;
    GLuint m_AttributeBuffer; // what the vertex attributes read
    UINT m_AttributeOffset;

    std::set<CGLResource*> m_Resources;

    d3d9seam::FrameFill m_Fill;
    std::vector<GLuint> m_FillQueries; // one a draw of m_Fill

    uint64_t m_PresentCount, m_FinishedFrame;
    unsigned m_MostInFlight;
};
