// Textured, alpha-blended sprites from one texture page at 1024x768, through
// the renderer (BM_Sprites) and through a hand-written batched GL loop doing
// the same per-sprite work (BM_Sprites_baseline): every frame each sprite's
// four vertices are made from its position and page cell and written into a
// vertex ring, drawn 1,000 quads a call through a fixed index buffer, and the
// frame is presented with at most one frame queued, the wait for the frame
// before asleep in the driver. Arguments: sprites a frame, sprite side in
// pixels. The baseline is a peer: the same sprites give the same frame, which
// is checked once before the first of them runs.
//
// BM_SpriteSubmission and its baseline (a peer as well) time the submission
// alone (the present and the wait are left out, and the frame before is
// drawn when it starts) of 1x1 sprites, the
// renderer's own CPU cost per sprite, at counts within and past one batch.
//
// Both sides are open at once, each on its own window and context, and draw
// in turn, a frame each an iteration: the main thread's CPU time for the
// same frame moves by up to 2x, on both sides alike, with how long a cache
// line takes to pass between two of the cores the threads run on, which a
// virtual machine's host may change from one second to the next (110-130 ns
// at one time, 450-620 ns at another, between the same two cores). The main
// thread hands every flush to the rasteriser's threads and waits on them, so
// its own time moves with it; on one core the slow speed does not come.
// Drawn apart, the medians of 7 repetitions of the two sides moved by 20-40%
// against each other from one run to the next; drawn in turn, the ratio of
// each repetition moves by a few hundredths.
//
// The software rasteriser mallocs its scene memory afresh for every flush;
// whether glibc hands that back to the system (and faults it in again) each
// time depends on the heap's layout, and so differs between the two sides by
// chance. The heap is never trimmed here, for both alike.
#include "backends/d3d9/d3d9seam.h"
#include "backends/d3d9/glapi.h"
#include "bench/benchpairs.h"
#include "bench/graphics/benchsupport.h"
#include "graphics/renderbatch.h"
#include "graphics/renderdevice.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texturemanager.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace bw::graphics;
using bw::misc::Rect;

BW_BENCH_DRAWS();
BW_BENCH_PAIR(BM_Sprites, Peer, bwbench::CpuTime, 1.1);
BW_BENCH_PAIR(BM_SpriteSubmission, Peer, bwbench::CpuTime, 1.05);

const int kWidth = 1024, kHeight = 768;
const int kPage = 256, kCell = 64;
const unsigned kBatchQuads = CRenderBatch::BufferBytes / (6 * sizeof(RenderVertex));
const unsigned kRingBytes = CRenderBatch::RingBytes;

const bool g_HeapKept = mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;

// A sprite: where it goes and which cell of the page it shows.
struct Sprite
{
    float x, y;
    short cellX, cellY;
};

std::vector<Sprite> Sprites(int count, int side)
{
    std::vector<Sprite> sprites;
    bwbench::SeededDraws draws;
    for (int i = 0; i < count; ++i)
        sprites.push_back(Sprite{
            static_cast<float>(draws.Next(kWidth - side)), static_cast<float>(draws.Next(kHeight - side)),
            static_cast<short>(draws.Next(4) * kCell), static_cast<short>(draws.Next(4) * kCell)});
    return sprites;
}

// Cells of their own colours, with a soft alpha edge so that blending works.
std::vector<uint32_t> PagePixels()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kPage) * kPage);
    for (int y = 0; y < kPage; ++y)
        for (int x = 0; x < kPage; ++x)
        {
            const int cx = x % kCell - kCell / 2, cy = y % kCell - kCell / 2;
            const uint32_t alpha = cx * cx + cy * cy < 900 ? 0xFF : 0x60;
            const uint32_t cell = static_cast<uint32_t>((y / kCell) * 4 + x / kCell);
            pixels[static_cast<size_t>(y) * kPage + x] =
                alpha << 24 | (cell * 15) << 16 | (255 - cell * 12) << 8 | 0x80;
        }
    return pixels;
}

