// A window shows frames stretched over it; its mouse messages come in the
// frames' pixels, mapped by the same rule both ways.
#include "platform/window/eventtranslator.h"
#include "platform/window/framemapping.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using bw::platform::CFrameMapping;

TEST(FrameMapping, PixelCentresMapOntoPixelCentresBothWays)
{
    const struct
    {
        int frameWidth, frameHeight, windowWidth, windowHeight;
        int x, y;           // a window point
        int frameX, frameY; // where it is in the frame
    } cases[] = {
        {1024, 768, 1024, 768, 513, 767, 513, 767},     // the same size: nothing moves
        {800, 600, 1024, 768, 0, 0, 0, 0},              // a smaller frame
        {800, 600, 1024, 768, 1023, 767, 799, 599},     // its last pixel
        {800, 600, 1024, 768, 512, 384, 400, 300},      // its middle
        {1280, 1024, 1024, 768, 1023, 767, 1279, 1023}, // a larger frame
        {1280, 1024, 1024, 768, 100, 300, 125, 400},
        {800, 600, 1024, 768, -1, -40, -1, -31}, // outside the window: outside the frame
        {800, 600, 1024, 768, 1024, 800, 800, 625},
        {0, 0, 640, 480, 320, 479, 320, 479}, // no frame size: the window's own
    };
    for (const auto& c : cases)
    {
        const CFrameMapping mapping(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight);
        int x = c.x, y = c.y;
        mapping.ToFrame(&x, &y);
        EXPECT_EQ(x, c.frameX) << c.frameWidth << " in " << c.windowWidth << ", x " << c.x;
        EXPECT_EQ(y, c.frameY) << c.frameHeight << " in " << c.windowHeight << ", y " << c.y;
        // Back again: the window pixel under that frame pixel's centre.
        mapping.ToWindow(&x, &y);
        int frameX = x, frameY = y;
        mapping.ToFrame(&frameX, &frameY);
        EXPECT_EQ(frameX, c.frameX);
        EXPECT_EQ(frameY, c.frameY);
    }
    // The frame goes over the whole drawable.
    const bw::platform::FrameArea area = CFrameMapping(800, 600, 1024, 768).AreaIn(2048, 1536);
    EXPECT_EQ(area.x, 0);
    EXPECT_EQ(area.y, 0);
    EXPECT_EQ(area.width, 2048);
    EXPECT_EQ(area.height, 1536);
}

class WindowFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // As the game starts SDL: the termination signals stay the program's.
        const char* signals = SDL_GetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
        m_HadSignalsHint = signals != nullptr;
        m_SignalsHint = signals ? signals : "";
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_Window = SDL_CreateWindow("", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_Window, nullptr) << SDL_GetError();
        m_Translator.SetWindow(reinterpret_cast<HWND>(m_Window), SDL_GetWindowID(m_Window));
        m_Translator.SetClientSize(1024, 768);
    }
    void TearDown() override
    {
        if (m_Window)
            SDL_DestroyWindow(m_Window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, m_HadSignalsHint ? m_SignalsHint.c_str() : nullptr);
    }
    // The messages of a press and a move at the window point, as
    // {message, x, y} of their lParam.
    std::vector<int> PressAndMove(int x, int y)
    {
        SDL_Event press;
        std::memset(&press, 0, sizeof press);
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.windowID = SDL_GetWindowID(m_Window);
        press.button.button = SDL_BUTTON_LEFT;
        press.button.state = SDL_PRESSED;
        press.button.x = x;
        press.button.y = y;
        SDL_Event move;
        std::memset(&move, 0, sizeof move);
        move.type = SDL_MOUSEMOTION;
        move.motion.windowID = press.button.windowID;
        move.motion.x = x;
        move.motion.y = y;
        std::vector<MessageRecord> messages;
        m_Translator.Translate(press, messages);
        m_Translator.Translate(move, messages);
        std::vector<int> seen;
        for (const MessageRecord& m : messages)
            if (m.message == WM_LBUTTONDOWN || m.message == WM_MOUSEMOVE)
                seen.insert(seen.end(), {static_cast<int>(m.message), static_cast<int16_t>(LOWORD(m.lparam)),
                                         static_cast<int16_t>(HIWORD(m.lparam))});
        return seen;
    }

    SDL_Window* m_Window = nullptr;
    bw::platform::CEventTranslator m_Translator;
    bool m_HadSignalsHint = false;
    std::string m_SignalsHint;
};

TEST_F(WindowFrameTest, MouseMessagesComeInThePixelsOfTheFramesTheWindowShows)
{
    // Frames of the window's size until a device says otherwise.
    EXPECT_EQ(PressAndMove(1000, 700),
              (std::vector<int>{WM_LBUTTONDOWN, 1000, 700, WM_MOUSEMOVE, 1000, 700}));
    bw::platform::SetFrameSize(m_Window, 800, 600);
    const CFrameMapping mapping = bw::platform::GetFrameMapping(m_Window);
    EXPECT_EQ(mapping.FrameWidth(), 800);
    EXPECT_EQ(mapping.FrameHeight(), 600);
    EXPECT_EQ(PressAndMove(1023, 767), (std::vector<int>{WM_LBUTTONDOWN, 799, 599, WM_MOUSEMOVE, 799, 599}));
    EXPECT_EQ(PressAndMove(512, 100), (std::vector<int>{WM_LBUTTONDOWN, 400, 78, WM_MOUSEMOVE, 400, 78}));
    bw::platform::SetFrameSize(m_Window, 0, 0);
    EXPECT_EQ(PressAndMove(512, 100), (std::vector<int>{WM_LBUTTONDOWN, 512, 100, WM_MOUSEMOVE, 512, 100}));
    // A window that is gone, or none: nothing moves.
    EXPECT_EQ(bw::platform::GetFrameMapping(nullptr).FrameWidth(), 1);
}
} // namespace
