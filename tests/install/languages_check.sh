#!/usr/bin/env bash
# The installed catalog and man pages: the status texts in Japanese under a Japanese locale and
# in English under C, and every man page read without a warning under its own language.
# usage: languages_check.sh ROOT [EMULATOR...]   (ROOT: the installed prefix inside DESTDIR)
set -euo pipefail
root=$1
shift
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for case in "ja_JP.UTF-8:ファイルが開きません" "C:The input data file cannot be opened"; do
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="${case%%:*}" "$@" "$root/bin/quavio-batch" \
    "$tmp/no-such-file.txt" 2>"$tmp/lang.err" && fail "a missing input ended with 0"
  grep -qx "${case#*:}" "$tmp/lang.err" || fail "under ${case%%:*}: $(tr '\n' ' ' <"$tmp/lang.err")"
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
