// The sounds that clip objects started: one list for the whole program of
// (object, audio-manager handle) pairs, so that an object can pause, mute and
// stop its own. Every operation touches only the given object's pairs; the
// audio manager is asked only about pairs that exist.
#pragma once

#include <cstddef>

namespace bw
{
namespace misc
{
namespace anim
{
class CClipObject;

namespace clipsounds
{
void Add(const CClipObject* object, unsigned handle);
// Forgets the pairs whose sound the audio manager no longer knows.
void DropFinished(const CClipObject* object);
void Pause(const CClipObject* object, bool pause);
// Volume 0, or back to each sound's maximum.
void Mute(const CClipObject* object, bool mute);
// Stops the object's sounds at once and forgets them.
void StopAll(const CClipObject* object);
size_t Count(const CClipObject* object);
} // namespace clipsounds
} // namespace anim
} // namespace misc
} // namespace bw
