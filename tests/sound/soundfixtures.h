// Shared fixtures of the sound tests: generated Ogg Vorbis files and a
// reference decode through libvorbisfile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundgen/oggencoder.h"

namespace soundtest
{
// Writes the encoded signal to path and returns path.
std::string WriteOgg(const std::string& path, const bwtools::PcmSignal& pcm, float quality = 0.5f,
                     int serial = 1);

// libvorbisfile's float output of a whole file image, converted to 16 bits the
// way the engine does it; frames and channels reported.
struct ReferenceDecode
{
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> samples; // interleaved
    int64_t Frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};
ReferenceDecode DecodeWithVorbisfile(const std::string& image);

// Tells the device watcher's notifier that the default render device is now
// name, as its thread would. The notifier takes the device it saw last for no
// change, and an earlier test (or this one, repeated) may have left name
// there: then " again" is added to it, so that every call is a change.
void ChangeDefaultDevice(const wchar_t* name);
} // namespace soundtest
