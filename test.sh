#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
# The test preset, in its own folder (build/test) or in QUAVIO_TEST_BUILD_DIR.
build=${QUAVIO_TEST_BUILD_DIR:-build/test}
cmake --preset test -B "$build" >/dev/null
cmake --build "$build" --parallel
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --no-tests=error --output-on-failure --parallel "$(nproc)" "$@"
