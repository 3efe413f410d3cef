/*
 * Plays decoded streams through a fixed set of channels, reaching the audio device through the
 * openal helper functions. Allocate opens a file on a free channel, Start fills the first buffers,
 * and from then on the streaming thread calls Refill to replace what has been played. That thread
 * and the callers share the channel's fields under its lock; some operations call one another
 * while holding it, so the lock must be re-entrant. When the default device changes, RestartOpenAL
 * has the pool save its channels, reopen the output and carry on from the saved positions.
 */
#include "sound/openal/openalpool.h"

#include <cmath>
#include <mutex>
#include <string>

#include "core/log.h"
#include "core/timemanager.h"
#include "sound/audiomessages.h"
#include "sound/devicechangenotifier.h"
#include "sound/openal/openaloutput.h"

namespace bw
{
namespace sound
{
namespace
{
const char* const SourceName = "sound\\openalpool";

std::atomic<COpenALPool*> g_Pool(nullptr);
std::atomic<COpenALPool::LockTrace> g_LockTrace(nullptr);
// Start-up, shutdown and device changes never overlap.
std::mutex g_SystemLock;

// A macro and not a function, so that __LINE__ gives the place of the check. It directly follows
// the call it covers; otherwise an error would be reported against a later line.
#define AL_CHECK() CheckALError(SourceName, __LINE__)

// Takes a channel or pool lock; boxes raised meanwhile wait for the main thread.
class CAudioLock
{
public:
    explicit CAudioLock(core::CCriticalSection& section) : m_Lock(section) {}

private:
    // Declared first: boxes are deferred before the lock is taken and until
    // after it is left.
    CDeferAudioBoxes m_Defer;
    core::CCriticalSectionLock m_Lock;
};

void TraceLock(int lock)
{
    if (COpenALPool::LockTrace trace = g_LockTrace.load())
        trace(lock);
}
} // namespace

bool HasAudioContext()
{
    return openal::HasOutput();
}

bool CheckALError(const char* source, int line)
{
    const char* text = openal::TakeError();
    if (!text)
        return true;
    ShowAudioMessage("OpenAL error", "%s\nFile %s, line %i.", text, source, line);
    return false;
}

COpenALPool* GetPool()
{
    return g_Pool.load();
}

COpenALChannel::COpenALChannel()
    : m_Stream(COpenALPool::BufferBytes), m_Buffers{0, 0, 0, 0}, m_NextBuffer(-1), m_Source(0),
      m_HasSource(false), m_State(StateStopped), m_Loop(false), m_Gain(1.0f), m_Balance(0.0f),
      m_PositionOffset(0.0), m_Underruns(0), m_SavedPlaying(false), m_SavedPaused(false),
      m_SavedPosition(0.0), m_SavedTime(0.0)
{
    CreateSource();
}

COpenALChannel::~COpenALChannel()
{
    m_Stream.Close();
    DeleteSource();
}

// Does nothing when a source exists already. Gain and balance are applied again from the fields,
// because a source made after a device change knows nothing of what was set on the one before it.
void COpenALChannel::CreateSource()
{
    if (!HasAudioContext() || m_HasSource)
        return;
    openal::GenSource(&m_Source);
    AL_CHECK();
    openal::GenBuffers(COpenALPool::BuffersPerChannel, m_Buffers);
    AL_CHECK();
    m_HasSource = true;
    openal::SetSourceRelative(m_Source);
    AL_CHECK();
    openal::SetSourceGain(m_Source, m_Gain);
    AL_CHECK();
    ApplyPan();
}

void COpenALChannel::DeleteSource()
{
    if (!m_HasSource)
        return;
    m_HasSource = false;
    if (!HasAudioContext())
        return;
    openal::DeleteSource(&m_Source);
    AL_CHECK();
    openal::DeleteBuffers(COpenALPool::BuffersPerChannel, m_Buffers);
    AL_CHECK();
}

// An open stream marks a channel as taken, not its play state: a sound that has finished keeps its
// channel until Release closes the stream.
bool COpenALChannel::IsFree()
{
    CAudioLock lock(m_Lock);
    return !m_Stream.IsOpen();
}

int COpenALChannel::GetState()
{
    CAudioLock lock(m_Lock);
    return m_State;
}

int COpenALChannel::GetUnderruns()
{
    CAudioLock lock(m_Lock);
    return m_Underruns;
}

bool COpenALChannel::Open(const char* path)
{
    CAudioLock lock(m_Lock);
    m_Stream.Close();
    m_PositionOffset = 0.0;
    m_Underruns = 0;
    m_SavedPlaying = false;
    return m_Stream.Open(path);
}

void COpenALChannel::Release()
{
    CAudioLock lock(m_Lock);
    m_SavedPlaying = false;
    if (!m_Stream.IsOpen())
        return;
    Stop();
    m_Stream.Close();
    m_PositionOffset = 0.0;
}

// Returns the bytes decoded, or 0 when there is nothing to play. A loop that reads 0 at its end
// goes back to the beginning and reads once more; it does not retry beyond that, so an empty
// stream cannot spin here.
int COpenALChannel::ReadPcm(void* buffer, int bytes)
{
    if (!m_Stream.IsOpen() || (m_Stream.IsEnd() && !m_Loop))
        return 0;
    int read = m_Stream.Read(buffer, bytes);
    if (read == 0 && m_Loop && m_Stream.IsEnd() && m_Stream.Restart())
        read = m_Stream.Read(buffer, bytes);
    return read;
}

void COpenALChannel::FillAndQueue(unsigned buffer, const void* pcm, int bytes)
{
    openal::FillBuffer(buffer, m_Stream.IsStereo(), pcm, bytes, m_Stream.GetRate());
    AL_CHECK();
    openal::QueueBuffer(m_Source, buffer);
    AL_CHECK();
}

// Works only from StateStopped; a paused channel has to go through Resume. A short sound may fill
// fewer than four buffers, and one that gives no data stays stopped.
void COpenALChannel::Start()
{
    CAudioLock lock(m_Lock);
    if (!HasAudioContext() || !m_HasSource || m_State != StateStopped)
        return;
    ApplyPan();
    alignas(int16_t) unsigned char pcm[COpenALPool::BufferBytes];
    int filled = 0;
    for (; filled < COpenALPool::BuffersPerChannel; ++filled)
    {
        const int bytes = ReadPcm(pcm, sizeof pcm);
        if (bytes == 0)
            break;
        FillAndQueue(m_Buffers[filled], pcm, bytes);
    }
    if (filled == 0)
        return;
    m_NextBuffer = 0;
    openal::PlaySource(m_Source);
    AL_CHECK();
    m_State = StatePlaying;
}

// A stopped OpenAL source counts its whole queue as processed, so the buffers can be unqueued here
// and filled again by the next Start. The stream's read position is left where it was.
void COpenALChannel::Stop()
{
    CAudioLock lock(m_Lock);
    m_State = StateStopped;
    if (HasAudioContext() && m_HasSource)
    {
        openal::StopSource(m_Source);
        AL_CHECK();
        const int processed = openal::CountProcessedBuffers(m_Source);
        AL_CHECK();
        if (processed > 0)
        {
            // Unqueued into a scratch array: the names come back in queue
            // order, which need not match the buffer array's.
            unsigned names[COpenALPool::BuffersPerChannel];
            openal::UnqueueBuffers(m_Source, std::min(processed, COpenALPool::BuffersPerChannel), names);
            AL_CHECK();
        }
    }
    // Only the sign of this field is tested: below zero means that nothing has been queued since
    // the last stop, and Refill and Resume act on that.
    m_NextBuffer = -1;
    m_PositionOffset = 0.0;
}

void COpenALChannel::Pause()
{
    CAudioLock lock(m_Lock);
    if (m_State != StatePlaying)
        return;
    if (HasAudioContext() && m_HasSource)
    {
        openal::PauseSource(m_Source);
        AL_CHECK();
    }
    m_State = StatePaused;
}

void COpenALChannel::Resume()
{
    CAudioLock lock(m_Lock);
    if (m_State != StatePaused)
        return;
    if (m_NextBuffer < 0) // paused through a device change: nothing queued yet
    {
        // Start refuses any state but stopped. It does not touch m_PositionOffset, so the position
        // set by RestoreAfterRestart survives.
        m_State = StateStopped;
        Start();
        return;
    }
    if (HasAudioContext() && m_HasSource)
    {
        openal::PlaySource(m_Source);
        AL_CHECK();
    }
    m_State = StatePlaying;
}

void COpenALChannel::Seek(double seconds)
{
    CAudioLock lock(m_Lock);
    Stop();
    if (m_Stream.Seek(seconds))
        m_PositionOffset = seconds;
    else
    {
        m_PositionOffset = 0.0;
        m_Stream.Restart();
    }
    Start();
}

void COpenALChannel::SetGain(float gain)
{
    CAudioLock lock(m_Lock);
    m_Gain = gain;
    if (HasAudioContext() && m_HasSource)
    {
        openal::SetSourceGain(m_Source, gain);
        AL_CHECK();
    }
}

void COpenALChannel::SetBalance(float balance)
{
    CAudioLock lock(m_Lock);
    m_Balance = std::max(-1.0f, std::min(1.0f, balance));
    ApplyPan();
}

// Mono and stereo streams are panned in different ways, and the balance may have been set before
// the stream was opened, so Start calls this again. A mono balance of 0.6 gives x 0.6 and z -0.8,
// still at distance 1.
void COpenALChannel::ApplyPan()
{
    if (!HasAudioContext() || !m_HasSource)
        return;
    if (!m_Stream.IsStereo())
    {
        // A mono source on the unit circle in front of the listener.
        openal::SetSourcePosition(m_Source, m_Balance, 0.0f, -std::sqrt(1.0f - m_Balance * m_Balance));
        AL_CHECK();
        return;
    }
    if (!openal::HasStereoAngles())
        return;
    // Both halves of the stereo image move from their places (30 degrees
    // left and right) toward the side, where full balance puts them both
    // (angles counter-clockwise from straight ahead, in radians).
    const float side = static_cast<float>(m_Balance < 0.0f ? M_PI / 2.0 : -M_PI / 2.0);
    // At balance -0.5, side is 90 degrees and share 0.5: the left angle goes from 30 to 30 + 60 *
    // 0.5 = 60, the right one from -30 to -30 + 120 * 0.5 = 30. At balance 0 the share is 0 and
    // both stay in place.
    const float share = std::fabs(m_Balance);
    const float left = static_cast<float>(M_PI / 6.0);
    const float angles[2] = {left + (side - left) * share, -left + (side + left) * share};
    openal::SetStereoAngles(m_Source, angles);
    AL_CHECK();
}

void COpenALChannel::SetLoop(bool loop)
{
    CAudioLock lock(m_Lock);
    m_Loop = loop;
}

bool COpenALChannel::IsStopped()
{
    CAudioLock lock(m_Lock);
    return HasAudioContext() && m_State == StateStopped;
}

// Both tests are needed: the stream reaches its end while its last buffers are still playing, and
// a source also stops when its queue runs dry with data left to read. Takes no lock itself;
// CheckEnd and Restart hold it for the call.
bool COpenALChannel::HasPlayedToTheEnd()
{
    if (m_Loop || !HasAudioContext() || !m_HasSource)
        return false;
    const bool stopped = openal::IsSourceStopped(m_Source, true);
    AL_CHECK();
    return stopped && m_Stream.IsEnd();
}

void COpenALChannel::CheckEnd()
{
    CAudioLock lock(m_Lock);
    if (HasPlayedToTheEnd())
        m_State = StateStopped;
}

// m_PositionOffset carries the seek target plus the length of the buffers Refill has unqueued, and
// the source's own offset is added to it. If that query fails, the stored part alone is returned.
double COpenALChannel::GetPosition()
{
    CAudioLock lock(m_Lock);
    if (!HasAudioContext() || !m_HasSource)
        return 0.0;
    float offset = openal::GetSecondsOffset(m_Source);
    if (!AL_CHECK())
        offset = 0.0f;
    return offset + m_PositionOffset;
}

double COpenALChannel::GetDuration()
{
    CAudioLock lock(m_Lock);
    return m_Stream.GetDuration();
}

void COpenALChannel::Refill()
{
    CAudioLock lock(m_Lock);
    if (!HasAudioContext() || !m_HasSource || !m_Stream.IsOpen())
        return;
    const int processed = openal::CountProcessedBuffers(m_Source);
    AL_CHECK();
    if (processed <= 0 || m_NextBuffer < 0)
        return;

    // Samples take two bytes: 44100 Hz stereo makes 176400 bytes a second, so a full buffer of
    // 8192 bytes lasts about 0.046 s and four of them about 0.19 s.
    const double bytesPerSecond = static_cast<double>(m_Stream.GetRate()) * m_Stream.GetChannels() * 2;
    alignas(int16_t) unsigned char pcm[COpenALPool::BufferBytes];
    int queued = 0;
    for (int i = 0; i < processed; ++i)
    {
        unsigned buffer = 0;
        openal::UnqueueBuffers(m_Source, 1, &buffer);
        AL_CHECK();
        const int size = openal::GetBufferSize(buffer);
        AL_CHECK();
        if (bytesPerSecond > 0)
            m_PositionOffset += size / bytesPerSecond;
        const int bytes = ReadPcm(pcm, sizeof pcm);
        if (bytes > 0)
        {
            FillAndQueue(buffer, pcm, bytes);
            ++queued;
        }
        else if (m_Loop)
        {
            // A loop that gives no data even after the restart in ReadPcm is given up. A one-shot
            // only leaves the buffer out of the queue and plays out the rest.
            m_State = StateStopped;
            return;
        }
        m_NextBuffer = (m_NextBuffer + 1) % COpenALPool::BuffersPerChannel;
    }
    if (queued == 0 || m_State != StatePlaying)
        return;
    const bool stopped = openal::IsSourceStopped(m_Source, false);
    AL_CHECK();
    if (stopped) // ran dry before this refill
    {
        // A source that runs out of buffers stops by itself and stays stopped when more are
        // queued, so it has to be played again.
        ++m_Underruns;
        openal::PlaySource(m_Source);
        AL_CHECK();
    }
}

void COpenALChannel::SaveForRestart(double nowMs)
{
    // Without a context an earlier change found no device. What was saved then is left alone, so
    // that the sound can still go on when a device appears.
    if (!HasAudioContext())
        return;
    // A one-shot that has played out is finished, whether or not its end
    // was noticed yet.
    if (HasPlayedToTheEnd())
        m_State = StateStopped;
    m_SavedPlaying = m_State != StateStopped;
    if (m_SavedPlaying)
    {
        // State and position are read before Stop, which resets both.
        m_SavedPaused = m_State == StatePaused;
        m_SavedPosition = GetPosition();
        m_SavedTime = nowMs;
        Stop();
    }
    DeleteSource();
}

void COpenALChannel::RestoreAfterRestart(double nowMs)
{
    CreateSource();
    // When no device was opened, m_SavedPlaying stays set and the next change tries again with the
    // first m_SavedTime. A sound saved at 5 s when the clock read 1000 ms, and given a device at
    // 4000 ms, goes on at 5 + 3 = 8 s.
    if (!m_SavedPlaying || !HasAudioContext())
        return;
    m_SavedPlaying = false;
    // A paused channel comes back paused where it was; a playing one where it
    // would be now.
    double target = m_SavedPosition + (m_SavedPaused ? 0.0 : (nowMs - m_SavedTime) / 1000.0);
    // A loop goes round meanwhile; a one-shot whose target lies past its end
    // is finished.
    const double length = m_Stream.GetDuration();
    if (length > 0.0 && m_Loop)
        target = std::fmod(target, length);
    else if (length > 0.0 && target >= length)
        return;
    if (m_Stream.Seek(target))
        m_PositionOffset = target;
    else
    {
        m_PositionOffset = 0.0;
        m_Stream.Restart();
    }
    // A paused one queues nothing yet: starting and pausing it at once could
    // let the new device mix a moment of it in between.
    if (m_SavedPaused)
        m_State = StatePaused;
    else
        Start();
}

COpenALPool::COpenALPool(bool startStreaming) : m_StopStreaming(false), m_Thread(nullptr)
{
    if (startStreaming)
        m_Thread = core::StartThread(&COpenALPool::StreamingThread, this);
}

COpenALPool::~COpenALPool()
{
    // The thread must have ended before the channels are stopped and destroyed, or a pass could
    // still be refilling them. No lock is held while joining, because the last pass may need it.
    m_StopStreaming = true;
    if (m_Thread)
        core::JoinThread(m_Thread);
    for (COpenALChannel& channel : m_Channels)
        channel.Stop();
}

void COpenALPool::StreamingThread(void* pool)
{
    COpenALPool* self = static_cast<COpenALPool*>(pool);
    while (!self->m_StopStreaming.load())
    {
        self->StreamingPass();
        core::SleepMs(StreamingIntervalMs);
    }
}

void COpenALPool::StreamingPass()
{
    CAudioLock lock(m_Lock);
    for (COpenALChannel& channel : m_Channels)
        channel.Refill();
}

COpenALChannel* COpenALPool::Allocate(const char* path)
{
    if (!HasAudioContext())
        return nullptr;
    for (COpenALChannel& channel : m_Channels)
    {
        if (!channel.IsFree())
            continue;
        return channel.Open(path) ? &channel : nullptr;
    }
    ShowAudioMessage("Error", "Total number of concurrently playing sounds exceeded allowed maximum (%i).",
                     ChannelCount);
    return nullptr;
}

void COpenALPool::Release(COpenALChannel* channel)
{
    if (channel)
        channel->Release();
}

int COpenALPool::CountBusy()
{
    int busy = 0;
    for (COpenALChannel& channel : m_Channels)
        busy += channel.IsFree() ? 0 : 1;
    return busy;
}

void COpenALPool::SetLockTrace(LockTrace trace)
{
    g_LockTrace = trace;
}

// With the pool lock and the channel locks held, no channel operation on another thread can touch
// a source while the output is closed and reopened. Save and restore lock the channels again from
// this same thread.
void COpenALPool::Restart()
{
    CDeferAudioBoxes defer;
    m_Lock.Enter();
    TraceLock(-1);
    for (int i = 0; i < ChannelCount; ++i)
    {
        m_Channels[i].m_Lock.Enter();
        TraceLock(i);
    }
    // One reading serves the whole pool, as does the one after reopening, so channels saved as
    // playing in this change move forward by the same time and keep in step.
    const double changeBegan = core::GetTimeMs();
    for (COpenALChannel& channel : m_Channels)
        channel.SaveForRestart(changeBegan);
    openal::CloseOutput();
    InitOpenAL(false);
    const double now = core::GetTimeMs();
    for (COpenALChannel& channel : m_Channels)
    {
        channel.RestoreAfterRestart(now);
        channel.m_Lock.Leave();
    }
    m_Lock.Leave();
}

namespace
{
bool OpenDeviceAndContext()
{
    std::string contextError;
    const openal::OpenResult result = openal::OpenOutput(&contextError);
    if (result == openal::OutputNoDevice)
    {
        ShowAudioWarning("Warning", "Cannot initialize audio subsystem.");
        return false;
    }
    if (result == openal::OutputNoContext)
    {
        ShowAudioMessage("OpenAL ALC error", "%s\nFile %s, line %i.", contextError.c_str(), SourceName,
                         __LINE__);
        return false;
    }
    const float ahead[3] = {0.0f, 0.0f, -1.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    openal::SetListenerPosition(0.0f, 0.0f, 0.0f);
    AL_CHECK();
    openal::SetListenerVelocity(0.0f, 0.0f, 0.0f);
    AL_CHECK();
    openal::SetListenerOrientation(ahead, up);
    AL_CHECK();
    return true;
}
} // namespace

bool InitOpenAL(bool createPool)
{
    // Restart comes this way while RestartOpenAL holds g_SystemLock, and a std::mutex must not be
    // locked twice by one thread.
    if (!createPool)
        return OpenDeviceAndContext();
    std::lock_guard<std::mutex> guard(g_SystemLock);
    SetAudioMainThread();
    const bool opened = OpenDeviceAndContext();
    // Built after the device is opened, so that the channel constructors find a context and create
    // their sources. If opening failed, the callback set below can still bring them sources at a
    // later device change.
    if (!g_Pool.load())
        g_Pool = new COpenALPool(true);
    DeviceChangeNotifier::GetInstance()->SetCallback(&RestartOpenAL);
    return opened;
}

void ShutdownOpenAL(bool destroyPool)
{
    std::lock_guard<std::mutex> guard(g_SystemLock);
    if (destroyPool)
    {
        DeviceChangeNotifier::GetInstance()->SetCallback(nullptr);
        // The pool goes before the output is closed, while its channels can still delete their
        // sources. g_Pool is null before the deletion starts, so a RestartOpenAL that was waiting
        // for the lock finds no pool.
        delete g_Pool.exchange(nullptr);
    }
    openal::CloseOutput();
}

void RestartOpenAL()
{
    std::lock_guard<std::mutex> guard(g_SystemLock);
    diag::CLog::GetInstance()->Write("sound", diag::LogInfo, "default playback device changed");
    if (COpenALPool* pool = g_Pool.load())
        pool->Restart();
}
} // namespace sound
} // namespace bw
