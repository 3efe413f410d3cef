/*
 * Checks that GUI input can be recorded, saved, loaded and sent again at the same times. CRecord
 * stamps events with the time since its start and writes them to a file; CPlayback loads such a
 * file, and its Step sends the events that have come due. Two logging classes take the place of
 * the GUI and the canvas and keep each call as text. Both sides read the time from the fixture,
 * which a test sets before each step. Expected files are assembled byte by byte, so the layout is
 * checked apart from the code that writes it.
 */
#include "core/replay.h"

#include "core/messagebox.h"
#include "tests/core/logcapture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace bw::replay;
using bw::misc::Vector;
using bwtest::U32;

// Every call that reaches the GUI, as text.
class InputLog : public IReplayInput
{
public:
    // The calls in the order they arrived, which the tests compare as a whole.
    std::vector<std::string> calls;

    void SendMouseDown(const Vector<int>& p, int button, int mods) override
    {
        Add("down", p.X, p.Y, button, mods);
    }
    void SendMouseUp(const Vector<int>& p, int button, int mods) override
    {
        Add("up", p.X, p.Y, button, mods);
    }
    void SendMouseMove(const Vector<int>& p, int mods) override { Add("move", p.X, p.Y, 0, mods); }
    void SendDoubleClick(const Vector<int>& p, int mods) override { Add("dbl", p.X, p.Y, 0, mods); }
    void SendMouseWheel(const Vector<int>& p, int value, int mods) override
    {
        Add("wheel", p.X, p.Y, value, mods);
    }
    void SendKeyDown(int key, int mods, int param) override { Add("keydown", key, param, 0, mods); }
    void SendKeyUp(int key, int mods, int param) override { Add("keyup", key, param, 0, mods); }
    void SendChar(int ch, int mods, int param) override { Add("char", ch, param, 0, mods); }

private:
    // Gives every call the same shape, with 0 where it has no value to show: a wheel turn of 2 at
    // (7, 8) is "wheel 7 8 2 m0".
    void Add(const char* what, int a, int b, int c, int mods)
    {
        std::ostringstream s;
        s << what << " " << a << " " << b << " " << c << " m" << mods;
        calls.push_back(s.str());
    }
};

class CanvasLog : public IReplayCanvas
{
public:
    // One text for each polygon: its four points, then red, green, blue and alpha.
    std::vector<std::string> fills;
    void FillPoly4(const bw::misc::Poly4& poly, const bw::graphics::Color& color) override
    {
        std::ostringstream s;
        for (const auto& p : poly.Points)
            s << "(" << p.X << "," << p.Y << ")";
        s << " " << color.Red << "," << color.Green << "," << color.Blue << "," << color.Alpha;
        fills.push_back(s.str());
    }
};

// One event as the file holds it, 16 bytes: time (4), type and modifiers (1), zero (1), code (2),
// parameter (4), zero (4), with the low byte first.
std::string EventBytes(int32_t time, int type, int mods, uint16_t code, uint32_t param)
{
    std::string s = U32(static_cast<uint32_t>(time));
    // The type takes the low four bits and the modifiers the high four: type 5 with modifiers 4 is
    // 0x45.
    s += static_cast<char>(type | (mods << 4));
    s += '\0';
    s += static_cast<char>(code & 0xFF);
    s += static_cast<char>(code >> 8);
    s += U32(param) + U32(0);
    return s;
}

class ReplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambdas read m_Time at each call, so assigning it moves the clock of recorder and
        // player together.
        m_Record.SetAppTime([this] { return m_Time; });
        m_Playback.SetAppTime([this] { return m_Time; });
    }
    std::string LogText() { return m_Log.Text(); }

    int m_Time = 0;
    bwtest::TempDir m_Dir;
    bwtest::LogCapture m_Log;
    CRecord m_Record;
    CPlayback m_Playback;
};

