/*
 * Turns waiting SDL events into message records and hands them out one by one from the front of a
 * single queue. Peek reads SDL again only once that queue is empty, so records already posted go
 * out before newer events.
 */
#include "platform/window/messagepump.h"

#include <SDL.h>

namespace bw
{
namespace platform
{
void CMessagePump::Fill()
{
    // Runs first, so that what it posts stands ahead of the events read below.
    if (m_Poller)
        m_Poller();
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        // The buffer is shared by all events; without this, earlier records would be queued twice.
        m_Translated.clear();
        m_Translator.Translate(event, m_Translated);
        m_Queue.insert(m_Queue.end(), m_Translated.begin(), m_Translated.end());
    }
}

bool IsCloseWaiting()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT))
        return true;
    SDL_Event events[64];
    const int count = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i)
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE)
            return true;
    return false;
}

bool CMessagePump::Peek(MessageRecord& message)
{
    if (m_Queue.empty())
        Fill();
    if (m_Queue.empty())
        return false;
    message = m_Queue.front();
    m_Queue.pop_front();
    return true;
}
} // namespace platform
} // namespace bw
