#!/usr/bin/env bash
# The fault campaign: the batch program and the settings store under full disks, signals in the
# middle of a table, concurrent writers, outputs that name the input, devices and FIFOs, memory
# and thread limits, files changed while they are read, damaged settings, and an ordinary user's
# limits. Each case prints "sound   <case>" or "UNSOUND <case>: <what happened>"; the script
# ends with a summary and fails when a case is unsound. Runs as root (it mounts small tmpfs
# folders, makes device nodes and switches to an ordinary user):
#   tests/faults/run.sh BUILD_DIR     (a build of the tests, e.g. build/test)
# The moments that matter are injection points (tests/tools/fault_io_preload.c, and the thread
# start injector fail_thread_preload when the build has it), never sleeps, so every run gives
# the same verdicts.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  exec sudo -E "$0" "$build"
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: runs as root (tmpfs mounts, device nodes, an ordinary user through setpriv)" >&2
  exit 2
fi
"$root/scripts/install-deps.sh" test

batch=$build/app/quavio-batch
profile_write=$build/tests/profile_write
io_preload=$(find "$build" -name 'libfault_io_preload.so' -print -quit)
thread_preload=$(find "$build" -name '*fail_thread_preload*.so' -print -quit)
for f in "$batch" "$profile_write" "$io_preload"; do
  if [ ! -e "$f" ]; then
    echo "$0: ${f:-libfault_io_preload.so} is missing: build every target of $build first" >&2
    exit 2
  fi
done

work=$(mktemp -d /var/tmp/quavio-faults.XXXXXX)
cleanup() {
  local m
  # Inner mounts first.
  for m in $(findmnt -rn -o TARGET | grep "^$work/" | sort -r); do
    umount -l "$m" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
# The programs' texts in Japanese (the final status texts below), the C library's own messages
# (strerror) in English: LANGUAGE decides the texts, and glibc ignores it under LC_MESSAGES=C.
export QT_QPA_PLATFORM=offscreen LANGUAGE=ja LC_MESSAGES=C LANG=C.UTF-8
unset LC_ALL
unset LD_PRELOAD QUAVIO_FAULT_INPUT QUAVIO_FAULT_TRUNCATE QUAVIO_FAULT_REWRITE QUAVIO_FAULT_APPEND \
  QUAVIO_FAULT_SIGNAL QUAVIO_FAIL_THREAD

# quiet CMD...: runs CMD without the shell's report of a signal that ended it (the verdict
# reports it).
quiet() {
  "$@" &
  wait $! 2>/dev/null
}

n_sound=0 n_unsound=0 n_skipped=0
unsound_cases=()
why=""
problem() { why+="${why:+; }$*"; }
verdict() {
  if [ -z "$why" ]; then
    printf 'sound   %s\n' "$1"
    n_sound=$((n_sound + 1))
  else
    printf 'UNSOUND %s: %s\n' "$1" "$why"
    n_unsound=$((n_unsound + 1))
    unsound_cases+=("$1")
  fi
  why=""
}
skip() {
  printf 'skip    %s: %s\n' "$1" "$2"
  n_skipped=$((n_skipped + 1))
}

# The final status texts and the exit codes a run may end with under a limit of memory or
# threads: finished, not set up, or one of the memory and writing failures.
finals='正常終了|ファイルが開きません|ファイル異常により計算を停止します|データ読み込み中にエラーが発生したので計算を止めます|データ用のメモリが確保できないので計算を止めます|FFT計算用のメモリが確保できないので計算を止めます|FFTデータ書き込み中にエラーが発生したので計算を止めます|IFFTデータ書き込み中にエラーが発生したので計算を止めます|自己相関関数データ書き込み中にエラーが発生したので計算を止めます|ユーザによりIDFT計算は停止されました|ユーザにより自己相関関数計算は停止されました'
limit_codes=" 0 1 5 6 7 8 9 10 "

# check_limited_end RC ERRFILE: a run under a limit ended cleanly and said how.
check_limited_end() {
  local rc=$1 err=$2
  case $rc in
    124 | 137) problem "no end within the time-out (hung)" ;;
    134) problem "aborted (exit 134)" ;;
    139) problem "crashed (exit 139)" ;;
    *)
      if [[ $limit_codes != *" $rc "* ]]; then
        problem "exit $rc"
      fi
      if ! grep -Eq "$finals|^quavio-batch: " "$err"; then
        problem "no status on standard error"
      fi ;;
  esac
}

