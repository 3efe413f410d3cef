// Ogg Theora videos played through the video kit: the kit decodes on its
// worker thread; the player advances its clips on its own timer (so it
// follows its timer group's speed and pause), uploads each due frame into a
// texture surface, optionally with the opacity of a second video or of the
// video's own lower half, and draws it. Video soundtracks are not played.
// The most recently made player is the active one, which the application
// pauses while it is in the background. Main thread only.
#pragma once

#include "core/timerwrapper.h"
#include "graphics/texture.h"

class TheoraVideoClip;
class TheoraVideoManager;

namespace bw
{
namespace graphics
{
class CRenderer;
class CSurface;

class CVideoPlayer
{
public:
    // A timer in the group (the root group when null), tied to the player:
    // once someone removes it (or its group), the player's clips stand still.
    explicit CVideoPlayer(core::CGroupTimer* group = nullptr);
    ~CVideoPlayer();
    CVideoPlayer(const CVideoPlayer&) = delete;
    CVideoPlayer& operator=(const CVideoPlayer&) = delete;

    // Each load releases what was loaded before; a failure leaves the player
    // empty.
    bool LoadFromFile(const char* path);
    // With a second video of the same size whose red channel is the opacity.
    bool LoadFromFile(const char* path, const char* alphaPath);
    // A video whose lower half is the opacity of its upper half.
    bool LoadFromFileAlpha(const char* path);
    void Release();

    // Once per frame.
    void Update();
    void Draw(CRenderer* renderer, float x, float y) const;
    void Draw(CRenderer* renderer, float x, float y, float width, float height) const;

    // Milliseconds; 0 without a clip.
    float GetDuration() const;
    float GetTime() const;
    // The picture's size (half the video's height with packed alpha).
    int GetWidth() const;
    int GetHeight() const;
    // Surface pixel (x, y) fully transparent; false without opacity, outside
    // the surface or before the first frame with opacity.
    bool IsTransparent(int x, int y) const;
    const CTexture& GetTexture() const { return m_Texture; }
    // Blocks until the kit has decoded as far ahead as it goes (tests).
    void WaitForDecoding();
    // Null once someone removed it.
    const core::CTimer* GetTimer() const { return m_Timer.Get(); }

    // The active player's clips stop or run (the application's deactivation
    // and activation).
    static void PauseActive();
    static void ResumeActive();
    static CVideoPlayer* GetActive();
    static void SetSoundVolume(int volume);

private:
    bool Load(const char* path, bool packedAlpha);
    TheoraVideoClip* CreateClip(const char* path);
    void DestroyClip(TheoraVideoClip*& clip);
    void SetClipsPaused(bool paused);
    void UploadCombined(const uint32_t* colour, const uint32_t* alpha, size_t count);

    core::CTimerWrapper m_Timer;
    TheoraVideoManager* m_Manager;
    CSurface* m_Surface;
    CTexture m_Texture;
    TheoraVideoClip* m_Clip;
    bool m_PackedAlpha;
    TheoraVideoClip* m_AlphaClip;
};
} // namespace graphics
} // namespace bw
