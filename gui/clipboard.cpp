/*
 * Reads and writes text through a shared pair of replaceable functions, falling back for each
 * empty one to the platform's clipboard, whose UTF-8 text is converted to and from wide strings
 * here.
 */
#include "gui/clipboard.h"

#include "core/textconvert.h"

#include "platform/window/clipboard.h"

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
    std::string text;
    if (!platform::ReadClipboardText(text))
        return false;
    out = misc::Utf8ToWide(text);
    return true;
}

bool WritePlatform(const std::wstring& text)
{
    return platform::WriteClipboardText(misc::WideToUtf8(text));
}
} // namespace

bool ReadWindowsClipboardAsText(std::wstring& out)
{
    // Cleared before either reader runs, so a failed platform read leaves the caller an empty
    // string.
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
