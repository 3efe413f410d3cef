// The music tracks. Start-up loads their options and every tick updates
// them; the tracks themselves and their fades come with the music.
#pragma once

namespace game
{
class CTrackManager
{
public:
    // Created on first use and destroyed at process exit.
    static CTrackManager* Instance();

    void LoadTracksOptions() {}
    void Update() {}
};
} // namespace game
