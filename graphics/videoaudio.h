// The video kit's audio side for the engine: video soundtracks are not
// played. The interface takes no samples, its timer only follows pause and
// play, and clips keep running on the kit's own timers.
#pragma once

#include "backends/video/theoraaudiointerface.h"
#include "backends/video/theoratimer.h"

#include <vector>

namespace bw
{
namespace graphics
{
class CBassInterface : public TheoraAudioInterface, public TheoraTimer
{
public:
    // Copies the video sound volume of the moment.
    CBassInterface(TheoraVideoClip* owner, int channels, int frequency);

    void insertData(float* samples, int count) override;
    void pause() override { m_Paused = true; }
    void play() override { m_Paused = false; }
    void seek(float time) override;
    // No stream gives time here; the time only stops at the clip's end.
    void update(float timeDelta) override;

    int GetVolume() const { return m_Volume; }
    bool HasStream() const { return m_Stream != 0; }

private:
    std::vector<float> m_Samples;
    unsigned m_Stream;
    int m_Volume;
};

class CBassInterfaceFactory : public TheoraAudioInterfaceFactory
{
public:
    TheoraAudioInterface* createInstance(TheoraVideoClip* owner, int channels, int frequency) override;
};

// The volume new video sound interfaces take (0..100, the game's sound
// volume).
void SetVideoSoundVolume(int volume);
} // namespace graphics
} // namespace bw
