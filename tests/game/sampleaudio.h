// The sample game in this process with its sound heard: the game's device is
// an OpenAL Soft loopback device, and the test renders the output frame by
// frame as the game's clock moves on, so what is heard follows the game's
// time, never the wall clock's.
#pragma once

#include "tests/game/gameinprocess.h"
#include "tests/sound/loopbackoutput.h"

namespace bwtest
{
class SampleAudioTest : public GameInProcessTest
{
protected:
    // The audio manager opens again over the loopback output. The player
    // has played before: "Player" with the sample's default options.
    void SetUp() override;
    void TearDown() override;

    // The sound of the game's time not heard yet (the time that moved on
    // without sound: the jumps of StartToTheMenu, Press, Settle), then frames
    // 16 ms apart for ms, each followed by its 16 ms of sound.
    void Play(int ms);
    // The sound of the next ms of play.
    soundtest::WaveData Listen(int ms);

    soundtest::LoopbackOutput m_Output;

private:
    void HearUntil(int time);

    int m_HeardUntil = 0;
};

// How loud each of the sample's themes is in a recording. The menu's theme
// keeps to the white keys and the level's to the black ones (tools/soundgen),
// so each is the summed amplitude of one set of notes from C3 to B5, the
// notes of the GUI sounds (E and B) left out of the white set.
struct ThemeLevels
{
    double menu, level;
};
ThemeLevels MeasureThemes(const soundtest::WaveData& wave);

// The root mean square of both channels, on the 16-bit scale.
double Loudness(const soundtest::WaveData& wave, size_t from = 0, size_t to = size_t(-1));
} // namespace bwtest
