/*
 * Copies text between SDL's clipboard and std::string, freeing SDL's own buffer after the copy; a
 * failed read leaves the output string empty.
 */
#include "platform/window/clipboard.h"

#include <SDL.h>

namespace bw
{
namespace platform
{
bool ReadClipboardText(std::string& out)
{
    out.clear();
    if (!SDL_HasClipboardText())
        return false;
    char* text = SDL_GetClipboardText();
    if (!text)
        return false;
    out = text;
    SDL_free(text);
    return true;
}

bool WriteClipboardText(const std::string& text)
{
    return SDL_SetClipboardText(text.c_str()) == 0;
}
} // namespace platform
} // namespace bw
