#!/usr/bin/env bash
# One command for the side-by-side benchmarks: installs what they need, builds in release mode,
# generates the inputs and prints one table of times and ratios (also in bench/out/results.md).
# Options are passed to bench.py: --large adds 2^24 lines, --runs N sets the rounds, --cpus 0-7
# pins the end-to-end runs to those cores, --end-to-end leaves out the rows of the parts.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
build=build/bench # the bench preset's folder
cmake --preset bench >/dev/null
cmake --build --preset bench --parallel
# Debian's interpreter, which has python3-numpy (another python3 may come first on PATH)
exec /usr/bin/python3 bench/bench.py --build "$build" "$@"