# same FILE REF: FILE exists and has REF's bytes.
same() { [ -f "$1" ] && cmp -s "$1" "$2"; }
# line_prefix FILE REF: FILE is REF's first lines, each complete.
line_prefix() {
  local size
  size=$(stat -c %s "$1") || return 1
  [ "$size" -gt 0 ] && [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 0a ] &&
    cmp -s -n "$size" "$1" "$2"
}
# leftovers DIR NAME...: the entries of DIR that are not among NAMEs.
leftovers() {
  local dir=$1
  shift
  local e keep out=""
  for e in $(ls -A "$dir"); do
    keep=0
    for n in "$@"; do [ "$e" = "$n" ] && keep=1; done
    [ $keep = 1 ] || out+="${out:+ }$e"
  done
  printf '%s' "$out"
}
# wait_gone PID SECONDS: true when the process ended within SECONDS (tenths are polled).
wait_gone() {
  local pid=$1 i
  for ((i = 0; i < $2 * 20; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}
# term_within PID SECONDS: sends SIGTERM; true with rc set when the run ended within SECONDS,
# otherwise the problem is noted and the run killed.
term_within() {
  kill -TERM "$1" 2>/dev/null
  if wait_gone "$1" "$2"; then
    wait "$1"
    rc=$?
    return 0
  fi
  problem "still running $2 s after SIGTERM"
  kill -KILL "$1"
  wait "$1" 2>/dev/null
  return 1
}
# wait_for_text FILE TEXT PID: until FILE holds TEXT (or the process has ended, or 20 s).
wait_for_text() {
  local i
  for ((i = 0; i < 400; i++)); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    kill -0 "$3" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
fresh() { rm -rf "$work/$1" && mkdir -p "$work/$1" && printf '%s' "$work/$1"; }

# Inputs: three columns of tones with fixed formulas; lines as the cases need them.
make_input() { # LINES VARIANT FILE
  awk -v n="$1" -v v="$2" 'BEGIN { for (i = 0; i < n; i++)
    printf "%d %.6f %.6f\n", i, sin(i * (0.37 + v / 100)) + 0.5 * cos(i * 1.1) + v, cos(i * 0.05) }' >"$3"
}
in16=$work/in16.txt in18=$work/in18.txt in20=$work/in20.txt
make_input 65536 0 "$in16"
make_input 262144 0 "$in18"
# 1000 lines short of 2^18: the transform takes 2^17 samples, and 2^18 once lines are appended.
in18m=$work/in18m.txt
make_input 261144 0 "$in18m"
make_input 1048576 0 "$in20"
for v in 1 2 3 4; do make_input 65536 "$v" "$work/in16_$v.txt"; done

opts=(--column 2 --hz 1000 --cut-low 0 --cut-high 200)
T=(timeout -k 2 10)
# args: the options that write one table alone, at PATH.
table_opts() { # fft|ifft|ziko PATH
  case $1 in
    fft) args=(--fft-out "$2") ;;
    ifft) args=(--ifft --fft-out "" --ifft-out "$2") ;;
    ziko) args=(--ziko --fft-out "" --ziko-out "$2") ;;
  esac
}
# Reference tables of each input, from an ordinary run.
refs=$work/refs
mkdir -p "$refs"
ref_run() { # NAME INPUT: refs/NAME_{FFT,IFFT,FZIKO}.d
  "$batch" "${opts[@]}" --ifft --ziko --fft-out "$refs/$1_FFT.d" --ifft-out "$refs/$1_IFFT.d" \
    --ziko-out "$refs/$1_FZIKO.d" "$2" 2>/dev/null || { echo "$0: the reference run of $2 failed" >&2; exit 2; }
}
ref_run in16 "$in16"
ref_run in18 "$in18"
ref_run in18m "$in18m"
for v in 1 2 3 4; do ref_run "in16_$v" "$work/in16_$v.txt"; done
# And of runs that write one table alone (the autocorrelation then has no band cut before it),
# of 2^18 lines: several buffers each, so that the 2nd write is never a table's last.
for table in fft ifft ziko; do
  table_opts $table "$refs/single_$table.d"
  "$batch" "${opts[@]}" "${args[@]}" "$in18" 2>/dev/null || { echo "$0: the reference run of the $table table failed" >&2; exit 2; }
done


