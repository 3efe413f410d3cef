// One playing video of the kit: decoded ahead on the manager's worker thread
// into a small queue of frames, handed out on the caller's thread as the
// clip's timer reaches them. Made and destroyed by TheoraVideoManager; every
// other call belongs to the thread that owns the manager.
#pragma once

#include "backends/video/theoraaudiointerface.h"
#include "backends/video/theoradatasource.h"
#include "backends/video/theorastreamdecoder.h"
#include "backends/video/theoratimer.h"
#include "backends/video/theoravideoframe.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TheoraVideoClip
{
public:
    std::string getName() const { return m_Source->repr(); }
    int getWidth() const { return m_Decoder.getWidth(); }
    int getHeight() const { return m_Decoder.getHeight(); }
    float getFPS() const { return static_cast<float>(1.0 / m_Decoder.getFrameDuration()); }
    // Seconds; known from the last page, else once the stream is decoded.
    float getDuration() const;
    // The timer's time, seconds.
    float getTimePosition() const { return m_Timer->getTime(); }
    TheoraTimer* getTimer() const { return m_Timer; }
    // Null unless the video carries a soundtrack and a factory is installed.
    TheoraAudioInterface* getAudioInterface() const { return m_Audio.get(); }

    // Advances the timer by seconds; it stops at the duration.
    void update(float timeDelta);
    // The decoded frame due at the timer's time, or null; frames passed over
    // are dropped. The frame stays queued until popFrame.
    TheoraVideoFrame* getNextFrame();
    void popFrame();
    int getNumReadyFrames() const;
    // The stream is decoded to its end and every frame was taken.
    bool isDone() const;
    // Blocks until the queue is full or the stream is decoded to its end.
    void waitForCache();

private:
    friend class TheoraVideoManager;

    TheoraVideoClip(TheoraDataSource* source, int precachedFrames, std::mutex& lock,
                    std::condition_variable& changed);
    ~TheoraVideoClip();
    TheoraVideoClip(const TheoraVideoClip&) = delete;
    TheoraVideoClip& operator=(const TheoraVideoClip&) = delete;

    bool open(TheoraAudioInterfaceFactory* factory);
    // Worker side, under the lock.
    bool needsDecoding() const { return !m_EndOfStream && !m_Free.empty(); }
    TheoraVideoFrame* beginDecoding();
    void endDecoding(TheoraVideoFrame* frame, bool decoded, long frameNumber);
    // Without the lock, by the worker that holds the clip.
    bool decode(TheoraVideoFrame* frame, long& frameNumber)
    {
        return m_Decoder.decodeFrame(frame->getBuffer(), frameNumber);
    }
    void dropFront();

    std::unique_ptr<TheoraDataSource> m_Source;
    TheoraStreamDecoder m_Decoder;
    TheoraTimer m_OwnTimer;
    TheoraTimer* m_Timer;
    std::unique_ptr<TheoraAudioInterface> m_Audio;
    std::vector<std::unique_ptr<TheoraVideoFrame>> m_Frames;
    // Guarded by m_Lock from here on.
    std::deque<TheoraVideoFrame*> m_Ready;
    std::vector<TheoraVideoFrame*> m_Free;
    bool m_EndOfStream;
    bool m_Busy;
    long m_LastFrameNumber;
    double m_Duration;
    std::mutex& m_Lock;
    std::condition_variable& m_Changed;
};
