/*
 * Stands in for sound output in the video kit: samples are dropped, and the time is only kept
 * within the clip's length.
 */
#include "graphics/videoaudio.h"

#include "backends/video/theoravideoclip.h"

namespace bw
{
namespace graphics
{
namespace
{
// Read once by each new interface, so a change does not reach those that exist.
int s_VideoSoundVolume = 100;
}

void SetVideoSoundVolume(int volume)
{
    s_VideoSoundVolume = volume;
}

CBassInterface::CBassInterface(TheoraVideoClip* owner, int channels, int frequency)
    : TheoraAudioInterface(owner, channels, frequency),
      m_Samples(static_cast<size_t>(channels > 0 ? channels : 0) * (frequency > 0 ? frequency : 0)),
      m_Stream(0), m_Volume(s_VideoSoundVolume)
{
}

void CBassInterface::insertData(float*, int) {}

void CBassInterface::seek(float) {}

// With a duration of 10, a time of 12.5 becomes 10; without a clip the limit is 0.
void CBassInterface::update(float)
{
    float duration = m_Clip ? m_Clip->getDuration() : 0.0f;
    if (m_Time > duration)
        m_Time = duration;
}

TheoraAudioInterface* CBassInterfaceFactory::createInstance(TheoraVideoClip* owner, int channels,
                                                            int frequency)
{
    return new CBassInterface(owner, channels, frequency);
}
} // namespace graphics
} // namespace bw
