#!/bin/sh
# Fails when a C++ file of the tree differs from what .clang-format makes of
# it, naming each such file. With --fix, formats them in place instead.
set -e
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h')
if [ "$1" = "--fix" ]; then
    echo "$files" | xargs clang-format -i
    exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! echo "$files" | xargs clang-format --dry-run --Werror 2> "$report"; then
    grep -oE '^[^ :]+\.(cpp|h):[0-9]+:[0-9]+: ' "$report" | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
    exit 1
fi
echo "format check: every file is formatted"
