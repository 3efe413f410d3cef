#!/bin/sh
# Runs every benchmark pair of a release build, repeated and pinned, and prints
# one table (tools/benchmarks.py says how). The soak runs apart: make soak.
# Usage: run-benchmarks.sh BUILD [BINARY_REGEX]
exec python3 "$(dirname "$0")/benchmarks.py" "$@"
