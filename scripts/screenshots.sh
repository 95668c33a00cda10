#!/usr/bin/env bash
# Writes the README's screenshots into docs/ (screenshot-*.png in Japanese, screenshot-*-en.png in
# English) and the manual's pictures of the result view into docs/manual/img/ (ja-*, en-*): the
# real program on an X server of its own (Xvfb) with a window manager (openbox), under a Japanese
# and then an English locale, opened on data/sample.txt. Fails
# when the program prints anything on the way (a normal session prints nothing).
#   scripts/screenshots.sh [build-folder]     (default build/release, built if needed)
#   SHOT_LOCALES=en_US.UTF-8 scripts/screenshots.sh ...   one locale's run only
# Each picture is one `shot` below, taken after the keys that bring its window up; add a new
# picture as one more step at the end of the script that runs on the X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
build=${1:-build/release}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset release -B "$build" >/dev/null
fi
cmake --build "$build" --parallel 6 --target quavio >/dev/null

tmp=$(mktemp -d)
# The sample under a short path of its own (the path is part of the pictures), a folder of this
# run's only: another session's run at the same time empties its own.
demo=$(mktemp -d /tmp/quavio-demo.XXXXXX)
trap 'rm -rf "$tmp" "$demo"' EXIT
cp data/sample.txt "$demo/"
cat >"$tmp/on_x.sh" <<'SCRIPT'
set -euo pipefail
unset QT_QPA_PLATFORM
quavio=$1 docs=$2 log=$3 sample=$4 lang=$5
# The README's pictures: screenshot-NAME.png of the Japanese run, screenshot-NAME-en.png of the
# English one.
shots=$docs
suffix=
[ "$lang" = ja ] || suffix=-$lang
openbox >/dev/null 2>&1 &
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
# openbox goes on starting after it names itself; the program started at once lost its X
# connection on a fresh server ("The X11 connection broke") nearly every time, after 2 s never.
sleep 2

