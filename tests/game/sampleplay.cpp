/*
 * Runs the game inside the test process on a clock that stands still between the calls that move
 * it. StartApp puts that clock under the game, the time manager and the replay before it creates
 * the app. A frame then goes in three steps: TickAt sets the time and ticks, DrawAt renders, and
 * FrameAt reads the picture back into m_Pixels, which the pixel, brightness and checksum queries
 * use until the next read. Input goes straight to the window procedure. Much of the state set here
 * sits in singletons that outlive the app, so Finish has to put it back before another start.
 */
#include "tests/game/sampleplay.h"

#include "anim/clip.h"
#include "app/standaloneapplicationwindows.h"
#include "backends/d3d9/d3d9seam.h"
#include "core/crc.h"
#include "core/log.h"
#include "core/replay.h"
#include "core/textconvert.h"
#include "core/timemanager.h"
#include "game/app.h"
#include "game/entry.h"
#include "game/gameclock.h"
#include "game/highscores.h"
#include "game/options.h"
#include "game/profiles.h"
#include "game/sceneeffects.h"
#include "graphics/alphamask.h"
#include "graphics/renderdevice.h"
#include "gui/cursor.h"
#include "script/lua.h"
#include "tests/game/gamefolder.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/support/isolation.h"

#include <cstdlib>
#include <filesystem>

