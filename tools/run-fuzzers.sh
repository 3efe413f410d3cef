#!/bin/sh
# Runs every libFuzzer harness of a build for a bounded time, each from its
# seed corpus (tests/fuzz/corpus/<name>, copied so the tree stays clean),
# FUZZ_JOBS at a time. Any crash or sanitizer report fails the run; the
# crashing input is kept in the run's folder, also for harnesses that change
# into a scratch folder of their own.
set -e
build="$(cd "$1" && pwd)"; seconds="${2:-20}"
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${FUZZ_JOBS:-4}"
results="$(mktemp -d)"

run_one() {
    f="$1"
    name="$(basename "$f" | sed 's/^fuzz_//')"
    work="$(mktemp -d)"
    [ -d "$root/tests/fuzz/corpus/$name" ] && cp -r "$root/tests/fuzz/corpus/$name/." "$work/"
    if (cd "$work" && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null BW_HEADLESS=1 \
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$f" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$work/" "$work" \
        >"$work/fuzz.log" 2>&1) && ! grep -q "runtime error:" "$work/fuzz.log"; then
        runs="$(grep -E "stat::number_of_executed_units" "$work/fuzz.log" | sed 's/.*: *//')"
        echo "fuzzed $name for ${seconds}s: $runs runs, no findings" >"$results/$name.ok"
        rm -rf "$work"
    else
        { tail -n 60 "$work/fuzz.log"; echo "fuzzer $name FAILED (log and crash input in $work)"; } >"$results/$name.failed"
    fi
}

running=0
found=0
for f in "$build"/tests/fuzz/*/fuzz_*; do
    [ -x "$f" ] || continue
    found=1
    run_one "$f" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait
        running=0
    fi
done
wait

[ "$found" = 1 ] || echo "no fuzzers built"
cat "$results"/*.ok 2>/dev/null || true
status=0
for r in "$results"/*.failed; do
    [ -e "$r" ] || continue
    cat "$r"
    status=1
done
rm -rf "$results"
exit $status
