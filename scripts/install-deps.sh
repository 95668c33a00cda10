#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Quavio need.
# Options: --bench, --cross (see below). Idempotent: when every package is already installed it
# only checks and returns.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  # the platform layer and the dialogs
  qt6-base-dev libgl-dev fonts-ipafont-gothic xdg-utils
  # an independent reader of the picture files the tests write
  imagemagick
  # a real X server for the tests that look at shaped windows on the screen
  xvfb xauth
)
for option in "$@"; do
  case "$option" in
    # the side-by-side benchmark script also runs the numpy peer and times whole commands
    --bench) packages+=(python3 python3-numpy hyperfine time) ;;
    # the aarch64 cross-build and its tests under qemu-user (scripts/cross-aarch64.sh)
    --cross) packages+=(g++-aarch64-linux-gnu qemu-user) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
