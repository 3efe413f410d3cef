/*
 * Runs an Xvfb server as a second process, starts the current test again with DISPLAY naming that
 * server, and lets the new run drive the pointer and read pixels through Xlib. The CXvfb object
 * must outlive that run, since its destructor stops the server. CXClient::Open must have succeeded
 * before the pointer, screen and mode calls, which use the connection without testing it.
 * Screenshots are reduced to 24-bit colour numbers, so the searches in ScreenImage are exact
 * comparisons.
 */
#include "tests/support/xdisplay/xdisplay.h"

#include "tests/support/secondprocess.h"

// GoogleTest first: Xlib's macros (None, Bool) would break its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace bwtest
{
namespace
{
const char kUnderXvfb[] = "BW_TEST_UNDER_XVFB";
// A server under a loaded machine's sanitizers takes its time to come up.
const int kStartMs = 30000;

// The display number the server writes once it listens, or -1.
int ReadDisplayNumber(int fd, pid_t server, std::string* problem)
{
    std::string text;
    // Time is counted only when a poll brings nothing: 300 such polls of 100 ms make up the 30 s.
    for (int waited = 0; waited < kStartMs;)
    {
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, 100);
        if (polled < 0 && errno != EINTR)
            break;
        if (polled <= 0)
        {
            waited += 100;
            int exitCode = 0;
            // A server that has ended will never write its number, so this gives up at once
            // instead of waiting out the bound.
            if (Exited(server, &exitCode))
            {
                *problem = "Xvfb ended with exit code " + std::to_string(exitCode) + " before it listened";
                return -1;
            }
            continue;
        }
        char c = 0;
        // Read byte by byte up to the newline: "99" and a newline give 99. A result of 0 means
        // that no write end of the pipe is open any more.
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return text.empty() ? -1 : std::atoi(text.c_str());
        text += c;
    }
    *problem = "Xvfb did not say its display within " + std::to_string(kStartMs / 1000) + " s";
    return -1;
}

// Xlib's default handler ends the process on an error; with this one in place AddMode can report a
// refusal as false.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

std::string CXvfb::Program()
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
    {
        const std::string program = folder + "/Xvfb";
        // Empty PATH entries, which a shell takes for the current folder, are passed over.
        if (!folder.empty() && access(program.c_str(), X_OK) == 0)
            return program;
    }
    return std::string();
}