// A frame as 0xAARRGGBB pixels, rows from the top, alpha left out.
typedef std::vector<uint32_t> Pixels;

// The renderer on a hidden window with the page loaded.
class RendererScene
{
public:
    bool Open()
    {
        m_Renderer.reset(new CRenderer());
        if (!m_Host.OpenRenderer(*m_Renderer))
            return false;
        CSurface* page = bw::core::CTextureManager::Instance()->CreateSurface(kPage, kPage);
        const std::vector<uint32_t> pixels = PagePixels();
        page->UploadPixels(pixels.data());
        m_Texture.reset(new CTexture(page, 0, 0));
        return true;
    }
    ~RendererScene()
    {
        m_Texture.reset();
        m_Renderer.reset();
        bw::core::CTextureManager::Instance()->PurgeUnusedSurfaces();
    }

    void Submit(const std::vector<Sprite>& sprites, short side)
    {
        const Color white(255, 255, 255, 255);
        for (const Sprite& s : sprites)
            m_Renderer->RenderTexture(m_Texture.get(), s.x, s.y, Rect<short>(s.cellX, s.cellY, side, side),
                                      white);
    }
    CRenderer& Renderer() { return *m_Renderer; }

    // One frame of the sprites, read back.
    Pixels Frame(const std::vector<Sprite>& sprites, short side)
    {
        d3d9seam::KeepLastFrame(true);
        m_Renderer->BeginScene();
        Submit(sprites, side);
        m_Renderer->EndScene();
        d3d9seam::KeepLastFrame(false);
        Pixels pixels;
        unsigned width = 0, height = 0;
        d3d9seam::ReadLastFrame(CRenderDevice::Instance().m_Device, &pixels, &width, &height);
        return pixels;
    }

private:
    bwbench::HiddenHost m_Host{kWidth, kHeight};
    std::unique_ptr<CRenderer> m_Renderer;
    std::unique_ptr<CTexture> m_Texture;
};

// The hand-written loop: its own window and context, a vertex ring written
// through unsynchronised maps (fresh storage when it wraps), a fixed index
// buffer, one fence a frame.
class PlainGL
{
public:
    ~PlainGL() { Close(); }

    bool Open()
    {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        m_Window = SDL_CreateWindow("", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        m_Context = m_Window ? SDL_GL_CreateContext(m_Window) : nullptr;
        if (!m_Context || !LoadGLApi())
            return false;
        SDL_GL_SetSwapInterval(0);
        if (!BuildProgram())
            return false;
        Prepare(PagePixels());
        return true;
    }

    void BeginFrame()
    {
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }

    // The same per-sprite work as the renderer's: four vertices from the
    // position and the cell, centres moved onto texel centres.
    void Submit(const std::vector<Sprite>& sprites, short side)
    {
        const float size = static_cast<float>(side), texel = 1.0f / kPage;
        size_t done = 0;
        while (done < sprites.size())
        {
            const size_t quads = std::min<size_t>(kBatchQuads, sprites.size() - done);
            RenderVertex* v = MapQuads(quads);
            for (size_t i = done; i < done + quads; ++i, v += 4)
            {
                const Sprite& s = sprites[i];
                const float l = s.x - 0.5f, t = s.y - 0.5f, r = l + size, b = t + size;
                const float u1 = s.cellX * texel, v1 = s.cellY * texel, u2 = u1 + size * texel,
                            v2 = v1 + size * texel;
                v[0] = {l, t, 0, 1, 0xFFFFFFFF, 0, u1, v1};
                v[1] = {r, t, 0, 1, 0xFFFFFFFF, 0, u2, v1};
                v[2] = {l, b, 0, 1, 0xFFFFFFFF, 0, u1, v2};
                v[3] = {r, b, 0, 1, 0xFFFFFFFF, 0, u2, v2};
            }
            gl.UnmapBuffer(GL_ARRAY_BUFFER);
            gl.DrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT,
                                      nullptr, m_First);
            done += quads;
        }
    }

