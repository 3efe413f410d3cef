#!/bin/sh
# Starts the sample game from a build; under xvfb-run when no display exists.
set -e
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$build/game/bwgame"
if [ ! -x "$game" ]; then
    echo "no game program in $build" >&2
    exit 1
fi
cd "$root/sample"
if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ] && [ "$SDL_VIDEODRIVER" != "offscreen" ]; then
    # Nobody is there to close a message box.
    BW_HEADLESS=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$game" "$@"
fi
exec "$game" "$@"
