// The first window of a normal run. CBranch shows the logos "branch/logo1.jpg"
// to "branch/logo5.jpg" in turn, each fading in and out; then the window runs
// the application's loading step, plays its clips "loading_progress" (driven
// by the loading progress, then faded out) and "loading_story", and starts
// the game when the story has run its length, at once in replay mode, or on
// a click once the progress clip has faded and a profile exists.
//
// Until the GUI has its clip and image widgets and CWindow, the window reads
// its "clip_widget" elements itself, and the branch draws its logo image
// itself.
#pragma once

#include "anim/clip.h"
#include "core/color.h"
#include "graphics/image.h"
#include "gui/basewindow.h"
#include "gui/widget.h"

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
    // The logo shown and its colour (white, alpha of the fade).
    const bw::graphics::CImage& GetImage() const { return m_Image; }
    const bw::misc::Vector<float>& GetImageOffset() const { return m_ImageOffset; }

private:
    struct Logo;
    void AddLogo(const char* path);
    void ShowNextLogo();
    void DropLogo();
    void Finish();

    std::vector<std::unique_ptr<Logo>> m_Logos;
    bw::graphics::CImage m_Image;
    bw::misc::Vector<float> m_ImageOffset;
    float m_LogoStart;
    bool m_Finished;
    bool m_SavedKeepProportions;
};

// A clip of the loading window's layout: a "clip_widget" element names its
// clip by "clip" and has the attributes of every widget.
class CLoadClip : public bw::gui::CWidget
{
public:
    CLoadClip() : CWidget(bw::Identifier(), 0, 0) {}
    void Load(const bw::core::CSettingsGroup& element, const bw::core::CSettingsGroup& templates) override;
    void DoUpdate() override { m_Clip.Update(); }
    void DoDraw(bw::graphics::CRenderer* renderer) override;

    bw::misc::anim::CClip& GetClip() { return m_Clip; }

private:
    bw::misc::anim::CClip m_Clip;
};

class CLoadWindow : public bw::gui::CBaseWindow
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
    CLoadClip* FindClip(const std::string& id) const;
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
    CLoadClip* m_ProgressClip;
    int m_ProgressLength;
    float m_StoryLength;
    float m_FadeStart;
    bool m_ProgressFaded;
    int m_TimerStart;
    // The clip widgets among the children.
    std::vector<CLoadClip*> m_Clips;
};
} // namespace game
