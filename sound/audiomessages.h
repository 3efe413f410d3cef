// Boxes of the sound system. A box is modal, so only the main thread shows
// one, and only while it holds no lock of the channel pool. Anywhere else the
// text is logged at once (channel "sound", level 3) and its box waits for the
// main thread's next FlushAudioMessages; a text that is already waiting is not
// queued again, so an error repeated by every streaming pass gives one box.
#pragma once

#include <cstddef>

namespace bw
{
namespace sound
{
// The calling thread becomes the one that shows boxes.
void SetAudioMainThread();

// The engine's error box (printf-style text).
void ShowAudioMessage(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A box shown even while boxes are suppressed (the suppression flag is
// switched off for it and restored).
void ShowAudioWarning(const char* caption, const char* text);

// Main thread: shows the boxes that other threads handed over.
void FlushAudioMessages();
size_t PendingAudioMessages();

// While one exists on a thread, that thread's boxes are handed over too (a
// pool or channel lock is held).
class CDeferAudioBoxes
{
public:
    CDeferAudioBoxes();
    ~CDeferAudioBoxes();
    CDeferAudioBoxes(const CDeferAudioBoxes&) = delete;
    CDeferAudioBoxes& operator=(const CDeferAudioBoxes&) = delete;
};
} // namespace sound
} // namespace bw
