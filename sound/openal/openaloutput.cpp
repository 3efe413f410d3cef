/*
 * Keeps one OpenAL device and its context for the whole process and passes calls on sources,
 * buffers and the listener through to OpenAL. Those calls act on the current context, so
 * OpenOutput has to succeed first. OpenAL holds an error until it is fetched, which TakeError does
 * for the calls before it. CloseOutput belongs before another OpenOutput, which simply overwrites
 * the stored pointers.
 */
#include "sound/openal/openaloutput.h"

#include "sound/openal/deviceopener.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <atomic>
#include <type_traits>

namespace bw
{
namespace sound
{
namespace openal
{
// Names and float arrays are handed to OpenAL without casts, which needs these types to be the
// same.
static_assert(std::is_same<ALuint, unsigned>::value, "OpenAL names pass as unsigned");
static_assert(std::is_same<ALfloat, float>::value, "OpenAL floats pass as float");

namespace
{
std::atomic<ALCdevice*> g_Device(nullptr);
std::atomic<ALCcontext*> g_Context(nullptr);
std::atomic<bool> g_StereoAngles(false);
std::atomic<DeviceOpener> g_DeviceOpener(nullptr);
std::atomic<const ALCint*> g_ContextAttributes(nullptr);

ALint GetSourceInt(unsigned source, ALenum what, ALint whenUnknown)
{
    // A failed query leaves the value untouched, so the caller's fallback comes back.
    ALint value = whenUnknown;
    alGetSourcei(source, what, &value);
    return value;
}
} // namespace

void SetDeviceOpener(DeviceOpener open, const ALCint* attributes)
{
    // The list is stored before the opener because OpenOutput reads them the other way round:
    // whoever sees a new opener also sees its list.
    g_ContextAttributes = attributes;
    g_DeviceOpener = open;
}

OpenResult OpenOutput(std::string* contextError)
{
    const DeviceOpener open = g_DeviceOpener.load();
    ALCdevice* device = open ? open() : alcOpenDevice(nullptr);
    if (!device)
        return OutputNoDevice;
    // Stored before the context is tried, so that CloseOutput can close the device when the
    // context fails.
    g_Device = device;
    ALCcontext* context = alcCreateContext(device, open ? g_ContextAttributes.load() : nullptr);
    const ALCenum error = alcGetError(device);
    if (error != ALC_NO_ERROR || !context)
    {
        const ALCchar* text = alcGetString(device, error);
        if (contextError)
            *contextError = text ? text : "";
        // An error may be reported although a context was made; it is destroyed here because it is
        // never stored.
        if (context)
            alcDestroyContext(context);
        return OutputNoContext;
    }
    alcMakeContextCurrent(context);
    g_Context = context;
    // Extensions are looked up in the current context, so this has to follow
    // alcMakeContextCurrent.
    g_StereoAngles = alIsExtensionPresent("AL_EXT_STEREO_ANGLES") == AL_TRUE;
    return OutputOpened;
}

void CloseOutput()
{
    // The exchange lets one caller alone take the context, so a repeated call does nothing, and
    // HasOutput is false before the context is destroyed.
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

bool HasOutput()
{
    return g_Context.load() != nullptr;
}

bool HasStereoAngles()
{
    // Keeps the answer for the context opened last, even after CloseOutput.
    return g_StereoAngles.load();
}

const char* TakeError()
{
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return nullptr;
    const ALchar* text = alGetString(error);
    // An error without text gives an empty string, since null means no error.
    return text ? text : "";
}

void SetListenerPosition(float x, float y, float z)
{
    alListener3f(AL_POSITION, x, y, z);
}

void SetListenerVelocity(float x, float y, float z)
{
    alListener3f(AL_VELOCITY, x, y, z);
}

void SetListenerOrientation(const float at[3], const float up[3])
{
    const ALfloat orientation[6] = {at[0], at[1], at[2], up[0], up[1], up[2]};
    alListenerfv(AL_ORIENTATION, orientation);
}

void GenSource(unsigned* source)
{
    alGenSources(1, source);
}

void GenBuffers(int count, unsigned* buffers)
{
    alGenBuffers(count, buffers);
}

void DeleteSource(const unsigned* source)
{
    alDeleteSources(1, source);
}

void DeleteBuffers(int count, const unsigned* buffers)
{
    alDeleteBuffers(count, buffers);
}

void SetSourceRelative(unsigned source)
{
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
}

void SetSourceGain(unsigned source, float gain)
{
    alSourcef(source, AL_GAIN, gain);
}

void SetSourcePosition(unsigned source, float x, float y, float z)
{
    alSource3f(source, AL_POSITION, x, y, z);
}

void SetStereoAngles(unsigned source, const float angles[2])
{
    // Needs HasStereoAngles; without the extension OpenAL rejects the attribute and leaves an
    // error.
    alSourcefv(source, AL_STEREO_ANGLES, angles);
}

void FillBuffer(unsigned buffer, bool stereo, const void* pcm, int bytes, int rate)
{
    // OpenAL copies the samples, so pcm may be reused at once. The size must be whole frames: 4
    // bytes each for stereo, 2 for mono.
    alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm, bytes, rate);
}

void QueueBuffer(unsigned source, unsigned buffer)
{
    alSourceQueueBuffers(source, 1, &buffer);
}

void UnqueueBuffers(unsigned source, int count, unsigned* buffers)
{
    // Only processed buffers can be taken off; asking for more than CountProcessedBuffers gives is
    // an error.
    alSourceUnqueueBuffers(source, count, buffers);
}

void PlaySource(unsigned source)
{
    alSourcePlay(source);
}

void StopSource(unsigned source)
{
    // Stopping marks all queued buffers as processed, so they can then be unqueued.
    alSourceStop(source);
}

void PauseSource(unsigned source)
{
    alSourcePause(source);
}

int CountProcessedBuffers(unsigned source)
{
    return GetSourceInt(source, AL_BUFFERS_PROCESSED, 0);
}

int GetBufferSize(unsigned buffer)
{
    ALint size = 0;
    alGetBufferi(buffer, AL_SIZE, &size);
    return size;
}

float GetSecondsOffset(unsigned source)
{
    ALfloat offset = 0.0f;
    // Counted from the start of the queue, including processed buffers still in it, so unqueueing
    // them lowers the value.
    alGetSourcef(source, AL_SEC_OFFSET, &offset);
    return offset;
}

bool IsSourceStopped(unsigned source, bool whenUnknown)
{
    // A source that is paused or was never played does not count as stopped.
    return GetSourceInt(source, AL_SOURCE_STATE, whenUnknown ? AL_STOPPED : AL_PLAYING) == AL_STOPPED;
}
} // namespace openal
} // namespace sound
} // namespace bw