echo "== disk full, per output"
for out in fft ifft ziko plot; do
  d=$(fresh "full_$out")
  mkdir "$d/disk"
  if [ $out = plot ]; then
    mount -t tmpfs -o size=8k tmpfs "$d/disk" || { skip "disk full: $out" "cannot mount a tmpfs"; continue; }
    name=p.png
    printf 'old picture\n' >"$d/disk/$name"
    args=(--fft-out "" --plot "$d/disk/$name")
  else
    mount -t tmpfs -o size=64k tmpfs "$d/disk" || { skip "disk full: $out" "cannot mount a tmpfs"; continue; }
    name=t.d
    printf 'old table\n' >"$d/disk/$name"
    table_opts $out "$d/disk/$name"
  fi
  cp "$d/disk/$name" "$d/old"
  "${T[@]}" "$batch" "${opts[@]}" "${args[@]}" "$in16" >/dev/null 2>"$d/err"
  rc=$?
  [ $rc -ne 0 ] || problem "exit 0"
  grep -q "$d/disk/$name" "$d/err" || problem "no message names $d/disk/$name"
  same "$d/disk/$name" "$d/old" || problem "the old file was not left intact"
  left=$(leftovers "$d/disk" "$name")
  [ -z "$left" ] || problem "left behind: $left"
  verdict "disk full: the $out output on a full tmpfs"
  umount "$d/disk"
done

echo "== kill -9 and SIGTERM in the middle of a table"
for table in fft ifft ziko; do
  for sig in KILL TERM; do
    d=$(fresh "signal_${table}_$sig")
    printf 'old table\n' >"$d/t.d"
    cp "$d/t.d" "$d/old"
    ref=$refs/single_$table.d
    table_opts $table "$d/t.d"
    LD_PRELOAD=$io_preload QUAVIO_FAULT_SIGNAL=2:$sig:t.d \
      quiet "${T[@]}" "$batch" "${opts[@]}" "${args[@]}" "$in18" >/dev/null 2>"$d/err"
    rc=$?
    grep -q '^fault_io: signal' "$d/err" || problem "the injection point did not fire"
    if [ $sig = KILL ]; then
      [ $rc -eq 137 ] || problem "exit $rc, not killed"
      same "$d/t.d" "$d/old" || same "$d/t.d" "$ref" ||
        problem "the table is neither the old one nor complete ($(stat -c %s "$d/t.d" 2>/dev/null || echo no) bytes)"
    else
      stop=11
      [ $table = ziko ] && stop=12
      [ $rc -eq $stop ] || problem "exit $rc, not the stop code $stop"
      same "$d/t.d" "$d/old" || line_prefix "$d/t.d" "$ref" ||
        problem "the table is neither the old one nor whole rows of the new one"
      left=$(leftovers "$d" t.d old err)
      [ -z "$left" ] || problem "left behind: $left"
    fi
    verdict "SIG$sig at the 2nd write of the $table table"
  done
done

echo "== concurrent writers of the same tables"
for runs in 2 4; do
  d=$(fresh "concurrent_$runs")
  for round in 1 2 3; do
    pids=()
    for ((k = 1; k <= runs; k++)); do
      "${T[@]}" "$batch" "${opts[@]}" --ifft --ziko --fft-out "$d/t_FFT.d" --ifft-out "$d/t_IFFT.d" \
        --ziko-out "$d/t_FZIKO.d" "$work/in16_$k.txt" >/dev/null 2>"$d/err_$k" &
      pids+=($!)
    done
    for ((k = 1; k <= runs; k++)); do
      wait "${pids[k - 1]}" || problem "round $round: run $k exit $?"
    done
    for t in FFT IFFT FZIKO; do
      from=""
      for ((k = 1; k <= runs; k++)); do
        same "$d/t_$t.d" "$refs/in16_${k}_$t.d" && from=$k
      done
      [ -n "$from" ] || problem "round $round: t_$t.d is not one run's complete table"
    done
    left=$(leftovers "$d" t_FFT.d t_IFFT.d t_FZIKO.d $(cd "$d" && ls err_*))
    [ -z "$left" ] || problem "round $round: left behind: $left"
  done
  verdict "$runs runs writing the same three tables at once (3 rounds)"
done

