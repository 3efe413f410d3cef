#include "backends/video/theoratimer.h"

void TheoraTimer::update(float timeDelta)
{
    if (m_Paused)
        return;
    m_Time += timeDelta;
    // A timer group running backwards cannot take a clip before its start.
    if (m_Time < 0.0f)
        m_Time = 0.0f;
}