TEST_F(ReplayTest, RecordedInputIsSavedInTheFileLayout)
{
    // Comes before Start and must not be recorded, like the key event after Stop further down. The
    // expected count is therefore 2 although four events are added.
    m_Record.AddMouseEvent(ReplayMouseDown, Vector<int>(1, 1), 0, 0);
    m_Time = 1000;
    m_Record.Start();
    m_Time = 1040;
    // The stored time is 1040 - 1000 = 40. The position is packed with x in the low half and y in
    // the high half: -3 is 0xFFFD and 700 is 0x02BC, together 0x02BCFFFD.
    m_Record.AddMouseEvent(ReplayMouseDown, Vector<int>(-3, 700), 1, 1 | 2);
    m_Time = 1100;
    m_Record.AddKeyEvent(ReplayKeyDown, 10012, 4, static_cast<int>(0xC01C0001u));
    m_Record.Stop();
    m_Record.AddKeyEvent(ReplayChar, 'a', 0, 0);
    ASSERT_TRUE(m_Record.SaveEvents(bwtest::Wide(m_Dir.File("replay"))));
    std::string expected =
        U32(16) + U32(2) + EventBytes(40, 0, 3, 1, 0x02BCFFFD) + EventBytes(100, 5, 4, 10012, 0xC01C0001);
    EXPECT_EQ(bwtest::ReadFile(m_Dir.File("replay")), expected);
}

TEST_F(ReplayTest, PlaybackSendsTheSameEventsAtTheSameTimes)
{
    m_Record.Start();
    // Two events share time 16, so both must go out in one frame and in the order recorded.
    const int times[] = {0, 16, 16, 40, 41};
    m_Time = times[0];
    m_Record.AddMouseEvent(ReplayMouseMove, Vector<int>(5, 6), 0, 0);
    m_Time = times[1];
    m_Record.AddMouseEvent(ReplayMouseDown, Vector<int>(5, 6), 0, 1);
    m_Time = times[2];
    m_Record.AddMouseEvent(ReplayMouseUp, Vector<int>(5, 6), 0, 1);
    m_Time = times[3];
    m_Record.AddMouseEvent(ReplayMouseWheel, Vector<int>(7, 8), 2, 0);
    m_Time = times[4];
    m_Record.AddKeyEvent(ReplayChar, 0x416, 0, 0x001E0001);
    ASSERT_TRUE(m_Record.SaveEvents(bwtest::Wide(m_Dir.File("replay"))));

    ASSERT_TRUE(m_Playback.LoadEvents(bwtest::Wide(m_Dir.File("replay"))));
    EXPECT_EQ(m_Playback.GetEventCount(), 5u);
    std::vector<Vector<int>> moved;
    m_Playback.SetPointerMover([&](const Vector<int>& p) { moved.push_back(p); });
    InputLog input;
    CanvasLog canvas;
    m_Time = 5000;
    // Started at 5000 while the events count from 0, so playback has to measure from its own
    // start.
    m_Playback.Start();
    std::vector<size_t> perFrame;
    // Frames fall both on the event times and one after them. The frame at 16 sends nothing and
    // the one at 17 sends both events of time 16.
    for (int frame : {0, 1, 16, 17, 40, 41, 42})
    {
        m_Time = 5000 + frame;
        size_t before = input.calls.size();
        m_Playback.Step(input);
        perFrame.push_back(input.calls.size() - before);
        m_Playback.DrawIndicator(canvas);
    }
    // Strictly below: an event at t is sent in the first frame after t.
    EXPECT_EQ(perFrame, (std::vector<size_t>{0, 1, 0, 2, 0, 1, 1}));
    EXPECT_EQ(input.calls, (std::vector<std::string>{"move 5 6 0 m0", "down 5 6 0 m1", "up 5 6 0 m1",
                                                     "wheel 7 8 2 m0", "char 1046 1966081 0 m0"}));
    // The pointer mover is called for the move event alone, not for clicks or the wheel, though
    // they carry positions too.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], Vector<int>(5, 6));
    EXPECT_FALSE(m_Playback.IsPlaying());
    // Drawn in the six frames that were still playing, then no more.
    ASSERT_EQ(canvas.fills.size(), 6u);
    // The second point is given twice, which makes the green mark a triangle drawn as a quad.
    EXPECT_EQ(canvas.fills[0], "(0,0)(40,25)(40,25)(0,50) 0,255,0,255");
}

