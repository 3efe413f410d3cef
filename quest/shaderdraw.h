// A part of a frame drawn through a full-screen pixel shader: between
// StartSurface and FlushSurface drawing goes into an off-screen render
// target, which FlushSurface then copies onto the back buffer through the
// shader. Without pixel shader version 2 it does nothing and drawing reaches
// the back buffer directly.
#pragma once

#include "graphics/pixelshader.h"
#include "graphics/rendervertex.h"

namespace bw
{
namespace graphics
{
class CRenderer;
class CSurface;
} // namespace graphics
} // namespace bw

namespace qe
{
class CShaderDraw
{
public:
    static constexpr unsigned QuadVertices = 6;

    CShaderDraw();
    ~CShaderDraw();
    CShaderDraw(const CShaderDraw&) = delete;
    CShaderDraw& operator=(const CShaderDraw&) = delete;

    bool IsShadersEnabled() const { return m_ShadersEnabled; }
    // The capture surface at the renderer's size (the application's
    // renderer, which the quest engine cannot reach itself).
    void Init(bw::graphics::CRenderer* renderer);
    // Entry "ps_main", profile "ps_2_0".
    bool LoadShader(const char* path);
    void SetShaderValue(const char* name, float value);
    void StartSurface(bw::graphics::CRenderer* renderer);
    void FlushSurface(bw::graphics::CRenderer* renderer);
    // The capture surface as render target again while capturing (false);
    // true does nothing.
    void SetTargetShaderSurface(bw::graphics::CRenderer* renderer, bool flag);

    bool IsCapturing() const { return m_Capturing; }
    bw::graphics::CSurface* GetCaptureSurface() const { return m_Surface; }
    // The quad that every pass draws, sized by the last surface made.
    static const bw::graphics::RenderVertex* GetQuad();

private:
    void PrepareSurface(unsigned width, unsigned height);
    void DropSurface();

    bw::graphics::CSurface* m_Surface;
    bw::graphics::CPixelShader m_Shader;
    bool m_Capturing;
    bool m_ShadersEnabled;
    unsigned m_Width;
    unsigned m_Height;
};
} // namespace qe
