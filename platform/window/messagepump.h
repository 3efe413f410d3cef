// The main thread's message queue: posted messages first, then the messages
// that the waiting SDL events translate to, in order.
#pragma once

#include "platform/win32/winmessages.h"
#include "platform/window/eventtranslator.h"

#include <deque>
#include <functional>
#include <vector>

namespace bw
{
namespace platform
{
class CMessagePump
{
public:
    explicit CMessagePump(CEventTranslator& translator) : m_Translator(translator) {}

    void Post(const MessageRecord& message) { m_Queue.push_back(message); }
    // Runs before the SDL events are read (outside notifications post here).
    void SetPoller(std::function<void()> poller) { m_Poller = poller; }
    // Removes and returns the next message; false when none is waiting.
    bool Peek(MessageRecord& message);

private:
    void Fill();

    CEventTranslator& m_Translator;
    std::deque<MessageRecord> m_Queue;
    std::function<void()> m_Poller;
    std::vector<MessageRecord> m_Translated;
};
// Whether the window system holds a close of a window or a quit in its
// queue; the events stay there for the message loop.
bool IsCloseWaiting();
} // namespace platform
} // namespace bw
