// The system clipboard's text, in UTF-8.
#pragma once

#include <string>

namespace bw
{
namespace platform
{
// False when the clipboard holds no text.
bool ReadClipboardText(std::string& out);
bool WriteClipboardText(const std::string& text);
} // namespace platform
} // namespace bw
