/*
 * Hosts the Shockwave Flash control as an OLE in-place object and lets it paint into a locked
 * Direct3D texture. Construction creates the control, gives it a site, activates it and then loads
 * the movie; when a step before the load fails, m_Flash stays null and the playback methods return
 * early. Play, Stop and Pause move one play state between stopped, playing and paused, and the
 * movie's sound follows it. The list of live movies and the module handle are shared by all
 * instances, and the last movie destroyed unloads the module.
 */
#include "graphics/flash.h"

#include "core/fsutils.h"
#include "core/numberreader.h"
#include "core/textconvert.h"
#include "graphics/flashsite.h"
#include "graphics/mediasounds.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texturemanager.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bw
{
namespace graphics
{
namespace
{
// Every live movie, for PauseAll; the control's module while any lives.
std::vector<CFlash*> s_LiveMovies;
HMODULE s_FlashModule = nullptr;

const int ScaleModeExactFit = 2;

// A BSTR holding a copy of a wide string, freed with the object.
class CBstr
{
public:
    explicit CBstr(const std::wstring& text)
        : m_Text(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
    }
    ~CBstr() { SysFreeString(m_Text); }
    CBstr(const CBstr&) = delete;
    CBstr& operator=(const CBstr&) = delete;
    operator BSTR() const { return m_Text; }

private:
    BSTR m_Text;
};

// Takes the pointer by reference and nulls it, so a second call does nothing. ReleaseControl
// relies on this to clean up a control that was only partly set up.
template <typename T> void ReleaseInterface(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// On true the caller owns a reference and must release it. A success code that comes with a null
// pointer counts as failure.
template <typename T> bool Query(IUnknown* from, REFIID iid, T*& result)
{
    result = nullptr;
    return SUCCEEDED(from->QueryInterface(iid, reinterpret_cast<void**>(&result))) && result;
}

// The control's IOleObject from the module beside the program or, failing
// that, from the classes registered in the process.
IOleObject* CreateFlashObject()
{
    if (!s_FlashModule)
        s_FlashModule = LoadLibraryW(FLASH_MODULE_NAME);
    IOleObject* object = nullptr;
    // Once the module is loaded its answer is final: a missing entry point or a failed factory
    // gives null, and the registered classes are not tried.
    if (s_FlashModule)
    {
        // Calling the module's entry point directly means that the control needs no registration
        // on the machine.
        DllGetClassObjectFunction getClassObject =
            reinterpret_cast<DllGetClassObjectFunction>(GetProcAddress(s_FlashModule, "DllGetClassObject"));
        IClassFactory* factory = nullptr;
        if (getClassObject &&
            SUCCEEDED(getClassObject(CLSID_ShockwaveFlash, IID_IClassFactory,
                                     reinterpret_cast<void**>(&factory))) &&
            factory)
        {
            if (FAILED(factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&object))))
                object = nullptr;
            factory->Release();
        }
        return object;
    }
    if (FAILED(CoCreateInstance(CLSID_ShockwaveFlash, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&object))))
        object = nullptr;
    return object;
}

// False, path unchanged, when the working folder cannot be told or the join
// does not fit.
bool MakeAbsolute(std::wstring& path)
{
    path = core::MakeAbsolutePath(path);
    // Failure is read from the result: a path that is still relative after the join was not
    // joined.
    return !core::IsPathRelative(path);
}
} // namespace

CFlash::CFlash(const std::wstring& path, int width, int height, const SoundId& soundId)
    : m_Site(nullptr), m_Sink(nullptr), m_Flash(nullptr), m_OleObject(nullptr), m_Windowless(nullptr),
      m_ViewObject(nullptr), m_UseCount(0), m_PlayState(StateStopped), m_Width(0), m_Height(0),
      m_PauseCount(0), m_Texture(nullptr), m_SoundHandle(0)
{
    // Listed before the control exists, so a movie without a control also counts towards keeping
    // the module loaded.
    s_LiveMovies.push_back(this);
    CoInitialize(nullptr);
    if (!CreateControl())
        return;
    LoadMovie(path, width, height, soundId);
}

CFlash::~CFlash()
{
    // The control must be released before the module is unloaded below, because its Release runs
    // code inside that module.
    DropTexture();
    ReleaseControl();
    s_LiveMovies.erase(std::remove(s_LiveMovies.begin(), s_LiveMovies.end(), this), s_LiveMovies.end());
    if (s_LiveMovies.empty() && s_FlashModule)
    {
        FreeLibrary(s_FlashModule);
        s_FlashModule = nullptr;
    }
}

bool CFlash::CreateControl()
{
    m_OleObject = CreateFlashObject();
    if (!m_OleObject)
        return false;
    if (!ActivateControl())
    {
        // A control without the interfaces the host drives counts as none.
        ReleaseControl();
        return false;
    }
    return true;
}

