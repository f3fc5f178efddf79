#!/usr/bin/env bash
# Runs the clock on your X display: builds Quorvane.exe and starts it under
# Wine, installing what that needs first. Wine keeps its settings (and the
# clock's saved place) in its usual prefix, ~/.wine, or in $WINEPREFIX.
#
# Wine runs as on the Japanese Windows the program is written for (ANSI code
# page 932, under the ja_JP.UTF-8 locale that scripts/setup-wine.sh
# generates when it is missing), unless asked otherwise:
#
#   run-wine.sh                   Japanese: the Japanese menu and dialog
#   run-wine.sh --user-locale     your own locale (LANG, LC_ALL... as set)
#   run-wine.sh --locale NAME     the locale NAME, e.g. en_US.UTF-8
#
# In any locale but Japanese the clock speaks English. A prefix keeps the
# system fonts of the locale it was made in, so give each locale a prefix of
# its own (WINEPREFIX=~/.wine-en scripts/run-wine.sh --locale en_US.UTF-8).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: run-wine.sh [--user-locale | --locale NAME]" >&2
  exit 2
}
wine_locale=ja_JP.UTF-8
case "${1:-}" in
  "") ;;
  --user-locale) [ $# -eq 1 ] || usage; wine_locale= ;;
  --locale) [ $# -eq 2 ] && [ -n "$2" ] || usage; wine_locale=$2 ;;
  *) usage ;;
esac

if [ -z "${DISPLAY:-}" ]; then
  echo "run-wine.sh: no X display (DISPLAY is not set): the clock needs one to show itself." >&2
  echo "        Run it from a desktop session, or over ssh -X." >&2
  exit 1
fi

# Only what building Quorvane.exe needs (CMake, Ninja, mingw-w64, Python for
# the packaging's configuration) and a Japanese face for its menu and dialog;
# scripts/test.sh installs the rest.
scripts/setup.sh --only cmake ninja-build g++-mingw-w64-i686 binutils-mingw-w64-i686 python3 \
  fonts-ipafont-gothic
scripts/setup-wine.sh

cmake --preset win32 >/dev/null
cmake --build --preset win32 --target Quorvane

if [ -n "$wine_locale" ]; then
  # locale -a spells UTF-8 as utf8.
  spelt=$(sed 's/\.UTF-8$/.utf8/I' <<<"$wine_locale")
  if ! locale -a 2>/dev/null | grep -qixF "$spelt"; then
    if [ "$wine_locale" = ja_JP.UTF-8 ]; then
      echo "run-wine.sh: the ja_JP.UTF-8 locale could not be generated." >&2
    else
      echo "run-wine.sh: the locale $wine_locale is not generated here (see locale -a)." >&2
    fi
    exit 1
  fi
  export LANG=$wine_locale LC_ALL=$wine_locale
fi
export WINEDEBUG=${WINEDEBUG:--all}
exec wine build/win32/src/Quorvane.exe
