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
#include <ctime>
#include <functional>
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

// One side's frame: what comes before its timed part, the timed part, and
// what comes after; before and after may be empty.
struct FrameSide
{
    std::function<void()> before, timed, after;
};

enum class TimedSide
{
    Ours,
    Baseline
};

// The calling thread's CPU time in seconds.
inline double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Draws both sides of a pair in turn, a frame of each an iteration, so that
// both meet the machine at the same moments: on a virtual machine the main
// thread's CPU time for the same frame can change by 2x from one second to
// the next as the host places the cores, which no number of repetitions of
// the sides apart evens out. The library's clock times the side named; the
// other runs with it stopped. Each side's timed part is also counted on the
// thread's CPU clock, a frame, as "ours_cpu" and "baseline_cpu": the table
// takes their ratio in every repetition of either benchmark.
inline void DrawInTurn(benchmark::State& state, TimedSide timed, const FrameSide& ours,
                       const FrameSide& baseline)
{
    const FrameSide& own = timed == TimedSide::Ours ? ours : baseline;
    const FrameSide& other = timed == TimedSide::Ours ? baseline : ours;
    double ownSeconds = 0, otherSeconds = 0;
    for (auto _ : state)
    {
        if (own.before)
        {
            state.PauseTiming();
            own.before();
            state.ResumeTiming();
        }
        const double ownStart = ThreadSeconds();
        own.timed();
        ownSeconds += ThreadSeconds() - ownStart;
        state.PauseTiming();
        if (own.after)
            own.after();
        if (other.before)
            other.before();
        const double otherStart = ThreadSeconds();
        other.timed();
        otherSeconds += ThreadSeconds() - otherStart;
        if (other.after)
            other.after();
        state.ResumeTiming();
    }
    const bool oursTimed = timed == TimedSide::Ours;
    state.counters["ours_cpu"] =
        benchmark::Counter(oursTimed ? ownSeconds : otherSeconds, benchmark::Counter::kAvgIterations);
    state.counters["baseline_cpu"] =
        benchmark::Counter(oursTimed ? otherSeconds : ownSeconds, benchmark::Counter::kAvgIterations);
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
