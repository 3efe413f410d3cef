// The system clipboard as text. The platform's clipboard serves unless a
// test puts its own in place.
#pragma once

#include <functional>
#include <string>

namespace bw
{
namespace gui
{
// Clears out; false when no text is available.
bool ReadWindowsClipboardAsText(std::wstring& out);
bool WriteWindowsClipboardAsText(const std::wstring& text);

struct Clipboard
{
    std::function<bool(std::wstring& out)> read;
    std::function<bool(const std::wstring& text)> write;
};
// Replaces the clipboard (empty members put the platform's back); returns the old one.
Clipboard SetClipboard(const Clipboard& clipboard);
} // namespace gui
} // namespace bw
