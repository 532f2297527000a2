#!/usr/bin/env bash
# Line coverage of the parsers reached by the fuzz targets.
#   tools/fuzz-coverage.sh [fuzz_x ...]
# Builds the fuzz targets with clang's source-based coverage (-fprofile-instr-generate
# -fcoverage-mapping) in build-cov/, runs each target (all of them, or those named) once over
# its corpus (build-fuzz/corpus/<target>, which ./orv.sh fuzz grows) and its seeds, merges the
# profiles and prints the line coverage of every parser file that fuzz/README.md's table names,
# with the targets that reach it. Files under 60% are marked "LOW". The whole report of every
# file is left in build-cov/coverage.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=$top/build-cov
jobs=${ORV_JOBS:-$(nproc 2>/dev/null || echo 2)}
profdata=$(command -v llvm-profdata-14 || command -v llvm-profdata)
llvmcov=$(command -v llvm-cov-14 || command -v llvm-cov)
flags="-fprofile-instr-generate -fcoverage-mapping"

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
cmake -S "$top" -B "$out" -G Ninja -DORV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$out" -j "$jobs" --target "$@"
else
  cmake --build "$out" -j "$jobs"
fi

targets=()
if [ $# -gt 0 ]; then
  for t in "$@"; do targets+=("$(find "$out/fuzz" -type f -name "$t" -perm -u+x | head -1)"); done
else
  mapfile -t targets < <(find "$out/fuzz" -type f -name 'fuzz_*' -perm -u+x | sort)
fi

rm -rf "$out/profiles"
mkdir -p "$out/profiles"
objects=()
for f in "${targets[@]}"; do
  name=$(basename "$f")
  dirs=()
  [ -d "$top/build-fuzz/corpus/$name" ] && dirs+=("$top/build-fuzz/corpus/$name")
  seeds=$(ls -d "$top"/fuzz/*/seeds/"${name#fuzz_}" 2>/dev/null | head -1)
  [ -n "$seeds" ] && dirs+=("$seeds")
  [ ${#dirs[@]} -gt 0 ] || { echo "fuzz-coverage: $name has no corpus" >&2; continue; }
  # -runs=0: every input once, nothing new.
  LLVM_PROFILE_FILE="$out/profiles/$name.profraw" "$f" -runs=0 -detect_leaks=0 "${dirs[@]}" \
    > "$out/profiles/$name.log" 2>&1 || echo "fuzz-coverage: $name failed on its corpus (log $out/profiles/$name.log)" >&2
  objects+=("$f")
done
[ ${#objects[@]} -gt 0 ] || exit 0
"$profdata" merge -sparse -o "$out/profiles/all.profdata" "$out"/profiles/*.profraw
args=("${objects[0]}")
for o in "${objects[@]:1}"; do args+=(-object "$o"); done
"$llvmcov" report "${args[@]}" -instr-profile="$out/profiles/all.profdata" > "$out/coverage.txt"

# The table's rows: | parser | `file` | `fuzz_x` ... | second stage |
python3 - "$top" "$out/coverage.txt" <<'PY'
import re, sys
top, report = sys.argv[1], sys.argv[2]
cover = {}
for line in open(report):
    parts = line.split()
    # Filename Regions Missed Cover Functions Missed Executed Lines Missed Cover ...
    # Paths are relative to the source folder (llvm-cov drops their common prefix) or absolute.
    if len(parts) >= 10 and parts[1].isdigit():
        path = parts[0][len(top) + 1:] if parts[0].startswith(top + "/") else parts[0]
        cover[path] = (int(parts[7]), int(parts[8]))
files = {}
for line in open(top + "/fuzz/README.md"):
    cells = [c.strip() for c in line.strip().strip("|").split("|")]
    if len(cells) < 3 or not line.startswith("|"):
        continue
    paths = re.findall(r"`([^`]+\.(?:cpp|h))`", cells[1])
    targets = re.findall(r"`(fuzz_[a-z0-9_]+)`", cells[2])
    for p in paths:
        files.setdefault(p, set()).update(targets)
print("%-60s %8s %6s  %s" % ("parser file", "lines", "cover", "targets"))
low = 0
for p in sorted(files):
    if p not in cover:
        print("%-60s %8s %6s  %s" % (p, "-", "-", " ".join(sorted(files[p])) + "  (not reached)"))
        low += 1
        continue
    n, missed = cover[p]
    pct = 100.0 * (n - missed) / n if n else 100.0
    mark = "  LOW" if pct < 60.0 else ""
    low += pct < 60.0
    print("%-60s %8d %5.1f%%  %s%s" % (p, n, pct, " ".join(sorted(files[p])), mark))
print("%d files, %d under 60%%" % (len(files), low))
PY