namespace bwtest
{
namespace
{
// The replay's marks: a square of 50 while recording, a triangle while
// playing back.
const unsigned kMarkSide = 50;
const int kFrameTime = 16;
} // namespace

// When Init fails, m_App stays set and no loading window is opened; Finish still shuts that app
// down.
bool SamplePlay::Start(const std::vector<std::string>& commandLine)
{
    if (!StartApp(commandLine))
        return false;
    m_Window = game::OpenLoadingWindow(*m_App);
    return true;
}

bool SamplePlay::StartApp(const std::vector<std::string>& commandLine)
{
    // The clocks are set before the app exists, so Init already runs on the test's time.
    game::SetTimeSource([this] { return time; });
    bw::core::CTimeManager::GetInstance()->SetClock([this] { return double(time); });
    bw::replay::CRecord::CreateInstance()->SetAppTime([this] { return m_ReplayTime; });
    bw::replay::CPlayback::CreateInstance()->SetAppTime([this] { return m_ReplayTime; });
    d3d9seam::KeepLastFrame(true);
    // The masks of this game's folder, read at the first hit test of a new
    // process.
    bw::graphics::CTexturesAlpha::Instance()->Load("properties/texturesalpha.bindump");
    // Both settings are process-wide: they are noted before Init can change them, and Finish
    // restores them.
    m_LoadedInvisibleObjects = bw::misc::anim::CClip::IsLoadInvisibleObjects();
    m_CustomCursors = bw::gui::CCursor::Instance()->IsCustomCursorsEnabled();
    m_App = new game::CApp();
    m_App->SetCommandLine(commandLine);
    if (!m_App->Init())
        return false;
    m_App->LimitFPS(0);
    return true;
}

// Does nothing without an app, so the destructor may follow an explicit Finish.
void SamplePlay::Finish(bool close)
{
    if (!m_App)
        return;
    if (close)
        Close();
    // The window was opened on the app, so it goes while the app is still there.
    m_Window.reset();
    // The high scores leave with the game (the table as a first score finds
    // it), while its constants still name the empty rows.
    game::CRecordTable::Instance()->Clear();
    m_App->DoShutdown();
    delete m_App;
    m_App = nullptr;
    // The time sources capture this object, so they must not stay behind it. They are dropped only
    // after the app is deleted, which keeps the clock readable during the shutdown.
    game::SetTimeSource(nullptr);
    // A game shut down while deactivated leaves the process's time paused.
    bw::core::CTimeManager* times = bw::core::CTimeManager::GetInstance();
    // Loops until the root group runs again, since one call may not undo several pauses.
    while (times->GetRootGroup()->IsPaused())
        times->Pause(false);
    times->SetClock(nullptr);
    bw::replay::CRecord::CreateInstance()->SetAppTime(nullptr);
    bw::replay::CPlayback::CreateInstance()->SetAppTime(nullptr);
    // The profiles and options of this game leave with it.
    game::CProfileManager* profiles = game::CProfileManager::Instance();
    profiles->Clear();
    profiles->SetSavesFolder(std::wstring());
    profiles->SetCorruptFlag(false);
    game::CGameOptions::Instance()->SetOptionsFolder(std::wstring());
    bw::misc::anim::CClip::SetLoadInvisibleObjects(m_LoadedInvisibleObjects);
    bw::gui::CCursor::Instance()->EnableCustomCursors(m_CustomCursors);
    game::ResetUpDownEffectTimes();
    ForgetTextureInfo(); // the next start builds its own, as a new process does
    bw::graphics::CTexturesAlpha::Instance()->Unload();
    bw::diag::CLog::GetInstance()->Close();
}

SamplePlay::~SamplePlay()
{
    Finish(false);
}

void SamplePlay::FrameAt(int at)
{
    DrawAt(at);
    ReadFrame();
}

// Without a capture folder in the environment this is a plain frame.
void SamplePlay::FrameAt(int at, const std::string& name)
{
    const char* folder = std::getenv("BW_CAPTURE_DIR");
    if (!folder || !*folder)
        return FrameAt(at);
    // The device writes the first frame presented into a folder at once.
    const std::string named = std::string(folder) + "/" + name;
    std::filesystem::create_directories(named);
    // Lives to the end of the function, so the variable names the subfolder while the frame is
    // drawn.
    const ScopedEnv capture("BW_CAPTURE_DIR", named.c_str());
    FrameAt(at);
}

void SamplePlay::DrawAt(int at)
{
    TickAt(at);
    m_App->Render();
}

void SamplePlay::TickAt(int at)
{
    time = at;
    m_ReplayTime = at;
    m_App->Tick();
}

// On failure the pixels are emptied, so an older frame is never taken for the new one.
bool SamplePlay::ReadFrame()
{
    m_Width = m_Height = 0;
    if (d3d9seam::ReadLastFrame(bw::graphics::CRenderDevice::Instance().m_Device, &m_Pixels, &m_Width,
                                &m_Height))
        return true;
    m_Pixels.clear();
    return false;
}

// Goes in whole steps and never past the given time: from 100 to 150 it draws at 116, 132 and 148,
// and the time stays at 148.
void SamplePlay::FramesUntil(int at)
{
    while (time + kFrameTime <= at)
        FrameAt(time + kFrameTime);
}

void SamplePlay::HandleWindowMessages()
{
    static_cast<bw::core::CStandaloneApplicationWindows*>(m_App->GetSystemIntegration())
        ->HandleWaitingMessages();
}

// Calls the window procedure directly, so the message has been handled when this returns, without
// passing through the queue.
void SamplePlay::Send(unsigned message, uintptr_t wparam, intptr_t lparam)
{
    auto* platform = static_cast<bw::core::CStandaloneApplicationWindows*>(m_App->GetSystemIntegration());
    platform->WindowProc(platform->GetMainWindowHandle(), message, wparam, lparam);
}

// The move comes first, so the pointer is at the spot before the button goes down.
void SamplePlay::Click(const Spot& spot)
{
    Move(spot);
    PressAndRelease(spot);
}

void SamplePlay::Move(const Spot& spot)
{
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(spot.x, spot.y));
}

void SamplePlay::PressAndRelease(const Spot& spot)
{
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(spot.x, spot.y));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(spot.x, spot.y));
}

// Windows reports the second press of a double click as WM_LBUTTONDBLCLK in place of a second
// WM_LBUTTONDOWN; the same order is kept here.
void SamplePlay::DoubleClick(const Spot& spot)
{
    Click(spot);
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(spot.x, spot.y));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(spot.x, spot.y));
}

// Sends the key down only; no key up or character message follows.
void SamplePlay::PressKey(unsigned key)
{
    Send(WM_KEYDOWN, key, 0x00490001);
}

void SamplePlay::Activate(bool active)
{
    Send(WM_ACTIVATEAPP, active, 0);
}

