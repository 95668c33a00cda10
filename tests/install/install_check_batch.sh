#!/usr/bin/env bash
# A build without the dialog installed into a temporary DESTDIR: the batch program, its Japanese
# catalog, its man pages and the sample, nothing else (no desktop entry, no dialog page, no icons), and the installed
# program analyses the installed sample (through EMULATOR when the build is for another machine).
# usage: install_check_batch.sh BUILD_DIR [EMULATOR...]
set -euo pipefail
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
# The installed catalog: the status texts in Japanese under a Japanese locale, in English under C;
# the man pages without a warning, each under its own language.
for case in "ja_JP.UTF-8:ファイルが開きません" "C:The input data file cannot be opened"; do
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="${case%%:*}" "$@" "$root/bin/quavio-batch" \
    no-such-file.txt 2>lang.err && fail "a missing input ended with 0"
  grep -qx "${case#*:}" lang.err || fail "under ${case%%:*}: $(tr '\n' ' ' <lang.err)"
done
if command -v man >/dev/null; then
  for page in share/man/man1/*.1:C share/man/ja/man1/*.1:ja_JP.UTF-8; do
    for f in $root/${page%%:*}; do
      warnings=$(LANG="${page#*:}" MANWIDTH=80 man --warnings -l "$f" 2>&1 >/dev/null)
      [ -z "$warnings" ] || fail "man ${f#"$root/"} under ${page#*:}: $(echo "$warnings" | head -2)"
    done
  done
fi
echo "languages: the catalog found, the man pages read without a warning"
echo "batch install check passed"
