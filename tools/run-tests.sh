#!/bin/bash
# Runs every test binary of a build whole, its tests shuffled, JOBS binaries
# side by side, each in its build folder with the tests' environment (both
# listed by CMake in tests/binaries.txt and tests/environment.txt); then the
# tests of tools/ through CTest. A binary that fails has its whole output
# printed, with the command that runs it again in the same order.
#   tools/run-tests.sh BUILD [JOBS]
# Each binary is given TEST_SECONDS (default 900) before it is killed. The
# binaries that took longest last time start first.
set -u
build="$(cd "$1" && pwd)"
jobs="${2:-6}"
seconds="${TEST_SECONDS:-900}"
logs="$build/tests/whole"
mkdir -p "$logs"
rm -f "$logs"/*.failed

run_one() {
    local folder="$1" program="$2" name start
    name="$(basename "$program")"
    start="$(date +%s)"
    (cd "$folder" && env "${environment[@]}" timeout -k 10 "$seconds" "$program" --gtest_shuffle) \
        >"$logs/$name.log" 2>&1
    local status=$?
    echo $(($(date +%s) - start)) >"$logs/$name.seconds"
    if [ "$status" -eq 0 ]; then
        echo "passed $name ($(cat "$logs/$name.seconds") s)"
        return 0
    fi
    local seed why="exit status $status"
    [ "$status" -eq 124 ] && why="stopped after $seconds s"
    seed="$(sed -n 's/^Note: Randomizing tests. orders with a seed of \([0-9]*\).*/\1/p' "$logs/$name.log")"
    {
        cat "$logs/$name.log"
        echo "FAILED $name ($why); again in the same order:"
        echo "  cd $folder && env ${environment[*]} $program --gtest_shuffle --gtest_random_seed=$seed"
    } >"$logs/$name.failed"
    echo "FAILED $name ($(cat "$logs/$name.seconds") s)"
    return 1
}
export -f run_one
export logs seconds ENVIRONMENT_FILE="$build/tests/environment.txt"

# Longest first, by the last run's seconds (unknown ones first of all).
ordered() {
    while IFS=$'\t' read -r folder program; do
        [ -n "$program" ] || continue
        local last="$logs/$(basename "$program").seconds"
        printf '%s\t%s\t%s\n' "$(cat "$last" 2>/dev/null || echo 999999)" "$folder" "$program"
    done <"$build/tests/binaries.txt" | sort -t$'\t' -k1,1nr | cut -f2-
}

start="$(date +%s)"
failed=0
ordered | xargs -d '\n' -P "$jobs" -I{} bash -c \
    'mapfile -t environment <"$ENVIRONMENT_FILE"; IFS=$'"'"'\t'"'"' read -r folder program <<<"$1"; run_one "$folder" "$program"' \
    _ {} || failed=1
for report in "$logs"/*.failed; do
    [ -e "$report" ] && cat "$report"
done

ctest --test-dir "$build" -L tools --output-on-failure || failed=1
echo "test binaries run whole in $(($(date +%s) - start)) s"
exit "$failed"
