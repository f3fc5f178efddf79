#!/usr/bin/env bash
# Two builds of this source tree, each from an empty build folder of its own,
# must make the same bytes: Quorvane.exe, its installer and its zip (the
# win32 preset) and the Debian package (the host program alone, the
# host-run preset's build without tests, then cpack). Prints each file's
# SHA-256, and for a file that differs where its bytes part.
#
# SOURCE_DIR is the tree; PACKAGE_WORK the folder for the two builds, of
# which a passing run leaves nothing. Exits 77 (skipped) when a tool is
# missing, or fails then when QUORVANE_PACKAGE_REQUIRED=1.
set -euo pipefail

: "${SOURCE_DIR:?}" "${PACKAGE_WORK:?}" "${QUORVANE_VERSION:?}"
# Four jobs at most: the rest of the suite runs beside it.
jobs=${QUORVANE_BUILD_JOBS:-$(($(nproc) < 4 ? $(nproc) : 4))}

skip() {
  if [ "${QUORVANE_PACKAGE_REQUIRED:-0}" = 1 ]; then echo "FAIL: $* (and QUORVANE_PACKAGE_REQUIRED=1)"; exit 1; fi
  echo "SKIP: $*"
  exit 77
}
for tool in cmake ninja cpack makensis i686-w64-mingw32-g++ python3 dpkg-deb sha256sum; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done

work=$PACKAGE_WORK/reproducible
rm -rf "$work"
mkdir -p "$work"
failures=0

# build NAME: both presets into $work/NAME, the four files copied to $work/NAME/out.
build() {
  local dir=$work/$1
  mkdir -p "$dir/out"
  cmake -S "$SOURCE_DIR" --preset win32 -B "$dir/win32" >"$dir/log" 2>&1 &&
    cmake --build "$dir/win32" -j "$jobs" --target zip installer >>"$dir/log" 2>&1 &&
    cmake -S "$SOURCE_DIR" --preset host-run -B "$dir/host" >>"$dir/log" 2>&1 &&
    cmake --build "$dir/host" -j "$jobs" >>"$dir/log" 2>&1 &&
    (cd "$dir/host" && cpack -G DEB -B "$dir/cpack") >>"$dir/log" 2>&1 || {
    tail -n 30 "$dir/log"
    echo "FAIL build $1"
    exit 1
  }
  cp "$dir/win32/src/Quorvane.exe" \
    "$dir/win32/packaging/windows/Quorvane-$QUORVANE_VERSION-setup.exe" \
    "$dir/win32/packaging/windows/Quorvane-$QUORVANE_VERSION-win32.zip" \
    "$dir/cpack/quorvane_${QUORVANE_VERSION}_$(dpkg --print-architecture).deb" "$dir/out/"
}

start=$SECONDS
build first
build second
echo "     two builds in $((SECONDS - start)) s"

for file in "$work/first/out"/*; do
  name=$(basename "$file")
  a=$(sha256sum <"$file" | cut -d' ' -f1)
  b=$(sha256sum <"$work/second/out/$name" | cut -d' ' -f1)
  if [ "$a" = "$b" ]; then
    echo "ok   $name: the same bytes, sha256 $a"
  else
    failures=$((failures + 1))
    echo "FAIL $name: $a, then $b; first differing bytes:"
    cmp -l "$file" "$work/second/out/$name" | head -n 5 | sed 's/^/     /'
  fi
done

echo "package_reproducible: $failures failed"
[ "$failures" -eq 0 ] && rm -rf "$work"
[ "$failures" -eq 0 ]
