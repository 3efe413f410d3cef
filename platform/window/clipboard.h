// The system clipboard's text, as UTF-8. Both fail without a video system,
// as in headless runs.
#pragma once

#include <string>

namespace bw
{
namespace platform
{
// The clipboard's text; text is emptied first. False when there is no text
// or the clipboard cannot be read.
bool ReadClipboardText(std::string& text);
// Puts text (up to its first zero) on the clipboard; false when it cannot.
bool WriteClipboardText(const std::string& text);
} // namespace platform
} // namespace bw
