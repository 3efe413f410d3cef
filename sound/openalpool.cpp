/*
 * Runs sound output directly on OpenAL: it opens the device and context and feeds a fixed set of
 * sources from decoded streams. A sound is taken with Allocate, begun with Start, topped up by
 * Refill on the streaming thread and handed back with Release. g_Context is the common gate:
 * channels make AL calls only while it is set and otherwise just keep their fields for later. A
 * device change goes from RestartOpenAL to COpenALPool::Restart, which locks the pool and its
 * channels, saves them, reopens the device and restores them. g_SystemLock keeps this apart from
 * start-up and shutdown.
 */
#include "sound/openalpool.h"

#include <cmath>
#include <mutex>

#include <AL/alext.h>

#include "core/log.h"
#include "core/timemanager.h"
#include "sound/audiomessages.h"
#include "sound/devicechangenotifier.h"

namespace bw
{
namespace sound
{
namespace
{
const char* const SourceName = "sound\\openalpool";

std::atomic<ALCdevice*> g_Device(nullptr);
std::atomic<ALCcontext*> g_Context(nullptr);
std::atomic<COpenALPool*> g_Pool(nullptr);
std::atomic<bool> g_StereoAngles(false);
std::atomic<COpenALPool::LockTrace> g_LockTrace(nullptr);
std::atomic<DeviceOpener> g_DeviceOpener(nullptr);
std::atomic<const ALCint*> g_ContextAttributes(nullptr);
// Start-up, shutdown and device changes never overlap.
std::mutex g_SystemLock;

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

void DestroyContext()
{
    // The pointer is emptied first, so that HasAudioContext turns false before the context goes
    // away. A context must not be current when it is destroyed, hence the call with null.
    if (ALCcontext* context = g_Context.exchange(nullptr))
    {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    // The old device is closed after its context, so that a restart does
    // not leave every previous device open.
    if (ALCdevice* device = g_Device.exchange(nullptr))
        alcCloseDevice(device);
}
} // namespace

bool HasAudioContext()
{
    return g_Context.load() != nullptr;
}

bool CheckALError(const char* source, int line)
{
    // Reading the error also clears it, so it is reported once. A check placed later would blame
    // the wrong call.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return true;
    const ALchar* text = alGetString(error);
    ShowAudioMessage("OpenAL error", "%s\nFile %s, line %i.", text ? text : "", source, line);
    return false;
}

COpenALPool* GetPool()
{
    return g_Pool.load();
}

COpenALChannel::COpenALChannel()
    : m_Stream(COpenALPool::BufferBytes), m_Buffers{0, 0, 0, 0}, m_NextBuffer(-1), m_Source(0), m_HasSource(false),
      m_State(StateStopped), m_Loop(false), m_Gain(1.0f), m_Balance(0.0f), m_PositionOffset(0.0), m_Underruns(0),
      m_SavedPlaying(false), m_SavedPaused(false), m_SavedPosition(0.0), m_SavedTime(0.0)
{
    CreateSource();
}

COpenALChannel::~COpenALChannel()
{
    m_Stream.Close();
    DeleteSource();
}

void COpenALChannel::CreateSource()
{
    if (!HasAudioContext() || m_HasSource)
        return;
    alGenSources(1, &m_Source);
    AL_CHECK();
    alGenBuffers(COpenALPool::BuffersPerChannel, m_Buffers);
    AL_CHECK();
    m_HasSource = true;
    alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
    AL_CHECK();
    alSourcef(m_Source, AL_GAIN, m_Gain);
    AL_CHECK();
    ApplyPan();
}

void COpenALChannel::DeleteSource()
{
    if (!m_HasSource)
        return;
    // Cleared even when there is no context to delete the names in, because CreateSource makes new
    // ones only while this flag is down.
    m_HasSource = false;
    if (!HasAudioContext())
        return;
    alDeleteSources(1, &m_Source);
    AL_CHECK();
    alDeleteBuffers(COpenALPool::BuffersPerChannel, m_Buffers);
    AL_CHECK();
}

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

int COpenALChannel::ReadPcm(void* buffer, int bytes)
{
    if (!m_Stream.IsOpen() || (m_Stream.IsEnd() && !m_Loop))
        return 0;
    int read = m_Stream.Read(buffer, bytes);
    if (read == 0 && m_Loop && m_Stream.IsEnd() && m_Stream.Restart())
        read = m_Stream.Read(buffer, bytes);
    return read;
}

void COpenALChannel::FillAndQueue(ALuint buffer, const void* pcm, int bytes)
{
    const ALenum format = m_Stream.IsStereo() ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // alBufferData copies the samples, so the caller can reuse its stack array at once. The buffer
    // must not be in a queue when it is filled, which is why Stop and Refill unqueue first.
    alBufferData(buffer, format, pcm, bytes, m_Stream.GetRate());
    AL_CHECK();
    alSourceQueueBuffers(m_Source, 1, &buffer);
    AL_CHECK();
}

void COpenALChannel::Start()
{
    CAudioLock lock(m_Lock);
    if (!HasAudioContext() || !m_HasSource || m_State != StateStopped)
        return;
    // The balance may have been set before this stream was opened, and whether it is mono or
    // stereo decides how it is applied.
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
    alSourcePlay(m_Source);
    AL_CHECK();
    m_State = StatePlaying;
}

void COpenALChannel::Stop()
{
    CAudioLock lock(m_Lock);
    m_State = StateStopped;
    if (HasAudioContext() && m_HasSource)
    {
        // Stopping marks the queued buffers as processed, and only processed buffers can be
        // unqueued.
        alSourceStop(m_Source);
        AL_CHECK();
        ALint processed = 0;
        alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
        AL_CHECK();
        if (processed > 0)
        {
            // Unqueued into a scratch array: the names come back in queue
            // order, which need not match the buffer array's.
            ALuint names[COpenALPool::BuffersPerChannel];
            alSourceUnqueueBuffers(m_Source, std::min<ALint>(processed, COpenALPool::BuffersPerChannel), names);
            AL_CHECK();
        }
    }
    // Negative means that nothing is queued. Start sets 0, and the remainder taken in Refill keeps
    // the value between 0 and 3, so a running channel does not look empty.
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
        alSourcePause(m_Source);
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
        m_State = StateStopped;
        Start();
        return;
    }
    if (HasAudioContext() && m_HasSource)
    {
        alSourcePlay(m_Source);
        AL_CHECK();
    }
    m_State = StatePlaying;
}

void COpenALChannel::Seek(double seconds)
{
    CAudioLock lock(m_Lock);
    // Comes first because the queue still holds sound from the old position, and because Stop
    // zeroes m_PositionOffset, which is set afterwards.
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
        alSourcef(m_Source, AL_GAIN, gain);
        AL_CHECK();
    }
}

void COpenALChannel::SetBalance(float balance)
{
    CAudioLock lock(m_Lock);
    m_Balance = std::max(-1.0f, std::min(1.0f, balance));
    ApplyPan();
}

void COpenALChannel::ApplyPan()
{
    if (!HasAudioContext() || !m_HasSource)
        return;
    if (!m_Stream.IsStereo())
    {
        // A mono source on the unit circle in front of the listener.
        alSource3f(m_Source, AL_POSITION, m_Balance, 0.0f, -std::sqrt(1.0f - m_Balance * m_Balance));
        AL_CHECK();
        return;
    }
    if (!g_StereoAngles.load())
        return;
    // Both halves of the stereo image move from their places (30 degrees
    // left and right) toward the side, where full balance puts them both
    // (angles counter-clockwise from straight ahead, in radians).
    const float side = static_cast<float>(m_Balance < 0.0f ? M_PI / 2.0 : -M_PI / 2.0);
    // At balance 0.5, side is -90 degrees: the left angle goes from 30 to 30 - 120 * 0.5 = -30 and
    // the right one from -30 to -30 - 60 * 0.5 = -60, so the image moves right and narrows from 60
    // to 30 degrees. At balance 1 both are -90.
    const float share = std::fabs(m_Balance);
    const float left = static_cast<float>(M_PI / 6.0);
    const ALfloat angles[2] = {left + (side - left) * share, -left + (side + left) * share};
    alSourcefv(m_Source, AL_STEREO_ANGLES, angles);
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
    // SaveForRestart leaves a running channel in StateStopped, so without the context test a sound
    // waiting for a new device would look finished.
    return HasAudioContext() && m_State == StateStopped;
}

bool COpenALChannel::HasPlayedToTheEnd()
{
    if (m_Loop || !HasAudioContext() || !m_HasSource)
        return false;
    // If the query fails, this value stands and the end of the stream alone decides. Refill starts
    // its query from AL_PLAYING instead, so that a failure there is not counted as an underrun.
    ALint state = AL_STOPPED;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    AL_CHECK();
    return state == AL_STOPPED && m_Stream.IsEnd();
}

void COpenALChannel::CheckEnd()
{
    CAudioLock lock(m_Lock);
    if (HasPlayedToTheEnd())
        m_State = StateStopped;
}

double COpenALChannel::GetPosition()
{
    CAudioLock lock(m_Lock);
    if (!HasAudioContext() || !m_HasSource)
        return 0.0;
    ALfloat offset = 0.0f;
    // AL_SEC_OFFSET counts from the oldest buffer still queued, so it drops when one is unqueued.
    // Refill adds the length of that buffer to m_PositionOffset, and the sum runs on without a
    // jump.
    alGetSourcef(m_Source, AL_SEC_OFFSET, &offset);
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
    ALint processed = 0;
    alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
    AL_CHECK();
    if (processed <= 0 || m_NextBuffer < 0)
        return;

    // The 2 is the size of a 16-bit sample. Mono at 22050 Hz makes 44100 bytes a second, so
    // unqueuing a full buffer of 8192 bytes moves the position on by about 0.186 s.
    const double bytesPerSecond = static_cast<double>(m_Stream.GetRate()) * m_Stream.GetChannels() * 2;
    alignas(int16_t) unsigned char pcm[COpenALPool::BufferBytes];
    int queued = 0;
    for (ALint i = 0; i < processed; ++i)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_Source, 1, &buffer);
        AL_CHECK();
        ALint size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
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
            m_State = StateStopped;
            return;
        }
        m_NextBuffer = (m_NextBuffer + 1) % COpenALPool::BuffersPerChannel;
    }
    // A paused source is given new data but must not be started here, and a one-shot with nothing
    // left to queue is allowed to play out.
    if (queued == 0 || m_State != StatePlaying)
        return;
    ALint state = AL_PLAYING;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    AL_CHECK();
    if (state == AL_STOPPED) // ran dry before this refill
    {
        ++m_Underruns;
        alSourcePlay(m_Source);
        AL_CHECK();
    }
}