    // Waits for the frame before, asleep in the driver as the engine's device
    // waits (for a second at a time), then presents this one.
    void EndFrame()
    {
        if (m_Fence)
        {
            while (gl.ClientWaitSync(m_Fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) == GL_TIMEOUT_EXPIRED)
                std::this_thread::yield();
            gl.DeleteSync(m_Fence);
        }
        m_Fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        SDL_GL_SwapWindow(m_Window);
    }

    // One frame of the sprites, read back before it is presented.
    Pixels Frame(const std::vector<Sprite>& sprites, short side)
    {
        BeginFrame();
        Submit(sprites, side);
        Pixels rows(static_cast<size_t>(kWidth) * kHeight), pixels(rows.size());
        gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
        gl.ReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
        EndFrame();
        // GL's rows start at the bottom.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels[static_cast<size_t>(y) * kWidth + x] =
                    rows[static_cast<size_t>(kHeight - 1 - y) * kWidth + x] | 0xFF000000u;
        return pixels;
    }

private:
    static GLuint Stage(GLenum kind, const char* source)
    {
        GLuint shader = gl.CreateShader(kind);
        gl.ShaderSource(shader, 1, &source, nullptr);
        gl.CompileShader(shader);
        return shader;
    }

    bool BuildProgram()
    {
        const char* vertex =
            "#version 330 core\n"
            "layout(location = 0) in vec4 p; layout(location = 1) in vec4 c; layout(location = 2) in vec2 "
            "t;\n"
            "out vec4 colour; out vec2 uv;\n"
            "void main() { gl_Position = vec4((p.xy + 0.5) / vec2(1024.0, 768.0) * vec2(2.0, -2.0) + "
            "vec2(-1.0, 1.0), 0.0, 1.0); colour = c; uv = t; }\n";
        const char* fragment = "#version 330 core\n"
                               "in vec4 colour; in vec2 uv; uniform sampler2D page; out vec4 result;\n"
                               "void main() { result = texture(page, uv) * colour; }\n";
        m_Program = gl.CreateProgram();
        gl.AttachShader(m_Program, Stage(GL_VERTEX_SHADER, vertex));
        gl.AttachShader(m_Program, Stage(GL_FRAGMENT_SHADER, fragment));
        gl.LinkProgram(m_Program);
        GLint linked = 0;
        gl.GetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        return linked == GL_TRUE;
    }

    void Prepare(const std::vector<uint32_t>& pixels)
    {
        gl.UseProgram(m_Program);
        gl.GenVertexArrays(1, &m_VertexArray);
        gl.BindVertexArray(m_VertexArray);
        gl.GenBuffers(1, &m_Ring);
        gl.BindBuffer(GL_ARRAY_BUFFER, m_Ring);
        gl.BufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, reinterpret_cast<void*>(16));
        gl.EnableVertexAttribArray(2);
        gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
        std::vector<uint16_t> indices;
        for (unsigned q = 0; q < kBatchQuads; ++q)
            for (unsigned corner : {0u, 1u, 2u, 2u, 1u, 3u})
                indices.push_back(static_cast<uint16_t>(q * 4 + corner));
        gl.GenBuffers(1, &m_Indices);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Indices);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                      GL_STATIC_DRAW);
        gl.GenTextures(1, &m_Texture);
        gl.BindTexture(GL_TEXTURE_2D, m_Texture);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPage, kPage, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      pixels.data());
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.Viewport(0, 0, kWidth, kHeight);
    }

    RenderVertex* MapQuads(size_t quads)
    {
        const unsigned bytes = static_cast<unsigned>(quads * 4 * sizeof(RenderVertex));
        GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
        if (m_Offset + bytes > kRingBytes)
        {
            access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
            m_Offset = 0;
        }
        void* memory = gl.MapBufferRange(GL_ARRAY_BUFFER, m_Offset, bytes, access);
        m_First = static_cast<GLint>(m_Offset / sizeof(RenderVertex));
        m_Offset += bytes;
        return static_cast<RenderVertex*>(memory);
    }

    void Close()
    {
        if (m_Context)
        {
            if (m_Fence)
                gl.DeleteSync(m_Fence);
            gl.DeleteTextures(1, &m_Texture);
            gl.DeleteBuffers(1, &m_Ring);
            gl.DeleteBuffers(1, &m_Indices);
            gl.DeleteVertexArrays(1, &m_VertexArray);
            gl.DeleteProgram(m_Program);
            SDL_GL_DeleteContext(m_Context);
        }
        if (m_Window)
            SDL_DestroyWindow(m_Window);
        m_Context = nullptr;
        m_Window = nullptr;
    }

    SDL_Window* m_Window = nullptr;
    SDL_GLContext m_Context = nullptr;
    GLuint m_Program = 0, m_VertexArray = 0, m_Ring = 0, m_Indices = 0, m_Texture = 0;
    unsigned m_Offset = 0;
    GLint m_First = 0;
    GLsync m_Fence = nullptr;
};