// The site and the transparent mode are set before the activation verb, since activation is when
// the control negotiates with its site. A false return leaves the interfaces obtained so far in
// the members, and CreateControl then has ReleaseControl drop them.
bool CFlash::ActivateControl()
{
    m_Site = new CControlSite(this);
    IOleClientSite* clientSite = nullptr;
    // CControlSite inherits IUnknown through two bases, so the cast picks one of them to make the
    // conversion unambiguous.
    if (!Query(static_cast<IOleInPlaceSiteWindowless*>(m_Site), IID_IOleClientSite, clientSite))
        return false;
    m_OleObject->SetClientSite(clientSite);
    if (!Query(m_OleObject, IID_IShockwaveFlash, m_Flash))
    {
        clientSite->Release();
        return false;
    }
    m_Flash->put_WMode(CBstr(L"Transparent"));
    m_Flash->put_ScaleMode(ScaleModeExactFit);
    m_OleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0, nullptr, nullptr);
    // Gives back only the reference Query added; the one the site was created with stays in m_Site
    // until ReleaseControl.
    clientSite->Release();
    if (!Query(m_OleObject, IID_IOleInPlaceObjectWindowless, m_Windowless) ||
        !Query(m_OleObject, IID_IViewObject, m_ViewObject))
        return false;
    m_Sink = new CFlashSink(this);
    // The result is ignored because playback does not depend on events: Update finds the end of
    // the movie by polling.
    m_Sink->Advise(m_OleObject);
    return true;
}

// Takes the control down in reverse. The sink disconnects while the control still exists, then the
// control is closed and loses its site, and the host's own reference to the site goes last. Each
// part copes with null, so this also serves a failed activation and a movie that never had a
// control.
void CFlash::ReleaseControl()
{
    ReleaseInterface(m_ViewObject);
    ReleaseInterface(m_Windowless);
    ReleaseInterface(m_Flash);
    if (m_Sink)
        m_Sink->Detach();
    ReleaseInterface(m_Sink);
    if (m_OleObject)
    {
        m_OleObject->Close(OLECLOSE_NOSAVE);
        // The control lets go of its site.
        m_OleObject->SetClientSite(nullptr);
    }
    ReleaseInterface(m_OleObject);
    if (m_Site)
    {
        // The control may still hold a reference to the site, so the link back to this movie is
        // cut before the host's reference is dropped.
        m_Site->Detach();
        static_cast<IOleInPlaceSiteWindowless*>(m_Site)->Release();
    }
    m_Site = nullptr;
}

// An empty or unresolvable path returns before Stop, so the current movie plays on. When the
// control refuses the new file, the old movie has already been stopped, but its size, sound id and
// texture are kept.
bool CFlash::LoadMovie(const std::wstring& path, int width, int height, const SoundId& soundId)
{
    if (!m_Flash || path.empty())
        return false;
    std::wstring absolute = path;
    if (!MakeAbsolute(absolute))
        return false;
    Stop();
    if (FAILED(m_Flash->put_Movie(CBstr(absolute))))
        return false;
    m_Width = width;
    m_Height = height;
    m_SoundId = soundId;
    // Play acts only on a stopped movie, which Stop has ensured, and it starts the sound from
    // m_SoundId, so the new id must be stored first.
    Play();
    ReplaceTexture();
    IOleInPlaceObject* inPlace = nullptr;
    if (Query(m_OleObject, IID_IOleInPlaceObject, inPlace))
    {
        // The object rectangle matches the texture and starts at its origin, so the painting fills
        // the texture exactly.
        RECT rect = {0, 0, width, height};
        inPlace->SetObjectRects(&rect, &rect);
        inPlace->Release();
    }
    return true;
}

void CFlash::ReplaceTexture()
{
    // The old texture goes first, so the two are not held in memory together. If no surface can be
    // made, m_Texture stays null.
    DropTexture();
    CSurface* surface = core::CTextureManager::Instance()->CreateSurface(m_Width, m_Height);
    if (surface)
        m_Texture = new CTexture(surface, m_Width, m_Height);
}

void CFlash::DropTexture()
{
    if (!m_Texture)
        return;
    delete m_Texture;
    m_Texture = nullptr;
    // The movie's surface has no other user: give its memory back.
    core::CTextureManager::Instance()->PurgeUnusedSurfaces();
}

// An empty sound id means a silent movie. A handle of 0 stands for no sound, and StopSound and
// PauseSound skip it.
void CFlash::StartSound()
{
    CMediaSounds* sounds = MediaSounds::Get();
    if (!sounds || m_SoundId.Length() == 0)
        return;
    m_SoundHandle = sounds->Play(m_SoundId, -2, -2, -2, -2, -2);
    if (m_SoundHandle)
        sounds->SetVolume(m_SoundHandle, sounds->GetVolume(m_SoundHandle), 0, 0);
}

