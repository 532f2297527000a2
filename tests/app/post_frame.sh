#!/usr/bin/env bash
# Reads the reference flight (reference_flight.sh: campaign mission 1 of the demo data in the real
# orv7 with the reference rasterizer and its call log) for the frame written after the log shows
# one second of mission time: the post-process chain and the post effects draw every pass (the
# device refuses no draw in the whole run and no pass is skipped for a missing shader), and the
# composed frame shows the scene (the sky's clear colour), not black. 800x600, the game's smallest
# mode.
#   post_frame.sh <reference flight folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
fail=0
if [ ! -f "$dir/run.log" ] || [ ! -f "$dir/calls.log" ]; then echo "FAILED: no reference flight in $dir"; exit 1; fi
refused=$(grep -ac ' refused: ' "$dir/calls.log")
if [ "$refused" -eq 0 ]; then
  echo "ok: the device refuses no draw"
else
  echo "FAILED: the device refuses $refused calls"; grep -a ' refused: ' "$dir/calls.log" | sort | uniq -c | head; fail=1
fi
if grep -aq '^PostProcess: no shader' "$dir/run.log"; then
  echo "FAILED: passes skipped:"; grep -a '^PostProcess: no shader' "$dir/run.log"; fail=1
else
  echo "ok: no pass is skipped for a missing shader"
fi
if [ "$(grep -ac 'BeginEvent 0x00000000 FinalScene' "$dir/calls.log")" -eq 0 ]; then
  echo "FAILED: no frame replays a FinalScene buffer"; fail=1
fi
if ! grep -aq '^flight: .* t 1\.' "$dir/run.log"; then echo "FAILED: the flight never reaches one second"; exit 1; fi
if [ ! -f "$dir/post_frame.png" ]; then echo "FAILED: no frame written after one second"; exit 1; fi
echo "frame: $(cat "$dir/post_frame.txt")"
python3 "$here/post_frame_pixels.py" "$dir/post_frame.png" || fail=1
exit $fail
