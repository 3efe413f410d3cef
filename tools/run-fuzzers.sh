#!/bin/sh
# Runs every libFuzzer harness of a build for a bounded time, each from its
# seed corpus (tests/fuzz/corpus/<name>, copied so the tree stays clean).
set -e
build="$(cd "$1" && pwd)"; seconds="${2:-20}"
root="$(cd "$(dirname "$0")/.." && pwd)"
status=0
found=0
for f in "$build"/tests/fuzz/*/fuzz_*; do
    [ -x "$f" ] || continue
    found=1
    name="$(basename "$f" | sed 's/^fuzz_//')"
    work="$(mktemp -d)"
    [ -d "$root/tests/fuzz/corpus/$name" ] && cp -r "$root/tests/fuzz/corpus/$name/." "$work/"
    echo "fuzzing $name for ${seconds}s"
    if ! (cd "$work" && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null BW_HEADLESS=1 \
        "$f" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 "$work" \
        >"$work/fuzz.log" 2>&1); then
        tail -n 60 "$work/fuzz.log"
        echo "fuzzer $name FAILED (log and crash input in $work)"
        status=1
    else
        grep -E "stat::number_of_executed_units" "$work/fuzz.log" || true
        rm -rf "$work"
    fi
done
[ "$found" = 1 ] || echo "no fuzzers built"
exit $status
