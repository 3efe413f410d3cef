/*
 * Decodes one or two Theora streams in step, converts their pictures to 32-bit pixels and draws
 * them through a surface of the texture manager. Loading opens the streams and FinishLoad primes
 * the first frame; after that Update moves the clock and marks a frame as due, while the decoding,
 * conversion and upload happen in Draw. Playback data sits in m_State, which CloseStreams replaces
 * as a whole. Reading can reach the end of a video that does not loop and so close it, which is
 * why code that reads checks the open flag again afterwards.
 */
#include "graphics/theoravideo.h"

#include "core/geometry.h"
#include "core/log.h"
#include "core/timemanager.h"
#include "graphics/mediasounds.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texturemanager.h"

#include <algorithm>

namespace bw
{
namespace graphics
{
namespace
{
// The first frame follows the three header packets, which come again after
// the reader is rewound and are refused as frames.
const int HeaderPackets = 3;
// Passed to RenderTexture as the frame argument.
const unsigned AnyFrame = 0xFFFFFFFFu;
} // namespace

CTheoraVideo::CTheoraVideo(int streamCount)
    : m_State(new VideoPlaybackState), m_Surface(nullptr), m_FeedSize(0), m_StreamCount(streamCount)
{
}

CTheoraVideo::~CTheoraVideo()
{
    Release();
}

int CTheoraVideo::RootFrameDelta()
{
    return core::CTimeManager::GetInstance()->GetRootGroup()->GetFrameDelta();
}

void CTheoraVideo::LogOpenFailure(const char* path)
{
    diag::CLog::GetInstance()->Write("graphics", diag::LogWarning, "Cannot open video \"%s\"",
                                     path ? path : "");
}

// A failure is logged here but closes nothing: a caller that opened another stream before must
// close that one itself.
bool CTheoraVideo::OpenStream(int index, const char* path)
{
    if (m_State->streams[index].Open(path, m_FeedSize))
        return true;
    LogOpenFailure(path);
    return false;
}

// Expects its streams to be open already. On failure it closes them again, so the video is never
// left half loaded.
bool CTheoraVideo::FinishLoad(const char* path)
{
    m_State->streams[0].ComputeDuration(m_State->duration, m_State->frameCount);
    m_State->currentTime = 0;
    // Measuring rewound the colour stream; the alpha stream starts over with
    // it, or it would run ahead by the three header packets.
    if (HasAlphaStream())
        m_State->streams[1].Rewind();
    // The bound is inclusive: four reads, of which three use up the headers and the fourth decodes
    // the first frame.
    for (int i = 0; i <= HeaderPackets && m_State->streams[0].IsOpen(); ++i)
        ReadEachStream();
    // A video without a single frame closed itself on the way.
    if (!m_State->streams[0].IsOpen())
    {
        CloseStreams();
        LogOpenFailure(path);
        return false;
    }
    m_State->open = true;
    bool converted = ConvertFrame();
    // Draw uploads the first picture, since nothing is sent to the surface here.
    m_State->frameDue = true;
    if (HasAlphaStream() && !converted)
    {
        diag::CLog::GetInstance()->Write("graphics", diag::LogWarning,
                                         "Colour and alpha videos differ in frame size");
        CloseStreams();
        DropSurface();
        return false;
    }
    // A surface left from the video before is kept when the size matches and replaced otherwise.
    uint32_t width = GetPictureWidth(), height = GetPictureHeight();
    if (m_Surface && (m_Surface->GetWidth() != width || m_Surface->GetHeight() != height))
        DropSurface();
    if (!m_Surface)
    {
        m_Surface = core::CTextureManager::Instance()->CreateSurface(width, height);
        // Without a device there is no surface: the video plays unseen.
        if (m_Surface)
            m_Texture = CTexture(m_Surface, static_cast<int>(width), static_cast<int>(height));
        else
            core::CTextureManager::Instance()->PurgeUnusedSurfaces();
    }
    return true;
}

// Besides the streams, the loop flag, the pause count, the clock and the sound handle go back to
// their defaults. No reference into the old state may be used after this call.
void CTheoraVideo::CloseStreams()
{
    CMediaSounds* sounds = MediaSounds::Get();
    if (sounds && m_State->sound)
        sounds->Stop(m_State->sound, 0);
    // A fresh state: the old one's streams close and give their files back.
    m_State.reset(new VideoPlaybackState);
}

// The texture lets go of the surface first, so that the purge finds it unused.
void CTheoraVideo::DropSurface()
{
    m_Texture = CTexture();
    if (!m_Surface)
        return;
    m_Surface = nullptr;
    core::CTextureManager::Instance()->PurgeUnusedSurfaces();
}

void CTheoraVideo::Release()
{
    if (m_State->open)
        CloseStreams();
    DropSurface();
}

// Returns true only for a decoded frame. The end of the colour stream decides the end of the
// video; when the alpha stream runs out alone, no state changes here.
bool CTheoraVideo::ReadFrame(int index)
{
    switch (m_State->streams[index].ReadFrame(m_FeedSize))
    {
    case VideoStreamState::ReadDecoded:
        return true;
    case VideoStreamState::ReadBadPacket:
        return false;
    case VideoStreamState::ReadNoData:
        break;
    }
    if (index == 0)
    {
        if (!m_State->loop)
            CloseStreams();
        // Without looping this marks the fresh state that CloseStreams has just made, so IsEnded
        // is true while IsOpen is false. With looping the streams stay open for Draw to rewind.
        m_State->ended = true;
    }
    return false;
}

// The colour read may have closed the video; the alpha stream of the new state is then not open
// and is skipped. The result tells of the colour stream alone.
bool CTheoraVideo::ReadEachStream()
{
    bool colour = ReadFrame(0);
    if (HasAlphaStream() && m_State->streams[1].IsOpen())
        ReadFrame(1);
    return colour;
}

// With time 100, a last frame ending at 80 leads to another read, and one ending at 120 stops the
// loop.
void CTheoraVideo::ReadUntil(uint32_t time)
{
    while (m_State->streams[0].IsOpen() && !m_State->ended && m_State->streams[0].GetDecodedTime() <= time)
        ReadEachStream();
}

// False leaves the pixels as they were: no colour picture, or an alpha picture that is missing or
// of another size.
bool CTheoraVideo::ConvertFrame()
{
    YuvPicture colour, alpha;
    if (!m_State->streams[0].GetPicture(colour))
        return false;
    if (HasAlphaStream() && (!m_State->streams[1].GetPicture(alpha) || alpha.width != colour.width ||
                             alpha.height != colour.height))
        return false;
    size_t count = static_cast<size_t>(colour.width) * colour.height;
    // Allocated once per loaded video, from the size of its first picture. The pixels start as
    // opaque black for one stream and as fully transparent for two.
    if (!m_State->pixels)
    {
        m_State->pixels.reset(new uint32_t[count]);
        std::fill(m_State->pixels.get(), m_State->pixels.get() + count, HasAlphaStream() ? 0u : 0xFF000000u);
    }
    ConvertYuvToRgb(colour, m_State->pixels.get(), colour.width);
    if (HasAlphaStream())
        ConvertLumaToAlpha(alpha, m_State->pixels.get(), colour.width);
    return true;
}

bool CTheoraVideo::AttachSound(const SoundId& id)
{
    CMediaSounds* sounds = MediaSounds::Get();
    if (!m_State->open || !sounds)
        return false;
    if (m_State->sound)
        sounds->Stop(m_State->sound, 0);
    m_State->sound = sounds->Play(id, -2, -2, -2, m_State->loop ? -1 : 1, -2);
    return m_State->sound != 0;
}

void CTheoraVideo::Update()
{
    if (!m_State->open || m_State->pauseCount != 0)
        return;
    int delta = RootFrameDelta();
    // A root group running backwards cannot take the clock before 0.
    uint32_t back = delta < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(delta)) : 0;
    // At time 30 a delta of -50 gives 0, as no more than the 30 is taken off; the unsigned clock
    // would wrap otherwise.
    m_State->currentTime = delta >= 0 ? m_State->currentTime + static_cast<uint32_t>(delta)
                                      : m_State->currentTime - std::min(back, m_State->currentTime);
    // The frame on show ends here: the next one is due.
    if (!m_State->ended && m_State->currentTime >= m_State->streams[0].GetDecodedTime())
        m_State->frameDue = true;
}

void CTheoraVideo::Draw(CRenderer* renderer, float x, float y)
{
    Draw(renderer, x, y, -1, -1);
}

// Catches up with the clock first: after several Updates without a Draw, the frames passed over
// are decoded here in one go and the last one is shown.
void CTheoraVideo::Draw(CRenderer* renderer, float x, float y, float width, float height)
{
    if (!m_State->open)
        return;
    if (m_State->frameDue)
    {
        ReadUntil(m_State->currentTime);
        if (m_State->loop && m_State->ended)
        {
            // The new round starts one frame delta in, for instance at 16 ms. With a delta of 0
            // MoveToTime reads nothing, so the ReadUntil after it fetches the first frame.
            MoveToTime(static_cast<uint32_t>(std::max(RootFrameDelta(), 0)));
            ReadUntil(m_State->currentTime);
        }
        if (!m_State->open)
            return;
        if (ConvertFrame() && m_Surface)
            m_Surface->UploadPixels(m_State->pixels.get());
        m_State->frameDue = false;
    }
    if (!renderer || !m_Surface)
        return;
    misc::Rect<float> rect(x, y, width < 0 ? static_cast<float>(m_Surface->GetWidth()) : width,
                           height < 0 ? static_cast<float>(m_Surface->GetHeight()) : height);
    renderer->RenderTexture(&m_Texture, rect, AnyFrame, Color());
}

// Only the step from 0 to 1 pauses the sound; further calls just raise the count.
void CTheoraVideo::Pause()
{
    if (++m_State->pauseCount != 1)
        return;
    CMediaSounds* sounds = MediaSounds::Get();
    if (sounds && m_State->sound)
        sounds->Pause(m_State->sound, true);
}

void CTheoraVideo::Resume()
{
    // A Resume without a Pause changes nothing.
    if (m_State->pauseCount == 0 || --m_State->pauseCount != 0)
        return;
    CMediaSounds* sounds = MediaSounds::Get();
    if (sounds && m_State->sound)
        sounds->Pause(m_State->sound, false);
}

// Going back restarts the streams from their beginning; going forward decodes every frame in
// between, so a long jump costs time.
void CTheoraVideo::MoveToTime(uint32_t time)
{
    if (!m_State->open || time > m_State->duration || time == m_State->currentTime)
        return;
    CMediaSounds* sounds = MediaSounds::Get();
    // The sound takes seconds: 2500 ms becomes 2.5.
    if (sounds && m_State->sound)
        sounds->SetPosition(m_State->sound, time / 1000.0);
    if (time < m_State->currentTime)
    {
        for (int i = 0; i < m_StreamCount; ++i)
        {
            VideoStreamState& stream = m_State->streams[i];
            stream.Restart();
            for (int header = 0; header < HeaderPackets; ++header)
                stream.ReadFrame(m_FeedSize);
            stream.SetGranulePosition(0);
        }
        // Must be cleared before ReadUntil, which reads nothing while the video counts as ended.
        m_State->ended = false;
    }
    m_State->currentTime = time;
    if (time > 0)
        ReadUntil(time);
    if (!m_State->open)
        return;
    m_State->frameDue = true;
    // A looping video may have run out during the read; the next Draw then meets the end again and
    // starts the new round.
    m_State->ended = false;
}

void CTheoraVideo::CycleAfterEnd(bool loop)
{
    m_State->loop = loop;
    CMediaSounds* sounds = MediaSounds::Get();
    if (sounds && m_State->sound)
        sounds->SetRepeatCount(m_State->sound, loop ? -1 : 1);
}

bool COpaqueVideo::LoadFromFile(const char* path)
{
    // Another file replaces the video still open.
    if (IsOpen())
        CloseStreams();
    return OpenStream(0, path) && FinishLoad(path);
}

uint32_t COpaqueVideo::GetWidth() const
{
    return GetSurface() ? GetSurface()->GetWidth() : 0;
}

uint32_t COpaqueVideo::GetHeight() const
{
    return GetSurface() ? GetSurface()->GetHeight() : 0;
}

bool CTranslucentVideo::LoadFromFile(const char* colourPath, const char* alphaPath)
{
    if (IsOpen())
        CloseStreams();
    // If the second file fails, the colour stream is already open and has to be closed.
    if (!OpenStream(0, colourPath) || !OpenStream(1, alphaPath))
    {
        CloseStreams();
        return false;
    }
    return FinishLoad(colourPath);
}

uint32_t CTranslucentVideo::GetWidth() const
{
    return GetSurface() ? GetSurface()->GetWidth() : IsOpen() ? GetPictureWidth() : 0;
}

uint32_t CTranslucentVideo::GetHeight() const
{
    return GetSurface() ? GetSurface()->GetHeight() : IsOpen() ? GetPictureHeight() : 0;
}
} // namespace graphics
} // namespace bw
