#!/usr/bin/env bash
# Builds everything and runs every test under the sanitizers, each in its own build folder:
# AddressSanitizer with UndefinedBehaviorSanitizer (leak detection on, float-to-int overflow
# checked, the first error ends the program) in build/asan, ThreadSanitizer in build/tsan.
# Usage: scripts/sanitize.sh [asan|tsan]... (both when none is named); ctest's own options may
# follow a "--".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

kinds=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  kinds+=("$1")
  shift
done
[ "${1:-}" = "--" ] && shift
[ ${#kinds[@]} -eq 0 ] && kinds=(asan tsan)

jobs=${QUAVIO_JOBS:-$(nproc)} # parallel builds and tests
# The presets asan and tsan (CMakePresets.json) build at -O1 with frame pointers and line tables
# (-g1): about a third quicker to build than -O2 -g, with the same checks; the reports' stack
# traces keep file and line (an inlined call shows as its caller). They hold each build's
# options and the sanitizers'
# run-time options (for the build's own runs too), with QT_QPA_PLATFORM=offscreen; ThreadSanitizer
# leaves out the accesses of Qt, which is not built with it, and checks all of ours.
for kind in "${kinds[@]}"; do
  case "$kind" in
    asan | tsan) ;;
    *) echo "unknown sanitizer: $kind (asan or tsan)" >&2; exit 2 ;;
  esac
  echo "== $kind: building in build/$kind" >&2
  cmake --preset "$kind" >/dev/null
  cmake --build --preset "$kind" --parallel "$jobs"
  echo "== $kind: running the tests" >&2
  ctest --preset "$kind" --parallel "$jobs" "$@"
done
