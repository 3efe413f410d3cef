// The sample game's program: the application object on the data of the
// current folder, in a window of the settings' size, until it is closed.
#include "core/app/application.h"
#include "core/app/standaloneapplicationwindows.h"
#include "core/settings.h"
#include "graphics/renderer.h"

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

// The main window of the sample until the game layer brings its own.
class CSampleWindow : public bw::gui::CBaseWindow
{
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
        app->SetMainWindow(new CSampleWindow());
        app->Run();
    }
    app->DoShutdown();
    delete app;
    return 0;
}