void COpenALChannel::SaveForRestart(double nowMs)
{
    // With no context there is no source to save from. Values saved at an earlier change stay as
    // they are and are used once a device is back.
    if (!HasAudioContext())
        return;
    // A one-shot that has played out is finished, whether or not its end
    // was noticed yet.
    if (HasPlayedToTheEnd())
        m_State = StateStopped;
    m_SavedPlaying = m_State != StateStopped;
    if (m_SavedPlaying)
    {
        m_SavedPaused = m_State == StatePaused;
        m_SavedPosition = GetPosition();
        m_SavedTime = nowMs;
        Stop();
    }
    DeleteSource();
}

void COpenALChannel::RestoreAfterRestart(double nowMs)
{
    // Done before the tests, because idle channels need a source on the new context too.
    CreateSource();
    if (!m_SavedPlaying || !HasAudioContext())
        return;
    m_SavedPlaying = false;
    // A paused channel comes back paused where it was; a playing one where it
    // would be now.
    double target = m_SavedPosition + (m_SavedPaused ? 0.0 : (nowMs - m_SavedTime) / 1000.0);
    // A loop goes round meanwhile; a one-shot whose target lies past its end
    // is finished.
    const double length = m_Stream.GetDuration();
    // The position is not folded when a loop starts over, so the target may lie several rounds on:
    // saved at 23.5 s in a loop of 10 s and restored 0.5 s later, fmod(24, 10) gives 4 s.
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
    // Started in the constructor body, when the channels the thread walks through are already
    // built.
    if (startStreaming)
        m_Thread = core::StartThread(&COpenALPool::StreamingThread, this);
}

