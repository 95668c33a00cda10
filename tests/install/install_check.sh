#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under a prefix other than the configured one and
# checks what a user gets: the layout, the desktop and AppStream files, the installed batch
# program on the installed sample, and the installed dialog finding Setting.ini and the manual
# through the installed data folder.
# usage: install_check.sh BUILD_DIR ARGV_RECORDER   (KEEP_TMP=1 keeps the temporary folder)
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1")
recorder=$(realpath "$2")

tmp=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "${KEEP_TMP:-}" ] || rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=/opt/quavio-check
dest=$tmp/dest
DESTDIR=$dest cmake --install "$build" --prefix "$prefix" >/dev/null
root=$dest$prefix

# Layout: every file in its place, nothing outside the prefix.
expected=(
  bin/quavio bin/quavio-batch
  lib/quavio/quavio-plot.so
  share/applications/org.example.quavio.desktop
  share/metainfo/org.example.quavio.metainfo.xml
  share/mime/packages/quavio.xml
  share/man/man1/quavio.1 share/man/man1/quavio-batch.1
  share/man/ja/man1/quavio.1 share/man/ja/man1/quavio-batch.1
  share/locale/ja/LC_MESSAGES/quavio.mo
  share/doc/quavio/README.md share/doc/quavio/LICENSE share/doc/quavio/CHANGELOG.md
  share/doc/quavio/screenshot-main.png share/doc/quavio/screenshot-about.png
  share/doc/quavio/screenshot-main-en.png
  share/doc/quavio/html/ja/index.html share/doc/quavio/html/en/index.html
  share/doc/quavio/html/manual.css
  share/quavio/sample.txt
  share/quavio/translations/quavio_ja.qm
  share/icons/hicolor/scalable/apps/quavio.svg
)
# The manual's pictures of the result view, one set per language.
for lang in ja en; do
  for shot in readout menu peak overlay spectrogram; do
    expected+=("share/doc/quavio/html/img/$lang-view-$shot.png")
  done
done
for n in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${n}x${n}/apps/quavio.png")
done
for f in "${expected[@]}"; do
  [ -f "$root/$f" ] || fail "not installed: $f"
done
for f in bin/quavio bin/quavio-batch; do
  [ -x "$root/$f" ] || fail "not executable: $f"
