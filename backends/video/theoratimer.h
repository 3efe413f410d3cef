// A clip's clock in seconds. The kit's own timer advances by the deltas its
// clip is updated with, unless paused; derived timers may take their time
// from elsewhere (an audio stream).
#pragma once

class TheoraTimer
{
public:
    TheoraTimer() : m_Time(0.0f), m_Paused(false) {}
    virtual ~TheoraTimer() = default;

    virtual float getTime() const { return m_Time; }
    virtual void update(float timeDelta);
    virtual void pause() { m_Paused = true; }
    virtual void play() { m_Paused = false; }
    virtual bool isPaused() const { return m_Paused; }
    virtual void seek(float time) { m_Time = time; }

protected:
    float m_Time;
    bool m_Paused;
};