void CFlash::StopSound()
{
    CMediaSounds* sounds = MediaSounds::Get();
    if (sounds && m_SoundHandle)
        sounds->Stop(m_SoundHandle, 0);
    // Cleared even when the sound system is already gone, so a stale handle is not used later.
    m_SoundHandle = 0;
}

void CFlash::PauseSound(bool pause)
{
    CMediaSounds* sounds = MediaSounds::Get();
    if (sounds && m_SoundHandle)
        sounds->Pause(m_SoundHandle, pause);
}

// A paused movie is not restarted here; only Pause(false) resumes it. Starting from stopped also
// forgets pauses counted while the movie stood still.
void CFlash::Play()
{
    if (!m_Flash || m_PlayState != StateStopped)
        return;
    m_PauseCount = 0;
    m_Flash->Play();
    StartSound();
    m_PlayState = StatePlaying;
}

// A movie stopped during a pause stays stopped when the pause ends, because Pause resumes only
// from StatePaused.
void CFlash::Stop()
{
    if (!m_Flash || m_PlayState == StateStopped)
        return;
    m_Flash->GotoFrame(0);
    m_Flash->StopPlay();
    StopSound();
    m_PlayState = StateStopped;
}

void CFlash::Update()
{
    if (!m_Flash || m_PlayState != StatePlaying)
        return;
    // Starts as true, so a failed query leaves the movie playing.
    VARIANT_BOOL playing = VARIANT_TRUE;
    if (SUCCEEDED(m_Flash->IsPlaying(&playing)) && !playing)
        Stop();
}

CTexture* CFlash::GetTexture(bool redraw)
{
    // Without redraw the texture keeps its last painted picture. The same holds when the lock
    // below fails.
    if (!redraw || !m_Texture || !m_ViewObject)
        return m_Texture;
    IDirect3DTexture9* texture = m_Texture->GetSurface() ? m_Texture->GetSurface()->GetD3DTexture() : nullptr;
    D3DLOCKED_RECT locked;
    // The control paints into the locked surface at its object rectangle.
    if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, 0)))
        return m_Texture;
    // The locked pixels are described here in place of a real device context. The pitch is passed
    // because a row in memory can be longer than m_Width pixels.
    DeviceContext dc = {locked.pBits, m_Width, m_Height, locked.Pitch};
    m_ViewObject->Draw(DVASPECT_CONTENT, 1, nullptr, nullptr, nullptr, &dc, nullptr, nullptr, nullptr, 0);
    texture->UnlockRect(0);
    return m_Texture;
}

void CFlash::SetVariable(const std::wstring& name, const std::wstring& value)
{
    if (m_Flash)
        m_Flash->SetVariable(CBstr(name), CBstr(value));
}

std::wstring CFlash::GetVariable(const std::wstring& name)
{
    if (!m_Flash)
        return std::wstring();
    BSTR value = nullptr;
    std::wstring result;
    // The returned string belongs to the caller. It is copied by its stored length, then freed
    // below; SysFreeString accepts null, so the failure path needs no test.
    if (SUCCEEDED(m_Flash->GetVariable(CBstr(name), &value)) && value)
        result.assign(value, SysStringLen(value));
    SysFreeString(value);
    return result;
}

// Pauses nest. After two pauses the count is 2; the first release makes it 1 and the movie stays
// paused, the second makes it 0 and playback resumes. A release without a matching pause is held
// at 0. Stopped movies count too, but their state does not change.
void CFlash::Pause(bool pause)
{
    if (!m_Flash)
        return;
    if (pause)
    {
        ++m_PauseCount;
        if (m_PlayState == StatePlaying)
        {
            m_Flash->StopPlay();
            PauseSound(true);
            m_PlayState = StatePaused;
        }
    }
    else if (--m_PauseCount <= 0)
    {
        m_PauseCount = 0;
        if (m_PlayState == StatePaused)
        {
            m_Flash->Play();
            PauseSound(false);
            m_PlayState = StatePlaying;
        }
    }
    StepPauseCountVariable(pause ? 1 : -1);
}

// Movies watch "pause_count" (decimal text) to hold their own scripts.
void CFlash::StepPauseCountVariable(int step)
{
    // The leading decimal, 0 when there is none.
    const std::string text = misc::WideToUtf8(GetVariable(L"pause_count"));
    // Held in 64 bits so that the step cannot overflow: 2147483647 + 1 is written as 2147483648. A
    // text of "2x" reads as 2, and a pause then writes "3".
    const long long count =
        diag::ReadDataInt(text.c_str(), diag::NumberRule::Leading, INT32_MIN, INT32_MAX).value;
    SetVariable(L"pause_count", std::to_wstring(count + step));
}

void CFlash::PauseAll(bool pause)
{
    for (CFlash* movie : s_LiveMovies)
        movie->Pause(pause);
}
} // namespace graphics
} // namespace bw
