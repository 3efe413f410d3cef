// The sample game played headless at 60 frames a second, as its program runs
// it: frames of its main menu and of its level, each a tick and a draw, paced
// 1/60 s apart on the wall clock while the game's clock moves on 16 ms a
// frame. Reported per frame: the main thread's CPU time (cpu), the software
// rasteriser's threads' CPU time (raster_cpu_ms, read from /proc/self/task),
// and, from one frame the device counts after the timed ones, the pixels
// filled in screens of 1024 x 768 (fill_screens: draws, clears and the copy
// to the window) and the draws (draws).
//
// Every repetition reaches its own screen, whatever ran before it: a menu
// repetition starts the game afresh in a fresh copy of the sample's folder,
// a level repetition clicks "Play" in the menu or goes on in the level. A
// repetition that does not reach its screen fails the run.
//
// BM_SampleLevelFrame_baseline, a lower bound: the pictures of one of the
// level's frames (as the batch recorded them), each drawn once straight
// through the device, the cheapest way that shows its pixels: no clear under a
// picture that covers the screen unblended, point sampling where its texels
// meet pixels one to one, the texel alone where its colour is white; nothing
// updated, no GUI, no quest. The pair is compared on raster_cpu_ms.
#include "app/standaloneapplicationwindows.h"
#include "backends/d3d9/d3d9seam.h"
#include "bench/benchpairs.h"
#include "core/timemanager.h"
#include "game/app.h"
#include "game/entry.h"
#include "game/gameclock.h"
#include "game/loadwindow.h"
#include "graphics/fillshape.h"
#include "graphics/renderbatch.h"
#include "graphics/renderdevice.h"
#include "graphics/renderer.h"
#include "graphics/rendersnapshot.h"
#include "graphics/surface.h"
#include "platform/system/quitrequest.h"
#include "platform/win32/winmessages.h"
#include "script/lua.h"
#include "tests/game/samplespots.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using bw::graphics::RenderVertex;

BW_BENCH_DRAWS();
BW_BENCH_PAIR(BM_SampleLevelFrame, LowerBound, "raster_cpu_ms", 1.5);

const int kFrameMs = 16;
const auto kFramePeriod = std::chrono::microseconds(16667);
const int kFrames = 120;
const double kScreen = 1024.0 * 768.0;

// The CPU time, in ms, of this process's threads whose name starts with
// prefix: the time each has run, in nanoseconds, from /proc/self/task/*/schedstat
// (the ticks of .../stat are too coarse for a frame).
double ThreadsCpuMs(const char* prefix)
{
    double total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    while (dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::string name;
        std::getline(std::ifstream(task + "/comm"), name);
        unsigned long long ran = 0;
        if (name.compare(0, std::strlen(prefix), prefix) == 0 && (std::ifstream(task + "/schedstat") >> ran))
            total += static_cast<double>(ran) / 1e6;
    }
    closedir(tasks);
    return total;
}

