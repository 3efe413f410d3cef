/*
 * Runs the start of the game in three stages, driven by DoUpdate: the logos, the loading clips and
 * the game itself. CBranch covers the window and shows its logos one after another; once it
 * reports that it is finished, CLoadWindow starts the application's loading and plays its clips.
 * The game starts when the application is running and the story clip's length has passed, at once
 * in replay mode, or earlier on a click after the progress clip has faded. Both classes measure
 * time with GetGameTime.
 */
#include "game/loadwindow.h"

#include "anim/clipobject.h"
#include "app/application.h"
#include "core/log.h"
#include "core/settings.h"
#include "game/app.h"
#include "game/constants.h"
#include "game/gameclock.h"
#include "game/profiles.h"
#include "graphics/imagedecoder.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/surfacepool.h"
#include "graphics/texture.h"
#include "graphics/texturemanager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace game
{
namespace
{
using bw::core::CSettingsGroup;

const char* const kLogoFiles[] = {"branch/logo1.jpg", "branch/logo2.jpg", "branch/logo3.jpg",
                                  "branch/logo4.jpg", "branch/logo5.jpg"};

void Log(const char* text)
{
    // The text goes through "%s", so a percent sign in it is not read as a directive.
    bw::diag::CLog::GetInstance()->Write("game", bw::diag::LogInfo, "%s", text);
}

Color White(int alpha)
{
    return Color(255, 255, 255, alpha);
}

// The "logos_save_proportions" default option, or the flag as it is.
bool LogoProportions(bool current)
{
    const std::string* value =
        OptionValue(GetConstantsSettings().GetChild("default_options"), "logos_save_proportions");
    // Only the exact text "true" turns the option on; a missing option keeps the current flag.
    return value ? *value == "true" : current;
}

} // namespace

// A logo owns the surface made for it, and gives it back with its texture.
struct CBranch::Logo
{
    explicit Logo(bw::graphics::CSurface* made) : surface(made) {}
    ~Logo()
    {
        // The order matters: the image refers to the texture and the texture to the surface, so
        // each is let go before the thing it uses.
        image = bw::graphics::CImage();
        texture.reset();
        bw::core::CTextureManager::Instance()->DestroySurface(surface);
    }
    Logo(const Logo&) = delete;
    Logo& operator=(const Logo&) = delete;

    int display = DisplayTime;
    int fade = FadeTime;
    bw::graphics::CSurface* surface;
    std::unique_ptr<bw::graphics::CTexture> texture;
    bw::graphics::CImage image;
};

CBranch::CBranch()
    : CWidget(bw::Identifier("branch"), 0, BroadcastOnMouseDown),
      m_Logo(new bw::gui::CImageWidget(bw::graphics::CImage(), bw::Identifier("logo"), 0, 0)), m_LogoStart(0),
      m_FirstLogo(true), m_Finished(false), m_SavedKeepProportions(false)
{
    m_Logo->AddFlags(FlagHidden);
    AddWidget(m_Logo);
    for (const char* path : kLogoFiles)
        AddLogo(path);
    bw::graphics::CRenderer* renderer = bw::core::g_Application->GetRenderer();
    // The renderer's flag is changed for the logos only; the saved value is put back by Finish.
    m_SavedKeepProportions = renderer->GetKeepProportions();
    renderer->SetKeepProportions(LogoProportions(m_SavedKeepProportions));
    ShowNextLogo();
}

CBranch::~CBranch() = default;

// A logo whose size cannot be read, under 3 pixels a side, or without a
// surface is left out.
void CBranch::AddLogo(const char* path)
{
    int width = 0, height = 0;
    if (!bw::misc::imagelib::GetImageSize(path, &width, &height) || width < 3 || height < 3)
        return;
    bw::graphics::CSurface* surface =
        bw::core::CTextureManager::Instance()->CreateSurface(unsigned(width), unsigned(height));
    if (!surface)
        return;
    // Given back when the logo is left out.
    std::unique_ptr<Logo> logo(new Logo(surface));
    // A picture that cannot be decoded, or decodes to another size, is told
    // by the picture's own report, once for the file.
    bw::misc::imagelib::CImageBuffer pixels;
    if (!bw::misc::imagelib::LoadImage(path, &pixels) ||
        !bw::graphics::PictureFitsSurface(path, unsigned(pixels.m_Width), unsigned(pixels.m_Height),
                                          *surface) ||
        !surface->UploadPixels(pixels.m_Pixels))
        return;
    // The texture takes the picture's own size, and the image points into the texture, so both are
    // kept together in the logo.
    logo->texture.reset(new bw::graphics::CTexture(surface, width, height));
    logo->image = bw::graphics::CImage(logo->texture.get());
    m_Logos.push_back(std::move(logo));
}

void CBranch::ShowNextLogo()
{
    // Hidden first, so that the widget stays hidden when no usable logo is left; logos that cannot
    // be shown are removed on the way to the next one.
    m_Logo->AddFlags(FlagHidden);
    while (!m_Logos.empty())
    {
        const bw::graphics::CImage& image = m_Logos.front()->image;
        const bw::misc::Vector<int> size = image.GetTextureSize();
        if (image.GetTexture() && size.X >= 3)
        {
            const bw::misc::Vector<int> design =
                bw::core::g_Application->GetRenderer()->GetSourceResolution();
            m_Logo->SetImage(image);
            m_Logo->SetSize(float(size.X), float(size.Y));
            m_Logo->SetOffset((design.X - size.X) * 0.5f, (design.Y - size.Y) * 0.5f);
            // The first logo appears at full strength; later ones start transparent and are faded
            // in by DoUpdate.
            m_Logo->SetColor(White(m_FirstLogo ? 255 : 0));
            m_Logo->RemFlags(FlagHidden);
            m_LogoStart = static_cast<float>(GetGameTime());
            return;
        }
        m_Logos.erase(m_Logos.begin());
    }
}

// The logo widget lets go of the texture before the logo frees it.
void CBranch::DropLogo()
{
    m_FirstLogo = false;
    m_Logo->SetImage(bw::graphics::CImage());
    // The list must not be empty here; both callers check that first.
    m_Logos.erase(m_Logos.begin());
    ShowNextLogo();
}

void CBranch::Finish()
{
    m_Logo->AddFlags(FlagHidden);
    m_Finished = true;
    bw::core::g_Application->GetRenderer()->SetKeepProportions(m_SavedKeepProportions);
    Log("logos over");
}

void CBranch::DoUpdate()
{
    if (m_Finished)
        return;
    // Reached when the last logo has been dropped, or on the first update when no logo could be
    // loaded.
    if (m_Logos.empty())
    {
        Finish();
        return;
    }
    const float t = static_cast<float>(GetGameTime()) - m_LogoStart;
    const Logo& logo = *m_Logos.front();
    const float display = static_cast<float>(logo.display), fade = static_cast<float>(logo.fade);
    if (t >= display)
    {
        DropLogo();
        return;
    }
    // With a display time of 3000 and a fade of 500, a later logo has alpha 127 at t = 250, 255
    // from 500 to 2500, and 127 again at 2750. The first logo skips the fade in but not the fade
    // out.
    int alpha = 255;
    if (t < fade && !m_FirstLogo)
        alpha = std::min(255, static_cast<int>(t * 255 / fade));
    else if (t > display - fade)
        alpha = std::max(0, std::min(255, static_cast<int>(255 - (t - (display - fade)) * 255 / fade)));
    m_Logo->SetColor(White(alpha));
}

// The parent's colour is transparent during the logos: they are drawn in
// white of their own alpha.
void CBranch::DoDraw(bw::graphics::CRenderer* renderer)
{
    if (m_Finished)
        return;
    renderer->SetColor(White(255));
    CWidget::DoDraw(renderer);
}

bool CBranch::OnMouseDown(const bw::misc::Vector<int>& point, MouseButtons button, int modifiers,
                          bool broadcast)
{
    if (CWidget::OnMouseDown(point, button, modifiers, broadcast))
        return true;
    // A press that is not a broadcast is consumed without skipping a logo, and so is a press after
    // the logos are over.
    if (!broadcast || m_Finished)
        return true;
    if (m_Logos.empty())
        Finish();
    else
        DropLogo();
    return true;
}

void CBranch::SetParent(bw::gui::CBaseWidget* parent)
{
    CWidget::SetParent(parent);
    // With no parent there is no size to take over.
    if (!parent)
        return;
    SetOffset(0, 0);
    SetSize(parent->GetSize().X, parent->GetSize().Y);
}

CLoadWindow::CLoadWindow(bool replayMode)
    : m_Branch(new CBranch()), m_GameStarted(false), m_LoadingStarted(false), m_ReplayMode(replayMode),
      m_ProgressClip(nullptr), m_ProgressLength(0), m_StoryLength(0), m_FadeStart(-1), m_ProgressFaded(false),
      m_TimerStart(0)
{
    SetCanDrag(false);
    // The largest layer number there is.
    m_Branch->SetLayer(unsigned(-1));
    AddWidget(m_Branch);
}

CLoadWindow::~CLoadWindow() = default;

// Nothing of the window shows during the logos.
void CLoadWindow::Load(const CSettingsGroup& node, const CSettingsGroup& templates)
{
    CWindow::Load(node, templates);
    // Emptied first, so that loading again does not list clips twice. Only direct children that
    // are clip widgets are collected.
    m_Clips.clear();
    for (const bw::gui::WidgetPtr& child : GetWidgets())
        if (auto* clip = dynamic_cast<bw::gui::CClipWidget*>(child.get()))
            m_Clips.push_back(clip);
    SetColor(Color(0, 0, 0, 0));
}

bw::gui::CClipWidget* CLoadWindow::FindClip(const std::string& id) const
{
    for (bw::gui::CClipWidget* clip : m_Clips)
        if (clip->GetId() == bw::Identifier(id.c_str()))
            return clip;
    return nullptr;
}

// The longest period among the objects that play once; others are ignored. The result is -1 when
// there are none, and a story of that length is over at once.
float CLoadWindow::ClipLength(const bw::misc::anim::CClip& clip)
{
    float length = -1;
    for (const bw::misc::anim::CClipObject* object : clip.GetObjects())
        if (object->GetAnimationType() == bw::misc::anim::CClipObject::AnimationTypeOnce)
            length = std::max(length, static_cast<float>(object->GetPeriodTime()));
    return length;
}

void CLoadWindow::DoUpdate()
{
    CWindow::DoUpdate();
    // The flag keeps loading from being started again on each later update.
    if ((!m_Branch || m_Branch->IsFinished()) && !m_LoadingStarted)
        StartLoading();
    ShowProgress();
    if (m_GameStarted || bw::core::g_Application->GetState() != bw::core::CApplication::StateRunning)
        return;
    const int t = GetGameTime() - m_TimerStart;
    if (static_cast<float>(t) >= m_StoryLength || m_ReplayMode)
        StartGame();
    else if (m_ProgressClip)
        FadeProgress(t);
}

void CLoadWindow::StartLoading()
{
    // Set before the call below, so an update that arrives during it cannot start the loading a
    // second time.
    m_LoadingStarted = true;
    bw::core::g_Application->Load();
    SetColor(White(255));
    for (bw::gui::CClipWidget* widget : m_Clips)
    {
        bw::misc::anim::CClip& clip = widget->GetClip();
        clip.SetTime(0);
        clip.Stop();
        clip.Play();
        if (widget->GetId() == bw::Identifier("loading_progress"))
        {
            m_ProgressClip = widget;
            m_ProgressLength = static_cast<int>(ClipLength(clip));
            // This clip does not run by itself: ShowProgress sets its time from the share of load
            // steps done.
            clip.Stop();
        }
        else if (widget->GetId() == bw::Identifier("loading_story"))
            m_StoryLength = ClipLength(clip);
    }
    // Read after Load has returned, so the time spent in that call does not shorten the story.
    m_TimerStart = GetGameTime();
    Log("loading over: the loading clips play");
}

void CLoadWindow::ShowProgress()
{
    if (!m_ProgressClip)
        return;
    const unsigned total = bw::core::g_Application->GetLoadStepsTotal();
    // A total of 0 counts as no progress and avoids the division. With a length of 2000 and 3 of 8
    // steps done, the clip is set to 750.
    const double part = total ? double(bw::core::g_Application->GetLoadStepsDone()) / total : 0.0;
    m_ProgressClip->GetClip().SetTime(static_cast<int>(m_ProgressLength * part));
}

// Fades the progress clip out over 1000 ms, counted from the first call, which is when m_FadeStart
// stops being negative. If that call came at t = 200, alpha is 127 at t = 700 and 0 at t = 1200.
// Reaching 0 sets m_ProgressFaded, which lets a click start the game.
void CLoadWindow::FadeProgress(int t)
{
    if (m_FadeStart < 0)
        m_FadeStart = static_cast<float>(t);
    Color color = m_ProgressClip->GetColor();
    int alpha = static_cast<int>(255 - (static_cast<float>(t) - m_FadeStart) * 255 / 1000);
    if (alpha <= 0)
    {
        alpha = 0;
        m_ProgressFaded = true;
    }
    color.Alpha = alpha;
    m_ProgressClip->SetColor(color);
}

void CLoadWindow::StartGame()
{
    // Set first, so that neither a later update nor a click starts the game again.
    m_GameStarted = true;
    Log("the game starts");
    if (CApp* app = dynamic_cast<CApp*>(bw::core::g_Application))
        app->StartGame();
}

bool CLoadWindow::OnMouseDown(const bw::misc::Vector<int>& point, MouseButtons button, int modifiers,
                              bool broadcast)
{
    // A click cuts the story short only after the progress clip has faded and when at least one
    // profile exists. The press is then passed on to the window as usual.
    if (m_ProgressFaded && CProfileManager::Instance()->EnumProfiles() != 0 && !m_ReplayMode &&
        !m_GameStarted)
        StartGame();
    return CWindow::OnMouseDown(point, button, modifiers, broadcast);
}
} // namespace game