bool CXvfb::Start(int width, int height)
{
    const std::string program = Program();
    if (program.empty())
    {
        m_Problem = "Xvfb is not installed";
        return false;
    }
    // The server picks a free display number and writes it down the pipe.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
    {
        m_Problem = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Only the read end is closed in the server. The write end must stay open across the start,
    // because its descriptor number is passed on the command line.
    fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
    SpawnOptions options;
    options.output = m_Dir.File("xvfb.log");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // With -noreset the server keeps its state when its last client disconnects; by default it
    // would reset itself then.
    m_Pid = Spawn(program,
                  {program, "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0", screen, "-nolisten",
                   "tcp", "-noreset"},
                  options);
    // While this process held a write end too, the pipe would never report its end after the
    // server closed its own.
    close(pipeEnds[1]);
    const int number = m_Pid ? ReadDisplayNumber(pipeEnds[0], m_Pid, &m_Problem) : -1;
    close(pipeEnds[0]);
    if (number < 0)
    {
        // Still empty when the process could not be started or a bare newline came instead of a
        // number.
        if (m_Problem.empty())
            m_Problem = "Xvfb did not start";
        m_Problem += "; its output: " + ReadFile(m_Dir.File("xvfb.log"));
        return false;
    }
    m_Name = ":" + std::to_string(number);
    return true;
}

CXvfb::~CXvfb()
{
    if (m_Pid <= 0)
        return;
    // SIGTERM lets the server remove its lock file and socket; WaitForExit kills it if that takes
    // over 30 s. The folder with its log is a member, so it goes only after this body is done.
    kill(m_Pid, SIGTERM);
    WaitForExit(m_Pid, 30);
}

int RunThisTestAloneUnderXvfb(int width, int height, int seconds)
{
    CXvfb server;
    if (!server.Start(width, height))
    {
        ADD_FAILURE() << server.Problem();
        return -1;
    }
    SpawnOptions options;
    // The extra mark tells this run from one started by RunThisTestAlone directly, which has no
    // server of its own.
    options.environment = {{"DISPLAY", server.Name()}, {"SDL_VIDEODRIVER", "x11"}, {kUnderXvfb, "1"}};
    return RunThisTestAlone(options, seconds);
}

bool IsUnderXvfb()
{
    return IsRunAlone() && std::getenv(kUnderXvfb) != nullptr;
}

bool RepeatUntil(const std::function<bool()>& attempt, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;)
    {
        // Tried before the clock is read, so there is at least one attempt even with 0 seconds. A
        // long attempt is not cut short.
        if (attempt())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

uint32_t ScreenImage::At(int x, int y) const
{
    // Outside the screen reads the same as black, so Count with colour 0 also counts the parts of
    // a box that lie beyond the edge.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

Box ScreenImage::Find(uint32_t colour) const
{
    // The bounds start inside out, so the first match sets all four; right still at -1 means that
    // nothing matched.
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (At(x, y) == colour)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return Box{0, 0, 0, 0};
    // Both edges are inclusive, hence the + 1: columns 10 to 12 are 3 wide.
    return Box{left, top, right - left + 1, bottom - top + 1};
}

// A flood fill from each matching pixel not yet seen. The stack is a vector, so a large patch does
// not use up the call stack as recursion could.
std::vector<Box> ScreenImage::Patches(uint32_t colour, int smallest) const
{
    std::vector<Box> patches;
    std::vector<char> seen(pixels.size(), 0);
    std::vector<int> stack;
    for (int start = 0; start < width * height; ++start)
    {
        if (seen[static_cast<size_t>(start)] || pixels[static_cast<size_t>(start)] != colour)
            continue;
        int left = width, top = height, right = -1, bottom = -1, area = 0;
        stack.assign(1, start);
        seen[static_cast<size_t>(start)] = 1;
        while (!stack.empty())
        {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % width, y = at / width;
            ++area;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            // Only the four direct neighbours count as touching: pixels that meet at a corner fall
            // into separate patches unless others join them.
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next)
            {
                // For x = -1 this index lands on the row above, and it can be negative, so the
                // coordinates are checked before it is used.
                const int i = n[1] * width + n[0];
                if (n[0] >= 0 && n[1] >= 0 && n[0] < width && n[1] < height &&
                    !seen[static_cast<size_t>(i)] && pixels[static_cast<size_t>(i)] == colour)
                {
                    // Marked when pushed, not when popped, so that a pixel reached from two sides
                    // is stacked and counted once.
                    seen[static_cast<size_t>(i)] = 1;
                    stack.push_back(i);
                }
            }
        }
        // The area is the number of pixels, not the size of the box: a hollow 10 x 10 frame one
        // pixel thick has 36, not 100.
        if (area >= smallest)
            patches.push_back(Box{left, top, right - left + 1, bottom - top + 1});
    }
    // The scan meets patches by their first pixel, which need not be at the left edge of the box,
    // so patches with the same top can come out of order.
    std::sort(patches.begin(), patches.end(),
              [](const Box& a, const Box& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return patches;
}

int ScreenImage::Count(uint32_t colour, const Box& box) const
{
    int count = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            count += At(x, y) == colour;
    return count;
}

CXClient::~CXClient()
{
    if (m_Display)
        XCloseDisplay(m_Display);
}

bool CXClient::Open()
{
    // A second call keeps the open connection.
    if (!m_Display)
        m_Display = XOpenDisplay(nullptr);
    return m_Display != nullptr;
}

void CXClient::MoveTo(int x, int y)
{
    // Screen -1 is the one the pointer is on, and CurrentTime is 0, here meaning no delay. XSync
    // waits until the server has processed the request, not until a window has reacted to it.
    XTestFakeMotionEvent(m_Display, -1, x, y, CurrentTime);
    XSync(m_Display, False);
}

void CXClient::Click(int x, int y)
{
    MoveTo(x, y);
    XTestFakeButtonEvent(m_Display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_Display, 1, False, CurrentTime);
    XSync(m_Display, False);
}

ScreenImage CXClient::Screen()
{
    ScreenImage screen;
    const Window root = DefaultRootWindow(m_Display);
    XWindowAttributes attributes;
    // A failure here or in XGetImage gives an image of 0 x 0, in which nothing is found.
    if (!XGetWindowAttributes(m_Display, root, &attributes))
        return screen;
    // Reading the root window includes the visible windows on top of it.
    XImage* image = XGetImage(m_Display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return screen;
    screen.width = attributes.width;
    screen.height = attributes.height;
    screen.pixels.resize(static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height));
    // Rows can be copied whole only if a pixel in memory already is a little-endian 0xRRGGBB
    // number; other layouts go through XGetPixel, one pixel at a time.
    const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                       image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                       image->byte_order == LSBFirst;
    for (int y = 0; y < screen.height; ++y)
    {
        uint32_t* row = &screen.pixels[static_cast<size_t>(y) * static_cast<size_t>(screen.width)];
        if (plain)
        {
            // Steps by bytes_per_line, since the image's rows may be padded.
            std::memcpy(row, image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line,
                        static_cast<size_t>(screen.width) * 4);
            // The fourth byte carries no colour, and left in place it could make equal colours
            // compare unequal.
            for (int x = 0; x < screen.width; ++x)
                row[x] &= 0xFFFFFF;
        }
        else
            for (int x = 0; x < screen.width; ++x)
                row[x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    }
    XDestroyImage(image);
    return screen;
}

ScreenImage CXClient::ScreenOnceDrawn(const Box& area)
{
    ScreenImage screen;
    RepeatUntil(
        [&]
        {
            screen = Screen();
            // True once one pixel differs from black: 99 black pixels in a 10 x 10 area are
            // enough. If that never happens, the last picture read is returned all the same.
            return screen.Count(0, area) < area.width * area.height;
        },
        3);
    return screen;
}

bool CXClient::AddMode(int width, int height)
{
    const Window root = DefaultRootWindow(m_Display);
    XRRScreenResources* resources = XRRGetScreenResources(m_Display, root);
    if (!resources || resources->noutput < 1)
    {
        if (resources)
            XRRFreeScreenResources(resources);
        return false;
    }
    std::string name = std::to_string(width) + "x" + std::to_string(height) + "_test";
    // A plain 60 Hz timing; the server only stores it.
    XRRModeInfo mode;
    std::memset(&mode, 0, sizeof mode);
    mode.width = static_cast<unsigned>(width);
    mode.height = static_cast<unsigned>(height);
    // For 640 x 480 the totals are 960 and 518, so the clock is 960 * 518 * 60 = 29836800.
    mode.hSyncStart = mode.width + 24;
    mode.hSyncEnd = mode.width + 160;
    mode.hTotal = mode.width + 320;
    mode.vSyncStart = mode.height + 3;
    mode.vSyncEnd = mode.height + 9;
    mode.vTotal = mode.height + 38;
    mode.dotClock = static_cast<unsigned long>(mode.hTotal) * mode.vTotal * 60;
    mode.name = name.data();
    mode.nameLength = static_cast<unsigned>(name.size());
    // The handler holds for the whole process, so the previous one is put back below.
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    const RRMode id = XRRCreateMode(m_Display, root, &mode);
    XSync(m_Display, False);
    if (id != 0)
        XRRAddOutputMode(m_Display, resources->outputs[0], id);
    // Errors arrive later than the calls that caused them. Syncing before the handler is restored
    // makes sure that those of the requests above meet IgnoreXError.
    XSync(m_Display, False);
    XSetErrorHandler(previous);
    bool offered = false;
    // XRRAddOutputMode returns nothing, so the output is asked afresh whether it lists the mode;
    // the resources fetched earlier are a snapshot from before the change.
    if (XRRScreenResources* now = XRRGetScreenResources(m_Display, root))
    {
        if (XRROutputInfo* output = XRRGetOutputInfo(m_Display, now, now->outputs[0]))
        {
            offered =
                std::find(output->modes, output->modes + output->nmode, id) != output->modes + output->nmode;
            XRRFreeOutputInfo(output);
        }
        XRRFreeScreenResources(now);
    }
    XRRFreeScreenResources(resources);
    return id != 0 && offered;
}
} // namespace bwtest
