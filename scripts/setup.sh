#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages. Safe to
# run again: it installs only what is missing, and updates the package lists
# only when it has something to install.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  pkg-config libfreetype-dev libfontconfig-dev fonts-ipafont-gothic
  libx11-dev xvfb openbox trayer xdotool x11-utils imagemagick x11-apps
)
packages+=(dpkg-dev lintian desktop-file-utils appstream file fakeroot man-db nsis librsvg2-bin python3)  # the packages and their checkers (label package); python3 lays out the zip
packages+=(libdbus-1-dev dbus-daemon xfce4-panel xfconf libglib2.0-bin python3-dbus python3-gi)  # tray icons as StatusNotifierItems; their tests' own bus, panel, gdbus and a bare watcher
packages+=(libxext-dev)  # MIT-SHM for the X11 display's pictures and the benchmark's floor program
packages+=(libxrandr-dev)  # RandR's monitors: the X11 display's desktop is the primary one
packages+=(weston xwayland)  # the clock under a Wayland compositor's XWayland (weston nested on an Xvfb)
packages+=(kwin-wayland mutter sway xfwm4 xauth)  # the desktops people use, Wayland and X11 (sessions_test); sway's XWayland cookie
packages+=(tzdata)  # zone files for the time-zone tests
packages+=(fonts-dejavu-core fonts-dejavu-extra)  # the desktop without Japanese fonts of the font fallback tests (the whole DejaVu family)
packages+=(x11-xserver-utils)  # xrandr, to shrink the test screen under a running clock
packages+=(xserver-xephyr)  # two monitors for Wine: Xephyr's Xinerama screens (tests/wine/monitors.sh)
# --only NAME...: just those (scripts/run.sh needs none of the test tools);
# NAME...: those as well. Anything else that looks like an option is refused,
# rather than handed to apt-get as a package's name.
if [ "${1:-}" = --only ]; then packages=("${@:2}"); shift; else packages+=("$@"); fi
for p in "$@"; do
  case "$p" in
    -*) echo "usage: scripts/setup.sh [--only] [DEBIAN-PACKAGE...]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
