#!/usr/bin/env bash
# The whole test suite under load: ORV_STRESS_RUNS times (default 10), every test once as
# ./orv.sh test runs them (ctest -C Whole -LE per_test) with twice the machine's cores as jobs,
# while a second build of the project (a build folder of its own, cleaned before each run)
# compiles beside it. Prints a line per run (its wall time, the load and the failed tests) and
# exits 1 when any run failed.
#   tools/stress/stress_suite.sh [build folder]   (default build/, built first)
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
runs=${ORV_STRESS_RUNS:-10}
cores=$(nproc 2>/dev/null || echo 2)
jobs=$((2 * cores))
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
cmake -S "$top" -B "$build" -G Ninja -DORV_LINE_TABLES=ON -DORV_BENCH=OFF >/dev/null || exit 1
cmake --build "$build" -j "$cores" >/dev/null || { echo "stress: the build failed"; exit 1; }
load_dir=$build-stress-load
# The neighbour: the same project configured without the compiler cache, so it compiles for real.
cmake -S "$top" -B "$load_dir" -G Ninja -DORV_LINE_TABLES=ON -DORV_BENCH=OFF -DORV_CCACHE=OFF >/dev/null || exit 1
failed_runs=0
for run in $(seq "$runs"); do
  cmake --build "$load_dir" --target clean >/dev/null 2>&1
  cmake --build "$load_dir" -j "$cores" >"$load_dir/stress-build.log" 2>&1 &
  neighbour=$!
  t0=$SECONDS
  ctest --test-dir "$build" -C Whole -LE per_test -j "$jobs" --timeout 1800 >"$build/stress-$run.log" 2>&1
  rc=$?
  wall=$((SECONDS - t0))
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  kill "$neighbour" 2>/dev/null
  wait "$neighbour" 2>/dev/null
  failed=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p' "$build/stress-$run.log" | paste -sd' ')
  if [ "$rc" = 0 ]; then
    echo "stress run $run: passed in $wall s (load $load)"
  else
    echo "stress run $run: FAILED in $wall s (load $load): ${failed:-see $build/stress-$run.log}"
    failed_runs=$((failed_runs + 1))
  fi
done
echo "stress: $((runs - failed_runs)) of $runs runs passed with $jobs jobs beside a build"
[ "$failed_runs" = 0 ]
