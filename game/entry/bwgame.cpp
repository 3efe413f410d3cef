// The sample game's program: the application object on the data of the
// current folder, in a window of the settings' size, until it is closed.
#include "anim/clip.h"
#include "anim/clipsloader.h"
#include "core/app/application.h"
#include "core/app/standaloneapplicationwindows.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/timemanager.h"
#include "graphics/fontmanager.h"
#include "graphics/image.h"
#include "graphics/particlesystem.h"
#include "graphics/renderer.h"
#include "graphics/texturedecl.h"
#include "graphics/texturemanager.h"
#include "sound/audiomanager.h"
#include "sound/sounddeclarations.h"

#include <cstdlib>
#include <string>

namespace
{
using bw::core::CApplication;
using bw::core::CSettingsGroup;

// The sound table, and the music loop over everything else.
void StartSounds(bw::core::CAudioManager* audio)
{
    bw::sound::CSoundDeclarations sounds;
    if (!sounds.Load())
        return;
    audio->LoadDeclarations(sounds);
    const int keep = bw::sound::KeepValue;
    audio->Play(bw::sound::SoundId("music_theme"), keep, keep, keep, keep, keep);
}

int ReadSize(const CSettingsGroup& settings, const char* name, int fallback)
{
    int value = std::atoi(settings.GetValue(name).c_str());
    return value > 0 ? value : fallback;
}

// The main window of the sample until the game layer brings its own: the
// sample's title picture in the middle of the design resolution, a line of
// text in the sample font under it, a fountain of sparks below and the
// loading clip above.
class CSampleWindow : public bw::gui::CBaseWindow
{
public:
    CSampleWindow(int width, int height)
        : m_Title(bw::String<char, 88>("title")), m_Font(bw::core::CFontManager::Instance()->GetItem("sans16")),
          m_Sparks(bw::core::CTimeManager::GetInstance()->AttachTimer(nullptr)), m_Width(width), m_Height(height)
    {
        m_Sparks.LoadById(bw::graphics::ParticleId("fountain"));
        m_Loading.Load(bw::misc::anim::ClipId("loading"));
        m_Loading.SetPos(bw::misc::Vector<float>(float(width) / 2, 130));
    }

    void DoUpdate() override
    {
        m_Sparks.Update();
        m_Loading.Update();
    }

    void DoDraw(bw::graphics::CRenderer* renderer) override
    {
        const bw::misc::Vector<int> size = m_Title.GetTextureSize();
        m_Title.Draw(renderer, float(m_Width - size.X) / 2, float(m_Height - size.Y) / 2);
        renderer->RenderString(m_Font, std::wstring(L"Bitmap text in the sample font: AVATAR, Typography, \u00e9t\u00e9"),
                               float(m_Width) / 2, float(m_Height + size.Y) / 2 + 30, 0, 0, 0,
                               bw::graphics::Color(255, 240, 200, 255), bw::graphics::Color(0, 0, 0, 0));
        m_Sparks.Render(renderer);
        m_Loading.Draw(renderer);
    }

private:
    bw::graphics::CImage m_Title;
    const bw::graphics::CFont* m_Font;
    bw::graphics::CParticleSystem m_Sparks;
    bw::misc::anim::CClip m_Loading;
    int m_Width, m_Height;
};
} // namespace

int main()
{
    CApplication* app = new CApplication();
    const CSettingsGroup& settings = app->GetSettings()->GetChild("settings");
    bool pin = settings.GetValue("pin_to_one_processor") == "true";
    bw::core::CStandaloneApplicationWindows platform(false, pin);
    app->SetSystemIntegration(&platform);
    app->LimitFPS(60);
    int width = ReadSize(settings, "width", 1024);
    int height = ReadSize(settings, "height", 768);
    app->GetRenderer()->SetSourceResolution(width, height);
    if (app->Init())
    {
        app->ChangeScreenMode(false, true, width, height);
        bw::graphics::CTexturesBindump::Instance()->Load();
        bw::core::CTextureManager::Instance()->CreateTextureInfo(bw::graphics::CTexturesBindump::Instance());
        app->GetResourceDeclarations()->LoadXml("properties/fonts.xml", bw::Identifier());
        app->GetFontManager()->Load(*app->GetResourceDeclarations(), nullptr);
        bw::graphics::CParticlesBindump::Instance()->Load();
        bw::misc::anim::CClipsLoader::GetInstance()->Load();
        StartSounds(app->GetAudioManager());
        app->SetMainWindow(new CSampleWindow(width, height));
        app->Run();
    }
    app->DoShutdown();
    delete app;
    return 0;
}
