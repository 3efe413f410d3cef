/*
 * Encodes generated signals into Ogg Vorbis files, decodes file images through libvorbisfile as a
 * yardstick, and simulates a change of the default render device. For the decode,
 * DecodeWithVorbisfile gives libvorbisfile a cursor over the image in memory, which ReadMemory
 * moves forward. ChangeDefaultDevice works on the process-wide notifier, so its effect outlasts
 * the test that calls it.
 */
#include "tests/sound/soundfixtures.h"

#include <cstring>

#include <vorbis/vorbisfile.h>

#include "sound/devicechangenotifier.h"
#include "sound/oggvorbisstream.h"
#include "tests/support/testsupport.h"

namespace soundtest
{
std::string WriteOgg(const std::string& path, const bwtools::PcmSignal& pcm, float quality, int serial)
{
    bwtest::WriteFile(path, bwtools::EncodeOggVorbis(pcm, quality, serial));
    return path;
}

namespace
{
struct Memory
{
    const std::string* image;
    size_t offset;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source)
{
    Memory* memory = static_cast<Memory*>(source);
    const size_t left = memory->image->size() - memory->offset;
    const size_t bytes = std::min(left, size * count);
    std::memcpy(out, memory->image->data() + memory->offset, bytes);
    memory->offset += bytes;
    // Follows fread: whole items are counted, and at the end of the image the result is 0, which
    // libvorbisfile takes as the end of data.
    return size ? bytes / size : 0;
}
} // namespace

ReferenceDecode DecodeWithVorbisfile(const std::string& image)
{
    ReferenceDecode result;
    Memory memory{&image, 0};
    OggVorbis_File file;
    // With no seek callback the image is read once from front to back; with no close callback it
    // stays the caller's.
    const ov_callbacks callbacks = {&ReadMemory, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0)
        return result;
    const vorbis_info* info = ov_info(&file, -1);
    result.channels = info->channels;
    result.rate = info->rate;
    for (;;)
    {
        float** pcm = nullptr;
        int section = 0;
        const long frames = ov_read_float(&file, &pcm, 4096, &section);
        // 0 is the end and a negative value an error. A section other than 0 is a further chained
        // stream, whose channel count may differ from the one taken above.
        if (frames <= 0 || section != 0)
            break;
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < result.channels; ++c)
                result.samples.push_back(bw::sound::FloatToPcm16(pcm[c][i]));
    }
    ov_clear(&file);
    return result;
}
void ChangeDefaultDevice(const wchar_t* name)
{
    using bw::sound::DeviceChangeNotifier;
    DeviceChangeNotifier* notifier = DeviceChangeNotifier::GetInstance();
    std::wstring id = name;
    if (notifier->GetLastDefaultDevice() == DeviceChangeNotifier::DeviceId(id.c_str()))
        id += L" again";
    notifier->OnDefaultDeviceChanged(bw::sound::eRender, bw::sound::eConsole, id.c_str());
}
} // namespace soundtest
