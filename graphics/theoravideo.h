// Ogg Theora videos played into a texture on the main thread, as scripts
// drive them: COpaqueVideo shows one video; CTranslucentVideo shows a colour
// video and, in step with it, an alpha video of the same frame size whose
// brightness becomes each pixel's opacity. The whole file stays in memory;
// frames are decoded as the video's clock (the application's, in
// milliseconds) reaches them. An attached sound of the sound table follows
// pause, seek and looping. Main thread only.
#pragma once

#include "core/bwstring.h"
#include "core/liveobject.h"
#include "graphics/texture.h"
#include "graphics/videostreamstate.h"

#include <cstdint>
#include <memory>

namespace bw
{
namespace graphics
{
class CRenderer;
class CSurface;

class CTheoraVideo : public misc::CLiveObject
{
public:
    typedef String<char, 88> SoundId;

    virtual ~CTheoraVideo();
    CTheoraVideo(const CTheoraVideo&) = delete;
    CTheoraVideo& operator=(const CTheoraVideo&) = delete;

    // Only while open; stops a sound attached before. True when the audio
    // manager started it.
    bool AttachSound(const SoundId& id);
    // Milliseconds; both 0 once a video that does not loop has ended.
    uint32_t GetDuration() const { return m_State->duration; }
    uint32_t GetTime() const { return m_State->currentTime; }
    // Advances the clock by the application's frame delta; once per frame.
    void Update();
    // A negative width or height stands for the surface's.
    void Draw(CRenderer* renderer, float x, float y);
    void Draw(CRenderer* renderer, float x, float y, float width, float height);
    // Counted: the clock runs only while every Pause has been resumed.
    void Pause();
    void Resume();
    // Nothing beyond the duration or at the current time.
    void MoveToTime(uint32_t time);
    void CycleAfterEnd(bool loop);
    // Closes the video and gives its surface back.
    void Release();
    CTexture& GetTexture() { return m_Texture; }

    bool IsOpen() const { return m_State->open; }
    bool IsEnded() const { return m_State->ended; }
    int GetPauseCount() const { return m_State->pauseCount; }
    // Bytes handed to the Ogg reader at a time.
    uint32_t GetFeedSize() const { return m_FeedSize; }

protected:
    // One or two streams: the colour stream first, then the alpha stream.
    explicit CTheoraVideo(int streamCount);

    bool OpenStream(int index, const char* path);
    // Measures, decodes the first frame and makes the surface.
    bool FinishLoad(const char* path);
    void CloseStreams();
    uint32_t GetPictureWidth() const { return m_State->streams[0].GetWidth(); }
    uint32_t GetPictureHeight() const { return m_State->streams[0].GetHeight(); }
    CSurface* GetSurface() const { return m_Surface; }

private:
    struct VideoPlaybackState
    {
        VideoStreamState streams[2];
        std::unique_ptr<uint32_t[]> pixels;
        uint32_t currentTime = 0;
        uint32_t duration = 0;
        uint32_t frameCount = 0;
        int32_t pauseCount = 0;
        bool frameDue = false;
        bool ended = false;
        bool open = false;
        bool loop = false;
        unsigned sound = 0;
    };

    static void LogOpenFailure(const char* path);
    bool ReadFrame(int index);
    bool ReadEachStream();
    // Decodes until the last decoded frame ends after time, or the colour
    // stream ends.
    void ReadUntil(uint32_t time);
    bool ConvertFrame();
    void DropSurface();
    static int RootFrameDelta();
    bool HasAlphaStream() const { return m_StreamCount > 1; }

    std::unique_ptr<VideoPlaybackState> m_State;
    CSurface* m_Surface;
    CTexture m_Texture;
    uint32_t m_FeedSize;
    const int m_StreamCount;
};

class COpaqueVideo : public CTheoraVideo
{
public:
    COpaqueVideo() : CTheoraVideo(1) {}
    // Closes a video still open first. False when the file is missing or
    // holds no playable Theora stream.
    bool LoadFromFile(const char* path);
    // The surface's size; 0 without one.
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
};

class CTranslucentVideo : public CTheoraVideo
{
public:
    CTranslucentVideo() : CTheoraVideo(2) {}
    // Both videos must open and have the same frame size.
    bool LoadFromFile(const char* colourPath, const char* alphaPath);
    // The surface's size, else the colour stream's while open, else 0.
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
};
} // namespace graphics
} // namespace bw
