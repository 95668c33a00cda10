#!/usr/bin/env bash
# A build without the dialog installed into a temporary DESTDIR: the batch program, its Japanese
# catalog, its man pages and the sample, nothing else (no desktop entry, no dialog page, no icons), and the installed
# program analyses the installed sample (through EMULATOR when the build is for another machine).
# usage: install_check_batch.sh BUILD_DIR [EMULATOR...]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1")
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=/opt/quavio-check
DESTDIR=$tmp/dest cmake --install "$build" --prefix "$prefix" >/dev/null
root=$tmp/dest$prefix
expected=$'bin/quavio-batch\nshare/locale/ja/LC_MESSAGES/quavio.mo\nshare/man/ja/man1/quavio-batch.1\nshare/man/man1/quavio-batch.1\nshare/quavio/sample.txt'
installed=$(cd "$tmp/dest" && find . -type f | sed "s|^\./${prefix#/}/||" | sort)
[ "$installed" = "$expected" ] || fail "installed: $(echo "$installed" | tr '\n' ' ')"
[ -x "$root/bin/quavio-batch" ] || fail "not executable: bin/quavio-batch"
echo "layout: the batch program, its catalog, its man pages and the sample alone"

# Amplitudes 1.0, 0.5 and 0.25 at rows 200, 480 and 1200 of column 8 of the sample's spectrum.
cd "$tmp"
"$@" "$root/bin/quavio-batch" --column 2 --hz 1024 --fft-out s_FFT.d \
  "$root/share/quavio/sample.txt" 2>batch.err || fail "quavio-batch ended with $? ($(tail -1 batch.err))"
amplitudes=$(awk 'NR==200 || NR==480 || NR==1200 { printf "%.6f ", $8 }' s_FFT.d)
[ "$amplitudes" = "1.000000 0.500000 0.250000 " ] || fail "amplitudes: $amplitudes"
bash "$here/languages_check.sh" "$root" "$@"
echo "batch install check passed"
