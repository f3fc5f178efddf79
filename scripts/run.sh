#!/usr/bin/env bash
# Builds the host program and starts it on your X display (or XWayland):
# the clock, its tray icon and its menu, natively, over our own layer.
# Its settings live in $XDG_CONFIG_HOME/win32-port/hkcu.reg.
#
# It installs only what building and running the program needs: the
# compiler and CMake, windres (which compiles the resource script that the
# host build embeds), Xlib with its shared-memory and RandR extensions,
# FreeType and fontconfig for the text, a Japanese face for the menu and the
# dialog, and libdbus's headers for the status tray (the library itself is loaded when a
# session bus is there); and dpkg-shlibdeps and file, with which cpack finds
# the Debian package's dependencies, so that the package builds from here in
# one command (README). scripts/test.sh installs the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --only cmake ninja-build g++ pkg-config binutils-mingw-w64-i686 \
  libx11-dev libxext-dev libxrandr-dev libdbus-1-dev libfreetype-dev libfontconfig-dev fonts-ipafont-gothic \
  dpkg-dev file
# A build folder of its own, without the tests (no GoogleTest needed).
cmake --preset host-run >/dev/null
cmake --build --preset host-run --target quorvane
exec build/host-run/src/quorvane
