#!/usr/bin/env bash
# check.sh <python> <source dir> <scratch dir> [cmake options...]
# Configures the tree once more in the scratch folder to get CMake's own target graph, then checks the
# includes and the graph against docs/layers.md, and runs the checker's tests on the real tree.
set -euo pipefail
py=$1 src=$2 scratch=$3
shift 3
rm -rf "$scratch"
mkdir -p "$scratch/graph"
# Only the whole graph: no file per target.
printf 'set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\nset(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n' \
  > "$scratch/CMakeGraphVizOptions.cmake"
if ! cmake -S "$src" -B "$scratch" -G Ninja "$@" --graphviz="$scratch/graph/targets.dot" > "$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log"
  exit 1
fi
"$py" "$src/tools/layers/check_layers.py" --root "$src" --graph "$scratch/graph/targets.dot"
"$py" "$src/tools/layers/test_check_layers.py" --root "$src" --graph "$scratch/graph/targets.dot"
