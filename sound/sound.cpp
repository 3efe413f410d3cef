/*
 * Plays one sound on an OpenAL channel and keeps its type's count of users in step. Play takes a
 * channel through the type and counts the instance; Pause and an immediate Stop take it off the
 * count, and the last Resume puts it back. The setters change the base settings first and then
 * call ApplyVolume, which sends them to the channel. Update has to run regularly, since it notices
 * the end of a pass and moves the fades and the delayed stop on.
 */
#include "sound/sound.h"

#include <cmath>

#include "sound/openal/openalpool.h"
#include "sound/soundtype.h"

namespace bw
{
namespace sound
{
CSound::CSound(CSoundType* type)
    : CBaseSound(static_cast<const CBaseSound&>(*type)), m_Type(type), m_Channel(nullptr), m_PauseDepth(0)
{
}

CSound::~CSound()
{
    ReleaseChannel();
}

void CSound::ReleaseChannel()
{
    if (!m_Channel)
        return;
    // The pool can be absent; the pointer is cleared either way, so a second call does nothing.
    if (COpenALPool* pool = GetPool())
        pool->Release(m_Channel);
    m_Channel = nullptr;
}

void CSound::ChangeVolume(float delta, float time, float delay)
{
    CBaseSound::ChangeVolume(delta, time, delay);
    ApplyVolume();
}

void CSound::SetPriority(int priority)
{
    CBaseSound::SetPriority(priority);
    ApplyVolume();
}

void CSound::SetBalance(float balance, float time, float delay)
{
    CBaseSound::SetBalance(balance, time, delay);
    ApplyVolume();
}

void CSound::SetSpeed(float)
{
    ApplyVolume();
}

bool CSound::Play(float balance, float volume, int priority, int repeat, float)
{
    ReleaseChannel();
    m_Channel = m_Type->AcquireChannel();
    if (!m_Channel)
        return false;
    m_PauseDepth = 1;
    CBaseSound::SetBalance(balance, 0.0f, 0.0f);
    if (volume != KeepValue)
        m_Volume = ClampVolume(volume);
    CBaseSound::SetPriority(priority);
    CBaseSound::SetRepeatCount(repeat);
    m_Type->AddUser();
    m_Type->NoteStart();
    m_Channel->SetGain(GetEffectiveVolume() / 100.0f);
    m_Channel->SetBalance(m_Balance);
    // A count of -1 loops in the channel itself; finite repeats are started again by EndOfPlay.
    m_Channel->SetLoop(m_RepeatCount == -1);
    m_Channel->Start();
    m_PauseDepth = 0;
    return true;
}

void CSound::Stop(float fade)
{
    if (fade == 0.0f)
    {
        // A paused instance was already taken off the count by Pause, and m_Stopped keeps a second
        // call from taking it off twice.
        if (!m_Stopped && m_PauseDepth == 0)
            m_Type->RemoveUser();
        m_Stopped = true;
        CBaseSound::SetRepeatCount(0);
        return;
    }
    m_StopTimer = CFadeRecord(m_TimerGroup.Get(), 0.0f, fade, 0.0f);
}

void CSound::PauseFades(bool pause)
{
    for (CFadeRecord& fade : m_VolumeFades)
        fade.Pause(pause);
    m_BalanceFade.Pause(pause);
}

void CSound::Pause()
{
    if (!m_Channel)
        return;
    if (m_PauseDepth == 0)
        m_Type->RemoveUser();
    PauseFades(true);
    if (++m_PauseDepth == 1)
        m_Channel->Pause();
}

void CSound::Resume()
{
    if (!m_Channel || m_PauseDepth == 0)
        return;
    // Only the concurrency limit: the least delay between starts is about
    // starts, and would stop all but one of several paused instances.
    if (!m_Type->HasRoom())
    {
        Stop(0.0f);
        return;
    }
    PauseFades(false);
    // From depth 2 the first Resume gives 1 and returns; the next one reaches 0 and counts the
    // user again.
    m_PauseDepth = std::max(m_PauseDepth - 1, 0);
    if (m_PauseDepth != 0)
        return;
    m_Type->AddUser();
    m_Type->NoteStart();
    m_Channel->Resume();
}

void CSound::EndOfPlay()
{
    if (m_Stopped)
    {
        Stop(0.0f);
        return;
    }
    if (m_RepeatCount == -1)
        return; // the channel loops by itself
    --m_RepeatCount;
    if (m_RepeatCount > 0)
    {
        // Play counts the instance again, so the finished pass is taken off first. A count of 3
        // gives three passes: 3 to 2 and 2 to 1 replay, 1 to 0 stops.
        m_Type->RemoveUser();
        Play(KeepValue, KeepValue, KeepValue, KeepValue, KeepValue);
    }
    else
        Stop(0.0f);
}

void CSound::ApplyVolume()
{
    if (!m_Channel)
    {
        Stop(0.0f);
        return;
    }
    m_Channel->SetGain(GetEffectiveVolume() / 100.0f);
    m_Channel->SetBalance(m_Balance);
    if (m_PauseDepth == 0 && m_Channel->IsStopped())
        EndOfPlay();
}

void CSound::Update()
{
    if (m_Channel)
    {
        m_Channel->CheckEnd();
        if (m_PauseDepth == 0 && m_Channel->IsStopped())
            EndOfPlay();
    }
    else
        Stop(0.0f);
    AdvanceTimedChanges();
}

void CSound::AdvanceTimedChanges()
{
    bool changed = !m_VolumeFades.empty();
    for (auto fade = m_VolumeFades.begin(); fade != m_VolumeFades.end();)
    {
        const float increment = fade->Step();
        // A virtual call: the instance re-applies its gain.
        ChangeVolume(increment, 0.0f, 0.0f);
        fade = fade->HasEnded() ? m_VolumeFades.erase(fade) : std::next(fade);
    }
    if (!m_BalanceFade.IsIdle())
    {
        changed = true;
        const float increment = m_BalanceFade.Step();
        SetBalance(m_Balance + increment, 0.0f, 0.0f);
        if (m_BalanceFade.HasEnded())
            m_BalanceFade = CFadeRecord(m_TimerGroup.Get());
    }
    if (!m_StopTimer.IsIdle())
    {
        m_StopTimer.Step();
        if (m_StopTimer.HasEnded())
        {
            // Made idle before the stop, so the next Update does not find an ended timer and stop
            // again.
            m_StopTimer = CFadeRecord(m_TimerGroup.Get());
            Stop(0.0f);
            return;
        }
    }
    if (changed)
        ApplyVolume();
}

double CSound::GetPosition() const
{
    if (!m_Channel)
        return 0.0;
    double position = m_Channel->GetPosition() * 1000.0;
    const double length = m_Type->GetLength();
    // With a length of 3000 ms, 7500 becomes 7500 - 2 * 3000 = 1500; a length of 0 or below leaves
    // the position as it is.
    if (length > 0.0 && position > length)
        position -= std::trunc(position / length) * length;
    return position;
}

void CSound::SetPosition(double seconds)
{
    if (m_Channel)
        m_Channel->Seek(seconds);
}
} // namespace sound
} // namespace bw