void SamplePlay::Close()
{
    Send(WM_CLOSE, 0, 0);
}

// Outside the frame gives 0, the same as black; Colour tells the two apart with -1. The unsigned
// cast makes a negative coordinate huge, so one comparison covers both edges.
uint32_t SamplePlay::Pixel(int x, int y) const
{
    if (unsigned(x) >= m_Width || unsigned(y) >= m_Height)
        return 0;
    return m_Pixels[size_t(y) * m_Width + size_t(x)] & 0xFFFFFF;
}

Rgb SamplePlay::Colour(int x, int y) const
{
    if (unsigned(x) >= m_Width || unsigned(y) >= m_Height)
        return {-1, -1, -1};
    const uint32_t p = Pixel(x, y);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

// The far edge is left out: around x 400 with r 8 the columns are 392 to 407.
int SamplePlay::Brightness(const Spot& spot, int r) const
{
    return Brightness(spot.x - r, spot.y - r, 2 * r, 2 * r);
}

// The mean of red + green + blue, 0 to 765, or -1 when part of the area is outside the frame.
// Width and height must be above zero. The division drops the fraction: on black, one white pixel
// in 200 by 22 gives 765 / 4400 = 0, six give 1.
int SamplePlay::Brightness(int x, int y, int width, int height) const
{
    long sum = 0;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
        {
            const Rgb p = Colour(column, row);
            if (p.r < 0)
                return -1;
            sum += p.r + p.g + p.b;
        }
    return int(sum / (width * height));
}

// Blanks the corner of the replay's marks in a copy, so recording and playing back can give the
// same sum, and m_Pixels stays as read.
uint32_t SamplePlay::FrameChecksum() const
{
    if (m_Pixels.empty())
        return 0;
    std::vector<uint32_t> pixels = m_Pixels;
    for (unsigned y = 0; y < kMarkSide && y < m_Height; ++y)
        for (unsigned x = 0; x < kMarkSide && x < m_Width; ++x)
            pixels[size_t(y) * m_Width + x] = 0;
    return bw::misc::Crc32(pixels.data(), pixels.size() * sizeof(uint32_t));
}

// The condition is pasted into assert(), so it must be a Lua expression. A missing state and a
// condition that raises an error also give false.
bool SamplePlay::Holds(const char* state, const std::string& condition)
{
    bw::lua::CLua* lua = bw::lua::CLua::GetLua(state);
    return lua && lua->Run("assert(" + condition + ")");
}

std::string SavesFolder(const GameFolder& folder)
{
    return folder.Path("data/BWEngine/Sample Game/saves");
}

// Uses a manager of its own, apart from the game's instance. The GUID is copied into the result
// before that manager goes; an empty string means the save failed.
std::string WritePlayersProfile(const std::string& saves)
{
    game::CProfileManager previous;
    previous.SetOptionsSelector(nullptr);
    previous.SetSavesFolder(bw::misc::Utf8ToWide(saves));
    const game::CProfile* player = previous.CreateProfile(L"Player", true);
    return previous.Save() ? bw::misc::WideToUtf8(player->GetGUID()) : std::string();
}

// The GUID ties these options to a profile and goes into the XML unescaped.
void WritePlayersOptions(const std::string& saves, const std::string& guid)
{
    WriteFile(
        saves + "/options.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Options>\n<Common_Options>\n"
        "<option id=\"full_screen\" value=\"false\"/>\n<option id=\"save_proportions\" value=\"true\"/>\n"
        "</Common_Options>\n<Profiles_Options>\n<profile_options guid=\"" +
            guid +
            "\">\n<option id=\"sound_volume\" value=\"100\"/>\n<option id=\"music_volume\" value=\"100\"/>\n"
            "<option id=\"voice_volume\" value=\"100\"/>\n<option id=\"brightness\" value=\"0\"/>\n"
            "<option id=\"custom_cursors\" value=\"true\"/>\n<option id=\"dificulty_level\" value=\"0\"/>\n"
            "</profile_options>\n</Profiles_Options>\n</Options>\n");
}
} // namespace bwtest
