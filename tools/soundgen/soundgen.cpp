// Writes the sample game's sounds and their declarations:
//   bw_soundgen <sample folder>
// gives sounds/*.ogg, music/theme.ogg, music/level.ogg and
// properties/sounds.xml, all from synthesised signals, byte for byte the same
// on every run. The menu's theme keeps to the white keys (C major) and the
// level's to the black keys (D sharp minor pentatonic): no note of one, nor
// its second or third harmonic, is a note of the other, so the two can be
// told apart in a mix.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tools/soundgen/oggencoder.h"

using bwtools::PcmSignal;

namespace
{
const int Rate = 44100;

double NoteHz(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Adds a tone with an attack/decay envelope at `start` seconds (stereo pan
// -1..1 on stereo signals).
void AddTone(PcmSignal& pcm, double start, double length, double hz, double amplitude, double pan = 0.0,
             double attack = 0.01, double brightness = 0.3)
{
    const int first = static_cast<int>(start * pcm.rate);
    const int count = static_cast<int>(length * pcm.rate);
    const double left = pcm.channels == 2 ? std::sqrt(0.5 * (1.0 - pan)) : 1.0;
    const double right = std::sqrt(0.5 * (1.0 + pan));
    for (int i = 0; i < count; ++i)
    {
        const int frame = first + i;
        if (frame < 0 || frame >= pcm.Frames())
            continue;
        const double t = static_cast<double>(i) / pcm.rate;
        const double rise = std::min(1.0, t / attack);
        const double fall = std::min(1.0, (length - t) / 0.05);
        const double envelope = rise * std::max(0.0, fall) * std::exp(-2.5 * t / length);
        const double phase = 2.0 * M_PI * hz * t;
        const double v =
            amplitude * envelope *
            (std::sin(phase) + brightness * std::sin(2.0 * phase) + 0.5 * brightness * std::sin(3.0 * phase));
        if (pcm.channels == 2)
        {
            pcm.samples[2 * frame] += static_cast<float>(v * left);
            pcm.samples[2 * frame + 1] += static_cast<float>(v * right);
        }
        else
            pcm.samples[frame] += static_cast<float>(v);
    }
}

PcmSignal Silence(int channels, double seconds)
{
    PcmSignal pcm;
    pcm.channels = channels;
    pcm.rate = Rate;
    pcm.samples.assign(static_cast<size_t>(seconds * Rate) * channels, 0.0f);
    return pcm;
}

// A short filtered-noise tick (fixed-seed generator, so the file is stable).
PcmSignal Click()
{
    PcmSignal pcm = Silence(1, 0.06);
    uint32_t seed = 7;
    double low = 0.0;
    for (int i = 0; i < pcm.Frames(); ++i)
    {
        seed = seed * 16807u;
        const double noise = static_cast<double>(seed) / 4294967296.0 * 2.0 - 1.0;
        low += 0.35 * (noise - low);
        pcm.samples[i] = static_cast<float>(0.6 * low * std::exp(-i / (0.008 * Rate)));
    }
    AddTone(pcm, 0.0, 0.05, 1800.0, 0.2, 0.0, 0.001, 0.0);
    return pcm;
}

PcmSignal Pickup()
{
    PcmSignal pcm = Silence(1, 0.45);
    AddTone(pcm, 0.00, 0.20, NoteHz(76), 0.35);
    AddTone(pcm, 0.08, 0.35, NoteHz(83), 0.35);
    return pcm;
}

PcmSignal Wrong()
{
    PcmSignal pcm = Silence(1, 0.35);
    AddTone(pcm, 0.00, 0.15, NoteHz(45), 0.45, 0.0, 0.005, 0.8);
    AddTone(pcm, 0.16, 0.18, NoteHz(44), 0.45, 0.0, 0.005, 0.8);
    return pcm;
}

PcmSignal Chime()
{
    PcmSignal pcm = Silence(2, 1.2);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        AddTone(pcm, 0.09 * i, 1.0 - 0.09 * i, NoteHz(notes[i]), 0.22, -0.6 + 0.4 * i, 0.005, 0.15);
    return pcm;
}

// Eight bars at 128 beats a minute, C - Am - F - G twice; every note ends
// inside the loop, so the end joins the start without a click.
PcmSignal ThemeLoop()
{
    const double beat = 60.0 / 128.0;
    PcmSignal pcm = Silence(2, 32 * beat);
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int melody[2][8] = {{76, 74, 72, 74, 76, 76, 76, 79}, {77, 76, 74, 72, 74, 76, 72, 72}};
    for (int bar = 0; bar < 8; ++bar)
    {
        const double start = bar * 4 * beat;
        const int* chord = chords[bar % 4];
        for (int n = 0; n < 3; ++n)
            AddTone(pcm, start, 4 * beat - 0.06, NoteHz(chord[n]), 0.14, -0.4 + 0.4 * n, 0.25, 0.1);
        AddTone(pcm, start, 2 * beat - 0.04, NoteHz(chord[0] - 12), 0.30, 0.0, 0.01, 0.5);
        AddTone(pcm, start + 2 * beat, 2 * beat - 0.04, NoteHz(chord[0] - 12), 0.27, 0.0, 0.01, 0.5);
        for (int n = 0; n < 4; ++n)
        {
            const int note = melody[bar / 4][(bar % 4) * 2 + n / 2];
            AddTone(pcm, start + n * beat, beat - 0.03, NoteHz(note), 0.20, 0.3, 0.01, 0.25);
        }
    }
    return pcm;
}

// Eight bars at 96 beats a minute over D#m - F# - G#sus4 - C#sus2, black
// keys only: a plucked arpeggio in eighths, a bass on the beats and a
// melody in quarters; every note ends inside the loop.
PcmSignal LevelLoop()
{
    const double beat = 60.0 / 96.0;
    PcmSignal pcm = Silence(2, 32 * beat);
    const int chords[4][3] = {{63, 66, 70}, {66, 70, 73}, {68, 73, 75}, {61, 63, 68}};
    const int melody[2][16] = {{75, 73, 70, 73, 78, 75, 73, 70, 80, 78, 75, 73, 75, 73, 70, 68},
                               {70, 73, 75, 78, 80, 78, 75, 73, 78, 75, 73, 70, 68, 70, 66, 63}};
    for (int bar = 0; bar < 8; ++bar)
    {
        const double start = bar * 4 * beat;
        const int* chord = chords[bar % 4];
        for (int n = 0; n < 8; ++n)
            AddTone(pcm, start + n * beat / 2, std::min(beat, (8 - n) * beat / 2) - 0.05,
                    NoteHz(chord[n % 3] + (n / 3) % 2 * 12), 0.09, -0.5 + 0.15 * n, 0.004, 0.45);
        for (int n = 0; n < 4; ++n)
            AddTone(pcm, start + n * beat, beat - 0.05, NoteHz(chord[0] - 24), 0.26, 0.0, 0.01, 0.6);
        for (int n = 0; n < 4; ++n)
        {
            const int note = melody[bar / 4][(bar % 4) * 4 + n];
            AddTone(pcm, start + n * beat, beat - 0.04, NoteHz(note), 0.17, -0.25, 0.03, 0.2);
        }
    }
    return pcm;
}

// A spoken-like "hello": a glottal buzz whose harmonics are shaped by the
// formants of "e" gliding to those of "o", the pitch falling.
PcmSignal Voice()
{
    PcmSignal pcm = Silence(1, 0.8);
    const double from[3] = {530, 1840, 2480}, to[3] = {570, 840, 2410};
    double phase = 0.0;
    for (int i = 0; i < pcm.Frames(); ++i)
    {
        const double t = static_cast<double>(i) / Rate;
        const double glide = std::min(1.0, std::max(0.0, (t - 0.25) / 0.2));
        const double pitch = 185.0 - 45.0 * t / 0.8 + 3.0 * std::sin(2.0 * M_PI * 5.5 * t);
        phase += 2.0 * M_PI * pitch / Rate;
        const double envelope = std::min(1.0, t / 0.03) * std::min(1.0, (0.8 - t) / 0.12) *
                                (1.0 - 0.35 * std::exp(-std::pow((t - 0.3) / 0.05, 2.0)));
        double v = 0.0;
        for (int k = 1; k * pitch < 4000.0; ++k)
        {
            double gain = 0.0;
            for (int f = 0; f < 3; ++f)
            {
                const double formant = from[f] + (to[f] - from[f]) * glide;
                const double distance = (k * pitch - formant) / (80.0 + 30.0 * f);
                gain += std::pow(0.5, f) / (1.0 + distance * distance);
            }
            v += gain / k * std::sin(k * phase);
        }
        pcm.samples[i] = static_cast<float>(0.85 * envelope * v);
    }
    return pcm;
}

// Noise shaped by a one-pole low pass; the pre-roll's end is blended into the
// loop's last `blend` frames so that the end leads into the start.
std::vector<double> LoopedWind(int frames, int blend, uint32_t seed)
{
    std::vector<double> noise(frames + blend);
    double low = 0.0;
    for (double& sample : noise)
    {
        seed = seed * 16807u;
        low += 0.02 * (static_cast<double>(seed) / 4294967296.0 * 2.0 - 1.0 - low);
        sample = low;
    }
    std::vector<double> loop(frames);
    for (int i = 0; i < frames; ++i)
    {
        const int late = i - (frames - blend);
        const double w = late < 0 ? 0.0 : static_cast<double>(late + 1) / blend;
        loop[i] = (1.0 - w) * noise[i + blend] + w * (late < 0 ? 0.0 : noise[late]);
    }
    return loop;
}

// A bird's chirp: a short rising then falling whistle.
void AddChirp(PcmSignal& pcm, double start, double hz, double pan)
{
    const int first = static_cast<int>(start * Rate);
    const int count = static_cast<int>(0.09 * Rate);
    double phase = 0.0;
    for (int i = 0; i < count && first + i < pcm.Frames(); ++i)
    {
        const double t = static_cast<double>(i) / count;
        phase += 2.0 * M_PI * hz * (1.0 + 0.35 * std::sin(M_PI * t)) / Rate;
        const double v = 0.12 * std::sin(M_PI * t) * std::sin(phase);
        pcm.samples[2 * (first + i)] += static_cast<float>(v * std::sqrt(0.5 * (1.0 - pan)));
        pcm.samples[2 * (first + i) + 1] += static_cast<float>(v * std::sqrt(0.5 * (1.0 + pan)));
    }
}

// The garden: eight seconds of wind that swells twice, and birds now and
// then; it loops without a seam.
PcmSignal GardenLoop()
{
    const double seconds = 8.0;
    PcmSignal pcm = Silence(2, seconds);
    const int frames = pcm.Frames();
    const std::vector<double> left = LoopedWind(frames, Rate / 2, 11),
                              right = LoopedWind(frames, Rate / 2, 23);
    for (int i = 0; i < frames; ++i)
    {
        const double swell = 0.75 + 0.25 * std::sin(2.0 * M_PI * 2.0 * i / frames);
        pcm.samples[2 * i] = static_cast<float>(1.6 * swell * left[i]);
        pcm.samples[2 * i + 1] = static_cast<float>(1.6 * swell * right[i]);
    }
    const struct
    {
        double at, hz, pan;
    } chirps[] = {{0.6, 3200, -0.6}, {0.75, 3400, -0.6}, {2.9, 2700, 0.5}, {3.05, 2900, 0.5},
                  {3.2, 2800, 0.5},  {5.1, 3600, -0.2},  {6.4, 3000, 0.7}, {6.55, 3300, 0.7}};
    for (const auto& chirp : chirps)
        AddChirp(pcm, chirp.at, chirp.hz, chirp.pan);
    return pcm;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

const char* const Declarations = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- Generated by tools/soundgen. The themes' groups are the track groups of
     properties/constants.xml ("tracks_options"): the music volume reaches
     them through the track manager. The other sounds are in the groups of the
     options' sound and voice volumes. -->
<sounds>
  <sound_group flags="load_on_demand">
    <sound id="music_theme" file="music/theme.ogg" group_template="menu_music" volume="80" balance="0"
           priority="10" repeat="-1" max_concurrent_sound_play="1" concurrent_sound_play_delay="0" speed="1"/>
    <sound id="music_level" file="music/level.ogg" group_template="level_music" volume="80" balance="0"
           priority="10" repeat="-1" max_concurrent_sound_play="1" concurrent_sound_play_delay="0" speed="1"/>
  </sound_group>
  <sound_group>
    <sound id="click" file="sounds/click.ogg" group_template="sound" volume="90" balance="0"
           priority="1" repeat="1" max_concurrent_sound_play="4" concurrent_sound_play_delay="40" speed="1"/>
    <sound id="pickup" file="sounds/pickup.ogg" group_template="sound" volume="100" balance="0"
           priority="2" repeat="1" max_concurrent_sound_play="2" concurrent_sound_play_delay="0" speed="1"/>
    <sound id="wrong_click" file="sounds/wrong.ogg" group_template="sound" volume="100" balance="0"
           priority="2" repeat="1" max_concurrent_sound_play="1" concurrent_sound_play_delay="200" speed="1"/>
    <sound id="chime" file="sounds/chime.ogg" group_template="sound" volume="85" balance="0"
           priority="3" repeat="1" max_concurrent_sound_play="1" concurrent_sound_play_delay="0" speed="1"/>
    <sound id="ambient_garden" file="sounds/garden.ogg" group_template="sound" volume="70" balance="0"
           priority="5" repeat="-1" max_concurrent_sound_play="1" concurrent_sound_play_delay="0" speed="1"/>
    <sound id="voice_hello" file="sounds/voice.ogg" group_template="voice" volume="100" balance="0"
           priority="4" repeat="1" max_concurrent_sound_play="1" concurrent_sound_play_delay="300" speed="1"/>
  </sound_group>
</sounds>
)";
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <sample folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    for (const char* folder : {"/sounds", "/music", "/properties"})
        mkdir((root + folder).c_str(), 0755);

    struct Output
    {
        const char* path;
        PcmSignal (*make)();
        float quality;
    };
    const Output outputs[] = {
        {"/sounds/click.ogg", &Click, 0.4f},    {"/sounds/pickup.ogg", &Pickup, 0.4f},
        {"/sounds/wrong.ogg", &Wrong, 0.4f},    {"/sounds/chime.ogg", &Chime, 0.4f},
        {"/music/theme.ogg", &ThemeLoop, 0.2f}, {"/music/level.ogg", &LevelLoop, 0.2f},
        {"/sounds/voice.ogg", &Voice, 0.4f},    {"/sounds/garden.ogg", &GardenLoop, 0.1f},
    };
    bool ok = true;
    int serial = 1;
    for (const Output& output : outputs)
        ok = WriteFile(root + output.path,
                       bwtools::EncodeOggVorbis(output.make(), output.quality, serial++)) &&
             ok;
    ok = WriteFile(root + "/properties/sounds.xml", Declarations) && ok;
    if (!ok)
        std::fprintf(stderr, "could not write every file under %s\n", root.c_str());
    return ok ? 0 : 1;
}
