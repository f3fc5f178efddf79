#!/usr/bin/env bash
# The Debian package, from the host build tree BUILD_DIR of SOURCE_DIR:
#
#   1. made with `cpack -G DEB`, and its file list, control fields and
#      dependencies checked;
#   2. looked at by lintian (no tag, pedantic ones included), desktop-file-validate and
#      appstreamcli validate;
#   3. installed with `dpkg --root` into a scratch root with a dpkg database
#      of its own, beside `cmake --install` into another, which must lay out
#      the same files;
#   4. the installed program run on an Xvfb of its own with a home of its own:
#      its window shows, SIGTERM (the end of the session) closes it with 0 and
#      its place is saved; without a display it ends with 1;
#   5. purged, after which the scratch root holds nothing but dpkg's database.
#
# PACKAGE_WORK is the folder for the run; a passing run leaves only its log
# and the screenshot there. Exits 77 (skipped) when a tool is missing, or
# fails then when QUORVANE_PACKAGE_REQUIRED=1.
set -euo pipefail

: "${SOURCE_DIR:?}" "${BUILD_DIR:?}" "${PACKAGE_WORK:?}" "${QUORVANE_VERSION:?}"
arch=$(dpkg --print-architecture)
deb_name=quorvane_${QUORVANE_VERSION}_${arch}.deb

