// Draws the sample game's pictures by program and writes them as PNG and JPEG.
// Usage: bw_samplepictures <sample folder>   (writes <folder>/textures/...
// and the logos <folder>/branch/logo1.jpg and logo2.jpg; the level's pictures
// are levelpictures.h's, the menus' menupictures.h's)
// The output is deterministic; the files are committed under sample/.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/samplepictures/levelpictures.h"
#include "tools/samplepictures/menupictures.h"
#include "tools/samplepictures/picturefile.h"

namespace
{
using namespace bw::tools;

const Rgba kClear = {0, 0, 0, 0};

// A banner: vertical gradient, white frame, a row of diamonds.
Canvas DrawTitle()
{
    Canvas c(320, 120, kClear);
    const Rgba top = {24, 40, 96, 255}, bottom = {16, 140, 150, 255};
    c.Shade([&](int, int y, Rgba& p) { p = Lerp(top, bottom, y / 119.0); });
    const Rgba white = {255, 255, 255, 255};
    c.FillRect(0, 0, 320, 4, white);
    c.FillRect(0, 116, 320, 4, white);
    c.FillRect(0, 0, 4, 120, white);
    c.FillRect(316, 0, 4, 120, white);
    const Rgba gold = {250, 200, 60, 255};
    for (int i = 0; i < 5; ++i)
    {
        const int cx = 40 + i * 60, cy = 60;
        c.Shade(
            [&](int x, int y, Rgba& p)
            {
                if (std::abs(x - cx) + std::abs(y - cy) < 22)
                    p = (i % 2) ? white : gold;
            });
    }
    return c;
}

// A ring with a transparent centre and two round holes punched through it;
// alpha is either 0 or 255 so that its opacity mask is exact.
Canvas DrawDonut()
{
    Canvas c(128, 128, kClear);
    c.FillDisc(64, 64, 60, {230, 120, 30, 255});
    c.FillDisc(64, 64, 28, kClear);
    c.FillDisc(64, 20, 8, kClear);
    c.FillDisc(108, 64, 8, kClear);
    return c;
}

// Four 64x64 frames of a ball bouncing, side by side.
Canvas DrawBall()
{
    Canvas c(256, 64, kClear);
    const int lift[4] = {0, 12, 28, 12};
    for (int frame = 0; frame < 4; ++frame)
    {
        Canvas f(64, 64, kClear);
        f.FillRect(4, 58, 56, 4, {60, 60, 60, 255});
        f.FillDisc(32, 48 - lift[frame], 10, {200, 40, 40, 255});
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                c.At(frame * 64 + x, y) = f.At(x, y);
    }
    return c;
}

// A 2 by 2 atlas of gems of 64x64, declared as parts.
Canvas DrawGems()
{
    Canvas c(128, 128, kClear);
    const Rgba colours[4] = {
        {40, 200, 80, 255}, {60, 90, 230, 255}, {220, 60, 160, 255}, {240, 230, 70, 255}};
    for (int i = 0; i < 4; ++i)
    {
        const int ox = (i % 2) * 64, oy = (i / 2) * 64;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (std::abs(x - 32) + std::abs(y - 32) < 28 - (i * 3))
                    c.At(ox + x, oy + y) = colours[i];
    }
    return c;
}

// A sky with hills, for the JPEG decoder.
Canvas DrawBackdrop()
{
    Canvas c(256, 192, kClear);
    const Rgba sky = {120, 180, 240, 255}, haze = {230, 240, 250, 255}, grass = {60, 140, 50, 255};
    c.Shade(
        [&](int x, int y, Rgba& p)
        {
            const double hill = 130 + 18 * std::sin(x / 23.0) + 9 * std::sin(x / 7.0 + 1.0);
            p = y > hill ? grass : Lerp(sky, haze, y / 191.0);
        });
    return c;
}
// A logo: a dark field with a ring and a bar in the logo's own colour.
Canvas DrawLogo(Rgba colour)
{
    Canvas c(400, 200, Rgba{12, 12, 20, 255});
    c.Shade(
        [&](int x, int y, Rgba& p)
        {
            const double d = std::hypot(x - 100.0, y - 100.0);
            if (d > 50 && d < 70)
                p = colour;
        });
    c.FillRect(190, 80, 180, 40, colour);
    return c;
}

Canvas DrawLogo1()
{
    return DrawLogo(Rgba{240, 180, 40, 255});
}

Canvas DrawLogo2()
{
    return DrawLogo(Rgba{60, 200, 230, 255});
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <sample folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    struct Output
    {
        const char* name;
        Canvas (*draw)();
        bool jpeg;
    };
    const Output outputs[] = {
        {"textures/title.png", DrawTitle, false},
        {"textures/donut.png", DrawDonut, false},
        {"textures/ball.png", DrawBall, false},
        {"textures/gems.png", DrawGems, false},
        {"textures/backdrop.jpg", DrawBackdrop, true},
        {"branch/logo1.jpg", DrawLogo1, true},
        {"branch/logo2.jpg", DrawLogo2, true},
        {"textures/hall.jpg", DrawHall, true},
        {"textures/garden.jpg", DrawGarden, true},
        {"textures/hidden.png", DrawHiddenObjects, false},
        {"textures/levelbar.png", DrawLevelBar, false},
        {"textures/lock.png", DrawLockPanel, false},
        {"textures/scores.png", DrawScoresPanel, false},
        {"textures/menu.jpg", DrawMenuPicture, true},
        {"textures/menubutton.png", DrawMenuButton, false},
        {"textures/dialogbutton.png", DrawDialogButton, false},
        {"textures/pause.png", DrawPausePanel, false},
    };
    int failures = 0;
    for (const Output& out : outputs)
    {
        const Canvas canvas = out.draw();
        const std::string path = dir + out.name;
        if (!(out.jpeg ? WriteJpeg(path, canvas) : WritePng(path, canvas)))
        {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
