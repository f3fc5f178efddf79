#!/usr/bin/env bash
# Builds the host program and starts it on your X display (or XWayland):
# the clock, its tray icon and its menu, natively, over our own layer.
# Its settings live in $XDG_CONFIG_HOME/win32-port/hkcu.reg.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset host >/dev/null
cmake --build --preset host --target quorvane
exec build/host/src/quorvane
