#!/usr/bin/env bash
# Builds the Debian packages (quavio-batch, quavio and their -dbgsym) with the distribution's
# hardening flags, has lintian check them, installs them into a fresh Debian 12 root made with
# debootstrap and uses them there as an ordinary user would: quavio-batch alone (no toolkit)
# on the installed sample, then quavio under Xvfb and its MIME types; then purges both and
# checks that nothing of them is left.
# Run on request, as root (or with sudo): scripts/check-deb.sh [--keep]
# --keep leaves the root in build/deb/root for a look around.
set -euo pipefail
cd "$(dirname "$0")/.."
keep=""
[ "${1:-}" = "--keep" ] && keep=1
scripts/install-deps.sh deb

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
mirror=${QUAVIO_DEBIAN_MIRROR:-http://deb.debian.org/debian}
build=build/deb

echo "== building the packages (dpkg-buildflags, hardening=+all)"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DQUAVIO_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" --parallel 4 >/dev/null
rm -f "$build"/*.deb "$build"/*.ddeb
(cd "$build" && cpack -G DEB >/dev/null)
batch_deb=$(ls "$build"/quavio-batch_*.deb)
full_deb=$(ls "$build"/quavio_*.deb)
ls "$build"/*.deb "$build"/*.ddeb
for deb in "$batch_deb" "$full_deb"; do
  echo "== $(basename "$deb")"
  dpkg-deb --field "$deb" Package Version Depends Recommends
  dpkg-deb --contents "$deb" | awk '{print $1, $6}' | grep -v '/$'
done

echo "== lintian --pedantic --info"
# Every tag printed; an error or a warning fails the check.
lintian --pedantic --info "$batch_deb" "$full_deb" 2>&1 |
  grep -v '^running with root privileges' | tee "$build/lintian.log" | grep -v '^N:' || true
if grep -qE '^[EW]: ' "$build/lintian.log"; then
  echo "lintian reports errors or warnings" >&2
  exit 1
fi
echo "lintian: no error, no warning"

root=$(realpath -m "$build/root")
cleanup() {
  $sudo umount "$root/proc" 2>/dev/null || true
  [ -n "$keep" ] || $sudo rm -rf "$root"
}
trap cleanup EXIT
$sudo rm -rf "$root"
echo "== a fresh Debian 12 root (debootstrap bookworm)"
$sudo debootstrap --variant=minbase bookworm "$root" "$mirror" >"$build/debootstrap.log" 2>&1 ||
  { tail -20 "$build/debootstrap.log"; exit 1; }
$sudo mount -t proc proc "$root/proc"
$sudo cp "$batch_deb" "$full_deb" "$root/tmp/"
in_root() { $sudo chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }
# An ordinary user with a home of their own and no configuration yet.
$sudo chroot "$root" useradd -m -s /bin/sh user
as_user() { $sudo chroot --userspec=user:user "$root" env -i PATH=/usr/bin:/bin HOME=/home/user \
  XDG_RUNTIME_DIR=/tmp/runtime-user LANG=C.UTF-8 sh -c "cd && $1"; }
install_log() { tail -20 "$build/apt.log"; exit 1; }

echo "== apt-get install ./$(basename "$batch_deb") alone"
in_root apt-get update -q >/dev/null
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$batch_deb")" \
  >"$build/apt.log" 2>&1 || install_log
in_root dpkg -s quavio-batch | grep -E '^(Package|Version|Status|Depends):'
qt=$(in_root dpkg-query -W -f '${Package}\n' | grep -E 'qt6|libqt' || true)
[ -z "$qt" ] || { echo "quavio-batch brought Qt: $qt" >&2; exit 1; }
echo "no Qt package installed"

echo "== as a user, in the home folder: the README's command on the installed sample"
as_user 'quavio-batch --column 2 --hz 1024 /usr/share/quavio/sample.txt; echo "exit code $?"'
as_user 'ls; awk "NR==200 || NR==480 || NR==1200 { print \"row \" NR \": \" \$2 \" Hz, amplitude \" \$8 }" sample_FFT.d'
echo "== the same as root, in /root"
in_root sh -c 'cd /root && quavio-batch --quiet --column 2 --hz 1024 /usr/share/quavio/sample.txt; \
  echo "exit code $?"; ls /root'
[ -z "$(in_root ls /usr/share/quavio | grep -vx -e sample.txt -e translations)" ] ||
  { echo "written into /usr/share/quavio" >&2; exit 1; }
as_user 'quavio-batch --version'

echo "== apt-get install ./$(basename "$full_deb") (and for the check: xvfb, xdotool, the MIME tools)"
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$full_deb")" xvfb xauth \
  xdotool xdg-utils desktop-file-utils shared-mime-info libglib2.0-bin >"$build/apt.log" 2>&1 ||
  install_log
in_root dpkg -s quavio | grep -E '^(Package|Version|Status|Depends):'
echo "== installed files"
in_root sh -c 'dpkg -L quavio-batch quavio | while read -r f; do [ -f "$f" ] && echo "$f"; done | sort' |
  tee "$build/installed.txt"

echo "== MIME types, as a user with no configuration"
type_of() { as_user "gio info -a standard::content-type $1 | sed -n 's/.*content-type: //p'"; }
as_user 'for t in text/plain text/x-quavio-table; do \
  echo "xdg-mime query default $t: [$(xdg-mime query default $t)]"; done; gio mime text/plain'
echo "sample_FFT.d: $(type_of sample_FFT.d), sample.txt: $(type_of /usr/share/quavio/sample.txt)"
[ -z "$(as_user 'xdg-mime query default text/plain')" ] ||
  { echo "quavio is the default for text/plain" >&2; exit 1; }
[ "$(as_user 'xdg-mime query default text/x-quavio-table')" = org.example.quavio.desktop ] ||
  { echo "quavio does not open its tables" >&2; exit 1; }
[ "$(type_of sample_FFT.d)" = text/x-quavio-table ] ||
  { echo "the tables have no MIME type of their own" >&2; exit 1; }

echo "== as a user: quavio under Xvfb"
in_root install -d -m 700 -o user -g user /tmp/runtime-user
as_user 'xvfb-run -a sh -c '\''quavio & app=$!; \
  wid=$(timeout 60 xdotool search --sync --onlyvisible --name "^Quavio\$" | head -1); \
  echo "window $wid: $(xdotool getwindowname "$wid"), $(xdotool getwindowgeometry "$wid" | tail -1 | sed "s/^ *//")"; \
  kill $app; wait $app; echo "quavio ended by SIGTERM: exit code $?"'\'
as_user 'ls ~/.config/VARKO/'

echo "== apt-get purge quavio quavio-batch"
in_root apt-get purge -y -q quavio quavio-batch >"$build/apt.log" 2>&1 || install_log
left=$(in_root sh -c 'find / -xdev \( -path /proc -o -path /tmp -o -path /home \) -prune -o \
  -iname "*quavio*" -print')
while read -r f; do
  [ -e "$root$f" ] && left+=$'\n'"$f"
done <"$build/installed.txt"
left=$(echo "$left" | sed '/^$/d')
[ -z "$left" ] || { echo "left after purge: $left" >&2; exit 1; }
echo "nothing of quavio left outside the user's home ($(wc -l <"$build/installed.txt") files removed)"
echo "== check passed"