// Whether both sides draw the same frame of 1,000 sprites of 64 px, each
// on its own window, one after the other; asked once.
bool SidesAgree()
{
    static const bool agree = []
    {
        const std::vector<Sprite> sprites = Sprites(1000, 64);
        Pixels engine, plain;
        {
            RendererScene scene;
            if (scene.Open())
                engine = scene.Frame(sprites, 64);
        }
        {
            PlainGL loop;
            if (loop.Open())
                plain = loop.Frame(sprites, 64);
        }
        return !engine.empty() && engine == plain;
    }();
    return agree;
}

// Both sides open at once, each on its own window and context, which is
// made current before each of its frames.
class BothSides
{
public:
    bool Open(benchmark::State& state)
    {
        m_Scene.reset(new RendererScene());
        if (!m_Scene->Open())
        {
            bwbench::Fail(state, "no device");
            return false;
        }
        m_EngineWindow = SDL_GL_GetCurrentWindow();
        m_EngineContext = SDL_GL_GetCurrentContext();
        m_Plain.reset(new PlainGL());
        if (!m_Plain->Open())
        {
            bwbench::Fail(state, "no GL context");
            return false;
        }
        m_PlainWindow = SDL_GL_GetCurrentWindow();
        m_PlainContext = SDL_GL_GetCurrentContext();
        return true;
    }
    // The device releases its objects in its own context.
    ~BothSides()
    {
        m_Plain.reset();
        UseEngine();
        m_Scene.reset();
    }

    RendererScene& Scene() { return *m_Scene; }
    PlainGL& Plain() { return *m_Plain; }
    void UseEngine() { SDL_GL_MakeCurrent(m_EngineWindow, m_EngineContext); }
    void UsePlain() { SDL_GL_MakeCurrent(m_PlainWindow, m_PlainContext); }

private:
    std::unique_ptr<RendererScene> m_Scene;
    std::unique_ptr<PlainGL> m_Plain;
    SDL_Window* m_EngineWindow = nullptr;
    SDL_Window* m_PlainWindow = nullptr;
    SDL_GLContext m_EngineContext = nullptr, m_PlainContext = nullptr;
};

void Finish(benchmark::State& state, size_t sprites)
{
    if (!g_HeapKept)
        state.SetLabel("heap trimmed");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sprites));
}

