#!/bin/sh
# Runs every libFuzzer harness of a build (or those FUZZ_ONLY names), FUZZ_JOBS
# at a time, in two steps:
#  1. replay: each harness once over every input of its seed corpus
#     (tests/fuzz/corpus/<name>) and of its kept findings
#     (tests/fuzz/regressions/<name>): deterministic and quick;
#  2. fuzz: each harness for SECONDS from its seed corpus (copied so the tree
#     stays clean); 0 skips this step.
# Any crash, sanitizer report or input that runs over FUZZ_TIMEOUT seconds
# (1200 unless set; make fuzz sets 60; FUZZ_REPLAY_TIMEOUT, 60 unless set, in
# the replay) fails the run; the crashing input and the harness's output are
# kept in the harness's run folder, <build>/fuzz-runs/<name>.XXXXXX (also for
# harnesses that change into a scratch folder of their own): add the input to
# tests/fuzz/regressions/<name>/ with the fix.
# Nothing is left in the temporary folder: each harness runs with a TMPDIR of
# its own inside its run folder, where its scratch folder goes too; a run
# folder is removed when its harness passes, and the run's results folder
# always.
set -e
build="$(cd "$1" && pwd)"; seconds="${2:-20}"
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${FUZZ_JOBS:-4}"
runfolders="$build/fuzz-runs"
mkdir -p "$runfolders"
results="$(mktemp -d "$runfolders/results.XXXXXX")"
trap 'rm -rf "$results"' EXIT
trap 'exit 130' INT TERM

export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null BW_HEADLESS=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# As for the tests (CMakeLists.txt): the leak scan leaves thread-local storage
# out, as its tracer crashes reading the dynamic TLS of Mesa's drivers at exit,
# with the drivers' own leaks suppressed; and Mesa's rasteriser starts two
# threads, not one a core, as four harnesses run side by side. Mesa keeps no
# shader cache: its writer thread would end during the exit's leak scan, and
# its files would land outside the run folder.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0:use_tls=0" LP_NUM_THREADS=2
export MESA_SHADER_CACHE_DISABLE=true

# The harnesses that read numbers from text (XML, scripts) fuzz with the
# dictionary of extreme numbers.
dictionary_of() {
    case "$1" in
        xml | settings | resources | stringtable | guixml | guiwidgets | guinumbers | clipxml | particlexml | \
            texturexml | fontcache | soundxml | luachunk | apichunk | miscchunk)
            echo "-dict=$root/tests/fuzz/numbers.dict" ;;
    esac
}

inputs_of() {
    for dir in "$root/tests/fuzz/corpus/$1" "$root/tests/fuzz/regressions/$1"; do
        [ -d "$dir" ] && find "$dir" -type f ! -name README.md
    done | sort
}

replay_one() {
    f="$1"; name="$2"; work="$3"
    inputs="$(inputs_of "$name")"
    if [ -z "$inputs" ]; then
        echo "replayed $name: no inputs" >"$results/$name.replay.ok"
        return
    fi
    count="$(echo "$inputs" | wc -l)"
    # shellcheck disable=SC2086
    if (cd "$work" && TMPDIR="$work/tmp" "$f" -rss_limit_mb=4096 -timeout="${FUZZ_REPLAY_TIMEOUT:-60}" \
        -artifact_prefix="$work/" $inputs >"$work/replay.log" 2>&1) &&
        ! grep -q "runtime error:" "$work/replay.log"; then
        echo "replayed $name: $count inputs" >"$results/$name.replay.ok"
    else
        { tail -n 60 "$work/replay.log"; echo "replay of $name FAILED (log in $work)"; } >"$results/$name.failed"
        return 1
    fi
}

fuzz_one() {
    f="$1"; name="$2"; work="$3"
    corpus="$work/corpus"
    mkdir -p "$corpus"
    [ -d "$root/tests/fuzz/corpus/$name" ] && cp -r "$root/tests/fuzz/corpus/$name/." "$corpus/"
    # shellcheck disable=SC2046
    if (cd "$work" && TMPDIR="$work/tmp" "$f" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-1200}" \
        -rss_limit_mb=4096 -print_final_stats=1 \
        $(dictionary_of "$name") -artifact_prefix="$work/" "$corpus" >"$work/fuzz.log" 2>&1) &&
        ! grep -q "runtime error:" "$work/fuzz.log"; then
        runs="$(grep -E "stat::number_of_executed_units" "$work/fuzz.log" | sed 's/.*: *//')"
        rate="$(grep -E "stat::average_exec_per_sec" "$work/fuzz.log" | sed 's/.*: *//')"
        echo "fuzzed $name for ${seconds}s: $runs runs ($rate a second), no findings" >"$results/$name.ok"
    else
        { tail -n 60 "$work/fuzz.log"; echo "fuzzer $name FAILED (log and crash input in $work)"; } >"$results/$name.failed"
        return 1
    fi
}

run_one() {
    f="$1"
    name="$(basename "$f" | sed 's/^fuzz_//')"
    work="$(mktemp -d "$runfolders/$name.XXXXXX")"
    mkdir "$work/tmp"
    replay_one "$f" "$name" "$work" || return 0
    if [ "$seconds" -gt 0 ]; then
        fuzz_one "$f" "$name" "$work" || return 0
    fi
    rm -rf "$work"
}

running=0
found=0
for f in "$build"/tests/fuzz/*/fuzz_*; do
    [ -x "$f" ] || continue
    # FUZZ_ONLY="name ...": only these harnesses.
    case " ${FUZZ_ONLY:-$(basename "$f" | sed 's/^fuzz_//')} " in
        *" $(basename "$f" | sed 's/^fuzz_//') "*) ;;
        *) continue ;;
    esac
    found=1
    run_one "$f" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait
        running=0
    fi
done
wait

status=0
if [ "$found" != 1 ]; then
    echo "no fuzzers built"
    status=1
fi
cat "$results"/*.replay.ok "$results"/*.ok 2>/dev/null | sort -u || true
for r in "$results"/*.failed; do
    [ -e "$r" ] || continue
    cat "$r"
    status=1
done
exit $status
