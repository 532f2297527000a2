#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs the game or the tests.
#   ./orv.sh run     install what is missing, build, run orv7 headless
#   ./orv.sh test    install what is missing, build, run the whole test suite (shuffled too) and fuzz
#   ./orv.sh shuffle build, run every test program three times in shuffled orders
#   ./orv.sh soak    build, run the long headless runs (2,000,000 frames each, memory kept flat)
#   ./orv.sh bench   build, print the pair runner's table of runtime rows (ORV_BENCH_ALL=1: every
#                    benchmark binary before it)
#   ./orv.sh asan    build with AddressSanitizer + UBSan and run the tests
#   ./orv.sh tsan    build with ThreadSanitizer and run the tests
#   ./orv.sh fuzz    build the fuzz targets with clang and run each briefly
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD
jobs=${ORV_JOBS:-$(nproc 2>/dev/null || echo 2)}

packages=(build-essential cmake ninja-build ccache pkg-config git
          libgtest-dev libgmock-dev libbenchmark-dev
          liblua5.1-0-dev libtolua++5.1-dev zlib1g-dev
          clang-14 libclang-rt-14-dev lld python3)
# Further packages (benchmark peers and the like), one per line.
if [ -f "$top/apt-packages.txt" ]; then
  while read -r p; do [ -n "$p" ] && [ "${p#\#}" = "$p" ] && packages+=("$p"); done < "$top/apt-packages.txt"
