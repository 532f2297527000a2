#!/usr/bin/env bash
# Sets up a fresh machine, builds, and runs the game or the tests.
#   ./orv.sh run     install what is missing, build, run orv7 headless
#   ./orv.sh test    install what is missing, build, run the whole test suite
#   ./orv.sh bench   build and run the benchmarks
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
          clang-14 libclang-rt-14-dev)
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

# build <dir> [cmake options...]
build() {
  local dir=$1; shift
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
  # Paths relative to the top, so another clone of the project hits the same cache.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_tests() {
  ctest --test-dir "$1" -j "$jobs" --output-on-failure --timeout 300
}

run_fuzzers() {
  [ -d "$top/fuzz" ] || return 0
  build "$top/build-fuzz" -DORV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
  local secs=${ORV_FUZZ_SECONDS:-20}
  for f in $(find "$top/build-fuzz/fuzz" -type f -name 'fuzz_*' -perm -u+x | sort); do
    local name corpus seeds
    name=$(basename "$f")
    corpus="$top/build-fuzz/corpus/$name"
    seeds=$(ls -d "$top"/fuzz/*/seeds/"${name#fuzz_}" 2>/dev/null | head -1)
    mkdir -p "$corpus"
    echo "orv.sh: fuzzing $name for ${secs}s" >&2
    if [ -n "$seeds" ] && [ -d "$seeds" ]; then
      "$f" -max_total_time="$secs" -print_final_stats=0 "$corpus" "$seeds" 2>&1 | tail -3
    else
      "$f" -max_total_time="$secs" -print_final_stats=0 "$corpus" 2>&1 | tail -3
    fi
  done
}

cmd=${1:-test}
case "$cmd" in
  run)
    install_missing
    build "$top/build" -DORV_BENCH=OFF
    mkdir -p "$top/build/data"
    cd "$top/build/data"
    ORV_SIM_FRAMES=${ORV_SIM_FRAMES:-300} exec "$top/build/src/app/orv7" "${@:2}"
    ;;
  test)
    install_missing
    build "$top/build"
    run_tests "$top/build"
    run_fuzzers
    ;;
  bench)
    install_missing
    build "$top/build"
    for b in $(find "$top/build/bench" -type f -name 'bench_*' -perm -u+x | sort); do "$b"; done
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
    echo "usage: $0 run|test|bench|asan|tsan|fuzz" >&2
    exit 2
    ;;
esac
