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
  # an independent reader of the picture files the tests write
  imagemagick
  # a real X server for the tests that look at shaped windows on the screen
  xvfb xauth
)
for option in "$@"; do
  case "$option" in
    --bench)
      # the side-by-side benchmark script also runs the numpy peer and times whole commands
      packages+=(python3 python3-numpy hyperfine time) ;;
    --fuzz)
      # the fuzz targets: clang with its libFuzzer and sanitizer runtimes
      packages+=(clang libclang-rt-14-dev) ;;
    *)
      echo "unknown option: $option (--bench, --fuzz)" >&2
      exit 2 ;;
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
