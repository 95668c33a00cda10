#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer) in
# build/fuzz and runs each for the given number of seconds (60 when none is given), one after
# the other. Usage: fuzz/run.sh [seconds] [target...]
# Each starts from its seed corpus in fuzz/corpus/<target>/ and from what earlier runs found
# (build/fuzz/corpus/<target>/, which also receives the new inputs); a failing input is kept as
# build/fuzz/artifacts/<target>-crash-... and ends the script with an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --fuzz

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(textread numscan imgfile ini profile version)

build=build/fuzz # the fuzz preset's folder; the preset builds the target fuzzers
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "${QUAVIO_JOBS:-$(nproc)}"

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
failed=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/artifacts"
  echo "== $t: ${seconds} s" >&2
  options=()
  # The reader reads 4096 values at a time: its inputs may be long enough to pass that.
  [ "$t" = textread ] && options+=(-max_len=32768)
  if ! "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "${options[@]}" \
      -artifact_prefix="$build/artifacts/$t-" "$build/corpus/$t" "fuzz/corpus/$t"; then
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
