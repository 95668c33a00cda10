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
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Qt is not built with the sanitizer: its own accesses are left out, ours are all checked.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$PWD/tests/tsan.supp"

for kind in "${kinds[@]}"; do
  case "$kind" in
    asan) sanitize=address,undefined,float-cast-overflow ;;
    tsan) sanitize=thread ;;
    *) echo "unknown sanitizer: $kind (asan or tsan)" >&2; exit 2 ;;
  esac
  build=build/$kind
  echo "== $kind: building in $build" >&2
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUAVIO_WERROR=ON \
    -DQUAVIO_BENCH=OFF -DQUAVIO_SANITIZE="$sanitize" \
    -DCMAKE_CXX_FLAGS=-fno-sanitize-recover=all -DCMAKE_C_FLAGS=-fno-sanitize-recover=all >/dev/null
  cmake --build "$build" --parallel "$jobs"
  echo "== $kind: running the tests" >&2
  ctest --test-dir "$build" --no-tests=error --output-on-failure --parallel "$jobs" "$@"
done
