// The desktop's modal message box, or none when there is no display to show
// it on.
#pragma once

namespace bw
{
namespace platform
{
// True when no box may be shown: BW_HEADLESS set (and not "0"), SDL's
// offscreen or dummy video driver, or no X11/Wayland display.
bool IsHeadless();

// Shows a modal OK box (UTF-8 texts) and returns when it is closed. False when
// no box was shown (headless, or the desktop refused).
bool ShowSystemMessageBox(const char* caption, const char* text);
} // namespace platform
} // namespace bw