checks=0
failures=0
pass() { checks=$((checks + 1)); echo "ok   $1"; }
fail() { checks=$((checks + 1)); failures=$((failures + 1)); echo "FAIL $1"; }
expect() { if [ "$2" = "$3" ]; then pass "$1: $2"; else fail "$1: got '$2', want '$3'"; fi; }
expect_true() {
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
# expect_list WHAT GOT WANT: two lists of lines, shown apart when they differ.
expect_list() {
  if [ "$2" = "$3" ]; then pass "$1: $(wc -l <<<"$2") alike"; else
    fail "$1:"; diff <(echo "$3") <(echo "$2") | sed -n 's/^[<>]/     &/p'
  fi
}
skip() {
  if [ "${QUORVANE_PACKAGE_REQUIRED:-0}" = 1 ]; then echo "FAIL: $* (and QUORVANE_PACKAGE_REQUIRED=1)"; exit 1; fi
  echo "SKIP: $*"
  exit 77
}

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli man file \
  Xvfb xdotool xwininfo import convert compare identify rsvg-convert git; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done

mkdir -p "$PACKAGE_WORK"
run=$(mktemp -d "$PACKAGE_WORK/run.XXXXXX")
xvfb_pid=
clock_pid=
stop_all() {
  [ -n "$clock_pid" ] && kill "$clock_pid" 2>/dev/null && wait "$clock_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  # A passing run keeps only what is worth a look: the screenshot and the tools' reports.
  if [ "$failures" -eq 0 ]; then
    mkdir -p "$PACKAGE_WORK/last"
    cp "$run"/*.png "$run"/*.txt "$PACKAGE_WORK/last/" 2>/dev/null
    rm -rf "$run"
  fi
  return 0
}
trap stop_all EXIT

# --- 1. The package --------------------------------------------------------------

(cd "$BUILD_DIR" && cpack -G DEB -B "$run/out") >"$run/cpack.log" 2>&1 || { cat "$run/cpack.log"; fail "cpack"; exit 1; }
deb=$run/out/$deb_name
[ -f "$deb" ] || { ls "$run/out"; fail "no $deb_name"; exit 1; }
pass "cpack made $deb_name ($(stat -c %s "$deb") bytes)"

# Every file the package holds, and nothing else.
expected_files="./usr/bin/quorvane
./usr/share/applications/quorvane.desktop
./usr/share/doc/quorvane/changelog.gz
./usr/share/doc/quorvane/copyright
./usr/share/icons/hicolor/128x128/apps/quorvane.png
./usr/share/icons/hicolor/16x16/apps/quorvane.png
./usr/share/icons/hicolor/256x256/apps/quorvane.png
./usr/share/icons/hicolor/32x32/apps/quorvane.png
./usr/share/icons/hicolor/48x48/apps/quorvane.png
./usr/share/icons/hicolor/64x64/apps/quorvane.png
./usr/share/icons/hicolor/scalable/apps/quorvane.svg
./usr/share/man/man1/quorvane.1.gz
./usr/share/metainfo/com.tessamor.quorvane.metainfo.xml
./usr/share/quorvane/autostart/quorvane.desktop"
dpkg-deb -c "$deb" >"$run/contents.txt"
files=$(awk '$1 !~ /^d/ { print $6 }' "$run/contents.txt" | sort)
expect_list "package files" "$files" "$expected_files"
expect "owned by root" "$(awk '{ print $2 }' "$run/contents.txt" | sort -u)" root/root
expect "program mode" "$(awk '$6 == "./usr/bin/quorvane" { print $1 }' "$run/contents.txt")" -rwxr-xr-x

expect "package name" "$(dpkg-deb -f "$deb" Package)" quorvane
expect "version, from src/common/version.h" "$(dpkg-deb -f "$deb" Version)" "$QUORVANE_VERSION"
expect "architecture" "$(dpkg-deb -f "$deb" Architecture)" "$arch"

# The dependencies are exactly what dpkg-shlibdeps finds in the program, and
# every one of them is a package of this system.
mkdir -p "$run/x" "$run/shlibs/debian"
dpkg-deb -x "$deb" "$run/x"
echo "Source: quorvane" >"$run/shlibs/debian/control"
(cd "$run/shlibs" && dpkg-shlibdeps -O "$run/x/usr/bin/quorvane" 2>/dev/null) >"$run/shlibdeps.txt"
expect "dependencies" "$(dpkg-deb -f "$deb" Depends)" "$(sed -n 's/^shlibs:Depends=//p' "$run/shlibdeps.txt")"
for dep in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*//; s/ //g'); do
  expect_true "dependency $dep is installed here" dpkg-query -W "$dep" >/dev/null
done
# What the program loads or draws with at run time, which dpkg-shlibdeps
# cannot see: recommended, so that apt brings them by default.
expect "recommends" "$(dpkg-deb -f "$deb" Recommends)" "fonts-ipafont-gothic | fonts-japanese-gothic, libdbus-1-3"
expect "program stripped" "$(file -b "$run/x/usr/bin/quorvane" | grep -o 'not stripped' || echo stripped)" stripped

# --- 2. Debian's checkers --------------------------------------------------------

# Its informational and pedantic tags too: the program is built hardened
# (fortified calls, stack guard) and stripped as Debian strips.
lintian_code=0
lintian --display-info --pedantic --fail-on error,warning,info,pedantic "$deb" >"$run/lintian.txt" 2>&1 || lintian_code=$?
sed 's/^/     lintian: /' "$run/lintian.txt"
expect "lintian: no tag at all" "$lintian_code $(grep -c '^[EWIP]:' "$run/lintian.txt" || true)" "0 0"

for entry in usr/share/applications/quorvane.desktop usr/share/quorvane/autostart/quorvane.desktop; do
  out=$(desktop-file-validate "$run/x/$entry" 2>&1) && code=0 || code=$?
  expect "desktop-file-validate $entry" "$code:$out" "0:"
done
appstreamcli validate --no-net --pedantic "$run/x/usr/share/metainfo/com.tessamor.quorvane.metainfo.xml" \
  >"$run/appstream.txt" 2>&1 && code=0 || code=$?
sed 's/^/     appstreamcli: /' "$run/appstream.txt"
expect "appstreamcli validate" "$code" 0
expect "man page: no complaint from man" \
  "$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$run/x/usr/share/man/man1/quorvane.1.gz" 2>&1 >/dev/null)" ""
man_text=$(MANWIDTH=200 man -l "$run/x/usr/share/man/man1/quorvane.1.gz" 2>/dev/null)
for section in OPTIONS "EXIT STATUS" SIGNALS ENVIRONMENT FILES hkcu.reg win32-port-HOSTNAME PORT_SCALE \
  XDG_RUNTIME_DIR LC_MESSAGES SIGINT "Quorvane $QUORVANE_VERSION"; do
  expect_true "man page tells $section" grep -q -- "$section" <<<"$man_text"
done

# Icons: the clock face at every size, drawn for that size. Where its parts
# are, in the face's 50 x 50 units: the plate's lit top-left corner, the
# dial, the dark band at the bottom, and a point along each hand at 10:08:37.
pixel_kind() {  # PNG X Y: what the pixel looks like
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)] %[fx:p{$2,$3}.a]" info: |
    awk '$4 < 1 { print "clear"; next }
      $1 == $2 && $2 == $3 && $1 > 150 && $1 < 240 { print "lit"; next }
      $1 > 200 && $2 > 200 && $3 > 200 { print "white"; next }
      $1 > 150 && $2 > 150 && $3 < 60 { print "yellow"; next }
      $2 > $1 + 30 && $2 > $3 + 30 { print "green"; next }
      $1 < 40 && $2 < 40 && $3 < 40 { print "dark"; next }
      { print "other" }'
}
for size in 16 32 48 64 128 256; do
  icon=$run/x/usr/share/icons/hicolor/${size}x${size}/apps/quorvane.png
  expect "${size}px icon" "$(identify -format '%m %wx%h' "$icon")" "PNG ${size}x${size}"
  kinds=
  for probe in "1 1" "19 21" "33.5 17.4" "17.4 33.5" "32 33" "25 48"; do
    read -r fx fy <<<"$probe"
    kinds+="$(pixel_kind "$icon" "$(awk "BEGIN { print int($fx * $size / 50) }")" "$(awk "BEGIN { print int($fy * $size / 50) }")") "
  done
  expect "${size}px icon: corner, hour, minute and second hand, dial, band" "$kinds" "lit white white yellow green dark "
