#!/usr/bin/env bash
# Cross-builds the numeric core and the analysis run with their tests for aarch64 (no toolkit)
# and runs the tests under qemu-user. Installs what it needs; GoogleTest is built for the target
# from Debian's source package. Build folder: build/aarch64 (or QUAVIO_CROSS_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --cross
root=$PWD
build=${QUAVIO_CROSS_BUILD_DIR:-build/aarch64}
toolchain=$root/cmake/aarch64-linux-gnu.cmake
jobs=${QUAVIO_JOBS:-$(nproc)} # build jobs; tests run as many at once
gtest=$build/googletest-install
if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$root/$gtest" >/dev/null
  cmake --build "$build/googletest" --parallel "$jobs"
  cmake --install "$build/googletest" >/dev/null
fi
cmake -S . -B "$build/quavio" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUAVIO_WERROR=ON \
  -DQUAVIO_GUI=OFF -DQUAVIO_BENCH=OFF -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_PREFIX_PATH="$root/$gtest" >/dev/null
cmake --build "$build/quavio" --parallel "$jobs"
# Left out: the test that starts the batch program as a child in a small address space (the
# kernel cannot start an aarch64 child here, and the limit would bind the emulator itself).
ctest --test-dir "$build/quavio" --no-tests=error --output-on-failure --parallel "$jobs" \
  -E 'NoMemoryForTheSamplesOrTheEngineEndsTheRun' "$@"
