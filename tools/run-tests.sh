#!/bin/bash
# Runs every test binary of a build whole, its tests shuffled and TEST_REPEAT
# times over in one process (default 2: a test that only passes in a fresh
# process fails), JOBS processes side by side, each in its build folder with
# the tests' environment (listed by CMake in tests/binaries.txt and
# tests/environment.txt); a binary listed in tests/shards.txt runs as that
# many processes, each one shard of its tests. Then the tests of tools/
# through CTest. A process that fails has its whole output printed, with the
# command that runs it again in the same order.
#   tools/run-tests.sh BUILD [JOBS]
# Each process is given TEST_SECONDS (default 900) before it is killed. The
# processes that took longest last time start first.
set -u
build="$(cd "$1" && pwd)"
jobs="${2:-6}"
seconds="${TEST_SECONDS:-900}"
repeat="${TEST_REPEAT:-2}"
logs="$build/tests/whole"
mkdir -p "$logs"
rm -f "$logs"/*.failed

# One job: folder, program, and for a shard its index and the shard count.
run_one() {
    local folder="$1" program="$2" index="$3" count="$4" name start
    local -a shard=()
    name="$(basename "$program")"
    if [ -n "$count" ]; then
        name="$name.shard$index"
        shard=(GTEST_TOTAL_SHARDS="$count" GTEST_SHARD_INDEX="$index")
    fi
    start="$(date +%s)"
    (cd "$folder" && env "${environment[@]}" "${shard[@]}" timeout -k 10 "$seconds" \
        "$program" --gtest_shuffle --gtest_repeat="$repeat") >"$logs/$name.log" 2>&1
    local status=$?
    echo $(($(date +%s) - start)) >"$logs/$name.seconds"
    if [ "$status" -eq 0 ]; then
        echo "passed $name ($(cat "$logs/$name.seconds") s)"
        return 0
    fi
    local seed why="exit status $status"
    [ "$status" -eq 124 ] && why="stopped after $seconds s"
    # Each pass says its seed; the first one's repeats the whole run.
    seed="$(sed -n 's/^Note: Randomizing tests. orders with a seed of \([0-9]*\).*/\1/p' "$logs/$name.log" | head -n 1)"
    {
        cat "$logs/$name.log"
        echo "FAILED $name ($why); again in the same order:"
        echo "  cd $folder && env ${environment[*]} ${shard[*]} $program --gtest_shuffle" \
            "--gtest_repeat=$repeat --gtest_random_seed=$seed"
    } >"$logs/$name.failed"
    echo "FAILED $name ($(cat "$logs/$name.seconds") s)"
    return 1
}
export -f run_one
export logs seconds repeat ENVIRONMENT_FILE="$build/tests/environment.txt"

# Every job as "folder<TAB>program<TAB>index<TAB>count" (index and count
# empty for a binary run whole).
jobs_of_build() {
    while IFS=$'\t' read -r folder program; do
        [ -n "$program" ] || continue
        local count
        count="$(awk -F'\t' -v p="$program" '$1 == p { print $2 }' "$build/tests/shards.txt" 2>/dev/null)"
        if [ -z "$count" ]; then
            printf '%s\t%s\t\t\n' "$folder" "$program"
            continue
        fi
        for ((index = 0; index < count; ++index)); do
            printf '%s\t%s\t%s\t%s\n' "$folder" "$program" "$index" "$count"
        done
    done <"$build/tests/binaries.txt"
}

# Longest first, by the last run's seconds (unknown ones first of all).
ordered() {
    jobs_of_build | while IFS=$'\t' read -r folder program index count; do
        local name
        name="$(basename "$program")"
        [ -n "$count" ] && name="$name.shard$index"
        printf '%s\t%s\t%s\t%s\t%s\n' "$(cat "$logs/$name.seconds" 2>/dev/null || echo 999999)" \
            "$folder" "$program" "$index" "$count"
    done | sort -t$'\t' -k1,1nr | cut -f2-
}

start="$(date +%s)"
failed=0
ordered | xargs -d '\n' -P "$jobs" -I{} bash -c \
    'mapfile -t environment <"$ENVIRONMENT_FILE"; IFS=$'"'"'\t'"'"' read -r folder program index count <<<"$1"; run_one "$folder" "$program" "$index" "$count"' \
    _ {} || failed=1
for report in "$logs"/*.failed; do
    [ -e "$report" ] && cat "$report"
done

ctest --test-dir "$build" -L tools --output-on-failure || failed=1
echo "test binaries run whole (passes: $repeat) in $(($(date +%s) - start)) s"
exit "$failed"