TEST_F(ReplayTest, RecordingMarkerIsARedSquare)
{
    CanvasLog canvas;
    // Before Start this draws nothing, which is why a single fill is expected below.
    m_Record.DrawIndicator(canvas);
    m_Record.Start();
    m_Record.DrawIndicator(canvas);
    ASSERT_EQ(canvas.fills.size(), 1u);
    EXPECT_EQ(canvas.fills[0], "(0,0)(50,0)(50,50)(0,50) 255,0,0,255");
}

TEST_F(ReplayTest, StartWithoutEventsEndsAtTheNextStep)
{
    InputLog input;
    m_Playback.Start();
    // An empty playback still counts as playing until a step finds nothing left to send.
    EXPECT_TRUE(m_Playback.IsPlaying());
    m_Playback.Step(input);
    EXPECT_FALSE(m_Playback.IsPlaying());
    EXPECT_TRUE(input.calls.empty());
}

TEST_F(ReplayTest, OtherVersionShowsTheErrorBoxAndKeepsTheLoadedEvents)
{
    // Loaded first, so there is an event that the refused file could displace.
    bwtest::WriteFile(m_Dir.File("good"), U32(16) + U32(1) + EventBytes(0, 2, 0, 0, 0));
    ASSERT_TRUE(m_Playback.LoadEvents(bwtest::Wide(m_Dir.File("good"))));
    bwtest::WriteFile(m_Dir.File("old"), U32(15) + U32(1) + EventBytes(0, 2, 0, 0, 0));
    // Catches the error box, which would otherwise go to a presenter or to standard error.
    bw::diag::message::CMessageBoxRecorder boxes;
    EXPECT_FALSE(m_Playback.LoadEvents(bwtest::Wide(m_Dir.File("old"))));
    EXPECT_EQ(m_Playback.GetEventCount(), 1u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The literal is compared byte for byte with the recorded UTF-8, so this source has to be
    // compiled as UTF-8.
    EXPECT_EQ(boxes.Boxes()[0].caption, "Ошибка");
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Невозможно загрузить файл с данными!\n Файл испорчен либо сохранен другой версией движка");
}

TEST_F(ReplayTest, FilesThatDisagreeWithTheirCountAreRefusedAndTheLoadedEventsStay)
{
    // "short" has 5 of the header's 8 bytes and "partial" 9 of an event's 16. "huge" claims
    // 4294967295 events, almost 64 GiB, with none present, and must be refused like any other
    // shortage. Surplus events are refused as well.
    const struct
    {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"short", U32(16) + "\x01", "truncated header"},
        {"truncated", U32(16) + U32(3) + EventBytes(0, 0, 0, 0, 0) + EventBytes(1, 0, 0, 0, 0),
         "truncated: fewer events than its count"},
        {"partial", U32(16) + U32(1) + EventBytes(0, 0, 0, 0, 0).substr(0, 9),
         "truncated: fewer events than its count"},
        {"huge", U32(16) + U32(0xFFFFFFFFu), "truncated: fewer events than its count"},
        {"oversized", U32(16) + U32(1) + EventBytes(0, 0, 0, 0, 0) + EventBytes(1, 0, 0, 0, 0),
         "oversized: more events than its count"},
    };
    bwtest::WriteFile(m_Dir.File("good"), U32(16) + U32(1) + EventBytes(0, 2, 0, 0, 0));
    for (const auto& c : cases)
    {
        // The good file is loaded again for each case, so one case can't hide what another did to
        // the events.
        ASSERT_TRUE(m_Playback.LoadEvents(bwtest::Wide(m_Dir.File("good"))));
        bwtest::WriteFile(m_Dir.File(c.name), c.bytes);
        EXPECT_FALSE(m_Playback.LoadEvents(bwtest::Wide(m_Dir.File(c.name)))) << c.name;
        EXPECT_EQ(m_Playback.GetEventCount(), 1u) << c.name;
        std::string line = "[replay][3]: replay file " + m_Dir.File(c.name) + " refused: " + c.reason + "\n";
        EXPECT_NE(LogText().find(line), std::string::npos) << line;
    }
}

