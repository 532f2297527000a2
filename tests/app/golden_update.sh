#!/usr/bin/env bash
# Renews the golden images of the frame runs (tests/app/golden/) from a build's runs: runs the
# CTest orv7_golden_frames (with the frame runs it needs, orv7_frame_features and
# orv7_strike_frames), which compares the frames with the golden images as they stand and writes
# NAME_diff.png beside each frame, the differing blocks in red: look at those first. Then writes
# each compared frame's reduction (a quarter each way) over its golden image.
#   golden_update.sh [build folder, default build]
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
frames="$build/tests/app"
ctest --test-dir "$build" -R '^orv7_golden_frames$' --output-on-failure | grep -a 'golden/' || true
python3 "$here/golden_compare.py" --write "$here/golden" "$frames" \
  frame_features/level=first_fight_level frame_features/launch=first_fight_launch \
  frame_features/destroyed=first_fight_explosion frame_features/rolled=first_fight_rolled \
  strike_frames/start=strike_takeoff strike_frames/explosion=strike_explosion strike_frames/fade_00=strike_clear
