#include "gui/clipboard.h"

#include "core/textutils.h"

#include <SDL.h>

namespace bw
{
namespace gui
{
namespace
{
Clipboard& Current()
{
    static Clipboard clipboard;
    return clipboard;
}

bool ReadPlatform(std::wstring& out)
{
    if (!SDL_HasClipboardText())
        return false;
    char* text = SDL_GetClipboardText();
    if (!text)
        return false;
    out = misc::Utf8ToWide(text);
    SDL_free(text);
    return true;
}

bool WritePlatform(const std::wstring& text)
{
    return SDL_SetClipboardText(misc::WideToUtf8(text).c_str()) == 0;
}
} // namespace

bool ReadWindowsClipboardAsText(std::wstring& out)
{
    out.clear();
    return Current().read ? Current().read(out) : ReadPlatform(out);
}

bool WriteWindowsClipboardAsText(const std::wstring& text)
{
    return Current().write ? Current().write(text) : WritePlatform(text);
}

Clipboard SetClipboard(const Clipboard& clipboard)
{
    Clipboard old = Current();
    Current() = clipboard;
    return old;
}
} // namespace gui
} // namespace bw
