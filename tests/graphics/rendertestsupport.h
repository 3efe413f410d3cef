// Shared pieces of the graphics tests: a renderer on a hidden window, frames
// read back from the device, surfaces made from pixels and the log captured.
#pragma once

#include "graphics/renderer.h"
#include "graphics/rendererhost.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bwtest
{
// A frame read back from the device: 0xFFRRGGBB, rows from the top.
class Frame
{
public:
    Frame() = default;
    Frame(std::vector<uint32_t> pixels, unsigned width, unsigned height);
    uint32_t At(int x, int y) const;
    unsigned Width() const { return m_Width; }
    unsigned Height() const { return m_Height; }
    // Pixels of this colour inside the rectangle [x, x + w) x [y, y + h).
    unsigned Count(uint32_t colour, int x, int y, int w, int h) const;

private:
    std::vector<uint32_t> m_Pixels;
    unsigned m_Width = 0, m_Height = 0;
};

// The frame the device presented last.
Frame LastFrame();

// Stands in for the platform window, the application and the GUI.
class TestHost : public bw::graphics::IRendererHost
{
public:
    TestHost(int width, int height);
    ~TestHost() override;
    void Resize(int width, int height);

    HWND GetWindowHandle() override { return m_Window; }
    void GetClientSize(unsigned* width, unsigned* height) override;
    void GetWindowSize(int* width, int* height) override;
    bool ChangeScreenMode(bool fullscreen, bool bpp32, int width, int height) override;
    void SetViewTransform(const bw::misc::Rect<float>& view, const bw::misc::Vector<float>& scale) override;

    HWND m_Window;
    int m_ScreenModeChanges = 0;
    bw::misc::Rect<float> m_View;
    bw::misc::Vector<float> m_Scale;
};

class RendererTest : public ::testing::Test
{
protected:
    void TearDown() override;

    // A renderer on a hidden window of that size, drawing the source size.
    void Open(int width, int height, int sourceWidth, int sourceHeight);
    // A pool surface holding these pixels, and a texture over all of it.
    bw::graphics::CTexture* MakeTexture(unsigned width, unsigned height, const std::vector<uint32_t>& pixels);
    // Ends the frame and reads it back.
    Frame Present();

    std::unique_ptr<TestHost> m_Host;
    std::unique_ptr<bw::graphics::CRenderer> m_Renderer;
    std::vector<std::unique_ptr<bw::graphics::CTexture>> m_Textures;
};

std::vector<uint32_t> Solid(unsigned width, unsigned height, uint32_t colour);

// The texture manager as a fresh process has it, for the next test to build
// its own: no texture information (the table free to load again), every
// declared surface on demand.
void ForgetTextureInfo();

// A pixel shader "ps_main" mixing the picture with its grey (0.299 R +
// 0.587 G + 0.114 B) by its constant "amount".
extern const char kGreyscaleShader[];
} // namespace bwtest
