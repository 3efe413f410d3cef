// The video kit's manager: makes and destroys clips and decodes them ahead on
// its one worker thread. The first manager made is the process's instance
// until it is destroyed; destruction stops and joins the worker and destroys
// the clips left.
#pragma once

#include "backends/video/theoraaudiointerface.h"
#include "backends/video/theoradatasource.h"
#include "backends/video/theoravideoclip.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Pixel layouts a clip can deliver.
enum TheoraOutputMode
{
    // u32 0xFFRRGGBB per pixel (bytes B, G, R, 0xFF).
    TH_BGRX = 2
};

class TheoraVideoManager
{
public:
    static constexpr int DefaultPrecachedFrames = 4;

    TheoraVideoManager();
    ~TheoraVideoManager();
    TheoraVideoManager(const TheoraVideoManager&) = delete;
    TheoraVideoManager& operator=(const TheoraVideoManager&) = delete;

    // The existing manager, or null.
    static TheoraVideoManager* getInstance();

    // Takes the source in every case; null when it holds no playable Theora
    // stream, the mode is not one of TheoraOutputMode or the worker could not
    // be started. numPrecachedOverride 0 keeps DefaultPrecachedFrames.
    TheoraVideoClip* createVideoClip(TheoraDataSource* source, int outputMode, int numPrecachedOverride = 0);
    void destroyVideoClip(TheoraVideoClip* clip);
    int getNumClips() const;

    // Takes ownership; replaces (and frees) an earlier factory.
    void setAudioInterfaceFactory(TheoraAudioInterfaceFactory* factory);
    TheoraAudioInterfaceFactory* getAudioInterfaceFactory() const { return m_AudioFactory.get(); }

private:
    void work();
    TheoraVideoClip* nextClipToDecode();

    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<TheoraVideoClip*> m_Clips;
    size_t m_NextClip;
    bool m_Stopping;
    std::unique_ptr<TheoraAudioInterfaceFactory> m_AudioFactory;
    std::thread m_Worker;
};
