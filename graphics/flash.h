// A Flash movie played by the Shockwave Flash control, hosted windowless and
// transparent, painting into a texture of the movie's size; an optional sound
// of the sound table starts and stops with it. Without the control (always,
// on this platform, unless a control was registered in the process) the
// object is inert: it loads nothing, draws nothing and plays no sound.
// Main thread only.
#pragma once

#include "backends/flash/modules.h"
#include "backends/flash/shockwaveflash.h"
#include "core/bwstring.h"
#include "core/geometry.h"
#include "core/liveobject.h"

#include <string>

namespace bw
{
namespace graphics
{
class CControlSite;
class CFlashSink;
class CTexture;

class CFlash : public misc::CLiveObject
{
public:
    typedef String<char, 88> SoundId;

    enum PlayState
    {
        StatePaused = 0,
        StatePlaying = 1,
        StateStopped = 2
    };

    CFlash(const std::wstring& path, int width, int height, const SoundId& soundId);
    virtual ~CFlash();
    CFlash(const CFlash&) = delete;
    CFlash& operator=(const CFlash&) = delete;

    // False without a control, for an empty path or when the control cannot
    // open the movie (the previous texture then stays).
    bool LoadMovie(const std::wstring& path, int width, int height, const SoundId& soundId);
    // Starts a stopped movie.
    void Play();
    // Stops a playing or paused movie and rewinds it.
    void Stop();
    // Once per tick: a playing movie that reached its end is stopped.
    void Update();
    // With redraw, the control first paints the movie into the texture. Null
    // before a movie was loaded (always without a control).
    CTexture* GetTexture(bool redraw);
    misc::Vector<int> GetSize() const { return misc::Vector<int>(m_Width, m_Height); }
    void SetVariable(const std::wstring& name, const std::wstring& value);
    // Empty without a control.
    std::wstring GetVariable(const std::wstring& name);

    // Counted pause of every live movie; the movie variable "pause_count"
    // follows each call.
    static void PauseAll(bool pause);

    bool HasControl() const { return m_Flash != nullptr; }
    PlayState GetPlayState() const { return m_PlayState; }
    int GetPauseCount() const { return m_PauseCount; }
    int GetUseCount() const { return m_UseCount; }

private:
    friend class CControlSite;
    friend class CFlashSink;

    void AddUse() { ++m_UseCount; }
    void DropUse() { --m_UseCount; }
    bool CreateControl();
    bool ActivateControl();
    void ReleaseControl();
    void StartSound();
    void StopSound();
    void PauseSound(bool pause);
    void ReplaceTexture();
    void DropTexture();
    void Pause(bool pause);
    void StepPauseCountVariable(int step);

    CControlSite* m_Site;
    CFlashSink* m_Sink;
    IShockwaveFlash* m_Flash;
    IOleObject* m_OleObject;
    IOleInPlaceObjectWindowless* m_Windowless;
    IViewObject* m_ViewObject;
    int m_UseCount;
    PlayState m_PlayState;
    int m_Width;
    int m_Height;
    int m_PauseCount;
    CTexture* m_Texture;
    SoundId m_SoundId;
    unsigned m_SoundHandle;
};
} // namespace graphics
} // namespace bw
