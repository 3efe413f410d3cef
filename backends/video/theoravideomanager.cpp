/*
 * Runs one worker thread that keeps decoding a frame for whichever clip has a free buffer, and
 * sleeps on m_Changed when none has. m_Lock guards the clip list, the stop flag and the clips'
 * queues, and is released during the decoding itself. Whatever gives the worker something to do
 * has to notify m_Changed afterwards.
 */
#include "backends/video/theoravideomanager.h"

#include <algorithm>
#include <system_error>

namespace
{
TheoraVideoManager* s_Instance = nullptr;
}

TheoraVideoManager::TheoraVideoManager() : m_NextClip(0), m_Stopping(false)
{
    if (!s_Instance)
        s_Instance = this;
    try
    {
        m_Worker = std::thread(&TheoraVideoManager::work, this);
    }
    catch (const std::system_error&)
    {
        // No worker: every createVideoClip fails.
    }
}

TheoraVideoManager::~TheoraVideoManager()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Set under the lock, or the worker could test the flag, miss the notification and sleep
        // for good.
        m_Stopping = true;
    }
    m_Changed.notify_all();
    // Clips are deleted after the join, since the worker may still be decoding into one.
    if (m_Worker.joinable())
        m_Worker.join();
    for (TheoraVideoClip* clip : m_Clips)
        delete clip;
    if (s_Instance == this)
        s_Instance = nullptr;
}

TheoraVideoManager* TheoraVideoManager::getInstance()
{
    return s_Instance;
}

TheoraVideoClip* TheoraVideoManager::createVideoClip(TheoraDataSource* source, int outputMode,
                                                     int numPrecachedOverride)
{
    if (!source)
        return nullptr;
    int precached = numPrecachedOverride > 0 ? numPrecachedOverride : DefaultPrecachedFrames;
    // The clip owns the source from here, so deleting it on failure frees the source too.
    TheoraVideoClip* clip = new TheoraVideoClip(source, precached, m_Lock, m_Changed);
    if (outputMode != TH_BGRX || !m_Worker.joinable() || !clip->open(m_AudioFactory.get()))
    {
        delete clip;
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Clips.push_back(clip);
    }
    m_Changed.notify_all();
    return clip;
}

void TheoraVideoManager::destroyVideoClip(TheoraVideoClip* clip)
{
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        std::vector<TheoraVideoClip*>::iterator it = std::find(m_Clips.begin(), m_Clips.end(), clip);
        if (it == m_Clips.end())
            return;
        // Off the list first, so the worker cannot pick the clip again while the wait lets go of
        // the lock.
        m_Clips.erase(it);
        // The worker may be decoding it right now.
        m_Changed.wait(lock, [clip] { return !clip->m_Busy; });
    }
    delete clip;
}

int TheoraVideoManager::getNumClips() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return static_cast<int>(m_Clips.size());
}

void TheoraVideoManager::setAudioInterfaceFactory(TheoraAudioInterfaceFactory* factory)
{
    m_AudioFactory.reset(factory);
}

// Round robin over the clips that have room in their queue.
TheoraVideoClip* TheoraVideoManager::nextClipToDecode()
{
    for (size_t tried = 0; tried < m_Clips.size(); ++tried)
    {
        // With three clips and m_NextClip at 2 the order is 2, 0, 1; picking 0 makes the next
        // search start at 1. The modulo also covers an index left too large by an erased clip.
        TheoraVideoClip* clip = m_Clips[(m_NextClip + tried) % m_Clips.size()];
        if (clip->needsDecoding())
        {
            m_NextClip = (m_NextClip + tried + 1) % m_Clips.size();
            return clip;
        }
    }
    return nullptr;
}

void TheoraVideoManager::work()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    while (!m_Stopping)
    {
        TheoraVideoClip* clip = nextClipToDecode();
        if (!clip)
        {
            m_Changed.wait(lock);
            continue;
        }
        TheoraVideoFrame* frame = clip->beginDecoding();
        lock.unlock();
        long frameNumber = 0;
        bool decoded = clip->decode(frame, frameNumber);
        lock.lock();
        clip->endDecoding(frame, decoded, frameNumber);
        m_Changed.notify_all();
    }
}