echo "== outputs that name the input"
clash_case() { # WHAT SETUP ARGS... (run in the case folder; the input is in.txt)
  local what=$1 setup=$2
  shift 2
  local d
  d=$(fresh clash)
  cp "$in16" "$d/in.txt"
  (cd "$d" && eval "$setup")
  local sum
  sum=$(md5sum <"$d/in.txt")
  (cd "$d" && eval "${T[*]} \"$batch\" ${opts[*]} $*") >/dev/null 2>"$d/err"
  local rc=$?
  [ $rc -eq 2 ] || problem "exit $rc, not refused with 2"
  if [ ! -f "$d/in.txt" ] || [ -L "$d/in.txt" ]; then
    problem "in.txt is no longer a regular file"
  elif [ "$(md5sum <"$d/in.txt")" != "$sum" ]; then
    problem "in.txt was changed"
  fi
  verdict "output = input: $what"
}
clash_case "the same path" : --fft-out in.txt in.txt
clash_case "another spelling of the path" : --fft-out ./in.txt "\$PWD/in.txt"
clash_case "a symbolic link" "ln -s in.txt link.d" --fft-out link.d in.txt
clash_case "a hard link" "ln in.txt hard.d" --fft-out hard.d in.txt
clash_case "the inverse table" : --ifft --ifft-out in.txt in.txt
clash_case "the autocorrelation table" : --ziko --ziko-out in.txt in.txt
clash_case "/proc/self/fd/N as the table" : --fft-out /proc/self/fd/3 in.txt "3<in.txt"
clash_case "/dev/fd/N as the table" : --fft-out /dev/fd/3 in.txt "3<in.txt"
clash_case "/proc/self/fd/N as the input" : --fft-out in.txt /proc/self/fd/3 "3<in.txt"
clash_case "/dev/fd/N as the input" : --fft-out in.txt /dev/fd/3 "3<in.txt"
clash_case "/dev/stdin as the table, standard input the input file" : --fft-out /dev/stdin in.txt "<in.txt"
clash_case "- < in.txt with --fft-out in.txt" : --fft-out in.txt - "<in.txt"
clash_case "--plot through a symbolic link to the input" "ln -s in.txt p.svg" --fft-out "''" --plot p.svg in.txt
# A table and the picture at one path: the picture would replace the table.
d=$(fresh clash_plot)
printf 'old picture\n' >"$d/t.svg"
cp "$d/t.svg" "$d/old"
(cd "$d" && "${T[@]}" "$batch" "${opts[@]}" --fft-out t.svg --plot t.svg "$in16") >/dev/null 2>"$d/err"
rc=$?
[ $rc -eq 2 ] || problem "exit $rc, not refused with 2"
same "$d/t.svg" "$d/old" || problem "t.svg was replaced"
verdict "output = output: --fft-out t.svg --plot t.svg"

echo "== symbolic links to devices"
# /dev/null itself is only written inside a mount namespace of its own, on a private /dev, so
# that a program that replaces the node cannot harm the machine's /dev/null.
dev_case() { # WHAT NODE LINK OUTPUT-ARGS...: the outputs go through LINK to NODE
  local what=$1 node=$2 link=$3
  shift 3
  local d rc
  d=$(fresh devlink)
  if [ "$node" = /dev/null ]; then
    cat >"$d/ns.sh" <<EOF
set -u
mount -t tmpfs -o size=64k,mode=755 tmpfs /dev || exit 90
mknod -m 666 /dev/null c 1 3; mknod -m 666 /dev/zero c 1 5
mknod -m 666 /dev/random c 1 8; mknod -m 666 /dev/urandom c 1 9
ln -s /proc/self/fd /dev/fd; ln -s /proc/self/fd/0 /dev/stdin
ln -s /proc/self/fd/1 /dev/stdout; ln -s /proc/self/fd/2 /dev/stderr
cd "$d" && ln -s /dev/null $link
${T[*]} "$batch" ${opts[*]} $* "$in16" >/dev/null 2>"$d/err"
rc=\$?
[ -c /dev/null ] || echo "/dev/null is no longer a device" >"$d/bad"
[ -L $link ] || echo "the link was replaced" >>"$d/bad"
exit \$rc
EOF
    unshare --mount --propagation private bash "$d/ns.sh"
    rc=$?
    if [ $rc -eq 90 ]; then
      skip "$what" "no private /dev in a mount namespace"
      return
    fi
  else
    mknod -m 666 "$d/node" c 1 3
    ln -s node "$d/$link"
    (cd "$d" && eval "${T[*]} \"$batch\" ${opts[*]} $* \"$in16\"") >/dev/null 2>"$d/err"
    rc=$?
    [ -c "$d/node" ] || echo "the node is no longer a device" >"$d/bad"
    [ -L "$d/$link" ] || echo "the link was replaced" >>"$d/bad"
  fi
  [ $rc -eq 0 ] || problem "exit $rc"
  [ ! -f "$d/bad" ] || problem "$(paste -sd ';' "$d/bad")"
  verdict "$what"
}
# The picture's format comes from the extension: its link is named .png.
dev_case "a table through a link to /dev/null" /dev/null link --fft-out link
dev_case "--plot through a link to /dev/null" /dev/null link.png --fft-out "''" --plot link.png
dev_case "a table through a link to a device node" node link --fft-out link
dev_case "--plot through a link to a device node" node link.png --fft-out "''" --plot link.png

