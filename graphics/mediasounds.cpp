/*
 * Keeps one borrowed CMediaSounds pointer, null until set, and hands it back unchecked.
 */
#include "graphics/mediasounds.h"

namespace bw
{
namespace graphics
{
namespace
{
CMediaSounds* s_Sounds = nullptr;
}

void SetMediaSounds(CMediaSounds* sounds)
{
    s_Sounds = sounds;
}

CMediaSounds* GetMediaSounds()
{
    return s_Sounds;
}
} // namespace graphics
} // namespace bw
