#!/usr/bin/env bash
# compare.sh HOST WINE LIST: compares what a probe saw on our layer (HOST)
# with what it saw on Windows under Wine (WINE), case by case, line by line.
#
# The rules (differences.md says why each exists):
#  - a line is "CASE: TEXT"; the text inside braces, as in {dc}, is masked:
#    it is a value that legitimately differs between systems;
#  - each row of the table in LIST that names a case (or * for every case)
#    and a text drops, from both outputs, that case's lines holding the text:
#    a difference known and explained there.
# Prints each case that still differs with its lines side by side and exits
# 1 if any does; a listed text that no longer shows in either output is
# named, so that the list does not outlive its differences.
set -euo pipefail

host=$1 wine=$2 list=$3

# Rows "| `CASE` | `TEXT` | why |" of the table in LIST, as "CASE<TAB>TEXT".
rules=$(sed -n 's/^| `\([^`]*\)` | `\([^`]*\)` |.*/\1\t\2/p' "$list")

normalise() {
  tr -d '\r' <"$1" | sed 's/{[^}]*}/{}/g'
}

# drop FILE: FILE's lines without those that a rule drops.
drop() {
  awk -v rules="$rules" '
    BEGIN { n = split(rules, rows, "\n"); for (i = 1; i <= n; i++) { split(rows[i], f, "\t"); c[i] = f[1]; t[i] = f[2] } }
    {
      split($0, parts, ": "); kase = parts[1]
      for (i = 1; i <= n; i++)
        if ((c[i] == "*" || c[i] == kase) && t[i] != "" && index($0, t[i]) > 0) next
      print
    }' "$1"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
normalise "$host" >"$work/host.all"
normalise "$wine" >"$work/wine.all"
drop "$work/host.all" >"$work/host"
drop "$work/wine.all" >"$work/wine"

status=0
cases=$(cut -d: -f1 "$work/host.all" "$work/wine.all" | awk '!seen[$0]++')
for kase in $cases; do
  grep -F -- "$kase: " "$work/host" | grep -- "^$kase: " >"$work/h" || true
  grep -F -- "$kase: " "$work/wine" | grep -- "^$kase: " >"$work/w" || true
  if cmp -s "$work/h" "$work/w"; then
    echo "same   $kase ($(wc -l <"$work/h") lines)"
  else
    status=1
    echo "DIFFERS $kase (layer on the left, Windows under Wine on the right):"
    diff --side-by-side --width=200 "$work/h" "$work/w" | sed 's/^/    /' || true
  fi
done

# Listed texts that show nowhere any more.
while IFS=$'\t' read -r kase text; do
  [ -n "$text" ] || continue
  # Only the rules of this probe's cases.
  grep -qx -- "$kase" <<<"$cases" || continue
  if ! grep -qF -- "$text" "$work/host.all" "$work/wine.all"; then
    echo "note: the listed difference '$kase' '$text' shows in neither output"
  fi
done <<<"$rules"
exit $status
