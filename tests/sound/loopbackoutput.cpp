/*
 * Puts a loopback device in place of the real output and collects what is mixed on it. The
 * constructor registers the opener, so the object must exist before the sound system opens its
 * device; Render then appends samples and Take hands them over.
 */
#include "tests/sound/loopbackoutput.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include "sound/openal/deviceopener.h"

namespace soundtest
{
namespace
{
const ALCint LoopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_SHORT_SOFT,
                                     ALC_FREQUENCY,
                                     LoopbackOutput::Rate,
                                     0};

template <typename Function> Function Extension(const char* name)
{
    // A missing extension gives null, which the callers test before they call it.
    return reinterpret_cast<Function>(alcGetProcAddress(nullptr, name));
}

ALCdevice* OpenLoopbackDevice()
{
    static const auto open = Extension<LPALCLOOPBACKOPENDEVICESOFT>("alcLoopbackOpenDeviceSOFT");
    return open ? open(nullptr) : nullptr;
}
} // namespace

LoopbackOutput::LoopbackOutput()
{
    m_Rendered.channels = 2;
    m_Rendered.rate = Rate;
    bw::sound::openal::SetDeviceOpener(&OpenLoopbackDevice, LoopbackAttributes);
}

LoopbackOutput::~LoopbackOutput()
{
    bw::sound::openal::SetDeviceOpener(nullptr, nullptr);
}

void LoopbackOutput::Render(size_t frames)
{
    static const auto render = Extension<LPALCRENDERSAMPLESSOFT>("alcRenderSamplesSOFT");
    ALCcontext* context = alcGetCurrentContext();
    if (!render || !context || frames == 0)
        return;
    const size_t at = m_Rendered.samples.size();
    // Two samples per frame: 441 frames add 882 values behind those already kept.
    m_Rendered.samples.resize(at + frames * 2);
    render(alcGetContextsDevice(context), m_Rendered.samples.data() + at, static_cast<ALCsizei>(frames));
}

WaveData LoopbackOutput::Take()
{
    WaveData taken = m_Rendered;
    // Just the samples go; channels and rate stay set for the next Render.
    m_Rendered.samples.clear();
    return taken;
}
} // namespace soundtest
