/*
 * Shows a message box through SDL, but first checks the environment and SDL's video driver for a
 * desktop to show it on.
 */
#include "platform/window/systemmessagebox.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace bw
{
namespace platform
{
namespace
{
// A variable set to an empty text counts as not set.
bool EnvSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

bool IsVirtualDriver(const char* driver)
{
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}
} // namespace

bool IsHeadless()
{
    const char* headless = std::getenv("BW_HEADLESS");
    if (headless && *headless && std::strcmp(headless, "0") != 0)
        return true;
    if (IsVirtualDriver(std::getenv("SDL_VIDEODRIVER")))
        return true;
    // Catches a virtual driver chosen by other means than the variable; the driver has a name only
    // once video is running.
    if (SDL_WasInit(SDL_INIT_VIDEO) && IsVirtualDriver(SDL_GetCurrentVideoDriver()))
        return true;
    return !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY");
}

bool ShowSystemMessageBox(const char* caption, const char* text)
{
    if (IsHeadless())
        return false;
    // The null window gives the box no parent.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) == 0;
}
} // namespace platform
} // namespace bw