// The sample's folder copied, with per-user and run-time folders of its own,
// the current folder while the game runs.
class SampleFolder
{
public:
    SampleFolder()
        : m_Previous(fs::current_path()),
          m_Root(fs::temp_directory_path() /
                 ("bw_sampleframes_" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
    {
        fs::create_directories(m_Root / "run");
        fs::create_directories(m_Root / "snapshots");
        fs::permissions(m_Root / "run", fs::perms::owner_all);
        fs::copy(BW_SAMPLE_DIR, m_Root / "game", fs::copy_options::recursive);
        setenv("XDG_DATA_HOME", (m_Root / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_Root / "run").c_str(), 1);
        fs::current_path(m_Root / "game");
    }
    ~SampleFolder()
    {
        fs::current_path(m_Previous);
        std::error_code ignored;
        fs::remove_all(m_Root, ignored);
    }
    std::string Snapshots() const { return (m_Root / "snapshots").string(); }

private:
    fs::path m_Previous, m_Root;
};

enum class Phase
{
    Menu,
    Level
};

// The game on a clock of its own, brought to the menu and then to the level.
class SampleGame
{
public:
    // A fresh game in a fresh folder, at its menu; false when the menu did
    // not come.
    bool Start()
    {
        Finish();
        m_Folder.reset(new SampleFolder());
        m_Time = 0;
        game::SetTimeSource([this] { return m_Time; });
        bw::core::CTimeManager::GetInstance()->SetClock([this] { return double(m_Time); });
        m_App = new game::CApp();
        m_App->SetCommandLine({"bwgame"});
        if (!m_App->Init())
            return false;
        m_App->LimitFPS(0);
        m_Loading = game::OpenLoadingWindow(*m_App);
        // The logos skipped, the story run out, the menu grown in.
        Frame();
        Click(100, 100);
        Click(100, 100);
        FramesFor(3300);
        m_Phase = Phase::Menu;
        return m_Loading->IsGameStarted();
    }

    void Finish()
    {
        if (m_App)
        {
            m_Loading.reset();
            m_App->DoShutdown();
            delete m_App;
            m_App = nullptr;
            game::SetTimeSource(nullptr);
            bw::core::CTimeManager::GetInstance()->SetClock(nullptr);
        }
        m_Folder.reset();
    }

    // The main menu's "Play" opens the level; its effects run their course.
    // False when no level started.
    bool OpenLevel()
    {
        Click(bwtest::kMenuPlay.x, bwtest::kMenuPlay.y);
        FramesFor(600);
        m_Phase = Phase::Level;
        bw::lua::CLua* main = bw::lua::CLua::GetLua("main");
        return main && main->Run("assert(current_level ~= nil and level_result == nil)");
    }

    // The game at the phase, from wherever it is; false when it did not get
    // there.
    bool Reach(Phase phase)
    {
        if (!m_App || (phase == Phase::Menu && m_Phase != Phase::Menu))
        {
            if (!Start())
                return false;
        }
        return phase == m_Phase || OpenLevel();
    }

    // One tick and draw, the game's clock a frame on.
    void Frame()
    {
        m_Time += kFrameMs;
        m_App->Tick();
        m_App->Render();
    }

    bw::graphics::CRenderer* Renderer() const { return m_App->GetRenderer(); }
    const SampleFolder& Folder() const { return *m_Folder; }

private:
    void FramesFor(int ms)
    {
        for (int t = 0; t < ms; t += kFrameMs)
            Frame();
    }
    void Send(unsigned message, uintptr_t wparam, intptr_t lparam)
    {
        auto* platform = static_cast<bw::core::CStandaloneApplicationWindows*>(m_App->GetSystemIntegration());
        platform->WindowProc(platform->GetMainWindowHandle(), message, wparam, lparam);
    }
    void Click(int x, int y)
    {
        Send(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Send(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Frame();
    }

    std::unique_ptr<SampleFolder> m_Folder;
    game::CApp* m_App = nullptr;
    boost::intrusive_ptr<game::CLoadWindow> m_Loading;
    int m_Time = 0;
    Phase m_Phase = Phase::Menu;
};

SampleGame g_Game;

// A quit request (SIGTERM, SIGINT) ends the run at the next frame.
bool QuitAsked(benchmark::State& state)
{
    if (!bw::platform::IsQuitPending())
        return false;
    state.SkipWithError("a quit request stopped the run");
    return true;
}

// Frames paced at 60 a second, the rasteriser's CPU time reported per frame;
// then one more frame, its fill counted.
template <class DrawFrame> void PacedFrames(benchmark::State& state, DrawFrame drawFrame)
{
    const double rasterBefore = ThreadsCpuMs("llvmpipe");
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        if (QuitAsked(state))
            return;
        drawFrame();
        next += kFramePeriod;
        std::this_thread::sleep_until(next);
    }
    state.counters["raster_cpu_ms"] =
        benchmark::Counter(ThreadsCpuMs("llvmpipe") - rasterBefore, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
    d3d9seam::CountFill(true);
    drawFrame();
    const d3d9seam::FrameFill fill = d3d9seam::LastFrameFill();
    d3d9seam::CountFill(false);
    const double pixels = static_cast<double>(fill.DrawnToBackBuffer() + fill.DrawnToTextures() +
                                              fill.cleared + fill.presented);
    state.counters["fill_screens"] = pixels / kScreen;
    state.counters["draws"] = static_cast<double>(fill.draws.size());
}

void RunFrames(benchmark::State& state, Phase phase)
{
    if (QuitAsked(state))
        return;
    if (!g_Game.Reach(phase))
    {
        bwbench::Fail(state, phase == Phase::Menu ? "the sample did not reach its menu"
                                                  : "the sample's level did not start");
        return;
    }
    PacedFrames(state, [] { g_Game.Frame(); });
}

void BM_SampleMenuFrame(benchmark::State& state)
{
    RunFrames(state, Phase::Menu);
}

void BM_SampleLevelFrame(benchmark::State& state)
{
    RunFrames(state, Phase::Level);
}

// ---- the level's pictures, each drawn once

// Quads (or lone triangles) of one texture and blend mode, drawn in one go.
struct Picture
{
    IDirect3DTexture9* texture; // null: untextured
    uint32_t blend;
    bool pointSampled, texelAlone;
    std::vector<RenderVertex> vertices;
};

struct Pictures
{
    std::vector<Picture> draws;
    bool covered = false; // an unblended picture covers the screen: no clear
};

// The triangle lists of a recorded frame, every quad once: a quad drawn again
// with the same texture and blend mode, at the same place, is left out.
Pictures PicturesOf(const bw::graphics::CRenderSnapshot& frame)
{
    Pictures pictures;
    std::set<std::string> seen;
    const bw::graphics::CRenderDevice& device = bw::graphics::CRenderDevice::Instance();
    for (const bw::graphics::CRenderSnapshot::Primitive& primitive : frame.GetPrimitives())
    {
        if (primitive.type != 4)
            continue;
        IDirect3DTexture9* texture = primitive.surface ? primitive.surface->GetD3DTexture() : nullptr;
        D3DSURFACE_DESC desc = {};
        if (texture)
            texture->GetLevelDesc(0, &desc);
        const unsigned step = primitive.vertices.size() % 6 == 0 ? 6 : 3;
        for (size_t at = 0; at + step <= primitive.vertices.size(); at += step)
        {
            const RenderVertex* v = &primitive.vertices[at];
            std::string key(reinterpret_cast<const char*>(&texture), sizeof texture);
            key.append(reinterpret_cast<const char*>(&primitive.blend), sizeof primitive.blend);
            key.append(reinterpret_cast<const char*>(v), step * sizeof(RenderVertex));
            if (!seen.insert(key).second)
                continue;
            const bool point = texture && bw::graphics::MapsOneToOne(v, step, static_cast<float>(desc.Width),
                                                                     static_cast<float>(desc.Height));
            const bool alone = texture && bw::graphics::IsOpaqueWhite(v, step);
            if (step == 6 && primitive.blend == bw::graphics::BlendNone &&
                bw::graphics::CoversTarget(v, static_cast<float>(device.m_BackBufferWidth),
                                           static_cast<float>(device.m_BackBufferHeight)))
                pictures.covered = true;
            if (pictures.draws.empty() || pictures.draws.back().texture != texture ||
                pictures.draws.back().blend != primitive.blend ||
                pictures.draws.back().pointSampled != point || pictures.draws.back().texelAlone != alone)
                pictures.draws.push_back(Picture{texture, primitive.blend, point, alone, {}});
            pictures.draws.back().vertices.insert(pictures.draws.back().vertices.end(), v, v + step);
        }
    }
    return pictures;
}

// One frame of the pictures straight through the device, waited for as the
// engine waits.
void DrawPictures(const Pictures& pictures)
{
    IDirect3DDevice9* device = bw::graphics::CRenderDevice::Instance().m_Device;
    device->BeginScene();
    if (!pictures.covered)
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0.0f, 0);
    device->SetPixelShader(nullptr);
    for (const Picture& picture : pictures.draws)
    {
        D3DBLEND source, dest;
        if (bw::graphics::CRenderBatch::GetBlendFactors(picture.blend, &source, &dest))
        {
            device->SetRenderState(D3DRS_SRCBLEND, source);
            device->SetRenderState(D3DRS_DESTBLEND, dest);
        }
        device->SetTexture(0, picture.texture);
        const DWORD op = picture.texelAlone ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE;
        device->SetTextureStageState(0, D3DTSS_COLOROP, op);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, op);
        const DWORD filter = picture.pointSampled ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(picture.vertices.size() / 3),
                                picture.vertices.data(), sizeof(RenderVertex));
    }
    device->SetTexture(0, nullptr);
    device->EndScene();
    IDirect3DQuery9* query = nullptr;
    if (SUCCEEDED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query)))
        query->Issue(D3DISSUE_END);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    char done = 0;
    while (query && query->GetData(&done, 1, D3DGETDATA_FLUSH) == S_FALSE)
        std::this_thread::yield();
    if (query)
        query->Release();
}

