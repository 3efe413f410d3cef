// One frame of the sample game's scene, as its program draws it (the title
// picture, a line of text, the spark fountain and the loading clip), through
// the whole application: update, draw, present. Frames are paced at 60 a
// second as the game runs; the figure that matters is the main thread's CPU
// time per frame (cpu), the wall time per frame includes the pacing. One run
// only: the application starts once a process.
#include "anim/clip.h"
#include "anim/clipsloader.h"
#include "app/application.h"
#include "app/standaloneapplicationwindows.h"
#include "bench/benchpairs.h"
#include "core/resources.h"
#include "core/timemanager.h"
#include "graphics/fontmanager.h"
#include "graphics/image.h"
#include "graphics/particlesystem.h"
#include "graphics/renderer.h"
#include "graphics/texturedecl.h"
#include "graphics/texturemanager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace
{
BW_BENCH_DRAWS();

namespace fs = std::filesystem;
using bw::core::CApplication;

const int kWidth = 1024, kHeight = 768;

class CSampleScene : public bw::gui::CBaseWindow
{
public:
    // Each update ends the platform's loop after the frame it is part of.
    explicit CSampleScene(bw::core::CStandaloneApplicationWindows* platform)
        : m_Platform(platform), m_Title(bw::String<char, 88>("title")),
          m_Font(bw::core::CFontManager::Instance()->GetItem("sans16")),
          m_Sparks(bw::core::CTimeManager::GetInstance()->AttachTimer(nullptr))
    {
        m_Sparks.LoadById(bw::graphics::ParticleId("fountain"));
        m_Loading.Load(bw::misc::anim::ClipId("loading"));
        m_Loading.SetPos(bw::misc::Vector<float>(float(kWidth) / 2, 130));
    }

    void DoUpdate() override
    {
        m_Platform->EndModalLoop();
        m_Sparks.Update();
        m_Loading.Update();
    }

    void DoDraw(bw::graphics::CRenderer* renderer) override
    {
        const bw::misc::Vector<int> size = m_Title.GetTextureSize();
        m_Title.Draw(renderer, float(kWidth - size.X) / 2, float(kHeight - size.Y) / 2);
        renderer->RenderString(
            m_Font, std::wstring(L"Bitmap text in the sample font: AVATAR, Typography, \u00e9t\u00e9"),
            float(kWidth) / 2, float(kHeight + size.Y) / 2 + 30, 0, 0, 0,
            bw::graphics::Color(255, 240, 200, 255), bw::graphics::Color(0, 0, 0, 0));
        m_Sparks.Render(renderer);
        m_Loading.Draw(renderer);
    }

private:
    bw::core::CStandaloneApplicationWindows* m_Platform;
    bw::graphics::CImage m_Title;
    const bw::graphics::CFont* m_Font;
    bw::graphics::CParticleSystem m_Sparks;
    bw::misc::anim::CClip m_Loading;
};

// A copy of the sample's data made the current folder: the game writes its
// caches next to its data.
class SampleCopy
{
public:
    SampleCopy()
        : m_Previous(fs::current_path()),
          m_Folder(
              fs::temp_directory_path() /
              ("bw_sample_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
    {
        fs::copy(BW_SAMPLE_DIR, m_Folder, fs::copy_options::recursive);
        fs::current_path(m_Folder);
    }
    ~SampleCopy()
    {
        fs::current_path(m_Previous);
        std::error_code ignored;
        fs::remove_all(m_Folder, ignored);
    }

private:
    fs::path m_Previous, m_Folder;
};

void BM_SampleSceneFrame(benchmark::State& state)
{
    SampleCopy copy;
    CApplication* app = new CApplication();
    bw::core::CStandaloneApplicationWindows platform(false, false);
    app->SetSystemIntegration(&platform);
    app->GetRenderer()->SetSourceResolution(kWidth, kHeight);
    if (!app->Init())
    {
        bwbench::Fail(state, "the application did not start");
        app->DoShutdown();
        delete app;
        return;
    }
    app->ChangeScreenMode(false, true, kWidth, kHeight);
    bw::graphics::CTexturesBindump::Instance()->Load();
    bw::core::CTextureManager::Instance()->CreateTextureInfo(bw::graphics::CTexturesBindump::Instance());
    app->GetResourceDeclarations()->LoadXml("properties/fonts.xml", bw::Identifier());
    app->GetFontManager()->Load(*app->GetResourceDeclarations(), nullptr);
    bw::graphics::CParticlesBindump::Instance()->Load();
    bw::misc::anim::CClipsLoader::GetInstance()->Load();
    app->SetMainWindow(new CSampleScene(&platform));
    const auto period = std::chrono::microseconds(16667);
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        app->Run(); // messages, update, draw, present: one frame
        next += period;
        std::this_thread::sleep_until(next);
    }
    app->DoShutdown();
    delete app;
}
} // namespace

BENCHMARK(BM_SampleSceneFrame)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
