#!/usr/bin/env bash
# Runs the clock on your X display: builds Quorvane.exe and starts it under
# Wine, installing what that needs first. Wine keeps its settings (and the
# clock's saved place) in its usual prefix, ~/.wine, or in $WINEPREFIX.
#
# Wine runs as on the Japanese Windows the program is written for (ANSI code
# page 932, under the ja_JP.UTF-8 locale that scripts/setup-wine.sh
# generates when it is missing): in a Western locale Wine would turn the
# Japanese texts of its menu and dialog into question marks.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  echo "run-wine.sh: no X display (DISPLAY is not set): the clock needs one to show itself." >&2
  echo "        Run it from a desktop session, or over ssh -X." >&2
  exit 1
fi

scripts/setup.sh
scripts/setup-wine.sh

cmake --preset win32 >/dev/null
cmake --build --preset win32 --target Quorvane

if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  echo "run-wine.sh: the ja_JP.UTF-8 locale could not be generated." >&2
  exit 1
fi
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDEBUG=${WINEDEBUG:--all}
exec wine build/win32/src/Quorvane.exe
