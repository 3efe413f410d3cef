/*
 * Plays video clips of the video kit into a surface, with opacity taken from a second clip, from
 * the lower half of the same picture, or not at all. The LoadFromFile variants build clips,
 * surface and texture through Load; Update then feeds the clips the time of the player's timer and
 * moves at most one decoded frame to the surface, and Draw shows what was uploaded last. Release
 * undoes a load and also serves as the clean-up after a failed one. One player at a time is the
 * active one, which the static pause and resume calls act on.
 */
#include "graphics/videoplayer.h"

#include "backends/video/theoravideomanager.h"
#include "core/gamepack.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/timemanager.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texturemanager.h"
#include "graphics/videoaudio.h"
#include "graphics/videosource.h"

#include <memory>
#include <vector>

namespace bw
{
namespace graphics
{
namespace
{
// The player constructed last; null once that one is destroyed, as an older player does not take
// its place.
CVideoPlayer* s_ActivePlayer = nullptr;
const unsigned AnyFrame = 0xFFFFFFFFu;

// The kit's manager: one that exists already, else our own, which lives to
// the end of the process (its worker is joined at exit).
TheoraVideoManager* KitManager()
{
    static std::unique_ptr<TheoraVideoManager> own;
    if (TheoraVideoManager* existing = TheoraVideoManager::getInstance())
        return existing;
    own.reset(new TheoraVideoManager);
    // Set only on our own manager; one that was found keeps its audio factory.
    own->setAudioInterfaceFactory(new CBassInterfaceFactory);
    return own.get();
}

// Bits 16..23 of the opacity video's pixel become the alpha byte.
inline uint32_t Combine(uint32_t colour, uint32_t alpha)
{
    // Colour 0x00336699 with opacity pixel 0xFF808080 gives 0x80336699.
    return (colour & 0x00FFFFFFu) | ((alpha >> 16) & 0xFFu) << 24;
}
} // namespace

CVideoPlayer::CVideoPlayer(core::CGroupTimer* group)
    : m_Timer(core::CTimeManager::GetInstance()->AttachTimer(group)), m_Manager(KitManager()),
      m_Surface(nullptr), m_Clip(nullptr), m_PackedAlpha(false), m_AlphaClip(nullptr)
{
    s_ActivePlayer = this;
}

CVideoPlayer::~CVideoPlayer()
{
    // Only this player stops being the active one.
    if (s_ActivePlayer == this)
        s_ActivePlayer = nullptr;
    Release();
}

TheoraVideoClip* CVideoPlayer::CreateClip(const char* path)
{
    uint32_t size = 0;
    const void* data = path ? core::CGamePack::GetInstance()->LoadFile(path, &size) : nullptr;
    // TH_BGRX has the byte order of the A8R8G8B8 surface, so decoded frames can be uploaded
    // without conversion.
    TheoraVideoClip* clip =
        data ? m_Manager->createVideoClip(new CMemMapDataSource(data, size), TH_BGRX) : nullptr;
    if (!clip)
        diag::CLog::GetInstance()->Write("graphics", diag::LogWarning, "Cannot open video \"%s\"",
                                         path ? path : "");
    return clip;
}

// Takes the pointer by reference and clears it, so releasing twice does no harm.
void CVideoPlayer::DestroyClip(TheoraVideoClip*& clip)
{
    if (clip)
        m_Manager->destroyVideoClip(clip);
    clip = nullptr;
}

// Whatever was loaded before is gone even when the new file cannot be opened.
bool CVideoPlayer::Load(const char* path, bool packedAlpha)
{
    Release();
    m_Clip = CreateClip(path);
    if (!m_Clip)
        return false;
    unsigned width = static_cast<unsigned>(m_Clip->getWidth());
    // A packed picture holds colour above opacity: a clip of 512 by 512 gets a surface of 512 by
    // 256.
    unsigned height = static_cast<unsigned>(m_Clip->getHeight()) / (packedAlpha ? 2 : 1);
    m_Surface = width && height ? core::CTextureManager::Instance()->CreateSurface(width, height) : nullptr;
    if (!m_Surface)
    {
        Release();
        return false;
    }
    // Transparent black until the first frame arrives.
    std::vector<uint32_t> clear(static_cast<size_t>(width) * height, 0);
    m_Surface->UploadPixels(clear.data());
    m_Texture = CTexture(m_Surface, static_cast<int>(width), static_cast<int>(height));
    // The player's own use, besides the texture; Release gives it back.
    m_Surface->AddUse();
    // Set after the Release at the top, which resets it.
    m_PackedAlpha = packedAlpha;
    return true;
}

bool CVideoPlayer::LoadFromFile(const char* path)
{
    return Load(path, false);
}

bool CVideoPlayer::LoadFromFile(const char* path, const char* alphaPath)
{
    if (!Load(path, false))
        return false;
    m_AlphaClip = CreateClip(alphaPath);
    // Pixels are combined one to one: the two videos must be the same size.
    if (!m_AlphaClip || m_AlphaClip->getWidth() != m_Clip->getWidth() ||
        m_AlphaClip->getHeight() != m_Clip->getHeight())
    {
        Release();
        return false;
    }
    return true;
}

bool CVideoPlayer::LoadFromFileAlpha(const char* path)
{
    return Load(path, true);
}

// Both the texture and the player's use must be gone before the purge, or the surface would still
// count as used.
void CVideoPlayer::Release()
{
    DestroyClip(m_Clip);
    DestroyClip(m_AlphaClip);
    if (m_Surface)
    {
        m_Surface->FreeBuffer();
        m_Texture = CTexture();
        m_Surface->DropUse();
        m_Surface = nullptr;
        core::CTextureManager::Instance()->PurgeUnusedSurfaces();
    }
    m_PackedAlpha = false;
}

// The combined pixels stay in the surface's buffer after the upload, where IsTransparent reads
// them. The count must not exceed the surface's pixels.
void CVideoPlayer::UploadCombined(const uint32_t* colour, const uint32_t* alpha, size_t count)
{
    if (!m_Surface->GetBuffer())
        m_Surface->CreateBuffer();
    uint32_t* pixels = m_Surface->GetBuffer();
    if (!pixels)
        return;
    for (size_t i = 0; i < count; ++i)
        pixels[i] = Combine(colour[i], alpha[i]);
    m_Surface->UploadBuffer();
}

void CVideoPlayer::Update()
{
    if (!m_Clip)
        return;
    // Only this player's clips run on its timer.
    const core::CTimer* timer = m_Timer.Get();
    // The timer counts milliseconds and the clips take seconds: 16 becomes 0.016.
    float delta = timer ? static_cast<float>(timer->GetFrameDelta()) / 1000.0f : 0.0f;
    m_Clip->update(delta);
    if (m_AlphaClip)
        m_AlphaClip->update(delta);
    // The frame stays in the clip's queue until popFrame, so returning early shows the same frame
    // to the next call.
    TheoraVideoFrame* frame = m_Surface ? m_Clip->getNextFrame() : nullptr;
    if (!frame)
        return;
    size_t width = static_cast<size_t>(frame->getWidth());
    if (m_AlphaClip)
    {
        // Colour and opacity are shown in step, frame number to frame
        // number: whichever is behind is dropped, and a colour frame whose
        // opacity is not decoded yet waits.
        TheoraVideoFrame* alpha = m_AlphaClip->getNextFrame();
        if (!alpha)
            return;
        // With opacity frame 7 and colour frame 9, frame 7 is dropped and colour waits. With
        // opacity 9 and colour 7, nothing is uploaded and the colour frame is dropped at the end.
        if (alpha->getFrameNumber() < frame->getFrameNumber())
        {
            m_AlphaClip->popFrame();
            return;
        }
        if (alpha->getFrameNumber() == frame->getFrameNumber())
        {
            UploadCombined(frame->getBuffer(), alpha->getBuffer(), width * frame->getHeight());
            m_AlphaClip->popFrame();
        }
    }
    else if (m_PackedAlpha)
    {
        // For a frame of 512 by 512 this is 131072 pixels, which is both the size of the colour
        // part and the offset of the opacity part.
        size_t half = width * (frame->getHeight() / 2);
        UploadCombined(frame->getBuffer(), frame->getBuffer() + half, half);
    }
    else
    {
        m_Surface->UploadPixels(frame->getBuffer());
    }
    m_Clip->popFrame();
}

void CVideoPlayer::WaitForDecoding()
{
    for (TheoraVideoClip* clip : {m_Clip, m_AlphaClip})
        if (clip)
            clip->waitForCache();
}

void CVideoPlayer::Draw(CRenderer* renderer, float x, float y) const
{
    Draw(renderer, x, y, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
}

void CVideoPlayer::Draw(CRenderer* renderer, float x, float y, float width, float height) const
{
    if (!renderer || !m_Clip || !m_Surface)
        return;
    renderer->RenderTexture(&m_Texture, misc::Rect<float>(x, y, width, height), AnyFrame, Color());
}

// The kit gives seconds, callers get milliseconds: 2.5 becomes 2500.
float CVideoPlayer::GetDuration() const
{
    return m_Clip ? m_Clip->getDuration() * 1000.0f : 0.0f;
}

float CVideoPlayer::GetTime() const
{
    return m_Clip ? m_Clip->getTimePosition() * 1000.0f : 0.0f;
}

int CVideoPlayer::GetWidth() const
{
    return m_Clip ? m_Clip->getWidth() : 0;
}

// The height as shown, without the opacity half of a packed picture.
int CVideoPlayer::GetHeight() const
{
    return m_Clip ? m_Clip->getHeight() / (m_PackedAlpha ? 2 : 1) : 0;
}

// True only for an alpha of exactly 0. Videos without opacity, points outside the surface and the
// time before the first combined frame all give false.
bool CVideoPlayer::IsTransparent(int x, int y) const
{
    if (!m_Clip || (!m_AlphaClip && !m_PackedAlpha) || !m_Surface || !m_Surface->GetBuffer())
        return false;
    if (x < 0 || y < 0 || static_cast<unsigned>(x) >= m_Surface->GetWidth() ||
        static_cast<unsigned>(y) >= m_Surface->GetHeight())
        return false;
    // At a width of 512, the point x 3, y 2 is pixel 1027.
    return (m_Surface->GetBuffer()[static_cast<size_t>(y) * m_Surface->GetWidth() + x] >> 24) == 0;
}

// Works on the clips' own timers; Update goes on calling the clips while they are paused.
void CVideoPlayer::SetClipsPaused(bool paused)
{
    // The opacity clip stops with the colour clip, or the two drift apart.
    for (TheoraVideoClip* clip : {m_Clip, m_AlphaClip})
    {
        if (!clip)
            continue;
        if (paused)
            clip->getTimer()->pause();
        else
            clip->getTimer()->play();
    }
}

void CVideoPlayer::PauseActive()
{
    if (s_ActivePlayer)
        s_ActivePlayer->SetClipsPaused(true);
}

void CVideoPlayer::ResumeActive()
{
    if (s_ActivePlayer)
        s_ActivePlayer->SetClipsPaused(false);
}

CVideoPlayer* CVideoPlayer::GetActive()
{
    return s_ActivePlayer;
}

// Reaches only sound interfaces created afterwards, so it has to be set before a load to count for
// that video.
void CVideoPlayer::SetSoundVolume(int volume)
{
    SetVideoSoundVolume(volume);
}
} // namespace graphics
} // namespace bw