echo "== memory and thread limits"
# Started at once (a hung run costs only its time-out), judged in order.
d=$(fresh limits)
declare -A lim_pid
for mb in 30 40 50 70 100 200 400 600 700; do
  # In a subshell of its own, whose exit code tells how the run ended (and whose shell's report
  # of a signal goes to the run's error file, not here).
  (ulimit -v $((mb * 1024)) && "${T[@]}" "$batch" "${opts[@]}" --threads 8 --ifft --ziko \
    --fft-out "$d/m$mb.F" --ifft-out "$d/m$mb.I" --ziko-out "$d/m$mb.Z" "$in20"; exit $?) \
    >/dev/null 2>"$d/m$mb.err" &
  lim_pid[m$mb]=$!
done
thread_levels=(1 2 3 4 5 8 12 2:1 3:2 6:1)
if [ -n "$thread_preload" ]; then
  for k in "${thread_levels[@]}"; do
    (LD_PRELOAD=$thread_preload QUAVIO_FAIL_THREAD=$k "${T[@]}" "$batch" "${opts[@]}" \
      --threads 8 --ifft --ziko --fft-out "$d/t$k.F" --ifft-out "$d/t$k.I" --ziko-out "$d/t$k.Z" \
      "$in18"; exit $?) >/dev/null 2>"$d/t$k.err" &
    lim_pid[t$k]=$!
  done
fi
for mb in 30 40 50 70 100 200 400 600 700; do
  wait "${lim_pid[m$mb]}" 2>/dev/null
  check_limited_end $? "$d/m$mb.err"
  verdict "ulimit -v $mb MB, --threads 8, 2^20 lines"
done
if [ -n "$thread_preload" ]; then
  for k in "${thread_levels[@]}"; do
    wait "${lim_pid[t$k]}" 2>/dev/null
    check_limited_end $? "$d/t$k.err"
    verdict "thread start failing (QUAVIO_FAIL_THREAD=$k), --threads 8"
  done
  # A stop still stops when threads could not start.
  e=$(fresh thread_stop)
  LD_PRELOAD="$thread_preload $io_preload" QUAVIO_FAIL_THREAD=3 QUAVIO_FAULT_SIGNAL=2:TERM:t.d \
    quiet "${T[@]}" "$batch" "${opts[@]}" --threads 8 --fft-out "$e/t.d" "$in18" >/dev/null 2>"$e/err"
  rc=$?
  case $rc in
    124 | 137) problem "no end within the time-out (hung)" ;;
    134) problem "aborted (exit 134)" ;;
    139) problem "crashed (exit 139)" ;;
    *)
      grep -q '^fault_io: signal' "$e/err" || problem "the injection point did not fire"
      [ $rc -eq 11 ] || problem "exit $rc, not the stop code 11" ;;
  esac
  verdict "SIGTERM while threads failed to start (QUAVIO_FAIL_THREAD=3)"
else
  skip "thread start failures" "no fail_thread_preload in $build"
fi

echo "== FIFOs"
# Under the auto rules a stream is read from a copy of it: the same table either way.
for rules in strict auto; do
  d=$(fresh "fifo_in_$rules")
  mkfifo "$d/f"
  cat "$in16" >"$d/f" &
  feeder=$!
  "${T[@]}" "$batch" "${opts[@]}" --input $rules --fft-out "$d/t.d" "$d/f" >/dev/null 2>"$d/err"
  rc=$?
  kill "$feeder" 2>/dev/null
  wait "$feeder" 2>/dev/null
  [ $rc -eq 0 ] || problem "exit $rc ($(tail -n 1 "$d/err"))"
  same "$d/t.d" "$refs/in16_FFT.d" || problem "not the regular file's table"
  verdict "a named FIFO as INPUT$([ $rules = strict ] || echo ", --input auto")"
done

d=$(fresh stdin_pipe)
cat "$in16" | "${T[@]}" "$batch" "${opts[@]}" --fft-out "$d/t.d" /dev/stdin >/dev/null 2>"$d/err"
rc=$?
[ $rc -eq 0 ] || problem "exit $rc ($(tail -n 1 "$d/err"))"
same "$d/t.d" "$refs/in16_FFT.d" || problem "not the regular file's table"
verdict "/dev/stdin on a pipe as INPUT"