void BM_SampleLevelFrame_baseline(benchmark::State& state)
{
    if (!g_Game.Reach(Phase::Level))
    {
        bwbench::Fail(state, "the sample's level did not start");
        return;
    }
    bw::graphics::CRenderBatch* batch = g_Game.Renderer()->GetBatch();
    batch->ArmSnapshot(g_Game.Folder().Snapshots());
    g_Game.Frame();
    const Pictures pictures = PicturesOf(*batch->GetLastSnapshot());
    if (pictures.draws.empty())
    {
        bwbench::Fail(state, "the level's frame drew no pictures");
        return;
    }
    PacedFrames(state, [&pictures] { DrawPictures(pictures); });
}
} // namespace

BENCHMARK(BM_SampleMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames)->UseRealTime();
BENCHMARK(BM_SampleLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames)->UseRealTime();
BENCHMARK(BM_SampleLevelFrame_baseline)->Unit(benchmark::kMillisecond)->Iterations(kFrames)->UseRealTime();

// The game is shut down after the last benchmark, before the process's
// singletons go.
int main(int argc, char** argv)
{
    // Before SDL starts, which would take the signals for its own queue.
    bw::platform::InstallQuitSignals();
    const int code = bwbench::Main(argc, argv, [] { g_Game.Finish(); });
    return bw::platform::IsQuitPending() ? 1 : code;
}
