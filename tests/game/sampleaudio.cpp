/*
 * Renders the game's sound in step with its clock and measures what was rendered. HearUntil does
 * the rendering: it brings the output up to a given game time in 16 ms steps, with m_HeardUntil
 * marking how far it got. Play draws a frame and then has its sound rendered, and Listen wraps
 * Play to cut out one recording. The free functions work on such recordings alone.
 */
#include "tests/game/sampleaudio.h"

#include "sound/audiomanager.h"
#include "sound/openal/openalpool.h"

#include <algorithm>
#include <cmath>

namespace bwtest
{
namespace
{
const int kFrameTime = 16;

// Amplitude of one frequency in the mono mix (Goertzel over a Hann window).
double Amplitude(const soundtest::WaveData& wave, double hz)
{
    const size_t n = wave.Frames();
    const double w = 2 * M_PI * hz / wave.rate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / n);
        const double x = (wave.At(i, 0) + wave.At(i, 1)) / 65536.0 * hann;
        const double s0 = x + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The factor 4 / n undoes the Hann window's halving and the n / 2 a sine sums to, so a
    // full-scale sine in both channels gives about 1. Rounding can take the sum just below zero,
    // hence the max.
    return 4 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / n;
}

bool IsBlackKey(int note)
{
    const int pitch = note % 12;
    return pitch == 1 || pitch == 3 || pitch == 6 || pitch == 8 || pitch == 10;
}
} // namespace

void SampleAudioTest::SetUp()
{
    bw::core::CAudioManager::DestroyInstance();
    GameInProcessTest::SetUp();
    const std::string saves = SavesFolder(m_Folder);
    const std::string guid = WritePlayersProfile(saves);
    ASSERT_FALSE(guid.empty());
    WritePlayersOptions(saves, guid);
}

void SampleAudioTest::TearDown()
{
    GameInProcessTest::TearDown();
    // m_Output outlives this call, so the manager goes before its output does.
    bw::core::CAudioManager::DestroyInstance();
}

void SampleAudioTest::HearUntil(int time)
{
    // A game started again starts its clock again.
    m_HeardUntil = std::min(m_HeardUntil, time);
    // Only whole frames are rendered: from 0 to 40 ms, two steps reach 32 and the other 8 ms wait
    // for the next call.
    for (; m_HeardUntil + kFrameTime <= time; m_HeardUntil += kFrameTime)
    {
        m_Output.Render(soundtest::FramesIn(kFrameTime));
        if (bw::sound::COpenALPool* pool = bw::sound::GetPool())
            pool->StreamingPass();
    }
}

void SampleAudioTest::Play(int ms)
{
    HearUntil(m_Play.time);
    // Rounds up to whole frames: 100 ms plays 7 of them, 112 ms.
    for (int played = 0; played < ms; played += kFrameTime)
    {
        m_Play.DrawAt(m_Play.time + kFrameTime);
        HearUntil(m_Play.time);
    }
}

soundtest::WaveData SampleAudioTest::Listen(int ms)
{
    // Catching up first keeps sound still owed out of the recording; the first Take then drops it.
    HearUntil(m_Play.time);
    m_Output.Take();
    Play(ms);
    return m_Output.Take();
}

ThemeLevels MeasureThemes(const soundtest::WaveData& wave)
{
    ThemeLevels levels{0, 0};
    for (int note = 48; note < 84; ++note)
    {
        const int pitch = note % 12;
        // Leaves five white notes an octave against five black, so both sums cover 15 notes.
        if (pitch == 4 || pitch == 11)
            continue;
        const double amplitude = Amplitude(wave, 440.0 * std::pow(2.0, (note - 69) / 12.0));
        (IsBlackKey(note) ? levels.level : levels.menu) += amplitude;
    }
    return levels;
}

double Loudness(const soundtest::WaveData& wave, size_t from, size_t to)
{
    to = std::min(to, wave.Frames());
    double sum = 0;
    for (size_t f = from; f < to; ++f)
        sum += double(wave.At(f, 0)) * wave.At(f, 0) + double(wave.At(f, 1)) * wave.At(f, 1);
    return to > from ? std::sqrt(sum / (2.0 * (to - from))) : 0.0;
}
} // namespace bwtest
