#include "platform/window/clipboard.h"

#include <SDL.h>

namespace bw
{
namespace platform
{
bool ReadClipboardText(std::string& text)
{
    text.clear();
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
        return false;
    char* utf8 = SDL_GetClipboardText();
    if (!utf8)
        return false;
    text = utf8;
    SDL_free(utf8);
    return true;
}

bool WriteClipboardText(const std::string& text)
{
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) == 0;
}
} // namespace platform
} // namespace bw
