#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer) in
# build/fuzz and runs each for the given number of seconds (60 when none is given), as many at
# once as there are cores. Usage: fuzz/run.sh [seconds] [target...]
# Each starts from its seed corpus in fuzz/corpus/<target>/ and from what earlier runs found
# (build/fuzz/corpus/<target>/, which also receives the new inputs); a failing input is kept as
# build/fuzz/artifacts/<target>-crash-... and ends the script with an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --fuzz

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(textread autoread numscan imgfile ini profile version)

build=build/fuzz # the fuzz preset's folder; the preset builds the target fuzzers
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "${QUAVIO_JOBS:-$(nproc)}"

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Each fuzzer runs on one thread: as many run at once as there are cores (QUAVIO_JOBS), each for
# the full time, its output kept in build/fuzz/logs/<target>.log and shown once it ends.
jobs=${QUAVIO_JOBS:-$(nproc)}
logs=$build/logs
mkdir -p "$logs" "$build/artifacts"
run_target() { # TARGET: runs it, its exit status in logs/TARGET.rc
  local t=$1 options=()
  # The reader reads 4096 values at a time: its inputs may be long enough to pass that.
  { [ "$t" = textread ] || [ "$t" = autoread ]; } && options+=(-max_len=32768)
  mkdir -p "$build/corpus/$t"
  local rc=0
  "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "${options[@]}" \
    -artifact_prefix="$build/artifacts/$t-" "$build/corpus/$t" "fuzz/corpus/$t" >"$logs/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$logs/$t.rc"
}
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  echo "== $t: ${seconds} s" >&2
  rm -f "$logs/$t.rc"
  run_target "$t" &
done
wait
failed=()
for t in "${targets[@]}"; do
  echo "== $t" >&2
  cat "$logs/$t.log" >&2
  [ "$(cat "$logs/$t.rc" 2>/dev/null)" = 0 ] || failed+=("$t")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
