#!/usr/bin/env bash
# Static analysis of src/ and port/: clang-tidy (the checks in .clang-tidy:
# bugprone-*, cert-*, clang-analyzer-*) and cppcheck, both over the host
# build's compile commands. Any finding fails the run; what is suppressed is
# suppressed in the code, with the reason beside it. First, a grep: the
# layer's own code leaves the test API to its testing_*.cpp files.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== the test API kept out of the layer"
# The rest of port/ offers hooks in its own headers, which those files set.
if grep -rlE '#include "port/testing[a-z_]*\.h"|namespace (port::)?testing\b' port \
  --include='*.cpp' --include='*.h' | grep -vE '^port/include/|/testing_[a-z_]+\.cpp$'; then
  echo "lint: the files above use port/testing.h outside the testing_*.cpp files"
  exit 1
fi
echo "test API: only in the testing_*.cpp files"

scripts/setup.sh clang-tidy cppcheck

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

cmake --preset host >/dev/null
mkdir -p build/lint
python3 - "$PWD" <<'PY'
import json, re, sys
root = sys.argv[1]
entries = json.load(open("build/host/compile_commands.json"))
kept = []
for entry in entries:
    if not entry["file"].startswith(root + "/"):
        continue
    path = entry["file"][len(root) + 1:]
    if re.match(r"(src|port)/", path):
        kept.append(entry)
json.dump(kept, open("build/lint/compile_commands.json", "w"), indent=1)
print(f"lint: {len(kept)} files of src/ and port/")
PY

echo "== clang-tidy"
status=0
run-clang-tidy -quiet -j "$jobs" -p build/lint >build/lint/clang-tidy.txt 2>&1 || status=$?
# Only the findings: not the commands, nor the counts of warnings in system headers.
sed 's/\x1b\[[0-9;]*m//g' build/lint/clang-tidy.txt |
  grep -v -E '^(clang-tidy(-[0-9]+)? |[0-9]+ warnings?( and [0-9]+ errors?)? generated|Suppressed [0-9]+ warnings|Use -header-filter|$)' || true
[ "$status" -eq 0 ] || { echo "lint: clang-tidy found problems (above)"; exit 1; }
echo "clang-tidy: no findings"

echo "== cppcheck"
cppcheck --project=build/lint/compile_commands.json --enable=warning,portability,performance \
  --inline-suppr --error-exitcode=1 --quiet -j "$jobs" \
  --template='{file}:{line}: {severity}: {message} [{id}]'
echo "cppcheck: no findings"
