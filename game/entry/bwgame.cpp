// The sample game's program: the application object on the data of the
// current folder, in a window of the settings' size, until it is closed.
#include "core/app/application.h"
#include "core/app/standaloneapplicationwindows.h"
#include "core/settings.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "graphics/texturedecl.h"
#include "graphics/texturemanager.h"

#include <cstdlib>
#include <string>

namespace
{
using bw::core::CApplication;
using bw::core::CSettingsGroup;

int ReadSize(const CSettingsGroup& settings, const char* name, int fallback)
{
    int value = std::atoi(settings.GetValue(name).c_str());
    return value > 0 ? value : fallback;
}

// The main window of the sample until the game layer brings its own: the
// sample's title picture in the middle of the design resolution.
class CSampleWindow : public bw::gui::CBaseWindow
{
public:
    CSampleWindow(int width, int height) : m_Title(bw::String<char, 88>("title")), m_Width(width), m_Height(height) {}

    void Draw(bw::graphics::CRenderer* renderer) override
    {
        const bw::misc::Vector<int> size = m_Title.GetTextureSize();
        m_Title.Draw(renderer, float(m_Width - size.X) / 2, float(m_Height - size.Y) / 2);
    }

private:
    bw::graphics::CImage m_Title;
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
        app->SetMainWindow(new CSampleWindow(width, height));
        app->Run();
    }
    app->DoShutdown();
    delete app;
    return 0;
}
