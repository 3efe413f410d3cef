// The OpenAL device with its current context, and the calls the channel pool
// makes on sources, buffers and the listener. Sources and buffers are OpenAL
// names; every call but the queries leaves its error for TakeError.
#pragma once

#include <string>

namespace bw
{
namespace sound
{
namespace openal
{
enum OpenResult
{
    OutputOpened,
    OutputNoDevice,
    // The device opened but its context did not; the device stays until
    // CloseOutput.
    OutputNoContext
};

// Opens the device (the default one, or the opener's of deviceopener.h) and
// makes a new context on it current. contextError gets ALC's text of a
// failed context.
OpenResult OpenOutput(std::string* contextError);
// Ends the context, then closes the device.
void CloseOutput();
// A context is current.
bool HasOutput();
// Stereo sources can be panned (AL_EXT_STEREO_ANGLES).
bool HasStereoAngles();
// The text of the error the last calls left, or null when they left none;
// clears it.
const char* TakeError();

void SetListenerPosition(float x, float y, float z);
void SetListenerVelocity(float x, float y, float z);
// Looking along at, with up above.
void SetListenerOrientation(const float at[3], const float up[3]);

void GenSource(unsigned* source);
void GenBuffers(int count, unsigned* buffers);
void DeleteSource(const unsigned* source);
void DeleteBuffers(int count, const unsigned* buffers);

// Positions relative to the listener.
void SetSourceRelative(unsigned source);
void SetSourceGain(unsigned source, float gain);
void SetSourcePosition(unsigned source, float x, float y, float z);
// Angles of a stereo source's left and right halves, counter-clockwise from
// straight ahead, in radians.
void SetStereoAngles(unsigned source, const float angles[2]);

// 16-bit samples, mono or stereo.
void FillBuffer(unsigned buffer, bool stereo, const void* pcm, int bytes, int rate);
void QueueBuffer(unsigned source, unsigned buffer);
// The names come back in queue order.
void UnqueueBuffers(unsigned source, int count, unsigned* buffers);

void PlaySource(unsigned source);
void StopSource(unsigned source);
void PauseSource(unsigned source);

// 0 when the query fails.
int CountProcessedBuffers(unsigned source);
int GetBufferSize(unsigned buffer);
float GetSecondsOffset(unsigned source);
// whenUnknown when the query fails.
bool IsSourceStopped(unsigned source, bool whenUnknown);
} // namespace openal
} // namespace sound
} // namespace bw
