// A display of the tests' own, for what only a real X server shows: Xvfb on
// a display number it finds free, the pointer moved and clicked through
// XTest (input events of the server's own, as a player's reach the game),
// the screen read back, and display modes offered through RandR.
#pragma once

#include "tests/support/testsupport.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

typedef struct _XDisplay Display;

namespace bwtest
{
// Xvfb with one screen, running while the object lives.
class CXvfb
{
public:
    CXvfb() = default;
    ~CXvfb();
    CXvfb(const CXvfb&) = delete;
    CXvfb& operator=(const CXvfb&) = delete;

    // The program's path; empty when it is not installed.
    static std::string Program();
    // Starts the server with a screen of this size in 24-bit colour; false
    // when it does not come up (Problem says why).
    bool Start(int width, int height);
    // ":N" once started.
    const std::string& Name() const { return m_Name; }
    const std::string& Problem() const { return m_Problem; }

private:
    pid_t m_Pid = 0;
    std::string m_Name;
    std::string m_Problem;
    TempDir m_Dir; // the server's own output
};

// The current test run again alone, under an Xvfb of its own with a screen
// of this size (DISPLAY set, SDL on its X11 driver); its exit code, or -1
// when the server does not start (reported as a failure).
int RunThisTestAloneUnderXvfb(int width, int height, int seconds = 180);
// True in that run.
bool IsUnderXvfb();

// In a test's body: unless this is the run under the display, the test is
// run again alone under an Xvfb of this screen size and expected to pass
// there, and the body returns; skipped when Xvfb is not installed.
#define BW_RUN_UNDER_XVFB(width, height)                                                                     \
    if (!bwtest::IsUnderXvfb())                                                                              \
    {                                                                                                        \
        if (bwtest::CXvfb::Program().empty())                                                                \
            GTEST_SKIP() << "Xvfb is not installed (tools/install-deps.sh installs it)";                     \
        EXPECT_EQ(bwtest::RunThisTestAloneUnderXvfb(width, height), 0);                                      \
        return;                                                                                              \
    }

// The attempt made again (2 ms apart) until it succeeds, for the seconds
// given at the most: the server and a game's window answer each other in
// their own time. False when it never did.
bool RepeatUntil(const std::function<bool()>& attempt, int seconds = 60);

struct Box
{
    int x, y, width, height;
    int CentreX() const { return x + width / 2; }
    int CentreY() const { return y + height / 2; }
    bool operator==(const Box& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

inline void PrintTo(const Box& box, std::ostream* out)
{
    *out << box.width << " x " << box.height << " at " << box.x << ", " << box.y;
}

// The screen as the server holds it: 0xRRGGBB, rows from the top.
struct ScreenImage
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    // 0 outside the screen.
    uint32_t At(int x, int y) const;
    // The box around every pixel of exactly this colour; 0 x 0 when none is.
    Box Find(uint32_t colour) const;
    // Each patch of touching pixels of this colour, top to bottom (then left
    // to right), patches smaller than the given area left out.
    std::vector<Box> Patches(uint32_t colour, int smallest) const;
    // The pixels of this colour inside the box.
    int Count(uint32_t colour, const Box& box) const;
};

// The test's own connection to the display in DISPLAY.
class CXClient
{
public:
    CXClient() = default;
    ~CXClient();
    CXClient(const CXClient&) = delete;
    CXClient& operator=(const CXClient&) = delete;

    bool Open();
    // The pointer moves to the screen point; the left button then goes
    // down and up there. Both return once the server has taken the events.
    void MoveTo(int x, int y);
    void Click(int x, int y);
    ScreenImage Screen();
    // The screen once the area shows more than black, read again for 3 s at
    // the most (the server takes a frame presented to it in its own time).
    ScreenImage ScreenOnceDrawn(const Box& area);
    // A display mode of this size offered on the screen's output while the
    // connection stays open; false when the server refuses it.
    bool AddMode(int width, int height);

private:
    Display* m_Display = nullptr;
};
} // namespace bwtest