# Waits for the visible window whose title matches $1 and gives it the focus; prints its id.
window() {
  local wid
  wid=$(timeout 60 xdotool search --sync --onlyvisible --name "$1" | tail -1)
  [ -n "$wid" ] || { echo "no window titled $1" >&2; exit 1; }
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || xdotool windowfocus --sync "$wid"
  sleep 0.5 # painted
  echo "$wid"
}
# Writes docs/screenshot-$1$suffix.png: the window titled $2 as the screen shows it, with the frame
# the window manager puts around it.
shot() {
  local wid left right top bottom x y
  wid=$(window "$2")
  x=$(LC_ALL=C xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(LC_ALL=C xwininfo -id "$wid" | sed -n 's/.*Absolute upper-left Y: *//p')
  eval "$(xdotool getwindowgeometry --shell "$wid" | grep -E '^(WIDTH|HEIGHT)=')"
  read -r left right top bottom < <(xprop -id "$wid" _NET_FRAME_EXTENTS |
    sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p')
  left=${left:-0} right=${right:-0} top=${top:-0} bottom=${bottom:-0}
  import -window root \
    -crop "$((WIDTH + left + right))x$((HEIGHT + top + bottom))+$((x - left))+$((y - top))" \
    +repage "$shots/screenshot-$1$suffix.png"
  echo "docs/screenshot-$1$suffix.png"
}

"$quavio" "$sample" 2>"$log" &
app=$!
shot main '^Quavio$'
xdotool key F10
# "Quavioのバージョン情報" or "About Quavio" (the pattern is matched bytewise)
if [ "$lang" = ja ]; then shot about '^Quavio.+'; else shot about '^About Quavio$'; fi
xdotool key Return # the about box's closing animation
sleep 2
# A run (実行, Run) and its result view (グラフ表示, Show Graph), clicked at the middle of each
# button: the dialog units (x, y, width, height) of template 102 in the run's language at this
# font's base units, 7 x 12 pixels.
click() {
  xdotool mousemove --window "$(window '^Quavio$')" $((($1 + $3 / 2) * 7 / 4)) \
    $((($2 + $4 / 2) * 12 / 8)) click 1
}
if [ "$lang" = ja ]; then
  run_button="260 327 73 32" graph_button="330 262 73 20"
else
  run_button="316 327 73 32" graph_button="372 262 86 20"
fi
# shellcheck disable=SC2086 # the four numbers
click $run_button
sleep 3
# shellcheck disable=SC2086
click $graph_button
shot view 'N = 4096$'
# The manual's pictures of the result view (docs/manual/img/, one set per language): the
# readout over the 120 Hz line, a peak chosen in the list, the context menu, the dB axis.
view=$(window 'N = 4096$')
manual() {
  shot "$1" 'N = 4096$' >/dev/null
  mkdir -p "$docs/manual/img"
  mv "$shots/screenshot-$1$suffix.png" "$docs/manual/img/$lang-$1.png"
  echo "docs/manual/img/$lang-$1.png"
}
# The pointer on the 120 Hz line: the second column of the curve's colour (after 50 Hz) in a
# row of the window through both lines.
grab=$(mktemp --suffix=.png)
import -window "$view" "$grab"
x120=$(convert "$grab" -crop "x1+0+420" +repage txt:- | awk -F'[,:]' '/#005AB4/{print $1}' |
  awk 'NR > 1 && $1 > prev + 1 {print; exit} {prev = $1}')
rm -f "$grab"
xdotool mousemove --window "$view" "$x120" 300
sleep 0.5
manual view-readout
xdotool mousemove --window "$view" 200 250 click 3
sleep 0.7
manual view-menu
xdotool key Escape
sleep 0.3
pw=$(xdotool getwindowgeometry --shell "$view" | sed -n 's/^WIDTH=//p')
xdotool mousemove --window "$view" $((pw - 250)) 160 click 1 # the list's second row: 120 Hz
sleep 0.5
xdotool mousemove --window "$view" $((pw - 250)) 190 click 1 # its third row: 300 Hz
sleep 0.5
manual view-peak
# A second window on the run, with the first one's spectrum drawn over it (重ね描き, the button
# right of 全体表示, and its menu's first entry).
# shellcheck disable=SC2086
click $graph_button
sleep 2
second=$(xdotool search --sync --onlyvisible --name 'N = 4096$' | tail -1)
xdotool windowactivate --sync "$second" >/dev/null 2>&1 || true
xdotool windowmove "$second" 120 120
sleep 0.5
xdotool mousemove --window "$second" 470 46 click 1
sleep 0.7
xdotool mousemove --window "$second" 500 72 click 1
sleep 0.7
manual view-overlay
# The spectrogram page (the last tab: Ctrl+Shift+Tab from the first wraps to it).
xdotool mousemove --window "$second" 400 300 click 1
sleep 0.5
xdotool key --window "$second" ctrl+shift+Tab
sleep 1
xdotool mousemove --window "$second" 400 400
sleep 0.5
manual view-spectrogram
kill "$app"
SCRIPT
# Runs a command on an X server of its own, on a display number the server takes itself
# (-displayfd), so that X servers of other sessions started at the same time never share it.
on_x() {
  local xpid rc=0
  : >"$tmp/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 100); do grep -q . "$tmp/display" && break; sleep 0.1; done
  grep -q . "$tmp/display" || { echo "Xvfb did not start" >&2; kill "$xpid"; return 1; }
  DISPLAY=:$(head -1 "$tmp/display") "$@" || rc=$?
  kill "$xpid"
  wait "$xpid" 2>/dev/null || true
  return $rc
}
mkdir -p docs
# Japanese (the README's and the Japanese manual's), then English for the English manual.
for locale in ${SHOT_LOCALES:-ja_JP.UTF-8 en_US.UTF-8}; do
  # The pictures' language: ja, or en for any other locale (C.UTF-8 where en_US is not made).
  case $locale in ja*) lang=ja ;; *) lang=en ;; esac
  # Each run as if the first: its own runtime folder, settings and copy of the sample (the
  # program killed at the end leaves its files behind).
  rm -rf "$tmp/runtime" "$tmp/config" "${demo:?}"/*
  mkdir -m 700 "$tmp/runtime"
  cp data/sample.txt "$demo/"
  # The sample's settings: column 2 at 1024 Hz, the amplitude column of the spectrum ticked.
  mkdir -p "$tmp/config/VARKO"
  printf '[data]\nHz=1024\ncuthi=512\nretu=2\nDFT_output00=1\nDFT_output01=1\nDFT_output07=1\n' \
    >"$tmp/config/VARKO/quavio.conf"
  (
    unset LC_ALL LC_MESSAGES LANGUAGE
    export LANG=$locale XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
    on_x bash "$tmp/on_x.sh" "$build/app/quavio" docs "$tmp/log.$lang" "$demo/sample.txt" "$lang"
  )
done
cat "$tmp"/log.* >"$tmp/log"
if [ -s "$tmp/log" ]; then
  echo "the program printed:" >&2
  cat "$tmp/log" >&2
  exit 1
fi
