// Replay: input events recorded with their time on the application's root
// timer, saved to and loaded from a replay file, and played back into the GUI
// frame by frame.
//
// Replay file, little-endian: int32 version (16), uint32 event count, then
// 16 bytes per event:
//   0  int32   time, ms since the start of the recording
//   4  uint8   bits 0-3 event type, bits 4-7 modifiers (Shift 1, Ctrl 2, Alt 4)
//   5  uint8   unused
//   6  uint16  button, wheel value (int16), or key or character code
//   8  int16 x, int16 y (mouse events) | uint32 message lParam (key events)
//   12 uint32  unused
#pragma once

#include "core/color.h"
#include "core/geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bw
{
namespace replay
{
enum ReplayEventType
{
    ReplayMouseDown = 0,
    ReplayMouseUp = 1,
    ReplayMouseMove = 2,
    ReplayDoubleClick = 3,
    ReplayMouseWheel = 4,
    ReplayKeyDown = 5,
    ReplayKeyUp = 6,
    ReplayChar = 7
};

struct ReplayEvent
{
    int32_t time;
    uint8_t typeAndModifiers;
    uint8_t unused1;
    uint16_t code;
    uint32_t parameter; // x and y (low and high 16 bits) or the key lParam
    uint32_t unused2;

    int Type() const { return typeAndModifiers & 0x0F; }
    int Modifiers() const { return typeAndModifiers >> 4; }
    int X() const { return static_cast<int16_t>(parameter & 0xFFFF); }
    int Y() const { return static_cast<int16_t>(parameter >> 16); }
};

const int32_t ReplayFileVersion = 16;
const size_t ReplayHeaderSize = 8;
const size_t ReplayEventSize = 16;

// The GUI's input entry points that playback feeds (the widget manager).
class IReplayInput
{
public:
    virtual ~IReplayInput() {}
    virtual void SendMouseDown(const misc::Vector<int>& point, int button, int modifiers) = 0;
    virtual void SendMouseUp(const misc::Vector<int>& point, int button, int modifiers) = 0;
    virtual void SendMouseMove(const misc::Vector<int>& point, int modifiers) = 0;
    virtual void SendDoubleClick(const misc::Vector<int>& point, int modifiers) = 0;
    virtual void SendMouseWheel(const misc::Vector<int>& point, int value, int modifiers) = 0;
    virtual void SendKeyDown(int key, int modifiers, int parameter) = 0;
    virtual void SendKeyUp(int key, int modifiers, int parameter) = 0;
    virtual void SendChar(int character, int modifiers, int parameter) = 0;
};

// Where the markers are drawn (the renderer), in game coordinates.
class IReplayCanvas
{
public:
    virtual ~IReplayCanvas() {}
    virtual void FillPoly4(const misc::Poly4& poly, const graphics::Color& color) = 0;
};

// Milliseconds of the application's root timer.
typedef std::function<int()> AppTimeFunction;

class CPlayback
{
public:
    // The process's player; after its destruction at exit, a use throws
    // std::logic_error("Dead Reference Detected").
    static CPlayback* CreateInstance();

    CPlayback();
    ~CPlayback();

    // False when the file cannot be opened (nothing changes), has another
    // version (an error box), or is truncated or holds more or fewer events
    // than its count (a log line); the last two leave nothing loaded.
    bool LoadEvents(const std::wstring& path);
    void Start();
    void Stop() { m_Playing = false; }
    bool IsPlaying() const { return m_Playing; }
    // Sends the events that are due (time strictly below the elapsed time).
    void Step(IReplayInput& input);
    // A green triangle while playing.
    void DrawIndicator(IReplayCanvas& canvas) const;

    // Null reads the time manager.
    void SetAppTime(AppTimeFunction appTime);
    // Moves the system pointer to a game point after each replayed move.
    void SetPointerMover(std::function<void(const misc::Vector<int>&)> mover) { m_MovePointer = mover; }
    size_t GetEventCount() const { return m_Events.size(); }

private:
    void Dispatch(const ReplayEvent& event, IReplayInput& input);

    bool m_Playing;
    std::vector<ReplayEvent> m_Events;
    size_t m_Next;
    float m_StartTime;
    AppTimeFunction m_AppTime;
    std::function<void(const misc::Vector<int>&)> m_MovePointer;
};

class CRecord
{
public:
    // As CPlayback::CreateInstance.
    static CRecord* CreateInstance();

    CRecord();

    // Begins a new recording: the events of an earlier one are dropped.
    void Start();
    void Stop() { m_Recording = false; }
    bool IsRecording() const { return m_Recording; }
    // False, with a log line, when the file cannot be written.
    bool SaveEvents(const std::wstring& path) const;
    // A red square while recording.
    void DrawIndicator(IReplayCanvas& canvas) const;

    // Input reaching the GUI; kept only while recording.
    void AddMouseEvent(ReplayEventType type, const misc::Vector<int>& point, int code, int modifiers);
    void AddKeyEvent(ReplayEventType type, int code, int modifiers, int parameter);

    void SetAppTime(AppTimeFunction appTime);
    const std::vector<ReplayEvent>& GetEvents() const { return m_Events; }

private:
    void Add(ReplayEventType type, int code, int modifiers, uint32_t parameter);

    bool m_Recording;
    int m_StartTime;
    std::vector<ReplayEvent> m_Events;
    AppTimeFunction m_AppTime;
};
} // namespace replay
} // namespace bw
