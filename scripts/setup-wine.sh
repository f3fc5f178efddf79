#!/usr/bin/env bash
# Installs what running Quorvane.exe under Wine needs: the i386 architecture,
# Wine with its 32-bit half, a virtual X server for the tests, and the
# Japanese and English locales the tests run Wine in. Safe to run again: it
# changes only what is missing, and updates the package lists only when it
# has to.
set -euo pipefail

packages=(wine wine32 xvfb x11-utils locales)
# The monitors: the 32-bit Wine reads them through its own architecture's
# libXrandr and libXinerama, and without them sees one monitor as large as
# the whole screen.
packages+=(libxrandr2:i386 libxinerama1:i386)
packages+=("$@")

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

updated=0
update_lists() {
  [ "$updated" -eq 1 ] && return 0
  $sudo apt-get update -qq
  updated=1
}

# wine32 is an i386 package: the architecture must be known before it can
# even be found.
if [ "$(dpkg --print-architecture)" != i386 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "Adding the i386 architecture"
  $sudo dpkg --add-architecture i386
  update_lists
fi

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${packages[@]}"; do
  # wine32 lives under the i386 architecture.
  name=$p
  [ "$p" = wine32 ] && name=wine32:i386
  installed "$name" || missing+=("$name")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  update_lists
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests run Wine as a Japanese user's system would be set up, so that the
# ANSI code page is 932, and once as a Western one's (code page 1252).
for locale in ja_JP en_US; do
  if ! locale -a 2>/dev/null | grep -qix "$locale.utf8"; then
    echo "Generating the $locale.UTF-8 locale"
    if grep -q "^# *$locale.UTF-8 UTF-8" /etc/locale.gen; then
      $sudo sed -i "s/^# *$locale.UTF-8 UTF-8/$locale.UTF-8 UTF-8/" /etc/locale.gen
    elif ! grep -q "^$locale.UTF-8 UTF-8" /etc/locale.gen; then
      echo "$locale.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    fi
    $sudo locale-gen >/dev/null
  fi
done
