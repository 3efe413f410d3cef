// The soundtrack side of a clip. The kit finds a clip's Vorbis stream and
// asks the installed factory for an interface with its channel count and
// frequency; soundtracks are not decoded here, so an interface receives no
// samples from this kit.
#pragma once

class TheoraVideoClip;

class TheoraAudioInterface
{
public:
    TheoraAudioInterface(TheoraVideoClip* owner, int channels, int frequency)
        : m_Clip(owner), m_NumChannels(channels), m_Frequency(frequency)
    {
    }
    virtual ~TheoraAudioInterface() = default;

    // count interleaved samples.
    virtual void insertData(float* samples, int count) = 0;

    TheoraVideoClip* getClip() const { return m_Clip; }
    int getNumChannels() const { return m_NumChannels; }
    int getFrequency() const { return m_Frequency; }

protected:
    TheoraVideoClip* m_Clip;
    int m_NumChannels;
    int m_Frequency;
};

class TheoraAudioInterfaceFactory
{
public:
    virtual ~TheoraAudioInterfaceFactory() = default;
    // The clip owns the result.
    virtual TheoraAudioInterface* createInstance(TheoraVideoClip* owner, int channels, int frequency) = 0;
};
