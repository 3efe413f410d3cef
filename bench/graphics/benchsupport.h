// What the frame benchmarks share: a renderer host over a hidden window, a
// wait for what was drawn, and the engine's random generator on a seed of
// their own.
#pragma once

#include "backends/d3d9/d3d9seam.h"
#include "backends/d3d9/glapi.h"
#include "graphics/renderer.h"
#include "graphics/rendererhost.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>

namespace bwbench
{
// Stands in for the platform window; the client area is the whole window.
class HiddenHost : public bw::graphics::IRendererHost
{
public:
    HiddenHost(int width, int height)
        : m_Width(width), m_Height(height), m_Window(d3d9seam::CreateHiddenWindow(width, height))
    {
    }
    ~HiddenHost() override { d3d9seam::DestroyHiddenWindow(m_Window); }
    HiddenHost(const HiddenHost&) = delete;
    HiddenHost& operator=(const HiddenHost&) = delete;

    HWND GetWindowHandle() override { return m_Window; }
    void GetClientSize(unsigned* width, unsigned* height) override
    {
        *width = static_cast<unsigned>(m_Width);
        *height = static_cast<unsigned>(m_Height);
    }
    void GetWindowSize(int* width, int* height) override
    {
        *width = m_Width;
        *height = m_Height;
    }
    bool ChangeScreenMode(bool, bool, int, int) override { return false; }
    void SetViewTransform(const bw::misc::Rect<float>&, const bw::misc::Vector<float>&) override {}

    // Hands the renderer this host and opens its device windowed at the
    // window's size, drawing that source size; false without a device.
    bool OpenRenderer(bw::graphics::CRenderer& renderer)
    {
        renderer.SetHost(this);
        renderer.SetSourceResolution(m_Width, m_Height);
        return renderer.InitWindow(false, true, m_Width, m_Height);
    }

private:
    int m_Width, m_Height;
    HWND m_Window;
};

// Waits until everything drawn so far is done: a submission timed next has
// the rasteriser's threads idle, not finishing the frame before beside it.
inline void WaitUntilDrawn()
{
    GLsync fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    while (gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) == GL_TIMEOUT_EXPIRED)
        std::this_thread::yield();
    gl.DeleteSync(fence);
}

// seed = seed * 16807 mod 2^32 from 7, as the engine draws, but apart from
// the engine's own seed so that a scene is the same whatever ran before.
class SeededDraws
{
public:
    // In [0, range), from the seed's bits 8 and up.
    uint32_t Next(uint32_t range)
    {
        m_Seed *= 16807u;
        return (m_Seed >> 8) % range;
    }

private:
    uint32_t m_Seed = 7;
};
} // namespace bwbench
