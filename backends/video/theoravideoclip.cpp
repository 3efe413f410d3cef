/*
 * Moves a fixed set of frame buffers round between m_Free and m_Ready. The worker takes a free
 * buffer with beginDecoding(), fills it with decode() while the lock is released, and queues it
 * with endDecoding(); the caller's getNextFrame() and popFrame() give buffers back and signal
 * m_Changed. The mutex and condition variable are references passed in by the manager, which
 * shares them with its other clips.
 */
#include "backends/video/theoravideoclip.h"

namespace
{
// Timers count in float seconds: a frame due within this much is shown.
const double DueTolerance = 1e-4;
} // namespace

TheoraVideoClip::TheoraVideoClip(TheoraDataSource* source, int precachedFrames, std::mutex& lock,
                                 std::condition_variable& changed)
    : m_Source(source), m_Decoder(source), m_Timer(&m_OwnTimer), m_EndOfStream(false), m_Busy(false),
      m_LastFrameNumber(-1), m_Duration(0.0), m_Lock(lock), m_Changed(changed)
{
    // Empty slots for now: the picture size is known after open() has read the headers.
    m_Frames.resize(precachedFrames);
}

TheoraVideoClip::~TheoraVideoClip() = default;

bool TheoraVideoClip::open(TheoraAudioInterfaceFactory* factory)
{
    if (!m_Decoder.open())
        return false;
    for (std::unique_ptr<TheoraVideoFrame>& frame : m_Frames)
    {
        frame.reset(new TheoraVideoFrame(getWidth(), getHeight()));
        m_Free.push_back(frame.get());
    }
    m_Duration = m_Decoder.getFrameCount() * m_Decoder.getFrameDuration();
    // Headers without a frame that decodes would give a clip of no length
    // whose clock never ends: the first frame is decoded here, or the file
    // is refused.
    TheoraVideoFrame* first = beginDecoding();
    long frameNumber = 0;
    const bool decoded = decode(first, frameNumber);
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        endDecoding(first, decoded, frameNumber);
    }
    if (!decoded)
        return false;
    if (factory && m_Decoder.getSoundChannels() > 0)
        m_Audio.reset(
            factory->createInstance(this, m_Decoder.getSoundChannels(), m_Decoder.getSoundFrequency()));
    return true;
}

float TheoraVideoClip::getDuration() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return static_cast<float>(m_Duration);
}

void TheoraVideoClip::update(float timeDelta)
{
    m_Timer->update(timeDelta);
    // A duration of 0 means not known yet, so the clock is not held back.
    float duration = getDuration();
    if (duration > 0.0f && m_Timer->getTime() > duration)
        m_Timer->seek(duration);
}

void TheoraVideoClip::dropFront()
{
    m_Free.push_back(m_Ready.front());
    m_Ready.pop_front();
}

TheoraVideoFrame* TheoraVideoClip::getNextFrame()
{
    double now = m_Timer->getTime() + DueTolerance;
    std::lock_guard<std::mutex> lock(m_Lock);
    bool dropped = false;
    // The front frame goes only when the one behind it is due as well. With frames at 0.00, 0.04
    // and 0.08 and the timer at 0.05, the first is dropped and the second returned.
    while (m_Ready.size() >= 2 && m_Ready[1]->m_Time <= now)
    {
        dropFront();
        dropped = true;
    }
    if (dropped)
        m_Changed.notify_all();
    if (m_Ready.empty() || m_Ready.front()->m_Time > now)
        return nullptr;
    return m_Ready.front();
}

void TheoraVideoClip::popFrame()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Ready.empty())
        return;
    dropFront();
    m_Changed.notify_all();
}

int TheoraVideoClip::getNumReadyFrames() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return static_cast<int>(m_Ready.size());
}

bool TheoraVideoClip::isDone() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_EndOfStream && !m_Busy && m_Ready.empty();
}

void TheoraVideoClip::waitForCache()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // A frame being decoded is in neither queue, so m_Free can be empty before m_Ready is full;
    // hence the test of m_Busy.
    m_Changed.wait(lock, [this] { return !m_Busy && (m_EndOfStream || m_Free.empty()); });
}

TheoraVideoFrame* TheoraVideoClip::beginDecoding()
{
    // m_Free must not be empty: needsDecoding() checks that for the worker, and open() has just
    // filled it.
    TheoraVideoFrame* frame = m_Free.back();
    m_Free.pop_back();
    m_Busy = true;
    return frame;
}

void TheoraVideoClip::endDecoding(TheoraVideoFrame* frame, bool decoded, long frameNumber)
{
    m_Busy = false;
    if (!decoded)
    {
        m_Free.push_back(frame);
        m_EndOfStream = true;
        // A stream cut short of its last page, or measured from a page
        // before its end, ends where its frames end.
        double end = (m_LastFrameNumber + 1) * m_Decoder.getFrameDuration();
        if (end > m_Duration)
            m_Duration = end;
        return;
    }
    m_LastFrameNumber = frameNumber;
    frame->m_FrameNumber = frameNumber;
    // The time comes from the frame number, so a skipped frame leaves a gap and does not pull
    // later frames forward.
    frame->m_Time = frameNumber * m_Decoder.getFrameDuration();
    m_Ready.push_back(frame);
}
