// Particle effects at 1024x768, each frame stepped by 1/60 s and drawn
// through the renderer (BM_Particles), against plain textured quads at the
// places and sizes of the particles the systems draw, through the renderer
// (BM_Particles_baseline). Both count the quads drawn. The argument is the
// number of systems of 512 particles; one iteration is one frame, presented
// and waited for. The baseline is a lower bound: it steps nothing and draws
// its quads unturned in one colour; the pair is compared on the main
// thread's CPU time.
#include "backends/d3d9/d3d9seam.h"
#include "bench/benchpairs.h"
#include "bench/graphics/benchsupport.h"
#include "core/timemanager.h"
#include "graphics/particlesystem.h"
#include "graphics/renderer.h"
#include "graphics/texturedecl.h"
#include "graphics/texturemanager.h"
#include "tools/samplepictures/picturefile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
using namespace bw::graphics;
using bw::misc::Rect;

BW_BENCH_DRAWS();
BW_BENCH_PAIR(BM_Particles, LowerBound, bwbench::CpuTime, bwbench::NoTarget);

const int kWidth = 1024, kHeight = 768;
const int kDot = 32;
// Particles smaller than this many times their frame are not drawn.
const float kMinDrawnSize = 0.1f;

// A soft 32x32 dot declared as the image "dot" in a data folder of its own,
// and the emitters that use it: continuous, always full at 512 particles.
class Scene
{
public:
    Scene()
        : m_Folder(std::filesystem::temp_directory_path() /
                   ("bw_bench_particles_" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_Folder / "properties");
        std::filesystem::current_path(m_Folder);
        bw::tools::Canvas dot(kDot, kDot, {255, 255, 255, 0});
        dot.FillDisc(kDot / 2.0, kDot / 2.0, kDot / 2.0 - 1, {255, 220, 120, 200});
        bw::tools::WritePng("dot.png", dot);
        std::ofstream("properties/resources.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources><surfaces><surface path=\"dot.png\" "
               "width=\"32\" height=\"32\"/></surfaces><group id=\"g\"><image id=\"dot\" path=\"dot.png\" "
               "cols=\"1\" rows=\"1\"/></group></resources>\n";
        CTexturesBindump::Instance()->Load();
        bw::core::CTextureManager::Instance()->CreateTextureInfo(CTexturesBindump::Instance());

        ParticleDeclaration d;
        d.Id.Assign("bench");
        d.TexId.Assign("dot");
        d.Flags = particleflags::Continuous;
        d.EmiterType = 1;
        d.EmiterWidth = 200;
        d.EmiterHeight = 100;
        d.Spread = 6.28f;
        d.StartSpeedMin = 20;
        d.StartSpeedMax = 120;
        d.GravMin = d.GravMax = 40;
        d.LifeTimeMin = 1500;
        d.LifeTimeMax = 2500;
        d.Emission = 600;
        d.MaxLifeParticles = 512;
        const float spin[5] = {0, 2, 4, 0.5f, 1}, size[5] = {0.6f, 1, 0.4f, 0.3f, 0.2f};
        std::copy(spin, spin + 5, d.Spin);
        std::copy(size, size + 5, d.Size);
        d.MidColor = Color(255, 160, 60, 200);
        d.EndColor = Color(255, 40, 0, 0);
        d.BaseVarColor = Color(0, 0, 0, 0);
        CParticlesBindump::Instance()->Build({d});
    }
    ~Scene()
    {
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(m_Folder);
    }

private:
    std::filesystem::path m_Folder;
};

// Made once: the texture manager keeps pointing into the table it was built from.
void PrepareScene()
{
    static Scene scene;
}

struct Bench
{
    bwbench::HiddenHost host{kWidth, kHeight};
    std::unique_ptr<CRenderer> renderer{new CRenderer()};
    double now = 0;
    bw::core::CTimeManager time{[this] { return now; }};
    std::vector<std::unique_ptr<CParticleSystem>> systems;

    // Systems spread over the window, pre-rolled until they are full.
    bool Open(int count)
    {
        PrepareScene();
        if (!host.OpenRenderer(*renderer))
            return false;
        for (int i = 0; i < count; ++i)
        {
            systems.emplace_back(new CParticleSystem(time.AttachTimer(nullptr)));
            CParticleSystem& system = *systems.back();
            if (!system.LoadById(ParticleId("bench")) || !system.GetTexture())
                return false;
            system.MoveTo(float(150 + (i % 4) * 240), float(150 + (i / 4 % 3) * 230));
            system.Simulate(3000, 16);
        }
        return true;
    }
    void NextFrame()
    {
        now += 1000.0 / 60;
        time.Update();
    }
    template <class Visit> void ForEachDrawn(Visit visit) const
    {
        for (const auto& system : systems)
            for (int i = 0; i < system->GetLifeParticlesCount(); ++i)
                if (system->GetParticle(i).Size >= kMinDrawnSize)
                    visit(system->GetParticle(i));
    }
    int64_t DrawnParticles() const
    {
        int64_t drawn = 0;
        ForEachDrawn([&drawn](const Particle&) { ++drawn; });
        return drawn;
    }
};

void Report(benchmark::State& state, int64_t quads, uint64_t drawsBefore)
{
    state.SetItemsProcessed(state.iterations() * quads);
    state.counters["quads_per_frame"] = benchmark::Counter(double(quads));
    state.counters["draw_calls_per_frame"] = benchmark::Counter(
        double(d3d9seam::DrawCallCount() - drawsBefore), benchmark::Counter::kAvgIterations);
}

void BM_Particles(benchmark::State& state)
{
    Bench bench;
    if (!bench.Open(int(state.range(0))))
    {
        bwbench::Fail(state, "no device or texture");
        return;
    }
    const uint64_t drawsBefore = d3d9seam::DrawCallCount();
    int64_t drawn = 0;
    for (auto _ : state)
    {
        bench.NextFrame();
        bench.renderer->BeginScene();
        for (auto& system : bench.systems)
        {
            system->Update();
            system->Render(bench.renderer.get());
        }
        bench.renderer->EndScene();
        drawn += bench.DrawnParticles();
    }
    Report(state, state.iterations() ? drawn / int64_t(state.iterations()) : 0, drawsBefore);
}

void BM_Particles_baseline(benchmark::State& state)
{
    Bench bench;
    if (!bench.Open(int(state.range(0))))
    {
        bwbench::Fail(state, "no device or texture");
        return;
    }
    // Where the drawn particles are after their pre-roll, at their sizes, as
    // still quads.
    std::vector<Rect<float>> quads;
    bench.ForEachDrawn(
        [&quads](const Particle& p)
        {
            const float side = kDot * p.Size;
            quads.push_back(Rect<float>(p.X - side / 2, p.Y - side / 2, side, side));
        });
    const CTexture* texture = bench.systems[0]->GetTexture();
    const Color white(255, 255, 255, 255);
    const uint64_t drawsBefore = d3d9seam::DrawCallCount();
    for (auto _ : state)
    {
        bench.NextFrame();
        bench.renderer->BeginScene();
        for (const Rect<float>& quad : quads)
            bench.renderer->RenderTexture(texture, quad, 0u, white);
        bench.renderer->EndScene();
    }
    Report(state, int64_t(quads.size()), drawsBefore);
}
} // namespace

BENCHMARK(BM_Particles)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Particles_baseline)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
