// Shared pieces of the video and Flash tests: generated videos written into
// the data folder, a texture's pixels read back, and a recorder standing in
// for the audio manager behind the movies' sounds.
#pragma once

#include "graphics/mediasounds.h"
#include "graphics/texture.h"
#include "tests/graphics/datafolder.h"
#include "tools/videogen/theoraencoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bwtest
{
// Width, height and frames of a generated video at 25 frames a second.
struct VideoShape
{
    int width;
    int height;
    int frames;
};

// The video of colour frames (see tools/videogen/videopatterns.h).
std::string ColourVideo(VideoShape shape, bool soundtrack = false, int fpsNumerator = 25,
                        int fpsDenominator = 1);
// The video of alpha frames.
std::string AlphaVideo(VideoShape shape);
// The colour frames over their alpha frames: a picture twice as high.
std::string PackedVideo(VideoShape shape);

// The video with the coded frame its Theora header states set to so many
// macroblocks (16 pixels) across and down; the page is checksummed again.
std::string WithCodedFrame(const std::string& video, unsigned macroblocksAcross, unsigned macroblocksDown);

// The pixels of the texture's surface, rows from the top.
std::vector<uint32_t> ReadTexture(const bw::graphics::CTexture& texture);

// Records every call as one line: "Play id balance volume priority repeat
// speed", "Stop handle fade", "Pause handle 1|0", "SetPosition handle s",
// "SetRepeatCount handle n", "SetVolume handle volume time delay".
class SoundRecorder : public bw::graphics::CMediaSounds
{
public:
    SoundRecorder() { bw::graphics::MediaSounds::Set(this); }
    ~SoundRecorder() override { bw::graphics::MediaSounds::Set(nullptr); }

    unsigned Play(const SoundId& id, float balance, float volume, int priority, int repeat,
                  float speed) override;
    bool Stop(unsigned handle, float fade) override;
    bool Pause(unsigned handle, bool pause) override;
    bool SetPosition(unsigned handle, double seconds) override;
    bool SetRepeatCount(unsigned handle, int count) override;
    float GetVolume(unsigned handle) const override;
    bool SetVolume(unsigned handle, float volume, float time, float delay) override;

    std::vector<std::string> calls;
    unsigned nextHandle = 7;
    // Play answers 0 (a refused sound) when false.
    bool accept = true;
};
} // namespace bwtest