COpenALPool::~COpenALPool()
{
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
    // Held for the whole pass, so that Restart cannot replace the device between two channels.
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
        // A file that does not open ends the search without trying another channel; the message
        // below is for a full pool only.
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

void COpenALPool::Restart()
{
    CDeferAudioBoxes defer;
    // The pool lock comes first, as in StreamingPass. Taking the channel locks before it could
    // deadlock with a pass that holds the pool lock and waits for a channel.
    m_Lock.Enter();
    TraceLock(-1);
    for (int i = 0; i < ChannelCount; ++i)
    {
        m_Channels[i].m_Lock.Enter();
        TraceLock(i);
    }
    const double changeBegan = core::GetTimeMs();
    for (COpenALChannel& channel : m_Channels)
        channel.SaveForRestart(changeBegan);
    DestroyContext();
    // The result is not needed: if no device opens, RestoreAfterRestart finds no context and
    // leaves the saved channels waiting for the next change.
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
    const DeviceOpener open = g_DeviceOpener.load();
    ALCdevice* device = open ? open() : alcOpenDevice(nullptr);
    if (!device)
    {
        ShowAudioWarning("Warning", "Cannot initialize audio subsystem.");
        return false;
    }
    // Stored before the context is made, so that DestroyContext can close the device even when
    // creating the context fails.
    g_Device = device;
    ALCcontext* context = alcCreateContext(device, open ? g_ContextAttributes.load() : nullptr);
    const ALCenum error = alcGetError(device);
    if (error != ALC_NO_ERROR || !context)
    {
        const ALCchar* text = alcGetString(device, error);
        ShowAudioMessage("OpenAL ALC error", "%s\nFile %s, line %i.", text ? text : "", SourceName, __LINE__);
        if (context)
            alcDestroyContext(context);
        return false;
    }
    alcMakeContextCurrent(context);
    // Set only once the context is current, because HasAudioContext tells other threads that AL
    // calls may be made. The extension query below needs a current context as well.
    g_Context = context;
    g_StereoAngles = alIsExtensionPresent("AL_EXT_STEREO_ANGLES") == AL_TRUE;

    const ALfloat origin[3] = {0.0f, 0.0f, 0.0f};
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_POSITION, origin);
    AL_CHECK();
    alListenerfv(AL_VELOCITY, origin);
    AL_CHECK();
    alListenerfv(AL_ORIENTATION, orientation);
    AL_CHECK();
    return true;
}
} // namespace

