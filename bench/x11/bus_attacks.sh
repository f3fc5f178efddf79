#!/bin/sh
# The figures of the bus-attack and guard tables for this build and, with
# --baseline=PATH, for another build of the program (an earlier one, say),
# side by side: what a hostile or dead session bus, hostile bus clients and
# odd guard files do to each. The rows' own reference (a start with no bus
# at all) is measured in the same run. Runs for some minutes; an earlier
# build that hangs takes longer (each wait gives up after 30 s).
#   bench/x11/bus_attacks.sh [--baseline=PATH] [BUILD_DIR]
set -eu
baseline=""
for arg in "$@"; do
    case "$arg" in
        --baseline=*) baseline="${arg#--baseline=}"; shift ;;
    esac
done
build="${1:-build/host}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

run() {  # program, file
    QUORVANE_PROGRAM="$1" "$build/tests/x11/bus_attack_test" >"$2" 2>&1 || true
    QUORVANE_PROGRAM="$1" "$build/tests/x11/x11_test" --gtest_filter='GuardOnDesktop.Whatever*' >>"$2" 2>&1 || true
}
run "$build/src/quorvane" "$out/this"
[ -n "$baseline" ] && run "$baseline" "$out/baseline"

python3 - "$out/this" "$out/baseline" <<'PY'
import sys
def figures(path):
    rows = {}
    try:
        for line in open(path, errors="replace"):
            if line.startswith("figure "):
                table, row, what, value = [p.strip() for p in line[7:].split("|")]
                rows.setdefault((table, row, what), []).append(value)
    except FileNotFoundError:
        pass
    return rows
this, base = figures(sys.argv[1]), figures(sys.argv[2])
print("| table | row | figure | baseline | this build |")
print("|---|---|---|---|---|")
for key in list(base) + [k for k in this if k not in base]:
    print("| %s | %s | %s | %s | %s |" % (key + (", ".join(base.get(key, ["-"])), ", ".join(this.get(key, ["-"])))))
PY