// Whole frames of each side, presented, the wait for the frame before
// included.
void RunFrames(benchmark::State& state, bwbench::TimedSide timed)
{
    if (!SidesAgree())
    {
        bwbench::Fail(state, "the two sides draw different frames");
        return;
    }
    const short side = static_cast<short>(state.range(1));
    const std::vector<Sprite> sprites = Sprites(static_cast<int>(state.range(0)), side);
    BothSides both;
    if (!both.Open(state))
        return;
    RendererScene& scene = both.Scene();
    PlainGL& plain = both.Plain();
    const bwbench::Side ours{[&] { both.UseEngine(); },
                             [&]
                             {
                                 scene.Renderer().BeginScene();
                                 scene.Submit(sprites, side);
                                 scene.Renderer().EndScene();
                             },
                             nullptr};
    const bwbench::Side baseline{[&] { both.UsePlain(); },
                                 [&]
                                 {
                                     plain.BeginFrame();
                                     plain.Submit(sprites, side);
                                     plain.EndFrame();
                                 },
                                 nullptr};
    const uint64_t drawsBefore = d3d9seam::DrawCallCount();
    bwbench::RunInTurn(state, timed, ours, baseline);
    Finish(state, sprites.size());
    state.counters["engine_draw_calls_per_frame"] = benchmark::Counter(
        static_cast<double>(d3d9seam::DrawCallCount() - drawsBefore), benchmark::Counter::kAvgIterations);
    state.counters["plain_draw_calls_per_frame"] =
        benchmark::Counter(static_cast<double>((sprites.size() + kBatchQuads - 1) / kBatchQuads));
}

// The submission of each side alone: its scene begun, and its end, present
// and the drawing of its frame, out of the clock.
void RunSubmissions(benchmark::State& state, bwbench::TimedSide timed)
{
    if (!SidesAgree())
    {
        bwbench::Fail(state, "the two sides draw different frames");
        return;
    }
    const std::vector<Sprite> sprites = Sprites(static_cast<int>(state.range(0)), 1);
    BothSides both;
    if (!both.Open(state))
        return;
    RendererScene& scene = both.Scene();
    PlainGL& plain = both.Plain();
    const bwbench::Side ours{[&]
                             {
                                 both.UseEngine();
                                 scene.Renderer().BeginScene();
                             },
                             [&]
                             {
                                 scene.Submit(sprites, 1);
                                 scene.Renderer().GetBatch()->Flush();
                             },
                             [&]
                             {
                                 scene.Renderer().EndScene();
                                 bwbench::WaitUntilDrawn();
                             }};
    const bwbench::Side baseline{[&]
                                 {
                                     both.UsePlain();
                                     plain.BeginFrame();
                                 },
                                 [&] { plain.Submit(sprites, 1); },
                                 [&]
                                 {
                                     plain.EndFrame();
                                     bwbench::WaitUntilDrawn();
                                 }};
    bwbench::RunInTurn(state, timed, ours, baseline);
    Finish(state, sprites.size());
}

void BM_Sprites(benchmark::State& state)
{
    RunFrames(state, bwbench::TimedSide::Ours);
}

void BM_Sprites_baseline(benchmark::State& state)
{
    RunFrames(state, bwbench::TimedSide::Baseline);
}

void BM_SpriteSubmission(benchmark::State& state)
{
    RunSubmissions(state, bwbench::TimedSide::Ours);
}

void BM_SpriteSubmission_baseline(benchmark::State& state)
{
    RunSubmissions(state, bwbench::TimedSide::Baseline);
}

void FrameArguments(benchmark::internal::Benchmark* b)
{
    for (int count : {1000, 10000, 50000})
        b->Args({count, 4});
    for (int count : {1000, 4000})
        b->Args({count, 64});
    b->ArgNames({"sprites", "px"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
} // namespace

BENCHMARK(BM_Sprites)->Apply(FrameArguments);
BENCHMARK(BM_Sprites_baseline)->Apply(FrameArguments);
BENCHMARK(BM_SpriteSubmission)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(10000)
    ->ArgName("sprites")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteSubmission_baseline)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(10000)
    ->ArgName("sprites")
    ->Unit(benchmark::kMicrosecond);
