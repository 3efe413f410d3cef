/*
 * Holds the single shared track manager as a function-local static.
 */
#include "game/trackmanager.h"

namespace game
{
CTrackManager* CTrackManager::Instance()
{
    static CTrackManager manager;
    return &manager;
}
} // namespace game
