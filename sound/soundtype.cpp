/*
 * Holds what the instances of one sound share: the file, the limits and the count of users. CSound
 * takes its channel through AcquireChannel and reports itself with AddUser, RemoveUser and
 * NoteStart; HasRoom and CanPlay decide from those numbers. CSound::Play does not ask CanPlay, so
 * that check belongs before it.
 */
#include "sound/soundtype.h"

#include "core/gamepack.h"
#include "sound/openal/openalpool.h"

namespace bw
{
namespace sound
{
CSoundType::CSoundType(core::CGroupTimer* timerGroup)
    : CBaseSound(timerGroup), m_Length(-1.0), m_Users(0), m_MaximumConcurrent(-1), m_LastStart(0.0f),
      m_Started(false), m_PlayDelay(-1.0f), m_Timer(timerGroup ? timerGroup->AttachTimer() : nullptr)
{
}

CSoundType::CSoundType(const CSoundType& other)
    : CBaseSound(other), m_File(other.m_File), m_Length(other.m_Length), m_Users(other.m_Users),
      m_MaximumConcurrent(other.m_MaximumConcurrent), m_LastStart(other.m_LastStart),
      m_Started(other.m_Started), m_PlayDelay(other.m_PlayDelay), m_Timer(other.m_Timer)
{
}

CSoundType& CSoundType::operator=(const CSoundType& other)
{
    if (this == &other)
        return *this;
    CBaseSound::operator=(other);
    m_File = other.m_File;
    m_Length = other.m_Length;
    m_Users = other.m_Users;
    m_MaximumConcurrent = other.m_MaximumConcurrent;
    m_LastStart = other.m_LastStart;
    m_Started = other.m_Started;
    m_PlayDelay = other.m_PlayDelay;
    m_Timer.CloneFrom(other.m_Timer);
    return *this;
}

CSoundType::~CSoundType() = default;

bool CSoundType::SetFile(const char* path, int maximumConcurrent, bool)
{
    // The limit is stored even when the path is then refused.
    m_MaximumConcurrent = maximumConcurrent;
    if (!path || !core::CGamePack::GetInstance()->IsFileExist(path))
        return false;
    m_File = path;
    return true;
}

bool CSoundType::HasRoom() const
{
    return m_MaximumConcurrent < 0 || m_Users < m_MaximumConcurrent;
}

bool CSoundType::CanPlay() const
{
    if (!HasRoom())
        return false;
    // With a delay of 500 and a start at 1000, another is refused until 1500. m_Started keeps the
    // initial 0 in m_LastStart from holding back the first start.
    return !(m_Started && m_PlayDelay >= 0.0f && m_LastStart + m_PlayDelay > Now());
}

COpenALChannel* CSoundType::AcquireChannel()
{
    COpenALPool* pool = GetPool();
    if (m_File.empty() || !pool)
        return nullptr;
    COpenALChannel* channel = pool->Allocate(m_File.c_str());
    // Measured once, from the first channel; a length of 0 or more is not asked for again.
    if (channel && m_Length < 0.0)
        m_Length = std::max(channel->GetDuration() * 1000.0, 0.0);
    return channel;
}

void CSoundType::AddUser()
{
    ++m_Users;
}

void CSoundType::RemoveUser()
{
    if (m_Users > 0)
        --m_Users;
}

void CSoundType::NoteStart()
{
    m_LastStart = Now();
    m_Started = true;
}

float CSoundType::Now() const
{
    const core::CTimer* timer = m_Timer.Get();
    return timer ? static_cast<float>(timer->GetTime()) : 0.0f;
}
} // namespace sound
} // namespace bw