TEST_F(ReplayTest, MissingFilesFailQuietlyAndKeepTheLoadedEvents)
{
    bwtest::WriteFile(m_Dir.File("good"), U32(16) + U32(1) + EventBytes(0, 2, 0, 0, 0));
    ASSERT_TRUE(m_Playback.LoadEvents(bwtest::Wide(m_Dir.File("good"))));
    EXPECT_FALSE(m_Playback.LoadEvents(bwtest::Wide(m_Dir.File("missing"))));
    EXPECT_EQ(m_Playback.GetEventCount(), 1u);
}

TEST_F(ReplayTest, AFailedSaveIsLogged)
{
    // The folders do not exist, so the file can't be created; the logged reason is the system's
    // text for that error.
    const std::string path = m_Dir.File("no/such/folder/replay");
    EXPECT_FALSE(m_Record.SaveEvents(bwtest::Wide(path)));
    EXPECT_TRUE(m_Log.HasLine("replay", 3, "replay file " + path + " not saved: No such file or directory"));
}

TEST_F(ReplayTest, WheelValuesKeepTheirSignThroughTheFile)
{
    m_Record.Start();
    // The ends of the signed 16-bit range and values between them. The bytes checked in the file
    // belong to the second event: 8 of header, 16 of the first event and 6 up to the code. There
    // -120 is 0xFF88, stored as 88 FF.
    const int values[] = {120, -120, -1, 32767, -32768};
    for (int value : values)
        m_Record.AddMouseEvent(ReplayMouseWheel, Vector<int>(3, 4), value, 0);
    ASSERT_TRUE(m_Record.SaveEvents(bwtest::Wide(m_Dir.File("replay"))));
    // The layout stays: the 16-bit field holds the two's complement.
    EXPECT_EQ(bwtest::ReadFile(m_Dir.File("replay")).substr(8 + 16 + 6, 2), "\x88\xFF");

    ASSERT_TRUE(m_Playback.LoadEvents(bwtest::Wide(m_Dir.File("replay"))));
    InputLog input;
    m_Playback.Start();
    // The events were recorded at time 0 and are sent only once the time has passed it.
    m_Time = 1;
    m_Playback.Step(input);
    EXPECT_EQ(input.calls,
              (std::vector<std::string>{"wheel 3 4 120 m0", "wheel 3 4 -120 m0", "wheel 3 4 -1 m0",
                                        "wheel 3 4 32767 m0", "wheel 3 4 -32768 m0"}));
}

TEST_F(ReplayTest, EachRecordingStartsEmpty)
{
    m_Record.Start();
    m_Time = 500;
    m_Record.AddMouseEvent(ReplayMouseDown, Vector<int>(1, 1), 0, 0);
    m_Record.Stop();
    m_Time = 1000;
    // A new start drops the earlier events and sets the origin anew, so the event at 1010 is
    // stored with time 10. Saving also works while the recording is still running.
    m_Record.Start();
    m_Time = 1010;
    m_Record.AddMouseEvent(ReplayMouseUp, Vector<int>(2, 2), 0, 0);
    ASSERT_TRUE(m_Record.SaveEvents(bwtest::Wide(m_Dir.File("replay"))));
    EXPECT_EQ(bwtest::ReadFile(m_Dir.File("replay")), U32(16) + U32(1) + EventBytes(10, 1, 0, 0, 0x00020002));
}

TEST_F(ReplayTest, UnknownEventTypesAreSkipped)
{
    // Type 9 is not known. The file still loads, and skipping that event must not keep the key
    // event behind it from being sent.
    bwtest::WriteFile(m_Dir.File("r"),
                      U32(16) + U32(2) + EventBytes(0, 9, 0, 0, 0) + EventBytes(0, 6, 2, 65, 7));
    ASSERT_TRUE(m_Playback.LoadEvents(bwtest::Wide(m_Dir.File("r"))));
    InputLog input;
    m_Playback.Start();
    m_Time = 1;
    m_Playback.Step(input);
    EXPECT_EQ(input.calls, (std::vector<std::string>{"keyup 65 7 0 m2"}));
}
} // namespace
