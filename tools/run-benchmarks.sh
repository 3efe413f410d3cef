#!/bin/sh
# Runs every benchmark binary of a release build, headless.
set -e
build="$1"
status=0
for b in $(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort); do
    echo "== $(basename "$b")"
    SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}" BW_HEADLESS=1 \
        "$b" --benchmark_counters_tabular=true || status=1
done
exit $status