fi

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "orv.sh: installing ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# phase <name> <command...>: runs the command; with ORV_PHASE_LOG set, appends
# "<name><TAB><wall seconds>" to that file.
phase() {
  local name=$1 t0=${EPOCHREALTIME//[!0-9]/} us; shift
  "$@"
  if [ -n "${ORV_PHASE_LOG:-}" ]; then
    us=$(( ${EPOCHREALTIME//[!0-9]/} - t0 ))
    printf '%s\t%d.%d\n' "$name" $((us / 1000000)) $((us / 100000 % 10)) >> "$ORV_PHASE_LOG"
  fi
}

# configure <dir> [cmake options...]; the compiler cache settings are in CMakeLists.txt. Line
# tables only instead of full debug information (the same code, a seventh less compile time).
configure() {
  local dir=$1; shift
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
  cmake -S "$top" -B "$dir" -G Ninja -DORV_LINE_TABLES=ON "$@" >/dev/null
}

compile() {
  cmake --build "$1" -j "$jobs"
}

# build <dir> [cmake options...]
build() {
  phase configure configure "$@"
  phase build compile "$1"
}

# Every test once: each GoogleTest program whole in one process (the Whole configuration's entries)
# rather than a process per test, and the other checks (first flight, layers, headless runs).
run_tests() {
  ctest --test-dir "$1" -C Whole -LE per_test -j "$jobs" --output-on-failure --timeout 300
}

# Every test program three times over in shuffled orders (the Nightly configuration's entries).
# The first order's seed is the commit count of HEAD (GTEST_RANDOM_SEED overrides it), so a commit
# always gets the same orders and a failure can be run again.
run_shuffle_repeat() {
  local seed
  seed=${GTEST_RANDOM_SEED:-$(( $(git -C "$top" rev-list --count HEAD 2>/dev/null || echo 0) % 99999 + 1 ))}
  echo "orv.sh: shuffled runs from seed $seed" >&2
  GTEST_RANDOM_SEED=$seed ctest --test-dir "$1" -C Nightly -L shuffle_repeat -j "$jobs" --output-on-failure
}

# fuzz_one <target> <seconds>: runs one fuzz target on its corpus and seeds; its output is
# printed when it ends (all of it when it fails).
fuzz_one() {
  local f=$1 secs=$2 name corpus seeds log rc=0
  name=$(basename "$f")
  corpus="$top/build-fuzz/corpus/$name"
  log="$top/build-fuzz/logs/$name.log"
  seeds=$(ls -d "$top"/fuzz/*/seeds/"${name#fuzz_}" 2>/dev/null | head -1)
  mkdir -p "$corpus" "$top/build-fuzz/artifacts"
  # An input that runs over 25 s is a hang; one allocation over 512 MiB or a process over 2 GiB a leak.
  # The log keeps its last 4 MiB: a target that reports every input it drops writes tens of MB.
  "$f" -max_total_time="$secs" -timeout=25 -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=0 \
       -artifact_prefix="$top/build-fuzz/artifacts/$name-" \
       "$corpus" ${seeds:+"$seeds"} 2>&1 | tail -c 4194304 > "$log" || rc=${PIPESTATUS[0]}
  if [ "$rc" -ne 0 ]; then
    { echo "orv.sh: $name FAILED (exit $rc), log $log"; tail -40 "$log"; } >&2
    echo "$name" >> "$top/build-fuzz/logs/failed.txt"
    return "$rc"
  fi
  echo "orv.sh: $name ${secs}s: $(grep -E '^#[0-9]+' "$log" | tail -1)" >&2
}

# Runs the fuzz targets, ORV_JOBS of them at a time, within ORV_FUZZ_BUDGET seconds of wall time
# (300 by default, start-up included). When the budget cannot give every target $fuzz_min_seconds
# plus its start-up, the run takes a slice of the sorted targets, as many as fit, starting where the
# commit count of HEAD puts it, so that consecutive commits take the targets in turn and every target
# runs once in ceil(targets / slice) commits. ORV_FUZZ_SECONDS, when set, runs every target for that
# long instead; ORV_FUZZ_ALL=1 runs every target within the budget's even shares (each still at
# least $fuzz_min_seconds).
fuzz_min_seconds=10
fuzz_startup_seconds=3
run_fuzzers() {
  [ -d "$top/fuzz" ] || return 0
  phase "fuzz configure" configure "$top/build-fuzz" -DORV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
  # Every fuzz target the build defines (the executables' paths, sorted), built or not.
  local targets
  mapfile -t targets < <(ninja -C "$top/build-fuzz" -t targets all |
    sed -n 's|^\(fuzz/[^:]*/fuzz_[^/:]*\): CXX_EXECUTABLE_LINKER.*|'"$top"'/build-fuzz/\1|p' | sort)
  local n=${#targets[@]} all=("${targets[@]}")
  [ "$n" -gt 0 ] || return 0
  local lanes=$(( jobs < n ? jobs : n ))
  if [ -n "${ORV_FUZZ_SECONDS:-}" ]; then
    echo "orv.sh: fuzzing $n targets for ${ORV_FUZZ_SECONDS}s each, $lanes at a time" >&2
  else
    local budget=${ORV_FUZZ_BUDGET:-300}
    local fit=$(( lanes * (budget / (fuzz_min_seconds + fuzz_startup_seconds)) ))
    [ "$fit" -ge "$lanes" ] || fit=$lanes
    if [ "$fit" -lt "$n" ] && [ "${ORV_FUZZ_ALL:-0}" != 1 ]; then
      local count start i slice=()
      count=$(git -C "$top" rev-list --count HEAD 2>/dev/null || echo 0)
      start=$(( (count * fit) % n ))
      for ((i = 0; i < fit; i++)); do slice+=("${targets[(start + i) % n]}"); done
      echo "orv.sh: fuzzing $fit of $n targets (from $((start + 1)), commit $count) in ${budget}s," \
           "$lanes at a time" >&2
      targets=("${slice[@]}")
    else
      echo "orv.sh: fuzzing $n targets in ${budget}s, $lanes at a time" >&2
    fi
  fi
  # The targets of this run linked, the others' sources compiled only (so that none breaks unseen).
  # Earlier runs' other targets are removed: linked, each takes tens of MB, all of them gigabytes.
  local keep=" ${targets[*]} " f
  for f in "${all[@]}"; do [[ "$keep" == *" $f "* ]] || rm -f "$f"; done
  phase "fuzz build" cmake --build "$top/build-fuzz" -j "$jobs" --target $(fuzz_build_targets "${targets[@]}")
  phase fuzz fuzz_all "$lanes" "${targets[@]}"
}

# fuzz_build_targets <targets...>: the build targets for those fuzz targets (their names) and
# the objects of every fuzz target's sources.
fuzz_build_targets() {
  local f
  for f in "$@"; do basename "$f"; done
  ninja -C "$top/build-fuzz" -t targets all | sed -n 's|^\(fuzz/[^:]*\.o\): .*|\1|p'
}

# fuzz_all <lanes> <targets...>: each lane runs every <lanes>th target, one after the other.
fuzz_all() {
  local lanes=$1 lane failed=0; shift
  local pids=()
  mkdir -p "$top/build-fuzz/logs"
  rm -f "$top/build-fuzz/logs/failed.txt"
  for ((lane = 0; lane < lanes; lane++)); do
    local mine=()
    for ((i = lane; i < $#; i += lanes)); do mine+=("${@:i+1:1}"); done
    fuzz_lane "${mine[@]}" &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
  [ "$failed" -eq 0 ] || { fuzz_failure_summary; echo "orv.sh: a fuzz target failed" >&2; return 1; }
}

# fuzz_failure_summary: at the end of the output, for each failed target its error, the top of
# its stack and (when small) the failing input in base64, so a short excerpt of the run shows them.
fuzz_failure_summary() {
  local name art
  [ -f "$top/build-fuzz/logs/failed.txt" ] || return 0
  while read -r name; do
    echo "orv.sh: --- $name failed:" >&2
    grep -E '==[0-9]+==ERROR|SUMMARY|out-of-memory|deadly signal|^ +#[0-9] ' "$top/build-fuzz/logs/$name.log" | head -20 >&2
    for art in "$top/build-fuzz/artifacts/$name-"*; do
      [ -f "$art" ] || continue
      if [ "$(stat -c %s "$art")" -le 4096 ]; then
        echo "orv.sh: $(basename "$art") (base64): $(base64 -w0 "$art")" >&2
      else
        echo "orv.sh: $(basename "$art"): $(stat -c %s "$art") bytes" >&2
      fi
    done
  done < "$top/build-fuzz/logs/failed.txt"
}

# fuzz_lane <targets...>: gives each target an even share of what is left of the budget, less
# the start-up time the earlier ones took beyond their share. When what is left of the budget
# cannot hold $fuzz_min_seconds plus that start-up, the lane's remaining targets wait for their
# next turn (the run says which), so the lane never runs past the budget.
fuzz_lane() {
  local budget_us=$(( ${ORV_FUZZ_BUDGET:-300} * 1000000 )) t0 left=$# extra_us=0 runs=0 failed=0
  t0=${EPOCHREALTIME//[!0-9]/}
  for f in "$@"; do
    local now start secs startup_us=$(( fuzz_startup_seconds * 1000000 ))
    now=${EPOCHREALTIME//[!0-9]/}
    if [ -n "${ORV_FUZZ_SECONDS:-}" ]; then
      secs=$ORV_FUZZ_SECONDS
    else
      [ "$runs" -eq 0 ] || startup_us=$(( extra_us / runs ))
      if [ "${ORV_FUZZ_ALL:-0}" != 1 ] &&
         [ $(( budget_us - (now - t0) - startup_us )) -lt $(( fuzz_min_seconds * 1000000 )) ]; then
        local rest=("${@:runs+1}")
        echo "orv.sh: budget spent, ${#rest[@]} target(s) left for a later run:" \
             "$(for r in "${rest[@]}"; do basename "$r"; done | tr '\n' ' ')" >&2
        break
      fi
      secs=$(( (budget_us - (now - t0)) / left ))
      [ "$runs" -eq 0 ] || secs=$(( secs - extra_us / runs ))
      secs=$(( secs / 1000000 ))
      [ "$secs" -ge "$fuzz_min_seconds" ] || secs=$fuzz_min_seconds
    fi
    start=$now
    fuzz_one "$f" "$secs" || failed=1
    now=${EPOCHREALTIME//[!0-9]/}
    extra_us=$(( extra_us + (now - start) - secs * 1000000 ))
    runs=$((runs + 1)) left=$((left - 1))
  done
  return "$failed"
}

cmd=${1:-test}
case "$cmd" in
  run)
    install_missing
    phase configure configure "$top/build" -DORV_BENCH=OFF
    phase build cmake --build "$top/build" -j "$jobs" --target orv7 orv_demo_data
    mkdir -p "$top/build/data"
    cd "$top/build/data"
    # 300 frames unless the run names its own end (a frame count or a close on a line).
    if [ -z "${ORV_SIM_CLOSE_AT:-}" ]; then export ORV_SIM_FRAMES=${ORV_SIM_FRAMES:-300}; fi
    exec "$top/build/src/app/orv7" "${@:2}"
    ;;
  test)
    phase setup install_missing
    build "$top/build" -DORV_BENCH=OFF
    phase tests run_tests "$top/build"
    phase shuffle run_shuffle_repeat "$top/build"
    run_fuzzers
    ;;
  shuffle)
    install_missing
    build "$top/build" -DORV_BENCH=OFF
    run_shuffle_repeat "$top/build"
    ;;
  soak)
    install_missing
    build "$top/build" -DORV_BENCH=OFF
    ctest --test-dir "$top/build" -C Nightly -L soak --output-on-failure
    ;;
  bench)
    install_missing
    build "$top/build" -DORV_BENCH=ON
    # Every bench_* binary with ORV_BENCH_ALL=1; then the pair runner's table (ORV_BENCH_RUNS runs).
    if [ "${ORV_BENCH_ALL:-0}" = 1 ]; then
      for b in $(find "$top/build/bench" -type f -name 'bench_*' -perm -u+x | sort); do "$b"; done
    fi
    "$top/build/bench/runner/pair_runner" --runs "${ORV_BENCH_RUNS:-1}"
    ;;
  asan)
    install_missing
    build "$top/build-asan" -DORV_SANITIZE=ON -DORV_BENCH=OFF
    run_tests "$top/build-asan"
    ;;
  tsan)
    install_missing
    build "$top/build-tsan" -DORV_TSAN=ON -DORV_BENCH=OFF
    run_tests "$top/build-tsan"
    ;;
  fuzz)
    install_missing
    run_fuzzers
    ;;
  *)
    echo "usage: $0 run|test|shuffle|soak|bench|asan|tsan|fuzz" >&2
    exit 2
    ;;
esac