done
# The scalable icon is the same drawing.
svg=$run/x/usr/share/icons/hicolor/scalable/apps/quorvane.svg
rsvg-convert -w 256 -h 256 "$svg" -o "$run/svg256.png"
rmse=$( (compare -metric RMSE "$run/svg256.png" "$run/x/usr/share/icons/hicolor/256x256/apps/quorvane.png" null: 2>&1 || true) |
  sed 's/.*(\(.*\))/\1/')
expect_true "the SVG icon draws the 256px icon (normalised RMSE $rmse < 0.04)" awk "BEGIN { exit !($rmse < 0.04) }"

# --- 3. Installed, and the same layout from cmake --install --------------------

root=$run/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
# Its dependencies live in the real system, not in the scratch database.
dpkg_root() { "${as_root[@]}" dpkg --root="$root" --force-depends --force-not-root "$@"; }
expect_true "dpkg --root installs it" dpkg_root -i "$deb" >"$run/dpkg-install.log" 2>&1
expect "dpkg: installed" "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' quorvane)" "install ok installed"
installed=$(cd "$root" && find . -path ./var -prune -o -type f -print | sort)
expect_list "installed files" "$installed" "$expected_files"

cmake --install "$BUILD_DIR" --prefix "$run/cmake-root/usr" >"$run/cmake-install.log" 2>&1 || fail "cmake --install"
expect_list "cmake --install lays out the same files" "$(cd "$run/cmake-root" && find . -type f | sort)" "$expected_files"

# --- 4. The installed program ----------------------------------------------------

home=$run/home
mkdir -p "$home/config" "$home/runtime"
chmod 700 "$home/runtime"
clock_env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime")

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$run/display" 2>"$run/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$run/display" ] && break; sleep 0.05; done
[ -s "$run/display" ] || { fail "Xvfb did not start"; exit 1; }
display=:$(tr -d '\n' <"$run/display")

