// The first window of a normal run. CBranch shows the logos "branch/logo1.jpg"
// to "branch/logo5.jpg" in turn, each fading in (but the first, shown at full
// light from the first frame) and out; then the window runs
// the application's loading step, plays its clips "loading_progress" (driven
// by the loading progress, then faded out) and "loading_story", and starts
// the game when the story has run its length, at once in replay mode, or on
// a click once the progress clip has faded and a profile exists. The clips
// are the window's "clip_widget" children, built by the widget factory; the
// branch shows its logo in an image widget child.
#pragma once

#include "anim/clip.h"
#include "core/color.h"
#include "graphics/image.h"
#include "gui/clipwidget.h"
#include "gui/imagewidget.h"
#include "gui/window.h"

#include <memory>
#include <string>
#include <vector>

namespace bw
{
namespace core
{
class CSettingsGroup;
}
namespace graphics
{
class CTexture;
}
} // namespace bw

namespace game
{
using bw::graphics::Color;

class CBranch : public bw::gui::CWidget
{
public:
    static const int DisplayTime = 4000;
    static const int FadeTime = 1000;

    CBranch();
    ~CBranch() override;

    void DoUpdate() override;
    void DoDraw(bw::graphics::CRenderer* renderer) override;
    // Skips to the next logo, or ends the sequence after the last: once per
    // click, in the broadcast pass the branch asks for. The click is taken.
    bool OnMouseDown(const bw::misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    // At the parent's origin, of the parent's size.
    void SetParent(bw::gui::CBaseWidget* parent) override;

    bool IsFinished() const { return m_Finished; }
    size_t GetLogoCount() const { return m_Logos.size(); }
    // The logo shown, centred in the design resolution, in white of the fade's alpha.
    const bw::gui::ImageWidgetPtr& GetLogo() const { return m_Logo; }

private:
    struct Logo;
    void AddLogo(const char* path);
    void ShowNextLogo();
    void DropLogo();
    void Finish();

    std::vector<std::unique_ptr<Logo>> m_Logos;
    bw::gui::ImageWidgetPtr m_Logo;
    float m_LogoStart;
    // The logo shown is the first one: it shows at full light from the first
    // frame (there is nothing on the screen to fade in from), then fades out.
    bool m_FirstLogo;
    bool m_Finished;
    bool m_SavedKeepProportions;
};

class CLoadWindow : public bw::gui::CWindow
{
public:
    explicit CLoadWindow(bool replayMode);
    ~CLoadWindow() override;

    // The window's layout element and the templates group.
    void Load(const bw::core::CSettingsGroup& node, const bw::core::CSettingsGroup& templates) override;
    void DoUpdate() override;
    bool OnMouseDown(const bw::misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;

    // The length of a clip: the longest period of its objects that play once;
    // -1 when none does.
    static float ClipLength(const bw::misc::anim::CClip& clip);

    CBranch* GetBranch() const { return m_Branch.get(); }
    bw::gui::CClipWidget* FindClip(const std::string& id) const;
    bool IsLoadingStarted() const { return m_LoadingStarted; }
    bool IsGameStarted() const { return m_GameStarted; }
    bool IsProgressFaded() const { return m_ProgressFaded; }
    int GetProgressLength() const { return m_ProgressLength; }
    float GetStoryLength() const { return m_StoryLength; }

private:
    void StartLoading();
    void ShowProgress();
    void FadeProgress(int t);
    void StartGame();

    boost::intrusive_ptr<CBranch> m_Branch;
    bool m_GameStarted;
    bool m_LoadingStarted;
    bool m_ReplayMode;
    bw::gui::CClipWidget* m_ProgressClip;
    int m_ProgressLength;
    float m_StoryLength;
    float m_FadeStart;
    bool m_ProgressFaded;
    int m_TimerStart;
    // The clip widgets among the children.
    std::vector<bw::gui::CClipWidget*> m_Clips;
};
} // namespace game