done
outside=$(find "$dest" -mindepth 1 \( -path "$root" -o -path "$root/*" \) -prune -o -type f -print)
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
unexpected=$(cd "$root" && find . -type f | sed 's|^\./||' | sort |
  comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$unexpected" ] || fail "installed but not expected: $unexpected"
for n in 16 24 32 48 64 128 256; do
  size=$(identify -format '%wx%h' "$root/share/icons/hicolor/${n}x${n}/apps/quavio.png")
  [ "$size" = "${n}x${n}" ] || fail "icon ${n}x${n} is $size"
done
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/quavio.svg" || fail "the SVG icon is no SVG"
echo "layout: ${#expected[@]} files in place"

desktop-file-validate "$root/share/applications/org.example.quavio.desktop"
grep -qx 'Exec=quavio %f' "$root/share/applications/org.example.quavio.desktop" ||
  fail "desktop entry does not pass the file"
# The entry opens the tables' own type and claims no plain text (it would become its default).
grep -qx 'MimeType=text/x-quavio-table;' "$root/share/applications/org.example.quavio.desktop" ||
  fail "desktop entry does not open the tables' type alone"
xmllint --noout "$root/share/mime/packages/quavio.xml"
[ "$(xmllint --xpath 'string(//*[local-name()="mime-type"]/@type)' \
  "$root/share/mime/packages/quavio.xml")" = text/x-quavio-table ] || fail "no table MIME type"
appstreamcli validate --no-net "$root/share/metainfo/org.example.quavio.metainfo.xml"

# The installed batch program on the installed sample: amplitudes 1.0, 0.5 and 0.25 at rows
# 200, 480 and 1200 of column 8.
cd "$tmp"
"$root/bin/quavio-batch" --column 2 --hz 1024 --ifft --ziko --fft-out s_FFT.d --ifft-out s_IFFT.d \
  --ziko-out s_FZIKO.d "$root/share/quavio/sample.txt" 2>batch.err ||
  fail "quavio-batch ended with $? ($(tail -1 batch.err))"
amplitudes=$(awk 'NR==200 || NR==480 || NR==1200 { printf "%.6f ", $8 }' s_FFT.d)
[ "$amplitudes" = "1.000000 0.500000 0.250000 " ] || fail "amplitudes: $amplitudes"
[ "$(wc -l <s_FFT.d)" -eq 2048 ] && [ "$(wc -l <s_IFFT.d)" -eq 4096 ] &&
  [ "$(wc -l <s_FZIKO.d)" -eq 2049 ] || fail "table lengths"
# Its picture, drawn by the installed picture module.
"$root/bin/quavio-batch" --column 2 --hz 1024 --fft-out "" --plot s.png \
  "$root/share/quavio/sample.txt" 2>plot.err || fail "--plot ended with $? ($(tail -1 plot.err))"
[ "$(identify -format '%m' s.png)" = "PNG" ] || fail "--plot wrote no PNG"
# The README's command: the tables of the installed sample go to the current folder, never into
# the installed data folder (not even for root), and a line says so.
"$root/bin/quavio-batch" --column 2 --hz 1024 "$root/share/quavio/sample.txt" 2>readme.err ||
  fail "the README's command ended with $? ($(tail -1 readme.err))"
[ -f sample_FFT.d ] || fail "no sample_FFT.d in the current folder"
[ "$(ls "$root/share/quavio" | tr '\n' ' ')" = "sample.txt translations " ] ||
  fail "tables written into share/quavio"
grep -q "go to the current folder" readme.err || fail "not said: $(head -1 readme.err)"
echo "batch: the installed sample analysed"

bash "$here/languages_check.sh" "$root"

# Setting.ini in the installed data folder names the settings key of the installed dialog,
# which writes its settings at start.
printf '[SAVE]\nRegPos=InstallCheck\n' >"$root/share/quavio/Setting.ini"
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$tmp/config" "$root/bin/quavio" 2>/dev/null &
pid=$!
for _ in $(seq 300); do
  [ -s "$tmp/config/InstallCheck/quavio.conf" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
[ -s "$tmp/config/InstallCheck/quavio.conf" ] || fail "Setting.ini of the data folder not used"
echo "settings: Setting.ini found in the installed data folder"

# F1 in the installed dialog on a real X server opens the installed Japanese manual with the
# desktop's opener (a recorder of its arguments in its place).
mkdir -p "$tmp/opener"
ln -s "$recorder" "$tmp/opener/xdg-open"
cat >"$tmp/press_f1.sh" <<SCRIPT
set -u
unset QT_QPA_PLATFORM
"$root/bin/quavio" 2>/dev/null &
app=\$!
wid=\$(timeout 60 xdotool search --sync --onlyvisible --name '^Quavio\$' | head -1)
[ -n "\$wid" ] && xdotool windowfocus --sync "\$wid" key F1
for _ in \$(seq 300); do [ -e "$tmp/argv" ] && break; sleep 0.1; done
kill \$app
SCRIPT
PATH="$tmp/opener:$PATH" QUAVIO_ARGV_OUT="$tmp/argv" env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=ja_JP.UTF-8 \
  XDG_CONFIG_HOME="$tmp/config" xvfb-run -a bash "$tmp/press_f1.sh"
[ -e "$tmp/argv" ] || fail "F1 asked the desktop for nothing"
opened=$(tail -n +3 "$tmp/argv" | tr '\0' '\n' | sed -n 2p)
[ "$opened" = "$root/share/doc/quavio/html/ja/index.html" ] || fail "F1 opened '$opened'"
echo "help: F1 opens $opened"
echo "install check passed"
