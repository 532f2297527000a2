#!/usr/bin/env bash
# Times the whole test command (`./orv.sh test`) pinned to two cores, as on a small CI machine:
# first from a fresh clone with an empty compiler cache (cold), then from a second fresh clone in
# another folder with the cache the first one filled (warm). Prints the wall time of each phase.
#   tools/ci-time.sh            clones this repository's HEAD (commit what you want measured)
# ORV_CI_CORES picks the cores (a taskset -c list: default 0,1; 2-9 for eight); ORV_FUZZ_BUDGET and
# ORV_FUZZ_SECONDS pass through to orv.sh; ORV_CI_KEEP=1 keeps the temporary folder (clones, logs,
# cache).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cores=${ORV_CI_CORES:-0,1}
ncores=$(taskset -c "$cores" nproc)
rev=$(git -C "$top" rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/orv-ci-time.XXXXXX")
[ "${ORV_CI_KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
# A cache of its own, so the cold run really starts empty.
export CCACHE_DIR=$work/ccache

now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# run <name>: clones HEAD into $work/<name>/orv7 and runs the test command there.
run() {
  local name=$1 dir=$work/$1/orv7 t0 us
  git clone -q --no-checkout "$top" "$dir"
  git -C "$dir" checkout -q --detach "$rev"
  ccache -z >/dev/null
  echo "ci-time: $name run in $dir on cores $cores" >&2
  t0=$(now_us)
  if ! ORV_JOBS=$ncores ORV_PHASE_LOG="$work/$name.phases" taskset -c "$cores" "$dir/orv.sh" test \
         > "$work/$name.log" 2>&1; then
    tail -60 "$work/$name.log" >&2
    echo "ci-time: the $name run failed (log $work/$name.log)" >&2
    exit 1
  fi
  us=$(( $(now_us) - t0 ))
  printf 'total\t%d.%d\n' $((us / 1000000)) $((us / 100000 % 10)) >> "$work/$name.phases"
  ccache --print-stats > "$work/$name.ccache"
}

# seconds <name> <phase>...: the summed wall time of the phases in that run.
seconds() {
  local name=$1; shift
  local p
  for p in "$@"; do awk -F'\t' -v p="$p" '$1 == p { print $2 }' "$work/$name.phases"; done |
    awk '{ s += $1 } END { printf "%.0f", s }'
}

# hits <name>: "hits/calls" of the compiler cache in that run.
hits() {
  awk -F'\t' '$1 ~ /_cache_hit$/ { h += $2 } $1 == "cache_miss" { m += $2 }
              END { printf "%d/%d", h, h + m }' "$work/$1.ccache"
}

run cold
run warm

row() {
  local label=$1; shift
  printf '| %-14s | %8s | %8s |\n' "$label" "$(seconds cold "$@")" "$(seconds warm "$@")"
}
echo
echo "\`./orv.sh test\` on $ncores cores (taskset -c $cores), commit ${rev:0:12}, wall seconds:"
echo
printf '| %-14s | %8s | %8s |\n' phase cold warm
printf '|%s|%s|%s|\n' "----------------" "----------" "----------"
row "configure" configure "fuzz configure"
row "build" build
row "fuzz build" "fuzz build"
row "tests" tests
row "shuffled" shuffle
row "fuzz" fuzz
row "other" setup
row "total" total
echo
echo "compiler cache hits: cold $(hits cold), warm $(hits warm)"
grep -m1 'fuzzing .* targets' "$work/warm.log" | sed 's/^orv.sh: /fuzz: /'
