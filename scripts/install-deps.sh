#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Quavio need.
# Idempotent: when every package is already installed it only checks and returns.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  # the platform layer and the dialogs
  qt6-base-dev libgl-dev fonts-ipafont-gothic xdg-utils
  # the result view's vector picture export (and the tests' reader of it)
  qt6-svg-dev
  # an independent reader of the picture files the tests write
  imagemagick libxml2-utils
  # a real X server for the tests that look at shaped windows on the screen
  xvfb xauth
)
if [ "${1:-}" = "--bench" ]; then
  # the side-by-side benchmark script also runs the numpy peer and times whole commands
  packages+=(python3 python3-numpy hyperfine time)
  # the plotting libraries the result view's benchmark measures against its own drawing
  packages+=(qt6-charts-dev libqt6opengl6-dev libqcustomplot-dev)
fi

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