"${clock_env[@]}" DISPLAY="$display" "$root/usr/bin/quorvane" >"$run/clock.log" 2>&1 &
clock_pid=$!
window=
for _ in $(seq 100); do
  window=$(DISPLAY=$display xdotool search --onlyvisible --class '^QuorvaneClass$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
expect_true "the installed clock shows its window" test -n "$window"
if [ -n "$window" ]; then
  geometry=$(DISPLAY=$display xwininfo -id "$window")
  expect "window size" "$(awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }' <<<"$geometry")" 50x50
  # Where a fresh clock goes: 100 from the right edge, 50 from the bottom.
  expect "window place" "$(awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { print x "," y }' <<<"$geometry")" 700,550
  sleep 1.2  # a tick or so, so the picture shows hands
  DISPLAY=$display import -window root -crop 120x120+680+480 +repage "$run/installed-clock.png" 2>/dev/null ||
    fail "screenshot"
fi
kill -TERM "$clock_pid"
code=0
wait "$clock_pid" || code=$?
clock_pid=
expect "SIGTERM ends it with" "$code" 0
hive=$home/config/win32-port/hkcu.reg
expect_true "its place is saved in the hive" grep -qx '"x"=dword:000002bc' "$hive"

code=0
"${clock_env[@]}" "$root/usr/bin/quorvane" >"$run/no-display.log" 2>&1 || code=$?
expect "without a display it ends with" "$code" 1
expect_true "and says why" grep -q "no X display" "$run/no-display.log"

# --- 5. Removed ------------------------------------------------------------------

expect_true "dpkg --purge removes it" dpkg_root --purge quorvane >"$run/dpkg-purge.log" 2>&1
left=$(cd "$root" && find . -mindepth 1 -path ./var -prune -o -print)
expect "left in the scratch root besides dpkg's database" "$left" ""
expect "dpkg: gone" "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' quorvane 2>/dev/null || echo none)" "none"

# --- 6. For a newcomer -----------------------------------------------------------
# The package from a fresh clone of the committed sources, with the one
# command the README gives after scripts/run.sh: the host-run preset (no
# tests, so no GoogleTest) and its package target, which builds what cpack
# needs. And the reset of a lost clock that the manual page and the README
# give, run on a hive of the layout the layer writes.
if git -C "$SOURCE_DIR" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  clone=$run/clone
  git clone -q "$SOURCE_DIR" "$clone"
  code=0
  (cd "$clone" && cmake --preset host-run && CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4} \
    cmake --build --preset host-run --target package) >"$run/clone-build.log" 2>&1 || code=$?
  [ "$code" -eq 0 ] || tail -n 30 "$run/clone-build.log"
  expect "clean clone: cmake --build --preset host-run --target package" "$code" 0
  expect_true "clean clone: it made build/host-run/$deb_name" test -f "$clone/build/host-run/$deb_name"
  expect_true "clean clone: GoogleTest was not looked for" \
    bash -c "! grep -q '^GTest_DIR' '$clone/build/host-run/CMakeCache.txt'"
  rm -rf "$clone"
else
  echo "note: $SOURCE_DIR is not a git checkout; the clean-clone build is not tried"
fi

reset=$( (grep -A1 "sed -i" <<<"$man_text" || true) | sed 's/^ *//; s/ *\\$//' | tr '\n' ' ' | sed 's/ *$//')
expect_true "the manual page gives the reset of a lost clock" test -n "$reset"
mkdir -p "$run/reset/win32-port"
cat >"$run/reset/win32-port/hkcu.reg" <<'HIVE'
win32-port hive 2
; HKEY_CURRENT_USER of the host layer. [Key\Path] opens a key; "name"=data lines are its values.

[Software\Other]
"x"=dword:00000001

[Software\Tessamor\Quorvane\Settings]
"x"=dword:0000073a
"y"=dword:000003ea
"bDispOnTop"=dword:00000001

; end of hive
HIVE
XDG_CONFIG_HOME=$run/reset bash -c "$reset" || fail "the reset command: $reset"
expect "the manual page's reset removes the clock's x and y, nothing else" \
  "$(grep -c . "$run/reset/win32-port/hkcu.reg") $(grep -c '^"[xy]"=' "$run/reset/win32-port/hkcu.reg")" "7 1"
expect_true "the README gives the same reset" grep -qF -- "$reset" "$SOURCE_DIR/README.md"

echo "package_deb: $checks checks, $failures failed"
[ "$failures" -eq 0 ]
