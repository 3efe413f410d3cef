// All sound output: the OpenAL device and context, a fixed pool of channels
// (one source with four queued buffers each, fed from an Ogg Vorbis stream),
// the streaming thread that tops the queues up, and the rebuild after a
// change of the default playback device.
//
// Lock order everywhere: the pool lock, then channel locks by ascending index.
// The main thread never takes the pool lock.
#pragma once

#include <atomic>

#include "core/thread.h"
#include "sound/oggvorbisstream.h"

namespace bw
{
namespace sound
{
class COpenALChannel
{
public:
    enum State
    {
        StatePlaying = 0,
        StatePaused = 1,
        StateStopped = 2
    };

    COpenALChannel();
    ~COpenALChannel();
    COpenALChannel(const COpenALChannel&) = delete;
    COpenALChannel& operator=(const COpenALChannel&) = delete;

    // Every operation takes the channel's lock and leaves OpenAL alone while
    // no context is current.
    void Start();
    void Stop();
    void Pause();
    void Resume();
    // Stops, moves the stream (to its beginning when that fails) and starts:
    // a paused channel plays again.
    void Seek(double seconds);
    // 0..1.
    void SetGain(float gain);
    // -1 (left) .. 1 (right).
    void SetBalance(float balance);
    void SetLoop(bool loop);
    // A context is current and the channel is stopped.
    bool IsStopped();
    // A non-looping source that ran out of data becomes stopped.
    void CheckEnd();
    // Seconds since the stream's start (or the last seek target).
    double GetPosition();
    double GetDuration();
    // One streaming step: refills the processed buffers.
    void Refill();

    bool IsFree();
    int GetState();
    // Times Refill found the source run dry since the channel was allocated.
    int GetUnderruns();

private:
    friend class COpenALPool;

    bool Open(const char* path);
    void Release();
    void CreateSource();
    void DeleteSource();
    // Device change: remembers the position of a running channel and drops
    // its source; then, on the new context, a new source at that position.
    void SaveForRestart(double nowMs);
    void RestoreAfterRestart(double nowMs);

    int ReadPcm(void* buffer, int bytes);
    void FillAndQueue(unsigned buffer, const void* pcm, int bytes);
    void ApplyPan();
    // A one-shot whose source stopped at the end of its stream.
    bool HasPlayedToTheEnd();

    COggVorbisStream m_Stream;
    unsigned m_Buffers[4];
    int m_NextBuffer;
    unsigned m_Source;
    bool m_HasSource;
    int m_State;
    bool m_Loop;
    float m_Gain;
    float m_Balance;
    double m_PositionOffset;
    int m_Underruns;
    bool m_SavedPlaying;
    bool m_SavedPaused;
    double m_SavedPosition;
    double m_SavedTime;
    core::CCriticalSection m_Lock;
};

class COpenALPool
{
public:
    static constexpr int ChannelCount = 64;
    static constexpr int BuffersPerChannel = 4;
    static constexpr int BufferBytes = 8192;
    static constexpr unsigned StreamingIntervalMs = 20;

    // Without startStreaming no thread runs and StreamingPass is called by
    // hand (benchmarks).
    explicit COpenALPool(bool startStreaming = true);
    ~COpenALPool();
    COpenALPool(const COpenALPool&) = delete;
    COpenALPool& operator=(const COpenALPool&) = delete;

    // The first free channel with its stream opened on path; null without a
    // context, when the file does not open, or when every channel is busy.
    COpenALChannel* Allocate(const char* path);
    void Release(COpenALChannel* channel);

    // What the streaming thread does every 20 ms.
    void StreamingPass();
    // The rebuild on the new default device.
    void Restart();

    COpenALChannel& GetChannel(int index) { return m_Channels[index]; }
    int CountBusy();

    // Tests: called with -1 for the pool lock and the index of each channel
    // lock as a device change takes them.
    typedef void (*LockTrace)(int lock);
    static void SetLockTrace(LockTrace trace);

private:
    static void StreamingThread(void* pool);

    COpenALChannel m_Channels[ChannelCount];
    std::atomic<bool> m_StopStreaming;
    core::CCriticalSection m_Lock;
    HANDLE m_Thread;
};

// Opens the default device and its context (with the "Cannot initialize audio
// subsystem." warning when there is none); with createPool also the pool and
// the device watcher's hook. The pool exists even without a device.
bool InitOpenAL(bool createPool);
void ShutdownOpenAL(bool destroyPool);
// The device watcher's callback.
void RestartOpenAL();
// False (after the "OpenAL error" box) when alGetError reports an error.
bool CheckALError(const char* source, int line);
COpenALPool* GetPool();
// A context is current: the pool talks to OpenAL only then.
bool HasAudioContext();
} // namespace sound
} // namespace bw
