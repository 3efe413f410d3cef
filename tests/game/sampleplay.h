// The sample game played headless in this process, on a clock the caller
// drives: the application started with a command line, its loading window,
// frames read back, and the player's input through the window procedure.
#pragma once

#include "game/loadwindow.h"
#include "tests/game/samplespots.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game
{
class CApp;
}

namespace bwtest
{
struct Rgb
{
    int r, g, b;
};

class SamplePlay
{
public:
    // The game's clock. The replay's clock, which stamps the recorded input
    // and times its playback, moves on with each frame only (as the root
    // timer does): input that comes in after time moved on is stamped with
    // the last frame's time, and played back before the next frame, at the
    // game time it was recorded at.
    int time = 0;

    // The game in the current folder with its loading window; false when
    // Init fails.
    bool Start(const std::vector<std::string>& commandLine = {"bwgame"});
    // The game in the current folder without a loading window.
    bool StartApp(const std::vector<std::string>& commandLine = {"bwgame"});
    // Closes the game as by its window (when asked), then shuts it down.
    void Finish(bool close);
    ~SamplePlay();

    // One tick and frame at this time; the frame is read back.
    void FrameAt(int at);
    // The same; with BW_CAPTURE_DIR set, the frame is also kept for people to
    // look at, as "<BW_CAPTURE_DIR>/<name>/frame_00000.png".
    void FrameAt(int at, const std::string& name);
    // The same, the frame not read back.
    void DrawAt(int at);
    // One tick at this time, nothing drawn.
    void TickAt(int at);
    // Frames 16 ms apart until the time.
    void FramesUntil(int at);
    // The window's waiting messages handled, as each turn of the game's
    // message loop starts (a test on a real display needs them).
    void HandleWindowMessages();
    // Reads the last frame drawn back; false (and no frame) without one.
    bool ReadFrame();
    // The pointer moves to the spot and clicks there.
    void Click(const Spot& spot);
    // The pointer moves to the spot.
    void Move(const Spot& spot);
    // The button goes down and up at the spot, the pointer not moved first.
    void PressAndRelease(const Spot& spot);
    // The pointer moves to the spot and clicks twice there, the second press
    // a double click (as the window sends it).
    void DoubleClick(const Spot& spot);
    void PressKey(unsigned key);
    void Activate(bool active);
    void Close();

    // 0xRRGGBB; 0 outside the frame.
    uint32_t Pixel(int x, int y) const;
    // The channels; -1 each outside the frame.
    Rgb Colour(int x, int y) const;
    // The channel sums' mean over the square of side 2r around the spot.
    int Brightness(const Spot& spot, int r) const;
    // The channel sums' mean over the rectangle; -1 when it leaves the frame.
    int Brightness(int x, int y, int width, int height) const;
    // The CRC-32 of the last frame, the replay's mark in the top left
    // corner left out; 0 without a frame.
    uint32_t FrameChecksum() const;
    // True when the condition holds in the state.
    static bool Holds(const char* state, const std::string& condition);

    const std::vector<uint32_t>& Pixels() const { return m_Pixels; }
    unsigned Width() const { return m_Width; }
    unsigned Height() const { return m_Height; }
    game::CApp& App() { return *m_App; }
    game::CLoadWindow& LoadingWindow() { return *m_Window; }

private:
    void Send(unsigned message, uintptr_t wparam, intptr_t lparam);

    game::CApp* m_App = nullptr;
    boost::intrusive_ptr<game::CLoadWindow> m_Window;
    int m_ReplayTime = 0;
    // What the game sets for the whole process, put back by Finish.
    bool m_LoadedInvisibleObjects = true;
    bool m_CustomCursors = false;
    std::vector<uint32_t> m_Pixels;
    unsigned m_Width = 0, m_Height = 0;
};

class GameFolder;
// The sample's saves folder ("saves.xml" and its companion) in the folder.
std::string SavesFolder(const GameFolder& folder);
// The saves folder as a first start left it: the profile "Player", current;
// its GUID.
std::string WritePlayersProfile(const std::string& saves);
// "options.xml" with the sample's default options for the profile: full
// volumes, custom cursors, a window that keeps the proportions (whatever
// defaults the process's options took when they were made).
void WritePlayersOptions(const std::string& saves, const std::string& guid);
} // namespace bwtest