bool InitOpenAL(bool createPool)
{
    // This path takes no lock, since Restart uses it while RestartOpenAL already holds
    // g_SystemLock, which is not recursive.
    if (!createPool)
        return OpenDeviceAndContext();
    std::lock_guard<std::mutex> guard(g_SystemLock);
    SetAudioMainThread();
    const bool opened = OpenDeviceAndContext();
    // A second call keeps the pool there is. The first one builds it after the device, because the
    // channel constructors create sources only when a context exists.
    if (!g_Pool.load())
        g_Pool = new COpenALPool(true);
    DeviceChangeNotifier::GetInstance()->SetCallback(&RestartOpenAL);
    return opened;
}

void SetDeviceOpener(DeviceOpener open, const ALCint* attributes)
{
    // Stored before the opener, so that a thread that sees the new opener also sees its
    // attributes. Only the pointer is kept and it is read at each opening, so the array must
    // outlive that use. A null opener goes back to the default device without attributes.
    g_ContextAttributes = attributes;
    g_DeviceOpener = open;
}

void ShutdownOpenAL(bool destroyPool)
{
    std::lock_guard<std::mutex> guard(g_SystemLock);
    if (destroyPool)
    {
        DeviceChangeNotifier::GetInstance()->SetCallback(nullptr);
        // Deleted before the context is destroyed, since the channels need it to delete their
        // sources and buffers.
        delete g_Pool.exchange(nullptr);
    }
    DestroyContext();
}

void RestartOpenAL()
{
    std::lock_guard<std::mutex> guard(g_SystemLock);
    diag::CLog::GetInstance()->Write("sound", diag::LogInfo, "default playback device changed");
    // The pool may be gone by the time a callback that was waiting for g_SystemLock gets it, so
    // null has to be expected here.
    if (COpenALPool* pool = g_Pool.load())
        pool->Restart();
}
} // namespace sound
} // namespace bw
