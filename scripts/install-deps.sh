#!/usr/bin/env bash
# Installs the Debian packages that Quavio needs, by profile:
#   scripts/install-deps.sh [run]   building and running the programs (./run.sh)
#   scripts/install-deps.sh test    the above and what the tests need (./test.sh)
#   scripts/install-deps.sh bench   the above "run" and what the benchmarks need (bench/run.sh)
#   scripts/install-deps.sh deb     the above "run" and what making and checking the .deb needs
#   scripts/install-deps.sh fuzz    the above "run" and clang's libFuzzer (fuzz/run.sh)
#   scripts/install-deps.sh cross   the above "run" and the aarch64 cross-build under qemu-user
# Idempotent: when every package is already installed it only checks and returns.
set -euo pipefail

profile=${1:-run}
profile=${profile#--}
locales=() # made with localedef (UTF-8) where missing
packages=(
  # build
  g++ cmake ninja-build pkg-config
  # msgfmt: the message catalogs of the texts without Qt (po/*.po)
  gettext
  # the platform layer, the dialogs and the icon files
  qt6-base-dev qt6-svg-dev libgl-dev fonts-ipafont-gothic xdg-utils
  # Qt's own texts (file dialogs, the edits' context menu) in the user's language
  qt6-translations-l10n
  # lrelease: the dialogs' and the result view's catalogs (po/quavio_*.ts) built into .qm
  qt6-l10n-tools
)
case "$profile" in
  run) ;;
  test)
    packages+=(
      googletest libgtest-dev libgmock-dev
      # the reference numbers of the averaged spectrum (tests/core/data/welch_reference.py)
      python3-numpy python3-scipy
      # independent readers of the picture files the tests write (PNG, SVG)
      imagemagick libxml2-utils
      # a real X server for the tests that look at shaped windows on the screen
      xvfb xauth
      # validators of the installed desktop entry and AppStream file
      desktop-file-utils appstream
      # keys pressed in the installed dialog on the X server
      xdotool
      # a window manager on that X server: the window frames and buttons a desktop gives
      openbox
      # xprop and xwininfo: what that window manager was asked for, where a window lies
      x11-utils
      # the fault campaign: tmpfs mounts, setpriv, prlimit, unshare; an ordinary user (useradd)
      util-linux mount passwd
      # localedef: the Japanese and English locales the screenshots are taken under
      locales
    )
    locales=(ja_JP en_US) ;;
  bench)
    # the side-by-side benchmark script also runs the numpy peer and times whole commands
    packages+=(libbenchmark-dev libfftw3-dev libfast-float-dev python3 python3-numpy hyperfine time
      # the plotting libraries the result view's benchmark measures against its own drawing
      qt6-charts-dev libqt6opengl6-dev libqcustomplot-dev) ;;
  deb)
    # dpkg-shlibdeps and file for the packages' Depends, lintian, a fresh Debian root for them
    packages+=(dpkg-dev file lintian debootstrap) ;;
  fuzz)
    # the fuzz targets: clang with its libFuzzer and sanitizer runtimes
    packages+=(clang libclang-rt-14-dev) ;;
  cross)
    # the aarch64 cross-build and its tests under qemu-user (scripts/cross-aarch64.sh)
    packages+=(g++-aarch64-linux-gnu qemu-user googletest) ;;
  *)
    echo "usage: $0 [run|test|bench|deb|fuzz|cross]" >&2
    exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
for l in "${locales[@]}"; do
  if ! locale -a | grep -qx "$l.utf8"; then
    echo "Making the locale $l.UTF-8" >&2
    $sudo localedef -i "$l" -f UTF-8 "$l.UTF-8"
  fi
done
