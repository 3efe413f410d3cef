// A declared sound: its file, its length, its concurrency limits and the
// count of instances currently held against them.
#pragma once

#include <string>

#include "sound/basesound.h"

namespace bw
{
namespace sound
{
class COpenALChannel;

class CSoundType : public CBaseSound
{
public:
    explicit CSoundType(core::CGroupTimer* timerGroup);
    CSoundType(const CSoundType& other);
    CSoundType& operator=(const CSoundType& other);
    ~CSoundType() override;

    // Stores the maximum (negative: unlimited); false when the pack has no
    // such file. Load on demand changes nothing: every instance reads its file.
    bool SetFile(const char* path, int maximumConcurrent, bool loadOnDemand);
    void SetPlayDelay(float ms) { m_PlayDelay = ms; }

    // Below the concurrency limit and past the least delay between starts.
    bool CanPlay() const;
    // Below the concurrency limit (what a resume must respect).
    bool HasRoom() const;
    // A channel of the pool with the file opened; the length becomes known
    // with the first one.
    COpenALChannel* AcquireChannel();

    // An instance starts or stops counting against the limits.
    void AddUser();
    void RemoveUser();
    void NoteStart();

    const std::string& GetFile() const { return m_File; }
    double GetLength() const { return m_Length; }
    int GetUsers() const { return m_Users; }
    int GetMaximumConcurrent() const { return m_MaximumConcurrent; }
    float GetPlayDelay() const { return m_PlayDelay; }

private:
    // The type's clock, ms.
    float Now() const;

    std::string m_File;
    double m_Length;
    int m_Users;
    int m_MaximumConcurrent;
    float m_LastStart;
    // The first start is not held back by the play delay.
    bool m_Started;
    float m_PlayDelay;
    // Tied to the type: removed by anyone, it leaves the type without.
    core::CTimerWrapper m_Timer;
};
} // namespace sound
} // namespace bw