d=$(fresh fifo_out)
mkfifo "$d/o.d"
"$batch" "${opts[@]}" --fft-out "$d/o.d" "$in16" >/dev/null 2>"$d/err" &
pid=$!
if wait_for_text "$d/err" 'FFT出力中' $pid; then
  if term_within $pid 2; then
    [ $rc -eq 11 ] || problem "exit $rc, not the stop code 11"
  fi
else
  wait $pid
  problem "ended before the table with exit $?"
fi
[ -p "$d/o.d" ] || problem "the FIFO was replaced"
verdict "an output FIFO without a reader, then SIGTERM"

# A reader that never reads: once the pipe (64 KiB) is full the table waits for room, and
# SIGTERM must end that wait. The run has written 64 KiB once its first write came back.
wait_for_written() { # PID BYTES: until the process has written BYTES (or ended, or 10 s)
  local i w
  for ((i = 0; i < 200; i++)); do
    w=$(awk '/^wchar/ { print $2 }' /proc/"$1"/io 2>/dev/null || echo 0)
    [ "${w:-0}" -ge "$2" ] && return 0
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
for out in fifo stdout; do
  d=$(fresh pipe_idle_$out)
  if [ $out = fifo ]; then
    mkfifo "$d/o.d"
    sleep 60 <"$d/o.d" &
    idle=$!
    "$batch" "${opts[@]}" --fft-out "$d/o.d" "$in20" >/dev/null 2>"$d/err" &
    pid=$!
  else
    mkfifo "$d/p"
    sleep 60 <"$d/p" &
    idle=$!
    "$batch" "${opts[@]}" --fft-out - "$in20" >"$d/p" 2>"$d/err" &
    pid=$!
  fi
  wait_for_written $pid 65536 || problem "the pipe was not filled"
  if term_within $pid 2; then
    [ $rc -eq 11 ] || problem "exit $rc, not the stop code 11"
  fi
  kill "$idle" 2>/dev/null
  wait "$idle" 2>/dev/null
  [ $out = stdout ] || [ -p "$d/o.d" ] || problem "the FIFO was replaced"
  [ $out = fifo ] && what="a FIFO" || what="standard output on a FIFO"
  verdict "a table to $what whose reader never reads, then SIGTERM"
done

d=$(fresh plot_fifo)
mkfifo "$d/p.svg"
"$batch" "${opts[@]}" --fft-out "" --plot "$d/p.svg" "$in16" >/dev/null 2>"$d/err" &
pid=$!
if wait_for_text "$d/err" '正常終了' $pid; then
  if term_within $pid 2; then
    [ $rc -ne 0 ] || problem "exit 0"
    grep -q "p.svg: stopped" "$d/err" || problem "no message ($(tail -n 1 "$d/err"))"
  fi
else
  wait $pid
  problem "ended before the picture with exit $?"
fi
[ -p "$d/p.svg" ] || problem "the FIFO was replaced"
verdict "--plot to a FIFO without a reader, then SIGTERM"

d=$(fresh stdin_zero)
mkdir "$d/tmp"
if mount -t tmpfs -o size=1g tmpfs "$d/tmp"; then
  TMPDIR=$d/tmp "$batch" "${opts[@]}" --fft-out "$d/t.d" - </dev/zero >/dev/null 2>"$d/err" &
  pid=$!
  # Once 64 MiB have been read from standard input.
  for ((i = 0; i < 400; i++)); do
    read_bytes=$(awk '/^rchar/ { print $2 }' /proc/$pid/io 2>/dev/null || echo 0)
    [ "${read_bytes:-0}" -ge $((64 << 20)) ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.05
  done
  if term_within $pid 2; then
    [ $rc -ne 0 ] || problem "exit 0"
  fi
  grep -q 'No space left' "$d/err" && problem "went on copying until \$TMPDIR was full"
  left=$(ls -A "$d/tmp")
  [ -z "$left" ] || problem "left in \$TMPDIR: $left"
  verdict "- < /dev/zero, then SIGTERM"
  umount "$d/tmp"
else
  skip "- < /dev/zero, then SIGTERM" "cannot mount a tmpfs"
fi

echo "== a file changed while it is read"
change_case() { # WHAT THREADS ENV-SETTING EXPECT(error|same)
  local what=$1 threads=$2 setting=$3 expect=$4 d rc input=in18
  # The appended lines would change the table of in18m.
  [ "$expect" = same ] && input=in18m
  d=$(fresh change)
  cp "$work/$input.txt" "$d/in.txt"
  env LD_PRELOAD="$io_preload" QUAVIO_FAULT_INPUT="$d/in.txt" "$setting" \
    "${T[@]}" "$batch" "${opts[@]}" --threads "$threads" --fft-out "$d/t.d" "$d/in.txt" \
    >/dev/null 2>"$d/err"
  rc=$?
  grep -q '^fault_io: input' "$d/err" || problem "the injection point did not fire"
  if [ "$expect" = error ]; then
    [ $rc -eq 4 ] || [ $rc -eq 5 ] || problem "exit $rc, not 4 or 5"
    [ ! -e "$d/t.d" ] || problem "a table was written ($(wc -l <"$d/t.d") lines)"
  else
    [ $rc -eq 0 ] || problem "exit $rc"
    same "$d/t.d" "$refs/${input}_FFT.d" || problem "not the table of the file before the append"
  fi
  verdict "$what, --threads $threads"
}
# Reads are counted from the open on: on one thread the 3rd is early in the first pass and the
# 20th late in it; on four, the first 15 or so look for the pieces' cuts (4 KiB each) and the
# 20th and 24th read the pieces' data.
half=$(($(stat -c %s "$in18") / 2))
change_case "truncated to half at the 3rd read" 1 QUAVIO_FAULT_TRUNCATE=3:$half error
change_case "rewritten with other numbers at the 3rd read" 1 QUAVIO_FAULT_REWRITE=3 error
change_case "appended to at the 3rd read" 1 QUAVIO_FAULT_APPEND=3 same
for th in 1 4; do
  change_case "truncated to half at the 20th read" $th QUAVIO_FAULT_TRUNCATE=20:$half error
  change_case "truncated mid-line at the 24th read" $th QUAVIO_FAULT_TRUNCATE=24:$((half + 7)) error
  change_case "rewritten with other numbers at the 20th read" $th QUAVIO_FAULT_REWRITE=20 error
  change_case "appended to at the 20th read" $th QUAVIO_FAULT_APPEND=20 same
done

echo "== settings"
settings_folder() { # NAME: d, the case folder, and conf, its settings file
  d=$(fresh "$1")
  conf=$d/cfg/VARKO/quavio.conf
  mkdir -p "$d/cfg/VARKO"
}
settings_folder settings
printf '[Settings]\nHz=1\x01 first damage\n' >"$conf"
cp "$conf" "$d/damage1"
XDG_CONFIG_HOME=$d/cfg "$profile_write" VARKO quavio Settings Hz 2 || problem "first write failed"
printf '[Settings]\nHz=3\x02 second damage\n' >"$conf"
cp "$conf" "$d/damage2"
XDG_CONFIG_HOME=$d/cfg "$profile_write" VARKO quavio Settings Hz 4 || problem "second write failed"
for k in 1 2; do
  kept=""
  for f in "$conf".bad*; do same "$f" "$d/damage$k" && kept=$f; done
  [ -n "$kept" ] || problem "damaged file $k was not kept (kept: $(cd "$d/cfg/VARKO" && ls -A | paste -sd ' '))"
done
verdict "two damaged settings files in a row"

settings_folder settings_ro
printf '[Settings]\nHz=5\n' >"$conf"
chmod 444 "$conf"
cp -p "$conf" "$d/old"
XDG_CONFIG_HOME=$d/cfg "$profile_write" VARKO quavio Settings Hz 7
same "$conf" "$d/old" || problem "the file was rewritten"
[ "$(stat -c %a "$conf")" = 444 ] || problem "its mode became $(stat -c %a "$conf")"
verdict "a read-only settings file, written by root"

for kind in device fifo; do
  settings_folder settings_$kind
  if [ $kind = device ]; then mknod -m 666 "$d/node" c 1 3; else mkfifo "$d/node"; fi
  ln -s "$d/node" "$conf"
  XDG_CONFIG_HOME=$d/cfg "${T[@]}" "$profile_write" VARKO quavio Settings Hz 7 </dev/null
  rc=$?
  [ $rc -ne 124 ] && [ $rc -ne 137 ] || problem "no end within the time-out"
  if [ $kind = device ]; then [ -c "$d/node" ] || problem "the node was replaced"; fi
  if [ $kind = fifo ]; then [ -p "$d/node" ] || problem "the FIFO was replaced"; fi
  [ -L "$d/cfg/VARKO/quavio.conf" ] || problem "the link was replaced"
  verdict "the settings file a link to a $kind"
done

echo "== an ordinary user"
user=quavio-faults
if ! id -u "$user" >/dev/null 2>&1; then
  useradd --system --no-create-home --shell /usr/sbin/nologin "$user" 2>/dev/null
fi
if uid=$(id -u "$user" 2>/dev/null) && gid=$(id -g "$user" 2>/dev/null); then
  as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups)
  # The user may not reach the build folder: the program runs from a copy beside the inputs,
  # with its catalog where an installed program finds it.
  mkdir -p "$work/bin" "$work/share/locale/ja/LC_MESSAGES"
  cp "$batch" "$work/bin/"
  cp "$build/share/locale/ja/LC_MESSAGES/quavio.mo" "$work/share/locale/ja/LC_MESSAGES/"
  chmod -R a+rX "$work/share"
  batch=$work/bin/quavio-batch
  d=$(fresh user_ro_folder)
  chmod 755 "$d"
  mkdir "$d/ro"
  chown "$uid:$gid" "$d/ro"
  chmod 555 "$d/ro"
  "${T[@]}" "${as_user[@]}" "$batch" "${opts[@]}" --fft-out "$d/ro/t.d" "$in16" >/dev/null 2>"$d/err"
  rc=$?
  [ $rc -eq 8 ] || problem "exit $rc, not 8"
  grep -q "$d/ro/t.d" "$d/err" || problem "no message names the table"
  left=$(ls -A "$d/ro")
  [ -z "$left" ] || problem "left behind: $left"
  verdict "ordinary user: a read-only output folder"

  d=$(fresh user_ro_table)
  chown "$uid:$gid" "$d"
  printf 'old table\n' >"$d/t.d"
  chown "$uid:$gid" "$d/t.d"
  chmod 444 "$d/t.d"
  cp "$d/t.d" "$work/user_ro_table.old"
  "${T[@]}" "${as_user[@]}" "$batch" "${opts[@]}" --fft-out "$d/t.d" "$in16" >/dev/null 2>"$d/err"
  rc=$?
  [ $rc -eq 8 ] || problem "exit $rc, not 8"
  grep -q "$d/t.d" "$d/err" || problem "no message names the table"
  same "$d/t.d" "$work/user_ro_table.old" || problem "the table was replaced"
  [ "$(stat -c %a "$d/t.d")" = 444 ] || problem "its mode became $(stat -c %a "$d/t.d")"
  left=$(leftovers "$d" t.d err)
  [ -z "$left" ] || problem "left behind: $left"
  verdict "ordinary user: a read-only table file"

  for n in 2 4; do
    d=$(fresh user_nproc)
    chown "$uid:$gid" "$d"
    quiet "${T[@]}" "${as_user[@]}" prlimit --nproc=$n -- "$batch" "${opts[@]}" --threads 8 --ifft --ziko \
      --fft-out "$d/t.F" --ifft-out "$d/t.I" --ziko-out "$d/t.Z" "$in18" >/dev/null 2>"$d/err"
    check_limited_end $? "$d/err"
    verdict "ordinary user: prlimit --nproc=$n with --threads 8"
  done
else
  skip "ordinary user cases" "no user $user and useradd failed"
fi

echo "== small endings"
d=$(fresh small)
mkdir "$d/folder"
"${T[@]}" "$batch" "${opts[@]}" --fft-out "$d/t.d" "$d/folder" >/dev/null 2>"$d/err"
rc=$?
[ $rc -ne 0 ] || problem "exit 0"
grep -q 'Success' "$d/err" && problem "the reason given is \"Success\""
verdict "a folder as INPUT"
for opt in --help --version; do
  "${T[@]}" "$batch" $opt >/dev/full 2>/dev/null
  rc=$?
  [ $rc -ne 0 ] || problem "exit 0"
  verdict "$opt to a full standard output"
done
"${T[@]}" "$batch" "${opts[@]}" --fft-out - "$in16" >&- 2>"$d/err"
rc=$?
[ $rc -ne 0 ] || problem "exit 0"
grep -q 'No such file or directory' "$d/err" && problem "the reason given is \"No such file or directory\""
verdict "--fft-out - with standard output closed"

echo
echo "$n_sound sound, $n_unsound unsound, $n_skipped skipped"
if [ "$n_unsound" -gt 0 ]; then
  printf 'unsound: %s\n' "${unsound_cases[@]}"
  exit 1
fi
exit 0
