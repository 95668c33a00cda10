#!/usr/bin/env bash
# Builds the Debian package, installs it into a fresh Debian 12 root made with debootstrap, and
# starts the installed programs there: quavio-batch on the installed sample, quavio under Xvfb.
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

echo "== building the package"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DQUAVIO_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" --parallel 6 >/dev/null
rm -f "$build"/quavio_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quavio_*.deb)
echo "$deb"
dpkg-deb --field "$deb"
echo "== contents"
dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '/$'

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
$sudo cp "$deb" "$root/tmp/"
in_root() { $sudo chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  XDG_RUNTIME_DIR=/tmp/runtime DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }

echo "== apt-get install ./$(basename "$deb") (and xvfb, xdotool for the check)"
in_root apt-get update -q >/dev/null
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" xvfb xauth xdotool \
  >"$build/apt.log" 2>&1 || { tail -20 "$build/apt.log"; exit 1; }
in_root dpkg -s quavio | grep -E '^(Package|Version|Status|Depends):'
echo "== installed files"
in_root sh -c 'dpkg -L quavio | while read -r f; do [ -f "$f" ] && echo "$f"; done | sort'

echo "== quavio-batch on the installed sample"
in_root sh -c 'cd /tmp && quavio-batch --column 2 --hz 1024 --ifft --ziko \
  --fft-out s_FFT.d --ifft-out s_IFFT.d --ziko-out s_FZIKO.d /usr/share/quavio/sample.txt; \
  echo "exit code $?"; wc -l s_FFT.d s_IFFT.d s_FZIKO.d; \
  awk "NR==200 || NR==480 || NR==1200 { print \"row \" NR \": \" \$2 \" Hz, amplitude \" \$8 }" s_FFT.d'

echo "== quavio under Xvfb"
in_root install -d -m 700 /tmp/runtime
in_root xvfb-run -a sh -c 'quavio & app=$!; \
  wid=$(timeout 60 xdotool search --sync --onlyvisible --name "^Quavio\$" | head -1); \
  echo "window $wid: $(xdotool getwindowname "$wid"), $(xdotool getwindowgeometry "$wid" | tail -1 | sed "s/^ *//")"; \
  ls ~/.config/VARKO/; kill $app; wait $app; echo "quavio ended by SIGTERM: exit code $?"'
echo "== check passed"
