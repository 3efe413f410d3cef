/*
 * Takes warning and error texts from the threads of the sound system and either shows the box at
 * once or logs and queues it. Deliver makes that choice through MayShowNow, from the calling
 * thread and its count of living CDeferAudioBoxes. FlushAudioMessages later empties the queue on a
 * thread that may show boxes. One mutex guards both the queue and the main thread's id.
 */
#include "sound/audiomessages.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "core/log.h"
#include "core/messagebox.h"

namespace bw
{
namespace sound
{
namespace
{
struct PendingBox
{
    std::string caption;
    std::string text;
    bool unsuppressed;

    bool operator==(const PendingBox& other) const
    {
        return unsuppressed == other.unsuppressed && caption == other.caption && text == other.text;
    }
};

struct MessageQueue
{
    std::mutex lock;
    std::deque<PendingBox> boxes;
    std::thread::id mainThread;
    bool mainThreadSet = false;
};

MessageQueue& Queue()
{
    static MessageQueue* queue = new MessageQueue; // used by threads until exit
    return *queue;
}

// A count and not a flag, so that when the inner of two nested CDeferAudioBoxes ends, the outer
// one still holds boxes back.
thread_local int t_DeferDepth = 0;

bool MayShowNow()
{
    MessageQueue& queue = Queue();
    std::lock_guard<std::mutex> guard(queue.lock);
    // Until a main thread is named (the audio manager's start), any thread
    // without a lock shows its boxes itself.
    return t_DeferDepth == 0 && (!queue.mainThreadSet || queue.mainThread == std::this_thread::get_id());
}

void ShowBox(const PendingBox& box)
{
    if (!box.unsuppressed)
    {
        diag::message::ShowFormatted(box.caption.c_str(), "%s", box.text.c_str());
        return;
    }
    const bool suppressed = diag::message::IsSuppressed();
    diag::message::Supress(false);
    diag::message::ShowA(box.caption.c_str(), box.text.c_str());
    diag::message::Supress(suppressed);
}

void Deliver(PendingBox box)
{
    // Asked before the lock below is taken: MayShowNow locks the same mutex, which is not
    // recursive.
    if (MayShowNow())
    {
        ShowBox(box);
        return;
    }
    MessageQueue& queue = Queue();
    std::lock_guard<std::mutex> guard(queue.lock);
    // Returning here also skips the log line, so a repeated text is logged once for as long as it
    // waits.
    for (const PendingBox& waiting : queue.boxes)
        if (waiting == box)
            return;
    diag::CLog::GetInstance()->Write("sound", diag::LogError, "%s: %s", box.caption.c_str(),
                                     box.text.c_str());
    queue.boxes.push_back(std::move(box));
}
} // namespace

void SetAudioMainThread()
{
    MessageQueue& queue = Queue();
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.mainThread = std::this_thread::get_id();
    queue.mainThreadSet = true;
}

void ShowAudioMessage(const char* caption, const char* format, ...)
{
    char text[diag::message::FormattedTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Deliver(PendingBox{caption, text, false});
}

void ShowAudioWarning(const char* caption, const char* text)
{
    Deliver(PendingBox{caption, text, true});
}

void FlushAudioMessages()
{
    if (!MayShowNow())
        return;
    std::deque<PendingBox> boxes;
    {
        MessageQueue& queue = Queue();
        std::lock_guard<std::mutex> guard(queue.lock);
        // Swapped out under the lock and shown after its release, because a modal box would
        // otherwise block other threads in Deliver until it is closed.
        boxes.swap(queue.boxes);
    }
    for (const PendingBox& box : boxes)
        ShowBox(box);
}

size_t PendingAudioMessages()
{
    MessageQueue& queue = Queue();
    std::lock_guard<std::mutex> guard(queue.lock);
    return queue.boxes.size();
}

CDeferAudioBoxes::CDeferAudioBoxes()
{
    ++t_DeferDepth;
}

CDeferAudioBoxes::~CDeferAudioBoxes()
{
    --t_DeferDepth;
}
} // namespace sound
} // namespace bw
