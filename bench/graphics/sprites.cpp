// Textured, alpha-blended 64x64 sprites from one texture page at 1024x768:
// through the renderer (BM_Sprites), and as a plain GL loop that draws the
// same quads from one buffer per frame (BM_Sprites_baseline), the limit of
// the device underneath. One iteration is one frame, presented and waited for.
#include "bench/graphics/benchsupport.h"
#include "graphics/renderbatch.h"
#include "graphics/renderdevice.h"
#include "graphics/renderer.h"
#include "graphics/renderstatestack.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texturemanager.h"
#include "platform/d3d9/d3d9seam.h"
#include "platform/d3d9/glapi.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace bw::graphics;
using bw::misc::Rect;

const int kWidth = 1024, kHeight = 768;
const int kPage = 256, kSprite = 64;

// A sprite: where it goes and which 64x64 cell of the page it shows.
struct Sprite
{
    float x, y;
    short cellX, cellY;
};

std::vector<Sprite> Sprites(int count)
{
    std::vector<Sprite> sprites;
    bwbench::SeededDraws draws;
    for (int i = 0; i < count; ++i)
        sprites.push_back(Sprite{static_cast<float>(draws.Next(kWidth - kSprite)),
                                 static_cast<float>(draws.Next(kHeight - kSprite)),
                                 static_cast<short>(draws.Next(4) * kSprite),
                                 static_cast<short>(draws.Next(4) * kSprite)});
    return sprites;
}

// Cells of their own colours, with a soft alpha edge so that blending works.
std::vector<uint32_t> PagePixels()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kPage) * kPage);
    for (int y = 0; y < kPage; ++y)
        for (int x = 0; x < kPage; ++x)
        {
            const int cx = x % kSprite - kSprite / 2, cy = y % kSprite - kSprite / 2;
            const uint32_t alpha = cx * cx + cy * cy < 900 ? 0xFF : 0x60;
            const uint32_t cell = static_cast<uint32_t>((y / kSprite) * 4 + x / kSprite);
            pixels[static_cast<size_t>(y) * kPage + x] =
                alpha << 24 | (cell * 15) << 16 | (255 - cell * 12) << 8 | 0x80;
        }
    return pixels;
}

void BM_Sprites(benchmark::State& state)
{
    const std::vector<Sprite> sprites = Sprites(static_cast<int>(state.range(0)));
    bwbench::HiddenHost host{kWidth, kHeight};
    std::unique_ptr<CRenderer> renderer(new CRenderer());
    if (!host.OpenRenderer(*renderer))
    {
        state.SkipWithError("no device");
        return;
    }
    CSurface* page = bw::core::CTextureManager::Instance()->CreateSurface(kPage, kPage);
    const std::vector<uint32_t> pixels = PagePixels();
    page->UploadPixels(pixels.data());
    std::unique_ptr<CTexture> texture(new CTexture(page, 0, 0));
    const Color white(255, 255, 255, 255);
    const uint64_t drawsBefore = d3d9seam::DrawCallCount();
    for (auto _ : state)
    {
        renderer->BeginScene();
        for (const Sprite& s : sprites)
            renderer->RenderTexture(texture.get(), s.x, s.y, Rect<short>(s.cellX, s.cellY, kSprite, kSprite),
                                    white);
        renderer->EndScene();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sprites.size()));
    state.counters["draw_calls_per_frame"] = benchmark::Counter(
        static_cast<double>(d3d9seam::DrawCallCount() - drawsBefore), benchmark::Counter::kAvgIterations);
    texture.reset();
    renderer.reset();
    bw::core::CTextureManager::Instance()->PurgeUnusedSurfaces();
}

// The plain loop: the same vertices the renderer makes, built once, uploaded
// and drawn with one call per frame into the window, then presented.
struct PlainGL
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint program = 0, vertexArray = 0, buffer = 0, texture = 0;

    bool Open()
    {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context || !LoadGLApi())
            return false;
        SDL_GL_SetSwapInterval(0);
        return BuildProgram();
    }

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
        program = gl.CreateProgram();
        gl.AttachShader(program, Stage(GL_VERTEX_SHADER, vertex));
        gl.AttachShader(program, Stage(GL_FRAGMENT_SHADER, fragment));
        gl.LinkProgram(program);
        GLint linked = 0;
        gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        return linked == GL_TRUE;
    }

    void Prepare(const std::vector<uint32_t>& pixels)
    {
        gl.UseProgram(program);
        gl.GenVertexArrays(1, &vertexArray);
        gl.BindVertexArray(vertexArray);
        gl.GenBuffers(1, &buffer);
        gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, reinterpret_cast<void*>(16));
        gl.EnableVertexAttribArray(2);
        gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
        gl.GenTextures(1, &texture);
        gl.BindTexture(GL_TEXTURE_2D, texture);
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

    void Close()
    {
        if (context)
        {
            gl.DeleteTextures(1, &texture);
            gl.DeleteBuffers(1, &buffer);
            gl.DeleteVertexArrays(1, &vertexArray);
            gl.DeleteProgram(program);
            SDL_GL_DeleteContext(context);
        }
        if (window)
            SDL_DestroyWindow(window);
    }
};

std::vector<RenderVertex> SpriteVertices(const std::vector<Sprite>& sprites)
{
    std::vector<RenderVertex> vertices;
    const float cell = static_cast<float>(kSprite) / kPage;
    for (const Sprite& s : sprites)
    {
        const float l = s.x - 0.5f, t = s.y - 0.5f, r = l + kSprite, b = t + kSprite;
        const float u1 = s.cellX / static_cast<float>(kPage), v1 = s.cellY / static_cast<float>(kPage);
        const float u2 = u1 + cell, v2 = v1 + cell;
        vertices.insert(vertices.end(), {{l, t, 0, 1, 0xFFFFFFFF, 0, u1, v1},
                                         {r, t, 0, 1, 0xFFFFFFFF, 0, u2, v1},
                                         {l, b, 0, 1, 0xFFFFFFFF, 0, u1, v2},
                                         {l, b, 0, 1, 0xFFFFFFFF, 0, u1, v2},
                                         {r, t, 0, 1, 0xFFFFFFFF, 0, u2, v1},
                                         {r, b, 0, 1, 0xFFFFFFFF, 0, u2, v2}});
    }
    return vertices;
}

void BM_Sprites_baseline(benchmark::State& state)
{
    const std::vector<Sprite> sprites = Sprites(static_cast<int>(state.range(0)));
    const std::vector<RenderVertex> vertices = SpriteVertices(sprites);
    PlainGL plain;
    if (!plain.Open())
    {
        plain.Close();
        state.SkipWithError("no GL context");
        return;
    }
    plain.Prepare(PagePixels());
    for (auto _ : state)
    {
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(RenderVertex)),
                      vertices.data(), GL_STREAM_DRAW);
        gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        GLsync fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        SDL_GL_SwapWindow(plain.window);
        // Waited for as the device does: polling, yielding in between.
        while (gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0) == GL_TIMEOUT_EXPIRED)
            std::this_thread::yield();
        gl.DeleteSync(fence);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sprites.size()));
    state.counters["draw_calls_per_frame"] = benchmark::Counter(1.0);
    plain.Close();
}
} // namespace

BENCHMARK(BM_Sprites)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sprites_baseline)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
